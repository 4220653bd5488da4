/*
 * Creates a shop, either as data files in its folder or as schemas of a server database, and fills
 * the general data and the first year. It also adds users, sets their passwords and checks an
 * existing shop's files. createShop writes the folders and the identifier first, then the data,
 * then the lock file. The same fill functions serve both the file path and the server path, so a
 * file shop and a server shop start with the same rows. checkShop opens the general file first and
 * takes the latest financial year from it to find the year file it checks.
 */
#include "maintenance/shop_setup.h"

#include "core/years.h"

#include "core/shop_lock.h"
#include "maintenance/shop_details.h"
#include "maintenance/shop_key.h"
#include "rental/bill.h"
#include "store/database.h"
#include "store/passwords.h"
#include "store/schema.h"
#include "store/schema_updates.h"
#include "store/server_schemas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kestrano {

// createShop makes each of these folders. When it fails in a folder that already existed, it
// removes only these, so a folder added here is cleaned up too.
QStringList shopFolderNames() {
    return {QStringLiteral("Data"),   QStringLiteral("Photos"), QStringLiteral("IDs"),
            QStringLiteral("Misc"),   QStringLiteral("Backup"), QStringLiteral("Reports"),
            QStringLiteral("samples")};
}

namespace {

// The schema comes first. The year, profile 1, its settings, the Admin (created by user 0) and the
// default details then go in one transaction, so a failure leaves none of these rows.
void fillGeneralData(Database& db, const ShopSetup& setup) {
    createGeneralSchema(db);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
            {yearLabel(setup.openingYear), setup.openingYear});
    db.exec(QStringLiteral("INSERT INTO YourProfile (ID, ProfileName) VALUES (1, ?)"),
            {QStringLiteral("Shop")});
    db.exec(
        QStringLiteral("INSERT INTO GeneralSettings (YourProfileID, IsAutoBackup, BackupType) "
                       "VALUES (1, 1, 'Date')"));
    addUser(db, QStringLiteral("Admin"), setup.adminPassword, true, 0);
    writeShopDetails(db, 1, defaultShopDetails(), 0);
    tx.commit();
}

// The closing year is the next one: an opening year of 2024 stores 2024 and 2025.
void fillYearData(Database& db, int openingYear) {
    createYearSchema(db);
    db.exec(QStringLiteral("INSERT INTO YearCode (OpeningYear, ClosingYear) VALUES (?, ?)"),
            {openingYear, openingYear + 1});
}

void createGeneralDataFile(const ShopSetup& setup) {
    auto db = Database::create(generalDataFile(setup.folder), setup.databasePassword);
    fillGeneralData(*db, setup);
}

// One transaction covers the extensions, the shop check, the general schema and the year schema,
// so an exception before the commit leaves no partial shop. The schema names are derived from the
// file names a file shop would use.
void createServerData(const ShopSetup& setup) {
    auto db = Database::connect(setup.server, {});
    Transaction tx(*db);
    prepareShopDatabase(*db);
    createAndEnterSchema(*db, serverSchemaOf(generalDataFile(setup.folder)));
    fillGeneralData(*db, setup);
    createServerYear(*db, serverSchemaOf(yearDataFile(setup.folder, setup.openingYear)),
                     setup.openingYear);
    tx.commit();
}

}  // namespace

void addShopExtensions(Database& server) {
    // Trusted extensions: the database's owner may add them.
    server.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
    server.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS btree_gist SCHEMA public"));
}

void prepareShopDatabase(Database& server) {
    addShopExtensions(server);
    // A database counts as holding a shop when the schema derived from General.mdb exists.
    if (schemaExists(server, serverSchemaOf(QStringLiteral("General.mdb")))) {
        throw DbError(DbError::FileExists,
                      QStringLiteral("The %1 holds a shop already: a shop is never "
                                     "created over another.")
                          .arg(server.path()));
    }
}

void createServerYear(Database& server, const QString& schema, int openingYear) {
    // The schema is entered first so that the year tables, created with unqualified names, land in
    // it.
    createAndEnterSchema(server, schema);
    fillYearData(server, openingYear);
}

void createYearDataFile(const QString& path, const QString& password, int openingYear) {
    auto db = Database::create(path, password);
    fillYearData(*db, openingYear);
}

void createShop(const ShopSetup& setup) {
    // Both checks run before anything is written. Years 1900 to 9998 keep the closing year at four
    // digits too.
    if (setup.openingYear < 1900 || setup.openingYear > 9998) {
        throw DbError(DbError::Kind::Other, 5,
                      QStringLiteral("The opening year must have four digits."));
    }
    // A server shop needs no database password, but every shop needs the Admin's password.
    if ((setup.server.isEmpty() && setup.databasePassword.isEmpty()) ||
        setup.adminPassword.isEmpty()) {
        throw DbError(DbError::Kind::Other, 5, QStringLiteral("The passwords must not be empty."));
    }
    QDir dir(setup.folder);
    const bool existed = dir.exists();
    // Hidden entries count as well. An existing empty folder is used, and it is kept if creation
    // fails.
    if (existed && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        throw DbError(DbError::FileExists,
                      QStringLiteral("The folder %1 is not empty: a shop is never created over "
                                     "existing files.")
                          .arg(dir.absolutePath()));
    }
    try {
        for (const QString& name : shopFolderNames()) {
            if (!QDir().mkpath(dir.filePath(name))) {
                throw DbError(75, QStringLiteral("Cannot create the folder ") + dir.filePath(name));
            }
        }
        QString error;
        // A caller-given identifier is written as it is.
        const QString id = setup.shopId.isEmpty() ? newShopId() : setup.shopId;
        if (!writeShopId(setup.folder, id, &error)) throw DbError(75, error);
        if (!writeDefaultBillTemplate(setup.folder, false, &error)) throw DbError(75, error);
        if (setup.server.isEmpty()) {
            createGeneralDataFile(setup);
            createYearDataFile(yearDataFile(setup.folder, setup.openingYear),
                               setup.databasePassword, setup.openingYear);
        } else {
            if (!writeShopServer(setup.folder, setup.server, &error)) throw DbError(75, error);
            createServerData(setup);
        }
        // Made by the shop's creator, with the general data file's permissions.
        if (!ShopLock::createFile(setup.folder, &error)) throw DbError(75, error);
    } catch (...) {
        if (existed) {
            for (const QString& name : shopFolderNames())
                QDir(dir.filePath(name)).removeRecursively();
            QFile::remove(shopIdFilePath(setup.folder));
        } else {
            dir.removeRecursively();
        }
        // The original exception is rethrown unchanged after the cleanup.
        throw;
    }
}

qint64 addUser(Database& general, const QString& name, const QString& password, bool isAdmin,
               qint64 createdBy) {
    return addHashedUser(general, name, hashPassword(password), isAdmin, createdBy,
                         QDateTime::currentDateTime());
}

// The next ID is one past the highest, or 1 in an empty table. The read and the insert share one
// transaction. The name is stored trimmed, and the creator is also recorded as the last to change
// the row.
qint64 addHashedUser(Database& general, const QString& name, const QString& passwordHash,
                     bool isAdmin, qint64 createdBy, const QDateTime& when) {
    Transaction tx(general);
    const qint64 id =
        general.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM \"User\""))
            .toLongLong();
    const QString now = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    general.exec(
        QStringLiteral("INSERT INTO \"User\" (ID, YourProfileID, Name, Password, IsAdmin, "
                       "CreatedUserID, CreatedDate, ModUserID, ModDate) "
                       "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
        {id, name.trimmed(), passwordHash, isAdmin ? 1 : 0, createdBy, now, createdBy, now});
    tx.commit();
    return id;
}

bool setUserPassword(Database& general, const QString& name, const QString& password,
                     qint64 changedBy) {
    // Every row with the trimmed name is updated. The result is true when at least one row
    // changed.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return general.exec(
               QStringLiteral("UPDATE \"User\" SET Password = ?, ModUserID = ?, ModDate = ? "
                              "WHERE Name = ?"),
               {hashPassword(password), changedBy, now, name.trimmed()}) > 0;
}

ShopCheck checkShop(const QString& folder, const QString& password) {
    // fail records a line and marks the check as failed; lines added directly are only
    // information. A general file that cannot be opened ends the check at once.
    ShopCheck result;
    auto fail = [&](const QString& line) {
        result.lines << line;
        result.ok = false;
    };
    std::unique_ptr<Database> general;
    try {
        general = openShopData(folder, generalDataFile(folder), password);
    } catch (const DbError& e) {
        fail(QStringLiteral("General data file: ") + e.description());
        return result;
    }
    auto report = [&](const QString& label, Database& db, const std::vector<TableDef>& tables) {
        const QString integrity = db.integrityCheck();
        if (integrity == QStringLiteral("ok")) {
            result.lines << label + QStringLiteral(": integrity ok");
        } else {
            fail(label + QStringLiteral(": integrity check failed: ") + integrity);
        }
        const QStringList missing = missingColumns(db, tables);
        if (missing.isEmpty()) {
            result.lines << label + QStringLiteral(": every table and column is present");
        } else {
            // Missing year columns, the year's table of numbers given and the
            // general file's later tables and columns are added at the next
            // start; any other missing table or general column is not.
            const bool isGeneral = &tables == &generalTables();
            const bool tablesMissing =
                std::any_of(missing.cbegin(), missing.cend(), [isGeneral](const QString& m) {
                    // For the general file, the 8-character " (table)" suffix is cut off before
                    // isAddedToGeneralFile is asked, and any entry not added later fails. For a
                    // year file only missing tables fail, except IdSequence and Reminder_Sent.
                    if (isGeneral) {
                        return !isAddedToGeneralFile(
                            m.endsWith(QStringLiteral(" (table)")) ? m.chopped(8) : m);
                    }
                    return m.endsWith(QStringLiteral("(table)")) &&
                           m != QStringLiteral("IdSequence (table)") &&
                           m != QStringLiteral("Reminder_Sent (table)");
                });
            const QString line =
                label + QStringLiteral(": missing ") + missing.join(QStringLiteral(", "));
            if (tablesMissing) {
                fail(line);
            } else {
                result.lines << line + QStringLiteral(" (added when the program starts)");
            }
        }
    };
    try {
        report(QStringLiteral("General data file"), *general, generalTables());
        // The latest opening year is taken as the current one. For example, 2024 is reported as
        // 2024-25, and 2099 as 2099-00.
        const QVariant year = general->scalar(QStringLiteral(
            "SELECT OpeningYear FROM FinancialYear ORDER BY OpeningYear DESC LIMIT 1"));
        if (!year.isValid()) {
            fail(QStringLiteral("No financial year in the general data file."));
            return result;
        }
        const int openingYear = year.toInt();
        result.lines << QStringLiteral("Financial year: %1-%2")
                            .arg(openingYear)
                            .arg((openingYear + 1) % 100, 2, 10, QLatin1Char('0'));
        const QString yearPath = yearDataFile(folder, openingYear);
        // The year file is opened with the same password as the general file.
        auto yearDb = openShopData(folder, yearPath, password);
        report(QStringLiteral("Year data file ") + QFileInfo(yearPath).fileName(), *yearDb,
               yearTables());
    } catch (const DbError& e) {
        fail(e.description());
    }
    return result;
}

}  // namespace kestrano
