// Backup and restore of a shop kept on a server: pg_dump's archives of the
// whole database, checked before they count, and restored all or nothing.

#include "core/data_files.h"
#include "maintenance/backup_commands.h"
#include "maintenance/server_backup.h"
#include "store/database.h"
#include "store/schema.h"

#include "support/admin_process.h"
#include "support/report_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

// Monday 10 June 2024, 9.30 in the evening.
const QDateTime kMonday(QDate(2024, 6, 10), QTime(21, 30, 0));

// The first text the Restore window shows, compared character for character in
// backupThenRestoreGivesTheDataBack; its lines are split by carriage returns and the last line is
// padded with spaces, so any change to the program's wording or spacing must be copied here
// exactly.
const QString kRestoreWarning = QStringLiteral(
    "Use this option only if current data file is corrupted/missing\r"
    "Restore will overwrite current data file with older version !\r\r"
    "                Do you wish to continue ?");

// What admin() hands back from one kestrano-admin run: its exit code, the text of its standard
// output and the text of its error output.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Gives an empty array when the file cannot be opened, which is why the tests check the earlier
// bytes are not empty before comparing them with the bytes read afterwards.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too and names are sorted, so a left-over partial or temporary file in
// the Backup folder makes the exact list comparisons fail.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every row of the shop's general data and current year, values as the store
// gives them, sorted: amounts, counts and every other value compared at once.
QStringList shopRows(const QString& folder) {
    QStringList lines;
    // Opens one data file of the folder with the test shop's password and adds a line for every
    // row of every table the schema lists for that file.
    auto add = [&](const QString& file, const std::vector<TableDef>& tables) {
        auto db = openShopData(folder, file, TestShop::kDbPassword);
        for (const TableDef& t : tables) {
            // No ORDER BY is given, so rows come in the server's order; the sort at the end of
            // shopRows makes two calls comparable.
            db->forEachRow(QStringLiteral("SELECT * FROM ") + quoteIdentifier(t.name), {},
                           [&](const QVector<QVariant>& row) {
                               QStringList values;
                               for (const QVariant& v : row) {
                                   // A missing value becomes <null>, a byte array its hex text and
                                   // anything else its string form; for example an amount of 1500
                                   // and a null note give "1500|<null>".
                                   values << (!v.isValid() ? QStringLiteral("<null>")
                                              : v.typeId() == QMetaType::QByteArray
                                                  ? QString::fromLatin1(v.toByteArray().toHex())
                                                  : v.toString());
                               }
                               // The table name leads each line, so equal rows of two different
                               // tables stay two distinct lines.
                               lines << t.name + QLatin1Char(':') + values.join(QLatin1Char('|'));
                               return true;
                           });
        }
    };
    add(generalDataFile(folder), generalTables());
    add(yearDataFile(folder, TestShop::kYear), yearTables());
    // Sorting removes the server's row order, so two snapshots are equal exactly when they hold
    // the same rows with the same values.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Later work that a restore takes back, in the general data and the year.
void changeTheShop(const TestShop& shop) {
    auto year = shop.openData(shop.yearFile());
    // Changes land in both the year and the general data, so a restore that brings back only one
    // of them leaves the row lists unequal.
    year->exec(QStringLiteral("UPDATE Dress_Order SET Total_Earnings = Total_Earnings + 1000"));
    year->exec(QStringLiteral("DELETE FROM Dress_OBR_Details WHERE ParentID = 2"));
    year->exec(
        QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount) "
                       "VALUES (1, 900, 'Dress', '900', 'Added later', 700)"));
    auto general = shop.openData(shop.generalFile());
    // Every user's password is set to the same text, a change in the general data that a restore
    // must undo.
    general->exec(QStringLiteral("UPDATE \"User\" SET Password = 'changed later'"));
}

// A copy of a file with its last bytes cut off, as an interrupted copy leaves it.
QString truncatedCopy(const QString& source, const QString& target, qint64 cut) {
    // QFile::copy does not overwrite an existing file, so any earlier target is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) return {};
    QFile f(target);
    // Shrinks the copy by cut bytes, so a 1000-byte archive with cut 100 leaves 900 bytes; an
    // empty path is returned on any failure and the callers check for it.
    if (!f.resize(f.size() - cut)) return {};
    return target;
}

}  // namespace

// Each test gets a new TestShop with the report fixture and the clock at kMonday. m_home lasts for
// the whole case, and the databases made by emptyDatabase are dropped once, after every test has
// run.
class TestServerBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Home folder for the kestrano-admin runs, and the place where
    // theAdminCommandsBackUpAndRestore makes its new shop folder.
    std::unique_ptr<QTemporaryDir> m_home;
    // Names of the databases made by emptyDatabase; restoreRefusesWhatItCannotRestore reads the
    // last one right after the call as the name of the database just made.
    QStringList m_databases;

    Context& ctx() { return m_shop->context(); }
    // Manual and automatic backups are written here, and so is the copy a restore keeps of the
    // data it replaces.
    QString backupFolder() const { return m_shop->folder() + QStringLiteral("/Backup"); }
    QStringList rows() const { return shopRows(m_shop->folder()); }

    // A connection of another program to the shop's database.
    std::unique_ptr<Database> otherConnection(const QString& applicationName) {
        // The application_name set here is what the restore's count of other connections tells
        // programs apart by, as the data rows of restoreIsRefusedWhileOthersAreConnected show.
        return Database::connect(
            m_shop->server() + QStringLiteral(" application_name='%1'").arg(applicationName), {});
    }

    QString emptyDatabase() { return test::createEmptyDatabase(QStringLiteral("kb"), m_databases); }

    // kestrano-admin, run as on another counter: none of this program's
    // connections may stay open meanwhile.
    Run admin(const QStringList& args, const QString& folder = {}) {
        // Closing the context's connections first keeps this test from counting as another program
        // connected to the shop during the run.
        ctx().files.closeAll();
        // The run gets the temporary home, the database password and kMonday's date, and is
        // pointed at the shop's folder unless another folder is given.
        const test::AdminRun run = test::runAdmin(
            test::AdminEnvironment(m_home->path())
                .withDbPassword(TestShop::kDbPassword)
                .onDay(kMonday.date().toString(Qt::ISODate)),
            QStringList{QStringLiteral("--folder"), folder.isEmpty() ? m_shop->folder() : folder} +
                args);
        return {run.exitCode, run.outText(), run.err};
    }

    // Exactly one kept copy stamped with kMonday, 10 June 2024 at 21:30:00, must exist; none or
    // two give an empty path and fail the callers' checks.
    QString keptCopy() const {
        const QStringList kept =
            QDir(backupFolder())
                .entryList({QStringLiteral("*_BeforeRestore_20240610-213000.KBK")}, QDir::Files);
        return kept.size() == 1 ? QDir(backupFolder()).filePath(kept.first()) : QString();
    }

  private slots:
    void initTestCase() {
        // Settings are isolated before the skip, so a run without a server also leaves the user's
        // settings untouched.
        test::isolateSettings();
        if (!TestShop::onServer()) QSKIP("runs on a server only (label server)");
        m_home = std::make_unique<QTemporaryDir>();
    }
    void cleanupTestCase() {
        // Nothing to drop when no test made an empty database.
        if (m_databases.isEmpty()) return;
        auto server = Database::connect(TestShop::testServer(), {});
        for (const QString& name : m_databases) {
            // WITH (FORCE) drops each database even if a connection to it was left open.
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
    }
    void init() {
        m_shop = std::make_unique<TestShop>();
        // The fixture's rows are what the tests' checks for more than 50 rows rely on.
        test::fillReportFixture(*m_shop);
        // A fixed clock fixes every name derived from the time: Monday, Monday_0930PM, 20240610
        // and the kept copy's stamp.
        ctx().clock.set(kMonday);
    }
    void cleanup() {
        if (m_shop) {
            // Any error message the shop showed during the test fails it here, with the messages
            // printed.
            QVERIFY2(m_shop->errors().shown.isEmpty(),
                     qPrintable(m_shop->errors().shown.join(u'\n')));
        }
        m_shop.reset();
    }

    void theProgramsAreFoundOnThePathFirstThenInTheHighestVersion() {
        QTemporaryDir dir;
        // Makes an empty pg_dump that the owner may read and run, under the given folder of dir;
        // no pg_restore is made anywhere.
        auto tool = [&](const QString& folder) {
            const QString path = dir.filePath(folder + QStringLiteral("/pg_dump"));
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) return QString();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return path;
        };
        const QString root = dir.filePath(QStringLiteral("postgresql"));
        const QString v9 = tool(QStringLiteral("postgresql/9.6/bin"));
        const QString v13 = tool(QStringLiteral("postgresql/13/bin"));
        // Version 16 is the highest yet has no pg_dump, so the search must pass over it to 13; 13
        // must also beat 9.6, which sorts after it as text.
        QDir().mkpath(root + QStringLiteral("/16/bin"));  // a version without client programs
        const QString onPath = tool(QStringLiteral("bin"));
        const QString none = dir.filePath(QStringLiteral("none"));
        QVERIFY(!v9.isEmpty() && !v13.isEmpty() && !onPath.isEmpty());

        // The first path entry does not exist and the second holds the tool, which wins over every
        // version under root.
        QCOMPARE(findServerTool(QStringLiteral("pg_dump"), {none, QFileInfo(onPath).path()}, root),
                 onPath);
        QCOMPARE(findServerTool(QStringLiteral("pg_dump"), {none}, root), v13);
        // No pg_restore exists on the path or under root, so the lookup gives an empty path.
        QCOMPARE(findServerTool(QStringLiteral("pg_restore"), {none}, root), QString());
        // A root folder that does not exist gives an empty path rather than a failure.
        QCOMPARE(findServerTool(QStringLiteral("pg_dump"), {none}, none), QString());
    }

    // The Backup window's path, then the Restore window's: the data as it was
    // at the backup, in the general data and the year alike.
    void backupThenRestoreGivesTheDataBack() {
        ScriptedDialogs dialogs;
        // The name is answered without an extension; the backup gets .KBK added, as the next lines
        // expect.
        dialogs.file(backupFolder() + QStringLiteral("/Monday"))
            .information(QStringLiteral("Data Backup Completed Successfully."));
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Done);
        QVERIFY(dialogs.allAnswered());
        // The name offered in the save window comes from kMonday's day of the week.
        QCOMPARE(dialogs.shown.at(0).proposedName, QStringLiteral("Monday"));
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Monday.KBK")});
        QVERIFY(isServerBackupFile(backup));
        // The shop's data in the clear: for the owner's eyes only.
        QCOMPARE(QFileInfo(backup).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QStringList saved = rows();
        // Guards against comparing two nearly empty snapshots, which would be equal whatever the
        // restore did.
        QVERIFY(saved.size() > 50);

        changeTheShop(*m_shop);
        const QStringList changed = rows();
        QVERIFY(changed != saved);

        dialogs.clear();
        // One answer for each of the six texts below, in order: yes to the warning, the file for
        // Restore From, yes to proceed, the year notice, yes to overwrite, and the closing notice.
        dialogs.yes().file(backup).yes().information().yes().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.texts(),
                 (QStringList{kRestoreWarning, QStringLiteral("Restore From"),
                              QStringLiteral("Proceed with Restore operation ?"),
                              QStringLiteral("The specified data file is related to \r\n"
                                             "Financial Year 2024-2025."),
                              QStringLiteral("Data file already exists! overwrite?"),
                              QStringLiteral("Restore Over.")}));
        QCOMPARE(rows(), saved);
        // The program goes on with the restored data.
        QCOMPARE(ctx()
                     .yearDb()
                     .scalar(QStringLiteral("SELECT count(*) FROM Master WHERE ID = 900"))
                     .toInt(),
                 0);

        // What the restore replaced is kept, checked, and can itself be restored.
        const QString kept = keptCopy();
        QVERIFY2(!kept.isEmpty(), qPrintable(entries(backupFolder()).join(u' ')));
        // The kept copy passes the same inspection as a made backup and carries the shop's year
        // label.
        QCOMPARE(inspectServerBackup(kept).label(), QStringLiteral("2024-2025"));
        // Restoring the kept copy directly, without dialogs, brings back the changed data, which
        // proves the copy holds the state the first restore replaced.
        QCOMPARE(restoreServerBackup(ctx(), kept, kMonday.addSecs(60)).isEmpty(), false);
        QCOMPARE(rows(), changed);
    }

    // A backup of a shop from before reminders and cleaning days were kept
    // is restored, and the shop goes on with what it lacked added.
    void anOlderShopsBackupIsRestoredAndBroughtUpToDate() {
        {
            auto year = m_shop->openData(m_shop->yearFile());
            // Reminder_Sent and CleaningDays are what an older shop lacked; removing them makes
            // the next backup look like an older shop's.
            year->exec(QStringLiteral("DROP TABLE Reminder_Sent"));
            // The column goes with the check built on it; the older check comes back.
            year->exec(
                QStringLiteral("ALTER TABLE Dress_OBR_Details DROP COLUMN CleaningDays CASCADE"));
            // The older rule: no two uncancelled bookings of the same dress for the same profile
            // under different ParentIDs may have overlapping dates. A missing date falls back to
            // the other one, and the '[]' range counts both end days, so a return on the 12th
            // clashes with a booking from the 12th.
            year->exec(QStringLiteral(
                "ALTER TABLE Dress_OBR_Details ADD CONSTRAINT xDress_OBR_NoDoubleBooking EXCLUDE"
                " USING gist (YourProfileID WITH =, DressID WITH =, ParentID WITH <>,"
                " daterange(COALESCE(Booking_Date, Return_Date), COALESCE(Return_Date,"
                " Booking_Date), '[]') WITH &&) WHERE (COALESCE(IsCancelled, 0) = 0 AND"
                " COALESCE(Booking_Date, Return_Date) < COALESCE(Return_Date, Booking_Date))"));
            auto general = m_shop->openData(m_shop->generalFile());
            // The general data loses its two newer tables too, so bringing the shop up to date
            // must cover both files.
            general->exec(QStringLiteral("DROP TABLE ReminderSettings"));
            general->exec(QStringLiteral("DROP TABLE ItemTypeSettings"));
        }
        ScriptedDialogs dialogs;
        dialogs.file(backupFolder() + QStringLiteral("/Older"))
            .information(QStringLiteral("Data Backup Completed Successfully."));
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Done);
        const QString backup = backupFolder() + QStringLiteral("/Older.KBK");
        // A backup lacking the newer tables still passes inspection.
        QCOMPARE(inspectServerBackup(backup).label(), QStringLiteral("2024-2025"));

        dialogs.clear();
        dialogs.yes().file(backup).yes().information().yes().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Restore Over."));
        // After the restore nothing the schema lists is missing in either file, so the tables and
        // columns were added back.
        QCOMPARE(missingColumns(ctx().generalDb(), generalTables()), QStringList());
        QCOMPARE(missingColumns(ctx().yearDb(), yearTables()), QStringList());
        // The server's own check is the one that counts cleaning days again.
        const QString check =
            ctx()
                .yearDb()
                .scalar(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint"
                                       " WHERE conname = 'xdress_obr_nodoublebooking'"
                                       " AND connamespace = (SELECT oid FROM pg_namespace"
                                       " WHERE nspname = current_schema())"))
                .toString();
        // The server folds unquoted names to lower case, so the constraint is looked up as
        // xdress_obr_nodoublebooking and its text names cleaningdays once the older rule has been
        // replaced.
        QVERIFY2(check.contains(QStringLiteral("cleaningdays")), qPrintable(check));
        QVERIFY(shopRows(m_shop->folder()).size() > 50);
    }

    void automaticBackupRunsOnAServerShop() {
        // With "Day with Time", kMonday at 21:30 gives the name Monday_0930PM.
        ctx().BackupType = QStringLiteral("Day with Time");
        const QString target = backupFolder() + QStringLiteral("/Monday_0930PM.KBK");
        ScriptedDialogs dialogs;
        // The path in the message uses the platform's native separators.
        dialogs.information(QStringLiteral("Auto Data Backup Completed Successfully.\r\nPath: ") +
                            QDir::toNativeSeparators(target));
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Done);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Monday_0930PM.KBK")});
        QCOMPARE(inspectServerBackup(target).label(), QStringLiteral("2024-2025"));
    }

    // A dump that does not hold what the shop needs is no backup: it is
    // removed, and the earlier backup of that name stays.
    void aDumpThatFailsItsCheckIsReportedAndRemoved_data() {
        // A SQL statement that damages the shop's database before the backup is taken.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("reason");
        // These rows show the general data kept in the schema general and the 2024 year in
        // year2024.
        QTest::newRow("a general table missing, manual")
            << QStringLiteral("DROP TABLE general.generalsettings") << false
            << QStringLiteral("lacks the tables GeneralSettings");
        QTest::newRow("the year's schema missing, automatic")
            << QStringLiteral("ALTER SCHEMA year2024 RENAME TO year2024_moved") << true
            << QStringLiteral("no schema year2024");
    }
    void aDumpThatFailsItsCheckIsReportedAndRemoved() {
        QFETCH(QString, breakage);
        QFETCH(bool, automatic);
        QFETCH(QString, reason);
        const QString target = backupFolder() + QStringLiteral("/20240610.KBK");
        // A good backup is made first under the name the failing backup will also use, so the test
        // can show it survives.
        backupShop(ctx(), target);
        const QByteArray earlier = fileBytes(target);
        QVERIFY(!earlier.isEmpty());
        ctx().files.closeAll();
        // The damage goes through a connection of its own, straight to the server.
        Database::connect(m_shop->server(), {})->exec(breakage);

        ScriptedDialogs dialogs;
        if (automatic) {
            // With the "Date" type the automatic backup targets 20240610.KBK, the same file as the
            // earlier backup.
            ctx().BackupType = QStringLiteral("Date");
            dialogs.failure();
            QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Failed);
        } else {
            // The yes agrees to replace the 20240610.KBK that already exists.
            dialogs.file(target).yes().failure();
            QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Failed);
        }
        QVERIFY(dialogs.allAnswered());
        const ShownDialog& error = dialogs.shown.last();
        QCOMPARE(error.caption, QStringLiteral("Kestrano : Backup"));
        // Every failure of the check starts with this fixed text and number; the reason follows.
        QVERIFY2(error.text.startsWith(QStringLiteral("Error while backup\rError 3343 : ")),
                 qPrintable(error.text));
        QVERIFY2(error.text.contains(reason), qPrintable(error.text));
        // The earlier backup keeps every byte, and the folder holds no other file, so the failed
        // dump left nothing behind.
        QCOMPARE(fileBytes(target), earlier);
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("20240610.KBK")});
    }

    void restoreRefusesWhatItCannotRestore_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a data file's backup")
            << QStringLiteral("data file")
            << QStringLiteral("is not a backup of a shop kept on a server");
        QTest::newRow("cut short") << QStringLiteral("cut") << QStringLiteral("is damaged");
        QTest::newRow("a database without a shop")
            << QStringLiteral("no shop") << QStringLiteral("holds no general data");
    }
    void restoreRefusesWhatItCannotRestore() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString file;
        if (kind == QStringLiteral("data file")) {
            // A shop kept in data files, used only to make a backup of the other kind.
            TestShop files(TestShop::Storage::DataFiles);
            file = m_shop->folder() + QStringLiteral("/Files.KBK");
            backupYearDataFile(files.context(), file);
        } else if (kind == QStringLiteral("cut")) {
            const QString whole = m_shop->folder() + QStringLiteral("/Whole.KBK");
            backupShop(ctx(), whole);
            // Cutting 100 bytes makes the archive fail the check of the chosen file;
            // aRestoreThatBreaksOffLeavesTheDataAsItWas cuts 30.
            file = truncatedCopy(whole, m_shop->folder() + QStringLiteral("/Cut.KBK"), 100);
        } else {
            file = m_shop->folder() + QStringLiteral("/Empty.KBK");
            // A database on the same server with only an unrelated table, so its dump is a valid
            // archive that holds no shop.
            Database::connect(emptyDatabase(), {})
                ->exec(QStringLiteral("CREATE TABLE unrelated (id bigint)"));
            QProcess dump;
            // The dump uses pg_dump's custom format, with the test server's connection string and
            // the name of the database just made.
            dump.start(findServerTool(QStringLiteral("pg_dump")),
                       {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                        QStringLiteral("--dbname=") + TestShop::testServer() +
                            QStringLiteral(" dbname=") + m_databases.last()});
            // Waits up to two minutes for pg_dump to finish.
            QVERIFY(dump.waitForFinished(120000));
            QCOMPARE(dump.exitCode(), 0);
        }
        QVERIFY(QFile::exists(file));
        const QStringList before = rows();

        ScriptedDialogs dialogs;
        // Yes to the warning, the file, yes to proceed, then the refusal; four dialogs in all, so
        // the refusal comes before the year notice and the overwrite question.
        dialogs.yes().file(file).yes().failure();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Refused);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.shown.size(), 4);
        const ShownDialog& refusal = dialogs.shown.last();
        QCOMPARE(refusal.caption, QStringLiteral("Kestrano : Restore"));
        QVERIFY(refusal.text.startsWith(
            QStringLiteral("The chosen file cannot be restored; nothing was changed.\r")));
        QVERIFY2(refusal.text.contains(reason), qPrintable(refusal.text));
        // The data is unchanged and no kept copy was written, since the refusal comes before
        // anything is saved.
        QCOMPARE(rows(), before);
        QVERIFY(entries(backupFolder()).isEmpty());
    }

    // Past the checks of the chosen file, the restore runs in one transaction:
    // an archive that breaks off half-way leaves every row as it was.
    void aRestoreThatBreaksOffLeavesTheDataAsItWas() {
        const QString whole = m_shop->folder() + QStringLiteral("/Whole.KBK");
        backupShop(ctx(), whole);
        changeTheShop(*m_shop);
        const QStringList changed = rows();
        // This cut is small enough for the archive to pass the checks of the chosen file and break
        // off only while pg_restore runs.
        const QString cut = truncatedCopy(whole, m_shop->folder() + QStringLiteral("/Cut.KBK"), 30);
        QVERIFY(!cut.isEmpty());
        try {
            // Called directly, without dialogs; a DbError is the only accepted outcome.
            restoreServerBackup(ctx(), cut, kMonday);
            QFAIL("a cut archive was restored");
        } catch (const DbError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("pg_restore could not restore")) &&
                         e.description().contains(QStringLiteral("the shop's data is as it was")),
                     qPrintable(e.description()));
        }
        // The changed data is still in place after the failure, and no kept copy was left in the
        // Backup folder.
        QCOMPARE(rows(), changed);
        QVERIFY(entries(backupFolder()).isEmpty());
    }

    // A year opened after the backup keeps its schema, whose tables use the
    // extensions' types: the restore replaces the shop's objects and leaves
    // the extensions in place.
    void aYearOpenedAfterTheBackupDoesNotStopTheRestore() {
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        backupShop(ctx(), backup);
        const QStringList saved = rows();
        changeTheShop(*m_shop);
        // The citext column and the gist exclusion using = on a bigint rely on the extensions'
        // objects, which the restore must leave in place.
        Database::connect(m_shop->server(), {})
            ->execScript(QStringLiteral("CREATE SCHEMA year2025; CREATE TABLE year2025.master "
                                        "(code citext, item bigint, booked daterange, EXCLUDE "
                                        "USING gist (item WITH =, booked WITH &&))"));
        try {
            restoreServerBackup(ctx(), backup, kMonday);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.description()));
        }
        QCOMPARE(rows(), saved);
        // The schema made after the backup survives the restore, and its table is still there,
        // empty.
        QCOMPARE(Database::connect(m_shop->server(), QStringLiteral("year2025"))
                     ->scalar(QStringLiteral("SELECT count(*) FROM master"))
                     .toInt(),
                 0);
    }

    // Each Kestrano counts once however many connections it holds; any other
    // program by each connection; this program's own never.
    void restoreIsRefusedWhileOthersAreConnected_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("count");
        // Two connections with the same application name still count as one counter.
        QTest::newRow("another counter") << QStringList{QStringLiteral("Kestrano 1@counter2")} << 1;
        QTest::newRow("another counter, twice connected")
            << QStringList{QStringLiteral("Kestrano 1@counter2"),
                           QStringLiteral("Kestrano 1@counter2")}
            << 1;
        // Two counters and one other program count as 3.
        QTest::newRow("two counters and a program")
            << QStringList{QStringLiteral("Kestrano 1@counter2"),
                           QStringLiteral("Kestrano 1@counter3"), QStringLiteral("psql")}
            << 3;
    }
    void restoreIsRefusedWhileOthersAreConnected() {
        QFETCH(QStringList, others);
        QFETCH(int, count);
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        backupShop(ctx(), backup);
        changeTheShop(*m_shop);
        const QStringList changed = rows();
        // This program's own connections, past the context's.
        auto own = m_shop->openData(m_shop->yearFile());
        std::vector<std::unique_ptr<Database>> connections;
        for (const QString& name : others) connections.push_back(otherConnection(name));

        // Told before any question.
        ScriptedDialogs dialogs;
        // Only a failure is queued: the refusal comes before the warning question.
        dialogs.failure();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Locked);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).caption, QStringLiteral("Kestrano : Restore"));
        // For example a count of 3 gives "3 other counter", which also matches the start of
        // "counters".
        const QString words = QStringLiteral("%1 other counter").arg(count);
        QVERIFY2(dialogs.shown.at(0).text.contains(words), qPrintable(dialogs.shown.at(0).text));
        QVERIFY(dialogs.shown.at(0).text.contains(QStringLiteral("Nothing was restored.")));

        // And by the restore itself, for a counter that connects after the questions.
        try {
            // The direct restore checks again, with the same count and the OtherConnections error
            // number.
            restoreServerBackup(ctx(), backup, kMonday);
            QFAIL("restored while others were connected");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), backup_error::OtherConnections);
            QVERIFY2(e.description().contains(words), qPrintable(e.description()));
        }
        QCOMPARE(rows(), changed);
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Monday.KBK")});

        // Once they are gone, the restore goes on with this program's own open.
        connections.clear();
        QCOMPARE(restoreRefusedNow(ctx()).has_value(), false);
        restoreServerBackup(ctx(), backup, kMonday);
        QVERIFY(rows() != changed);
    }

    void theAdminCommandsBackUpAndRestore() {
        const QStringList saved = rows();
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        // The backup is named after kMonday's day, Monday.KBK.
        Run run = admin({QStringLiteral("backup")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("written to %1 and checked.").arg(backup)),
                 qPrintable(run.out));
        QCOMPARE(inspectServerBackup(backup).label(), QStringLiteral("2024-2025"));
        run = admin({QStringLiteral("backup")});
        // Exit code 7 means the target already exists and --overwrite was not given.
        QCOMPARE(run.exitCode, 7);
        run = admin({QStringLiteral("backup"), QStringLiteral("--overwrite")});
        QCOMPARE(run.exitCode, 0);

        changeTheShop(*m_shop);
        const QStringList changed = rows();

        run = admin({QStringLiteral("restore"), backup});
        // Restoring over a folder that already holds a shop also needs --overwrite.
        QCOMPARE(run.exitCode, 7);
        QVERIFY2(run.err.contains(QStringLiteral("holds a shop already; --overwrite")),
                 qPrintable(run.err));
        {
            // The test program itself is another program to kestrano-admin.
            auto other = otherConnection(QStringLiteral("Kestrano 1@counter2"));
            run = admin({QStringLiteral("restore"), QStringLiteral("--overwrite"), backup});
            // Exit code 9 means others are connected; the data is left as it was.
            QCOMPARE(run.exitCode, 9);
            QVERIFY2(run.err.contains(QStringLiteral("1 other counter or program is connected")),
                     qPrintable(run.err));
            // Its lines end as a terminal's do, not as a message box's.
            QVERIFY2(run.err.contains(QStringLiteral("Nothing was restored.\nClose Kestrano")),
                     qPrintable(run.err));
        }
        QCOMPARE(rows(), changed);

        run = admin({QStringLiteral("restore"), QStringLiteral("--overwrite"), backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // A successful restore reports the copy it kept of the data it replaced.
        QVERIFY2(run.out.contains(QStringLiteral("_BeforeRestore_")), qPrintable(run.out));
        QCOMPARE(rows(), saved);

        // Into a new, empty database made by the shop's login: the shop comes back whole.
        const QString newFolder = m_home->filePath(QStringLiteral("moved"));
        // The new folder gets only its data folder, and writeShopServer points it at a new empty
        // database.
        QVERIFY(QDir().mkpath(dataFolder(newFolder)));
        QString error;
        QVERIFY2(writeShopServer(newFolder, emptyDatabase(), &error), qPrintable(error));
        // No --overwrite is needed, since the empty database holds no shop yet.
        run = admin({QStringLiteral("restore"), backup}, newFolder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(shopRows(newFolder), saved);
    }

    // A server shop's backup for a shop of data files, and the other way round.
    void theAdminRefusesABackupOfTheOtherKind() {
        TestShop files(TestShop::Storage::DataFiles);
        const QString fileBackup = m_shop->folder() + QStringLiteral("/Files.KBK");
        // A data-files backup, then that shop's connections are closed before the admin runs.
        backupYearDataFile(files.context(), fileBackup);
        files.context().files.closeAll();
        const QString serverBackup = m_shop->folder() + QStringLiteral("/Server.KBK");
        backupShop(ctx(), serverBackup);
        const QStringList before = rows();

        Run run = admin({QStringLiteral("restore"), QStringLiteral("--overwrite"), fileBackup});
        // Exit code 8 means a backup of the wrong kind; the server data is unchanged.
        QCOMPARE(run.exitCode, 8);
        QVERIFY2(run.err.contains(QStringLiteral("is not a backup of a shop kept on a server")),
                 qPrintable(run.err));
        QCOMPARE(rows(), before);

        const QByteArray yearFile = fileBytes(files.yearFile());
        // The server shop's backup offered to the data-files shop's folder.
        run = admin({QStringLiteral("restore"), QStringLiteral("--overwrite"), serverBackup},
                    files.folder());
        QCOMPARE(run.exitCode, 8);
        QVERIFY2(
            run.err.contains(QStringLiteral("is a backup of a shop kept on a PostgreSQL server")),
            qPrintable(run.err));
        // The data-files shop's year file keeps every byte.
        QCOMPARE(fileBytes(files.yearFile()), yearFile);
    }
};

// Runs with a core application and no windows; every dialog is answered by ScriptedDialogs.
QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_server_backup.moc"
