/*
 * Tests that Update_Database_Changes brings older year and general data files up to the current
 * schema without losing or altering earlier rows. The helpers in the anonymous namespace write
 * files of an older layout: a year file built from yearTables() without the columns in
 * kLaterColumns and without IdSequence, seeded with rows that cover the repair cases, and a
 * general file without ShopDetails. dump renders every table as text so a test can prove that a
 * second start or a failed start left a file exactly as it was. backups lists the copies set aside
 * before a change. Each test slot after initTestCase builds its own TestShop, alters or replaces
 * its files, runs Update_Database_Changes through the shop's Context, then checks columns,
 * worked-out values, copies and the errors shown.
 */
#include "maintenance/shop_details.h"
#include "maintenance/shop_setup.h"
#include "rental/cleaning_days.h"
#include "store/new_ids.h"
#include "store/schema.h"
#include "store/schema_updates.h"

#include "reach/reminders.h"
#include "support/refused_rows.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Columns that year files of earlier versions did not have.
const QStringList kLaterColumns = {
    QStringLiteral("Dress_Order.Total_Earnings"),
    QStringLiteral("Dress_OBR_Details.Earnings"),
    QStringLiteral("Dress_Return.Total_Balance_Collected"),
    QStringLiteral("Dress_OBR_Details.Return_Balance_Collected"),
    QStringLiteral("Dress_OBR_Details.Order_EntryDate"),
    QStringLiteral("Dress_OBR_Details.Booking_EntryDate"),
    QStringLiteral("Dress_OBR_Details.Return_EntryDate"),
    QStringLiteral("Dress_OBR_Details.IsCancelled"),
    QStringLiteral("Dress_Order.IsPhoto"),
    QStringLiteral("Dress_Order.Total_Rent_Discount"),
    QStringLiteral("Dress_OBR_Details.Rent_Discount"),
    QStringLiteral("Master.CreatedDate"),
};

// Replaces the shop's year file by one of the older layout, with a few rows.
void writeOlderYearFile(const QString& path) {
    // The shop's current year file is removed first, so the file created next holds only the older
    // layout written below.
    QFile::remove(path);
    auto db = Database::create(path, TestShop::kDbPassword);
    // Each TableDef is taken by value, so erasing columns changes only this copy and never the
    // definitions yearTables() hands out.
    for (TableDef table : yearTables()) {
        // Skipping the table leaves the older file without it, which is why the tests count
        // kLaterColumns.size() + 1 missing entries: 12 columns plus this table makes 13.
        if (table.name == QStringLiteral("IdSequence")) continue;  // kept since
        // A column is dropped when its "Table.Column" name is listed, e.g. Dress_Order plus
        // IsPhoto matches "Dress_Order.IsPhoto".
        std::erase_if(table.columns, [&](const ColumnDef& c) {
            return kLaterColumns.contains(table.name + QLatin1Char('.') + c.name);
        });
        db->exec(createTableStatement(table, db->dialect()));
    }
    // The Master rows cover each status case the update repairs: an empty and a NULL dress status,
    // an item of another type, a status already set, and a type in lower case. The OBR rows are a
    // returned line, a line never booked, a line whose BookingID 9 has no booking row, and a line
    // whose ParentID 7 has no order.
    db->execScript(QStringLiteral(
        "INSERT INTO YearCode VALUES (2024, 2025);"
        "INSERT INTO Master (YourProfileID, ID, Type, Code, Status) VALUES"
        " (1, 1, 'Dress', 1, ''), (1, 2, 'Dress', 2, NULL), (1, 3, 'Jewellery', 5001, ''),"
        " (1, 4, 'Dress', 3, 'Booked'), (1, 5, 'dress', 4, NULL);"
        "INSERT INTO Dress_Order (YourProfileID, ID, EntryDate, CustomerName) VALUES"
        " (1, 1, '2024-05-01', 'Asha'), (1, 2, '2024-06-02', 'Bina');"
        "INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, OrderID) VALUES (1, 1, "
        "'2024-05-10', 1);"
        "INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, OrderID) VALUES (1, 1, "
        "'2024-05-12', 1);"
        "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, BookingID, "
        "ReturnID, IsReturned, Rent_Demand, Rent_Received, Booking_Deposit, Return_Refund) VALUES"
        " (1, 1, 1, 1, 1, 1, 1, 1500, 500, 1000, 700), (1, 1, 2, 2, 0, 0, 0, 800, 300, 0, 0),"
        " (1, 2, 1, 4, 9, 0, 0, 0, 0, 0, 0), (1, 7, 1, 3, 0, 0, 0, 0, 0, 0, 0);"));
}

// Replaces the shop's general file by one from before the shop's details were
// kept, with its users, year and settings.
void writeOlderGeneralFile(const QString& path) {
    // Removing the file first leaves only the tables written below, as with the year file.
    QFile::remove(path);
    auto db = Database::create(path, TestShop::kDbPassword);
    for (const TableDef& table : generalTables()) {
        // Only ShopDetails is left out; ItemTypeSettings is still created, and the test that needs
        // it missing drops it afterwards.
        if (table.name == QStringLiteral("ShopDetails")) continue;
        db->exec(createTableStatement(table, db->dialect()));
        // Unlike the year file, the general file gets its indexes, so it differs from a current
        // one only by the missing table.
        for (const QString& index : table.indexes) db->exec(index);
    }
    // One profile, one financial year and two users, an admin and a staff member, are enough for
    // the general file to pass checkShop.
    db->execScript(
        QStringLiteral("INSERT INTO FinancialYear VALUES ('2024-25', 2024);"
                       "INSERT INTO YourProfile VALUES (1, 'Shop');"
                       "INSERT INTO GeneralSettings VALUES (1, 0, 'Day');"
                       "INSERT INTO \"User\" (ID, YourProfileID, Name, Password, IsAdmin) VALUES"
                       " (1, 1, 'Admin', 'x', 1), (2, 1, 'Staff', 'y', 0);"));
}

// Every row of every table, as text, to compare two states of a file.
QString dump(const Database& db) {
    QString out;
    for (const QString& table : db.tables()) {
        // Each table writes its name line even with no rows, so a table added empty shows up as
        // just its name, which is why tests expect "ShopDetails\n" appended to the earlier dump.
        out += table + QLatin1Char('\n');
        const RecordSet rs = db.query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.value(r, c);
                // An invalid QVariant, which marks NULL here, is written as "<null>", so a NULL
                // cell and an empty string never dump the same.
                cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            }
            out += cells.join(u'|') + QLatin1Char('\n');
        }
    }
    return out;
}

QStringList backups(const TestShop& shop) {
    // Only files are listed; a Backup folder that does not exist yields an empty list.
    return QDir(shop.folder() + QStringLiteral("/Backup")).entryList(QDir::Files);
}

}  // namespace

class TestSchemaUpdates : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void olderFileIsBroughtUpToDateOnceAndCopiedAsideFirst() {
        TestShop shop;
        writeOlderYearFile(shop.yearFile());
        Context& ctx = shop.context();

        // True means the update finished; any error it reports lands in shop.errors().shown,
        // checked next.
        QVERIFY(Update_Database_Changes(ctx));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
        Database& db = ctx.yearDb();
        // An empty list means every column and table the current year schema defines is now
        // present.
        QCOMPARE(missingColumns(db, yearTables()), QStringList());

        const RecordSet rows = db.query(QStringLiteral(
            "SELECT ParentID, DressID, Order_EntryDate, Booking_EntryDate, Return_EntryDate, "
            "Earnings, Return_Balance_Collected, Rent_Discount, IsCancelled "
            "FROM Dress_OBR_Details ORDER BY ParentID, SlNo"));
        QCOMPARE(rows.recordCount(), 4);
        auto cell = [&](int r, const char* col) { return rows.value(r, QString::fromLatin1(col)); };
        // The entry dates are copied from the order, booking and return rows the line points at.
        QCOMPARE(cell(0, "Order_EntryDate").toString(), QStringLiteral("2024-05-01"));
        QCOMPARE(cell(0, "Booking_EntryDate").toString(), QStringLiteral("2024-05-10"));
        QCOMPARE(cell(0, "Return_EntryDate").toString(), QStringLiteral("2024-05-12"));
        QVERIFY(!cell(1, "Booking_EntryDate").isValid());  // not handed over
        QCOMPARE(cell(2, "Order_EntryDate").toString(), QStringLiteral("2024-06-02"));
        QVERIFY(!cell(2, "Booking_EntryDate").isValid());  // its booking row was deleted
        QVERIFY(!cell(3, "Order_EntryDate").isValid());    // no such order
        for (int r = 0; r < rows.recordCount(); ++r) {
            for (const char* col : {"Rent_Discount", "IsCancelled"}) {
                // New number columns come back as qlonglong 0 on every row, not NULL.
                QCOMPARE(cell(r, col), QVariant(qlonglong(0)));
            }
        }
        // Earnings and balances are worked out from the rows, as a save does:
        // the returned row earns its rent received (500) and its deposit less
        // its refund (1000 - 700); the other one its rent received.
        QList<qlonglong> earnings, balances;
        for (int r = 0; r < rows.recordCount(); ++r) {
            earnings << cell(r, "Earnings").toLongLong();
            balances << cell(r, "Return_Balance_Collected").toLongLong();
        }
        // The balances match Rent_Demand less Rent_Received: 1500 - 500 = 1000 for r0 and 800 -
        // 300 = 500 for r1; the two lines with zero amounts get 0 for both.
        QCOMPARE(earnings, (QList<qlonglong>{800, 300, 0, 0}));
        QCOMPARE(balances, (QList<qlonglong>{1000, 500, 0, 0}));
        // Order totals are the sums of their lines: order 1 earns 800 + 300 = 1100, order 2 earns
        // 0.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Total_Earnings FROM Dress_Order WHERE ID = 1"))
                     .toLongLong(),
                 1100);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Total_Earnings FROM Dress_Order WHERE ID = 2"))
                     .toLongLong(),
                 0);
        // The return of order 1 collects 1000 + 500 = 1500, the sum of both lines' balances.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Total_Balance_Collected FROM Dress_Return "
                                          "WHERE OrderID = 1"))
                     .toLongLong(),
                 1500);
        // Both orders get 0 in the new IsPhoto and Total_Rent_Discount columns.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Dress_Order WHERE IsPhoto = 0 AND "
                                          "Total_Rent_Discount = 0"))
                     .toInt(),
                 2);

        QStringList statuses;
        db.forEachRow(
            QStringLiteral("SELECT Status FROM Master ORDER BY ID"), {},
            [&](const QVector<QVariant>& row) {
                // NULL is marked as "<null>" so a status left NULL would not pass for an empty
                // one.
                statuses << (row.at(0).isValid() ? row.at(0).toString() : QStringLiteral("<null>"));
                return true;
            });
        // The empty and NULL dress statuses, including the lower-case 'dress', become Available;
        // the other item type keeps its empty status and 'Booked' is kept.
        QCOMPARE(statuses,
                 (QStringList{QStringLiteral("Available"), QStringLiteral("Available"), QString(),
                              QStringLiteral("Booked"), QStringLiteral("Available")}));
        // Nobody knows when the items kept before were added.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE CreatedDate IS NULL"))
                     .toInt(),
                 5);

        // The copy taken before the change is the older file, readable with the password.
        const QStringList copies = backups(shop);
        // Exactly one copy shows the file was set aside once, before the change.
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(QStringLiteral("Kestrano2024_BeforeUpdate_")));
        QVERIFY(copies.first().endsWith(QStringLiteral(".KBK")));
        auto old = Database::open(shop.folder() + QStringLiteral("/Backup/") + copies.first(),
                                  TestShop::kDbPassword);
        // The copy still lacks the 13 entries, so it was taken before any column was added.
        QCOMPARE(missingColumns(*old, yearTables()).size(), kLaterColumns.size() + 1);

        // A second start changes nothing and copies nothing.
        const QString before = dump(db);
        // Running again on a file already current must leave every row as it was and make no
        // second copy.
        QVERIFY(Update_Database_Changes(ctx));
        QCOMPARE(dump(db), before);
        QCOMPARE(backups(shop).size(), 1);
    }

    // A file from before the numbers given were kept: the check calls it
    // sound, the start adds their table, and numbers go on from the greatest
    // the file holds; one deleted since is not given again.
    void numbersGoOnInAFileFromBeforeTheyWereKept() {
        TestShop shop;
        writeOlderYearFile(shop.yearFile());
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        // The check message lists its lines, so a failure shows what checkShop objected to.
        QVERIFY2(check.ok, qPrintable(check.lines.join(u'\n')));
        Context& ctx = shop.context();
        QVERIFY(Update_Database_Changes(ctx));
        Database& db = ctx.yearDb();
        QVERIFY(db.hasTable(QStringLiteral("IdSequence")));
        // Numbers follow the greatest ID held: Dress_Order holds 1 and 2, so 3 comes next; Master
        // holds 1 to 5, so 6.
        QCOMPARE(peekNewId(db, QStringLiteral("Dress_Order")), 3);
        QCOMPARE(peekNewId(db, QStringLiteral("Master")), 6);
        // Deleting, retiring and taking IDs run in one transaction, committed at the end.
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Master WHERE ID = 5"));
        retireId(db, QStringLiteral("Master"), 5);
        // After ID 5 is deleted and retired, the next number is still 6 rather than 5, and the
        // peek before did not use 6 up.
        QCOMPARE(takeNewId(db, QStringLiteral("Master")), 6);
        QCOMPARE(takeNewId(db, QStringLiteral("Master")), 7);
        tx.commit();
    }

    // A general file from before the shop's details were kept: the check
    // calls it sound, the start adds their table once, without a copy aside,
    // and until the details are set the bills keep what they showed before.
    void anOlderGeneralFileGetsTheShopDetailsTable() {
        TestShop shop;
        writeOlderGeneralFile(shop.generalFile());
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        QVERIFY2(check.ok, qPrintable(check.lines.join(u'\n')));
        // checkShop reports the missing table as something the start adds, while still calling the
        // file sound.
        QVERIFY(check.lines.contains(QStringLiteral(
            "General data file: missing ShopDetails (table) (added when the program starts)")));
        Context& ctx = shop.context();
        Database& general = ctx.generalDb();
        // Before the table exists, reading the details gives the defaults, so bills show what they
        // showed before.
        QCOMPARE(readShopDetails(general, 1), defaultShopDetails());
        const QString before = dump(general);

        QVERIFY(Update_Database_Changes(ctx));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
        QCOMPARE(missingColumns(general, generalTables()), QStringList());
        // Every earlier row is as it was; the new table is empty.
        QCOMPARE(dump(general), before + QStringLiteral("ShopDetails\n"));
        QCOMPARE(readShopDetails(general, 1), defaultShopDetails());
        // The general file is changed without any copy set aside, unlike the older year file.
        QVERIFY(backups(shop).isEmpty());

        ShopDetails mine = defaultShopDetails();
        mine.name = QStringLiteral("Lakshmi Rentals");
        writeShopDetails(general, 1, mine, 1);
        QCOMPARE(readShopDetails(general, 1), mine);
        // A second start changes nothing.
        const QString after = dump(general);
        // A second start must keep the details just written and change no other row.
        QVERIFY(Update_Database_Changes(ctx));
        QCOMPARE(dump(general), after);
        QVERIFY(checkShop(shop.folder(), TestShop::kDbPassword).ok);
    }

    // Files from before reminders were kept: the check calls them sound, the
    // start adds both tables, empty, and the texts are the defaults.
    void olderFilesGetTheReminderTables() {
        TestShop shop;
        {
            auto year = shop.openData(shop.yearFile());
            year->exec(QStringLiteral("DROP TABLE Reminder_Sent"));
            auto general = shop.openData(shop.generalFile());
            general->exec(QStringLiteral("DROP TABLE ReminderSettings"));
        }
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        QVERIFY2(check.ok, qPrintable(check.lines.join(u'\n')));
        // Only the general file's missing table is asserted among the check lines; the year file's
        // missing Reminder_Sent must still leave the check ok.
        QVERIFY(
            check.lines.contains(QStringLiteral("General data file: missing ReminderSettings "
                                                "(table) (added when the program starts)")));
        Context& ctx = shop.context();
        // Without the ReminderSettings table, reading the settings gives the defaults.
        QCOMPARE(readReminderSettings(ctx.generalDb(), 1), defaultReminderSettings());
        QVERIFY(Update_Database_Changes(ctx));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
        QCOMPARE(missingColumns(ctx.generalDb(), generalTables()), QStringList());
        QCOMPARE(missingColumns(ctx.yearDb(), yearTables()), QStringList());
        // Reminder_Sent is recreated empty; no rows are made up for reminders sent before.
        QCOMPARE(ctx.yearDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Reminder_Sent")).toInt(),
                 0);
        QCOMPARE(readReminderSettings(ctx.generalDb(), 1), defaultReminderSettings());
        QVERIFY(checkShop(shop.folder(), TestShop::kDbPassword).ok);
    }

    // A general file from before the cleaning days were kept: the check calls
    // it sound, the start adds their table, and until they are set no item
    // type needs any.
    void anOlderGeneralFileGetsTheItemTypeSettingsTable() {
        TestShop shop;
        writeOlderGeneralFile(shop.generalFile());
        {
            auto db = Database::open(shop.generalFile(), TestShop::kDbPassword);
            // This file now lacks two general tables, both of the kind the start may add.
            db->exec(QStringLiteral("DROP TABLE ItemTypeSettings"));
        }
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        QVERIFY2(check.ok, qPrintable(check.lines.join(u'\n')));
        // Both missing tables appear in one line, separated by a comma, in this order.
        QVERIFY(check.lines.contains(
            QStringLiteral("General data file: missing ShopDetails (table), ItemTypeSettings "
                           "(table) (added when the program starts)")));
        Context& ctx = shop.context();
        Database& general = ctx.generalDb();
        const QString before = dump(general);

        QVERIFY(Update_Database_Changes(ctx));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
        QCOMPARE(missingColumns(general, generalTables()), QStringList());
        // The two tables are appended in the order the dump lists them, both empty.
        QCOMPARE(dump(general), before + QStringLiteral("ShopDetails\nItemTypeSettings\n"));
        // Until days are written, reading gives a default-constructed CleaningDays.
        QCOMPARE(readCleaningDays(general, 1), CleaningDays{});
        QVERIFY(backups(shop).isEmpty());
        writeCleaningDays(general, 1, CleaningDays{2, 1}, 1,
                          QDateTime(QDate(2024, 10, 16), QTime(12, 0)));
        // Writing and reading back gives the same values, so the new table works as written.
        QCOMPARE(readCleaningDays(general, 1), (CleaningDays{2, 1}));
        QVERIFY(checkShop(shop.folder(), TestShop::kDbPassword).ok);
    }

    // Any other general table missing is a fault of the file.
    void aGeneralFileWithoutItsUsersIsNoShop() {
        TestShop shop;
        {
            auto db = Database::open(shop.generalFile(), TestShop::kDbPassword);
            // The name is quoted because USER is a reserved word in SQL.
            db->exec(QStringLiteral("DROP TABLE \"User\""));
        }
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        // A missing users table is not among those the start adds, so the check fails.
        QVERIFY(!check.ok);
    }

    void currentFileOnlyRepairsDressStates() {
        TestShop shop;
        Context& ctx = shop.context();
        // The current file already has every column, so only the status repair applies: a dress
        // with NULL status and an item of another type with NULL status.
        ctx.yearDb().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Status) VALUES (1, "
                           "1, 'Dress', 1, NULL), "
                           "(1, 2, 'Jewellery', 5001, NULL)"));
        QVERIFY(Update_Database_Changes(ctx));
        QCOMPARE(ctx.yearDb()
                     .scalar(QStringLiteral("SELECT Status FROM Master WHERE ID = 1"))
                     .toString(),
                 QStringLiteral("Available"));
        // The item of the other type keeps its NULL status; only dresses are repaired.
        QVERIFY(!ctx.yearDb()
                     .scalar(QStringLiteral("SELECT Status FROM Master WHERE ID = 2"))
                     .isValid());
        // With no schema change to make, no copy is set aside and no error is shown.
        QVERIFY(backups(shop).isEmpty());
        QVERIFY(shop.errors().shown.isEmpty());
    }

    // A step that fails half-way undoes every step before it.
    void aFailingStepChangesNothing() {
        TestShop shop;
        writeOlderYearFile(shop.yearFile());
        {
            auto db = Database::open(shop.yearFile(), TestShop::kDbPassword);
            // Any update of Dress_OBR_Details is refused with the message "refused by test", so
            // the step that sets Earnings fails after the columns have been added.
            test::refuseRows(*db, QStringLiteral("refuse"), QStringLiteral("BEFORE UPDATE"),
                             QStringLiteral("Dress_OBR_Details"), {},
                             QStringLiteral("refused by test"));
        }
        Context& ctx = shop.context();
        const QString before = dump(ctx.yearDb());

        // False reports the failure, and exactly one error is shown.
        QVERIFY(!Update_Database_Changes(ctx));
        QCOMPARE(shop.errors().shown.size(), 1);
        const QString& report = shop.errors().shown.first();
        // The report names the routine, the database's message and, further on, the refused query.
        QVERIFY2(report.startsWith(
                     QStringLiteral("basDatabaseUpdates: Error in "
                                    "Update_Database_Changes().\r\nDescription: refused by test(")),
                 qPrintable(report));
        QVERIFY(
            report.contains(QStringLiteral(")Query: UPDATE Dress_OBR_Details SET Earnings = 0")));
        // Every row dumps as before, so the step's partial changes were undone.
        QCOMPARE(dump(ctx.yearDb()), before);
        // The added columns were rolled back too: 13 entries are still missing.
        QCOMPARE(missingColumns(ctx.yearDb(), yearTables()).size(), kLaterColumns.size() + 1);
        // No transaction is left open on the year file after the failure.
        QVERIFY(!ctx.yearDb().inTransaction());
    }

    void missingYearFileIsReportedAndNotCreated() {
        TestShop shop;
        // The removal must succeed, so the year file existed before the start.
        QVERIFY(QFile::remove(shop.yearFile()));
        Context& ctx = shop.context();
        QVERIFY(!Update_Database_Changes(ctx));
        QCOMPARE(shop.errors().shown.size(), 1);
        QVERIFY(shop.errors().shown.first().startsWith(
            QStringLiteral("basDatabaseUpdates: Error in Update_Database_Changes().")));
        // The start reports the missing file rather than creating an empty one in its place.
        QVERIFY(!QFile::exists(shop.yearFile()));
    }
};

// The tests need no GUI, so the main runs them under a core application.
QTEST_GUILESS_MAIN(TestSchemaUpdates)
#include "tst_schema_updates.moc"
