/*
 * Runs the New Financial Year command for the operator. A refusal from newYearRefusal is shown and
 * nothing else happens. Otherwise the operator's answer to newYearQuestion decides whether
 * openNextYear is called, with a modal progress dialog driven by its progress callback. The
 * outcome's message is then shown as information when the year opened, or as a failure when it did
 * not.
 */
#include "maintenance/new_year_command.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "maintenance/new_year.h"

#include <QApplication>
#include <QProgressDialog>

namespace kestrano {

bool openNewYear(Context& ctx, Dialogs& dialogs, QWidget* parent) {
    if (const auto refused = newYearRefusal(ctx)) {
        dialogs.fail(*refused, kNewYearCaption);
        return false;
    }
    if (!dialogs.ask(newYearQuestion(ctx), true, kNewYearCaption)) return false;

    // A server shop takes no backups: its new year is made in one step.
    QProgressDialog progress(ctx.files.onServer() ? QStringLiteral("Opening the financial year…")
                                                  : QStringLiteral("Backing up the data files…"),
                             QString(), 0, 100, parent);
    progress.setWindowTitle(kNewYearCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without this the dialog would close on its own when openNextYear reports 100; it stays open
    // until the call has returned and it is closed explicitly.
    progress.setAutoClose(false);
    progress.setValue(0);
    NewYearOptions options;
    options.progress = [&progress](int percent, const QString& step) {
        // An empty step only moves the bar and keeps the label of the previous step.
        if (!step.isEmpty()) progress.setLabelText(step + QStringLiteral("…"));
        progress.setValue(percent);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const NewYearOutcome outcome = openNextYear(ctx, options);
    QApplication::restoreOverrideCursor();
    progress.close();
    if (outcome.opened) {
        // An empty yearBackup means only the general backup was taken, so the note about the
        // Backup folder speaks of one backup rather than two.
        const bool one = outcome.yearBackup.isEmpty();
        dialogs.inform(outcome.message + (one ? QStringLiteral("\n\nThe backup is kept in the "
                                                               "Backup folder.")
                                              : QStringLiteral("\n\nThe backups are kept in the "
                                                               "Backup folder.")),
                       kNewYearCaption);
    } else {
        dialogs.fail(outcome.message, kNewYearCaption);
    }
    return outcome.opened;
}

}  // namespace kestrano
