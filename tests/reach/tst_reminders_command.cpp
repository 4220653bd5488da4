// `kestrano-admin reminders` on the small reminder shop, compared with
// files written by hand (tests/reach/expected); a missing one fails.
#include "support/admin_process.h"
#include "support/reminder_fixture.h"
#include "support/test_shop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Joins the build-time directory KESTRANO_REACH_EXPECTED_DIR, a slash, the name and ".csv". For
// example, "reminders_return_17_october" becomes that directory plus
// "/reminders_return_17_october.csv".
QString expectedPath(const QString& name) {
    return QStringLiteral(KESTRANO_REACH_EXPECTED_DIR "/") + name + QStringLiteral(".csv");
}

// A file that cannot be opened reads as an empty byte array, so it could quietly match empty
// output. lists() therefore checks that the file exists before it compares anything.
QByteArray expected(const QString& name) {
    QFile f(expectedPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestRemindersCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // The home directory handed to every admin run. initTestCase checks it before any run uses it,
    // and it is removed when the test object goes away.
    QTemporaryDir m_home;

    using Run = test::AdminRun;

    // Every run puts "--folder <shop folder> reminders" in front of the row's arguments and uses
    // the shop's database password. For example, {"--date","2024-10-17"} runs as "--folder F
    // reminders --date 2024-10-17".
    Run admin(const QStringList& args) {
        return test::runAdmin(
            test::AdminEnvironment(m_home.path()).withDbPassword(TestShop::kDbPassword),
            QStringList{QStringLiteral("--folder"), m_shop->folder(), QStringLiteral("reminders")} +
                args);
    }

  private slots:
    // Settings are isolated before the shop is created and filled. The one shop is built once here
    // and shared by every row of both tests.
    void initTestCase() {
        test::isolateSettings();
        QVERIFY(m_home.isValid());
        m_shop = std::make_unique<TestShop>();
        test::fillReminderFixture(*m_shop);
    }

    // Each row gives the expected file's name, the command's arguments and a text that stderr must
    // contain. The returns row passes the kind in upper case and names csv explicitly, and the
    // test still requires exit code 0.
    void lists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("bookings") << QStringLiteral("reminders_booking_17_october")
                                  << QStringList{QStringLiteral("--date"),
                                                 QStringLiteral("2024-10-17"),
                                                 QStringLiteral("--kind"),
                                                 QStringLiteral("booking")}
                                  << QStringLiteral("Order No. 4 (Ravi) has no mobile number.");
        QTest::newRow("returns") << QStringLiteral("reminders_return_17_october")
                                 << QStringList{QStringLiteral("--date"),
                                                QStringLiteral("2024-10-17"),
                                                QStringLiteral("--kind"),
                                                QStringLiteral("RETURN"),
                                                QStringLiteral("--format"),
                                                QStringLiteral("csv")}
                                 << QString();
    }
    void lists() {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        // This fails with the missing path, instead of comparing the output with the empty array
        // that expected() gives for a missing file.
        QVERIFY2(QFile::exists(expectedPath(name)),
                 qPrintable(QStringLiteral("missing expected file ") + expectedPath(name)));
        const Run run = admin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Both sides are turned into QString so that a failed comparison prints readable text.
        QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(expected(name)));
        // contains() of an empty string is always true, so for the returns row this passes. The
        // next line then requires stderr to be completely empty.
        QCOMPARE(run.err.contains(err), true);
        if (err.isEmpty()) QCOMPARE(run.err, QString());

        // The same rows into a file.
        QTemporaryDir dir;
        // The same arguments are run again with -o into a fresh temporary directory. Only the
        // written file is compared, byte for byte, with the expected file; this run's stdout is
        // not checked.
        const QString file = dir.filePath(QStringLiteral("list.csv"));
        const Run toFile = admin(args + QStringList{QStringLiteral("-o"), file});
        QVERIFY2(toFile.exitCode == 0, qPrintable(toFile.err));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected(name));
    }

    // Each row pairs arguments with the exit code the command must give. Four argument refusals
    // expect 12: a non-ISO date, an unknown kind, an unknown format, and xlsx with no -o. An
    // output path that cannot be written expects 13.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        const QString date = QStringLiteral("--date");
        const QString kind = QStringLiteral("--kind");
        QTest::newRow("bad date") << QStringList{date, QStringLiteral("17/10/2024"), kind,
                                                 QStringLiteral("booking")}
                                  << 12;
        QTest::newRow("bad kind") << QStringList{date, QStringLiteral("2024-10-17"), kind,
                                                 QStringLiteral("pickup")}
                                  << 12;
        QTest::newRow("bad format") << QStringList{date,
                                                   QStringLiteral("2024-10-17"),
                                                   kind,
                                                   QStringLiteral("booking"),
                                                   QStringLiteral("--format"),
                                                   QStringLiteral("pdf")}
                                    << 12;
        // Same arguments as a valid run except xlsx is requested without -o, so the output would
        // go to stdout.
        QTest::newRow("xlsx to the terminal") << QStringList{date,
                                                             QStringLiteral("2024-10-17"),
                                                             kind,
                                                             QStringLiteral("booking"),
                                                             QStringLiteral("--format"),
                                                             QStringLiteral("xlsx")}
                                              << 12;
        QTest::newRow("unwritable file") << QStringList{date,
                                                        QStringLiteral("2024-10-17"),
                                                        kind,
                                                        QStringLiteral("booking"),
                                                        QStringLiteral("-o"),
                                                        QStringLiteral("/nonexistent-dir/x.csv")}
                                         << 13;
    }
    // Every refusal must write nothing to stdout and something to stderr, besides giving the row's
    // exit code.
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run run = admin(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRemindersCommand)
#include "tst_reminders_command.moc"
