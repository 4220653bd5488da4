#include "maintenance/general_settings.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

class TestGeneralSettings : public QObject {
    Q_OBJECT

    static qint64 rowsOfProfile(Context& ctx) {
        return ctx.generalDb()
            .scalar(QStringLiteral("SELECT count(*) FROM GeneralSettings WHERE YourProfileID = 1"))
            .toLongLong();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void aFileWithoutSettingsGetsTheDefaults() {
        TestShop shop;
        Context& ctx = shop.context();
        ctx.generalDb().exec(QStringLiteral("DELETE FROM GeneralSettings"));
        ctx.IsAutoBackup = false;
        ctx.BackupType = QStringLiteral("Day");
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, true);
        QCOMPARE(ctx.BackupType, QStringLiteral("Date"));
        QCOMPARE(ctx.PhotosFolder, shop.folder() + QStringLiteral("/Photos"));
        QCOMPARE(ctx.IDsFolder, shop.folder() + QStringLiteral("/IDs"));
        const RecordSet rs = ctx.generalDb().query(QStringLiteral("SELECT * FROM GeneralSettings"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("IsAutoBackup")).toInt(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("BackupType")).toString(), QStringLiteral("Date"));
        QVERIFY(shop.errors().shown.isEmpty());
    }

    void storedValuesLoad_data() {
        QTest::addColumn<QVariant>("isAutoBackup");
        QTest::addColumn<QVariant>("backupType");
        QTest::addColumn<bool>("expectedAuto");
        QTest::addColumn<QString>("expectedType");
        QTest::newRow("off, by day")
            << QVariant(0) << QVariant(QStringLiteral("Day")) << false << QStringLiteral("Day");
        QTest::newRow("on, with time") << QVariant(1) << QVariant(QStringLiteral("Day with Time"))
                                       << true << QStringLiteral("Day with Time");
        QTest::newRow("empty type") << QVariant(1) << QVariant(QString(QLatin1String(""))) << true
                                    << QStringLiteral("Date");
        QTest::newRow("nulls") << QVariant() << QVariant() << false << QStringLiteral("Date");
    }
    void storedValuesLoad() {
        QFETCH(QVariant, isAutoBackup);
        QFETCH(QVariant, backupType);
        QFETCH(bool, expectedAuto);
        QFETCH(QString, expectedType);
        TestShop shop;
        Context& ctx = shop.context();
        ctx.generalDb().exec(
            QStringLiteral("UPDATE GeneralSettings SET IsAutoBackup = ?, BackupType = ?"),
            {isAutoBackup, backupType});
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, expectedAuto);
        QCOMPARE(ctx.BackupType, expectedType);
        QCOMPARE(rowsOfProfile(ctx), 1);
    }

    void storingTwiceKeepsOneRowPerProfile() {
        TestShop shop;
        Context& ctx = shop.context();
        ctx.generalDb().exec(
            QStringLiteral("INSERT INTO GeneralSettings (YourProfileID, IsAutoBackup, BackupType) "
                           "VALUES (2, 0, 'Day')"));
        ctx.IsAutoBackup = false;
        ctx.BackupType = QStringLiteral("Day with Time");
        QVERIFY(Update_General_Settings(ctx));
        ctx.BackupType = QString();
        QVERIFY(Update_General_Settings(ctx));
        QCOMPARE(rowsOfProfile(ctx), 1);
        QCOMPARE(ctx.generalDb()
                     .scalar(QStringLiteral(
                         "SELECT BackupType FROM GeneralSettings WHERE YourProfileID = 1"))
                     .toString(),
                 QStringLiteral("Date"));
        // Another profile's row is left alone.
        QCOMPARE(
            ctx.generalDb().scalar(QStringLiteral("SELECT count(*) FROM GeneralSettings")).toInt(),
            2);
    }

    void withoutAGeneralFileTheDefaultsStay() {
        TestShop shop;
        RecordingErrorReporter errors;
        Context ctx(shop.folder() + QStringLiteral("/elsewhere"), TestShop::kDbPassword, &errors);
        ctx.GeneralDataFile = ctx.folder(QStringLiteral("Data/General.mdb"));
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, true);
        QCOMPARE(ctx.BackupType, QStringLiteral("Date"));
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(errors.shown.first().startsWith(
            QStringLiteral("basGeneralSettings: Error in Set_General_Settings().")));

        // With no general data file known at all, nothing is attempted.
        Context none(shop.folder(), TestShop::kDbPassword, &errors);
        Set_General_Settings(none);
        QCOMPARE(errors.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestGeneralSettings)
#include "tst_general_settings.moc"
