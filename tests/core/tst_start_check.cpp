// What the operator is told when the data files cannot be opened at start-up.
#include "core/context.h"
#include "core/start_check.h"
#include "store/schema_updates.h"

#include "support/test_shop.h"
#include "support/worker_process.h"
#include "support/write_protection.h"

#include <QFile>
#include <QTest>

using namespace kestrano;
using test::ShopWorker;
using test::TestShop;

class TestStartCheck : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    // Each problem names the file, says why and what to do, and is said
    // instead of any error report.
    void dataFilesThatDoNotOpenStopTheStart_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("file");  // "general", "year" or empty
        QTest::addColumn<QStringList>("says");
        QTest::newRow("no database password")
            << QStringLiteral("no password") << QString()
            << QStringList{QStringLiteral("no database password is set"),
                           QStringLiteral("kestrano-admin key --set")};
        QTest::newRow("wrong database password")
            << QStringLiteral("wrong password") << QStringLiteral("general")
            << QStringList{QStringLiteral("does not open it"),
                           QStringLiteral("kestrano-admin key --set")};
        QTest::newRow("general data file missing")
            << QStringLiteral("general missing") << QStringLiteral("general")
            << QStringList{QStringLiteral("cannot find its data file"),
                           QStringLiteral("KESTRANO_HOME"), QStringLiteral("kestrano-admin init")};
        QTest::newRow("year data file missing")
            << QStringLiteral("year missing") << QStringLiteral("year")
            << QStringList{QStringLiteral("financial year 2024-25"),
                           QStringLiteral("kestrano-admin restore FILE")};
        QTest::newRow("year data file is no data file")
            << QStringLiteral("year damaged") << QStringLiteral("year")
            << QStringList{QStringLiteral("or the file is damaged"),
                           QStringLiteral("kestrano-admin restore FILE")};
    }
    void dataFilesThatDoNotOpenStopTheStart() {
        QFETCH(QString, trouble);
        QFETCH(QString, file);
        QFETCH(QStringList, says);
        TestShop shop;
        // Each trouble changes just one thing in a sound shop: the password passed in, or one data
        // file removed or overwritten.
        QString password = TestShop::kDbPassword;
        if (trouble == QStringLiteral("no password")) password.clear();
        if (trouble == QStringLiteral("wrong password")) password = QStringLiteral("not it");
        if (trouble == QStringLiteral("general missing"))
            QVERIFY(QFile::remove(shop.generalFile()));
        if (trouble == QStringLiteral("year missing")) QVERIFY(QFile::remove(shop.yearFile()));
        if (trouble == QStringLiteral("year damaged")) {
            QFile f(shop.yearFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 8192 bytes of 'x' replace the year file, so the file exists but holds no database.
            f.write(QByteArray(8192, 'x'));
        }
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), password, &errors);
        const StartCheck check = openDataFilesAtStart(ctx);
        // A start that fails gives a problem, never a warning.
        QVERIFY(check.warning.isEmpty());
        for (const QString& words : says) {
            QVERIFY2(check.problem.contains(words), qPrintable(check.problem));
        }
        // The file named by the row must appear, by full path, in the problem. The no-password row
        // names no file.
        if (file == QStringLiteral("general")) QVERIFY(check.problem.contains(shop.generalFile()));
        if (file == QStringLiteral("year")) QVERIFY(check.problem.contains(shop.yearFile()));
        // Errors reported during the start are recorded here. The list must stay empty, so the
        // problem text is the only message the operator gets.
        QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(u'\n')));
        QVERIFY(!check.problem.contains(QStringLiteral("Set_Basic_Values")));
        if (file != QStringLiteral("general")) {
            // Wherever the general file was not removed, it is still there after the failed start.
            QCOMPARE(QFile::exists(shop.generalFile()), true);  // nothing made or changed
        }
    }

    void soundFilesStartQuietly() {
        TestShop shop;
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
        const StartCheck check = openDataFilesAtStart(ctx);
        QVERIFY(check.problem.isEmpty());
        QVERIFY(check.warning.isEmpty());
        // The year label comes from the opened year file, the same "2024-25" that the year-missing
        // row expects in its message.
        QCOMPARE(ctx.YearLabel, QStringLiteral("2024-25"));
        QVERIFY(errors.shown.isEmpty());
    }

    // A write-protected year file is said once; the start-up goes on and does
    // not try to update it (which used to fail at every start).
    void aReadOnlyYearFileIsSaidOnceAndLeftAlone() {
        TestShop shop;
        // The year file's bytes before the start, so that the file can later be shown to be
        // unchanged.
        const QByteArray before = [&] {
            QFile f(shop.yearFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        RecordingErrorReporter errors;
        {
            test::WriteProtection protect({shop.yearFile()});
            Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
            const StartCheck check = openDataFilesAtStart(ctx);
            QVERIFY(check.problem.isEmpty());
            QVERIFY2(check.warning.contains(shop.yearFile()), qPrintable(check.warning));
            QVERIFY(check.warning.contains(QStringLiteral("nothing can be saved")));
            QVERIFY(!check.warning.contains(shop.generalFile()));
            // Only the protected year database opens read-only; the general one stays writable.
            QVERIFY(ctx.yearDb().isReadOnly());
            QVERIFY(!ctx.generalDb().isReadOnly());
            // Updating changes gives false on the read-only year file, and the check below shows
            // it reports no error on the way.
            QVERIFY(!Update_Database_Changes(ctx));
            QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(u'\n')));
            // The files are closed while the protection is still in place, before it is lifted and
            // the bytes are compared.
            ctx.files.closeAll();
        }
        QFile f(shop.yearFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // The program works on the shop beside others, and keeps whatever would
    // replace its data out until it ends.
    void theStartHoldsTheShopShared() {
        TestShop shop;
        RecordingErrorReporter errors;
        {
            Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
            QVERIFY(openDataFilesAtStart(ctx).problem.isEmpty());
            // After a sound start the context holds the shop lock in shared mode.
            QCOMPARE(ctx.shopLock.mode(), ShopLock::Mode::Shared);
            ShopWorker beside;
            // A second worker gets in beside this program, while one asking for exclusive is
            // refused.
            QVERIFY2(beside.start(shop.folder()), qPrintable(beside.firstLine()));
            ShopWorker restorer;
            QVERIFY(!restorer.start(shop.folder(), ShopWorker::Lock::Exclusive));
            beside.stop();
        }
        // ctx is destroyed at the closing brace and its shared lock goes with it, so an exclusive
        // worker now gets in.
        ShopWorker restorer;
        QVERIFY2(restorer.start(shop.folder(), ShopWorker::Lock::Exclusive),
                 qPrintable(restorer.firstLine()));
        QVERIFY(errors.shown.isEmpty());
    }

    // While a restore replaces the data, the program does not start on it,
    // and says why and what to do.
    void aRestoreUnderWayStopsTheStart() {
        TestShop shop;
        ShopWorker restorer;
        QVERIFY2(restorer.start(shop.folder(), ShopWorker::Lock::Exclusive),
                 qPrintable(restorer.firstLine()));
        RecordingErrorReporter errors;
        Context ctx(shop.folder(), TestShop::kDbPassword, &errors);
        // The worker already holds the shop exclusively, so the start fails.
        const StartCheck check = openDataFilesAtStart(ctx);
        QVERIFY2(check.problem.contains(QStringLiteral("being replaced")),
                 qPrintable(check.problem));
        QVERIFY(check.problem.contains(shop.folder()));
        QVERIFY(check.problem.contains(QStringLiteral("try again")));
        // The general file is not opened, and no lock is held, while the worker holds the shop.
        QVERIFY(!ctx.files.isOpen(shop.generalFile()));
        QCOMPARE(ctx.shopLock.mode(), ShopLock::Mode::None);
        QVERIFY(errors.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartCheck)
#include "tst_start_check.moc"
