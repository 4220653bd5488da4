#include "maintenance/new_year.h"

#include "core/context.h"
#include "core/data_files.h"
#include "core/shop_lock.h"
#include "core/years.h"
#include "maintenance/backup.h"
#include "maintenance/server_backup.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/new_ids.h"
#include "store/schema.h"
#include "store/server_schemas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrano {

namespace {

// Where the copy reads and writes, by qualifier: the old year's file attached
// to the new one's connection, or the two year schemas of the shop's database
// on one connection.
struct YearCopy {
    Database& db;
    QString from;  // "old", or the old year's schema, quoted
    QString into;  // "main", or the new year's schema, quoted
    QHash<QString, QStringList> oldColumns;
    bool oldHasIdSequence = false;

    QString old(const QString& table) const {
        return from + QLatin1Char('.') + quoteIdentifier(table);
    }
    QString next(const QString& table) const {
        return into + QLatin1Char('.') + quoteIdentifier(table);
    }
};

const QStringList& copiedTables() {
    static const QStringList tables{QStringLiteral("Master"), QStringLiteral("Dress_Order"),
                                    QStringLiteral("Dress_OBR_Details"),
                                    QStringLiteral("Dress_Booking"),
                                    QStringLiteral("Dress_Return")};
    return tables;
}

// What the copy needs to know of the old year's tables: the columns it has.
void readOldYear(const Database& old, YearCopy& copy) {
    for (const QString& table : copiedTables()) copy.oldColumns.insert(table, old.columns(table));
    copy.oldHasIdSequence = old.hasTable(QStringLiteral("IdSequence"));
}

// The copy of one table: the columns both years have, with some replaced by
// an expression over the old row.
struct Copy {
    QString table;
    QString where;  // over the old rows; empty for all
    QList<QPair<QString, QString>> replaced;
};

QString carriedYearExpression(int fromYear) {
    // An order carried a second time keeps the year it was taken in.
    return QStringLiteral(
               "CASE WHEN COALESCE(CarriedFromYear, 0) > 0 THEN CarriedFromYear ELSE %1 END")
        .arg(fromYear);
}

QString copyStatement(const Copy& copy, const YearCopy& years) {
    const QStringList oldColumns = years.oldColumns.value(copy.table);
    QStringList into;
    QStringList from;
    for (const TableDef& t : yearTables()) {
        if (t.name != copy.table) continue;
        for (const ColumnDef& c : t.columns) {
            QString expression;
            for (const auto& [column, replacement] : copy.replaced) {
                if (column == c.name) expression = replacement;
            }
            if (expression.isEmpty()) {
                if (!oldColumns.contains(c.name, Qt::CaseInsensitive)) continue;
                expression = quoteIdentifier(c.name);
            }
            into << quoteIdentifier(c.name);
            from << expression;
        }
    }
    QString sql = QStringLiteral("INSERT INTO ") + years.next(copy.table) + QStringLiteral(" (") +
                  into.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                  from.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  years.old(copy.table);
    if (!copy.where.isEmpty()) sql += QStringLiteral(" WHERE ") + copy.where;
    return sql;
}

QString unlistedName(const QString& name, const QDateTime& now) {
    return name + QStringLiteral("_Unlisted_") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A next year's file that is not listed: left by a run that stopped between
// naming the file and listing the year. It is set aside, never used.
void setAsideUnlisted(Context& ctx, const QString& file, const QDateTime& now) {
    if (!QFileInfo::exists(file)) return;
    const QDir backup(ctx.folder(QStringLiteral("Backup")));
    QDir().mkpath(backup.path());
    renameOver(file, backup.filePath(unlistedName(QFileInfo(file).completeBaseName(), now) +
                                     QStringLiteral(".KBK")));
}

bool yearListed(const Database& general, int openingYear) {
    return general
               .scalar(QStringLiteral("SELECT COUNT(*) FROM FinancialYear WHERE OpeningYear >= ?"),
                       {openingYear})
               .toLongLong() > 0;
}

void listYear(Database& general, int openingYear) {
    Transaction tx(general);
    general.exec(QStringLiteral("INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
                 {yearLabel(openingYear), openingYear});
    tx.commit();
}

class Steps {
  public:
    Steps(const NewYearOptions& options, int count) : m_options(options), m_count(count) {}
    void next(const QString& step) {
        if (m_options.progress) m_options.progress(100 * m_done / m_count, step);
        if (m_options.beforeStep) m_options.beforeStep(step);
        ++m_done;
    }
    void finished() {
        if (m_options.progress) m_options.progress(100, QString());
    }

  private:
    const NewYearOptions& m_options;
    int m_count;
    int m_done = 0;
};

// Fills the new year from the old one; gives the counts.
void fillNextYear(const YearCopy& years, int fromYear, Steps& steps, NewYearOutcome& outcome) {
    Database& db = years.db;
    Transaction tx(db);
    const QString opening = QDate(fromYear + 1, 4, 1).toString(Qt::ISODate);
    const QString carriedYear = carriedYearExpression(fromYear);

    steps.next(QStringLiteral("Catalogue"));
    db.exec(copyStatement({QStringLiteral("Master"), {}, {}}, years));

    steps.next(QStringLiteral("Orders"));
    // An order is carried while a row of it, not cancelled, is still to be
    // handed over or to come back, or holds its item on a day of the new
    // year: the new year's availability must see it.
    db.exec(copyStatement({QStringLiteral("Dress_Order"),
                           QStringLiteral("ID IN (SELECT ParentID FROM ") +
                               years.old(QStringLiteral("Dress_OBR_Details")) +
                               QStringLiteral(" WHERE (IsCancelled = 0 OR IsCancelled IS NULL)"
                                              " AND ((IsReturned = 0 OR IsReturned IS NULL)"
                                              " OR COALESCE(Return_Date, Booking_Date) >= ?))"),
                           {{QStringLiteral("CarriedFromYear"), carriedYear}}},
                          years),
            {opening});
    const QString ofCarriedOrder = QStringLiteral(" IN (SELECT ID FROM ") +
                                   years.next(QStringLiteral("Dress_Order")) + QLatin1Char(')');
    db.exec(copyStatement({QStringLiteral("Dress_OBR_Details"),
                           QStringLiteral("ParentID") + ofCarriedOrder,
                           {{QStringLiteral("Carried_Earnings"), QStringLiteral("Earnings")}}},
                          years));

    steps.next(QStringLiteral("Bookings and Returns"));
    for (const QString& table : {QStringLiteral("Dress_Booking"), QStringLiteral("Dress_Return")}) {
        db.exec(copyStatement({table,
                               QStringLiteral("OrderID") + ofCarriedOrder,
                               {{QStringLiteral("CarriedFromYear"), carriedYear}}},
                              years));
    }

    steps.next(QStringLiteral("Numbers"));
    // Every number the old year gave stays taken.
    ensureIdSequence(db);
    const QString sequence = years.next(QStringLiteral("IdSequence"));
    db.exec(QStringLiteral("DELETE FROM ") + sequence);
    if (years.oldHasIdSequence) {
        db.exec(QStringLiteral("INSERT INTO ") + sequence +
                QStringLiteral(" (TableName, LastID) SELECT TableName, LastID FROM ") +
                years.old(QStringLiteral("IdSequence")));
    }
    for (const QString& table : {QStringLiteral("Master"), QStringLiteral("Dress_Order"),
                                 QStringLiteral("Dress_Booking"), QStringLiteral("Dress_Return")}) {
        const qint64 last =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM ") + years.old(table))
                .toLongLong();
        if (db.exec(QStringLiteral("UPDATE ") + sequence + QStringLiteral(" SET LastID = ") +
                        db.dialect().greatest(QStringLiteral("COALESCE(LastID, 0)"),
                                              QStringLiteral("?")) +
                        QStringLiteral(" WHERE TableName = ?"),
                    {last, table}) == 0) {
            db.exec(QStringLiteral("INSERT INTO ") + sequence +
                        QStringLiteral(" (TableName, LastID) VALUES (?, ?)"),
                    {table, last});
        }
    }
    outcome.items =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + years.next(QStringLiteral("Master")))
            .toLongLong();
    outcome.carriedOrders = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") +
                                      years.next(QStringLiteral("Dress_Order")))
                                .toLongLong();
    tx.commit();
}

QString backupName(const QString& dataFile, const QDateTime& now) {
    return QFileInfo(dataFile).completeBaseName() + QStringLiteral("_BeforeNewYear_") +
           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + kBackupExtension;
}

QString existsAlready(int year) {
    return QStringLiteral("The financial year %1 exists already.").arg(yearLabel(year));
}

// In data files: backups first, then the new year's file built under a name of
// its own, checked, named, and listed. Throws DbError; false when refused.
bool openInFiles(Context& ctx, int nextYear, const QDateTime& now, Steps& steps,
                 NewYearOutcome& outcome) {
    const QString staging = newYearStagingFile(ctx.ProgramFolder, nextYear);
    const QString target = yearDataFile(ctx.ProgramFolder, nextYear);
    bool named = false;
    try {
        // Asked again now that no other program can add it meanwhile.
        if (yearListed(ctx.generalDb(), nextYear)) {
            outcome.refused = true;
            outcome.message = existsAlready(nextYear);
            return false;
        }
        const QDir backupFolder(ctx.folder(QStringLiteral("Backup")));
        QDir().mkpath(backupFolder.path());
        steps.next(QStringLiteral("Backup of the general data file"));
        outcome.generalBackup = backupFolder.filePath(backupName(ctx.GeneralDataFile, now));
        backupDataFile(ctx, ctx.GeneralDataFile, outcome.generalBackup);
        steps.next(QStringLiteral("Backup of the year's data file"));
        outcome.yearBackup = backupFolder.filePath(backupName(ctx.YearDataFile, now));
        backupDataFile(ctx, ctx.YearDataFile, outcome.yearBackup);

        steps.next(QStringLiteral("New data file"));
        QFile::remove(staging);
        createYearDataFile(staging, ctx.files.password(), nextYear);
        {
            auto next = Database::open(staging, ctx.files.password());
            YearCopy years{*next, QStringLiteral("old"), QStringLiteral("main"), {}, false};
            readOldYear(ctx.yearDb(), years);
            next->exec(QStringLiteral("ATTACH DATABASE ? AS old KEY ?"),
                       {ctx.YearDataFile, ctx.files.password()});
            struct Detach {
                Database& db;
                ~Detach() {
                    try {
                        db.exec(QStringLiteral("DETACH DATABASE old"));
                    } catch (const DbError&) {
                        // The connection is closed next; nothing stays attached.
                    }
                }
            } detach{*next};
            fillNextYear(years, nextYear - 1, steps, outcome);
            steps.next(QStringLiteral("Check"));
            const QString check = next->integrityCheck();
            if (check != QStringLiteral("ok")) {
                throw DbError(75, QStringLiteral("The new year's file failed its check: ") +
                                      check.section(QLatin1Char('\n'), 0, 0));
            }
        }
        steps.next(QStringLiteral("Name"));
        setAsideUnlisted(ctx, target, now);
        renameOver(staging, target);
        named = true;
        steps.next(QStringLiteral("Financial year"));
        listYear(ctx.generalDb(), nextYear);
    } catch (const DbError&) {
        QFile::remove(staging);
        QFile::remove(staging + QStringLiteral("-journal"));
        if (named) QFile::remove(target);
        throw;
    }
    return true;
}

// On a server: the new year's schema made, filled and listed in one
// transaction on one connection, holding the write locks of the general data
// and of the old year as their saves do; a failure anywhere leaves the
// database as it was. The old year is never written. Throws DbError; false
// when refused.
bool openOnServer(Context& ctx, int nextYear, const QDateTime& now, Steps& steps,
                  NewYearOutcome& outcome) {
    const QString general = serverSchemaOf(ctx.GeneralDataFile);
    const QString oldYear = serverSchemaOf(ctx.YearDataFile);
    const QString newYear = serverSchemaOf(yearDataFile(ctx.ProgramFolder, nextYear));
    // This program's own connections would count as other programs' below;
    // they open again when next used.
    ctx.files.closeAll();
    auto db = Database::connect(ctx.files.server(), general);
    if (const qint64 others = otherPrograms(*db); others > 0) {
        outcome.refused = true;
        outcome.message =
            QStringLiteral(
                "Another program is working on the shop's database on its server (%1): "
                "Kestrano or kestrano-admin, on this computer or another. Close Kestrano "
                "wherever it is open and let other kestrano-admin commands finish, then try "
                "again.")
                .arg(others == 1 ? QStringLiteral("1 other program")
                                 : QStringLiteral("%1 other programs").arg(others));
        return false;
    }
    // A way back for the whole shop, as the data files get theirs; the opening
    // itself needs none, being one transaction.
    steps.next(QStringLiteral("Backup of the shop's database"));
    const QDir backupFolder(ctx.folder(QStringLiteral("Backup")));
    QDir().mkpath(backupFolder.path());
    outcome.generalBackup =
        backupFolder.filePath(serverBackupName(*db, QStringLiteral("BeforeNewYear"), now));
    dumpServerShop(ctx.files.server(), outcome.generalBackup, oldYear);
    Transaction tx(*db);  // the general data's write lock, as its saves take it
    if (yearListed(*db, nextYear)) {
        outcome.refused = true;
        outcome.message = existsAlready(nextYear);
        return false;
    }
    enterSchema(*db, oldYear);
    Transaction oldYearLock(*db);  // and the old year's: no save slips in meanwhile
    YearCopy years{*db, quoteIdentifier(oldYear), quoteIdentifier(newYear), {}, false};
    readOldYear(*db, years);

    steps.next(QStringLiteral("New year's tables"));
    // A schema of the year that is not listed (left by hand or by a restore)
    // is set aside, never used.
    if (schemaExists(*db, newYear)) {
        renameSchema(*db, newYear, unlistedName(newYear, now).toLower());
    }
    createServerYear(*db, newYear, nextYear);
    fillNextYear(years, nextYear - 1, steps, outcome);
    steps.next(QStringLiteral("Financial year"));
    enterSchema(*db, general);
    listYear(*db, nextYear);
    oldYearLock.commit();
    tx.commit();
    return true;
}

}  // namespace

std::optional<QString> newYearRefusal(Context& ctx) {
    if (!ctx.CurrentUserIsAdmin) {
        return QStringLiteral("Only an administrator can open a new financial year.");
    }
    if (ctx.OpeningYear.isEmpty()) return QStringLiteral("Create a Financial Year.");
    const int next = ctx.OpeningYear.toInt() + 1;
    try {
        if (yearListed(ctx.generalDb(), next)) return existsAlready(next);
    } catch (const DbError& e) {
        return e.description();
    }
    return std::nullopt;
}

QString newYearQuestion(const Context& ctx) {
    const int current = ctx.OpeningYear.toInt();
    const QString safety =
        ctx.files.onServer()
            ? QStringLiteral(
                  "The shop's database is backed up first. The change is made on the shop's "
                  "server in one step: if anything goes wrong, nothing is changed, and %1 "
                  "stays exactly as it was. ")
                  .arg(yearLabel(current))
            : QStringLiteral("Both data files are backed up first. ");
    return QStringLiteral(
               "Open the financial year %1 (1 April %2 to 31 March %3)?\n\n"
               "%5The catalogue and every order with work "
               "left (items still to be handed over or to come back, or booked for days from "
               "1 April %2) go on into %1 under their own numbers. The money of %4 stays in "
               "%4's reports, which can still be read.\n\n"
               "From then on, orders, Bookings and Returns are entered in %1.")
        .arg(yearLabel(current + 1))
        .arg(current + 1)
        .arg(current + 2)
        .arg(yearLabel(current), safety);
}

NewYearOutcome openNextYear(Context& ctx, const NewYearOptions& options) {
    NewYearOutcome outcome;
    if (const auto refused = newYearRefusal(ctx)) {
        outcome.refused = true;
        outcome.message = *refused;
        return outcome;
    }
    const ShopAlone alone(ctx.shopLock);
    if (alone.result() == ShopLock::Result::Busy) {
        outcome.refused = true;
        outcome.message = ShopLock::exclusiveRefusal(ctx.ProgramFolder);
        return outcome;
    }
    if (alone.result() == ShopLock::Result::Failed) {
        outcome.message = ctx.shopLock.errorString();
        return outcome;
    }
    const int nextYear = ctx.OpeningYear.toInt() + 1;
    const QDateTime now = options.now.isValid() ? options.now : ctx.clock.now();
    const bool onServer = ctx.files.onServer();
    Steps steps(options, onServer ? 7 : 10);
    try {
        const bool opened = onServer ? openOnServer(ctx, nextYear, now, steps, outcome)
                                     : openInFiles(ctx, nextYear, now, steps, outcome);
        if (!opened) return outcome;
    } catch (const DbError& e) {
        outcome.message = QStringLiteral(
                              "The financial year %1 was not opened; nothing was "
                              "changed.\n%2")
                              .arg(yearLabel(nextYear), e.description());
        return outcome;
    }
    steps.finished();
    Set_Basic_Values(ctx);
    outcome.opened = true;
    outcome.openingYear = nextYear;
    outcome.message = QStringLiteral(
                          "The financial year %1 is open: %2 items and %3 orders with work left "
                          "went on into it.")
                          .arg(yearLabel(nextYear))
                          .arg(outcome.items)
                          .arg(outcome.carriedOrders);
    return outcome;
}

}  // namespace kestrano
