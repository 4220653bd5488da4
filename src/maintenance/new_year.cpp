#include "maintenance/new_year.h"

#include "core/context.h"
#include "core/data_files.h"
#include "core/shop_lock.h"
#include "core/years.h"
#include "maintenance/backup.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/new_ids.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrano {

namespace {

// An order is carried while a row of it, not cancelled, is still to be handed
// over or to come back, or holds its item on a day of the new year: the new
// year's availability must see it.
const QString kCarriedOrders = QStringLiteral(
    "CREATE TEMP TABLE CarriedOrder AS SELECT DISTINCT ParentID AS ID"
    " FROM old.Dress_OBR_Details"
    " WHERE (IsCancelled = 0 OR IsCancelled IS NULL)"
    " AND ((IsReturned = 0 OR IsReturned IS NULL)"
    " OR COALESCE(Return_Date, Booking_Date) >= ?)");

// The copy of one table: the columns both files have, with some replaced by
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

QString copyStatement(const Copy& copy, const QStringList& oldColumns) {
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
    QString sql = QStringLiteral("INSERT INTO main.") + quoteIdentifier(copy.table) +
                  QStringLiteral(" (") + into.join(QStringLiteral(", ")) +
                  QStringLiteral(") SELECT ") + from.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM old.") + quoteIdentifier(copy.table);
    if (!copy.where.isEmpty()) sql += QStringLiteral(" WHERE ") + copy.where;
    return sql;
}

// A next year's file that is not listed: left by a run that stopped between
// naming the file and listing the year. It is set aside, never used.
void setAsideUnlisted(Context& ctx, const QString& file, const QDateTime& now) {
    if (!QFileInfo::exists(file)) return;
    const QDir backup(ctx.folder(QStringLiteral("Backup")));
    QDir().mkpath(backup.path());
    renameOver(file, backup.filePath(
                         QFileInfo(file).completeBaseName() + QStringLiteral("_Unlisted_") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".KBK")));
}

bool yearListed(Context& ctx, int openingYear) {
    return ctx.generalDb()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM FinancialYear WHERE OpeningYear >= ?"),
                       {openingYear})
               .toLongLong() > 0;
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

// Fills the staging file from the current year; gives the counts.
void fillNextYear(Context& ctx, Database& next, int fromYear, Steps& steps,
                  NewYearOutcome& outcome) {
    Database& old = ctx.yearDb();
    next.exec(QStringLiteral("ATTACH DATABASE ? AS old KEY ?"),
              {ctx.YearDataFile, ctx.files.password()});
    struct Detach {
        Database& db;
        ~Detach() {
            try {
                db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.CarriedOrder"));
                db.exec(QStringLiteral("DETACH DATABASE old"));
            } catch (const DbError&) {
                // The connection is closed next; nothing stays attached.
            }
        }
    } detach{next};

    Transaction tx(next);
    const QString opening = QDate(fromYear + 1, 4, 1).toString(Qt::ISODate);
    const QString carriedYear = carriedYearExpression(fromYear);
    const QString ofCarriedOrder = QStringLiteral("OrderID IN (SELECT ID FROM temp.CarriedOrder)");

    steps.next(QStringLiteral("Catalogue"));
    next.exec(
        copyStatement({QStringLiteral("Master"), {}, {}}, old.columns(QStringLiteral("Master"))));

    steps.next(QStringLiteral("Orders"));
    next.exec(kCarriedOrders, {opening});
    next.exec(copyStatement({QStringLiteral("Dress_Order"),
                             QStringLiteral("ID IN (SELECT ID FROM temp.CarriedOrder)"),
                             {{QStringLiteral("CarriedFromYear"), carriedYear}}},
                            old.columns(QStringLiteral("Dress_Order"))));
    next.exec(copyStatement({QStringLiteral("Dress_OBR_Details"),
                             QStringLiteral("ParentID IN (SELECT ID FROM temp.CarriedOrder)"),
                             {{QStringLiteral("Carried_Earnings"), QStringLiteral("Earnings")}}},
                            old.columns(QStringLiteral("Dress_OBR_Details"))));

    steps.next(QStringLiteral("Bookings and Returns"));
    for (const QString& table : {QStringLiteral("Dress_Booking"), QStringLiteral("Dress_Return")}) {
        next.exec(copyStatement(
            {table, ofCarriedOrder, {{QStringLiteral("CarriedFromYear"), carriedYear}}},
            old.columns(table)));
    }

    steps.next(QStringLiteral("Numbers"));
    // Every number the old year gave stays taken.
    ensureIdSequence(next);
    next.exec(QStringLiteral("DELETE FROM main.IdSequence"));
    if (old.hasTable(QStringLiteral("IdSequence"))) {
        next.exec(QStringLiteral(
            "INSERT INTO main.IdSequence (TableName, LastID) SELECT TableName, LastID"
            " FROM old.IdSequence"));
    }
    for (const QString& table : {QStringLiteral("Master"), QStringLiteral("Dress_Order"),
                                 QStringLiteral("Dress_Booking"), QStringLiteral("Dress_Return")}) {
        const qint64 last = next.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM old.") +
                                        quoteIdentifier(table))
                                .toLongLong();
        if (next.exec(
                QStringLiteral("UPDATE main.IdSequence SET LastID = MAX(COALESCE(LastID, 0), ?)"
                               " WHERE TableName = ?"),
                {last, table}) == 0) {
            next.exec(
                QStringLiteral("INSERT INTO main.IdSequence (TableName, LastID) VALUES (?, ?)"),
                {table, last});
        }
    }
    outcome.items = next.scalar(QStringLiteral("SELECT COUNT(*) FROM main.Master")).toLongLong();
    outcome.carriedOrders =
        next.scalar(QStringLiteral("SELECT COUNT(*) FROM main.Dress_Order")).toLongLong();
    tx.commit();
}

QString backupName(const QString& dataFile, const QDateTime& now) {
    return QFileInfo(dataFile).completeBaseName() + QStringLiteral("_BeforeNewYear_") +
           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + kBackupExtension;
}

}  // namespace

std::optional<QString> newYearRefusal(Context& ctx) {
    if (!ctx.CurrentUserIsAdmin) {
        return QStringLiteral("Only an administrator can open a new financial year.");
    }
    if (ctx.OpeningYear.isEmpty()) return QStringLiteral("Create a Financial Year.");
    if (ctx.files.onServer()) {
        return QStringLiteral(
            "This shop's data is kept on its PostgreSQL server; its next financial year is "
            "opened there by whoever looks after the server.");
    }
    const int next = ctx.OpeningYear.toInt() + 1;
    try {
        if (yearListed(ctx, next)) {
            return QStringLiteral("The financial year %1 exists already.").arg(yearLabel(next));
        }
    } catch (const DbError& e) {
        return e.description();
    }
    return std::nullopt;
}

QString newYearQuestion(const Context& ctx) {
    const int current = ctx.OpeningYear.toInt();
    return QStringLiteral(
               "Open the financial year %1 (1 April %2 to 31 March %3)?\n\n"
               "Both data files are backed up first. The catalogue and every order with work "
               "left (items still to be handed over or to come back, or booked for days from "
               "1 April %2) go on into %1 under their own numbers. The money of %4 stays in "
               "%4's reports, which can still be read.\n\n"
               "From then on, orders, Bookings and Returns are entered in %1.")
        .arg(yearLabel(current + 1))
        .arg(current + 1)
        .arg(current + 2)
        .arg(yearLabel(current));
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
    const int fromYear = ctx.OpeningYear.toInt();
    const int nextYear = fromYear + 1;
    const QDateTime now = options.now.isValid() ? options.now : ctx.clock.now();
    const QString staging = newYearStagingFile(ctx.ProgramFolder, nextYear);
    const QString target = yearDataFile(ctx.ProgramFolder, nextYear);
    bool named = false;
    Steps steps(options, 10);
    try {
        // Asked again now that no other program can add it meanwhile.
        if (yearListed(ctx, nextYear)) {
            outcome.refused = true;
            outcome.message =
                QStringLiteral("The financial year %1 exists already.").arg(yearLabel(nextYear));
            return outcome;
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
            fillNextYear(ctx, *next, fromYear, steps, outcome);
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
        Database& general = ctx.generalDb();
        {
            Transaction tx(general);
            general.exec(
                QStringLiteral("INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
                {yearLabel(nextYear), nextYear});
            tx.commit();
        }
    } catch (const DbError& e) {
        QFile::remove(staging);
        QFile::remove(staging + QStringLiteral("-journal"));
        if (named) QFile::remove(target);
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
