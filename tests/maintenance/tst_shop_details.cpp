// The shop's details: what a new shop starts with, the checks of a save, who
// may save, and what the general data file keeps.
#include "maintenance/shop_details.h"
#include "maintenance/shop_setup.h"
#include "store/schema.h"
#include "store/schema_updates.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Starts with the eight PNG signature bytes, then 23 characters of text, 31 bytes in all; that
// start is enough for the logo check below, which refuses a "GIF89a" start, though the bytes are
// not a whole picture.
const QByteArray kPng("\x89PNG\r\n\x1a\n-the rest of a picture-", 31);

// Every field is set to a value already in its tidied form, so a save leaves it unchanged and
// tests can compare tidied input with it; fields not set here keep their defaults.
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
    d.upiId = QStringLiteral("lakshmi.rentals@okaxis");
    d.upiName = QStringLiteral("Lakshmi Bridal");
    return d;
}

}  // namespace

class TestShopDetails : public QObject {
    Q_OBJECT

    static void logIn(Context& ctx, bool admin) {
        // Sets the three user fields together, so a test acts either as the administrator (ID 1)
        // or as a staff member (ID 2).
        ctx.CurrentUserID = admin ? 1 : 2;
        ctx.CurrentUserName = admin ? QStringLiteral("Admin") : QStringLiteral("Staff");
        ctx.CurrentUserIsAdmin = admin;
    }

  private slots:
    // Called once, before any test below opens a TestShop.
    void initTestCase() { test::isolateSettings(); }

    void aNewShopStartsWithTheDefaults() {
        TestShop shop;
        // Profile 1 is the row the save tests work on; a new shop reads it as exactly
        // defaultShopDetails().
        const ShopDetails d = readShopDetails(shop.context().generalDb(), 1);
        QCOMPARE(d, defaultShopDetails());
        // The default currency is U+20B9, the Indian rupee sign, not the "Rs." that filled() uses.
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
        // Profile 2's row goes in straight through writeShopDetails, with no permission check, so
        // the end of the test can show that saving profile 1 leaves it alone.
        writeShopDetails(ctx.generalDb(), 2, other, 1);

        ShopDetails typed = filled();
        // Extra blanks and a line break in the name collapse to single spaces and the ends are
        // trimmed, giving "Lakshmi Bridal Rentals".
        typed.name = QStringLiteral("  Lakshmi   Bridal\nRentals ");
        // Each address line is trimmed, the CRLF pair and the blank line between them go, and the
        // trailing break is dropped, giving "4 Temple Road" and "Mysuru 570001" on two lines.
        typed.address = QStringLiteral(" 4 Temple Road \r\n\r\n  Mysuru 570001\n");
        const SaveResult saved = saveShopDetails(ctx, typed);
        // On a refusal, its message is printed with the failure.
        QVERIFY2(saved.isSaved(), qPrintable(saved.refusal.message));
        // saveShopDetails tidies the object it is given in place, so typed now equals filled().
        QCOMPARE(typed, filled());
        QCOMPARE(loadShopDetails(ctx).value(), filled());

        ShopDetails again = filled();
        again.logo.clear();
        again.tagline.clear();
        // A second save of profile 1, with the logo and tagline emptied.
        QVERIFY(saveShopDetails(ctx, again).isSaved());
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), again);
        // The emptied logo is stored as NULL, not as an empty blob: the scalar comes back invalid
        // although the row exists.
        QVERIFY(!ctx.generalDb()
                     .scalar(QStringLiteral("SELECT Logo FROM ShopDetails WHERE YourProfileID = 1"))
                     .isValid());
        // Still two rows, one per profile: the second save updated profile 1's row instead of
        // adding one.
        QCOMPARE(ctx.generalDb().scalar(QStringLiteral("SELECT count(*) FROM ShopDetails")).toInt(),
                 2);
        QCOMPARE(readShopDetails(ctx.generalDb(), 2), other);
        // No error reached the shop's error list during either save.
        QVERIFY(shop.errors().shown.isEmpty());
    }

    void staffCannotChangeThem() {
        TestShop shop;
        Context& ctx = shop.context();
        logIn(ctx, false);
        ShopDetails d = filled();
        const SaveResult refused = saveShopDetails(ctx, d);
        // A staff user's save is refused.
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message, QStringLiteral("You don't have permission."));
        // Nothing was written: profile 1 still holds the defaults the new shop started with.
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), defaultShopDetails());
    }

    // Each row spoils one field of filled(), so the check it names is the only one that can fail;
    // focus is the shop_fields key the refusal points the window at.
    void eachCheckNamesItsField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Field names are Latin-1 keys matched in eachCheckNamesItsField; messages go through
        // fromUtf8.
        const auto row = [](const char* name, const char* field, const QString& value,
                            const char* message, const QString& focus) {
            QTest::newRow(name) << QString::fromLatin1(field) << value << QString::fromUtf8(message)
                                << focus;
        };
        // Blanks and a line break tidy to nothing, so the name is refused as missing: tidying
        // happens before the checks.
        row("no name", "name", QStringLiteral(" \n "), "Enter the Shop Name.", shop_fields::Name);
        // 61 characters, one over the 60 allowed; the address, UPI payee and terms rows below
        // likewise go one over 200, 60 and 1000.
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
        // "Rupees" has 6 characters, one over the 5 allowed.
        row("currency too long", "currency", QStringLiteral("Rupees"),
            "The Currency Symbol can have at most 5 characters.", shop_fields::Currency);
        // The same message covers every malformed UPI ID, whatever part of it is wrong.
        const char* const upiMessage =
            "Enter the UPI ID as name@handle: letters, digits, '.', '-' or '_' before the @, "
            "letters and digits after it. Leave it empty for no UPI code on the bills.";
        row("UPI ID without @", "upi id", QStringLiteral("lakshmi.okaxis"), upiMessage,
            shop_fields::UpiId);
        row("UPI ID without a name", "upi id", QStringLiteral("@okaxis"), upiMessage,
            shop_fields::UpiId);
        row("UPI ID without a handle", "upi id", QStringLiteral("lakshmi@"), upiMessage,
            shop_fields::UpiId);
        row("UPI ID with two @", "upi id", QStringLiteral("a@b@okaxis"), upiMessage,
            shop_fields::UpiId);
        // Dots are allowed before the @ but not in the handle after it, which takes only letters
        // and digits.
        row("UPI handle with a dot", "upi id", QStringLiteral("lakshmi@ok.axis"), upiMessage,
            shop_fields::UpiId);
        row("UPI ID with a blank", "upi id", QStringLiteral("lakshmi rentals@okaxis"), upiMessage,
            shop_fields::UpiId);
        // '+' is not among the characters allowed before the @.
        row("UPI ID with a plus", "upi id", QStringLiteral("shop+1@ybl"), upiMessage,
            shop_fields::UpiId);
        // The name part is in letters of another script and is refused, so letters here means
        // Latin letters.
        row("UPI ID in Tamil letters", "upi id", QStringLiteral("\u0BB2\u0B9F@ybl"), upiMessage,
            shop_fields::UpiId);
        // 55 letters plus "@okaxis" make 62 characters, over the 60 allowed, in an otherwise
        // well-formed ID, so only the length check fires.
        row("UPI ID too long", "upi id", QString(55, u'u') + QStringLiteral("@okaxis"),
            "The UPI ID can have at most 60 characters.", shop_fields::UpiId);
        row("UPI payee too long", "upi name", QString(61, u'p'),
            "The UPI Payee Name can have at most 60 characters.", shop_fields::UpiName);
        row("terms too long", "terms", QString(1001, u't'),
            "The Terms can have at most 1000 characters.", shop_fields::Terms);
        // The six bytes "GIF89a", made with toLatin1, lack the PNG start that kPng has.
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
        // Only the field the row names is replaced; a field string matching none of these would
        // leave filled() valid, and the save would not be refused.
        if (field == u"name") d.name = value;
        if (field == u"address") d.address = value;
        if (field == u"email") d.email = value;
        if (field == u"currency") d.currency = value;
        if (field == u"terms") d.terms = value;
        if (field == u"logo") d.logo = value.toLatin1();
        if (field == u"upi id") d.upiId = value;
        if (field == u"upi name") d.upiName = value;
        const SaveResult refused = saveShopDetails(ctx, d);
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message, message);
        // The refusal names the field to focus as well as giving the message.
        QCOMPARE(refused.refusal.field, focus);
        // A refused save writes nothing: profile 1 still reads as the defaults.
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), defaultShopDetails());
    }

    // Letters, digits, '.', '-' and '_' before the @; the blanks around it
    // are not kept; no UPI ID at all means no code on the bills.
    void upiIdsAsBanksGiveThemAreTaken_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("mobile number")
            << QStringLiteral("9845011111@paytm") << QStringLiteral("9845011111@paytm");
        QTest::newRow("dots, dashes, underscores")
            << QStringLiteral("lakshmi.bridal-rentals_2@okhdfcbank")
            << QStringLiteral("lakshmi.bridal-rentals_2@okhdfcbank");
        QTest::newRow("blanks around")
            << QStringLiteral("  shop@ybl ") << QStringLiteral("shop@ybl");
        // Only blanks tidy to an empty ID, which is taken rather than refused.
        QTest::newRow("none") << QStringLiteral("  ") << QString();
    }
    void upiIdsAsBanksGiveThemAreTaken() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestShop shop;
        Context& ctx = shop.context();
        logIn(ctx, true);
        ShopDetails d = filled();
        d.upiId = typed;
        QVERIFY(saveShopDetails(ctx, d).isSaved());
        // Only the UPI ID is compared; the rest of filled() is saved as usual.
        QCOMPARE(readShopDetails(ctx.generalDb(), 1).upiId, stored);
    }

    // A shop from before the UPI details were kept: its details read as they
    // were, the check calls the file sound, and the start adds the columns,
    // empty, keeping every stored detail.
    void anOlderShopGetsTheUpiColumns() {
        TestShop shop;
        // The older shop's row, with both UPI fields empty, as such a shop would read.
        ShopDetails older = filled();
        older.upiId.clear();
        older.upiName.clear();
        {
            // Opened straight on the general file inside its own block, so this handle and its
            // transaction are gone before checkShop and the shop's context use the file.
            auto general = shop.openData(shop.generalFile());
            // Written before the rebuild, so the copy below carries the row into the older table.
            writeShopDetails(*general, 1, older, 1);
            TableDef before;
            // Starts from the current ShopDetails definition in the schema.
            for (const TableDef& t : generalTables()) {
                if (t.name == QStringLiteral("ShopDetails")) before = t;
            }
            // Drops every column whose name starts with "Upi"; the check below reports them as
            // UpiID and UpiName.
            std::erase_if(before.columns, [](const ColumnDef& c) {
                return c.name.startsWith(QStringLiteral("Upi"));
            });
            QStringList names;
            for (const ColumnDef& c : before.columns) names << c.name;
            const QString columns = names.join(QStringLiteral(", "));
            // The rebuild runs in one transaction: renaming frees the name ShopDetails, the older
            // table is created under it, the kept columns are copied by name, and the renamed
            // table is dropped.
            Transaction tx(*general);
            general->exec(QStringLiteral("ALTER TABLE ShopDetails RENAME TO ShopDetails_Now"));
            general->exec(createTableStatement(before, general->dialect()));
            general->exec(QStringLiteral("INSERT INTO ShopDetails (") + columns +
                          QStringLiteral(") SELECT ") + columns +
                          QStringLiteral(" FROM ShopDetails_Now"));
            general->exec(QStringLiteral("DROP TABLE ShopDetails_Now"));
            tx.commit();
        }
        // The missing columns are reported, but the check still passes, since they are added when
        // the program starts.
        const ShopCheck check = checkShop(shop.folder(), TestShop::kDbPassword);
        QVERIFY2(check.ok, qPrintable(check.lines.join(u'\n')));
        QVERIFY2(check.lines.contains(
                     QStringLiteral("General data file: missing ShopDetails.UpiID, "
                                    "ShopDetails.UpiName (added when the program starts)")),
                 qPrintable(check.lines.join(u'\n')));
        Context& ctx = shop.context();
        // Reading works before the columns exist, with the UPI fields empty.
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), older);

        // Update_Database_Changes adds the missing columns, so none are missing afterwards and the
        // stored row reads the same.
        QVERIFY(Update_Database_Changes(ctx));
        QCOMPARE(missingColumns(ctx.generalDb(), generalTables()), QStringList());
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), older);
        logIn(ctx, true);
        ShopDetails now = filled();
        // With the columns in place, a save now keeps the UPI fields too.
        QVERIFY(saveShopDetails(ctx, now).isSaved());
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), filled());
        QVERIFY(Update_Database_Changes(ctx));  // a second start changes nothing
        QCOMPARE(readShopDetails(ctx.generalDb(), 1), filled());
    }

    void aLogoLargerThanKeptIsRefused() {
        ShopDetails d = filled();
        // kLogoBytes of filler after the 31-byte PNG start, so the logo is 31 bytes over the limit
        // but still starts like a PNG, and only the size check can fail.
        d.logo = kPng + QByteArray(shop_limits::kLogoBytes, 'x');
        // validateShopDetails needs no context or user; its result is true when a check fails, and
        // then it names the field.
        const CheckResult failed = validateShopDetails(d);
        QVERIFY(failed);
        QCOMPARE(failed->field, shop_fields::Logo);
        d.logo = kPng;
        // The 31-byte logo alone passes, so the result is empty.
        QVERIFY(!validateShopDetails(d));
    }
};

// Builds main around a QCoreApplication with no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestShopDetails)
#include "tst_shop_details.moc"
