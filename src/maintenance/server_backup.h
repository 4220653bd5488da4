#pragma once

#include "maintenance/backup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrano {

class Database;

// The backups of a shop kept on a server are pg_dump's archives (custom
// format) of its whole database: the general data and every year. They are
// read back whole by pg_restore before they count. The client programs run
// with a list of arguments, never through a shell; the connection string
// they are given holds no password: libpq finds it in its password file.

// A client program of the server (pg_dump, pg_restore): the first one on the
// PATH folders, else the one of the highest version under versionsRoot as
// Debian installs them (<versionsRoot>/<major>/bin). Empty when there is none.
QString findServerTool(const QString& name, const QStringList& pathFolders,
                       const QString& versionsRoot);
// The same on this computer's PATH and /usr/lib/postgresql.
QString findServerTool(const QString& name);
// Throws DbError, naming the package to install, unless pg_dump and
// pg_restore are both found.
void requireServerTools();

// Whether a file begins as pg_dump's archives do ("PGDMP"): a file that does
// not is no backup of a server shop.
bool isServerBackupFile(const QString& path);

// Writes a backup of the whole database of the server shop to target,
// replacing it: written to a partial file beside it, checked, then renamed
// over it. The check reads the archive back whole and finds in it the schema
// of the general data with each of its tables and, unless yearSchema is
// empty, that year's schema; a copy that fails it is removed (BadCopy).
// Throws DbError.
void dumpServerShop(const QString& server, const QString& target, const QString& yearSchema);

// A backup's file name for the shop's database of this connection, why it
// was taken and when: "shop_BeforeRestore_20270401-093000.KBK".
QString serverBackupName(Database& server, const QString& why, const QDateTime& now);

// Checks a file chosen for restore into a server shop, changing nothing: a
// server backup that reads back whole and holds a shop. Gives the latest
// financial year it holds. Throws NotABackup with the reason otherwise.
BackupYear inspectServerBackup(const QString& path);

// Replaces the whole data of the server shop by an inspected backup, all or
// nothing: refused (OtherConnections) while another counter or program is
// connected to the database, and (InUse) while a save of this program is
// under way. The data replaced is first dumped, checked, into Backup/ (its
// path is given back; empty when the database held no shop); the restore
// then runs in one transaction, so a failure leaves the data as it was. The
// program's connections are closed; the next use reopens them. The caller
// holds the shop lock exclusively. Throws DbError.
QString restoreServerBackup(Context& ctx, const QString& backupPath, const QDateTime& now);

}  // namespace kestrano
