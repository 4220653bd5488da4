/*
 * Tests the manual, automatic and restore commands of the maintenance module against a fresh
 * TestShop per test, with its clock fixed at Monday 10 June 2024, 21:30 and 20 items in the year
 * data file. ScriptedDialogs is loaded beforehand with answers in the order the commands ask (yes
 * or no, a chosen file, an acknowledged information or failure) and records every dialog shown, so
 * tests check texts, captions, kinds and counts. Results are judged by byte comparison of files,
 * by row dumps, by the BackupResult returned and by listing the backup and data folders. cleanup
 * fails any test after which the shop shows an error.
 */
#include "maintenance/backup_commands.h"
#include "store/schema.h"

#include "maintenance/shop_setup.h"
#include "store/database.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"
#include "support/worker_process.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShopWorker;
using test::ShownDialog;
using test::TestShop;

namespace {

// Monday 10 June 2024, 9.30 in the evening.
const QDateTime kMonday(QDate(2024, 6, 10), QTime(21, 30, 0));

// The restore caption and warning are compared as whole strings, with the warning's \r line breaks
// included.
const QString kRestoreCaption = QStringLiteral("Kestrano : Restore");
const QString kRestoreWarning = QStringLiteral(
    "Use this option only if current data file is corrupted/missing\r"
    "Restore will overwrite current data file with older version !\r\r"
    "                Do you wish to continue ?");

// A file that cannot be opened gives an empty array, so a missing file compares equal to an empty
// one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Garbage over part of a file, as a failing disk would leave it.
void damage(const QString& path, qint64 offset, int length) {
    // A failed QVERIFY here returns from this helper only; the failure is still recorded for the
    // test.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // A negative offset counts back from the end: damage(path, -3000, 2000) on a file of size S
    // writes over bytes S-3000 to S-1001 and leaves the last 1000 intact.
    QVERIFY(f.seek(offset < 0 ? f.size() + offset : offset));
    f.write(QByteArray(length, '\x11'));
}

// Every row of every table, in storage order.
QStringList dump(const Database& db) {
    // Each line is "table:v1|v2|...", with an invalid QVariant written as <null>; ordering by
    // rowid makes two dumps of the same content equal as lists.
    QStringList lines;
    for (const QString& table : db.tables()) {
        const RecordSet rs = db.query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) +
                                      QStringLiteral(" ORDER BY rowid"));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList values;
            for (const QVariant& v : rs.row(r))
                values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// Inserts rows with IDs from to from+count-1, Code equal to the ID and rent ten times the ID, all
// in one committed transaction; addItems(db, 100, 1) adds the single item 100.
void addItems(Database& year, int from, int count) {
    Transaction tx(year);
    for (int i = from; i < from + count; ++i) {
        year.exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, "
                                 "Rent_Amount, Remarks) VALUES (1, ?, 'Dress', ?, ?, ?, ?)"),
                  {i, i, QStringLiteral("Gown %1").arg(i), i * 10, QString(200, QLatin1Char('x'))});
    }
    tx.commit();
}

// Hidden files are listed too and names come sorted, so a comparison with a fixed list also
// catches any leftover hidden file.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }
    QString backupFolder() const { return m_shop->folder() + QStringLiteral("/Backup"); }
    QString dataFolder() const { return m_shop->folder() + QStringLiteral("/Data"); }
    // The working file every backup and restore test expects to be gone once the command returns.
    QString transient() const { return dataFolder() + QStringLiteral("/Temp.MDB"); }

    // A year data file with the YearCode row given (an invalid opening year: no row).
    QString makeYearFile(const QString& name, const QVariant& opening, const QVariant& closing,
                         const QString& password = TestShop::kDbPassword) {
        // The file is created for year 2023 and then its YearCode row is rewritten or removed;
        // makeYearFile("odd.KBK", "999", 2024) stores the text "999" as the opening year.
        const QString path = m_shop->folder() + QLatin1Char('/') + name;
        createYearDataFile(path, password, 2023);
        auto db = Database::open(path, password);
        if (opening.isValid()) {
            db->exec(QStringLiteral("UPDATE YearCode SET OpeningYear = ?, ClosingYear = ?"),
                     {opening, closing});
        } else {
            db->exec(QStringLiteral("DELETE FROM YearCode"));
        }
        return path;
    }

    // The first yes answers the restore warning, the file answers "Restore From" and the second
    // yes answers "Proceed with Restore operation ?"; callers append the answers for what follows.
    static ScriptedDialogs& restoreAnswers(ScriptedDialogs& d, const QString& file) {
        return d.yes().file(file).yes();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // Each test gets its own shop, so files written by one test are gone before the next.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().clock.set(kMonday);
        // Items 1 to 20 are the rows later dumps and byte comparisons start from.
        addItems(ctx().yearDb(), 1, 20);
    }
    void cleanup() {
        // Any error the shop showed during the test is joined into the failure message.
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    void manualBackupProposesTheWeekdayAndAsksBeforeOverwriting() {
        ScriptedDialogs dialogs;
        // The chosen name has no extension; the backup lands as Monday.KBK, as the checks below
        // show.
        dialogs.file(backupFolder() + QStringLiteral("/Monday"))
            .information(QStringLiteral("Data Backup Completed Successfully."));
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dialogs.shown.size(), 2);
        const ShownDialog& save = dialogs.shown.first();
        QCOMPARE(save.kind, ShownDialog::SaveFile);
        QCOMPARE(save.text, QStringLiteral("Save backup as"));
        QCOMPARE(save.folder, backupFolder());
        QCOMPARE(save.proposedName, QStringLiteral("Monday"));
        QCOMPARE(save.filter, QStringLiteral("Backup Files (*.KBK)"));
        QCOMPARE(dialogs.texts(ShownDialog::Information),
                 QStringList{QStringLiteral("Data Backup Completed Successfully.")});
        const QString monday = backupFolder() + QStringLiteral("/Monday.KBK");
        // A manual backup is a byte-for-byte copy of the live year file.
        QCOMPARE(fileBytes(monday), fileBytes(ctx().YearDataFile));  // byte for byte
        QVERIFY(!QFile::exists(transient()));

        // The same day again: asked first; No keeps the earlier copy.
        addItems(ctx().yearDb(), 100, 1);
        // Item 100 was added after the first copy, so an unchanged copy proves the No answer wrote
        // nothing.
        const QByteArray first = fileBytes(monday);
        dialogs.clear();
        dialogs.file(monday).no();
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Cancelled);
        QCOMPARE(dialogs.texts(),
                 (QStringList{QStringLiteral("Save backup as"),
                              QStringLiteral("Data file already exists! overwrite?")}));
        QCOMPARE(fileBytes(monday), first);

        dialogs.clear();
        // Yes to the overwrite question replaces the copy with the current live file, and
        // Monday.KBK stays the only file in the folder.
        dialogs.file(monday).yes().information();
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Data Backup Completed Successfully."));
        QCOMPARE(fileBytes(monday), fileBytes(ctx().YearDataFile));
        QVERIFY(!QFile::exists(transient()));
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Monday.KBK")});
    }

    void aCancelledSaveDialogLeavesNothingAndShowsNothing() {
        ScriptedDialogs dialogs;
        dialogs.cancelFile();
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Cancelled);
        // Only the save dialog was shown, with no message after it.
        QCOMPARE(dialogs.shown.size(), 1);  // the dialog itself, no message
        QVERIFY(!QFile::exists(transient()));
        QVERIFY(entries(backupFolder()).isEmpty());
    }

    void aBackupIsNeverWrittenIntoTheDataFolder() {
        const QByteArray general = fileBytes(m_shop->generalFile());
        ScriptedDialogs dialogs;
        dialogs.file(m_shop->generalFile()).failure();  // before any overwrite question
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Failed);
        QCOMPARE(dialogs.shown.last().kind, ShownDialog::Critical);
        // The critical message starts with this fixed prefix followed by the error details.
        QVERIFY(dialogs.shown.last().text.startsWith(QStringLiteral("Error while backup\rError ")));
        QCOMPARE(fileBytes(m_shop->generalFile()), general);
        QVERIFY(!QFile::exists(transient()));
    }

    void aSaveUnderWayKeepsBackupAndRestoreOut() {
        const QString backup = backupFolder() + QStringLiteral("/Earlier.KBK");
        backupYearDataFile(ctx(), backup);
        const QString inUse =
            ctx().YearDataFile + QStringLiteral(" is in use !\rClose all windows and try again");
        Database& year = ctx().yearDb();
        // The open transaction with an uncommitted delete stands for a save under way; the
        // commands below refuse while it lasts.
        Transaction saving(year);
        year.exec(QStringLiteral("DELETE FROM Master WHERE ID = 1"));

        ScriptedDialogs dialogs;
        dialogs.failure(inUse);
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::InUse);
        QCOMPARE(dialogs.shown.size(), 1);  // refused before the file dialog
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Kestrano : Backup"));
        QVERIFY(!QFile::exists(transient()));

        dialogs.clear();
        dialogs.failure(inUse);
        // The automatic backup shows only the in-use message and writes no file next to
        // Earlier.KBK.
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::InUse);
        QCOMPARE(dialogs.texts(), QStringList{inUse});
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Earlier.KBK")});

        dialogs.clear();
        // The restore asks its questions, reports the year and gets Yes to overwrite before
        // refusing with the in-use message.
        restoreAnswers(dialogs, backup).information().yes().failure(inUse);
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::InUse);
        QCOMPARE(dialogs.shown.last().text, inUse);
        QCOMPARE(dialogs.shown.last().caption, kRestoreCaption);
        QVERIFY(ctx().files.isOpen(ctx().YearDataFile));  // the save goes on
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Earlier.KBK")});
        saving.commit();
    }

    // The other program is a process of its own: within one process, closing
    // any descriptor of the file would drop its locks.
    void aFileLockedByAnotherProgramIsReported() {
        ShopWorker other;
        // On failure the worker's first output line and its errors are printed.
        QVERIFY2(other.start(m_shop->folder(), ShopWorker::Lock::YearFile),
                 qPrintable(other.firstLine() + other.errors()));
        const QString locked =
            QStringLiteral("Data file is opened, So \r\nPlease Close all KESTRANO forms.");
        ScriptedDialogs dialogs;
        dialogs.failure(locked);
        QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Locked);
        QVERIFY(!QFile::exists(transient()));

        const QString backup = backupFolder() + QStringLiteral("/Earlier.KBK");
        QVERIFY(QFile::copy(ctx().YearDataFile, backup));
        const QByteArray live = fileBytes(ctx().YearDataFile);
        dialogs.clear();
        restoreAnswers(dialogs, backup).information().yes().failure(locked);
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Locked);
        // The live file keeps its bytes when the restore is refused.
        QCOMPARE(fileBytes(ctx().YearDataFile), live);
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Earlier.KBK")});
        // Exactly these three names remain, so neither the working copy nor a set-aside copy was
        // left in the data folder.
        QCOMPARE(entries(dataFolder()),
                 (QStringList{QStringLiteral("General.mdb"), QStringLiteral("Kestrano.lock"),
                              QStringLiteral("Kestrano2024.MDB")}));
        other.stop();
    }

    // The live file is damaged where only a full read notices: the copy fails
    // its check, is removed, and the earlier backup of that name survives.
    void aCopyThatFailsItsCheckIsReportedAndRemoved_data() {
        // The same damaged file is backed up once by hand and once automatically.
        QTest::addColumn<bool>("automatic");
        QTest::newRow("manual") << false;
        QTest::newRow("automatic") << true;
    }
    void aCopyThatFailsItsCheckIsReportedAndRemoved() {
        QFETCH(bool, automatic);
        // The date-named target is the name an automatic backup of type Date gives on the fixed
        // Monday, so both runs aim at the same existing file.
        const QString target = backupFolder() + QStringLiteral("/20240610.KBK");
        backupYearDataFile(ctx(), target);
        const QByteArray earlier = fileBytes(target);
        // The last 3000 bytes of the live file, minus the final 1000, are overwritten.
        damage(ctx().YearDataFile, -3000, 2000);

        ScriptedDialogs dialogs;
        if (automatic) {
            ctx().BackupType = QStringLiteral("Date");
            dialogs.failure();
            QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Failed);
        } else {
            // The target already exists, so Yes answers the overwrite question before the failure
            // is acknowledged.
            dialogs.file(target).yes().failure();
            QCOMPARE(manualBackup(ctx(), dialogs), BackupResult::Failed);
        }
        QVERIFY(dialogs.texts(ShownDialog::Information).isEmpty());
        const ShownDialog& error = dialogs.shown.last();
        QCOMPARE(error.kind, ShownDialog::Critical);
        QCOMPARE(error.caption, QStringLiteral("Kestrano : Backup"));
        // The message carries error number 3343 after the fixed prefix.
        QVERIFY2(error.text.startsWith(QStringLiteral("Error while backup\rError 3343 : ")),
                 qPrintable(error.text));
        // The earlier backup of that name keeps its bytes after the failed copy.
        QCOMPARE(fileBytes(target), earlier);
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("20240610.KBK")});
        QVERIFY(!QFile::exists(transient()));
    }

    // Day with Time adds a 12-hour time with AM or PM: 00:05 gives 1205AM and 12:00 gives 1200PM;
    // a type not among these is named by date, as for Date.
    void automaticBackupNames_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::newRow("Date") << QStringLiteral("Date") << QTime(21, 30)
                              << QStringLiteral("20240610");
        QTest::newRow("Day") << QStringLiteral("Day") << QTime(21, 30) << QStringLiteral("Monday");
        QTest::newRow("Day with Time, evening")
            << QStringLiteral("Day with Time") << QTime(21, 30) << QStringLiteral("Monday_0930PM");
        QTest::newRow("Day with Time, past midnight")
            << QStringLiteral("Day with Time") << QTime(0, 5) << QStringLiteral("Monday_1205AM");
        QTest::newRow("Day with Time, noon")
            << QStringLiteral("Day with Time") << QTime(12, 0) << QStringLiteral("Monday_1200PM");
        QTest::newRow("unknown type is named by date")
            << QStringLiteral("Weekly") << QTime(9, 0) << QStringLiteral("20240610");
    }
    void automaticBackupNames() {
        QFETCH(QString, type);
        QFETCH(QTime, time);
        QFETCH(QString, name);
        ctx().BackupType = type;
        ScriptedDialogs dialogs;
        dialogs.information();
        // The row's time replaces 21:30 on the same Monday.
        ctx().clock.set(QDateTime(kMonday.date(), time));
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Done);
        const QString target = backupFolder() + QLatin1Char('/') + name + QStringLiteral(".KBK");
        // The success message gives the path with the platform's native separators.
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Auto Data Backup Completed Successfully.\r\nPath: ") +
                             QDir::toNativeSeparators(target)});
        QCOMPARE(entries(backupFolder()), QStringList{name + QStringLiteral(".KBK")});
        QCOMPARE(fileBytes(target), fileBytes(ctx().YearDataFile));
    }

    void namesDoNotDependOnTheMachinesLanguage() {
        const QLocale saved;
        // A German default locale would give German weekday names if the naming used the default
        // locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString name = autoBackupFileName(QStringLiteral("Day with Time"), kMonday);
        const QString day = weekdayName(QDate(2024, 6, 16));
        // The locale is put back before comparing, because a failing QCOMPARE returns at once and
        // would leave German as the default for later tests.
        QLocale::setDefault(saved);
        QCOMPARE(name, QStringLiteral("Monday_0930PM"));
        QCOMPARE(day, QStringLiteral("Sunday"));
    }

    void twoClosingsTheSameDayLeaveOneBackupWithTheLaterData() {
        ctx().BackupType = QStringLiteral("Date");
        ScriptedDialogs dialogs;
        // Two information answers are queued because two backups run and neither asks a question.
        dialogs.information().information();  // no question either time
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Done);
        addItems(ctx().yearDb(), 500, 3);
        // One hour later is 22:30, still the same date, so the second backup gets the same name
        // and replaces the first.
        ctx().clock.set(kMonday.addSecs(3600));
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dialogs.shown.size(), 2);  // no question either time
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("20240610.KBK")});
        auto copy =
            Database::open(backupFolder() + QStringLiteral("/20240610.KBK"), TestShop::kDbPassword);
        // The single backup holds the rows added between the two runs.
        QCOMPARE(dump(*copy), dump(ctx().yearDb()));
    }

    void automaticBackupCreatesAMissingFolder() {
        // With the backup folder gone, the automatic backup creates it and says so before the
        // success message.
        QVERIFY(QDir(backupFolder()).removeRecursively());
        ctx().BackupType = QStringLiteral("Day");
        ScriptedDialogs dialogs;
        dialogs.information().information();
        QCOMPARE(autoBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(dialogs.texts().first(), QStringLiteral("Backup path not found, saving to path ") +
                                              QDir::toNativeSeparators(backupFolder()));
        QCOMPARE(dialogs.shown.first().kind, ShownDialog::Information);
        QVERIFY(dialogs.texts().last().startsWith(
            QStringLiteral("Auto Data Backup Completed Successfully.")));
        QVERIFY(QFile::exists(backupFolder() + QStringLiteral("/Monday.KBK")));
    }

    void backupThenRestoreGivesIdenticalRows() {
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        backupYearDataFile(ctx(), backup);
        const QStringList saved = dump(ctx().yearDb());

        // Later work that the restore takes back.
        Database& year = ctx().yearDb();
        // These changes after the backup are what the restore is expected to undo.
        year.exec(QStringLiteral("DELETE FROM Master WHERE ID > 10"));
        year.exec(QStringLiteral("UPDATE Master SET Name = 'changed'"));
        addItems(year, 900, 2);
        const QStringList changed = dump(year);
        QVERIFY(changed != saved);

        ScriptedDialogs dialogs;
        restoreAnswers(dialogs, backup).information().yes().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        // Every queued answer was used, so no dialog was skipped.
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.texts(),
                 (QStringList{kRestoreWarning, QStringLiteral("Restore From"),
                              QStringLiteral("Proceed with Restore operation ?"),
                              QStringLiteral("The specified data file is related to \r\n"
                                             "Financial Year 2024-2025."),
                              QStringLiteral("Data file already exists! overwrite?"),
                              QStringLiteral("Restore Over.")}));
        QCOMPARE(dialogs.shown.at(0).caption, kRestoreCaption);
        // The restore file dialog opens in the shop folder, not in the backup folder.
        QCOMPARE(dialogs.shown.at(1).folder, m_shop->folder());
        QCOMPARE(dialogs.shown.at(1).filter, QStringLiteral("Restore Files (*.KBK)"));
        QCOMPARE(dialogs.shown.at(2).caption, kRestoreCaption);
        QCOMPARE(dialogs.shown.at(3).kind, ShownDialog::Information);

        // The next use reopens the restored file.
        QCOMPARE(dump(ctx().yearDb()), saved);
        QCOMPARE(ctx().yearDb().integrityCheck(), QStringLiteral("ok"));
        // The replaced file is kept, and can itself be restored.
        const QString kept =
            backupFolder() + QStringLiteral("/Kestrano2024_BeforeRestore_20240610-213000.KBK");
        QCOMPARE(dump(*Database::open(kept, TestShop::kDbPassword)), changed);
        // The data folder ends with the same three names, so no working copy or journal remains
        // there.
        QCOMPARE(entries(dataFolder()),
                 (QStringList{QStringLiteral("General.mdb"), QStringLiteral("Kestrano.lock"),
                              QStringLiteral("Kestrano2024.MDB")}));
    }

    void restoreRefusesAnInvalidFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Each row names a kind of bad file and a phrase the refusal message must contain.
        QTest::newRow("wrong password")
            << QStringLiteral("password") << QStringLiteral("wrong database password");
        QTest::newRow("damaged") << QStringLiteral("damaged") << QStringLiteral("damaged");
        QTest::newRow("a path for a year")
            << QStringLiteral("../General") << QStringLiteral("four-digit");
        QTest::newRow("three-digit year") << QStringLiteral("999") << QStringLiteral("four-digit");
        QTest::newRow("no YearCode row") << QStringLiteral("empty") << QStringLiteral("empty");
        QTest::newRow("the general data file")
            << QStringLiteral("general") << QStringLiteral("no YearCode table");
    }
    void restoreRefusesAnInvalidFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString file;
        if (kind == QStringLiteral("password")) {
            file = makeYearFile(QStringLiteral("other.KBK"), 2023, 2024, QStringLiteral("other"));
        } else if (kind == QStringLiteral("damaged")) {
            file = makeYearFile(QStringLiteral("damaged.KBK"), 2023, 2024);
            addItems(*Database::open(file, TestShop::kDbPassword), 1, 40);
            damage(file, -3000, 2000);
        } else if (kind == QStringLiteral("empty")) {
            file = makeYearFile(QStringLiteral("empty.KBK"), QVariant(), QVariant());
        } else if (kind == QStringLiteral("general")) {
            file = m_shop->folder() + QStringLiteral("/General.KBK");
            QVERIFY(QFile::copy(m_shop->generalFile(), file));
        } else {
            // Every other kind is written as the opening year itself, such as "../General" or
            // "999".
            file = makeYearFile(QStringLiteral("odd.KBK"), kind, 2024);
        }
        // Snapshots taken before the restore, to show it changed none of these files or folders.
        const QByteArray live = fileBytes(ctx().YearDataFile);
        const QByteArray general = fileBytes(m_shop->generalFile());
        const QByteArray chosen = fileBytes(file);
        const QStringList data = entries(dataFolder());

        ScriptedDialogs dialogs;
        // After the three restore answers only the refusal is acknowledged, which gives the four
        // dialogs counted below.
        restoreAnswers(dialogs, file).failure();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Refused);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.shown.size(), 4);  // no year, no overwrite question, no "Restore Over."
        const ShownDialog& refusal = dialogs.shown.last();
        QCOMPARE(refusal.kind, ShownDialog::Critical);
        QCOMPARE(refusal.caption, kRestoreCaption);
        QVERIFY(refusal.text.startsWith(
            QStringLiteral("The chosen file cannot be restored; nothing was changed.\r")));
        QVERIFY2(refusal.text.contains(reason), qPrintable(refusal.text));

        QCOMPARE(fileBytes(ctx().YearDataFile), live);
        QCOMPARE(fileBytes(m_shop->generalFile()), general);
        QCOMPARE(fileBytes(file), chosen);
        QCOMPARE(entries(dataFolder()), data);
        // A refused restore sets no copy of the live file aside.
        QVERIFY(entries(backupFolder()).isEmpty());
        QCOMPARE(dump(ctx().yearDb()).size(), 21);  // still readable, as before
    }

    // The program goes on with a restored file of the current year at once, so
    // an older one is brought up to the current columns right away.
    void anOlderBackupOfTheCurrentYearIsUpdated() {
        const QString older = m_shop->folder() + QStringLiteral("/older.KBK");
        {
            // The older file has every year table but without the Total_Earnings column.
            auto db = Database::create(older, TestShop::kDbPassword);
            for (TableDef table : yearTables()) {
                std::erase_if(table.columns, [](const ColumnDef& c) {
                    return c.name == QStringLiteral("Total_Earnings");
                });
                db->exec(createTableStatement(table, db->dialect()));
            }
            // The YearCode row makes the file belong to the current year, 2024-2025.
            db->exec(QStringLiteral("INSERT INTO YearCode VALUES (2024, 2025)"));
            // One order row, so the added column is checked against an existing record.
            db->exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID) VALUES (1, 1)"));
        }
        ScriptedDialogs dialogs;
        restoreAnswers(dialogs, older).information().yes().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        // After the restore no column of the year tables is missing from the reopened file.
        QCOMPARE(missingColumns(ctx().yearDb(), yearTables()), QStringList());
        // The existing order gets 0 in the newly added Total_Earnings column.
        QCOMPARE(
            ctx().yearDb().scalar(QStringLiteral("SELECT Total_Earnings FROM Dress_Order")).toInt(),
            0);
    }

    void restoreOfAnotherYearWritesItsOwnFile() {
        const QString file = makeYearFile(QStringLiteral("Year2023.KBK"), 2023, 2024);
        addItems(*Database::open(file, TestShop::kDbPassword), 1, 5);
        const QByteArray live = fileBytes(ctx().YearDataFile);

        ScriptedDialogs dialogs;
        // No file of 2023 yet: no overwrite question.
        restoreAnswers(dialogs, file).information().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        // The first three texts are the warning, the file dialog and the proceed question.
        QCOMPARE(dialogs.texts().mid(3),
                 (QStringList{QStringLiteral("The specified data file is related to "
                                             "\r\nFinancial Year 2023-2024."),
                              QStringLiteral("Restore Over.")}));
        // The restored year is written to its own data file, named after its opening year.
        const QString restored = dataFolder() + QStringLiteral("/Kestrano2023.MDB");
        QCOMPARE(fileBytes(restored), fileBytes(file));
        QCOMPARE(fileBytes(ctx().YearDataFile), live);
        // Nothing was replaced, so nothing was set aside.
        QVERIFY(entries(backupFolder()).isEmpty());

        // A second time the file exists: No leaves it as it is.
        addItems(*Database::open(file, TestShop::kDbPassword), 50, 1);
        dialogs.clear();
        // The file of 2023 now exists, so the second information is replaced by No to the
        // overwrite question.
        restoreAnswers(dialogs, file).information().no();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Cancelled);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Data file already exists! overwrite?"));
        // The backup gained item 50 since the first restore, so unequal bytes show the data file
        // was left as it was.
        QVERIFY(fileBytes(restored) != fileBytes(file));
    }

    void restoreStopsAtEveryNo_data() {
        // The step is the index of the dialog answered with No or cancelled.
        QTest::addColumn<int>("step");
        QTest::newRow("the warning") << 0;
        QTest::newRow("the file dialog cancelled") << 1;
        QTest::newRow("proceed") << 2;
    }
    void restoreStopsAtEveryNo() {
        QFETCH(int, step);
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        backupYearDataFile(ctx(), backup);
        addItems(ctx().yearDb(), 300, 1);
        const QByteArray live = fileBytes(ctx().YearDataFile);
        ScriptedDialogs dialogs;
        if (step == 0) dialogs.no();
        if (step == 1) dialogs.yes().cancelFile();
        if (step == 2) dialogs.yes().file(backup).no();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Cancelled);
        // Each step shows exactly step + 1 dialogs, the last being the one refused.
        QCOMPARE(dialogs.shown.size(), step + 1);  // and no message after it
        QCOMPARE(fileBytes(ctx().YearDataFile), live);
        QCOMPARE(entries(backupFolder()), QStringList{QStringLiteral("Monday.KBK")});
    }

    // What a restore is for: the live file no longer opens. It is kept, with the
    // journal it left, and the journal does not stay beside the restored file.
    void restoreOverADamagedFileKeepsItAside() {
        const QString backup = backupFolder() + QStringLiteral("/Monday.KBK");
        backupYearDataFile(ctx(), backup);
        const QStringList saved = dump(ctx().yearDb());
        // The shop's open files are closed first, so the damaged header is what the next open
        // meets.
        ctx().files.closeAll();
        // The first 64 bytes of the live file are overwritten.
        damage(ctx().YearDataFile, 0, 64);
        const QByteArray broken = fileBytes(ctx().YearDataFile);
        // A journal file lies beside the damaged data file, as a broken write would leave it.
        const QString journal = ctx().YearDataFile + QStringLiteral("-journal");
        {
            QFile f(journal);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(512, '\x22'));
        }

        ScriptedDialogs dialogs;
        restoreAnswers(dialogs, backup).information().yes().information();
        QCOMPARE(restoreBackup(ctx(), dialogs), BackupResult::Done);
        QCOMPARE(dump(ctx().yearDb()), saved);
        // The journal no longer sits beside the restored file.
        QVERIFY(!QFile::exists(journal));
        const QString kept =
            backupFolder() + QStringLiteral("/Kestrano2024_BeforeRestore_20240610-213000.KBK");
        // The damaged file is kept unchanged under the BeforeRestore name.
        QCOMPARE(fileBytes(kept), broken);
        // The journal is kept beside the set-aside file, with the same suffix added to its name.
        QCOMPARE(fileBytes(kept + QStringLiteral("-journal")), QByteArray(512, '\x22'));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
