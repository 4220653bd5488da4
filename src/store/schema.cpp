/*
 * Describes the tables of the general and year data files as static lists of columns and index
 * statements, and turns them into SQL for a given Dialect. columnTypeClause and
 * createTableStatement map each ColumnKind to the dialect's type names. engineIndexes adds the
 * statements that depend on both table and engine. createSchema runs the whole list for one file
 * inside a single Transaction. missingColumns checks an existing database against the same lists,
 * so one definition serves both for creating a file and for checking an older one.
 */
#include "store/schema.h"

#include "store/database.h"
#include "store/mobile_key.h"

namespace kestrano {

namespace {

// Only YesNo columns get a default ("0"). Every other kind gets an empty default, which
// columnTypeClause turns into no DEFAULT clause at all.
ColumnDef col(const char* name, ColumnKind kind) {
    QString def;
    if (kind == ColumnKind::YesNo) def = QStringLiteral("0");
    return ColumnDef{QString::fromLatin1(name), kind, def};
}

// The default text is an SQL literal written verbatim after DEFAULT. For example,
// colDefault("CleaningDays", K::Long, "0") yields the dialect's integer type followed by " DEFAULT
// 0".
ColumnDef colDefault(const char* name, ColumnKind kind, const char* def) {
    return ColumnDef{QString::fromLatin1(name), kind, QString::fromLatin1(def)};
}

// Index statements are kept as plain SQL strings and run unchanged by createSchema, so they must
// already suit every dialect that uses them.
QStringList idx(std::initializer_list<const char*> statements) {
    QStringList out;
    for (const char* s : statements) out << QString::fromLatin1(s);
    return out;
}

using K = ColumnKind;

}  // namespace

// Long, Currency, YesNo and Year all share the dialect's integer type, so amounts and flags alike
// are stored as whole numbers. Only Text, Date, Stamp and Picture ask the dialect for a type of
// their own.
QString columnTypeClause(const ColumnDef& column, const Dialect& dialect) {
    QString clause;
    switch (column.kind) {
        case K::Long:
        case K::Currency:
        case K::YesNo:
        case K::Year:
            clause = dialect.integerType();
            break;
        case K::Text:
            clause = dialect.textType();
            break;
        case K::Date:
            clause = dialect.dateType();
            break;
        case K::Stamp:
            clause = dialect.timestampType();
            break;
        case K::Picture:
            clause = dialect.blobType();
            break;
    }
    // The default is appended after the type. A YesNo column thus becomes "<integer type> DEFAULT
    // 0", while a Text column made by col has no default.
    if (!column.defaultValue.isEmpty()) clause += QStringLiteral(" DEFAULT ") + column.defaultValue;
    return clause;
}

// The list is a function-local static, built once on the first call; afterwards the same vector is
// returned by reference. Callers may therefore hold pointers to its TableDefs for as long as the
// program runs. "User" is quoted inside its index statement because USER is a reserved word in
// SQL.
const std::vector<TableDef>& generalTables() {
    static const std::vector<TableDef> tables = {
        {QStringLiteral("FinancialYear"),
         {col("YearCode", K::Text), col("OpeningYear", K::Year)},
         idx({"CREATE UNIQUE INDEX idxFinancialYear_OpeningYear ON FinancialYear (OpeningYear)"})},
        {QStringLiteral("User"),
         {col("ID", K::Long), col("YourProfileID", K::Long), col("Name", K::Text),
          col("Password", K::Text), col("IsAdmin", K::YesNo), col("Secondary_Password", K::Text),
          col("CreatedUserID", K::Long), col("CreatedDate", K::Stamp), col("ModUserID", K::Long),
          col("ModDate", K::Stamp)},
         idx({"CREATE UNIQUE INDEX idxUser_Name ON \"User\" (Name)"})},
        {QStringLiteral("GeneralSettings"),
         {col("YourProfileID", K::Long), col("IsAutoBackup", K::YesNo), col("BackupType", K::Text)},
         {}},
        {QStringLiteral("YourProfile"), {col("ID", K::Long), col("ProfileName", K::Text)}, {}},
        // What the bills and printed reports say about the shop, one row per profile.
        {QStringLiteral("ShopDetails"),
         {col("YourProfileID", K::Long), col("ShopName", K::Text), col("Tagline", K::Text),
          col("Address", K::Text), col("Phones", K::Text), col("Email", K::Text),
          col("TaxID", K::Text), col("CurrencySymbol", K::Text), col("BillTerms", K::Text),
          col("Logo", K::Picture), col("ModUserID", K::Long), col("ModDate", K::Stamp),
          col("UpiID", K::Text), col("UpiName", K::Text)},
         idx({"CREATE UNIQUE INDEX idxShopDetails_Profile ON ShopDetails (YourProfileID)"})},
        // The texts of the reminders sent to customers and the shop's country
        // code for their numbers, one row per profile.
        {QStringLiteral("ReminderSettings"),
         {col("YourProfileID", K::Long), col("CountryCode", K::Text),
          col("BookingMessage", K::Text), col("ReturnMessage", K::Text), col("ModUserID", K::Long),
          col("ModDate", K::Stamp)},
         idx({"CREATE UNIQUE INDEX idxReminderSettings_Profile ON ReminderSettings "
              "(YourProfileID)"})},
        // What each item type needs between rentals, one row per profile and type:
        // the days after an item comes back before it can go out again.
        {QStringLiteral("ItemTypeSettings"),
         {col("YourProfileID", K::Long), col("Type", K::Text),
          colDefault("CleaningDays", K::Long, "0"), col("ModUserID", K::Long),
          col("ModDate", K::Stamp)},
         idx({"CREATE UNIQUE INDEX idxItemTypeSettings_Type ON ItemTypeSettings (YourProfileID, "
              "Type)"})},
    };
    return tables;
}

// The year file holds one financial year's items, orders, bookings and returns. Like
// generalTables, the list is built once and shared by reference. Master's unique index makes an
// item code unique only within one profile and type.
const std::vector<TableDef>& yearTables() {
    static const std::vector<TableDef> tables = {
        {QStringLiteral("YearCode"),
         {col("OpeningYear", K::Year), col("ClosingYear", K::Year)},
         {}},
        {QStringLiteral("Master"),
         {col("YourProfileID", K::Long),
          col("ID", K::Long),
          col("Type", K::Text),
          col("Code", K::Long),
          col("Name", K::Text),
          col("Rent_Amount", K::Currency),
          col("Deposit_Amount", K::Currency),
          col("Color", K::Text),
          col("Size", K::Text),
          col("IsPhoto_1", K::YesNo),
          col("IsPhoto_2", K::YesNo),
          col("IsActive", K::YesNo),
          col("Remarks", K::Text),
          col("Status", K::Text),
          colDefault("BookingID", K::Long, "0"),
          colDefault("ReturnID", K::Long, "0"),
          col("CreatedUserID", K::Long),
          col("ModUserID", K::Long),
          col("ModDate", K::Stamp),
          col("CreatedDate", K::Date)},
         idx({"CREATE UNIQUE INDEX idxMaster_TypeCode ON Master (YourProfileID, Type, Code)"})},
        {QStringLiteral("Dress_Order"),
         {col("YourProfileID", K::Long),
          col("ID", K::Long),
          col("RefNo", K::Text),
          col("EntryDate", K::Date),
          col("CustomerName", K::Text),
          col("MobileNo_1", K::Text),
          col("MobileNo_2", K::Text),
          col("Address", K::Text),
          col("Place", K::Text),
          col("PayMode", K::Text),
          col("Total_Rent_Demand", K::Currency),
          col("Total_Rent_Discount", K::Currency),
          col("Total_Rent_Received", K::Currency),
          col("Total_Rent_Balance", K::Currency),
          col("IsPhoto", K::YesNo),
          col("Remarks", K::Text),
          col("Total_Earnings", K::Currency),
          colDefault("CarriedFromYear", K::Long, "0"),
          col("CreatedUserID", K::Long),
          col("ModUserID", K::Long),
          col("ModDate", K::Stamp)},
         idx({"CREATE INDEX idxDress_Order_EntryDate ON Dress_Order (EntryDate)"})},
        // CleaningDays: the days of the item's type when the row was saved,
        // for the server's own check of double bookings.
        {QStringLiteral("Dress_OBR_Details"),
         {col("YourProfileID", K::Long),
          col("ParentID", K::Long),
          col("Order_EntryDate", K::Date),
          col("SlNo", K::Long),
          col("DressID", K::Long),
          col("Measurments", K::Text),
          col("Booking_Date", K::Date),
          col("Return_Date", K::Date),
          col("Rent_Demand", K::Currency),
          col("Rent_Discount", K::Currency),
          col("Rent_Received", K::Currency),
          col("Rent_Balance", K::Currency),
          col("IsCancelled", K::YesNo),
          col("IsBooked", K::YesNo),
          colDefault("BookingID", K::Long, "0"),
          col("Booking_EntryDate", K::Date),
          col("Booking_Deposit", K::Currency),
          col("IsReturned", K::YesNo),
          colDefault("ReturnID", K::Long, "0"),
          col("Return_EntryDate", K::Date),
          col("Return_Charges", K::Currency),
          col("Return_Refund", K::Currency),
          col("Earnings", K::Currency),
          col("Return_Balance_Collected", K::Currency),
          colDefault("Carried_Earnings", K::Currency, "0"),
          colDefault("CleaningDays", K::Long, "0")},
         idx({"CREATE INDEX idxOBR_Parent ON Dress_OBR_Details (ParentID, SlNo)",
              "CREATE INDEX idxOBR_DressBooking ON Dress_OBR_Details (DressID, Booking_Date)",
              "CREATE INDEX idxOBR_DressReturn ON Dress_OBR_Details (DressID, Return_Date)",
              "CREATE INDEX idxOBR_BookingDate ON Dress_OBR_Details (Booking_Date)",
              "CREATE INDEX idxOBR_ReturnDate ON Dress_OBR_Details (Return_Date)",
              "CREATE INDEX idxOBR_OrderEntry ON Dress_OBR_Details (Order_EntryDate)",
              "CREATE INDEX idxOBR_BookingEntry ON Dress_OBR_Details (Booking_EntryDate)",
              "CREATE INDEX idxOBR_ReturnEntry ON Dress_OBR_Details (Return_EntryDate)",
              "CREATE INDEX idxOBR_BookingID ON Dress_OBR_Details (BookingID)",
              "CREATE INDEX idxOBR_ReturnID ON Dress_OBR_Details (ReturnID)"})},
        {QStringLiteral("Dress_Booking"),
         {col("YourProfileID", K::Long), col("ID", K::Long), col("EntryDate", K::Date),
          col("OrderID", K::Long), col("PayMode", K::Text), col("DeliveryTo", K::Text),
          col("Total_Deposit", K::Currency), colDefault("CarriedFromYear", K::Long, "0"),
          col("CreatedUserID", K::Long), col("ModUserID", K::Long), col("ModDate", K::Stamp)},
         idx({"CREATE INDEX idxDress_Booking_Order ON Dress_Booking (OrderID)",
              "CREATE INDEX idxDress_Booking_EntryDate ON Dress_Booking (EntryDate)"})},
        {QStringLiteral("Dress_Return"),
         {col("YourProfileID", K::Long), col("ID", K::Long), col("EntryDate", K::Date),
          col("OrderID", K::Long), col("PayMode", K::Text), col("ReturnBy", K::Text),
          col("Total_Charges", K::Currency), col("Total_Refund", K::Currency),
          col("Total_Balance_Collected", K::Currency), colDefault("CarriedFromYear", K::Long, "0"),
          col("CreatedUserID", K::Long), col("ModUserID", K::Long), col("ModDate", K::Stamp)},
         idx({"CREATE INDEX idxDress_Return_Order ON Dress_Return (OrderID)",
              "CREATE INDEX idxDress_Return_EntryDate ON Dress_Return (EntryDate)"})},
        {QStringLiteral("Report_Common"),
         {col("YourProfileID", K::Long), col("ID", K::Long), col("Description", K::Text)},
         {}},
        // The greatest key ever given per table, so that none is given twice.
        {QStringLiteral("IdSequence"),
         {col("TableName", K::Text), col("LastID", K::Long)},
         idx({"CREATE UNIQUE INDEX idxIdSequence_Table ON IdSequence (TableName)"})},
        // Each reminder sent to a customer, so that a second clerk sees it.
        {QStringLiteral("Reminder_Sent"),
         {col("YourProfileID", K::Long), col("OrderID", K::Long), col("Kind", K::Text),
          col("MobileNo", K::Text), col("SentDate", K::Stamp), col("UserID", K::Long),
          col("UserName", K::Text)},
         idx({"CREATE INDEX idxReminder_Sent_Order ON Reminder_Sent (OrderID)"})},
    };
    return tables;
}

// Columns keep their order of definition, and each name is passed through quoteIdentifier. A
// column named ID becomes the primary key in every table except Report_Common, whose ID stays an
// ordinary column and may repeat. Tables without an ID, such as FinancialYear, get no key.
QString createTableStatement(const TableDef& table, const Dialect& dialect) {
    QStringList parts;
    for (const ColumnDef& c : table.columns) {
        QString part = quoteIdentifier(c.name) + QLatin1Char(' ') + columnTypeClause(c, dialect);
        // The program assigns every key itself; the key keeps them unique.
        if (c.name == QStringLiteral("ID") && table.name != QStringLiteral("Report_Common")) {
            // The key column drops whatever columnTypeClause gave it, including any default. It is
            // built from the dialect's integer type plus PRIMARY KEY.
            part = quoteIdentifier(c.name) + QLatin1Char(' ') + dialect.integerType() +
                   QStringLiteral(" PRIMARY KEY");
        }
        parts << part;
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(table.name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Dress_Order gets the mobile-number indexes on every engine. Dress_OBR_Details gets the exclusion
// constraint only when the engine is Engine::Server. Any other table gets an empty list.
QStringList engineIndexes(const TableDef& table, const Dialect& dialect) {
    QStringList out;
    if (table.name == QStringLiteral("Dress_Order")) out << mobileKeyIndexes(dialect);
    // Worked example: a row booked on the 10th, returning on the 12th with CleaningDays 2, holds
    // the inclusive range [10th, 14th]. Another order's row for the same item booked on the 14th
    // overlaps and is refused; one booked on the 15th is accepted. A row with only a Booking_Date
    // has start equal to end, fails the WHERE test and so holds nothing. Using gist with = on
    // plain columns needs equality operator classes for gist on the server, as the btree_gist
    // extension provides.
    if (table.name == QStringLiteral("Dress_OBR_Details") && dialect.engine() == Engine::Server) {
        // The server itself refuses two orders holding one item on a common
        // day, whatever program saves them at the same instant. A row with one
        // date, or the same day twice, is a same-day rental, which leaves the
        // item free; a cancelled row holds nothing. Each row holds the item
        // for its cleaning days after its return too: two rows of one item
        // that carry its type's days clash exactly when the program's check
        // says so, and a row saved under fewer days than now asks less.
        out << QStringLiteral(
            "ALTER TABLE Dress_OBR_Details ADD CONSTRAINT xDress_OBR_NoDoubleBooking EXCLUDE USING"
            " gist (YourProfileID WITH =, DressID WITH =, ParentID WITH <>,"
            " daterange(COALESCE(Booking_Date, Return_Date), COALESCE(Return_Date, Booking_Date)"
            " + CAST(COALESCE(CleaningDays, 0) AS integer), '[]') WITH &&) WHERE"
            " (COALESCE(IsCancelled, 0) = 0 AND COALESCE(Booking_Date, Return_Date) <"
            " COALESCE(Return_Date, Booking_Date))");
    }
    return out;
}

namespace {
// Each table is created before its own indexes, then its engine indexes, because every index
// refers to a table that must already exist. commit is reached only after every statement has run.
// An exception from exec skips it, leaving the transaction uncommitted.
void createSchema(Database& db, const std::vector<TableDef>& tables) {
    Transaction tx(db);
    for (const TableDef& t : tables) {
        db.exec(createTableStatement(t, db.dialect()));
        for (const QString& index : t.indexes) db.exec(index);
        for (const QString& index : engineIndexes(t, db.dialect())) db.exec(index);
    }
    tx.commit();
}
}  // namespace

// Both entry points build a file from scratch and expect it to have none of these tables. A table
// that already exists makes its CREATE TABLE statement fail.
void createGeneralSchema(Database& db) {
    createSchema(db, generalTables());
}
void createYearSchema(Database& db) {
    createSchema(db, yearTables());
}

// A table that is absent is reported once, as "Name (table)", and its columns are not listed. For
// an existing table, each defined column not reported by db.columns yields "Table.Column", for
// example "ShopDetails.UpiID". The comparison ignores case because a server may report names
// folded to lower case. Only names are checked, not types, defaults or indexes. An empty result
// means every defined table and column is present.
QStringList missingColumns(const Database& db, const std::vector<TableDef>& tables) {
    QStringList missing;
    for (const TableDef& t : tables) {
        if (!db.hasTable(t.name)) {
            missing << t.name + QStringLiteral(" (table)");
            continue;
        }
        const QStringList present = db.columns(t.name);
        for (const ColumnDef& c : t.columns) {
            if (!present.contains(c.name, Qt::CaseInsensitive)) {
                missing << t.name + QLatin1Char('.') + c.name;
            }
        }
    }
    return missing;
}

}  // namespace kestrano
