#pragma once

#include "core/dialogs.h"

class QWidget;

namespace kestrano {

// The dialogs as the operator sees them: Qt message boxes and file dialogs.
class QtDialogs : public Dialogs {
  public:
    void fail(const QString& text, const QString& caption = kTitle) override;
    void inform(const QString& text, const QString& caption = kTitle) override;
    bool ask(const QString& text, bool noByDefault = false,
             const QString& caption = kTitle) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& proposedName,
                     const QString& filter) override;
};

}  // namespace kestrano
