// Drives kestrano-admin as a shop's owner would, through its command line.
#include "core/context.h"
#include "core/start_check.h"
#include "maintenance/shop_details.h"
#include "maintenance/shop_key.h"
#include "maintenance/shop_setup.h"
#include "rental/bill.h"
#include "rental/bill_print.h"
#include "store/database.h"
#include "store/passwords.h"

#include "rental/bill_fixture.h"
#include "support/admin_process.h"
#include "support/pdf_text.h"
#include "support/refused_rows.h"
#include "support/worker_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrano;
using test::ShopWorker;

namespace {

// The outcome of one kestrano-admin run: its exit code, and what it wrote to standard output and
// standard error, as text.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; the tests compare these bytes before and after a command.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Item names in ID order, so two snapshots of one year file compare entry by entry.
QStringList itemNames(Database& year) {
    QStringList names;
    const RecordSet rs = year.query(QStringLiteral("SELECT Name FROM Master ORDER BY ID"));
    for (int r = 0; r < rs.recordCount(); ++r) names << rs.value(r, 0).toString();
    return names;
}

}  // namespace

// Each test function and each data row gets a fresh temporary home from init(). Every admin run
// uses that home and m_configHome as its settings folder, unless makeConfigUnwritable has pointed
// m_configHome somewhere that cannot be made.
class TestAdmin : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // The settings folder handed to every admin run; privateIni() is derived from it.
    QString m_configHome;
    // The default shop folder under the temporary home; it does not exist until an init or
    // makeShopElsewhere creates it.
    QString shop() const { return m_home->filePath(QStringLiteral("shop")); }

    // A configuration folder that cannot be created, not even by root: its
    // path goes through a regular file.
    void makeConfigUnwritable() {
        // Opening for writing creates an empty regular file. A folder path below it can then never
        // be created, which is why the fail message in each test names this path.
        QFile blocker(m_home->filePath(QStringLiteral("afile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_configHome = blocker.fileName() + QStringLiteral("/config");
    }

    Run admin(const QStringList& args, const QByteArray& input = {},
              const QByteArray& dbPasswordOverride = {}) {
        // Runs the command as the test's own user, with this test's home and settings folder.
        return adminAs(m_home->path(), m_configHome, args, input, dbPasswordOverride);
    }

    // As another user of this computer would run it: another home, other settings.
    Run adminAs(const QString& home, const QString& configHome, const QStringList& args,
                const QByteArray& input = {}, const QByteArray& dbPasswordOverride = {}) {
        // A Wednesday of the shops' year 2024-25.
        test::AdminEnvironment environment =
            test::AdminEnvironment(home).settingsIn(configHome).onDay(QStringLiteral("2024-10-16"));
        // An empty override adds nothing, so the program must find the database password itself;
        // the row named KESTRANO_DB_PASSWORD in the init tests passes its password this way.
        if (!dbPasswordOverride.isEmpty())
            environment.withDbPassword(QString::fromUtf8(dbPasswordOverride));
        const test::AdminRun run = test::runAdmin(environment, args, input, 120000);
        // Standard output goes through outText; standard error is taken as the run recorded it.
        return {run.exitCode, run.outText(), run.err};
    }

    // Both storeDbPassword and storeEarlierDbPassword write this path, so they follow any
    // redirection made by makeConfigUnwritable.
    QString privateIni() const { return m_configHome + QStringLiteral("/KESTRANO/private.ini"); }

    // The identifier a shop folder holds, as a reader of the file sees it.
    static QString shopIdOf(const QString& folder) {
        // Trimmed so a trailing newline is not part of the identifier; the result is empty when
        // the folder has no ShopID.txt.
        return QString::fromUtf8(fileBytes(folder + QStringLiteral("/ShopID.txt"))).trimmed();
    }

    // Keeps a password for the shop in a folder, as key --set does.
    void storeDbPassword(const QString& password, const QString& folder = {}) {
        // A shop without an identifier file cannot have a password kept for it; the QVERIFY then
        // ends this helper and fails the test.
        const QString id = shopIdOf(folder.isEmpty() ? shop() : folder);
        QVERIFY(!id.isEmpty());
        // QSettings does not create missing folders on its own terms here, so the folder is made
        // first to let the value be written.
        QDir().mkpath(m_configHome + QStringLiteral("/KESTRANO"));
        QSettings s(privateIni(), QSettings::IniFormat);
        // Passwords are kept per shop identifier, not per folder path, which is why a moved shop
        // still finds its own.
        s.setValue(QStringLiteral("Shops/%1/Password").arg(id), password);
    }

    // The one password earlier versions kept for whichever shop was set last.
    void storeEarlierDbPassword(const QString& password) {
        QDir().mkpath(m_configHome + QStringLiteral("/KESTRANO"));
        QSettings s(privateIni(), QSettings::IniFormat);
        // An empty argument deletes the single key, so it can be removed after use rather than
        // stored as an empty password.
        if (password.isEmpty()) {
            s.remove(QStringLiteral("Database/Password"));
        } else {
            s.setValue(QStringLiteral("Database/Password"), password);
        }
    }

    // A shop made here, as if brought from another computer: its password is
    // not set in this test's settings.
    void makeShopElsewhere(const QString& dbPassword, const QString& folder = {}) {
        // Creates the shop inside the test process without touching the test's settings folder, so
        // the admin program holds no password for it and must be told it with key --set.
        ShopSetup setup;
        setup.folder = folder.isEmpty() ? shop() : folder;
        setup.openingYear = 2024;
        setup.databasePassword = dbPassword;
        setup.adminPassword = QStringLiteral("pw");
        createShop(setup);
    }

    // The password kept for the shop in a folder, found by its identifier.
    QString storedDbPassword(const QString& folder = {}) {
        // Returns empty when the folder has no identifier, and also when nothing is kept under
        // that identifier. It reads the default config folder under the home, which matches
        // m_configHome unless that was redirected.
        const QString id = shopIdOf(folder.isEmpty() ? shop() : folder);
        if (id.isEmpty()) return {};
        QSettings s(m_home->filePath(QStringLiteral("config/KESTRANO/private.ini")),
                    QSettings::IniFormat);
        return s.value(QStringLiteral("Shops/%1/Password").arg(id)).toString();
    }

    // One child group per shop identifier that has a kept password; the tests count these to show
    // nothing extra was stored.
    QStringList keptShops() {
        QSettings s(m_home->filePath(QStringLiteral("config/KESTRANO/private.ini")),
                    QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Shops"));
        return s.childGroups();
    }

    // What the window program's start-up does with the settings the commands
    // kept: the password it finds for the shop, and what it says of it.
    QString startUpProblem(const QString& folder, QString* password = nullptr) {
        // Points this process's user-scope INI settings at the same folder the admin runs used, so
        // databasePasswordFor reads what those commands kept.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_configHome);
        const ShopPassword found = databasePasswordFor(folder);
        if (password) *password = found.password;
        RecordingErrorReporter errors;
        // The context opens the shop with the password found, as the window program would. The
        // files are closed before returning so later admin runs are not blocked by this process.
        Context ctx(folder, found.password, &errors);
        const StartCheck check = openDataFilesAtStart(ctx);
        ctx.files.closeAll();
        return check.problem;
    }

    // The database password as its owner reads it back.
    QString shownKey(const QString& folder) {
        // Returns empty on any failure, so callers can assert the key was shown before comparing
        // it.
        const Run run = admin(
            {QStringLiteral("--folder"), folder, QStringLiteral("key"), QStringLiteral("--show")},
            "pw\n");
        return run.exitCode == 0 ? run.out.trimmed() : QString();
    }

  private slots:
    // Clears any database password from the surrounding environment so that no run picks it up by
    // accident.
    void initTestCase() { qunsetenv("KESTRANO_DB_PASSWORD"); }

    // A new temporary folder for every test function and every data row, so shops and settings
    // never leak between cases.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_configHome = m_home->filePath(QStringLiteral("config"));
    }

    // Input order: the Admin password twice, then the Staff password twice, which --demo asks for.
    void initMakesADemoShopThatCheckAccepts() {
        const Run made = admin({QStringLiteral("init"), QStringLiteral("--demo"),
                                QStringLiteral("--year"), QStringLiteral("2023"), shop()},
                               "Adm1n pass\nAdm1n pass\nstaff pass\nstaff pass\n");
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // A typed password is never echoed to standard output.
        QVERIFY(!made.out.contains(QStringLiteral("Adm1n pass")));

        // Run without --folder: it passes only if init remembered the shop it made.
        const Run checked = admin({QStringLiteral("check")});  // the shop is remembered
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
        QVERIFY(checked.out.contains(QStringLiteral("Financial year: 2023-24")));
        QVERIFY(checked.out.contains(QStringLiteral("Kestrano2023.MDB: integrity ok")));

        for (const QString& folder : shopFolderNames())
            QVERIFY2(QDir(shop()).exists(folder), qPrintable(folder));
        const QString password = storedDbPassword();
        // With no password typed or given in the environment, init generates one of at least 10
        // characters and keeps it under the shop's identifier.
        QVERIFY(password.size() >= 10);
        // The general data file on disk lacks the plain SQLite header, so it is stored encrypted
        // with the kept password.
        QVERIFY(!fileBytes(generalDataFile(shop())).contains("SQLite format 3"));

        auto general = Database::open(generalDataFile(shop()), password);
        const RecordSet users = general->query(
            QStringLiteral("SELECT Name, Password, IsAdmin FROM \"User\" ORDER BY ID"));
        // Two users in ID order: Admin first with IsAdmin 1, then the staff user with IsAdmin 0.
        // Each password is stored as a value verifyPassword accepts for the typed text.
        QCOMPARE(users.recordCount(), 2);
        QCOMPARE(users.value(0, 0).toString(), QStringLiteral("Admin"));
        QCOMPARE(users.value(0, 2).toInt(), 1);
        QVERIFY(verifyPassword(users.value(0, 1).toString(), QStringLiteral("Adm1n pass")));
        QCOMPARE(users.value(1, 2).toInt(), 0);
        QVERIFY(verifyPassword(users.value(1, 1).toString(), QStringLiteral("staff pass")));
        QCOMPARE(general->scalar(QStringLiteral("SELECT YearCode FROM FinancialYear")).toString(),
                 QStringLiteral("2023-24"));
        // A made-up shop, plainly so, with a logo.
        const ShopDetails demo = readShopDetails(*general, 1);
        QCOMPARE(demo.name, QStringLiteral("Demo Bridal Rentals"));
        QVERIFY(!QImage::fromData(demo.logo, "PNG").isNull());
        // The demo turns on automatic backup for profile 1, with backups named by Date.
        QCOMPARE(general
                     ->scalar(QStringLiteral("SELECT BackupType FROM GeneralSettings WHERE "
                                             "YourProfileID = 1 AND IsAutoBackup = 1"))
                     .toString(),
                 QStringLiteral("Date"));

        // The year file is named by the opening year given with --year; its YearCode row holds
        // that year and the next.
        auto year = Database::open(yearDataFile(shop(), 2023), password);
        QCOMPARE(
            year->scalar(QStringLiteral("SELECT OpeningYear || '/' || ClosingYear FROM YearCode"))
                .toString(),
            QStringLiteral("2023/2024"));
        const RecordSet items =
            year->query(QStringLiteral("SELECT ID, Type, Code FROM Master WHERE IsPhoto_1 = 1"));
        QVERIFY(items.recordCount() >= 20);
        // The count of all items equals the count with IsPhoto_1 set, so every demo item has a
        // first photo.
        QCOMPARE(year->scalar(QStringLiteral("SELECT count(*) FROM Master")).toInt(),
                 items.recordCount());
        // Dresses and jewellery are both present, in separate code ranges.
        QVERIFY(
            year
                ->scalar(QStringLiteral(
                    "SELECT count(*) FROM Master WHERE Type = 'Dress' AND Code BETWEEN 1 AND 5000"))
                .toInt() > 0);
        QVERIFY(year->scalar(QStringLiteral("SELECT count(*) FROM Master WHERE Type = 'Jewellery' "
                                            "AND Code BETWEEN 5001 AND 9999"))
                    .toInt() > 0);
        // Every item's first photo lies under Photos/, named by its ID with the _1 suffix.
        for (int r = 0; r < items.recordCount(); ++r) {
            const QString photo = QDir(shop()).filePath(
                QStringLiteral("Photos/%1_1.jpg").arg(items.value(r, 0).toInt()));
            QVERIFY2(fileBytes(photo).startsWith("\xff\xd8"), qPrintable(photo));  // a JPEG
        }

        // Browse in the item window opens on samples/: a few pictures to pick from.
        const QDir samples(shop() + QStringLiteral("/samples"));
        // Between four and six sample pictures, each at least 100 pixels on both sides.
        const QStringList pictures = samples.entryList({QStringLiteral("*.jpg")}, QDir::Files);
        QVERIFY2(pictures.size() >= 4 && pictures.size() <= 6,
                 qPrintable(pictures.join(QLatin1Char(' '))));
        for (const QString& name : pictures) {
            const QImage picture(samples.filePath(name));
            QVERIFY2(!picture.isNull(), qPrintable(name));
            QVERIFY(picture.width() >= 100 && picture.height() >= 100);
        }
    }

    // A second init on the same shop exits with 3, says the shop already exists and leaves the
    // general file byte for byte as it was.
    void initRefusesAnExistingShopAndTouchesNothing() {
        QVERIFY(admin({QStringLiteral("init"), shop()}, "first\nfirst\n").exitCode == 0);
        const QByteArray before = fileBytes(generalDataFile(shop()));
        const Run again = admin({QStringLiteral("init"), shop()}, "second\nsecond\n");
        QCOMPARE(again.exitCode, 3);
        QVERIFY(again.err.contains(QStringLiteral("already exists")));
        QCOMPARE(fileBytes(generalDataFile(shop())), before);

        // A folder with anything else in it is refused too.
        const QString other = m_home->filePath(QStringLiteral("busy"));
        QDir().mkpath(other);
        // Opening for writing creates an empty notes.txt, and the temporary QFile closes it at the
        // end of the statement.
        QFile(other + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
        // A folder that holds any other file is refused with the same code, and no Data folder is
        // created in it.
        QCOMPARE(admin({QStringLiteral("init"), other}, "pw\npw\n").exitCode, 3);
        QVERIFY(!QDir(other).exists(QStringLiteral("Data")));
    }

    void initWithoutAPasswordCreatesNothing() {
        // An empty password line and no input at all both exit with 6 and leave no shop folder
        // behind.
        const Run run = admin({QStringLiteral("init"), shop()}, "\n");
        QCOMPARE(run.exitCode, 6);
        QVERIFY(!QDir(shop()).exists());
        QCOMPARE(admin({QStringLiteral("init"), shop()}, QByteArray()).exitCode, 6);
        QVERIFY(!QDir(shop()).exists());
    }

    // Every new password comes twice, from a pipe as well as from a terminal.
    void newPasswordsAreReadTwice_data() {
        // Input order: the database password twice when --ask-db-password is given, then the Admin
        // password twice, then the Staff password twice with --demo. A plain init asks only for
        // Admin.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("complaint");
        const QString init = QStringLiteral("init");
        const QString demo = QStringLiteral("--demo");
        const QString askDb = QStringLiteral("--ask-db-password");
        QTest::newRow("demo") << QStringList{init, demo} << QByteArray("A\nA\nS\nS\n") << 0
                              << QString();
        QTest::newRow("demo, typed database password")
            << QStringList{init, demo, askDb} << QByteArray("D\nD\nA\nA\nS\nS\n") << 0 << QString();
        QTest::newRow("Admin repeat differs")
            << QStringList{init} << QByteArray("A\nB\n") << 6 << QStringLiteral("differ");
        QTest::newRow("Admin not repeated")
            << QStringList{init} << QByteArray("A\n") << 6 << QStringLiteral("not repeated");
        QTest::newRow("Staff repeat differs")
            << QStringList{init, demo} << QByteArray("A\nA\nS\nT\n") << 6
            << QStringLiteral("differ");
        QTest::newRow("Staff not repeated") << QStringList{init, demo} << QByteArray("A\nA\nS\n")
                                            << 6 << QStringLiteral("not repeated");
        QTest::newRow("database password repeat differs")
            << QStringList{init, askDb} << QByteArray("D\nE\nA\nA\n") << 6
            << QStringLiteral("differ");
    }
    void newPasswordsAreReadTwice() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, complaint);
        // QFETCH gave a local copy, so appending the shop folder here does not change the data
        // table.
        const Run run = admin(args << shop(), input);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        // A refused password leaves neither a shop folder nor a kept password.
        if (exitCode != 0) {
            QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
            QVERIFY(!QFileInfo::exists(shop()));
            QCOMPARE(keptShops(), QStringList());
            return;
        }
        const QString dbPassword = storedDbPassword();
        // A typed database password is kept exactly as typed.
        if (args.contains(QStringLiteral("--ask-db-password"))) {
            QCOMPARE(dbPassword, QStringLiteral("D"));
        }
        auto general = Database::open(generalDataFile(shop()), dbPassword);
        const RecordSet users =
            general->query(QStringLiteral("SELECT Name, Password FROM \"User\" ORDER BY ID"));
        QCOMPARE(users.recordCount(), 2);
        QCOMPARE(users.value(1, 0).toString(), QStringLiteral("Staff"));
        QVERIFY(verifyPassword(users.value(0, 1).toString(), QStringLiteral("A")));
        QVERIFY(verifyPassword(users.value(1, 1).toString(), QStringLiteral("S")));
    }

    // The database password must never be lost: when the settings file cannot
    // be written nothing is created and nothing is claimed.
    void anUnwritableSettingsFileStopsTheCommand_data() {
        // login-prefill is included because it writes the same settings file even though it makes
        // no shop.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("init") << QStringList{QStringLiteral("init")} << QByteArray("pw\npw\n");
        QTest::newRow("init, typed database password")
            << QStringList{QStringLiteral("init"), QStringLiteral("--ask-db-password")}
            << QByteArray("db\ndb\npw\npw\n");
        QTest::newRow("init --demo")
            << QStringList{QStringLiteral("init"), QStringLiteral("--demo")}
            << QByteArray("pw\npw\nst\nst\n");
        QTest::newRow("login-prefill")
            << QStringList{QStringLiteral("login-prefill"), QStringLiteral("Staff"),
                           QStringLiteral("--machine"), QStringLiteral("TILL")}
            << QByteArray();
        QTest::newRow("login-prefill --clear")
            << QStringList{QStringLiteral("login-prefill"), QStringLiteral("--clear")}
            << QByteArray();
    }
    // Every row must exit with 10, name the settings file in the error, print nothing on standard
    // output and create no shop folder.
    void anUnwritableSettingsFileStopsTheCommand() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        makeConfigUnwritable();
        // Only init takes the shop folder as an argument; login-prefill works on settings alone.
        if (args.first() == QStringLiteral("init")) args << shop();
        const Run run = admin(args, input);
        QCOMPARE(run.exitCode, 10);
        QVERIFY2(run.err.contains(m_configHome + QStringLiteral("/KESTRANO/private.ini")),
                 qPrintable(run.err));
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QVERIFY(!QFileInfo::exists(shop()));
    }

    // told is how often the output names the key --show command; a password taken from the
    // environment is neither kept nor pointed to.
    void initTellsHowToShowTheDatabasePassword_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("told");
        QTest::newRow("generated") << QStringLiteral("generated") << 1;
        QTest::newRow("typed") << QStringLiteral("typed") << 1;
        // Another shop's password is never reused: the new shop gets its own.
        QTest::newRow("earlier single password set") << QStringLiteral("stored") << 1;
        QTest::newRow("KESTRANO_DB_PASSWORD") << QStringLiteral("environment") << 0;
    }
    void initTellsHowToShowTheDatabasePassword() {
        QFETCH(QString, source);
        QFETCH(int, told);
        QStringList args{QStringLiteral("init"), shop()};
        QByteArray input = "pw\npw\n";
        QByteArray fromEnv;
        if (source == QStringLiteral("typed")) {
            args << QStringLiteral("--ask-db-password");
            // The database password lines are read before the Admin ones.
            input.prepend("db-pw\ndb-pw\n");
        } else if (source == QStringLiteral("stored")) {
            // A single password from the older layout is set, but the new shop must still get a
            // password of its own.
            storeEarlierDbPassword(QStringLiteral("kept-before"));
        } else if (source == QStringLiteral("environment")) {
            fromEnv = "from-env";
        }
        const Run run = admin(args, input, fromEnv);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.count(QStringLiteral("kestrano-admin key --show")), told);
        QVERIFY(!shopIdOf(shop()).isEmpty());
        if (source == QStringLiteral("environment")) {
            // With the password from the environment, nothing is kept in the settings.
            QCOMPARE(keptShops(), QStringList());
            return;
        }
        const QString kept = storedDbPassword();
        // The kept password is new, not the single one stored beforehand.
        QVERIFY(!kept.isEmpty() && kept != QStringLiteral("kept-before"));
        if (source == QStringLiteral("typed")) QCOMPARE(kept, QStringLiteral("db-pw"));
        // Opening the general file with the kept password shows it is the one the shop was made
        // with.
        Database::open(generalDataFile(shop()), kept);
    }

    // Only whoever knows the Admin password sees the database password.
    void keyShowAsksForTheAdminPassword_data() {
        // Every user is renamed to adminName. ADMIN opens because the name is matched without
        // regard to case, and Owner leaves no Admin user, so it is refused with 4. An empty line
        // gives 4 and no input gives 6.
        QTest::addColumn<QString>("adminName");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("right password") << QStringLiteral("Admin") << QByteArray("pw\n") << 0;
        QTest::newRow("name in another case") << QStringLiteral("ADMIN") << QByteArray("pw\n") << 0;
        QTest::newRow("wrong password") << QStringLiteral("Admin") << QByteArray("PW\n") << 4;
        QTest::newRow("empty password") << QStringLiteral("Admin") << QByteArray("\n") << 4;
        QTest::newRow("nothing given") << QStringLiteral("Admin") << QByteArray() << 6;
        QTest::newRow("no user Admin") << QStringLiteral("Owner") << QByteArray("pw\n") << 4;
    }
    void keyShowAsksForTheAdminPassword() {
        QFETCH(QString, adminName);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QVERIFY(admin({QStringLiteral("init"), shop()}, "pw\npw\n").exitCode == 0);
        const QString password = storedDbPassword();
        // No WHERE clause, so every user gets the name, including the staff user.
        Database::open(generalDataFile(shop()), password)
            ->exec(QStringLiteral("UPDATE \"User\" SET Name = ?"), {adminName});
        const Run run = admin({QStringLiteral("key"), QStringLiteral("--show")}, input);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        if (exitCode == 0) {
            // On success standard output holds the database password alone.
            QCOMPARE(run.out.trimmed(), password);
        } else {
            // When refused, the password appears in neither stream.
            QVERIFY(!run.out.contains(password));
            QVERIFY(!run.err.contains(password));
        }
    }

    void keySetKeepsAPasswordThatOpensTheShop() {
        makeShopElsewhere(QStringLiteral("shop-key"));
        const QStringList keySet{QStringLiteral("--folder"), shop(), QStringLiteral("key"),
                                 QStringLiteral("--set")};
        // The wording the program's start-up gives when the password is missing.
        const Run missing = admin({QStringLiteral("--folder"), shop(), QStringLiteral("check")});
        // A shop with no kept password makes check exit with 5 and point to key --set.
        QCOMPARE(missing.exitCode, 5);
        QVERIFY2(missing.err.contains(QStringLiteral("kestrano-admin key --set")),
                 qPrintable(missing.err));

        // key --set keeps the password only after it has opened the shop; the typed text is not
        // echoed.
        const Run set = admin(keySet, "shop-key\nshop-key\n");
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(storedDbPassword(), QStringLiteral("shop-key"));
        QVERIFY(!set.out.contains(QStringLiteral("shop-key")));
        const Run checked = admin({QStringLiteral("--folder"), shop(), QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
        const Run shown = admin(
            {QStringLiteral("--folder"), shop(), QStringLiteral("key"), QStringLiteral("--show")},
            "pw\n");
        QCOMPARE(shown.out.trimmed(), QStringLiteral("shop-key"));

        // A wrong one set on this computer is replaced the same way.
        storeDbPassword(QStringLiteral("wrong"));
        // A wrong kept password fails key --show with 5 and the same pointer to key --set. A
        // second key --set then replaces it.
        const Run wrong = admin(
            {QStringLiteral("--folder"), shop(), QStringLiteral("key"), QStringLiteral("--show")},
            "pw\n");
        QCOMPARE(wrong.exitCode, 5);
        QVERIFY2(wrong.err.contains(QStringLiteral("kestrano-admin key --set")),
                 qPrintable(wrong.err));
        QCOMPARE(admin(keySet, "shop-key\nshop-key\n").exitCode, 0);
        QCOMPARE(storedDbPassword(), QStringLiteral("shop-key"));
    }

    void keySetKeepsNothingThatDoesNotOpenTheShop_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("unwritableSettings");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("complaint");
        // A password that does not open the shop exits with 5; a missing or mismatched repeat, or
        // no input, exits with 6; an unwritable settings file exits with 10. None of these prints
        // anything on standard output.
        QTest::newRow("wrong password")
            << QByteArray("nope\nnope\n") << false << 5 << QStringLiteral("does not open");
        QTest::newRow("repeat differs")
            << QByteArray("shop-key\nshop-kee\n") << false << 6 << QStringLiteral("differ");
        QTest::newRow("not repeated")
            << QByteArray("shop-key\n") << false << 6 << QStringLiteral("not repeated");
        QTest::newRow("nothing given")
            << QByteArray() << false << 6 << QStringLiteral("no password");
        QTest::newRow("settings file unwritable")
            << QByteArray("shop-key\nshop-key\n") << true << 10 << QStringLiteral("private.ini");
    }
    void keySetKeepsNothingThatDoesNotOpenTheShop() {
        QFETCH(QByteArray, input);
        QFETCH(bool, unwritableSettings);
        QFETCH(int, exitCode);
        QFETCH(QString, complaint);
        makeShopElsewhere(QStringLiteral("shop-key"));
        if (unwritableSettings) {
            makeConfigUnwritable();
        } else {
            // A known wrong password is kept first so the test can show that a refused key --set
            // leaves it in place.
            storeDbPassword(QStringLiteral("wrong"));
        }
        const Run run = admin(
            {QStringLiteral("--folder"), shop(), QStringLiteral("key"), QStringLiteral("--set")},
            input);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        // Skipped for the unwritable case, where the kept password cannot be read back.
        if (!unwritableSettings) QCOMPARE(storedDbPassword(), QStringLiteral("wrong"));
    }

    // Keeping one shop's password leaves every other shop's as it was: each
    // command and the window program's start-up use the one kept for the shop.
    void eachShopKeepsItsOwnPassword_data() {
        QTest::addColumn<bool>("secondMadeHere");
        QTest::newRow("second shop made by init") << true;
        QTest::newRow("second shop brought from another computer") << false;
    }
    // Shop A is always made by init. Shop B is made by init or brought in without a kept password,
    // and key --set is then run for B in both rows.
    void eachShopKeepsItsOwnPassword() {
        QFETCH(bool, secondMadeHere);
        const QString a = m_home->filePath(QStringLiteral("shop-a"));
        const QString b = m_home->filePath(QStringLiteral("shop-b"));
        QVERIFY(admin({QStringLiteral("init"), a}, "pw\npw\n").exitCode == 0);
        const QString aKey = shownKey(a);
        QVERIFY(!aKey.isEmpty());
        QString bKey = QStringLiteral("b's own key");
        if (secondMadeHere) {
            QVERIFY(admin({QStringLiteral("init"), b}, "pw\npw\n").exitCode == 0);
            bKey = shownKey(b);
            QVERIFY(!bKey.isEmpty());
        } else {
            makeShopElsewhere(bKey, b);
        }
        // Two shops made on one computer must not share a database password.
        QVERIFY2(bKey != aKey, "a new shop took another shop's password");

        const Run set =
            admin({QStringLiteral("--folder"), b, QStringLiteral("key"), QStringLiteral("--set")},
                  (bKey + u'\n' + bKey + u'\n').toUtf8());
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));

        // For each shop, check, key --show and the window start-up all find that shop's own
        // password.
        for (const auto& [folder, key] : {std::pair{a, aKey}, std::pair{b, bKey}}) {
            const Run checked =
                admin({QStringLiteral("--folder"), folder, QStringLiteral("check")});
            QVERIFY2(checked.exitCode == 0, qPrintable(folder + u' ' + checked.out + checked.err));
            QCOMPARE(shownKey(folder), key);
            QString found;
            const QString problem = startUpProblem(folder, &found);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(found, key);
        }
        // One kept group per shop, and the settings file must have no group or other permission
        // bits set.
        QCOMPARE(keptShops().size(), 2);
        QCOMPARE(QFile::permissions(privateIni()) &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // The single password earlier versions kept still opens the shop it
    // belongs to, which then keeps it as its own; any other shop it does not
    // open, and that shop is told to set its own.
    void anEarlierKeptPasswordOpensOnlyItsOwnShop_data() {
        // Each row opens the shops a different way: with check, with key --show, or as the window
        // program's start-up does.
        QTest::addColumn<QString>("by");
        QTest::newRow("check") << QStringLiteral("check");
        QTest::newRow("key --show") << QStringLiteral("key --show");
        QTest::newRow("start-up") << QStringLiteral("start-up");
    }
    void anEarlierKeptPasswordOpensOnlyItsOwnShop() {
        QFETCH(QString, by);
        const QString a = m_home->filePath(QStringLiteral("shop-a"));
        const QString b = m_home->filePath(QStringLiteral("shop-b"));
        // Both shops lose their identifier file; the single kept password opens A only.
        makeShopElsewhere(QStringLiteral("old-a"), a);
        makeShopElsewhere(QStringLiteral("old-b"), b);
        // Made by an older version: no identifier.
        QVERIFY(QFile::remove(shopIdFilePath(a)));
        QVERIFY(QFile::remove(shopIdFilePath(b)));
        storeEarlierDbPassword(QStringLiteral("old-a"));

        // Whether the shop opened, and what its owner was told.
        const auto open = [&](const QString& folder, QString* told) {
            if (by == QStringLiteral("start-up")) {
                *told = startUpProblem(folder);
                return told->isEmpty();
            }
            const Run run =
                by == QStringLiteral("check")
                    ? admin({QStringLiteral("--folder"), folder, QStringLiteral("check")})
                    : admin({QStringLiteral("--folder"), folder, QStringLiteral("key"),
                             QStringLiteral("--show")},
                            "pw\n");
            *told = run.out + run.err;
            if (by == QStringLiteral("key --show") && run.exitCode == 0)
                return run.out.trimmed() == QStringLiteral("old-a");
            return run.exitCode == 0;
        };

        QString told;
        QVERIFY2(open(a, &told), qPrintable(told));
        // Opening A with the single password gives it an identifier and keeps that password under
        // it.
        QVERIFY(!shopIdOf(a).isEmpty());
        QCOMPARE(storedDbPassword(a), QStringLiteral("old-a"));

        QVERIFY2(!open(b, &told), qPrintable(told));
        // check words a failure as a wrong database password; the other two say it does not open
        // and point to key --set.
        if (by == QStringLiteral("check")) {
            QVERIFY2(told.contains(QStringLiteral("wrong database password")), qPrintable(told));
        } else {
            QVERIFY2(told.contains(QStringLiteral("does not open")) &&
                         told.contains(QStringLiteral("kestrano-admin key --set")),
                     qPrintable(told));
        }
        // B stays without an identifier, and A's is the only group kept.
        QVERIFY(!QFile::exists(shopIdFilePath(b)));
        QCOMPARE(keptShops(), QStringList{shopIdOf(a)});

        // From now on A's password is its own, with the earlier one gone.
        storeEarlierDbPassword({});
        // With the single key gone, A opens through its own kept password, while check on B exits
        // with 5.
        QVERIFY2(open(a, &told), qPrintable(told));
        QCOMPARE(admin({QStringLiteral("--folder"), b, QStringLiteral("check")}).exitCode, 5);
    }

    // The identifier goes with the folder: moved, the shop still opens.
    void aMovedShopFindsItsPasswordByItsIdentifier() {
        // A second shop is made too, so the lookup must pick by identifier rather than by there
        // being a single kept password.
        QVERIFY(admin({QStringLiteral("init"), shop()}, "pw\npw\n").exitCode == 0);
        const QString key = shownKey(shop());
        const QString other = m_home->filePath(QStringLiteral("other"));
        QVERIFY(admin({QStringLiteral("init"), other}, "pw\npw\n").exitCode == 0);
        const QString moved = m_home->filePath(QStringLiteral("elsewhere/shop"));
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("elsewhere"))));
        // The rename carries ShopID.txt with the folder, and no kept setting names the new path.
        QVERIFY(QDir().rename(shop(), moved));

        const Run checked = admin({QStringLiteral("--folder"), moved, QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
        QCOMPARE(shownKey(moved), key);
        QString found;
        const QString problem = startUpProblem(moved, &found);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(found, key);
        QCOMPARE(keptShops().size(), 2);
    }

    void checkFindsAWrongPasswordAMissingOrADamagedFile() {
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        // The override password stands in for the kept one, so check must report a wrong database
        // password and exit non-zero.
        const Run wrong = admin({QStringLiteral("check")}, {}, "not-the-password");
        QVERIFY(wrong.exitCode != 0);
        QVERIFY(wrong.out.contains(QStringLiteral("wrong database password")));

        const QString yearFile = yearDataFile(shop(), 2024);
        QVERIFY(QFile::exists(yearFile));
        {
            // Bytes inside the year file are overwritten without shortening it, and check must
            // then fail.
            QFile f(yearFile);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(2048);
            f.write(QByteArray(8192, '\x11'));
        }
        QVERIFY(admin({QStringLiteral("check")}).exitCode != 0);
        QVERIFY(QFile::remove(yearFile));
        // With the file gone, check says File not found and does not create a new one.
        const Run missing = admin({QStringLiteral("check")});
        QVERIFY(missing.exitCode != 0);
        QVERIFY(missing.out.contains(QStringLiteral("File not found")));
        QVERIFY(!QFile::exists(yearFile));
    }

    void loginPrefillKeepsANameNeverAPassword() {
        // Each --machine adds a name, kept in the case it was given; the user name is kept, and
        // the password is not.
        QCOMPARE(admin({QStringLiteral("login-prefill"), QStringLiteral("Staff"),
                        QStringLiteral("--machine"), QStringLiteral("COUNTER-1"),
                        QStringLiteral("--machine"), QStringLiteral("counter-2")})
                     .exitCode,
                 0);
        QSettings s(m_home->filePath(QStringLiteral("config/KESTRANO/private.ini")),
                    QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Login/LoginPrefillUserName")).toString(),
                 QStringLiteral("Staff"));
        QCOMPARE(s.value(QStringLiteral("Login/LoginPrefillMachines")).toStringList(),
                 (QStringList{QStringLiteral("COUNTER-1"), QStringLiteral("counter-2")}));
        // A user name without --machine is refused with 6.
        QCOMPARE(admin({QStringLiteral("login-prefill"), QStringLiteral("Staff")}).exitCode, 6);
        QCOMPARE(admin({QStringLiteral("login-prefill"), QStringLiteral("--clear")}).exitCode, 0);
        // sync re-reads the file the admin process changed, since this QSettings object was made
        // before --clear.
        s.sync();
        QVERIFY(s.value(QStringLiteral("Login/LoginPrefillUserName")).toString().isEmpty());
    }

    void passwdSetsAUsersPassword() {
        QVERIFY(admin({QStringLiteral("init"), shop()}, "old pw\nold pw\n").exitCode == 0);
        // The user name matches without regard to case.
        QCOMPARE(
            admin({QStringLiteral("passwd"), QStringLiteral("ADMIN")}, "new pw\nnew pw\n").exitCode,
            0);
        auto general = Database::open(generalDataFile(shop()), storedDbPassword());
        const QString hash =
            general->scalar(QStringLiteral("SELECT Password FROM \"User\"")).toString();
        QVERIFY(verifyPassword(hash, QStringLiteral("new pw")));
        QVERIFY(!verifyPassword(hash, QStringLiteral("old pw")));

        // An unknown user gives 4, and an empty or mismatched password gives 6; after all three
        // the stored hash still accepts the new password.
        QCOMPARE(admin({QStringLiteral("passwd"), QStringLiteral("nobody")}, "x\n").exitCode, 4);
        QCOMPARE(admin({QStringLiteral("passwd"), QStringLiteral("Admin")}, "\n").exitCode, 6);
        QCOMPARE(admin({QStringLiteral("passwd"), QStringLiteral("Admin")}, "one\ntwo\n").exitCode,
                 6);
        QVERIFY(verifyPassword(
            general->scalar(QStringLiteral("SELECT Password FROM \"User\"")).toString(),
            QStringLiteral("new pw")));
    }

    void passwdReportsAPasswordThatWasNotChanged() {
        QVERIFY(admin({QStringLiteral("init"), shop()}, "old pw\nold pw\n").exitCode == 0);
        auto general = Database::open(generalDataFile(shop()), storedDbPassword());
        // The user is found, yet the update changes no row.
        test::refuseRows(*general, QStringLiteral("keep_user"), QStringLiteral("BEFORE UPDATE"),
                         QStringLiteral("User"), {}, {}, true);
        const Run run =
            admin({QStringLiteral("passwd"), QStringLiteral("Admin")}, "new pw\nnew pw\n");
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.err.contains(QStringLiteral("not changed")), qPrintable(run.err));
        QVERIFY2(!run.out.contains(QStringLiteral("changed")), qPrintable(run.out));
        QVERIFY(verifyPassword(
            general->scalar(QStringLiteral("SELECT Password FROM \"User\"")).toString(),
            QStringLiteral("old pw")));
    }

    // Covers the backup naming, the refusal to overwrite, the refusal to restore over a live file
    // without --overwrite, and a restore that keeps the replaced file under Backup.
    void backupAndRestoreRoundTrip() {
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString yearFile = yearDataFile(shop(), 2024);
        QStringList saved;
        {
            auto year = Database::open(yearFile, storedDbPassword());
            for (int i = 1; i <= 5; ++i) {
                year->exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, "
                                          "Name) VALUES (1, ?, 'Dress', ?, ?)"),
                           {i, i, QStringLiteral("Gown %1").arg(i)});
            }
            saved = itemNames(*year);
        }

        const QString copy = m_home->filePath(QStringLiteral("first"));
        // The name given gets the .KBK extension added, and the backup is a byte copy of the year
        // file.
        const Run made = admin({QStringLiteral("backup"), copy});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        QCOMPARE(fileBytes(copy + QStringLiteral(".KBK")), fileBytes(yearFile));
        const Run again = admin({QStringLiteral("backup"), copy});
        // A second backup to an existing name exits with 7 unless --overwrite is given.
        QCOMPARE(again.exitCode, 7);
        QVERIFY(again.err.contains(QStringLiteral("already exists")));
        QCOMPARE(admin({QStringLiteral("backup"), copy, QStringLiteral("--overwrite")}).exitCode,
                 0);

        // Without a name: today's weekday, in English, in Backup/.
        QCOMPARE(admin({QStringLiteral("backup")}).exitCode, 0);
        const QStringList named = QDir(shop() + QStringLiteral("/Backup")).entryList(QDir::Files);
        QCOMPARE(named, QStringList{QStringLiteral("Wednesday.KBK")});

        {
            auto year = Database::open(yearFile, storedDbPassword());
            year->exec(QStringLiteral("DELETE FROM Master WHERE ID > 2"));
        }
        const QByteArray changed = fileBytes(yearFile);
        // Without --overwrite the restore exits with 7, names the financial year in its output and
        // leaves the changed file as it is.
        const Run refused = admin({QStringLiteral("restore"), copy + QStringLiteral(".KBK")});
        QCOMPARE(refused.exitCode, 7);
        QVERIFY(refused.out.contains(QStringLiteral("financial year 2024-2025")));
        QCOMPARE(fileBytes(yearFile), changed);

        const Run restored = admin({QStringLiteral("restore"), copy + QStringLiteral(".KBK"),
                                    QStringLiteral("--overwrite")});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
        auto year = Database::open(yearFile, storedDbPassword());
        // After the restore, the five items saved before the backup are back.
        QCOMPARE(itemNames(*year), saved);
        const QStringList kept =
            QDir(shop() + QStringLiteral("/Backup"))
                .entryList({QStringLiteral("Kestrano2024_BeforeRestore_*.KBK")});
        // The file the restore replaced is kept once under a BeforeRestore name, byte for byte.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(shop() + QStringLiteral("/Backup/") + kept.first()), changed);
    }

    // Four files that must not be restored: one made with another password, one whose OpeningYear
    // is not a year, one with a damaged tail, and one that does not exist.
    void restoreRefusesAnInvalidFileAndTouchesNothing() {
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString password = storedDbPassword();
        const QString wrongPassword = m_home->filePath(QStringLiteral("other.KBK"));
        createYearDataFile(wrongPassword, QStringLiteral("another password"), 2024);
        const QString notAYear = m_home->filePath(QStringLiteral("odd.KBK"));
        createYearDataFile(notAYear, password, 2024);
        Database::open(notAYear, password)
            ->exec(QStringLiteral("UPDATE YearCode SET OpeningYear = '../../x'"));
        const QString damaged = m_home->filePath(QStringLiteral("damaged.KBK"));
        QVERIFY(QFile::copy(yearDataFile(shop(), 2024), damaged));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() - 3000);
            f.write(QByteArray(2000, '\x11'));
        }

        const QString dataFolder = shop() + QStringLiteral("/Data");
        const QStringList before = QDir(dataFolder).entryList(QDir::Files);
        const QByteArray live = fileBytes(yearDataFile(shop(), 2024));
        // Each is refused with 8 and says nothing was restored. The live year file and the list of
        // Data files stay unchanged, and no Backup copy is made.
        for (const QString& file :
             {wrongPassword, notAYear, damaged, m_home->filePath(QStringLiteral("missing.KBK"))}) {
            const Run run = admin({QStringLiteral("restore"), file, QStringLiteral("--overwrite")});
            QVERIFY2(run.exitCode == 8, qPrintable(file + QLatin1Char(' ') + run.err));
            QVERIFY2(run.err.contains(QStringLiteral("nothing was restored")), qPrintable(run.err));
            QCOMPARE(fileBytes(yearDataFile(shop(), 2024)), live);
            QCOMPARE(QDir(dataFolder).entryList(QDir::Files), before);
        }
        QVERIFY(QDir(shop() + QStringLiteral("/Backup")).isEmpty());
    }

    void versionIsTheProjects() {
        const Run run = admin({QStringLiteral("--version")});
        QCOMPARE(run.exitCode, 0);
        // The version printed comes from the KESTRANO_PROJECT_VERSION macro of the build.
        QCOMPARE(run.out.trimmed(), QStringLiteral("kestrano-admin " KESTRANO_PROJECT_VERSION));
    }

    // A lost or spoilt bill layout is written again; an edited one only when asked.
    void billTemplateWritesTheDefaultLayout() {
        QVERIFY(admin({QStringLiteral("init"), shop()}, "pw\npw\n").exitCode == 0);
        const QString layout = shop() + QStringLiteral("/Reports/Register_Bill.html");
        const QByteArray original = fileBytes(layout);
        // The default layout uses {{ placeholders.
        QVERIFY(original.contains("{{"));
        QVERIFY(QFile::remove(layout));
        const QStringList command{QStringLiteral("--folder"), shop(),
                                  QStringLiteral("bill-template")};
        // A missing layout is written again, identical to the one init made.
        QCOMPARE(admin(command).exitCode, 0);
        QCOMPARE(fileBytes(layout), original);
        {
            QFile edited(layout);
            QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
            edited.write("<p>{{customer}}</p>");
        }
        // An edited layout is kept: the command exits with 7, names --replace and leaves the file
        // untouched. With --replace it writes the default again.
        const Run refused = admin(command);
        QCOMPARE(refused.exitCode, 7);
        QVERIFY(refused.err.contains(QStringLiteral("--replace")));
        QCOMPARE(fileBytes(layout), QByteArray("<p>{{customer}}</p>"));
        QCOMPARE(admin(command + QStringList{QStringLiteral("--replace")}).exitCode, 0);
        QCOMPARE(fileBytes(layout), original);
    }

    // The details set with `shop` are what the bill written by `bill` shows,
    // read back from its PDF: the same text as the Report window's PDF of
    // the bill, values printed as text.
    void shopDetailsReachTheBillPdf() {
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString password = storedDbPassword();
        // Inserts the bill fixture's order into the year file, which the bill command prints by
        // number.
        test::BillFixture::insert(*Database::open(yearDataFile(shop(), 2024), password));
        QImage picture(300, 120, QImage::Format_RGB32);
        picture.fill(QColor(109, 31, 75));
        const QString logo = m_home->filePath(QStringLiteral("logo.jpg"));
        QVERIFY(picture.save(logo));

        // With no options, the shop command prints the details instead of changing them.
        const QStringList shopCommand{QStringLiteral("--folder"), shop(), QStringLiteral("shop")};
        const Run set = admin(
            shopCommand +
            QStringList{QStringLiteral("--name"), QStringLiteral("Lakshmi <b>Rentals</b>"),
                        QStringLiteral("--tagline"), QStringLiteral("Since 1998"),
                        QStringLiteral("--address"), QStringLiteral("4 Temple Road\nMysuru 570001"),
                        QStringLiteral("--phone"), QStringLiteral("98450 11111"),
                        QStringLiteral("--email"), QStringLiteral("owner@lakshmi.example"),
                        QStringLiteral("--tax-id"), QStringLiteral("29AAAAA0000A1Z5"),
                        QStringLiteral("--terms"), QStringLiteral("Return on time."),
                        QStringLiteral("--logo"), logo});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        const Run shown = admin(shopCommand);
        QCOMPARE(shown.exitCode, 0);
        // Markup in the name is printed as literal text. The address keeps its second line, the
        // currency shown is the rupee sign, and a JPEG logo is reported as a PNG of the same size.
        for (const char* line :
             {"Name:         Lakshmi <b>Rentals</b>", "              Mysuru 570001",
              "Currency:     \u20B9", "Logo:         PNG, 300 x 120 pixels"}) {
            QVERIFY2(shown.out.contains(QString::fromUtf8(line)), qPrintable(shown.out));
        }

        const QString file = m_home->filePath(QStringLiteral("bill.pdf"));
        const Run written =
            admin({QStringLiteral("--folder"), shop(), QStringLiteral("bill"),
                   QStringLiteral("--order"), QStringLiteral("42"), QStringLiteral("-o"), file});
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        const QByteArray pdf = fileBytes(file);
        QVERIFY(pdf.startsWith("%PDF-"));
        // The logo appears in the PDF as an image object.
        QVERIFY(pdf.contains("/Subtype /Image"));  // the logo
        const QStringList texts = test::pdfTexts(pdf);
        // A line that does not fit is wrapped onto the next.
        const QString text = texts.join(u' ').simplified();
        for (const char* shownText :
             {"Lakshmi <b>Rentals</b>", "SINCE 1998", "4 Temple Road", "Mysuru 570001",
              "Phone: 98450 11111", "E-mail: owner@lakshmi.example",
              "Tax Reg. No.: 29AAAAA0000A1Z5", "Return on time.", "For Lakshmi <b>Rentals</b>",
              "Meena Kumari", "\u20B92,500", "\u20B94,800"}) {
            QVERIFY2(text.contains(QString::fromUtf8(shownText)),
                     qPrintable(QString::fromUtf8(shownText) + QStringLiteral(" in:\n") + text));
        }
        // Once an address is set, the placeholder wording is not printed.
        QVERIFY(!text.contains(QStringLiteral("Shop address")));

        // The window's Save as PDF draws the same bill.
        RecordingErrorReporter errors;
        // The same bill is drawn inside this process, as the window does, and needs a GUI
        // application for fonts.
        Context ctx(shop(), password, &errors);
        QVERIFY(Set_Basic_Values(ctx));
        const BillResult bill = renderBill(ctx, test::BillFixture::kOrder);
        QVERIFY(bill.ok());
        // The printed-on line is dropped from both, because the admin run's day is fixed while
        // this process uses the real day.
        const auto withoutDay = [](QStringList lines) {
            lines.removeIf(
                [](const QString& l) { return l.contains(QStringLiteral("Printed on")); });
            return lines;
        };
        QCOMPARE(withoutDay(texts), withoutDay(test::pdfTexts(billPdf(bill.html, billTitle(42)))));
        QVERIFY(errors.shown.isEmpty());
    }

    void refusalsOfShopAndBillChangeNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("complaint");
        // A missing order exits with 15. An empty shop name, or a logo file that is not a picture,
        // exits with 14.
        QTest::newRow("bill of no order")
            << QStringList{QStringLiteral("bill"), QStringLiteral("--order"),
                           QStringLiteral("4711"), QStringLiteral("-o"), QStringLiteral("bill.pdf")}
            << 15 << QStringLiteral("Order 4711 is not there");
        QTest::newRow("empty shop name")
            << QStringList{QStringLiteral("shop"), QStringLiteral("--tagline"),
                           QStringLiteral("New"), QStringLiteral("--name"), QString()}
            << 14 << QStringLiteral("Enter the Shop Name. Nothing was changed.");
        QTest::newRow("logo that is no picture")
            << QStringList{QStringLiteral("shop"), QStringLiteral("--name"), QStringLiteral("New"),
                           QStringLiteral("--logo"), QStringLiteral("notes.txt")}
            << 14 << QStringLiteral("is not a picture that can be read");
    }
    void refusalsOfShopAndBillChangeNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, complaint);
        QVERIFY(admin({QStringLiteral("init"), shop()}, "pw\npw\n").exitCode == 0);
        {
            QFile notes(m_home->filePath(QStringLiteral("notes.txt")));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("not a picture");
        }
        // The .txt and .pdf arguments are placed under the temporary home so the test can check
        // that no PDF appears there.
        for (QString& arg : args) {
            if (arg.endsWith(QStringLiteral(".txt")) || arg.endsWith(QStringLiteral(".pdf")))
                arg = m_home->filePath(arg);
        }
        const Run refused = admin(QStringList{QStringLiteral("--folder"), shop()} + args);
        QCOMPARE(refused.exitCode, exitCode);
        QVERIFY2(refused.err.contains(complaint), qPrintable(refused.err));
        QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("bill.pdf"))));
        auto general = Database::open(generalDataFile(shop()), storedDbPassword());
        // The shop details are still the defaults afterwards, so a tagline given with an empty
        // name is not saved either.
        QCOMPARE(readShopDetails(*general, 1), defaultShopDetails());
    }

    // Restore and generate replace or rewrite a data file: refused while any
    // other program works on the shop, whichever user of the computer runs
    // either, and the other program's saves are all kept. Alone on the shop,
    // they go ahead.
    void restoreAndGenerateWaitForEveryOtherProgram_data() {
        // Each command is tried both by this test's user and by another user with a separate home
        // and settings.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("otherUser");
        for (const char* command : {"restore", "generate"}) {
            QTest::addRow("%s, same user", command) << QString::fromLatin1(command) << false;
            QTest::addRow("%s, another user", command) << QString::fromLatin1(command) << true;
        }
    }
    void restoreAndGenerateWaitForEveryOtherProgram() {
        QFETCH(QString, command);
        QFETCH(bool, otherUser);
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString password = storedDbPassword();
        // The backup is taken before the other program starts, so it holds no orders.
        const QString backup = m_home->filePath(QStringLiteral("b.KBK"));
        QCOMPARE(admin({QStringLiteral("backup"), backup}).exitCode, 0);
        const QStringList args =
            command == QStringLiteral("restore")
                ? QStringList{QStringLiteral("--folder"), shop(), QStringLiteral("restore"), backup,
                              QStringLiteral("--overwrite")}
                : QStringList{QStringLiteral("--folder"), shop(),
                              QStringLiteral("generate"), QStringLiteral("--items"),
                              QStringLiteral("5"),        QStringLiteral("--orders"),
                              QStringLiteral("5"),        QStringLiteral("--force")};
        QTemporaryDir otherHome;
        auto run = [&] {
            // The other user has no kept password, so the database password is passed as the
            // override.
            return otherUser ? adminAs(otherHome.path(), otherHome.filePath(QStringLiteral("cfg")),
                                       args, {}, password.toUtf8())
                             : admin(args);
        };
        const QString yearFile = yearDataFile(shop(), 2024);
        // The argument is pasted after FROM, so a table can carry a WHERE clause.
        auto count = [&](const char* table) {
            return Database::open(yearFile, password)
                ->scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table))
                .toInt();
        };

        ShopWorker other;
        // A worker holding the Work lock on the shop, started before the command runs.
        QVERIFY2(other.start(shop(), ShopWorker::Lock::Work, password),
                 qPrintable(other.firstLine() + other.errors()));
        // Waits until the worker reports two saves, so the refused command meets a program that
        // has already written.
        QVERIFY(other.waitForSaves(2));
        const Run refused = run();
        // The command exits with 9, says another program is working on the shop for any user of
        // this computer, and leaves the worker running.
        QCOMPARE(refused.exitCode, 9);
        QVERIFY2(refused.err.contains(QStringLiteral("Another program is working on the shop")) &&
                     refused.err.contains(QStringLiteral("any user of this computer")),
                 qPrintable(refused.err));
        QVERIFY(other.running());
        other.stop();
        // No BeforeRestore copy and no generated item is left behind.
        QVERIFY(QDir(shop() + QStringLiteral("/Backup")).isEmpty());
        // No item but the other program's own dresses: nothing was generated.
        QCOMPARE(count("Master WHERE Name <> 'Worker dress'"), 0);
        // Every save the other program reported done is in the data file.
        QSet<qint64> stored;
        Database::open(yearFile, password)
            ->forEachRow(QStringLiteral("SELECT ID FROM Dress_Order"), {},
                         [&](const QVector<QVariant>& row) {
                             stored.insert(row.at(0).toLongLong());
                             return true;
                         });
        QVERIFY(!other.saved().isEmpty());
        // Every order the worker reported saved is still in Dress_Order.
        for (qint64 order : other.saved())
            QVERIFY2(stored.contains(order), qPrintable(QString::number(order)));

        const Run alone = run();
        QVERIFY2(alone.exitCode == 0, qPrintable(alone.err));
        if (command == QStringLiteral("restore")) {
            // The restored backup predates the worker's orders, so none remain, and the file it
            // replaced is kept once.
            QCOMPARE(count("Dress_Order"), 0);
            QCOMPARE(QDir(shop() + QStringLiteral("/Backup"))
                         .entryList({QStringLiteral("Kestrano2024_BeforeRestore_*.KBK")})
                         .size(),
                     1);
        } else {
            // Five generated items, besides the worker's own dresses.
            QCOMPARE(count("Master WHERE Name <> 'Worker dress'"), 5);
        }
    }

    // Commands that read the shop or add to it work beside the window
    // program, and wait while something replaces the shop's data.
    void otherCommandsWorkBesideOthersButWaitForARestore_data() {
        // check, backup, report, passwd and key --show read the shop or add to it without
        // replacing a data file.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("check") << QStringList{QStringLiteral("check")} << QByteArray();
        QTest::newRow("backup") << QStringList{QStringLiteral("backup"),
                                               QStringLiteral("--overwrite")}
                                << QByteArray();
        QTest::newRow("report") << QStringList{QStringLiteral("report"),
                                               QStringLiteral("orders-accounts")}
                                << QByteArray();
        QTest::newRow("passwd") << QStringList{QStringLiteral("passwd"), QStringLiteral("Admin")}
                                << QByteArray("new pw\nnew pw\n");
        QTest::newRow("key --show")
            << QStringList{QStringLiteral("key"), QStringLiteral("--show")} << QByteArray("pw\n");
    }
    void otherCommandsWorkBesideOthersButWaitForARestore() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString password = storedDbPassword();
        {
            // The worker with the Work lock goes out of scope at the end of this block, before the
            // worker with the Exclusive lock starts.
            ShopWorker beside;
            QVERIFY2(beside.start(shop(), ShopWorker::Lock::Work, password),
                     qPrintable(beside.firstLine() + beside.errors()));
            const Run run = admin(args, input);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        ShopWorker restorer;
        QVERIFY2(restorer.start(shop(), ShopWorker::Lock::Exclusive, password),
                 qPrintable(restorer.firstLine()));
        // While the Exclusive lock is held, each of these commands exits with 9 and says the shop
        // is being replaced or rewritten.
        const Run run = admin(args, input);
        QCOMPARE(run.exitCode, 9);
        QVERIFY2(run.err.contains(QStringLiteral("is being replaced or rewritten")),
                 qPrintable(run.err));
    }

    void generateFillsAYearOnceUnlessForced() {
        QVERIFY(admin({QStringLiteral("init"), QStringLiteral("--year"), QStringLiteral("2024"),
                       shop()},
                      "pw\npw\n")
                    .exitCode == 0);
        const QString yearFile = yearDataFile(shop(), 2024);
        auto orderCount = [&] {
            auto year = Database::open(yearFile, storedDbPassword());
            return year->scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toInt();
        };
        // A small, seeded run: 40 items and 60 orders.
        const QStringList small{QStringLiteral("generate"), QStringLiteral("--items"),
                                QStringLiteral("40"),       QStringLiteral("--orders"),
                                QStringLiteral("60"),       QStringLiteral("--seed"),
                                QStringLiteral("5")};
        const Run made = admin(small);
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // The output names the financial year, the counts made and the time taken.
        QVERIFY2(made.out.contains(QStringLiteral("2024-25")), qPrintable(made.out));
        QVERIFY2(made.out.contains(QStringLiteral(": 40 items, 60 orders with ")),
                 qPrintable(made.out));
        QVERIFY(made.out.contains(QStringLiteral("Took ")));
        // No progress line where nobody watches.
        QVERIFY(!made.out.contains(QLatin1Char('\r')));
        {
            auto year = Database::open(yearFile, storedDbPassword());
            QCOMPARE(year->scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toInt(), 40);
            QCOMPARE(year->integrityCheck(), QStringLiteral("ok"));
        }
        QCOMPARE(orderCount(), 60);

        // A second run on a year that already has orders exits with 11, gives the order count and
        // names --force; the count stays at 60.
        const Run refused = admin(small);
        QCOMPARE(refused.exitCode, 11);
        QVERIFY2(refused.err.contains(QStringLiteral("already has 60 orders")) &&
                     refused.err.contains(QStringLiteral("--force")),
                 qPrintable(refused.err));
        QCOMPARE(orderCount(), 60);

        // With --force the new orders are added to the 60 already there, making 70.
        const Run added =
            admin({QStringLiteral("generate"), QStringLiteral("--items"), QStringLiteral("0"),
                   QStringLiteral("--orders"), QStringLiteral("10"), QStringLiteral("--force")});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        QVERIFY2(added.out.contains(QStringLiteral(": 0 items, 10 orders with ")),
                 qPrintable(added.out));
        QCOMPARE(orderCount(), 70);
    }
};

// A GUI application: the bill drawn here for comparison needs fonts.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
