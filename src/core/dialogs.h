#pragma once

#include "core/error_report.h"
#include "core/notice.h"

#include <QString>

namespace kestrano {

// Every message box and file dialog of the program goes through this, so that
// tests can answer them and read back every text shown. The caption is the
// application title unless a window names another.
class Dialogs : public ErrorReporter {
  public:
    static inline const QString kTitle = kAppTitle;

    // Critical icon: errors and refusals.
    virtual void fail(const QString& text, const QString& caption = kTitle) = 0;
    // Information icon: completed operations.
    virtual void inform(const QString& text, const QString& caption = kTitle) = 0;
    // Question icon, Yes and No; true for Yes. noByDefault makes No the default button.
    virtual bool ask(const QString& text, bool noByDefault = false,
                     const QString& caption = kTitle) = 0;
    // File dialogs; an empty result means the operator cancelled. The filter is
    // in Qt's form, "Image Files (*.jpg)".
    virtual QString openFile(const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& folder,
                             const QString& proposedName, const QString& filter) = 0;

    // A service's message, with its icon and caption.
    void show(const Notice& notice) {
        if (notice.kind == Notice::Kind::Error) {
            fail(notice.text, notice.caption);
        } else {
            inform(notice.text, notice.caption);
        }
    }
    void show(const QList<Notice>& notices) {
        for (const Notice& n : notices) show(n);
    }

    // Error reports are critical messages with the application title.
    void showError(const QString& text) override { fail(text); }
};

}  // namespace kestrano
