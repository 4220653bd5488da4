#include "store/schema_updates.h"

#include "core/context.h"
#include "store/mobile_key.h"
#include "store/new_ids.h"
#include "store/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace kestrano {

namespace {

enum class Fill { Zero, False, OrderDate, BookingDate, ReturnDate, Null };

struct Step {
    const char* table;
    const char* column;
    Fill fill;
};

// Columns that earlier year files lack, in the order they are added.
constexpr Step kSteps[] = {
    {"Dress_Order", "Total_Earnings", Fill::Zero},
    {"Dress_OBR_Details", "Earnings", Fill::Zero},
    {"Dress_Return", "Total_Balance_Collected", Fill::Zero},
    {"Dress_OBR_Details", "Return_Balance_Collected", Fill::Zero},
    {"Dress_OBR_Details", "Order_EntryDate", Fill::OrderDate},
    {"Dress_OBR_Details", "Booking_EntryDate", Fill::BookingDate},
    {"Dress_OBR_Details", "Return_EntryDate", Fill::ReturnDate},
    {"Dress_OBR_Details", "IsCancelled", Fill::False},
    {"Dress_Order", "IsPhoto", Fill::False},
    {"Dress_Order", "Total_Rent_Discount", Fill::Zero},
    {"Dress_OBR_Details", "Rent_Discount", Fill::Zero},
    // Orders carried into a new year, with the earnings their old year counts.
    {"Dress_Order", "CarriedFromYear", Fill::Zero},
    {"Dress_Booking", "CarriedFromYear", Fill::Zero},
    {"Dress_Return", "CarriedFromYear", Fill::Zero},
    {"Dress_OBR_Details", "Carried_Earnings", Fill::Zero},
    // Rows saved before cleaning days were kept needed none.
    {"Dress_OBR_Details", "CleaningDays", Fill::Zero},
    // The day an item was added, for its labels. Nobody knows it for the
    // items kept before: they count as added before any day asked for.
    {"Master", "CreatedDate", Fill::Null},
};

// Tables that earlier general data files lack, in the order they are added.
// A new table changes no stored row, so the file is not copied aside first.
constexpr const char* kGeneralTables[] = {"ShopDetails", "ReminderSettings", "ItemTypeSettings"};

// Columns that earlier general data files lack, added empty: like a new
// table, they change no stored value.
struct GeneralColumn {
    const char* table;
    const char* column;
};
constexpr GeneralColumn kGeneralColumns[] = {
    // Where customers pay by UPI, for the code on the bill.
    {"ShopDetails", "UpiID"},
    {"ShopDetails", "UpiName"},
};

// Tables that earlier year files lack; like the general ones, added empty.
constexpr const char* kYearTables[] = {"Reminder_Sent"};

ColumnDef definitionOf(const QString& table, const QString& column,
                       const std::vector<TableDef>& tables = yearTables()) {
    for (const TableDef& t : tables) {
        if (t.name != table) continue;
        for (const ColumnDef& c : t.columns) {
            if (c.name == column) return c;
        }
    }
    Q_UNREACHABLE();
}

// The entry date of the row's parent; rows without a parent keep Null.
QString copyParentDate(const QString& targetColumn, const QString& parentTable,
                       const QString& keyColumn) {
    return QStringLiteral("UPDATE Dress_OBR_Details SET ") + targetColumn +
           QStringLiteral(" = (SELECT ") + parentTable + QStringLiteral(".EntryDate FROM ") +
           parentTable + QStringLiteral(" WHERE ") + parentTable +
           QStringLiteral(".ID = Dress_OBR_Details.") + keyColumn + QStringLiteral(") WHERE ") +
           keyColumn + QStringLiteral(" IN (SELECT ID FROM ") + parentTable + QLatin1Char(')');
}

QString fillStatement(const Step& step) {
    const QString table = QString::fromLatin1(step.table);
    const QString column = QString::fromLatin1(step.column);
    switch (step.fill) {
        case Fill::Zero:
        case Fill::False:
            return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column +
                   QStringLiteral(" = 0");
        case Fill::OrderDate:
            return copyParentDate(column, QStringLiteral("Dress_Order"),
                                  QStringLiteral("ParentID"));
        case Fill::BookingDate:
            return copyParentDate(column, QStringLiteral("Dress_Booking"),
                                  QStringLiteral("BookingID"));
        case Fill::ReturnDate:
            return copyParentDate(column, QStringLiteral("Dress_Return"),
                                  QStringLiteral("ReturnID"));
        case Fill::Null:
            return {};
    }
    Q_UNREACHABLE();
}

// The stored earnings and rent balances, worked out from the rows as every
// save works them out: a row's from the rows of its order and item, an
// order's (and its Return's balance) from all of the order's rows.
const char* const kEarningsFromRows[] = {
    "UPDATE Dress_OBR_Details SET"
    " Earnings = (SELECT COALESCE(SUM(d.Rent_Received), 0)"
    " + COALESCE(SUM(CASE WHEN d.IsReturned = 1 THEN d.Booking_Deposit END), 0)"
    " - COALESCE(SUM(CASE WHEN d.IsReturned = 1 THEN d.Return_Refund END), 0)"
    " FROM Dress_OBR_Details d WHERE d.YourProfileID = Dress_OBR_Details.YourProfileID"
    " AND d.ParentID = Dress_OBR_Details.ParentID AND d.DressID = Dress_OBR_Details.DressID),"
    " Return_Balance_Collected = (SELECT COALESCE(SUM(d.Rent_Demand), 0)"
    " - COALESCE(SUM(d.Rent_Discount), 0) - COALESCE(SUM(d.Rent_Received), 0)"
    " FROM Dress_OBR_Details d WHERE d.YourProfileID = Dress_OBR_Details.YourProfileID"
    " AND d.ParentID = Dress_OBR_Details.ParentID AND d.DressID = Dress_OBR_Details.DressID)",
    "UPDATE Dress_Order SET Total_Earnings = (SELECT COALESCE(SUM(d.Rent_Received), 0)"
    " + COALESCE(SUM(CASE WHEN d.IsReturned = 1 THEN d.Booking_Deposit END), 0)"
    " - COALESCE(SUM(CASE WHEN d.IsReturned = 1 THEN d.Return_Refund END), 0)"
    " FROM Dress_OBR_Details d WHERE d.YourProfileID = Dress_Order.YourProfileID"
    " AND d.ParentID = Dress_Order.ID)",
    "UPDATE Dress_Return SET Total_Balance_Collected = (SELECT COALESCE(SUM(d.Rent_Demand), 0)"
    " - COALESCE(SUM(d.Rent_Discount), 0) - COALESCE(SUM(d.Rent_Received), 0)"
    " FROM Dress_OBR_Details d WHERE d.YourProfileID = Dress_Return.YourProfileID"
    " AND d.ParentID = Dress_Return.OrderID)",
};

bool addsEarnings(const Step& step) {
    const QString column = QString::fromLatin1(step.column);
    return column == QLatin1String("Total_Earnings") || column == QLatin1String("Earnings") ||
           column == QLatin1String("Total_Balance_Collected") ||
           column == QLatin1String("Return_Balance_Collected");
}

}  // namespace

bool isAddedToGeneralFile(const QString& table) {
    if (std::any_of(std::begin(kGeneralTables), std::end(kGeneralTables),
                    [&](const char* name) { return table == QLatin1String(name); })) {
        return true;
    }
    return std::any_of(
        std::begin(kGeneralColumns), std::end(kGeneralColumns), [&](const GeneralColumn& c) {
            return table == QLatin1String(c.table) + QLatin1Char('.') + QLatin1String(c.column);
        });
}

QString copyAsideBeforeUpdate(Context& ctx, const QString& dataFile) {
    const QDir backup(ctx.folder(QStringLiteral("Backup")));
    if (!backup.exists() && !QDir().mkpath(backup.path())) {
        throw DbError(75, QStringLiteral("Cannot create the folder ") + backup.path());
    }
    const QString target =
        backup.filePath(QFileInfo(dataFile).completeBaseName() + QStringLiteral("_BeforeUpdate_") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                        QStringLiteral(".KBK"));
    QFile::remove(target);
    if (!QFile::copy(dataFile, target)) {
        throw DbError(75, QStringLiteral("Cannot copy %1 to %2").arg(dataFile, target));
    }
    return target;
}

void updateGeneralDataFile(Database& general) {
    std::vector<const TableDef*> pending;
    for (const char* name : kGeneralTables) {
        for (const TableDef& t : generalTables()) {
            if (t.name == QLatin1String(name) && !general.hasTable(t.name)) pending.push_back(&t);
        }
    }
    // A table made now has every column already.
    std::vector<std::pair<QString, ColumnDef>> columns;
    for (const GeneralColumn& c : kGeneralColumns) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        if (general.hasTable(table) &&
            !general.columns(table).contains(column, Qt::CaseInsensitive)) {
            columns.emplace_back(table, definitionOf(table, column, generalTables()));
        }
    }
    if (pending.empty() && columns.empty()) return;
    Transaction tx(general);
    for (const TableDef* t : pending) {
        general.exec(createTableStatement(*t, general.dialect()));
        for (const QString& index : t->indexes) general.exec(index);
    }
    for (const auto& [table, def] : columns) {
        general.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") +
                     def.name + QLatin1Char(' ') + columnTypeClause(def, general.dialect()));
    }
    tx.commit();
}

void updateYearDataFile(Context& ctx, const QString& dataFile) {
    Database& db = ctx.files.open(dataFile);
    if (db.isReadOnly()) return;
    QString statement;
    try {
        std::vector<const Step*> pending;
        for (const Step& step : kSteps) {
            const QString table = QString::fromLatin1(step.table);
            statement = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=2");
            if (!db.columns(table).contains(QString::fromLatin1(step.column),
                                            Qt::CaseInsensitive)) {
                pending.push_back(&step);
            }
        }
        // Copied while no transaction is open, so the copy is a consistent
        // file. A server's schema is no file: its changes are undone with
        // the transaction.
        if (!pending.empty() && db.dialect().engine() == Engine::Embedded) {
            copyAsideBeforeUpdate(ctx, dataFile);
        }

        Transaction tx(db);
        statement = QStringLiteral(
            "UPDATE Master SET Status = 'Available' WHERE Type = 'Dress' AND (Status = '' OR "
            "Status IS NULL)");
        db.exec(statement);
        for (const Step* step : pending) {
            const QString table = QString::fromLatin1(step->table);
            const ColumnDef def = definitionOf(table, QString::fromLatin1(step->column));
            statement = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") +
                        def.name + QLatin1Char(' ') + columnTypeClause(def, db.dialect());
            db.exec(statement);
            statement = fillStatement(*step);
            if (!statement.isEmpty()) db.exec(statement);
        }
        // Added columns of money hold what the rows say, not zeros that would
        // leave the year's reports without its earnings.
        if (std::any_of(pending.begin(), pending.end(),
                        [](const Step* step) { return addsEarnings(*step); })) {
            for (const char* sql : kEarningsFromRows) {
                statement = QString::fromLatin1(sql);
                db.exec(statement);
            }
        }
        // The server's check of double bookings counts the rows' cleaning days
        // once they have them.
        if (std::any_of(pending.begin(), pending.end(), [](const Step* step) {
                return QLatin1String(step->column) == QLatin1String("CleaningDays");
            })) {
            for (const TableDef& t : yearTables()) {
                if (t.name != QStringLiteral("Dress_OBR_Details")) continue;
                const QStringList constraints = engineIndexes(t, db.dialect());
                if (constraints.isEmpty()) break;
                statement = QStringLiteral(
                    "ALTER TABLE Dress_OBR_Details DROP CONSTRAINT IF EXISTS "
                    "xDress_OBR_NoDoubleBooking");
                db.exec(statement);
                for (const QString& constraint : constraints) {
                    statement = constraint;
                    db.exec(statement);
                }
            }
        }
        statement = QStringLiteral("CREATE TABLE IdSequence");
        ensureIdSequence(db);
        for (const char* name : kYearTables) {
            for (const TableDef& t : yearTables()) {
                if (t.name != QLatin1String(name) || db.hasTable(t.name)) continue;
                statement = createTableStatement(t, db.dialect());
                db.exec(statement);
                for (const QString& index : t.indexes) {
                    statement = index;
                    db.exec(statement);
                }
            }
        }
        // A returning customer is looked up by mobile number in every year file.
        for (const QString& index : mobileKeyIndexes(db.dialect())) {
            statement = index;
            db.exec(statement);
        }
        tx.commit();
    } catch (const DbError& e) {
        if (!e.statement().isEmpty() || statement.isEmpty()) throw;
        throw DbError(e.number(), e.description(), statement);
    }
}

bool Update_Database_Changes(Context& ctx) {
    QString statement;
    try {
        Database& general = ctx.generalDb();
        if (!general.isReadOnly()) {
            statement = QStringLiteral("CREATE TABLE (general data file)");
            updateGeneralDataFile(general);
        }
        statement.clear();
        // Start-up has said that nothing can be saved in a read-only file.
        if (ctx.yearDb().isReadOnly()) return false;
        updateYearDataFile(ctx, ctx.YearDataFile);
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basDatabaseUpdates"),
                        QStringLiteral("Update_Database_Changes"), e,
                        e.statement().isEmpty() ? statement : e.statement());
        return false;
    }
}

}  // namespace kestrano
