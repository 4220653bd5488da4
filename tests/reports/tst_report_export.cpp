// The reports as the command line companion writes them, compared with
// expected files written by hand from the fixture year
// (tests/support/report_fixture.cpp). A missing expected file fails.
#include "alerts/alerts_report.h"
#include "maintenance/shop_details.h"
#include "reports/general_accounts.h"

#include "support/admin_process.h"
#include "support/customer_fixture.h"
#include "support/pdf_text.h"
#include "support/report_fixture.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Builds the path of a hand-written expected file from a row's name, under the folder the build
// passes in as KESTRANO_REPORT_EXPECTED_DIR, so "ga_detailed_june" becomes "<that
// folder>/ga_detailed_june.csv".
QString expectedPath(const QString& name) {
    return QStringLiteral(KESTRANO_REPORT_EXPECTED_DIR "/") + name + QStringLiteral(".csv");
}

// A macro, not a function, because QVERIFY2 leaves the calling test slot when it fails; the
// message names the full path, so a missing file stops the test before it can compare output
// against empty bytes.
#define HAVE_EXPECTED(name)                     \
    QVERIFY2(QFile::exists(expectedPath(name)), \
             qPrintable(QStringLiteral("missing expected file ") + expectedPath(name)))

// Splits on '\n' only: a trailing newline leaves a last empty entry, and a '\r' stays at the end
// of its line. Comparing these lists first makes a failure show which line differs before the
// exact byte comparison runs.
QStringList lines(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

}  // namespace

// Runs the admin process's report command against one fixture shop that initTestCase builds once
// and every slot shares, unless a slot builds its own TestShop. Each output is compared with the
// expected files named by its data row.
class TestReportExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Serves as the home folder of every admin run; initTestCase checks that it could be created.
    QTemporaryDir m_home;

    using Run = test::AdminRun;

    // Puts "--folder <folder> report" in front of the given arguments and runs the admin process
    // with the test shop's database password. An empty folder means the shared fixture shop; the
    // slots that build their own shop pass its folder.
    Run admin(const QStringList& args, const QString& folder = {}) {
        return test::runAdmin(
            test::AdminEnvironment(m_home.path()).withDbPassword(TestShop::kDbPassword),
            QStringList{QStringLiteral("--folder"), folder.isEmpty() ? m_shop->folder() : folder,
                        QStringLiteral("report")} +
                args);
    }

    // Empty when the file is missing; callers check with HAVE_EXPECTED first.
    static QByteArray expected(const QString& name) {
        QFile f(expectedPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    // isolateSettings runs first so that nothing that follows reads real settings. The shop has to
    // exist before the fixture year fills it and before its details are written.
    void initTestCase() {
        test::isolateSettings();
        QVERIFY(m_home.isValid());
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
        ShopDetails shop = defaultShopDetails();
        shop.name = QStringLiteral("Lakshmi Rentals");
        // Puts the shop's name in its general database. The admin process opens the same folder,
        // so every PDF title block the pdfTitleBlock rows check starts with "Lakshmi Rentals".
        writeShopDetails(m_shop->context().generalDb(), 1, shop, 1);
    }

    // Each row's name is both its label and the base name of its expected file, so renaming a row
    // also means renaming its CSV.
    void standardOutput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        const auto add = [](const char* name, std::initializer_list<const char*> args) {
            QStringList list;
            for (const char* a : args) list << QString::fromUtf8(a);
            QTest::newRow(name) << QString::fromLatin1(name) << list;
        };
        // Only this row asks for csv. The other rows give no --format, yet their output is still
        // compared with .csv files.
        add("ga_overall_14_18_june", {"general-accounts", "--from", "2024-06-14", "--to",
                                      "2024-06-18", "--view", "overall", "--format", "csv"});
        add("ga_detailed_june", {"general-accounts", "--from", "2024-06-01", "--to", "2024-06-30",
                                 "--view", "detailed"});
        // A range of one day, and one whose only day with money is its first:
        // the day's row stays, with the total under it.
        add("ga_detailed_one_day", {"general-accounts", "--from", "2024-06-05", "--to",
                                    "2024-06-05", "--view", "detailed"});
        add("ga_detailed_14_15_june", {"general-accounts", "--from", "2024-06-14", "--to",
                                       "2024-06-15", "--view", "detailed"});
        // A summarised month filtered by both item type and paymode.
        add("ga_summarised_june_dress_card",
            {"general-accounts", "--from", "2024-06-01", "--to", "2024-06-30", "--view",
             "summarised", "--type", "Dress", "--paymode", "Card"});
        add("oa_cash_orders_2_to_6",
            {"orders-accounts", "--paymode", "Cash", "--order-from", "2", "--order-to", "6"});
        add("alerts_booking_mobile", {"alerts", "--date", "2024-06-30", "--alert", "booking",
                                      "--search-on", "mobile", "--search", "94471"});
        add("alerts_return_customer", {"alerts", "--date", "2024-06-30", "--alert", "return",
                                       "--search-on", "customer", "--search", "ra"});
        // Both formulaLikeDetailsStayText and tablesAsCsv also build on this expected file.
        add("alerts_return_all", {"alerts", "--date", "2024-06-30", "--alert", "return"});
        // Code 12 is also an item of the other profile, which must not answer.
        add("item_history_12", {"item-history", "--code", "12"});
        add("all_items_jewellery", {"all-items", "--type", "Jewellery"});
    }
    // When the run fails, its stderr becomes the failure message. The lines are compared first so
    // that a difference points at one line; the bytes are then compared so the exact encoding and
    // line endings must match as well.
    void standardOutput() {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        HAVE_EXPECTED(name);
        const QByteArray want = expected(name);
        const Run run = admin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(lines(run.out), lines(want));
        QCOMPARE(run.out, want);
    }

    // What a customer's details hold reaches the file as text a spreadsheet
    // shows, never as a formula it runs.
    void formulaLikeDetailsStayText() {
        // Builds a shop of its own so that its changes to orders 9 and 6 never reach the shared
        // shop the other slots compare against.
        HAVE_EXPECTED(QStringLiteral("alerts_return_all"));
        TestShop shop;
        test::fillReportFixture(shop);
        {
            // The year handle lives only inside this block, so its changes are complete before the
            // admin process opens the same file.
            auto year = shop.openData(shop.yearFile());
            // Order 9 gets a name that starts with '=' and a mobile number that starts with '+'.
            // Order 6 gets a name that starts with '-' and a place that starts with '@'.
            year->exec(
                QStringLiteral(
                    "UPDATE Dress_Order SET CustomerName = ?, MobileNo_1 = ? WHERE ID = 9"),
                {QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("+919876500009")});
            year->exec(
                QStringLiteral("UPDATE Dress_Order SET CustomerName = ?, Place = ? WHERE ID = 6"),
                {QStringLiteral("-Ravi"), QStringLiteral("@x")});
        }
        QString want = QString::fromUtf8(expected(QStringLiteral("alerts_return_all")));
        want.replace(QStringLiteral("ravi shankar,9876500009"),
                     QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\",'+919876500009"));
        // The old name needed quoting because of its comma and quotes; "-Ravi" needs only the
        // leading apostrophe.
        want.replace(QStringLiteral("\"Beena \"\"Bee\"\", Joseph\""), QStringLiteral("'-Ravi"));
        // replace() changes every occurrence, so this expects order 6's row to be the only one in
        // the report with that place.
        want.replace(QStringLiteral(",Kottayam"), QStringLiteral(",'@x"));
        const Run run =
            admin({QStringLiteral("alerts"), QStringLiteral("--date"), QStringLiteral("2024-06-30"),
                   QStringLiteral("--alert"), QStringLiteral("return")},
                  shop.folder());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Only the lines are compared here, not the exact bytes.
        QCOMPARE(lines(run.out), lines(want.toUtf8()));
    }

    // A customer's orders over two year files, the carried one once.
    void customerOfTwoYears() {
        // fillCustomerFixture gives the shop two year files. The mobile number is typed with a
        // space in it and must still find the customer, whose order carried between the years is
        // listed once.
        HAVE_EXPECTED(QStringLiteral("customer_meena"));
        TestShop shop;
        test::fillCustomerFixture(shop);
        const Run run = admin(
            {QStringLiteral("customer"), QStringLiteral("--mobile"), QStringLiteral("98450 12345")},
            shop.folder());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(lines(run.out), lines(expected(QStringLiteral("customer_meena"))));
        QCOMPARE(run.out, expected(QStringLiteral("customer_meena")));

        // A number with no orders writes nothing to stdout, names the number on stderr and must
        // end with exit code 12 exactly.
        const Run unknown = admin(
            {QStringLiteral("customer"), QStringLiteral("--mobile"), QStringLiteral("9845099999")},
            shop.folder());
        QCOMPARE(unknown.exitCode, 12);
        QVERIFY(unknown.out.isEmpty());
        QVERIFY2(unknown.err.contains(QStringLiteral("No order has the Mobile No. 9845099999.")),
                 qPrintable(unknown.err));
    }

    // Uses the shared shop, which has no item with code 99. Any non-zero exit code passes.
    void unknownItemCode() {
        const Run run =
            admin({QStringLiteral("item-history"), QStringLiteral("--code"), QStringLiteral("99")});
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("Invalid Dress Code.")), qPrintable(run.err));
    }

    // Workbooks and PDF files go to a file; their contents are checked where
    // they are written.
    void fileFormats_data() {
        // magic holds the bytes that a file of each format must begin with.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("xlsx") << QStringLiteral("xlsx") << QByteArray("PK\x03\x04");
        QTest::newRow("pdf") << QStringLiteral("pdf") << QByteArray("%PDF");
    }
    // Without -o the command refuses a binary format and names "-o" in its error. With -o it
    // writes the file, and afterwards the folder must hold only that one file, hidden files
    // included, so no temporary or partial file is left beside it.
    void fileFormats() {
        QFETCH(QString, format);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.") + format);
        const Run refused = admin({QStringLiteral("item-history"), QStringLiteral("--code"),
                                   QStringLiteral("12"), QStringLiteral("--format"), format});
        QVERIFY2(refused.exitCode != 0 && refused.err.contains(QStringLiteral("-o")),
                 qPrintable(refused.err));
        const Run run =
            admin({QStringLiteral("item-history"), QStringLiteral("--code"), QStringLiteral("12"),
                   QStringLiteral("--format"), format, QStringLiteral("-o"), file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(magic.size()) == magic);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A report as PDF begins with its title block: the shop's name, the
    // report's, what it was asked for, and when it was printed. A column of
    // photos without one (the second alerts) is left out on paper.
    void pdfTitleBlock_data() {
        // In details, '|' separates the parts; the lambda turns each '|' into the "   ·   "
        // separator the title block prints between them.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("details");
        QTest::addColumn<bool>("picColumn");
        // pic defaults to false; it is read only for the rows whose command is alerts.
        const auto add = [](const char* name, std::initializer_list<const char*> args,
                            const char* report, const char* details, bool pic = false) {
            QStringList list;
            for (const char* a : args) list << QString::fromUtf8(a);
            QTest::newRow(name) << list << QString::fromUtf8(report)
                                << QString::fromUtf8(details).replace(
                                       QStringLiteral("|"), QStringLiteral("   \u00B7   "))
                                << pic;
        };
        // The details line shows dates as dd-MM-yyyy and also names the filters left at their
        // defaults, such as "Paymode: All".
        add("general accounts",
            {"general-accounts", "--from", "2024-06-01", "--to", "2024-06-30", "--view", "detailed",
             "--type", "Dress"},
            "General Accounts",
            "Period: 01-06-2024 to 30-06-2024|View: Detailed|Type: Dress|Paymode: All");
        // No --view is given, and the details line must read "View: Overall Summary" with no type
        // or paymode part.
        add("general accounts, overall",
            {"general-accounts", "--from", "2024-06-14", "--to", "2024-06-18"}, "General Accounts",
            "Period: 14-06-2024 to 18-06-2024|View: Overall Summary");
        add("orders accounts",
            {"orders-accounts", "--paymode", "Cash", "--order-from", "2", "--order-to", "6"},
            "Orders Accounts", "Year: 2024-25|Order No.: 2 to 6|Type: Both|Paymode: Cash");
        add("alerts with a photo", {"alerts", "--date", "2024-06-30", "--alert", "return"},
            "Alerts", "Due on or before: 30-06-2024|Alert Type: Dress Return|Type: Both", true);
        // No --alert is given, yet the details line must read "Dress Booking". The search adds a
        // "Mobile No." part, and the photo column must be left out.
        add("alerts without photos",
            {"alerts", "--date", "2024-06-30", "--search-on", "mobile", "--search", "94471"},
            "Alerts",
            "Due on or before: 30-06-2024|Alert Type: Dress Booking|Type: Both|Mobile No.: 94471");
        add("item history", {"item-history", "--code", "12"}, "Item History & Bookings",
            "Item: Dress Code 12, Red Lehenga|Year: 2024-25");
        add("all items", {"all-items", "--type", "Jewellery"}, "All Items Info",
            "Year: 2024-25|Type: Jewellery");
        add("customer", {"customer", "--mobile", "9876500001"}, "Customer History",
            "Mobile No.: 9876500001");
    }
    // The fourth text only has to start with "Printed on ", because it holds the time of the run.
    // Only the alerts rows check whether the "Pic" caption is present.
    void pdfTitleBlock() {
        QFETCH(QStringList, args);
        QFETCH(QString, report);
        QFETCH(QString, details);
        QFETCH(bool, picColumn);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        const Run run = admin(args + QStringList{QStringLiteral("--format"), QStringLiteral("pdf"),
                                                 QStringLiteral("-o"), file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList texts = test::pdfTexts(f.readAll());
        QCOMPARE(texts.mid(0, 3),
                 (QStringList{QStringLiteral("Lakshmi Rentals"), report, details}));
        QVERIFY2(texts.value(3).startsWith(QStringLiteral("Printed on ")),
                 qPrintable(texts.value(3)));
        if (args.first() == QStringLiteral("alerts"))
            QCOMPARE(texts.contains(QStringLiteral("Pic")), picColumn);
    }

    // With -o and no --format, the file written must hold the same bytes that standardOutput
    // expects on stdout for ga_detailed_june.
    void outputFileHoldsTheSameBytes() {
        HAVE_EXPECTED(QStringLiteral("ga_detailed_june"));
        const QByteArray want = expected(QStringLiteral("ga_detailed_june"));
        const QString file = m_home.filePath(QStringLiteral("june.csv"));
        const Run run = admin({QStringLiteral("general-accounts"), QStringLiteral("--from"),
                               QStringLiteral("2024-06-01"), QStringLiteral("--to"),
                               QStringLiteral("2024-06-30"), QStringLiteral("--view"),
                               QStringLiteral("detailed"), QStringLiteral("-o"), file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), want);
    }

    // The same files from the tables in this process, so that the writer is
    // held to them apart from the command line.
    void tablesAsCsv() {
        HAVE_EXPECTED(QStringLiteral("ga_detailed_june"));
        HAVE_EXPECTED(QStringLiteral("alerts_return_all"));
        // Only from, to and view are set; every other filter field keeps its default, and the same
        // expected file must still match.
        GeneralAccountsFilter detailed;
        detailed.from = QDate(2024, 6, 1);
        detailed.to = QDate(2024, 6, 30);
        detailed.view = GeneralAccountsFilter::View::Detailed;
        // Compared line by line only, through toCsv, on the shared shop's context.
        QCOMPARE(lines(toCsv(generalAccounts(m_shop->context(), detailed)).toUtf8()),
                 lines(expected(QStringLiteral("ga_detailed_june"))));

        AlertsFilter returns;
        returns.date = QDate(2024, 6, 30);
        returns.alertType = kAlertReturn;
        QCOMPARE(lines(toCsv(alertsReport(m_shop->context(), returns)).toUtf8()),
                 lines(expected(QStringLiteral("alerts_return_all"))));
        // Running both reports in this process must not have shown any error through the shop.
        QCOMPARE(m_shop->errors().shown, QStringList());
    }
};

// QTEST_GUILESS_MAIN creates no widget application; this file opens no windows.
QTEST_GUILESS_MAIN(TestReportExport)
#include "tst_report_export.moc"
