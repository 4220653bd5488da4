// A restore beside another program that keeps saving: the file is held from
// its copy aside until the new one takes its name.
#include "maintenance/backup.h"
#include "store/database.h"

#include "support/test_shop.h"
#include "support/worker_process.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace kestrano;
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
};

QTEST_GUILESS_MAIN(TestRestoreHold)
#include "tst_restore_hold.moc"
