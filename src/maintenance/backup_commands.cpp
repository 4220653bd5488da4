/*
 * Runs the Backup, Restore and exit-backup commands by asking the operator through Dialogs and
 * handing each decision to the functions of backup.h. Every path ends in a BackupResult, and an
 * outcome's notices are shown before its result is returned. A declined question or an empty file
 * choice returns Cancelled without any notice.
 */
#include "maintenance/backup_commands.h"

#include "core/context.h"
#include "core/dialogs.h"

#include <QFileInfo>

namespace kestrano {

namespace {
// Shows the outcome's notices and then passes its result on, so each early return still tells the
// operator why it ended.
BackupResult shown(Dialogs& dialogs, const BackupOutcome& outcome) {
    dialogs.show(outcome.notices);
    return outcome.result;
}
}  // namespace

BackupResult manualBackup(Context& ctx, Dialogs& dialogs) {
    ManualBackup backup(ctx);
    // A failed transient copy ends the command before the save dialog opens.
    if (const auto failed = backup.start()) return shown(dialogs, *failed);
    const QString chosen = dialogs.saveFile(ManualBackup::kDialogTitle, backup.dialogFolder(),
                                            backup.proposedName(), ManualBackup::dialogFilter());
    if (chosen.isEmpty()) return BackupResult::Cancelled;
    const QString target = backup.targetPath(chosen);
    // The refusal is checked before the overwrite question, so a target inside the Data folder is
    // never offered for overwriting.
    if (const auto refused = backup.refusal(target)) return shown(dialogs, *refused);
    if (QFileInfo::exists(target) && !dialogs.ask(kOverwriteQuestion)) {
        return BackupResult::Cancelled;
    }
    return shown(dialogs, backup.finish(target));
}

BackupResult autoBackup(Context& ctx, Dialogs& dialogs) {
    return shown(dialogs, automaticBackup(ctx));
}

BackupResult restoreBackup(Context& ctx, Dialogs& dialogs) {
    using namespace restore_dialog;
    // Refused before any question, so the operator answers nothing that the restore would turn
    // down anyway; restoreFromPlan checks again.
    if (const auto refused = restoreRefusedNow(ctx)) return shown(dialogs, *refused);
    if (!dialogs.ask(warning(), false, kCaption)) return BackupResult::Cancelled;
    const QString chosen = dialogs.openFile(kFileTitle, ctx.ProgramFolder, fileFilter());
    if (chosen.isEmpty()) return BackupResult::Cancelled;
    if (!dialogs.ask(kProceedQuestion, false, kCaption)) return BackupResult::Cancelled;

    const RestorePlan plan = planRestore(ctx, chosen);
    if (plan.refusal) return shown(dialogs, *plan.refusal);
    dialogs.show(plan.notices);
    if (plan.targetExists && !dialogs.ask(kOverwriteQuestion)) return BackupResult::Cancelled;
    return shown(dialogs, restoreFromPlan(ctx, plan));
}

}  // namespace kestrano
