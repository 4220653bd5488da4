#include "customer_fixture.h"

#include "test_shop.h"

#include "core/data_files.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/schema.h"

#include <QVariant>

namespace kestrano::test {

// Profile 1 unless marked p2. A row's balance is rent - discount - received.
//
// 2024-25 (Kestrano2024.MDB)
//   order  entered     customer     mobile 1 / mobile 2            address / place
//   1      2024-05-10  Meena Iyer   98450 12345 / ''               4 Temple Road / Mysuru
//   2      2025-03-20  Meena Iyer   +91 98450 12345 / ''           4 Temple Road / Mysuru
//   3      2024-08-01  Ravi Iyer    9000000003 / 098450-12345      4 Temple Road / Mysuru
//   4      2024-09-09  Asha         9845012346 / ''                (one digit apart)
//   5 p2   2024-10-10  Other shop   9845012345 / ''
//     order 1: D1 1000, received 600, balance 400: handed over and returned
//     order 2: D2 1500, received 500, balance 1000; D3 800, balance 800 (both waiting)
//     order 3: D1 700, received 200, balance 500, handed over, not back;
//              D4 600, balance 600, cancelled
//     order 4: D5 900, balance 900;  order 5: D1 1000, balance 1000
//
// 2025-26 (Kestrano2025.MDB, the current year)
//   2      carried from 2024: Meena Iyer, +91 98450 12345, as it is now:
//          D2 balance 1000 handed over, not back; D3 cancelled
//   3      2025-04-15  Meena Iyer   9845012345 / ''                (not order 3 of 2024)
//          D6 1200, received 1200, balance 0, handed over, not back
//   7      2025-06-02  Meena Iyer   9845012345 / ''                12 Lake View / Mysore
//          D5 2000, discount 200, received 1000, balance 800, waiting
//
// Meena's history, the latest first:
//   order  year     date        items  rent due  not returned
//   7      2025-26  02-06-2025  1      800       0
//   3      2025-26  15-04-2025  1      0         1
//   2      2025-26  20-03-2025  1      1000      1   (its 2024-25 copy left out)
//   3      2024-25  01-08-2024  1      500       1   (the cancelled row counts nowhere)
//   1      2024-25  10-05-2024  1      0         0   (settled at its return)
//   5 orders, the last on 02-06-2025, 3 items not returned, 2300 rent due;
//   the offer: Meena Iyer, 12 Lake View, Mysore.

namespace {

struct Order {
    qint64 profile;
    qint64 id;
    const char* date;
    const char* customer;
    const char* mobile1;
    const char* mobile2;
    const char* address;
    const char* place;
    int carriedFrom;
};

struct Line {
    qint64 profile;
    qint64 order;
    int slNo;
    qint64 item;
    qint64 rent;
    qint64 discount;
    qint64 received;
    int cancelled;
    qint64 bookingId;  // 1 or more: handed over
    qint64 returnId;   // 1 or more: back
};

QString text(const char* s) {
    return QString::fromUtf8(s);
}

void addOrder(Database& db, const Order& o) {
    db.exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                           "CustomerName, MobileNo_1, MobileNo_2, Address, Place, PayMode, "
                           "CarriedFromYear) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Cash', ?)"),
            {o.profile, o.id, QString::number(o.id), text(o.date), text(o.customer),
             text(o.mobile1), text(o.mobile2), text(o.address), text(o.place), o.carriedFrom});
}

void addLine(Database& db, const Line& l, const char* orderDate) {
    db.exec(
        QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, "
                       "Order_EntryDate, SlNo, DressID, Rent_Demand, Rent_Discount, "
                       "Rent_Received, Rent_Balance, IsCancelled, IsBooked, BookingID, "
                       "IsReturned, ReturnID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {l.profile, l.order, text(orderDate), l.slNo, l.item, l.rent, l.discount, l.received,
         l.rent - l.discount - l.received, l.cancelled, l.bookingId > 0 ? 1 : 0, l.bookingId,
         l.returnId > 0 ? 1 : 0, l.returnId});
}

// A new year's data as the shop keeps it: a data file, or a schema of the
// server shop's database, with every table and its YearCode row.
void addYear(const TestShop& shop, int openingYear) {
    const QString file = yearDataFile(shop.folder(), openingYear);
    if (!TestShop::onServer()) {
        createYearDataFile(file, TestShop::kDbPassword, openingYear);
        return;
    }
    auto db = Database::connect(shop.server(), {});
    const QString schema = quoteIdentifier(serverSchemaOf(file));
    Transaction tx(*db);
    db->exec(QStringLiteral("CREATE SCHEMA ") + schema);
    db->exec(QStringLiteral("SET LOCAL search_path = ") + schema + QStringLiteral(", public"));
    createYearSchema(*db);
    db->exec(QStringLiteral("INSERT INTO YearCode (OpeningYear, ClosingYear) VALUES (?, ?)"),
             {openingYear, openingYear + 1});
    tx.commit();
}

}  // namespace

void fillCustomerFixture(TestShop& shop) {
    const QString newer = yearDataFile(shop.folder(), kFixtureCurrentYear);
    addYear(shop, kFixtureCurrentYear);
    {
        auto general = shop.openData(shop.generalFile());
        general->exec(
            QStringLiteral("INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
            {QStringLiteral("2025-26"), kFixtureCurrentYear});
    }

    auto older = shop.openData(shop.yearFile());
    const Order olderOrders[] = {
        {1, 1, "2024-05-10", "Meena Iyer", "98450 12345", "", "4 Temple Road", "Mysuru", 0},
        {1, 2, "2025-03-20", "Meena Iyer", "+91 98450 12345", "", "4 Temple Road", "Mysuru", 0},
        {1, 3, "2024-08-01", "Ravi Iyer", "9000000003", "098450-12345", "4 Temple Road", "Mysuru",
         0},
        {1, 4, "2024-09-09", "Asha", "9845012346", "", "", "Mandya", 0},
        {2, 5, "2024-10-10", "Other shop", "9845012345", "", "", "Hassan", 0},
    };
    for (const Order& o : olderOrders) addOrder(*older, o);
    const Line olderLines[] = {
        {1, 1, 1, 1, 1000, 0, 600, 0, 1, 1}, {1, 2, 1, 2, 1500, 0, 500, 0, 0, 0},
        {1, 2, 2, 3, 800, 0, 0, 0, 0, 0},    {1, 3, 1, 1, 700, 0, 200, 0, 2, 0},
        {1, 3, 2, 4, 600, 0, 0, 1, 0, 0},    {1, 4, 1, 5, 900, 0, 0, 0, 0, 0},
        {2, 5, 1, 1, 1000, 0, 0, 0, 0, 0},
    };
    for (const Line& l : olderLines) addLine(*older, l, "2024-05-10");

    auto current = shop.openData(newer);
    const Order currentOrders[] = {
        {1, 2, "2025-03-20", "Meena Iyer", "+91 98450 12345", "", "4 Temple Road", "Mysuru",
         kFixtureOlderYear},
        {1, 3, "2025-04-15", "Meena Iyer", "9845012345", "", "4 Temple Road", "Mysuru", 0},
        {1, 7, "2025-06-02", "Meena Iyer", "9845012345", "", "12 Lake View", "Mysore", 0},
    };
    for (const Order& o : currentOrders) addOrder(*current, o);
    const Line currentLines[] = {
        {1, 2, 1, 2, 1500, 0, 500, 0, 1, 0},
        {1, 2, 2, 3, 800, 0, 0, 1, 0, 0},
        {1, 3, 1, 6, 1200, 0, 1200, 0, 2, 0},
        {1, 7, 1, 5, 2000, 200, 1000, 0, 0, 0},
    };
    for (const Line& l : currentLines) addLine(*current, l, "2025-04-15");
}

}  // namespace kestrano::test
