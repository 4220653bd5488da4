#pragma once

#include "core/data_files.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrano {

class Database;

// The folders of a shop, as the program names them.
QStringList shopFolderNames();

struct ShopSetup {
    QString folder;
    int openingYear = 0;
    QString databasePassword;
    QString adminPassword;
    QString shopId;  // see shop_key.h; a new one when empty
    // A shop kept on a server: the libpq connection string of its database
    // (without a password: see server_address.h). No data files are made then
    // and no database password is needed.
    QString server;
};

// Creates a new shop: its folders, its identifier, the default bill template,
// the general data file (the financial year, the administrator "Admin", the
// default general settings), the year data file and the shop's lock file. A
// server shop's folder names its server instead, and the same data is made as
// schemas of its database, all in one transaction; a database that holds a
// shop already is refused (FileExists).
// Refuses a folder that already holds anything. On failure whatever it created
// is removed again and the error is thrown.
void createShop(const ShopSetup& setup);

// On a connection to a shop's database on a server: adds the extensions the
// tables' types and constraints need (citext, btree_gist), when missing.
void addShopExtensions(Database& server);

// On a connection to a shop's database on a server, inside its transaction:
// adds the extensions the tables need, and refuses (FileExists) a database
// that holds a shop already.
void prepareShopDatabase(Database& server);

// Creates a year data file with its YearCode row and every table.
void createYearDataFile(const QString& path, const QString& password, int openingYear);
// The same as a schema of a shop's database on a server, inside the
// connection's transaction; unqualified names reach it until that ends.
void createServerYear(Database& server, const QString& schema, int openingYear);

// Adds a user with a hashed password; gives the new ID.
qint64 addUser(Database& general, const QString& name, const QString& password, bool isAdmin,
               qint64 createdBy);
// The same with the hash made by the caller: hashing takes a good part of a
// second, so it is done before a transaction holds the file's write lock.
// Stamped as created and changed at `when`.
qint64 addHashedUser(Database& general, const QString& name, const QString& passwordHash,
                     bool isAdmin, qint64 createdBy, const QDateTime& when);
// Sets a user's password (the name compared without regard to case); false
// when there is no such user.
bool setUserPassword(Database& general, const QString& name, const QString& password,
                     qint64 changedBy);

// What `check` reports: one line per finding, and whether all was well.
struct ShopCheck {
    QStringList lines;
    bool ok = true;
};
ShopCheck checkShop(const QString& folder, const QString& password);

}  // namespace kestrano
