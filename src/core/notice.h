#pragma once

#include <QList>
#include <QString>

namespace kestrano {

// The caption of every message box unless a window names another.
inline const QString kAppTitle = QStringLiteral("Kestrano");

// A message a service hands back for its window to show.
struct Notice {
    enum class Kind { Error, Information };

    Kind kind = Kind::Error;
    QString text;
    QString caption = kAppTitle;

    static Notice error(const QString& text, const QString& caption = kAppTitle) {
        return {Kind::Error, text, caption};
    }
    static Notice information(const QString& text, const QString& caption = kAppTitle) {
        return {Kind::Information, text, caption};
    }
};

}  // namespace kestrano
