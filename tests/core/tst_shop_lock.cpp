// The shop lock between real programs: who may hold it with whom, and that
// it goes with its holder.
#include "core/shop_lock.h"

#include "support/test_shop.h"
#include "support/worker_process.h"
#include "support/write_protection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kestrano;
using test::ShopWorker;
using test::TestShop;

// QTest data columns and QFETCH need the enum registered as a metatype.
Q_DECLARE_METATYPE(ShopLock::Mode)

namespace {

// Any mode other than Exclusive, None included, takes the shared lock.
ShopLock::Result take(ShopLock& lock, ShopLock::Mode mode) {
    return mode == ShopLock::Mode::Exclusive ? lock.lockExclusive() : lock.lockShared();
}

// Turns the lock mode into the worker's own enum, so another process can ask for the same kind of
// lock.
ShopWorker::Lock asWorker(ShopLock::Mode mode) {
    return mode == ShopLock::Mode::Exclusive ? ShopWorker::Lock::Exclusive
                                             : ShopWorker::Lock::Shared;
}

// Returns the permission bits, setuid, setgid and sticky included, or 0 when stat fails, so a
// missing file compares as 0.
mode_t permissionsOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

class TestShopLock : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before all test slots.
    void initTestCase() { test::isolateSettings(); }

    // Shared with shared; exclusive with nobody; whichever program came first.
    void twoPrograms_data() {
        QTest::addColumn<bool>("firstHere");
        QTest::addColumn<ShopLock::Mode>("first");
        QTest::addColumn<ShopLock::Mode>("second");
        QTest::addColumn<bool>("secondTaken");
        const auto shared = ShopLock::Mode::Shared;
        const auto exclusive = ShopLock::Mode::Exclusive;
        // Each of the four pairs runs twice: once with this process holding first and once with
        // the worker holding first. Only shared with shared lets the second one in.
        for (const bool here : {true, false}) {
            const char* who = here ? "here first" : "there first";
            QTest::addRow("shared, shared, %s", who) << here << shared << shared << true;
            QTest::addRow("shared, exclusive, %s", who) << here << shared << exclusive << false;
            QTest::addRow("exclusive, shared, %s", who) << here << exclusive << shared << false;
            QTest::addRow("exclusive, exclusive, %s", who)
                << here << exclusive << exclusive << false;
        }
    }
    void twoPrograms() {
        QFETCH(bool, firstHere);
        QFETCH(ShopLock::Mode, first);
        QFETCH(ShopLock::Mode, second);
        QFETCH(bool, secondTaken);
        TestShop shop;
        ShopLock here(shop.folder());
        ShopWorker there;
        if (firstHere) {
            QCOMPARE(take(here, first), ShopLock::Result::Taken);
            // start returns whether the worker took its lock. When it is refused, the worker's
            // first output line starts with "refused".
            QCOMPARE(there.start(shop.folder(), asWorker(second)), secondTaken);
            if (!secondTaken)
                QVERIFY2(there.firstLine().startsWith(u"refused"), qPrintable(there.firstLine()));
            // The second program's attempt must not change what this holder has.
            QCOMPARE(here.mode(), first);
        } else {
            QVERIFY2(there.start(shop.folder(), asWorker(first)), qPrintable(there.firstLine()));
            QCOMPARE(take(here, second),
                     secondTaken ? ShopLock::Result::Taken : ShopLock::Result::Busy);
            // A Busy result leaves this holder with no lock, not a half-taken one.
            QCOMPARE(here.mode(), secondTaken ? second : ShopLock::Mode::None);
        }
    }

    // Two holders in one program are two holders, as two programs are.
    void twoHoldersInOneProgram() {
        TestShop shop;
        ShopLock a(shop.folder());
        ShopLock b(shop.folder());
        QCOMPARE(a.lockShared(), ShopLock::Result::Taken);
        QCOMPARE(b.lockShared(), ShopLock::Result::Taken);
        // b cannot turn exclusive while a still holds shared, even in the same process, and b
        // keeps its shared lock.
        QCOMPARE(b.lockExclusive(), ShopLock::Result::Busy);
        QCOMPARE(b.mode(), ShopLock::Mode::Shared);
        a.unlock();
        QCOMPARE(b.lockExclusive(), ShopLock::Result::Taken);
        // Now that b holds exclusive, a is refused and holds nothing.
        QCOMPARE(a.lockShared(), ShopLock::Result::Busy);
        QCOMPARE(a.mode(), ShopLock::Mode::None);
    }

    // A refused turn to exclusive keeps the shared lock: nobody gets in
    // between. Back to shared lets other holders in again.
    void aRefusedUpgradeKeepsTheSharedLock() {
        TestShop shop;
        ShopLock here(shop.folder());
        QCOMPARE(here.lockShared(), ShopLock::Result::Taken);
        {
            ShopWorker other;
            QVERIFY2(other.start(shop.folder(), ShopWorker::Lock::Shared),
                     qPrintable(other.firstLine()));
            // The worker's shared lock blocks the upgrade, but this holder's shared lock is not
            // dropped along the way.
            QCOMPARE(here.lockExclusive(), ShopLock::Result::Busy);
            QCOMPARE(here.mode(), ShopLock::Mode::Shared);
            other.stop();
        }
        ShopWorker restorer;
        // The shared lock kept after the refusal still keeps an exclusive taker out.
        QVERIFY(!restorer.start(shop.folder(), ShopWorker::Lock::Exclusive));

        QCOMPARE(here.lockExclusive(), ShopLock::Result::Taken);
        ShopWorker reader;
        // While this holder is exclusive, even a shared reader is refused.
        QVERIFY(!reader.start(shop.folder(), ShopWorker::Lock::Shared));
        // Asking for shared while holding exclusive steps down to shared and returns Taken.
        QCOMPARE(here.lockShared(), ShopLock::Result::Taken);
        QCOMPARE(here.mode(), ShopLock::Mode::Shared);
        ShopWorker readerAgain;
        QVERIFY2(readerAgain.start(shop.folder(), ShopWorker::Lock::Shared),
                 qPrintable(readerAgain.firstLine()));
    }

    // Unlike a classic record lock, closing some other descriptor of the
    // file does not let go of it.
    void closingAnotherDescriptorKeepsTheLock() {
        TestShop shop;
        ShopLock here(shop.folder());
        QCOMPARE(here.lockExclusive(), ShopLock::Result::Taken);
        {
            QFile other(here.path());
            QVERIFY(other.open(QIODevice::ReadWrite));
            other.close();
        }
        ShopWorker there;
        // The worker is still refused, so the exclusive lock survived the close of the other
        // descriptor.
        QVERIFY(!there.start(shop.folder(), ShopWorker::Lock::Shared));
    }

    // A holder that dies leaves no stale lock behind.
    void aKilledHolderLetsGo_data() {
        QTest::addColumn<ShopLock::Mode>("held");
        QTest::newRow("shared") << ShopLock::Mode::Shared;
        QTest::newRow("exclusive") << ShopLock::Mode::Exclusive;
    }
    void aKilledHolderLetsGo() {
        QFETCH(ShopLock::Mode, held);
        TestShop shop;
        ShopWorker there;
        QVERIFY2(there.start(shop.folder(), asWorker(held)), qPrintable(there.firstLine()));
        ShopLock here(shop.folder());
        // Busy while the worker lives and Taken once it is killed, with no unlock in between: the
        // lock ends with the process that held it.
        QCOMPARE(here.lockExclusive(), ShopLock::Result::Busy);
        there.kill();
        QCOMPARE(here.lockExclusive(), ShopLock::Result::Taken);
    }

    // Whoever may work on the general data file may open the lock file,
    // whatever this user's umask; a new shop has it from the start.
    void theLockFileTakesTheShopsPermissions_data() {
        QTest::addColumn<int>("general");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("group writes") << 0660;
        QTest::newRow("everyone reads") << 0644;
    }
    void theLockFileTakesTheShopsPermissions() {
        QFETCH(int, general);
        TestShop shop;
        const QString lockFile = ShopLock::pathFor(shop.folder());
        // The lock file sits in the shop's Data folder as Kestrano.lock.
        QCOMPARE(lockFile, shop.folder() + QStringLiteral("/Data/Kestrano.lock"));
        // The lock file made with a new test shop already has the general data file's permission
        // bits.
        QCOMPARE(permissionsOf(lockFile), permissionsOf(shop.generalFile()));

        // The lock file is removed so that lockShared has to create it again.
        QVERIFY(QFile::remove(lockFile));
        QCOMPARE(::chmod(QFile::encodeName(shop.generalFile()).constData(), mode_t(general)), 0);
        // A 077 mask would strip the group and other bits from a new file. Getting 0644 back
        // therefore shows the mode follows the general data file, not the umask.
        const mode_t savedMask = ::umask(077);
        ShopLock here(shop.folder());
        const ShopLock::Result result = here.lockShared();
        ::umask(savedMask);
        QCOMPARE(result, ShopLock::Result::Taken);
        QCOMPARE(int(permissionsOf(lockFile)), general);
    }

    // A shop this user cannot change needs no lock against this user; a
    // restore there is refused, not attempted.
    void aShopThisUserCannotChange() {
        QTemporaryDir empty;
        ShopLock none(empty.path());
        // A folder with no Data reports Taken for shared while holding nothing, so the start can
        // go on.
        QCOMPARE(none.lockShared(), ShopLock::Result::Taken);
        QCOMPARE(none.mode(), ShopLock::Mode::None);
        // Exclusive fails there instead, and the error names the lock file's path.
        QCOMPARE(none.lockExclusive(), ShopLock::Result::Failed);
        QVERIFY2(none.errorString().contains(ShopLock::pathFor(empty.path())),
                 qPrintable(none.errorString()));
        // Neither attempt creates the Data folder.
        QVERIFY(!QDir(empty.path()).exists(QStringLiteral("Data")));

        TestShop shop;
        const QString data = shop.folder() + QStringLiteral("/Data");
        const QString lockFile = ShopLock::pathFor(shop.folder());
        {
            // Its lock file is there, but may not be written: shared only.
            test::WriteProtection protect({data, lockFile});
            ShopLock here(shop.folder());
            // A lock file that can be read but not written still gives a real shared lock.
            QCOMPARE(here.lockShared(), ShopLock::Result::Taken);
            QCOMPARE(here.mode(), ShopLock::Mode::Shared);
            // Exclusive fails, and the shared lock already held is kept.
            QCOMPARE(here.lockExclusive(), ShopLock::Result::Failed);
            QCOMPARE(here.mode(), ShopLock::Mode::Shared);
        }
        // Protection has been lifted by now, so the file can be removed and the next block starts
        // with no lock file.
        QVERIFY(QFile::remove(lockFile));
        {
            // No lock file, and none can be made.
            test::WriteProtection protect({data});
            ShopLock here(shop.folder());
            QCOMPARE(here.lockShared(), ShopLock::Result::Taken);
            // As in the empty folder, shared reports Taken while holding nothing.
            QCOMPARE(here.mode(), ShopLock::Mode::None);
            QCOMPARE(here.lockExclusive(), ShopLock::Result::Failed);
            QVERIFY(!QFile::exists(lockFile));
        }
    }
};

QTEST_GUILESS_MAIN(TestShopLock)
#include "tst_shop_lock.moc"
