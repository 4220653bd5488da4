// A restore beside another program that keeps saving: the file is held from
// its copy aside until the new one takes its name, and the window program's
// Restore waits for the shop to be its own.
#include "core/start_check.h"
#include "maintenance/backup_commands.h"
#include "store/database.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"
#include "support/worker_process.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShopWorker;
using test::TestShop;

namespace {

const QDateTime kMonday(QDate(2024, 6, 10), QTime(21, 30, 0));

QSet<qint64> orderNumbers(const QString& file) {
    QSet<qint64> numbers;
    auto db = Database::open(file, TestShop::kDbPassword);
    db->forEachRow(QStringLiteral("SELECT ID FROM Dress_Order"), {},
                   [&](const QVector<QVariant>& row) {
                       numbers.insert(row.at(0).toLongLong());
                       return true;
                   });
    return numbers;
}

QSet<qint64> asSet(const QList<qint64>& list) {
    return QSet<qint64>(list.begin(), list.end());
}

QStringList beforeRestoreCopies(const TestShop& shop) {
    return QDir(shop.folder() + QStringLiteral("/Backup"))
        .entryList({QStringLiteral("*_BeforeRestore_*.KBK")}, QDir::Files);
}

}  // namespace

class TestRestoreHold : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    // Another program saves orders all along. Whatever it reports saved is in
    // the copy kept aside; a save it tries while the file is held, from it or
    // from this program, does not land; after the rename it finds its file
    // replaced and stops. The restored file is the backup, nothing more.
    void noSaveLandsBetweenTheCopyAsideAndTheRename() {
        TestShop shop;
        Context& ctx = shop.context();
        const QString backup = shop.folder() + QStringLiteral("/Backup/Monday.KBK");
        backupYearDataFile(ctx, backup);
        const BackupYear year = inspectBackup(backup, TestShop::kDbPassword);

        ShopWorker other;
        QVERIFY2(other.start(shop.folder()), qPrintable(other.firstLine() + other.errors()));
        QVERIFY(other.waitForSaves(3));

        bool held = false;
        RestoreOptions options;
        options.beforeReplace = [&] {
            held = true;
            // A connection of this program cannot even read the file now.
            try {
                auto second = Database::open(shop.yearFile(), TestShop::kDbPassword);
                Transaction tx(*second);
                second->exec(QStringLiteral("DELETE FROM Dress_Order"));
                tx.commit();
                QFAIL("a second connection wrote into a held file");
            } catch (const DbError& e) {
                QCOMPARE(e.number() & 0xff, 5);  // SQLITE_BUSY
            }
            // The other program's save waits, then gives up.
            QVERIFY(other.waitForLine(QStringLiteral("failed")));
        };
        const QString kept = restoreBackupFile(ctx, backup, year, kMonday, options);
        QVERIFY(held);

        QVERIFY(other.waitForLine(QStringLiteral("replaced")));
        QVERIFY(other.waitForEnd());
        QVERIFY(!other.saved().isEmpty());
        QCOMPARE(orderNumbers(kept), asSet(other.saved()));
        QVERIFY(orderNumbers(shop.yearFile()).isEmpty());
        QCOMPARE(Database::open(kept, TestShop::kDbPassword)->integrityCheck(),
                 QStringLiteral("ok"));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
    }

    // The window program's own Restore turns its shared lock exclusive: refused
    // while another program works on the shop, done once it is alone, and
    // shared again afterwards either way.
    void theWindowProgramsRestoreNeedsTheShopToItself() {
        TestShop shop;
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
        QVERIFY(openDataFilesAtStart(ctx).problem.isEmpty());
        ctx.CurrentUserID = 1;
        ctx.clock.set(kMonday);
        const QString backup = shop.folder() + QStringLiteral("/Backup/Monday.KBK");
        backupYearDataFile(ctx, backup);

        ShopWorker other;
        QVERIFY2(other.start(shop.folder()), qPrintable(other.firstLine() + other.errors()));
        QVERIFY(other.waitForSaves(2));
        // Told at once, before the operator answers any question.
        ScriptedDialogs dialogs;
        dialogs.failure(restore_dialog::otherProgramsRefusal());
        QCOMPARE(restoreBackup(ctx, dialogs), BackupResult::Locked);
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.last().caption, restore_dialog::kCaption);
        QCOMPARE(ctx.shopLock.mode(), ShopLock::Mode::Shared);
        QVERIFY(beforeRestoreCopies(shop).isEmpty());
        other.stop();
        QVERIFY(!other.saved().isEmpty());
        QVERIFY(orderNumbers(shop.yearFile()).contains(asSet(other.saved())));

        // And again at the end: a program started while the questions were open.
        ShopWorker late;
        dialogs.clear();
        dialogs.onShow = [&](const test::ShownDialog& d) {
            if (d.text != restore_dialog::kProceedQuestion) return;
            QVERIFY2(late.start(shop.folder()), qPrintable(late.firstLine() + late.errors()));
            QVERIFY(late.waitForSaves(1));
        };
        dialogs.yes().file(backup).yes().information().yes().failure(
            restore_dialog::otherProgramsRefusal());
        QCOMPARE(restoreBackup(ctx, dialogs), BackupResult::Locked);
        dialogs.onShow = nullptr;
        QVERIFY(dialogs.allAnswered());
        late.stop();
        QVERIFY(orderNumbers(shop.yearFile()).contains(asSet(late.saved())));
        QCOMPARE(ctx.shopLock.mode(), ShopLock::Mode::Shared);

        dialogs.clear();
        dialogs.yes().file(backup).yes().information().yes().information(
            QStringLiteral("Restore Over."));
        QCOMPARE(restoreBackup(ctx, dialogs), BackupResult::Done);
        QVERIFY(orderNumbers(shop.yearFile()).isEmpty());
        QCOMPARE(beforeRestoreCopies(shop).size(), 1);
        QCOMPARE(ctx.shopLock.mode(), ShopLock::Mode::Shared);
        ShopWorker beside;
        QVERIFY2(beside.start(shop.folder(), ShopWorker::Lock::Shared),
                 qPrintable(beside.firstLine()));
        ShopWorker restorer;
        QVERIFY(!restorer.start(shop.folder(), ShopWorker::Lock::Exclusive));
        QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestRestoreHold)
#include "tst_restore_hold.moc"
