#pragma once

#include <QString>

#include <memory>

namespace kestrano {

class Database;

// Where a shop keeps its data files: the one place their names are spelled.
QString dataFolder(const QString& shopFolder);
// Users, settings and the financial years: Data/General.mdb.
QString generalDataFile(const QString& shopFolder);
// The year that opens on 1 April of openingYear: Data/Kestrano2026.MDB.
QString yearDataFile(const QString& shopFolder, const QString& openingYear);
QString yearDataFile(const QString& shopFolder, int openingYear);
// The copy a backup is made from while no save can touch it.
QString backupCopyFile(const QString& shopFolder);
// A checked backup waits here before it takes its year file's name.
QString restoreStagingFile(const QString& shopFolder, const QString& openingYear);
// A next year's file is built here before it takes its year file's name.
QString newYearStagingFile(const QString& shopFolder, int openingYear);

// A shop kept on a server names it here, one libpq connection string without
// its password; a shop of data files has no such file.
QString shopServerFile(const QString& shopFolder);
// The server the shop's data is on: KESTRANO_SERVER when set (and the folder
// holds no data files), else the one the shop folder names; empty for a shop
// of data files.
QString readShopServer(const QString& shopFolder);
// Names the server in the folder, replacing the file whole; false with the
// reason when it cannot be written.
bool writeShopServer(const QString& shopFolder, const QString& server, QString* error);

// Points this run at the shop on a server given by the operator (a libpq
// connection string), whatever the folder names: the shop folder still holds
// the photos, the bill's layout and the lock. A password in the string goes to
// libpq's password file and nowhere else. A folder that holds no shop yet is
// made and names the server from then on (*pointed set). A folder of data
// files is refused. Returns why it cannot, or an empty string.
QString useShopServer(const QString& shopFolder, const QString& text, bool* pointed = nullptr);

// A connection of its own to a data file of the shop, or to the schema that
// stands for it on the shop's server. Throws DbError.
std::unique_ptr<Database> openShopData(const QString& shopFolder, const QString& dataFile,
                                       const QString& password);

}  // namespace kestrano
