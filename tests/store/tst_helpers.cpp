/*
 * Checks the shared query helpers, the text and error-report helpers, and password hashing against
 * a new TestShop for every test. init builds the shop, whose Context reaches both the year and the
 * general database. cleanup fails any test that left an error shown, so a test that provokes
 * errors must empty the shown list itself. Wording checks branch on TestShop::onServer, because a
 * server engine phrases its errors differently from the file engine.
 */
#include "core/data_files.h"
#include "core/error_report.h"
#include "store/helpers.h"
#include "store/passwords.h"

#include "support/test_shop.h"

#include <QRegularExpression>
#include <QTest>

using namespace kestrano;
using test::TestShop;

// m_shop is rebuilt before each test and dropped after it, so no rows carry over from one test to
// the next.
class TestHelpers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }
    Database& year() { return ctx().yearDb(); }

    // Takes an explicit profile and ID, so a test can set up rows that belong to profiles other
    // than the current one.
    void addItem(qint64 profile, qint64 id, const QString& type, int code, const QVariant& name) {
        year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {profile, id, type, code, name});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() { m_shop = std::make_unique<TestShop>(); }
    void cleanup() {
        // Any error shown during the test fails it here and lists every text that was shown.
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    void newIdContinuesFromTheGreatestKeyOfAnyProfile() {
        // With Master empty, the next ID is 1.
        QCOMPARE(Get_New_ID(ctx(), QStringLiteral("ID"), QStringLiteral("Master")), 1);
        addItem(1, 3, QStringLiteral("Dress"), 1, QStringLiteral("a"));
        addItem(2, 57, QStringLiteral("Dress"), 2, QStringLiteral("b"));
        // The greatest ID, 57, belongs to profile 2, yet it still sets the next ID: 58.
        QCOMPARE(Get_New_ID(ctx(), QStringLiteral("ID"), QStringLiteral("Master")), 58);
        // With the condition YourProfileID = 1, only ID 3 counts, so the next ID is 4.
        QCOMPARE(Get_New_ID(ctx(), QStringLiteral("ID"), QStringLiteral("Master"), {},
                            Where(QStringLiteral("YourProfileID = ?"), {1})),
                 4);
        // On the general data file: the Admin row holds ID 1.
        QCOMPARE(
            Get_New_ID(ctx(), QStringLiteral("ID"), QStringLiteral("User"), ctx().GeneralDataFile),
            2);
    }

    void failuresAreReportedAndGiveTheFailureValue() {
        // Each helper shows one error and returns its failure value: 0, 0, an empty string and
        // false, in that order.
        QCOMPARE(Get_New_ID(ctx(), QStringLiteral("ID"), QStringLiteral("NoSuchTable")), 0);
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("*"), QStringLiteral("NoSuchTable")), 0);
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("Name"), QStringLiteral("NoSuchTable")),
                 QString());
        QVERIFY(!Is_Field_Exists(ctx(), QStringLiteral("NoSuchTable"), QStringLiteral("ID")));
        QStringList& shown = m_shop->errors().shown;
        // One shown text per failing call, in call order.
        QCOMPARE(shown.size(), 4);
        // Each engine words a missing table its own way.
        if (TestShop::onServer()) {
            // The server lowers the table name inside its message, and the text may run across
            // several lines, so the pattern lets the dot match line breaks.
            const QRegularExpression getNewId(
                QStringLiteral("^basMain: Error in Get_New_ID\\(\\)\\.\r\nDescription: .*relation "
                               "\"nosuchtable\" does not exist.*\\(1\\)$"),
                QRegularExpression::DotMatchesEverythingOption);
            QVERIFY2(getNewId.match(shown[0]).hasMatch(), qPrintable(shown[0]));
            QVERIFY2(QRegularExpression(QStringLiteral("\\(1\\)Query: SELECT Name FROM "
                                                       "\"NoSuchTable\""))
                         .match(shown[2])
                         .hasMatch(),
                     qPrintable(shown[2]));
        } else {
            // The shown text is the module, "Error in", the helper's name, a CR LF, the
            // description and then the error number in parentheses.
            QVERIFY(shown[0].startsWith(QStringLiteral(
                "basMain: Error in Get_New_ID().\r\nDescription: no such table: NoSuchTable(1)")));
            QVERIFY(shown[0].endsWith(QStringLiteral("(1)")));  // no query for this one
            // This helper names its statement, right after the number.
            QVERIFY(
                shown[2].contains(QStringLiteral("(1)Query: SELECT Name FROM \"NoSuchTable\"")));
        }
        QVERIFY(shown[1].startsWith(QStringLiteral("basMain: Error in Get_RecordsCount().")));
        QVERIFY(shown[2].startsWith(QStringLiteral("basMain: Error in Get_Name_Or_value().")));
        QVERIFY(shown[3].startsWith(QStringLiteral("basMain: Error in Is_Field_Exists().")));
        // The list is emptied so cleanup does not fail the test for these expected errors.
        shown.clear();
    }

    void countsFilterOnTheCurrentProfile() {
        addItem(1, 1, QStringLiteral("Dress"), 1, QStringLiteral("Saree"));
        addItem(1, 2, QStringLiteral("Jewellery"), 5001, QStringLiteral("Nath"));
        addItem(2, 3, QStringLiteral("Dress"), 2, QStringLiteral("Other profile's"));
        // Only profile 1's two rows count, so profile 1 is the current profile here.
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("ID"), QStringLiteral("Master")), 2);
        // Matching Type against 'DRESS' ignores case and finds only the Saree row.
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("ID"), QStringLiteral("Master"),
                                  Where(QStringLiteral("Type = ?"), {QStringLiteral("DRESS")})),
                 1);
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("ID"), QStringLiteral("Master"),
                                  Where(QStringLiteral("Type = ? OR Type = ?"),
                                        {QStringLiteral("Dress"), QStringLiteral("Jewellery")})),
                 2);  // an OR condition stays inside the profile filter
        // The final true counts across all profiles. DISTINCT Type finds Dress and Jewellery,
        // giving 2, and ID finds all 3 rows.
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("DISTINCT Type"), QStringLiteral("Master"),
                                  {}, true),
                 2);
        QCOMPARE(Get_RecordsCount(ctx(), QStringLiteral("ID"), QStringLiteral("Master"), {}, true),
                 3);
    }

    void nameOrValue() {
        addItem(1, 1, QStringLiteral("Dress"), 12, QStringLiteral("D'Souza's Gown"));
        addItem(1, 2, QStringLiteral("Dress"), 13, QVariant());
        const QString t = QStringLiteral("Master");
        // The bound value matches regardless of case, and the stored spelling comes back.
        QCOMPARE(Get_Name_Or_value(
                     ctx(), QStringLiteral("Name"), t,
                     Where(QStringLiteral("Name = ?"), {QStringLiteral("d'souza's gown")})),
                 QStringLiteral("D'Souza's Gown"));
        // Both a missing row and a Null value give an empty string.
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("Name"), t, "Code = 99"), QString());
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("Name"), t, "Code = 13"), QString());
        // With ' Name ' as the second column and '-' as the separator, Code 12 and the name are
        // joined into one string.
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("Code"), t, "ID = 1", false,
                                   QStringLiteral("   "), {}, QStringLiteral(" Name "),
                                   QStringLiteral("-")),
                 QStringLiteral("12-D'Souza's Gown"));
        // An expression column comes back as text: COUNT(*) over the two rows gives "2".
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("COUNT(*)"), t), QStringLiteral("2"));
        // The order argument chooses the row: Code DESC puts 13 first.
        QCOMPARE(Get_Name_Or_value(ctx(), QStringLiteral("Code"), t, {}, false, {},
                                   QStringLiteral("Code DESC")),
                 QStringLiteral("13"));
    }

    void namesOrValuesJoinEveryRow() {
        year().exec(
            QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, DressID) "
                           "VALUES (1, 9, 1), (1, 4, 1), (1, 9, 2), (2, 5, 1)"));
        // For DressID 1 in profile 1, the distinct ParentIDs come back as "4, 9" even though 9 was
        // inserted first. The profile 2 row with ParentID 5 stays out.
        QCOMPARE(Get_Names_Or_Values(ctx(), QStringLiteral("DISTINCT(ParentID)"),
                                     QStringLiteral("Dress_OBR_Details"), "DressID = 1",
                                     QStringLiteral(", ")),
                 QStringLiteral("4, 9"));
        // With the all-profiles flag every ParentID comes back, duplicates included: 4, 5, 9 and
        // 9, joined by tabs.
        QCOMPARE(Get_Names_Or_Values(ctx(), QStringLiteral("ParentID"),
                                     QStringLiteral("Dress_OBR_Details"), {}, QStringLiteral("\t"),
                                     true),
                 QStringLiteral("4\t5\t9\t9"));
        // No matching rows give an empty string, not a lone separator.
        QCOMPARE(Get_Names_Or_Values(ctx(), QStringLiteral("ParentID"),
                                     QStringLiteral("Dress_OBR_Details"), "DressID = 77",
                                     QStringLiteral(", ")),
                 QString());
    }

    void fieldAndFileExistence() {
        // The column lookup ignores case but not spelling: 'measurments' is found, while the
        // correctly spelled name is not.
        QVERIFY(Is_Field_Exists(ctx(), QStringLiteral("Dress_OBR_Details"),
                                QStringLiteral("measurments")));
        QVERIFY(!Is_Field_Exists(ctx(), QStringLiteral("Dress_OBR_Details"),
                                 QStringLiteral("Measurements")));
        // The last argument turns the lookup to the general data file.
        QVERIFY(Is_Field_Exists(ctx(), QStringLiteral("User"), QStringLiteral("IsAdmin"),
                                ctx().GeneralDataFile));
        // A server shop keeps its data in the server; its folder names the server.
        QVERIFY(Is_File_Exists(TestShop::onServer() ? shopServerFile(m_shop->folder())
                                                    : ctx().YearDataFile));
        // A year file that does not exist must be reported as absent.
        QVERIFY(!Is_File_Exists(m_shop->folder() + QStringLiteral("/Data/Kestrano1999.MDB")));
        QVERIFY(
            !Is_File_Exists(m_shop->folder() + QStringLiteral("/Data")));  // a folder is no file
    }

    // Each row names a Master column the insert leaves Null. The default depends on the column's
    // type: 0 for number, currency and yes/no columns, an empty string for text and date columns.
    void nullReadsAsItsTypesDefault_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Long") << QStringLiteral("Code") << QVariant(qlonglong(0));
        QTest::newRow("Currency") << QStringLiteral("Rent_Amount") << QVariant(qlonglong(0));
        QTest::newRow("Yes/No") << QStringLiteral("IsPhoto_1") << QVariant(qlonglong(0));
        QTest::newRow("Text") << QStringLiteral("Color") << QVariant(QString());
        QTest::newRow("Date") << QStringLiteral("ModDate") << QVariant(QString());
    }
    void nullReadsAsItsTypesDefault() {
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        // IsPhoto_1 is set to NULL explicitly, so the yes/no row does not depend on any column
        // default.
        year().exec(QStringLiteral("INSERT INTO Master (ID, IsPhoto_1) VALUES (1, NULL)"));
        const RecordSet rs = year().query(QStringLiteral("SELECT * FROM Master"));
        const Field f = rs.field(0, column);
        QVERIFY(f.isNull());
        QCOMPARE(FieldValueOrDefault(f), expected);
        // A value that is there comes back unchanged.
        QCOMPARE(FieldValueOrDefault(rs.field(0, QStringLiteral("ID"))), QVariant(qlonglong(1)));
    }

    // Only a trailing run of CR and LF characters is removed. A tab or blank before that run
    // stays, and so do breaks inside the text; input made only of breaks, or empty input, gives an
    // empty string.
    void trimTrailingBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two CR LF pairs") << QStringLiteral("abc\r\n\r\n") << QStringLiteral("abc");
        QTest::newRow("no trailing break") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("inner breaks stay")
            << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb");
        QTest::newRow("line feeds") << QStringLiteral("abc\n\n") << QStringLiteral("abc");
        QTest::newRow("tab starts the run")
            << QStringLiteral("abc\t\r\n") << QStringLiteral("abc\t");
        QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("trailing blank stays")
            << QStringLiteral("abc \r\n") << QStringLiteral("abc ");
    }
    void trimTrailingBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TrimTrailingBreaks(text), expected);
    }

    void quotingAndPasteErrors() {
        // Each quote character is doubled. The quote is a single quote unless another character is
        // passed in.
        QCOMPARE(QuoteText(QStringLiteral("D'Souza's")), QStringLiteral("D''Souza''s"));
        QCOMPARE(QuoteText(QStringLiteral("say \"hi\""), QLatin1Char('"')),
                 QStringLiteral("say \"\"hi\"\""));
        // The name matches regardless of case, but it must be exact: a trailing digit fails.
        QVERIFY(IsPasteErrorsTable(QStringLiteral("paste ERRORS")));
        QVERIFY(!IsPasteErrorsTable(QStringLiteral("Paste Errors2")));
    }

    void errorReportText() {
        // With no statement given, the text ends at the number in parentheses.
        QCOMPARE(
            ErrorReportText(QStringLiteral("Dress Order"), QStringLiteral("SaveFields"),
                            QStringLiteral("Disk full"), 61, {}),
            QStringLiteral("Dress Order: Error in SaveFields().\r\nDescription: Disk full(61)"));
        // When a statement is given, "Query: " and the statement follow the number directly, with
        // no separator in between.
        QCOMPARE(ErrorReportText(QStringLiteral("basMain"), QStringLiteral("Get_Name_Or_value"),
                                 QStringLiteral("no such column: X"), 1,
                                 QStringLiteral("SELECT X FROM T")),
                 QStringLiteral("basMain: Error in Get_Name_Or_value().\r\nDescription: no such "
                                "column: X(1)Query: SELECT X FROM T"));
    }

    void passwordsAreHashedAndComparedExactly() {
        const QString stored =
            ctx()
                .generalDb()
                .scalar(QStringLiteral("SELECT Password FROM \"User\" WHERE Name = 'admin'"))
                .toString();
        // The stored value is an argon2id hash string that does not contain the password itself.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!stored.contains(TestShop::kAdminPassword));
        QVERIFY(verifyPassword(stored, TestShop::kAdminPassword));
        // Verification is exact about case and rejects an empty password.
        QVERIFY(!verifyPassword(stored, TestShop::kAdminPassword.toUpper()));
        QVERIFY(!verifyPassword(stored, QString()));
        QVERIFY(!verifyPassword(TestShop::kAdminPassword,
                                TestShop::kAdminPassword));  // clear text never matches
        QVERIFY(hashPassword(QStringLiteral("x")) != hashPassword(QStringLiteral("x")));  // salted
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
