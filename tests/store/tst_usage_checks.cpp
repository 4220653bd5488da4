/*
 * Tests the checks that decide whether a record is still referenced: Is_Record_Used for a subject
 * and key, the lower-level Is_TableID_Used and Is_UserID_Used, and TableDisplayName. init gives
 * each test a fresh TestShop. The test seeds rows in the year or general database, runs a check,
 * and compares the used flag, the usedIn label and the operator's message. cleanup fails any test
 * that leaves an error report shown, so a test that expects a report clears it itself.
 */
#include "maintenance/shop_setup.h"
#include "store/usage_checks.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// A table's name as the data holds it: the server keeps names in lower case.
QString stored(const QString& table) {
    // Expected table names pass through this, so one assertion holds whether the shop runs on
    // files or on the server.
    return TestShop::onServer() ? table.toLower() : table;
}

}  // namespace

class TestUsageChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // These accessors reach into m_shop, so they are valid only between init and cleanup.
    Context& ctx() { return m_shop->context(); }
    Database& year() { return ctx().yearDb(); }
    Database& general() { return ctx().generalDb(); }
    // The reports the shop has shown. Tests that expect one must clear it before cleanup.
    QStringList& errors() { return m_shop->errors().shown; }

    // Every item belongs to profile 1 and is named 'x'. Its type and code become the "Dress Code
    // 12" label in messages.
    void addItem(qint64 id, const QString& type, int code) {
        year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) "
                                   "VALUES (1, ?, ?, ?, 'x')"),
                    {id, type, code});
    }
    // One order line, SlNo 1, that points at the item through DressID. Its profile decides whether
    // the check counts it.
    void addOrderRow(qint64 profile, qint64 orderId, qint64 itemId) {
        year().exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, "
                                   "DressID) VALUES (?, ?, 1, ?)"),
                    {profile, orderId, itemId});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() { m_shop = std::make_unique<TestShop>(); }
    void cleanup() {
        // Joins every collected report into the failure text, so an unexpected report fails the
        // test that caused it.
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
        m_shop.reset();
    }

    // Dress and Jewellery items are both found through the same DressID reference.
    void itemInAnOrderRowIsUsed_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        QTest::newRow("Dress") << QStringLiteral("Dress") << 12;
        QTest::newRow("Jewellery") << QStringLiteral("Jewellery") << 5012;
    }
    void itemInAnOrderRowIsUsed() {
        QFETCH(QString, mode);
        QFETCH(int, code);
        addItem(7, mode, code);
        // Item 8 exists with the next code but nothing refers to it, which gives the unused case.
        addItem(8, mode, code + 1);
        addOrderRow(1, 30, 7);

        const RecordUse used = Is_Record_Used(ctx(), mode, QStringLiteral("7"));
        QVERIFY(used.used);
        QCOMPARE(used.usedIn, QStringLiteral("Order No. 30"));
        QCOMPARE(used.message,
                 QStringLiteral("%1 Code %2 is used in Order No. 30.").arg(mode).arg(code));

        // When the item is unused, all three fields come back empty.
        const RecordUse unused = Is_Record_Used(ctx(), mode, QStringLiteral("8"));
        QVERIFY(!unused.used);
        QVERIFY(unused.usedIn.isEmpty());
        QVERIFY(unused.message.isEmpty());
    }

    // What the operator reads when a record must stay: the record by its code
    // or name, then the first few records that use it, never a table.
    void messagesNameTheRecordsThatUseIt_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("yearRows");  // statements run on the year file
        QTest::addColumn<QString>("message");
        // Builds one INSERT per order line. A row of data concatenates several of these and runs
        // them with execScript.
        const auto line = [](int profile, int order, int slNo, int item) {
            return QStringLiteral(
                       "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, "
                       "DressID) VALUES (%1, %2, %3, %4);")
                .arg(profile)
                .arg(order)
                .arg(slNo)
                .arg(item);
        };
        QTest::newRow("one order")
            << "Jewellery"
            << "7" << line(1, 34, 1, 7) << "Jewellery Code 12 is used in Order No. 34.";
        QTest::newRow("two lines of one order") << "Jewellery"
                                                << "7" << line(1, 34, 1, 7) + line(1, 34, 2, 7)
                                                << "Jewellery Code 12 is used in Order No. 34.";
        // Order numbers are listed in ascending order whatever the insert order: 35 then 34 reads
        // "34 and 35".
        QTest::newRow("two orders") << "Jewellery"
                                    << "7" << line(1, 35, 1, 7) + line(1, 34, 1, 7)
                                    << "Jewellery Code 12 is used in Order No. 34 and 35.";
        QTest::newRow("three orders")
            << "Jewellery"
            << "7" << line(1, 36, 1, 7) + line(1, 34, 1, 7) + line(1, 35, 1, 7)
            << "Jewellery Code 12 is used in Order No. 34, 35 and 36.";
        // Of orders 34 to 38, only the three lowest are named, followed by "and more".
        QTest::newRow("five orders: the first three")
            << "Jewellery"
            << "7"
            << line(1, 38, 1, 7) + line(1, 36, 1, 7) + line(1, 34, 1, 7) + line(1, 37, 1, 7) +
                   line(1, 35, 1, 7)
            << "Jewellery Code 12 is used in Order No. 34, 35, 36 and more.";
        // Profile 2's order 30 is ignored, so only profile 1's order 40 is named.
        QTest::newRow("another profile's order is not named")
            << "Dress"
            << "8" << line(2, 30, 1, 8) + line(1, 40, 1, 8)
            << "Dress Code 12 is used in Order No. 40.";
        // Item 99 has no Master row, so the message has no code and names the subject alone.
        QTest::newRow("an item the catalogue no longer has")
            << "Dress"
            << "99" << line(1, 5, 1, 99) << "Dress is used in Order No. 5.";
        // Item_Notes refers through MasterID and has no display name, so the message names no
        // record.
        QTest::newRow("a table without a name of its own")
            << "Jewellery"
            << "7"
            << "CREATE TABLE Item_Notes (YourProfileID INTEGER, MasterID INTEGER);"
               "INSERT INTO Item_Notes VALUES (1, 7);"
            << "Jewellery Code 12 is still in use.";
        // User 2 created three items. They are grouped by type, Dress first, with codes ascending
        // within each type.
        QTest::newRow("a user's items, of both types")
            << "User"
            << "2"
            << "INSERT INTO Master (YourProfileID, ID, Type, Code, CreatedUserID) VALUES "
               "(1, 21, 'Jewellery', 5001, 2), (1, 22, 'Dress', 4, 2), (1, 23, 'Dress', 3, 2);"
            << "User Ravi is used in Dress Code 3, 4 and Jewellery Code 5001.";
        // ModUserID on two hand-over rows of one order names the bookings by their own IDs, 4 and
        // 6, not by order 9.
        QTest::newRow("a user's hand-overs")
            << "User"
            << "2"
            << "INSERT INTO Dress_Booking (YourProfileID, ID, OrderID, ModUserID) VALUES "
               "(1, 4, 9, 2), (1, 6, 9, 2);"
            << "User Ravi is used in Booking No. 4 and 6.";
    }
    void messagesNameTheRecordsThatUseIt() {
        QFETCH(QString, subject);
        QFETCH(QString, key);
        QFETCH(QString, yearRows);
        QFETCH(QString, message);
        // Both items are seeded for every row: key 7 is Jewellery code 12 and key 8 is Dress code
        // 12.
        addItem(7, QStringLiteral("Jewellery"), 12);
        addItem(8, QStringLiteral("Dress"), 12);
        // The new user's ID is 2, the key the "User" rows use.
        QCOMPARE(addUser(general(), QStringLiteral("Ravi"), QStringLiteral("pw"), false, 1), 2);
        year().execScript(yearRows);

        const RecordUse use = Is_Record_Used(ctx(), subject, key);
        QVERIFY(use.used);
        QCOMPARE(use.message, message);
        // No table of either file may appear in the message. The User table is exempt because
        // "User" is also the subject word, as in "User Ravi".
        for (const QString& table : year().tables() + general().tables()) {
            QVERIFY2(!use.message.contains(table, Qt::CaseInsensitive) ||
                         table == stored(QStringLiteral("User")),
                     qPrintable(table));
        }
    }

    void subjectIsComparedIgnoringCase() {
        addOrderRow(1, 30, 7);
        // The subject matches whatever its case, but the message repeats it exactly as it was
        // passed.
        const RecordUse used = Is_Record_Used(ctx(), QStringLiteral("dRESS"), QStringLiteral("7"));
        QVERIFY(used.used);
        // No item 7 to take a code from: the subject alone.
        QCOMPARE(used.message, QStringLiteral("dRESS is used in Order No. 30."));
    }

    // Profile 2's line does not make item 7 used; profile 1's line does.
    void onlyTheCurrentProfilesRowsCount() {
        addOrderRow(2, 30, 7);
        QVERIFY(!Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("7")).used);
        addOrderRow(1, 31, 7);
        QVERIFY(Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("7")).used);
    }

    // A table that refers through MasterID is still found when no DressID column refers to the
    // item.
    void masterIdIsLookedForWhenNoDressIdRefers() {
        year().execScript(QStringLiteral(
            "CREATE TABLE Item_Notes (YourProfileID INTEGER, MasterID INTEGER, Note TEXT);"
            "INSERT INTO Item_Notes VALUES (1, 7, 'hem');"));
        const RecordUse used = Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("7"));
        QVERIFY(used.used);
        // A table the program has no name for is not named.
        QCOMPARE(used.usedIn, QString());
        QCOMPARE(used.message, QStringLiteral("Dress is still in use."));
        // DressID is looked for first, in every table of both files.
        addOrderRow(1, 30, 7);
        QCOMPARE(Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("7")).usedIn,
                 QStringLiteral("Order No. 30"));
    }

    // Tables of the general file are checked too. AlertSettings has a display name, so it is
    // named.
    void generalFileTablesAreWalkedToo() {
        // A table without YourProfileID is counted whole.
        general().execScript(
            QStringLiteral("CREATE TABLE AlertSettings (ID INTEGER, DressID INTEGER);"
                           "INSERT INTO AlertSettings VALUES (1, 9);"));
        const RecordUse used = Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("9"));
        QVERIFY(used.used);
        QCOMPARE(used.usedIn, QStringLiteral("Alert Settings"));
        QCOMPARE(used.message, QStringLiteral("Dress is used in Alert Settings."));
    }

    // Tables whose name starts with "~", or is "Paste Errors" in any case, are skipped in both
    // files, for items and users alike.
    void leftoverTablesAreNeverInspected_data() {
        QTest::addColumn<bool>("inGeneralFile");
        QTest::addColumn<QString>("table");
        QTest::newRow("~ in the year file") << false << QStringLiteral("~TMPCLP1234");
        QTest::newRow("Paste Errors in the year file") << false << QStringLiteral("Paste Errors");
        QTest::newRow("paste errors, other case") << false << QStringLiteral("PASTE errors");
        QTest::newRow("~ in the general file") << true << QStringLiteral("~sq_cUser");
        QTest::newRow("Paste Errors in the general file") << true << QStringLiteral("Paste Errors");
    }
    void leftoverTablesAreNeverInspected() {
        QFETCH(bool, inGeneralFile);
        QFETCH(QString, table);
        Database& db = inGeneralFile ? general() : year();
        // quoteIdentifier is needed because these names hold "~" and spaces.
        db.exec(QStringLiteral("CREATE TABLE ") + quoteIdentifier(table) +
                QStringLiteral(" (YourProfileID INTEGER, DressID INTEGER, CreatedUserID INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO ") + quoteIdentifier(table) +
                QStringLiteral(" VALUES (1, 7, 5)"));
        // The single row holds both DressID 7 and CreatedUserID 5, yet neither check sees it.
        QVERIFY(!Is_Record_Used(ctx(), QStringLiteral("Dress"), QStringLiteral("7")).used);
        QVERIFY(!Is_Record_Used(ctx(), QStringLiteral("User"), QStringLiteral("5")).used);
    }

    // The skipped table is given in another case and still skipped. The out parameter is cleared
    // even when nothing is found.
    void theTableToSkipIsSkipped() {
        addOrderRow(1, 30, 7);
        QString table = QStringLiteral("stale");
        QVERIFY(!Is_TableID_Used(ctx(), QStringLiteral("DressID"), QStringLiteral("7"), &table,
                                 QStringLiteral("dress_obr_DETAILS")));
        QVERIFY(table.isEmpty());
        QVERIFY(Is_TableID_Used(ctx(), QStringLiteral("DressID"), QStringLiteral("7"), &table));
        // Without a table to skip, the same row is found and its table reported.
        QCOMPARE(table, stored(QStringLiteral("Dress_OBR_Details")));
    }

    void textKeysAreComparedAsText() {
        year().exec(QStringLiteral(
            "INSERT INTO Dress_Order (YourProfileID, ID, RefNo) VALUES (1, 1, 'D''Souza 12')"));
        QString table;
        // KeyType::Text matches "d'souza 12" against "D'Souza 12" regardless of case.
        QVERIFY(Is_TableID_Used(ctx(), QStringLiteral("RefNo"), QStringLiteral("d'souza 12"),
                                &table, {}, KeyType::Text));
        QCOMPARE(table, stored(QStringLiteral("Dress_Order")));
        // The quotes and OR in this key are compared as part of one value, so the key matches no
        // row.
        QVERIFY(!Is_TableID_Used(ctx(), QStringLiteral("RefNo"), QStringLiteral("x' OR '1'='1"),
                                 &table, {}, KeyType::Text));
    }

    // An empty, unknown or near-miss subject is reported as used, with no label and no message.
    void subjectsWithoutAKnownReferenceAreUsedWithoutAMessage_data() {
        QTest::addColumn<QString>("subject");
        QTest::newRow("unknown") << QStringLiteral("Customer");
        QTest::newRow("empty") << QString();
        QTest::newRow("near miss") << QStringLiteral("Dresses");
    }
    void subjectsWithoutAKnownReferenceAreUsedWithoutAMessage() {
        QFETCH(QString, subject);
        const RecordUse use = Is_Record_Used(ctx(), subject, QStringLiteral("1"));
        QVERIFY(use.used);
        QVERIFY(use.usedIn.isEmpty());
        QVERIFY(use.message.isEmpty());
    }

    // A key that is not a number, or a missing year file, produces one report naming the
    // procedure. The record then counts as used and the message stays empty.
    void failuresAreReportedAndCountAsUsed_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("yearFileGone");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("item key not a number")
            << QStringLiteral("Dress") << QStringLiteral("7; DROP TABLE Master") << false
            << QStringLiteral("Is_TableID_Used");
        QTest::newRow("item, year file missing")
            << QStringLiteral("Jewellery") << QStringLiteral("7") << true
            << QStringLiteral("Is_TableID_Used");
        QTest::newRow("user, year file missing") << QStringLiteral("User") << QStringLiteral("2")
                                                 << true << QStringLiteral("Is_UserID_Used");
        QTest::newRow("user key not a number") << QStringLiteral("User") << QStringLiteral("two")
                                               << false << QStringLiteral("Is_UserID_Used");
    }
    void failuresAreReportedAndCountAsUsed() {
        QFETCH(QString, subject);
        QFETCH(QString, key);
        QFETCH(bool, yearFileGone);
        QFETCH(QString, procedure);
        // Resolving the context first fixes the year while its file exists. Only then is
        // YearDataFile pointed at a file that is not there.
        ctx();  // the year resolved while the file is there
        if (yearFileGone) ctx().YearDataFile = m_shop->folder() + QStringLiteral("/Data/None.MDB");
        const RecordUse use = Is_Record_Used(ctx(), subject, key);
        QVERIFY(use.used);
        QVERIFY(use.message.isEmpty());  // the report said it
        QCOMPARE(errors().size(), 1);
        // The report begins with the procedure's name and a Description line, and carries no Query
        // section.
        QVERIFY2(errors().first().startsWith(QStringLiteral("basKestrano: Error in ") + procedure +
                                             QStringLiteral("().\r\nDescription: ")),
                 qPrintable(errors().first()));
        QVERIFY(!errors().first().contains(QStringLiteral("Query: ")));
        // Cleared here, or cleanup would fail on the expected report.
        errors().clear();
        // Master still exists, so the key's text was never run as a statement.
        if (!yearFileGone) QVERIFY(year().hasTable(QStringLiteral("Master")));
    }

    // Any of CreatedUserID, ModUserID or UserID keeps a user, in either file. A row of another
    // profile counts here too, unlike for items.
    void userNamedInAnyAuditColumnIsUsed_data() {
        QTest::addColumn<bool>("inGeneralFile");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("usedIn");
        QTest::newRow("CreatedUserID of a year-file row")
            << false
            << QStringLiteral(
                   "INSERT INTO Master (YourProfileID, ID, Type, Code, CreatedUserID, "
                   "ModUserID) VALUES (1, 1, 'Dress', 1, 2, 1)")
            << QStringLiteral("Master") << QStringLiteral("Dress Code 1");
        QTest::newRow("ModUserID of a year-file row")
            << false
            << QStringLiteral(
                   "INSERT INTO Dress_Return (YourProfileID, ID, CreatedUserID, "
                   "ModUserID) VALUES (1, 1, 1, 2)")
            << QStringLiteral("Dress_Return") << QStringLiteral("Return No. 1");
        QTest::newRow("a row of another profile")
            << false
            << QStringLiteral(
                   "INSERT INTO Dress_Order (YourProfileID, ID, CreatedUserID) "
                   "VALUES (2, 1, 2)")
            << QStringLiteral("Dress_Order") << QStringLiteral("Order No. 1");
        // Till has no display name, so usedIn is empty and the message reads "still in use".
        QTest::newRow("UserID of a table that has it")
            << false
            << QStringLiteral("CREATE TABLE Till (UserID INTEGER); INSERT INTO Till VALUES (2)")
            << QStringLiteral("Till") << QString();
        QTest::newRow("another user created by the user")
            << true
            << QStringLiteral(
                   "INSERT INTO \"User\" (ID, YourProfileID, Name, CreatedUserID) "
                   "VALUES (3, 1, 'Meena', 2)")
            << QStringLiteral("User") << QStringLiteral("User Meena");
    }
    void userNamedInAnyAuditColumnIsUsed() {
        QFETCH(bool, inGeneralFile);
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QFETCH(QString, usedIn);
        QCOMPARE(addUser(general(), QStringLiteral("Ravi"), QStringLiteral("pw"), false, 1), 2);
        // The freshly added user is not yet used, so the row added next is what changes the
        // result.
        QVERIFY(!Is_Record_Used(ctx(), QStringLiteral("User"), QStringLiteral("2")).used);

        (inGeneralFile ? general() : year()).execScript(statement);
        QString found;
        QVERIFY(Is_UserID_Used(ctx(), 2, &found));
        QCOMPARE(found, stored(table));
        const RecordUse use = Is_Record_Used(ctx(), QStringLiteral("User"), QStringLiteral("2"));
        QVERIFY(use.used);
        QCOMPARE(use.usedIn, usedIn);
        QCOMPARE(use.message, usedIn.isEmpty()
                                  ? QStringLiteral("User Ravi is still in use.")
                                  : QStringLiteral("User Ravi is used in ") + usedIn + u'.');
    }

    // A user's own row naming him in ModUserID does not count. The same row does count for user 1,
    // its creator.
    void aUsersOwnRowDoesNotKeepHim() {
        addUser(general(), QStringLiteral("Ravi"), QStringLiteral("pw"), true, 1);
        general().exec(QStringLiteral("UPDATE \"User\" SET ModUserID = 2 WHERE ID = 2"));
        QString found = QStringLiteral("stale");
        QVERIFY(!Is_UserID_Used(ctx(), 2, &found));
        QVERIFY(found.isEmpty());
        // The administrator who created him is named in his row.
        QVERIFY(Is_UserID_Used(ctx(), 1, &found));
        QCOMPARE(found, stored(QStringLiteral("User")));
    }

    // Known names match in any case and get their display form. Any other name is returned
    // unchanged.
    void tableDisplayNames_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("AlertSettings")
            << QStringLiteral("ALERTSETTINGS") << QStringLiteral("Alert Settings");
        QTest::newRow("User") << QStringLiteral("user") << QStringLiteral("User");
        QTest::newRow("YourProfile")
            << QStringLiteral("YourProfile") << QStringLiteral("Your Profile");
        QTest::newRow("others unchanged")
            << QStringLiteral("Dress_OBR_Details") << QStringLiteral("Dress_OBR_Details");
    }
    void tableDisplayNames() {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QCOMPARE(TableDisplayName(table), expected);
    }
};

QTEST_GUILESS_MAIN(TestUsageChecks)
#include "tst_usage_checks.moc"
