#pragma once

#include "maintenance/backup.h"

namespace kestrano {

struct Context;
class Dialogs;

// The Backup, Restore and exit-backup commands as the operator meets them:
// the questions, the file dialogs and the messages, in order. What happens
// to the files is decided in backup.h.

BackupResult manualBackup(Context& ctx, Dialogs& dialogs);
BackupResult autoBackup(Context& ctx, Dialogs& dialogs);
BackupResult restoreBackup(Context& ctx, Dialogs& dialogs);

}  // namespace kestrano
