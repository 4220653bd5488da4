// The shop's details: what a new shop starts with, the checks of a save, who
// may save, and what the general data file keeps.
#include "maintenance/shop_details.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

const QByteArray kPng("\x89PNG\r\n\x1a\n-the rest of a picture-", 31);

ShopDetails filled() {
    ShopDetails d = defaultShopDetails();
    d.name = QStringLiteral("Lakshmi Bridal Rentals");
    d.tagline = QStringLiteral("Since 1998");
    d.address = QStringLiteral("4 Temple Road\nMysuru 570001");
    d.phones = QStringLiteral("98450 11111");
    d.email = QStringLiteral("owner@lakshmi.example");
    d.taxId = QStringLiteral("29AAAAA0000A1Z5");
    d.currency = QStringLiteral("Rs.");
    d.terms = QStringLiteral("Return on time.\nDeposits are refunded on return.");
    d.logo = kPng;
    return d;
}

}  // namespace

class TestShopDetails : public QObject {
    Q_OBJECT

    static void logIn(Context& ctx, bool admin) {
        ctx.CurrentUserID = admin ? 1 : 2;
        ctx.CurrentUserName = admin ? QStringLiteral("Admin") : QStringLiteral("Staff");
        ctx.CurrentUserIsAdmin = admin;
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void aNewShopStartsWithTheDefaults() {
        TestShop shop;
        const ShopDetails d = readShopDetails(shop.context().generalDb(), 1);
        QCOMPARE(d, defaultShopDetails());
        QCOMPARE(d.currency, QStringLiteral("\u20B9"));
        QVERIFY(!d.name.isEmpty() && !d.terms.isEmpty());
        QVERIFY(d.logo.isEmpty());
    }

    // Stored as tidied, read back whole, the logo's bytes too; saving again
    // changes the one row; another profile's row stays as it is.
    void anAdministratorsSaveIsStoredAndReadBack() {
        TestShop shop;
        Context& ctx = shop.context();
        logIn(ctx, true);
        ShopDetails other = defaultShopDetails();
        other.name = QStringLiteral("Second counter");
        writeShopDetails(ctx.generalDb(), 2, other, 1);

        ShopDetails typed = filled();
        typed.name = QStringLiteral("  Lakshmi   Bridal\nRentals ");
        typed.address = QStringLiteral(" 4 Temple Road \r\n\r\n  Mysuru 570001\n");
        const SaveResult saved = saveShopDetails(ctx, typed);
        QVERIFY2(saved.isSaved(), qPrintable(saved.refusal.message));
        QCOMPARE(typed, filled());
        QCOMPARE(loadShopDetails(ctx).value(), filled());

        ShopDetails again = filled();
        again.logo.clear();
        again.tagline.clear();
        QVERIFY(saveShopDetails(ctx, again).isSaved());
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), again);
        QVERIFY(!ctx.generalDb()
                     .scalar(QStringLiteral("SELECT Logo FROM ShopDetails WHERE YourProfileID = 1"))
                     .isValid());
        QCOMPARE(ctx.generalDb().scalar(QStringLiteral("SELECT count(*) FROM ShopDetails")).toInt(),
                 2);
        QCOMPARE(readShopDetails(ctx.generalDb(), 2), other);
        QVERIFY(shop.errors().shown.isEmpty());
    }

    void staffCannotChangeThem() {
        TestShop shop;
        Context& ctx = shop.context();
        logIn(ctx, false);
        ShopDetails d = filled();
        const SaveResult refused = saveShopDetails(ctx, d);
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message, QStringLiteral("You don't have permission."));
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), defaultShopDetails());
    }

    void eachCheckNamesItsField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char* name, const char* field, const QString& value,
                            const char* message, const QString& focus) {
            QTest::newRow(name) << QString::fromLatin1(field) << value << QString::fromUtf8(message)
                                << focus;
        };
        row("no name", "name", QStringLiteral(" \n "), "Enter the Shop Name.", shop_fields::Name);
        row("name too long", "name", QString(61, u'n'),
            "The Shop Name can have at most 60 characters.", shop_fields::Name);
        row("address too long", "address", QString(201, u'a'),
            "The Address can have at most 200 characters.", shop_fields::Address);
        row("e-mail without @", "email", QStringLiteral("owner.example.com"),
            "Enter the E-mail as name@example.com, or leave it empty.", shop_fields::Email);
        row("e-mail with a blank", "email", QStringLiteral("ow ner@x.example"),
            "Enter the E-mail as name@example.com, or leave it empty.", shop_fields::Email);
        row("no currency", "currency", QString(), "Enter the Currency Symbol.",
            shop_fields::Currency);
        row("currency too long", "currency", QStringLiteral("Rupees"),
            "The Currency Symbol can have at most 5 characters.", shop_fields::Currency);
        row("terms too long", "terms", QString(1001, u't'),
            "The Terms can have at most 1000 characters.", shop_fields::Terms);
        row("logo not a PNG", "logo", QStringLiteral("GIF89a"), "The logo must be a PNG picture.",
            shop_fields::Logo);
    }
    void eachCheckNamesItsField() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestShop shop;
        Context& ctx = shop.context();
        logIn(ctx, true);
        ShopDetails d = filled();
        if (field == u"name") d.name = value;
        if (field == u"address") d.address = value;
        if (field == u"email") d.email = value;
        if (field == u"currency") d.currency = value;
        if (field == u"terms") d.terms = value;
        if (field == u"logo") d.logo = value.toLatin1();
        const SaveResult refused = saveShopDetails(ctx, d);
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message, message);
        QCOMPARE(refused.refusal.field, focus);
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), defaultShopDetails());
    }

    void aLogoLargerThanKeptIsRefused() {
        ShopDetails d = filled();
        d.logo = kPng + QByteArray(shop_limits::kLogoBytes, 'x');
        const CheckResult failed = validateShopDetails(d);
        QVERIFY(failed);
        QCOMPARE(failed->field, shop_fields::Logo);
        d.logo = kPng;
        QVERIFY(!validateShopDetails(d));
    }
};

QTEST_GUILESS_MAIN(TestShopDetails)
#include "tst_shop_details.moc"
