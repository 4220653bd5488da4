/*
 * Checks how a Context picks and reports its financial year, caches the computer name and keeps
 * private settings, along with the free functions for a date's financial year, log-in pre-fill and
 * the shop folder. Most tests build their own TestShop, edit its general or year data directly,
 * construct a Context on its folder, then call Set_Basic_Values before Check_FinancialYear, whose
 * answer depends on what Set_Basic_Values left in the Context. Settings are isolated once for the
 * whole run, and the Financial Year group is cleared before every test, so values written by one
 * test cannot satisfy the next. Failures are seen through the shown list of a
 * RecordingErrorReporter or of the shop's own reporter.
 */
#include "core/context.h"
#include "core/login.h"
#include "core/settings.h"
#include "rental/order_service.h"

#include "support/test_shop.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kestrano;
using test::TestShop;

namespace {

// Reads a key under the Financial Year group of the isolated settings; an absent key reads as an
// empty string.
QString financialYearSetting(const QString& key) {
    auto settings = appSettings();
    return settings->value(QStringLiteral("Financial Year/") + key).toString();
}

void clearFinancialYearSettings() {
    auto settings = appSettings();
    settings->remove(QStringLiteral("Financial Year"));
}

// A one-row order whose itemId 1 and code "10" match the Master row that
// aReplacedDataFileIsToldOnce inserts; the item is booked from 10 to 12 June 2024 on an entry of 1
// June.
OrderEntry anOrder() {
    OrderItemRow row;
    row.itemId = 1;
    row.itemCode = QStringLiteral("10");
    row.bookingDate = QDate(2024, 6, 10);
    row.returnDate = QDate(2024, 6, 12);
    row.rent = 1000;
    OrderEntry entry;
    entry.entryDate = QDate(2024, 6, 1);
    entry.customerName = QStringLiteral("Meera Nair");
    entry.mobileNo1 = QStringLiteral("9847012345");
    entry.payMode = QStringLiteral("UPI");
    entry.rows = {row};
    return entry;
}

}  // namespace

class TestContext : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() { clearFinancialYearSettings(); }

    // Three orders of insertion show the choice follows the greatest OpeningYear, not the first or
    // the last row stored.
    void theGreatestOpeningYearIsCurrent_data() {
        QTest::addColumn<QList<int>>("insertOrder");
        QTest::newRow("ascending") << QList<int>{2022, 2023};
        QTest::newRow("descending") << QList<int>{2023, 2022};
        QTest::newRow("mixed") << QList<int>{2021, 2023, 2022};
    }
    void theGreatestOpeningYearIsCurrent() {
        QFETCH(QList<int>, insertOrder);
        TestShop shop;  // holds 2024; replaced below
        {
            auto general = shop.openData(shop.generalFile());
            // The shop's own year row is deleted first, so only the inserted years compete.
            general->exec(QStringLiteral("DELETE FROM FinancialYear"));
            for (int year : insertOrder) {
                general->exec(
                    QStringLiteral(
                        "INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
                    {QStringLiteral("FY%1").arg(year), year});
            }
        }
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
        QVERIFY(Set_Basic_Values(ctx));
        // The rest follows from the opening year 2023: that row's code, Kestrano2023.MDB in the
        // Data folder, 1 April 2023 to 31 March 2024, and the label 2023-24 from the opening year
        // and the last two digits of the closing year.
        QCOMPARE(ctx.OpeningYear, QStringLiteral("2023"));
        QCOMPARE(ctx.YearCode, QStringLiteral("FY2023"));
        QCOMPARE(QFileInfo(ctx.YearDataFile).fileName(), QStringLiteral("Kestrano2023.MDB"));
        QCOMPARE(QFileInfo(ctx.YearDataFile).dir().dirName(), QStringLiteral("Data"));
        QCOMPARE(ctx.GeneralDataFile, shop.generalFile());
        QCOMPARE(ctx.OpeningDate, QStringLiteral("01/04/2023"));
        QCOMPARE(ctx.ClosingDate, QStringLiteral("31/03/2024"));
        QCOMPARE(ctx.YearLabel, QStringLiteral("2023-24"));
        // Set_Basic_Values also writes the chosen code and dates to settings, which init cleared
        // before this test.
        QCOMPARE(financialYearSetting(QStringLiteral("YearCode")), QStringLiteral("FY2023"));
        QCOMPARE(financialYearSetting(QStringLiteral("OpeningDate")), QStringLiteral("01/04/2023"));
        QCOMPARE(financialYearSetting(QStringLiteral("ClosingDate")), QStringLiteral("31/03/2024"));
        QVERIFY(errors.shown.isEmpty());
        QString message;
        QVERIFY(Check_FinancialYear(ctx, &message));
        QVERIFY(message.isEmpty());
    }

    // 2099 is greater than the year the shop already holds, so it is chosen; its closing year 2100
    // gives the label 2099-00 and the closing date 31/03/2100.
    void centuryTurnLabel() {
        TestShop shop;
        {
            auto general = shop.openData(shop.generalFile());
            general->exec(QStringLiteral(
                "INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES ('x', 2099)"));
        }
        Context ctx(shop.folder(), TestShop::kDbPassword, nullptr);
        QVERIFY(Set_Basic_Values(ctx));
        QCOMPARE(ctx.YearLabel, QStringLiteral("2099-00"));
        QCOMPARE(ctx.ClosingDate, QStringLiteral("31/03/2100"));
    }

    // With no year row, Set_Basic_Values fails without a report and leaves the year file, the
    // label and the settings empty; Check_FinancialYear then gives the message, and reaching the
    // year database throws DbError.
    void noFinancialYear() {
        TestShop shop;
        shop.openData(shop.generalFile())->exec(QStringLiteral("DELETE FROM FinancialYear"));
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
        QVERIFY(!Set_Basic_Values(ctx));
        QVERIFY(ctx.YearDataFile.isEmpty());
        QVERIFY(ctx.YearLabel.isEmpty());
        QVERIFY(errors.shown.isEmpty());  // told nothing
        QVERIFY(!appSettings()->contains(QStringLiteral("Financial Year/YearCode")));

        QString message;
        QVERIFY(!Check_FinancialYear(ctx, &message));
        QCOMPARE(message, QStringLiteral("Create a Financial Year."));
        // Every later access to the year file fails with a report, never a crash.
        QVERIFY_THROWS_EXCEPTION(DbError, ctx.yearDb());
    }

    // A row with a NULL YearCode still wins on OpeningYear 2025, so Set_Basic_Values succeeds, but
    // Check_FinancialYear refuses it with a different message from the no-year case.
    void lastYearWithoutCode() {
        TestShop shop;
        shop.openData(shop.generalFile())
            ->exec(QStringLiteral(
                "INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (NULL, 2025)"));
        Context ctx(shop.folder(), TestShop::kDbPassword, nullptr);
        QVERIFY(Set_Basic_Values(ctx));
        QCOMPARE(ctx.OpeningYear, QStringLiteral("2025"));
        QString message;
        QVERIFY(!Check_FinancialYear(ctx, &message));
        QCOMPARE(message, QStringLiteral("Set a Financial Year."));
    }

    // number is the code each report must end with, in parentheses.
    void missingLockedOrWrongPasswordGeneralFileIsReported_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << QStringLiteral("missing") << int(DbError::FileNotFound);
        QTest::newRow("wrong password") << QStringLiteral("password") << int(DbError::BadPassword);
        QTest::newRow("locked by another program") << QStringLiteral("locked") << 5;  // busy
    }
    void missingLockedOrWrongPasswordGeneralFileIsReported() {
        QFETCH(QString, trouble);
        QFETCH(int, number);
        TestShop shop;
        const bool missing = trouble == QStringLiteral("missing");
        const bool server = TestShop::onServer();
        if (server && trouble == QStringLiteral("password")) {
            QSKIP("A server shop's data is not keyed with the database password");
        }
        // The general data is there: its file, or its schema on the server.
        const auto generalThere = [&] {
            if (!server) return QFile::exists(shop.generalFile());
            return Database::connect(shop.server(), {})
                       ->scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname"
                                               " = 'general'"))
                       .toLongLong() > 0;
        };
        // Missing general data is made by dropping the schema on a server or deleting the file
        // otherwise.
        if (missing) {
            if (server) {
                shop.openData(shop.generalFile())
                    ->exec(QStringLiteral("DROP SCHEMA general CASCADE"));
            } else {
                QVERIFY(QFile::remove(shop.generalFile()));
            }
        }
        RecordingErrorReporter errors;
        Context ctx(
            shop.folder(),
            trouble == QStringLiteral("password") ? QStringLiteral("nope") : TestShop::kDbPassword,
            &errors);
        std::unique_ptr<Database> other;
        if (trouble == QStringLiteral("locked")) {
            // Another program holds the file in the middle of a save; on the
            // server, the table in the middle of a change of its columns.
            ctx.GeneralDataFile = shop.generalFile();
            ctx.generalDb().setBusyTimeout(50);
            // A second connection holds the lock: an exclusive table lock inside an open
            // transaction on a server, an exclusive transaction on a file.
            other = shop.openData(shop.generalFile());
            if (server) {
                other->exec(QStringLiteral("BEGIN"));
                other->exec(QStringLiteral("LOCK TABLE FinancialYear IN ACCESS EXCLUSIVE MODE"));
            } else {
                other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            }
        }
        // Each trouble gives exactly one report, headed with the function's name and ending with
        // the code in parentheses, e.g. "(5)" in the locked case.
        QVERIFY(!Set_Basic_Values(ctx));
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(errors.shown.first().startsWith(
            QStringLiteral("basMain: Error in Set_Basic_Values().\r\nDescription: ")));
        QVERIFY2(errors.shown.first().endsWith(QLatin1Char('(') + QString::number(number) +
                                               QLatin1Char(')')),
                 qPrintable(errors.shown.first()));
        QCOMPARE(generalThere(), !missing);  // nothing created

        QString message;
        // After a failed Set_Basic_Values, Check_FinancialYear also fails, leaves the message
        // empty and adds a report of its own.
        QVERIFY(!Check_FinancialYear(ctx, &message));
        QVERIFY(message.isEmpty());
        QCOMPARE(errors.shown.size(), 2);
        QVERIFY(errors.shown.last().startsWith(
            QStringLiteral("basMain: Error in Check_FinancialYear().")));
        // The rollback frees the lock; only the locked case made a second connection.
        if (other) other->exec(QStringLiteral("ROLLBACK"));
    }

    // GetComputerName keeps the first answer of computerNameSource in the Context, so the second
    // call must not ask again.
    void computerNameIsAskedOnce() {
        int asked = 0;
        // An empty folder and password will do, since only the computer name is asked for.
        Context ctx(QString(), QString(), nullptr);
        ctx.computerNameSource = [&] {
            ++asked;
            return QStringLiteral("COUNTER-PC");
        };
        QCOMPARE(GetComputerName(ctx), QStringLiteral("COUNTER-PC"));
        QCOMPARE(GetComputerName(ctx), QStringLiteral("COUNTER-PC"));
        QCOMPARE(asked, 1);
    }

    // The financial year begins on 1 April: 31 March 2025 still belongs to 2024, 1 April 2025
    // starts 2025, and December stays in its calendar year.
    void financialYearOfADate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::newRow("31 March") << QDate(2025, 3, 31) << 2024;
        QTest::newRow("1 April") << QDate(2025, 4, 1) << 2025;
        QTest::newRow("December") << QDate(2026, 12, 16) << 2026;
    }
    void financialYearOfADate() {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QCOMPARE(financialYearOf(date), year);
    }

    // The private settings file must be readable and writable by its owner with no group or other
    // bits; a second instance reads the values back from that file, and KESTRANO_DB_PASSWORD,
    // while set, is returned for any shop, even one never stored.
    void privateSettingsAreOwnerOnly() {
        PrivateSettings settings;
        QVERIFY(settings.setDatabasePassword(QStringLiteral("shop-1"), QStringLiteral("pw-123"),
                                             QStringLiteral("/srv/shop")));
        QVERIFY(settings.setLoginPrefill({QStringLiteral("COUNTER-PC")}, QStringLiteral("Admin")));
        const QFile::Permissions perms = QFile::permissions(settings.fileName());
        QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        PrivateSettings again;
        QCOMPARE(again.databasePassword(QStringLiteral("shop-1")), QStringLiteral("pw-123"));
        QVERIFY(again.databasePassword(QStringLiteral("shop-2")).isEmpty());
        QCOMPARE(again.loginPrefillUserName(), QStringLiteral("Admin"));
        QCOMPARE(again.loginPrefillMachines(), QStringList{QStringLiteral("COUNTER-PC")});
        // Set and unset around the two checks, so the tests after this one read stored passwords.
        qputenv("KESTRANO_DB_PASSWORD", "from-env");
        QCOMPARE(again.databasePassword(QStringLiteral("shop-1")), QStringLiteral("from-env"));
        QCOMPARE(again.databasePassword(QStringLiteral("shop-2")), QStringLiteral("from-env"));
        qunsetenv("KESTRANO_DB_PASSWORD");
        // The program's other settings file never holds it.
        QFile other(appSettings()->fileName());
        // Passes when the file cannot be opened, since then it cannot hold the password either.
        QVERIFY(!other.open(QIODevice::ReadOnly) || !other.readAll().contains("pw-123"));
    }

    void privateSettingsReportAFailedWrite_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("database password") << QStringLiteral("password");
        QTest::newRow("log-in pre-fill") << QStringLiteral("prefill");
        QTest::newRow("pre-fill cleared") << QStringLiteral("clear");
    }
    // QSettings is pointed at a path below a regular file, so the settings folder cannot be made;
    // each kind of write must then return false and leave no file.
    void privateSettingsReportAFailedWrite() {
        QFETCH(QString, what);
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("afile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Not even root can create a folder below a regular file.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           blocker.fileName() + QStringLiteral("/config"));
        bool written = true;
        QString fileName;
        {
            PrivateSettings settings;
            fileName = settings.fileName();
            if (what == QStringLiteral("password")) {
                written =
                    settings.setDatabasePassword(QStringLiteral("shop-1"), QStringLiteral("pw-123"),
                                                 QStringLiteral("/srv/shop"));
            } else if (what == QStringLiteral("prefill")) {
                written =
                    settings.setLoginPrefill({QStringLiteral("TILL")}, QStringLiteral("Staff"));
            } else {
                written = settings.setLoginPrefill({}, {});
            }
        }
        // Isolated again before any check, since a failed QVERIFY returns at once and would leave
        // the blocked path for the tests after it.
        test::isolateSettings();
        QVERIFY(fileName.startsWith(blocker.fileName()));
        QVERIFY(!written);
        QVERIFY(!QFileInfo::exists(fileName));
    }

    void loginPrefillOnlyOnNamedComputers_data() {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("listed, other case")
            << QStringLiteral("counter-1") << QStringLiteral("Staff");
        QTest::newRow("not listed") << QStringLiteral("BACKOFFICE") << QString();
        QTest::newRow("empty name") << QString() << QString();
    }
    // Names are matched regardless of case, so counter-1 finds COUNTER-1; an unlisted or empty
    // name gets no pre-fill.
    void loginPrefillOnlyOnNamedComputers() {
        QFETCH(QString, computer);
        QFETCH(QString, expected);
        QCOMPARE(loginPrefillName(computer, {QStringLiteral("COUNTER-1"), QStringLiteral("Till")},
                                  QStringLiteral("Staff")),
                 expected);
    }

    // While KESTRANO_HOME is set its value is the shop folder; once it is unset, the folder given
    // to rememberShopFolder is returned.
    void shopFolderResolution() {
        qputenv("KESTRANO_HOME", "/srv/shop-a");
        QCOMPARE(resolveShopFolder(), QStringLiteral("/srv/shop-a"));
        qunsetenv("KESTRANO_HOME");
        rememberShopFolder(QStringLiteral("/srv/shop-b"));
        QCOMPARE(resolveShopFolder(), QStringLiteral("/srv/shop-b"));
    }

    // A data file replaced on disk under the program fails every save. The
    // window program's handler hears of it once, and later failures of the
    // same kind are not shown again; without a handler (kestrano-admin) each
    // is reported as any error is.
    void aReplacedDataFileIsToldOnce_data() {
        QTest::addColumn<bool>("handler");
        QTest::newRow("with the window program's handler") << true;
        QTest::newRow("without a handler") << false;
    }
    void aReplacedDataFileIsToldOnce() {
        QFETCH(bool, handler);
        if (TestShop::onServer()) QSKIP("A server shop's data is no file to be replaced");
        TestShop shop;
        Context& ctx = shop.context();
        // The context is given a logged-in admin user and an IDs folder before OrderService saves.
        ctx.CurrentUserID = 1;
        ctx.CurrentUserIsAdmin = true;
        ctx.IDsFolder = ctx.folder(QStringLiteral("IDs"));
        int told = 0;
        int toldNumber = 0;
        if (handler) {
            ctx.setDataFileReplacedHandler([&](const DbError& e) {
                ++told;
                toldNumber = e.number();
            });
        }
        // ID 1 and code 10 match the row anOrder builds.
        ctx.yearDb().exec(QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code) VALUES (1, 1, 'Dress', 10)"));
        OrderService orders(ctx);
        OrderEntry before = anOrder();
        // This save is made before the file is replaced, so it is the one order the file must
        // still hold at the end.
        QVERIFY(orders.SaveFields(before, true));

        // Replaced as a restore that ignored the locks would: a sound copy
        // renamed over it.
        const QString copy = shop.yearFile() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(shop.yearFile(), copy));
        // std::rename puts the copy at the year file's path in place of the file, rather than
        // writing into it; 0 means the rename succeeded.
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                             QFile::encodeName(shop.yearFile()).constData()),
                 0);
        // Two failed saves let the test tell one notice in all from one per failure.
        for (int i = 0; i < 2; ++i) {
            OrderEntry after = anOrder();
            QVERIFY(!orders.SaveFields(after, true));
        }
        if (handler) {
            QCOMPARE(told, 1);
            QCOMPARE(toldNumber, DbError::FileReplaced);
            QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
            QVERIFY(dataFileReplacedMessage(DbError(DbError::FileReplaced, QStringLiteral("x")))
                        .contains(QStringLiteral("start it again")));
        } else {
            // Without a handler both failures are reported, each naming the code, the year file's
            // path and the word replaced.
            QCOMPARE(shop.errors().shown.size(), 2);
            for (const QString& shown : shop.errors().shown) {
                QVERIFY2(shown.contains(QStringLiteral("(1032)")) &&
                             shown.contains(shop.yearFile()) &&
                             shown.contains(QStringLiteral("replaced")),
                         qPrintable(shown));
            }
        }
        // Nothing was lost without a word: the file in its place holds what it held.
        auto year = Database::open(shop.yearFile(), TestShop::kDbPassword);
        QCOMPARE(year->scalar(QStringLiteral("SELECT count(*) FROM Dress_Order")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestContext)
#include "tst_context.moc"
