/*
 * Builds the reminder fixture's shop. The shop's name and phone go to the general database. Then
 * seven profile-1 items, six orders all entered on 10-10-2024, their lines and one booking are
 * written straight into the year database with plain inserts. Orders 1 and 2 carry one number in
 * two forms, and the other orders give a leading zero, no number, a bare ten digits and a 0091
 * prefix.
 */
#include "support/reminder_fixture.h"

#include "maintenance/shop_details.h"
#include "support/report_fixture.h"
#include "support/test_shop.h"

#include "core/context.h"
#include "store/database.h"

namespace kestrano::test {

namespace {

// Every item is profile 1 and Available, with rent 1000 and no photos; only the deposit differs.
void addItem(Database& year, qint64 id, const QString& type, qint64 code, const QString& name,
             qint64 deposit) {
    year.exec(QStringLiteral(
                  "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, "
                  "Deposit_Amount, Color, Size, IsPhoto_1, IsPhoto_2, IsActive, Remarks, Status, "
                  "BookingID, ReturnID, CreatedUserID, ModUserID, ModDate) VALUES (1, ?, ?, ?, ?, "
                  "1000, ?, '', '', 0, 0, 1, '', 'Available', 0, 0, 1, 1, '2024-10-01')"),
              {id, type, code, name, deposit});
}

// Earnings equal the amount received, and the balance is rent less discount and received: rent
// 800, discount 100 and received 0 store a balance of 700. Every line is dated as ordered on
// 10-10-2024.
FixtureLine line(qint64 order, int slNo, qint64 item, const char* out, const char* back,
                 qint64 rent, qint64 discount, qint64 received) {
    FixtureLine l;
    l.order = order;
    l.orderDate = QStringLiteral("2024-10-10");
    l.slNo = slNo;
    l.item = item;
    l.bookingDate = QString::fromLatin1(out);
    l.returnDate = QString::fromLatin1(back);
    l.rent = rent;
    l.discount = discount;
    l.received = received;
    l.earnings = received;
    l.balanceCollected = rent - discount - received;
    return l;
}

}  // namespace

void fillReminderFixture(TestShop& shop) {
    Context& ctx = shop.context();
    ShopDetails details = defaultShopDetails();
    details.name = QStringLiteral("Lakshmi Rentals");
    details.phones = QStringLiteral("0484 2345678");
    writeShopDetails(ctx.generalDb(), 1, details, 1);

    Database& year = ctx.yearDb();
    const QString dress = QStringLiteral("Dress");
    const QString jewellery = QStringLiteral("Jewellery");
    addItem(year, 1, dress, 12, QStringLiteral("Silk Saree"), 2000);
    addItem(year, 2, jewellery, 5001, QStringLiteral("Temple Necklace"), 3000);
    addItem(year, 3, dress, 15, QStringLiteral("பட்டு புடவை"), 1500);
    addItem(year, 4, dress, 30, QStringLiteral("Sherwani"), 1000);
    addItem(year, 5, dress, 21, QStringLiteral("Gown"), 500);
    addItem(year, 6, jewellery, 5012, QStringLiteral("Jhumka"), 800);
    addItem(year, 7, dress, 40, QStringLiteral("Kurta"), 700);

    const QString day = QStringLiteral("2024-10-10");
    const QVariant none;
    const QString place = QStringLiteral("Kochi");
    // The last argument is the header's total earnings: 500, 600 and 200 equal the received
    // amounts on the lines of orders 1, 2 and 3, and order 6's 1700 is its line's 900 plus the 800
    // deposit.
    addFixtureOrder(year, 1, 1, day, QStringLiteral("Meena"), QStringLiteral("98450 12345"), none,
                    place, none, 500);
    addFixtureOrder(year, 1, 2, day, QStringLiteral("Meena"), QStringLiteral("+91 98450-12345"),
                    none, place, none, 600);
    addFixtureOrder(year, 1, 3, day, QStringLiteral("கார்த்திக்"), QStringLiteral("09443012345"), none,
                    place, none, 200);
    addFixtureOrder(year, 1, 4, day, QStringLiteral("Ravi"), QString(), none, place, none, 0);
    addFixtureOrder(year, 1, 5, day, QStringLiteral("Sita"), QStringLiteral("9845012399"), none,
                    place, none, 0);
    addFixtureOrder(year, 1, 6, day, QStringLiteral("Anu"), QStringLiteral("0091 70123 45678"),
                    none, place, none, 1700);

    addFixtureLine(year, line(1, 1, 1, "2024-10-17", "2024-10-19", 1500, 0, 500));
    addFixtureLine(year, line(1, 2, 2, "2024-10-17", "2024-10-19", 800, 100, 0));
    addFixtureLine(year, line(2, 1, 4, "2024-10-17", "2024-10-20", 600, 0, 600));
    addFixtureLine(year, line(3, 1, 3, "2024-10-17", "2024-10-19", 1200, 0, 200));
    // Orders 4 and 5 carry no rent, so their lines hold only items and dates.
    addFixtureLine(year, line(4, 1, 5, "2024-10-17", "2024-10-19", 0, 0, 0));
    addFixtureLine(year, line(5, 1, 7, "2024-10-18", "2024-10-21", 0, 0, 0));
    // The Jhumka line is marked handed over on booking 1 with deposit 800, the same total booking
    // 1's header carries; its dates run from 12-10 to 17-10.
    FixtureLine out = line(6, 1, 6, "2024-10-12", "2024-10-17", 900, 0, 900);
    out.booked = 1;
    out.bookingId = 1;
    out.bookingEntry = QStringLiteral("2024-10-12");
    out.deposit = 800;
    out.earnings = 900;
    addFixtureLine(year, out);
    addFixtureBooking(year, 1, 1, QStringLiteral("2024-10-12"), 6, QStringLiteral("Cash"), 800);
}

}  // namespace kestrano::test
