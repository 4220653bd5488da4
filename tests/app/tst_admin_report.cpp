// kestrano-admin report: what it refuses, and the plain shape of what it
// writes (the figures themselves are compared elsewhere, file by file).
#include "core/context.h"
#include "core/data_files.h"
#include "maintenance/general_settings.h"
#include "maintenance/shop_generator.h"
#include "store/database.h"
#include "support/admin_process.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kestrano;
using kestrano::test::TestShop;

namespace {

using Run = test::AdminRun;

// Returns an empty array when the file cannot be opened, so a missing file never equals non-empty
// report output.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// If there is no newline, indexOf gives -1 and left(-1) returns the whole array, so a single-line
// output is returned whole.
QString firstLine(const QByteArray& out) {
    return QString::fromUtf8(out.left(out.indexOf('\n')));
}

// The day the commands run on (KESTRANO_TODAY), and the generated orders' last day.
const QDate kToday(2025, 1, 15);

// The three headers are compared as whole first lines of the CSV output. The alerts header takes
// Booking or Return through %1.
const QString kGeneralHeader = QStringLiteral(
    "Date,Order Order No.s,Rent Received,Booking Order No.s,Deposit Collected,"
    "Return Order No.s,Charges,Balance Collected,Refund,Earnings");
const QString kOrdersHeader = QStringLiteral(
    "Order No.,Rent,Discount,Rent Received,Deposit Collected,Charges,Refund,Earnings,"
    "Status Ord-Bk-Rtn (Can)");
// The item ID column is hidden, so it is not written.
const QString kAlertsHeader = QStringLiteral(
    "Order No.,%1 Date,Customer,Mobile No.,Order Date,Dress Code,Pic,Measurment,Place");

}  // namespace

// One shop is generated once in initTestCase and shared by every test, which only reads from it.
// The test that damages data builds its own TestShop.
class TestAdminReport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestShop> m_shop;

    // An empty folder means the shared shop. The password and the KESTRANO_TODAY value can be
    // overridden so tests can give a wrong password or a day that is not a date. The caller's
    // arguments follow "report".
    Run admin(const QStringList& args, const QString& folder = {},
              const QString& dbPassword = TestShop::kDbPassword,
              const QString& today = kToday.toString(Qt::ISODate)) {
        return test::runAdmin(
            test::AdminEnvironment(m_home->path()).withDbPassword(dbPassword).onDay(today),
            QStringList{QStringLiteral("--folder"), folder.isEmpty() ? m_shop->folder() : folder,
                        QStringLiteral("report")} +
                args);
    }

    // The reports with rows to show: the generated orders lie in 2024-25,
    // their items handed over and returned up to mid-January.
    static void addReports() {
        // Shared by two tests. Each row should produce rows below the header: the general-accounts
        // rows name the whole 2024-04-01 to 2025-03-31 year that holds the generated orders.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("header");
        QTest::newRow("general-accounts, overall")
            << QStringList{QStringLiteral("general-accounts"), QStringLiteral("--from"),
                           QStringLiteral("2024-04-01"), QStringLiteral("--to"),
                           QStringLiteral("2025-03-31")}
            << kGeneralHeader;
        QTest::newRow("general-accounts, detailed")
            << QStringList{QStringLiteral("general-accounts"), QStringLiteral("--view"),
                           QStringLiteral("detailed"),         QStringLiteral("--from"),
                           QStringLiteral("2024-04-01"),       QStringLiteral("--to"),
                           QStringLiteral("2025-03-31")}
            << kGeneralHeader;
        // orders-accounts is given no range and still lists rows, because the defaults (see the
        // test of left-out options) cover them.
        QTest::newRow("orders-accounts")
            << QStringList{QStringLiteral("orders-accounts")} << kOrdersHeader;
        QTest::newRow("alerts, booking")
            << QStringList{QStringLiteral("alerts"), QStringLiteral("--date"),
                           QStringLiteral("2025-03-31")}
            << kAlertsHeader.arg(QStringLiteral("Booking"));
        QTest::newRow("alerts, return")
            << QStringList{QStringLiteral("alerts"), QStringLiteral("--date"),
                           QStringLiteral("2025-03-31"), QStringLiteral("--alert"),
                           QStringLiteral("return")}
            << kAlertsHeader.arg(QStringLiteral("Return"));
    }

  private slots:
    // Settings are isolated before any shop exists. The general settings and an admin user are put
    // on the context before the generator runs. A fixed seed of 3 gives the same 40 items and 80
    // orders on each run, dated up to kToday.
    void initTestCase() {
        test::isolateSettings();
        m_home = std::make_unique<QTemporaryDir>();
        m_shop = std::make_unique<TestShop>();
        Context& ctx = m_shop->context();
        Set_General_Settings(ctx);
        ctx.CurrentUserID = 1;
        ctx.CurrentUserName = QStringLiteral("Admin");
        ctx.CurrentUserIsAdmin = true;
        GeneratorOptions options;
        options.items = 40;
        options.orders = 80;
        options.seed = 3;
        options.today = kToday;
        const GeneratorOutcome made = ShopGenerator(ctx, options).run();
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        // Both alerts rows need bookings and returns to exist, or their reports would show only a
        // header.
        QVERIFY(made.bookings > 0 && made.returns > 0);
    }

    void refusesWhatItCannotDo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("complaint");
        // Turns char literals into a QStringList row, to keep the long table short.
        auto row = [](const char* name, std::initializer_list<const char*> args,
                      const char* complaint) {
            QStringList list;
            for (const char* a : args) list << QString::fromUtf8(a);
            QTest::newRow(name) << list << QString::fromUtf8(complaint);
        };
        // With no arguments at all, the complaint need only mention a name.
        row("no name", {}, "name");
        row("unknown name", {"weekly"}, "there is no report \"weekly\"");
        // Report names are matched case by case, unlike option values such as --view, which the
        // left-out-options test gives in any case.
        row("name in capitals", {"ALERTS"}, "there is no report");
        row("item-history without a code", {"item-history"}, "needs --code");
        row("item code with letters", {"item-history", "--code", "12a"}, "from 0 to 9999");
        row("item code too high", {"item-history", "--code", "10000"}, "from 0 to 9999");
        row("--type with item-history", {"item-history", "--code", "12", "--type", "Dress"},
            "--type does not belong");
        row("--code with all-items", {"all-items", "--code", "12"}, "--code does not belong");
        row("customer without a mobile", {"customer"}, "customer needs --mobile");
        // "98450 1234" holds 5 + 4 = 9 digits, one short of the 10 needed; the space is not
        // counted.
        row("mobile too short", {"customer", "--mobile", "98450 1234"}, "10 to 15 digits");
        // The last character is the letter O, not a zero.
        row("mobile with a letter", {"customer", "--mobile", "98450 1234O"}, "10 to 15 digits");
        row("--mobile with alerts", {"alerts", "--mobile", "9845012345"},
            "--mobile does not belong");
        row("unknown type with all-items", {"all-items", "--type", "Shoes"},
            "--type takes Dress or Jewellery");
        row("unknown option", {"alerts", "--colour", "red"}, "--colour");
        // A second bare word is refused, and the complaint names it.
        row("two names", {"alerts", "orders-accounts"}, "orders-accounts");
        row("--alert with general-accounts", {"general-accounts", "--alert", "booking"},
            "--alert does not belong to the general-accounts report");
        row("--order-from with general-accounts", {"general-accounts", "--order-from", "3"},
            "--order-from does not belong");
        row("--from with alerts", {"alerts", "--from", "2024-04-01"}, "--from does not belong");
        row("--view with orders-accounts", {"orders-accounts", "--view", "detailed"},
            "--view does not belong");
        row("--search with orders-accounts",
            {"orders-accounts", "--search-on", "code", "--search", "1"},
            "does not belong to the orders-accounts report");
        row("--code with orders-accounts", {"orders-accounts", "--code", "12"},
            "--code does not belong");
        row("--date with general-accounts", {"general-accounts", "--date", "2024-05-01"},
            "--date does not belong");
        // 2024-02-30 has the right shape but is no real day, and it gets the same format complaint
        // as a wrong shape.
        row("date past the month's end", {"general-accounts", "--from", "2024-02-30"},
            "YYYY-MM-DD");
        row("date the other way round", {"general-accounts", "--to", "31-03-2025"}, "YYYY-MM-DD");
        row("alerts date as a word", {"alerts", "--date", "tomorrow"}, "YYYY-MM-DD");
        // A range that ends before it begins would give an all-zero report.
        row("--from later than --to",
            {"general-accounts", "--from", "2024-06-30", "--to", "2024-06-01", "--view",
             "detailed"},
            "--from 2024-06-30 is later than --to 2024-06-01");
        // With --from left out, it defaults to the 1st of kToday's month, 2025-01-01, which is
        // later than 2000-01-31.
        row("--to before the 1st of this month, --from left out",
            {"general-accounts", "--to", "2000-01-31"}, "is later than --to 2000-01-31");
        row("--order-from greater than --order-to",
            {"orders-accounts", "--order-from", "6", "--order-to", "2"},
            "--order-from 6 is greater than --order-to 2");
        row("unknown view", {"general-accounts", "--view", "weekly"},
            "--view takes overall, detailed or summarised");
        row("--type with the overall view", {"general-accounts", "--type", "Dress"},
            "neither --type nor --paymode");
        row("--paymode with the overall view named",
            {"general-accounts", "--view", "overall", "--paymode", "UPI"}, "neither --type");
        row("unknown type", {"general-accounts", "--view", "detailed", "--type", "Shoes"},
            "--type takes Dress or Jewellery");
        row("unknown paymode", {"orders-accounts", "--paymode", "Cheque"},
            "--paymode takes Cash, UPI or Card");
        row("negative order number", {"orders-accounts", "--order-from", "-1"}, "from 0 to 99999");
        // The joined --order-from=-1 form checks that the value is read as a number, not taken as
        // another option.
        row("negative order number, joined", {"orders-accounts", "--order-from=-1"},
            "from 0 to 99999");
        row("order number too high", {"orders-accounts", "--order-to", "100000"},
            "from 0 to 99999");
        row("order number with letters", {"orders-accounts", "--order-to", "12a"},
            "from 0 to 99999");
        row("unknown alert", {"alerts", "--alert", "pickup"}, "--alert takes booking or return");
        row("--search-on alone", {"alerts", "--search-on", "code"}, "go together");
        row("--search alone", {"alerts", "--search", "12"}, "go together");
        row("unknown search", {"alerts", "--search-on", "phone", "--search", "98"},
            "--search-on takes code, order, customer or mobile");
        // The search is 26 letters, one over the limit of 25.
        row("search too long",
            {"alerts", "--search-on", "customer", "--search", "abcdefghijklmnopqrstuvwxyz"},
            "at most 25 characters");
        // xlsx and pdf are refused without -o, while csv can go to standard output.
        row("xlsx without a file", {"orders-accounts", "--format", "xlsx"}, "give it with -o");
        row("pdf without a file", {"alerts", "--format", "pdf"}, "give it with -o");
        row("unknown format", {"alerts", "--format", "doc"}, "--format takes csv");
    }
    // Every refusal exits with 12, prints nothing on standard output, and gives its reason on
    // standard error.
    void refusesWhatItCannotDo() {
        QFETCH(QStringList, args);
        QFETCH(QString, complaint);
        const Run run = admin(args);
        QCOMPARE(run.exitCode, 12);
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        QVERIFY2(run.out.isEmpty(), run.out.constData());
    }

    // A refusal does not wait for the data: a wrong request is told as such
    // even where there is no shop.
    void refusesBeforeOpeningTheData() {
        // The folder does not exist, yet the exit code is 12, not the data-error code 5, because
        // the argument check runs before any data is opened.
        const Run run = admin({QStringLiteral("general-accounts"), QStringLiteral("--alert"),
                               QStringLiteral("booking")},
                              m_home->filePath(QStringLiteral("nowhere")));
        QCOMPARE(run.exitCode, 12);
    }

    void writesTheHeaderCaptionsFirst_data() { addReports(); }
    // The first line must be the header, lines must end in LF only with a final newline, and at
    // least two newlines must appear: the header plus at least one row.
    void writesTheHeaderCaptionsFirst() {
        QFETCH(QStringList, args);
        QFETCH(QString, header);
        const Run run = admin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(firstLine(run.out), header);
        QVERIFY(run.out.endsWith('\n'));
        QVERIFY(!run.out.contains('\r'));
        QVERIFY2(run.out.count('\n') > 1, run.out.constData());  // rows follow
    }

    void writesTheSameToAFile_data() { addReports(); }
    // Runs each report three ways: to standard output, to a file with -o, and to the same file
    // with the long --format csv --output form. The file bytes must match the standard output
    // exactly.
    void writesTheSameToAFile() {
        QFETCH(QStringList, args);
        const Run plain = admin(args);
        QCOMPARE(plain.exitCode, 0);
        const QString file = m_home->filePath(QStringLiteral("report.csv"));
        {  // whatever was there goes
            // Filling the file with 100000 bytes first means a match shows that it was truncated,
            // not just written over from the start.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        const Run written = admin(args + QStringList{QStringLiteral("-o"), file});
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        QCOMPARE(fileBytes(file), plain.out);
        // When writing to a file, standard output only names the file: the report's header must
        // not appear there.
        QVERIFY2(written.out.contains(file.toUtf8()), written.out.constData());
        QVERIFY(!written.out.contains(firstLine(plain.out).toUtf8()));
        const Run csv = admin(args + QStringList{QStringLiteral("--format"), QStringLiteral("csv"),
                                                 QStringLiteral("--output"), file});
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(fileBytes(file), plain.out);
    }

    // Both a path whose parent folder is missing and a path that is a folder give exit code 13. No
    // file is created, and the folder stays a folder.
    void aFileThatCannotBeWrittenIsTold() {
        const QString intoNowhere = m_home->filePath(QStringLiteral("no such folder/report.csv"));
        const Run run =
            admin({QStringLiteral("orders-accounts"), QStringLiteral("-o"), intoNowhere});
        QCOMPARE(run.exitCode, 13);
        QVERIFY2(run.err.contains(QStringLiteral("not written")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(intoNowhere));
        const Run folder =
            admin({QStringLiteral("orders-accounts"), QStringLiteral("-o"), m_home->path()});
        QCOMPARE(folder.exitCode, 13);
        QVERIFY(QFileInfo(m_home->path()).isDir());
    }

    // What is left out is what the window opens with; words in any case, and
    // the search text trimmed as the window trims it.
    void leftOutOptionsTakeTheWindowsValues_data() {
        // Each row pairs a short command with the same command spelled out with the window's
        // defaults; both must print identical output.
        QTest::addColumn<QStringList>("shorter");
        QTest::addColumn<QStringList>("spelled");
        const QDate today = kToday;
        const QString iso = QStringLiteral("yyyy-MM-dd");
        auto list = [](std::initializer_list<QString> items) { return QStringList(items); };
        // The defaults are the overall view from the 1st of kToday's month to kToday, here
        // 2025-01-01 to 2025-01-15.
        QTest::newRow("general-accounts")
            << list({QStringLiteral("general-accounts")})
            << list({QStringLiteral("general-accounts"), QStringLiteral("--view"),
                     QStringLiteral("overall"), QStringLiteral("--from"),
                     QDate(today.year(), today.month(), 1).toString(iso), QStringLiteral("--to"),
                     today.toString(iso)});
        // View, type and paymode words are given in a different case in each column, and the
        // outputs must still match.
        QTest::newRow("general-accounts, words in any case")
            << list({QStringLiteral("general-accounts"), QStringLiteral("--view"),
                     QStringLiteral("summarised"), QStringLiteral("--from"),
                     QStringLiteral("2024-04-01"), QStringLiteral("--to"),
                     QStringLiteral("2025-03-31"), QStringLiteral("--type"),
                     QStringLiteral("Dress"), QStringLiteral("--paymode"), QStringLiteral("UPI")})
            << list({QStringLiteral("general-accounts"), QStringLiteral("--view"),
                     QStringLiteral("Summarised"), QStringLiteral("--from"),
                     QStringLiteral("2024-04-01"), QStringLiteral("--to"),
                     QStringLiteral("2025-03-31"), QStringLiteral("--type"),
                     QStringLiteral("dress"), QStringLiteral("--paymode"), QStringLiteral("upi")});
        // Leaving out the order range is the same as giving 0 to 0.
        QTest::newRow("orders-accounts")
            << list({QStringLiteral("orders-accounts")})
            << list({QStringLiteral("orders-accounts"), QStringLiteral("--order-from"),
                     QStringLiteral("0"), QStringLiteral("--order-to"), QStringLiteral("0")});
        // alerts defaults to kToday's date and the booking alert.
        QTest::newRow("alerts") << list({QStringLiteral("alerts")})
                                << list({QStringLiteral("alerts"), QStringLiteral("--date"),
                                         today.toString(iso), QStringLiteral("--alert"),
                                         QStringLiteral("booking")});
        // "   a  " trims to "a", so both rows search customers for a.
        QTest::newRow("alerts, search trimmed")
            << list({QStringLiteral("alerts"), QStringLiteral("--date"),
                     QStringLiteral("2025-03-31"), QStringLiteral("--search-on"),
                     QStringLiteral("customer"), QStringLiteral("--search"), QStringLiteral("a")})
            << list({QStringLiteral("alerts"), QStringLiteral("--date"),
                     QStringLiteral("2025-03-31"), QStringLiteral("--search-on"),
                     QStringLiteral("Customer"), QStringLiteral("--search"),
                     QStringLiteral("   a  ")});
    }
    void leftOutOptionsTakeTheWindowsValues() {
        QFETCH(QStringList, shorter);
        QFETCH(QStringList, spelled);
        const Run a = admin(shorter);
        const Run b = admin(spelled);
        QVERIFY2(a.exitCode == 0 && b.exitCode == 0, qPrintable(a.err + b.err));
        QCOMPARE(a.out, b.out);
    }

    // The opening range is this month up to KESTRANO_TODAY: the orders of
    // those days, and none after. A value that is no date is said, and the
    // system's day taken.
    void theDaysLeftOutAreKestranoTodays() {
        // The detailed view with no dates must keep to this month. The first field of each line
        // after the header is read as a dd-MM-yyyy date, and lines that do not parse, such as the
        // empty part after the final newline, are skipped.
        const Run run = admin({QStringLiteral("general-accounts"), QStringLiteral("--view"),
                               QStringLiteral("detailed")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QSet<QDate> days;
        const QList<QByteArray> lines = run.out.split('\n');
        for (const QByteArray& line : lines.mid(1)) {
            const QDate day = QDate::fromString(QString::fromUtf8(line.left(line.indexOf(','))),
                                                QStringLiteral("dd-MM-yyyy"));
            if (day.isValid()) days.insert(day);
        }
        // More than one day must appear, so a range of several days is shown, not just kToday.
        QVERIFY(days.size() > 1);
        for (const QDate& day : days)
            QVERIFY2(day >= QDate(2025, 1, 1) && day <= kToday, qPrintable(day.toString()));

        // 15/01/2025 is not ISO. The run still succeeds, and the warning must appear exactly once.
        const Run wrong = admin({QStringLiteral("orders-accounts")}, {}, TestShop::kDbPassword,
                                QStringLiteral("15/01/2025"));
        QCOMPARE(wrong.exitCode, 0);
        QCOMPARE(wrong.err.count(QStringLiteral("KESTRANO_TODAY is not a date")), 1);
    }

    // On a server shop the same harm: its year's schema gone, or a server
    // that holds no such database.
    void aDataFileThatCannotBeOpenedIsADataError_data() {
        // complaint is expected for a shop kept in files, serverComplaint for one kept on a
        // server.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("complaint");
        QTest::addColumn<QString>("serverComplaint");
        QTest::newRow("year file missing")
            << QStringLiteral("remove year file") << QStringLiteral("Kestrano2024.MDB")
            << QStringLiteral("holds no year2024");
        QTest::newRow("no shop") << QStringLiteral("no shop") << QStringLiteral("General.mdb")
                                 << QStringLiteral("General.mdb");
        QTest::newRow("wrong database password")
            << QStringLiteral("wrong password") << QStringLiteral("General.mdb")
            << QStringLiteral("Cannot reach the shop's server");
    }
    void aDataFileThatCannotBeOpenedIsADataError() {
        QFETCH(QString, damage);
        QFETCH(QString, complaint);
        QFETCH(QString, serverComplaint);
        // Damage is done to a separate shop, so the shared generated shop stays whole for the
        // other tests.
        TestShop other;
        QString folder = other.folder();
        QString password = TestShop::kDbPassword;
        // Removing the year data means dropping schema year2024 on a server, or deleting the year
        // file otherwise.
        if (damage == QStringLiteral("remove year file")) {
            if (other.onServer()) {
                Database::connect(other.server(), {})
                    ->exec(QStringLiteral("DROP SCHEMA year2024 CASCADE"));
            } else {
                QVERIFY(QFile::remove(other.yearFile()));
            }
        }
        // The folder path names nothing, so there is no shop to open.
        if (damage == QStringLiteral("no shop")) folder = m_home->filePath(QStringLiteral("none"));
        // For a server shop, the folder is also given a connection string ending in
        // dbname=no_such_shop, and the complaint expected is that the server cannot be reached.
        if (damage == QStringLiteral("wrong password")) {
            password = QStringLiteral("not it");
            if (other.onServer()) {
                QVERIFY(writeShopServer(
                    folder, other.server() + QStringLiteral(" dbname=no_such_shop"), nullptr));
            }
        }
        if (other.onServer()) complaint = serverComplaint;
        // Each of the three reports must exit with 5, print nothing on standard output, and leave
        // the -o file uncreated.
        for (const QString& name : {QStringLiteral("general-accounts"),
                                    QStringLiteral("orders-accounts"), QStringLiteral("alerts")}) {
            const QString file = m_home->filePath(QStringLiteral("damaged.csv"));
            const Run run = admin({name, QStringLiteral("-o"), file}, folder, password);
            QCOMPARE(run.exitCode, 5);
            QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
            QVERIFY(!QFileInfo::exists(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdminReport)
#include "tst_admin_report.moc"
