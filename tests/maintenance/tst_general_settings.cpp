/*
 * Checks that general settings load from the general data file into a Context, store back, and
 * save together with the shop details and cleaning days. Each test runs on a fresh TestShop and
 * uses profile 1. Loading is expected to put automatic backup by Date in place of a missing row or
 * missing values, and to leave one row for the profile. Storing twice must replace that row and
 * leave other profiles' rows alone. A save refused for rights or range must write none of its
 * parts, and a general data file that cannot be opened must keep the defaults and report one
 * error.
 */
#include "maintenance/general_settings.h"
#include "maintenance/shop_details.h"
#include "rental/cleaning_days.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

class TestGeneralSettings : public QObject {
    Q_OBJECT

    static qint64 rowsOfProfile(Context& ctx) {
        // Profile 1 is the one every test here loads and stores. The tests expect exactly one row
        // for it after a load or a store, so a count above 1 means a row was added instead of
        // replaced.
        return ctx.generalDb()
            .scalar(QStringLiteral("SELECT count(*) FROM GeneralSettings WHERE YourProfileID = 1"))
            .toLongLong();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void aFileWithoutSettingsGetsTheDefaults() {
        TestShop shop;
        Context& ctx = shop.context();
        // The table is emptied and the Context is moved off the defaults. The checks below can
        // then pass only if the load itself supplies true and Date and writes them back as a row.
        ctx.generalDb().exec(QStringLiteral("DELETE FROM GeneralSettings"));
        ctx.IsAutoBackup = false;
        ctx.BackupType = QStringLiteral("Day");
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, true);
        QCOMPARE(ctx.BackupType, QStringLiteral("Date"));
        // The photo and ID folders are placed under the shop's own folder.
        QCOMPARE(ctx.PhotosFolder, shop.folder() + QStringLiteral("/Photos"));
        QCOMPARE(ctx.IDsFolder, shop.folder() + QStringLiteral("/IDs"));
        // The defaults come back as exactly one row, with the automatic backup stored as 1.
        const RecordSet rs = ctx.generalDb().query(QStringLiteral("SELECT * FROM GeneralSettings"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("IsAutoBackup")).toInt(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("BackupType")).toString(), QStringLiteral("Date"));
        // A missing row is not an error, so nothing is shown to the user.
        QVERIFY(shop.errors().shown.isEmpty());
    }

    void storedValuesLoad_data() {
        // The stored values are QVariants so that a case can put SQL NULL, an invalid QVariant,
        // into the columns. An empty or null BackupType loads as Date. A null IsAutoBackup loads
        // as false, unlike the missing row in the test above, which loads as true.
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
        // The UPDATE has no WHERE clause, so every row the shop starts with takes the case's
        // values.
        ctx.generalDb().exec(
            QStringLiteral("UPDATE GeneralSettings SET IsAutoBackup = ?, BackupType = ?"),
            {isAutoBackup, backupType});
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, expectedAuto);
        QCOMPARE(ctx.BackupType, expectedType);
        // Loading must not add a row when one is already there.
        QCOMPARE(rowsOfProfile(ctx), 1);
    }

    void storingTwiceKeepsOneRowPerProfile() {
        TestShop shop;
        Context& ctx = shop.context();
        // A row for profile 2 is put in first, so that the total at the end can show that storing
        // profile 1 left it alone.
        ctx.generalDb().exec(
            QStringLiteral("INSERT INTO GeneralSettings (YourProfileID, IsAutoBackup, BackupType) "
                           "VALUES (2, 0, 'Day')"));
        ctx.IsAutoBackup = false;
        ctx.BackupType = QStringLiteral("Day with Time");
        QVERIFY(Update_General_Settings(ctx));
        // The second store has an empty BackupType, which is expected to be stored as Date. It
        // must replace the row of the first store rather than add another.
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

    // The cleaning days are saved with the rest of General Settings, by an
    // administrator only, within 0 to 30, and read back per item type.
    void cleaningDaysAreSavedByAnAdministrator_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("dress");
        QTest::addColumn<int>("jewellery");
        QTest::addColumn<QString>("refusal");  // empty: saved
        // field names the input the refusal points at. It is empty for the staff case, whose
        // refusal is about rights, not about a value.
        QTest::addColumn<QString>("field");
        QTest::newRow("an administrator, 1 and 2") << true << 1 << 2 << QString() << QString();
        // 30 and 0 are the two ends of the allowed range and both save. 31 and -1, one past each
        // end, are refused and name the field that holds them.
        QTest::newRow("an administrator, the longest") << true << 30 << 0 << QString() << QString();
        QTest::newRow("staff") << false << 1 << 2 << QStringLiteral("You don't have permission.")
                               << QString();
        QTest::newRow("too many dress days")
            << true << 31 << 0 << QStringLiteral("Cleaning Days should be 0 to 30.")
            << general_fields::DressCleaning;
        QTest::newRow("negative jewellery days")
            << true << 0 << -1 << QStringLiteral("Cleaning Days should be 0 to 30.")
            << general_fields::JewelleryCleaning;
    }
    void cleaningDaysAreSavedByAnAdministrator() {
        QFETCH(bool, admin);
        QFETCH(int, dress);
        QFETCH(int, jewellery);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        TestShop shop;
        Context& ctx = shop.context();
        // User 1 is the administrator; the staff case uses user 2 with the admin flag off.
        ctx.CurrentUserID = admin ? 1 : 2;
        ctx.CurrentUserIsAdmin = admin;
        // A shop that never set them needs none.
        QCOMPARE(readCleaningDays(ctx.generalDb(), 1), CleaningDays{});
        ShopDetails details = defaultShopDetails();
        details.name = QStringLiteral("Lakshmi Rentals");
        // BackupType is changed on the Context before saving. In the refused cases the stored
        // BackupType must still read Date, which shows the settings row was not written either.
        ctx.BackupType = QStringLiteral("Day");
        const SaveResult saved =
            Save_General_Settings(ctx, details, CleaningDays{dress, jewellery});
        // A refusal comes back in the SaveResult; in no case is an error shown.
        QVERIFY(shop.errors().shown.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(saved.isSaved());
            QCOMPARE(readCleaningDays(ctx.generalDb(), 1), (CleaningDays{dress, jewellery}));
            QCOMPARE(readShopDetails(ctx.generalDb(), 1).name, QStringLiteral("Lakshmi Rentals"));
            // Saved again: one row per item type.
            QVERIFY(Save_General_Settings(ctx, details, CleaningDays{0, 3}).isSaved());
            QCOMPARE(readCleaningDays(ctx.generalDb(), 1), (CleaningDays{0, 3}));
            QCOMPARE(ctx.generalDb()
                         .scalar(QStringLiteral("SELECT count(*) FROM ItemTypeSettings"))
                         .toInt(),
                     2);
            // Stamped by the program's clock, as every other change is.
            QCOMPARE(ctx.generalDb()
                         .scalar(QStringLiteral("SELECT MIN(ModDate) FROM ItemTypeSettings"))
                         .toString()
                         .left(16),
                     ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            return;
        }
        QVERIFY(saved.isRefused());
        QCOMPARE(saved.refusal.message, refusal);
        QCOMPARE(saved.refusal.field, field);
        // Nothing of the save was stored.
        QCOMPARE(readCleaningDays(ctx.generalDb(), 1), CleaningDays{});
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), defaultShopDetails());
        QCOMPARE(ctx.generalDb()
                     .scalar(QStringLiteral("SELECT BackupType FROM GeneralSettings"))
                     .toString(),
                 QStringLiteral("Date"));
    }

    void withoutAGeneralFileTheDefaultsStay() {
        TestShop shop;
        RecordingErrorReporter errors;
        // The Context is rooted in a subfolder that the test does not create, so the general data
        // file named below cannot be opened.
        Context ctx(shop.folder() + QStringLiteral("/elsewhere"), TestShop::kDbPassword, &errors);
        ctx.GeneralDataFile = ctx.folder(QStringLiteral("Data/General.mdb"));
        Set_General_Settings(ctx);
        QCOMPARE(ctx.IsAutoBackup, true);
        QCOMPARE(ctx.BackupType, QStringLiteral("Date"));
        // The failure is reported once, with a message that names where it happened.
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(errors.shown.first().startsWith(
            QStringLiteral("basGeneralSettings: Error in Set_General_Settings().")));

        // With no general data file known at all, nothing is attempted.
        Context none(shop.folder(), TestShop::kDbPassword, &errors);
        Set_General_Settings(none);
        // The second Context shares the same reporter, so an unchanged count shows that nothing
        // was reported for it.
        QCOMPARE(errors.shown.size(), 1);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestGeneralSettings)
#include "tst_general_settings.moc"
