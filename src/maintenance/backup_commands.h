#pragma once

#include "maintenance/backup.h"

#include <QDateTime>

namespace kestrano {

struct Context;
class Dialogs;

// The Backup, Restore and exit-backup commands as the operator meets them:
// the questions, the file dialogs and the messages, in order. What happens
// to the files is decided in backup.h.

BackupResult manualBackup(Context& ctx, Dialogs& dialogs,
                          const QDateTime& now = QDateTime::currentDateTime());
BackupResult autoBackup(Context& ctx, Dialogs& dialogs,
                        const QDateTime& now = QDateTime::currentDateTime());
BackupResult restoreBackup(Context& ctx, Dialogs& dialogs,
                           const QDateTime& now = QDateTime::currentDateTime());

}  // namespace kestrano
