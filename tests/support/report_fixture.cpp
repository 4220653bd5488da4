#include "report_fixture.h"

#include "test_shop.h"

#include "maintenance/general_settings.h"
#include "masters/photo_store.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrano::test {

// The fixture year, profile 1 unless marked p2. Days are of June 2024 unless
// written with their month. Paymodes of the header rows:
//
//   order  entered  customer               mobile 1 / mobile 2         place     paymode
//   1      06-03    Ravi Kumar             9876500001 / ''             Kochi     Cash
//   2      06-03    Rani Thomas            9447000022 / 9895012345     Aluva     UPI
//   3      06-05    Samir Das              9447100003 / ''             Thrissur  Card
//   4      06-05    Sam_Rao                9000000004 / 9447100044     Kochi     ''
//   5      06-07    Anil Menon             9895000005 / ''             Kollam    Cash
//   6      06-07    Beena "Bee", Joseph    9000000006 / Null           Kottayam  UPI
//   7      06-09    Chitra                 9000000007 / ''             Kochi     Card
//   8      07-02    Deepa                  9000000008 / ''             Kochi     Null
//   9      06-10    ravi shankar           9876500009 / ''             Aluva     UPI
//   10 p2  06-05    Ravi Other             9876500099 / ''             Kochi     Cash
//   11 p2  06-07    Rani Other             9447100099 / ''             Kochi     UPI
//
//   booking  day    order  paymode  deposit      return  day    order  paymode  chg  refund  bal
//   B1       06-05  1      UPI      2000         R1      06-09  1      Card     200  1300    500
//   B2       06-07  2      ''       1500         R2      06-10  2      ''         0  1000   1500
//   B3       06-14  5      Card     2000         R3      06-12  2      Null     300  -800   1500
//   B4       06-18  6      Cash      800         R4      07-08  8      UPI        0  1000    700
//   B5       07-05  8      Null     1000         R5      06-16  5      Cash     100  1400    500
//   B6       06-18  9      Card     2500         R6 p2   06-09  10     Cash     900  8100   3000
//   B7 p2    06-07  10     Cash     9000
//   B8 p2    06-12  11     UPI      4000
//
// Item rows: rent, discount and received; the hand-over (booking, day, deposit)
// and the return (return, day, charges, refund); then the stored earnings
// (received + deposit - refund when returned) and balance (rent - discount - received).
// clang-format off
//  row ord sl item     due    rent disc recv cancel handed over     returned             earn  bal
//  a   1   1  1 D12    05-09  1000  100  400  0     B1 06-05 2000   R1 06-09 200  1300   1100  500
//  b   2   1  2 D15    07-10   800    0  800  0     B2 06-07 1000   R2 06-10   0  1000    800    0
//  c   2   2  5 J5001  07-12  1500    0  500  0     B2 06-07  500   R3 06-12 300  -800   1800 1000
//  u   2   3  8 D30    07-10   500    0    0  1     no              no                      0  500
//  d   3   1  3 D120   12-14   600   50    0  Null  no              no                      0  550
//  e   3   2  6 J5012  12-14   700    0  200  1     no              no                    200  500
//  f   4   1  4 D21    07-10   900    0  300  0     no (day 06-07 and deposit 700 kept)   300  600
//  g   4   2  7 J5020  09-11   400    0  400  0     Null            Null                  400    0
//  h   5   1  1 D12    14-16  1200  200 1000  0     B3 06-14 1500   R5 06-16 100  1400   1100    0
//  i   5   2  8 D30    14-16   500    0    0  0     B3 06-14  500   Null                    0  500
//  j   6   1  5 J5001  20-22  2000    0 1000  0     no              no                   1000 1000
//  k   6   2  6 J5012  18-22  1000    0    0  0     B4 06-18  800   no                      0 1000
//  l   7   1  2 D15    25-27   800    0    0  1     no              no                      0  800
//  m   7   2  7 J5020  25-27   400    0    0  1     no              no                      0  400
//  n   8   1  4 D21    Jul5-8  900  100  800  0     B5 07-05 1000   R4 07-08   0  1000    800    0
//  p   8   2  1 D12    Jul10-12 1000  0  300  0     no              no                    300  700
//  s   9   1  1 D12    18-20  1000  100  500  0     B6 06-18 1500   no                    500  400
//  t   9   2  2 D15    18-22   800    0  800  0     B6 06-18 1000   no                    800    0
//  v   10  1  9 p2     07-09  5000    0 5000  0     B7 06-07 9000   R6 06-09 900  8100   5900    0
//  w   10  2 10 p2     08-12  3000    0    0  0     no              no                      0 3000
//  x   11  1  9 p2     12-13  4000    0 1000  0     B8 06-12 4000   no                   1000 3000
// clang-format on
//
// Order totals of earnings: 1: 1100, 2: 2600, 3: 200, 4: 700, 5: 1100, 6: 1000,
// 7: 0, 8: 1100, 9: 1300 (p2: 10: 5900, 11: 1000).
//
// Day sums of profile 1 (rent received and earnings by the order's day, deposit
// by the hand-over's day where handed over, charges, balance and refund by the
// return's day where returned):
//   06-03  orders 1, 2   received 1700  earnings 3700
//   06-05  orders 3, 4   received  900  earnings  900   deposit 2000 (order 1)
//   06-07  orders 5, 6   received 2000  earnings 2100   deposit 1500 (order 2; order 4 listed)
//   06-09  order 7                                      return 1: 200, 500, 1300
//   06-10  order 9       received 1300  earnings 1300   return 2: 0, 0, 1000
//   06-12                                               return 2: 300, 1000, -800
//   06-14                                               deposit 2000 (order 5)
//   06-16                                               return 5: 100, 0, 1400
//   06-18                                               deposit 3300 (orders 6, 9)
//   07-02  order 8       received 1100  earnings 1100
//   07-05                                               deposit 1000 (order 8)
//   07-08                                               return 8: 0, 0, 1000
// June: received 5900, deposit 8800, charges 600, balance 1500, refund 2900,
// earnings 8000; the year adds July's 1100, 1000, 0, 0, 1000, 1100.

namespace {

QVariant text(const char* s) {
    return QString::fromUtf8(s);
}
const QVariant kNull;

void addItem(Database& year, qint64 profile, qint64 id, const char* type, qint64 code,
             const char* name, bool photo) {
    year.exec(QStringLiteral(
                  "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, "
                  "Deposit_Amount, Color, Size, IsPhoto_1, IsPhoto_2, IsActive, Remarks, Status, "
                  "BookingID, ReturnID, CreatedUserID, ModUserID, ModDate) VALUES (?, ?, ?, ?, ?, "
                  "1000, 1000, '', '', ?, 0, 1, '', 'Available', 0, 0, 1, 1, '2024-06-01')"),
              {profile, id, text(type), code, text(name), photo ? 1 : 0});
}

void writeFile(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArrayLiteral("\xFF\xD8\xFF\xE0 photo"));
}

FixtureLine line(qint64 order, const char* orderDate, int slNo, qint64 item, const char* measure,
                 const char* booking, const char* returning, qint64 rent, qint64 discount,
                 qint64 received, qint64 earnings, qint64 balance) {
    FixtureLine l;
    l.order = order;
    l.orderDate = QString::fromLatin1(orderDate);
    l.slNo = slNo;
    l.item = item;
    l.measurement = QString::fromUtf8(measure);
    l.bookingDate = QString::fromLatin1(booking);
    l.returnDate = QString::fromLatin1(returning);
    l.rent = rent;
    l.discount = discount;
    l.received = received;
    l.earnings = earnings;
    l.balanceCollected = balance;
    return l;
}

FixtureLine handedOver(FixtureLine l, qint64 booking, const char* day, qint64 deposit) {
    l.booked = 1;
    l.bookingId = booking;
    l.bookingEntry = QString::fromLatin1(day);
    l.deposit = deposit;
    return l;
}

FixtureLine back(FixtureLine l, qint64 ret, const char* day, qint64 charges, qint64 refund) {
    l.returned = 1;
    l.returnId = ret;
    l.returnEntry = QString::fromLatin1(day);
    l.charges = charges;
    l.refund = refund;
    return l;
}

FixtureLine cancelled(FixtureLine l) {
    l.cancelled = 1;
    return l;
}

FixtureLine ofProfile2(FixtureLine l) {
    l.profile = 2;
    return l;
}

}  // namespace

void addFixtureLine(Database& year, const FixtureLine& l) {
    year.exec(
        QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, SlNo, "
            "DressID, Measurments, Booking_Date, Return_Date, Rent_Demand, Rent_Discount, "
            "Rent_Received, Rent_Balance, IsCancelled, IsBooked, BookingID, Booking_EntryDate, "
            "Booking_Deposit, IsReturned, ReturnID, Return_EntryDate, Return_Charges, "
            "Return_Refund, Earnings, Return_Balance_Collected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {l.profile,   l.order,       l.orderDate,   l.slNo,
         l.item,      l.measurement, l.bookingDate, l.returnDate,
         l.rent,      l.discount,    l.received,    l.rent - l.discount - l.received,
         l.cancelled, l.booked,      l.bookingId,   l.bookingEntry,
         l.deposit,   l.returned,    l.returnId,    l.returnEntry,
         l.charges,   l.refund,      l.earnings,    l.balanceCollected});
}

void addFixtureOrder(Database& year, qint64 profile, qint64 id, const QString& date,
                     const QString& customer, const QString& mobile1, const QVariant& mobile2,
                     const QString& place, const QVariant& paymode, qint64 totalEarnings) {
    year.exec(QStringLiteral(
                  "INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, CustomerName, "
                  "MobileNo_1, MobileNo_2, Address, Place, PayMode, Total_Rent_Demand, "
                  "Total_Rent_Discount, Total_Rent_Received, Total_Rent_Balance, IsPhoto, Remarks, "
                  "Total_Earnings, CreatedUserID, ModUserID, ModDate) VALUES (?, ?, ?, ?, ?, ?, ?, "
                  "'', ?, ?, 0, 0, 0, 0, 0, '', ?, 1, 1, ?)"),
              {profile, id, QString::number(id), date, customer, mobile1, mobile2, place, paymode,
               totalEarnings, date});
}

void addFixtureBooking(Database& year, qint64 profile, qint64 id, const QString& date, qint64 order,
                       const QVariant& paymode, qint64 totalDeposit) {
    year.exec(QStringLiteral("INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, OrderID, "
                             "PayMode, DeliveryTo, Total_Deposit, CreatedUserID, ModUserID, "
                             "ModDate) VALUES (?, ?, ?, ?, ?, '', ?, 1, 1, ?)"),
              {profile, id, date, order, paymode, totalDeposit, date});
}

void addFixtureReturn(Database& year, qint64 profile, qint64 id, const QString& date, qint64 order,
                      const QVariant& paymode, qint64 charges, qint64 refund,
                      qint64 balanceCollected) {
    year.exec(QStringLiteral("INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, OrderID, "
                             "PayMode, ReturnBy, Total_Charges, Total_Refund, "
                             "Total_Balance_Collected, CreatedUserID, ModUserID, ModDate) VALUES "
                             "(?, ?, ?, ?, ?, '', ?, ?, ?, 1, 1, ?)"),
              {profile, id, date, order, paymode, charges, refund, balanceCollected, date});
}

void fillReportFixture(TestShop& shop) {
    Context& ctx = shop.context();
    Set_General_Settings(ctx);  // the photo folder the alerts look in
    Database& year = ctx.yearDb();
    Transaction tx(year);

    addItem(year, 1, 1, "Dress", 12, "Red Lehenga", true);
    addItem(year, 1, 2, "Dress", 15, "Blue Gown", false);
    addItem(year, 1, 3, "Dress", 120, "Silk Saree", true);
    addItem(year, 1, 4, "Dress", 21, "Green Anarkali", false);
    addItem(year, 1, 5, "Jewellery", 5001, "Temple Necklace", true);
    addItem(year, 1, 6, "Jewellery", 5012, "Kundan Set", false);
    addItem(year, 1, 7, "Jewellery", 5020, "Jhumka Pair", false);
    addItem(year, 1, 8, "Dress", 30, "Bridal Saree", false);
    addItem(year, 2, 9, "Dress", 12, "Other Shop Gown", true);
    addItem(year, 2, 10, "Jewellery", 5001, "Other Shop Chain", false);
    writeFile(itemPhotoPath(ctx, 1, 1));
    writeFile(itemPhotoPath(ctx, 4, 1));  // present, but its flag is not set
    writeFile(itemPhotoPath(ctx, 5, 1));
    writeFile(itemPhotoPath(ctx, 9, 1));
    QFile::remove(itemPhotoPath(ctx, 3, 1));  // flagged, yet the file is gone

    const auto d = [](const char* s) { return QString::fromLatin1(s); };
    addFixtureOrder(year, 1, 1, d("2024-06-03"), d("Ravi Kumar"), d("9876500001"), d(""),
                    d("Kochi"), d("Cash"), 1100);
    addFixtureOrder(year, 1, 2, d("2024-06-03"), d("Rani Thomas"), d("9447000022"), d("9895012345"),
                    d("Aluva"), d("UPI"), 2600);
    addFixtureOrder(year, 1, 3, d("2024-06-05"), d("Samir Das"), d("9447100003"), d(""),
                    d("Thrissur"), d("Card"), 200);
    addFixtureOrder(year, 1, 4, d("2024-06-05"), d("Sam_Rao"), d("9000000004"), d("9447100044"),
                    d("Kochi"), d(""), 700);
    addFixtureOrder(year, 1, 5, d("2024-06-07"), d("Anil Menon"), d("9895000005"), d(""),
                    d("Kollam"), d("Cash"), 1100);
    addFixtureOrder(year, 1, 6, d("2024-06-07"), d("Beena \"Bee\", Joseph"), d("9000000006"), kNull,
                    d("Kottayam"), d("UPI"), 1000);
    addFixtureOrder(year, 1, 7, d("2024-06-09"), d("Chitra"), d("9000000007"), d(""), d("Kochi"),
                    d("Card"), 0);
    addFixtureOrder(year, 1, 8, d("2024-07-02"), d("Deepa"), d("9000000008"), d(""), d("Kochi"),
                    kNull, 1100);
    addFixtureOrder(year, 1, 9, d("2024-06-10"), d("ravi shankar"), d("9876500009"), d(""),
                    d("Aluva"), d("UPI"), 1300);
    addFixtureOrder(year, 2, 10, d("2024-06-05"), d("Ravi Other"), d("9876500099"), d(""),
                    d("Kochi"), d("Cash"), 5900);
    addFixtureOrder(year, 2, 11, d("2024-06-07"), d("Rani Other"), d("9447100099"), d(""),
                    d("Kochi"), d("UPI"), 1000);

    addFixtureBooking(year, 1, 1, d("2024-06-05"), 1, d("UPI"), 2000);
    addFixtureBooking(year, 1, 2, d("2024-06-07"), 2, d(""), 1500);
    addFixtureBooking(year, 1, 3, d("2024-06-14"), 5, d("Card"), 2000);
    addFixtureBooking(year, 1, 4, d("2024-06-18"), 6, d("Cash"), 800);
    addFixtureBooking(year, 1, 5, d("2024-07-05"), 8, kNull, 1000);
    addFixtureBooking(year, 1, 6, d("2024-06-18"), 9, d("Card"), 2500);
    addFixtureBooking(year, 2, 7, d("2024-06-07"), 10, d("Cash"), 9000);
    addFixtureBooking(year, 2, 8, d("2024-06-12"), 11, d("UPI"), 4000);

    addFixtureReturn(year, 1, 1, d("2024-06-09"), 1, d("Card"), 200, 1300, 500);
    addFixtureReturn(year, 1, 2, d("2024-06-10"), 2, d(""), 0, 1000, 1500);
    addFixtureReturn(year, 1, 3, d("2024-06-12"), 2, kNull, 300, -800, 1500);
    addFixtureReturn(year, 1, 4, d("2024-07-08"), 8, d("UPI"), 0, 1000, 700);
    addFixtureReturn(year, 1, 5, d("2024-06-16"), 5, d("Cash"), 100, 1400, 500);
    addFixtureReturn(year, 2, 6, d("2024-06-09"), 10, d("Cash"), 900, 8100, 3000);

    FixtureLine f =
        line(4, "2024-06-05", 1, 4, "Chest 40", "2024-06-07", "2024-06-10", 900, 0, 300, 300, 600);
    f.bookingEntry = d("2024-06-07");  // a hand-over undone by hand: the date and deposit stayed
    f.deposit = 700;
    FixtureLine g =
        line(4, "2024-06-05", 2, 7, "", "2024-06-09", "2024-06-11", 400, 0, 400, 400, 0);
    g.booked = kNull;
    g.returned = kNull;
    FixtureLine i = handedOver(
        line(5, "2024-06-07", 2, 8, "Bust 36", "2024-06-14", "2024-06-16", 500, 0, 0, 0, 500), 3,
        "2024-06-14", 500);
    i.returned = kNull;
    FixtureLine dRow =
        line(3, "2024-06-05", 1, 3, "Bust 34", "2024-06-12", "2024-06-14", 600, 50, 0, 0, 550);
    dRow.cancelled = kNull;

    // Newest first, so that only an explicit order puts the rows in order.
    const QVector<FixtureLine> lines = {
        ofProfile2(handedOver(
            line(11, "2024-06-07", 1, 9, "", "2024-06-12", "2024-06-13", 4000, 0, 1000, 1000, 3000),
            8, "2024-06-12", 4000)),
        ofProfile2(
            line(10, "2024-06-05", 2, 10, "", "2024-06-08", "2024-06-12", 3000, 0, 0, 0, 3000)),
        ofProfile2(back(handedOver(line(10, "2024-06-05", 1, 9, "", "2024-06-07", "2024-06-09",
                                        5000, 0, 5000, 5900, 0),
                                   7, "2024-06-07", 9000),
                        6, "2024-06-09", 900, 8100)),
        handedOver(line(9, "2024-06-10", 2, 2, "Hip 38\"", "2024-06-18", "2024-06-22", 800, 0, 800,
                        800, 0),
                   6, "2024-06-18", 1000),
        handedOver(line(9, "2024-06-10", 1, 1, "Waist 28, Length 40", "2024-06-18", "2024-06-20",
                        1000, 100, 500, 500, 400),
                   6, "2024-06-18", 1500),
        line(8, "2024-07-02", 2, 1, "Waist 30", "2024-07-10", "2024-07-12", 1000, 0, 300, 300, 700),
        back(handedOver(
                 line(8, "2024-07-02", 1, 4, "", "2024-07-05", "2024-07-08", 900, 100, 800, 800, 0),
                 5, "2024-07-05", 1000),
             4, "2024-07-08", 0, 1000),
        cancelled(line(7, "2024-06-09", 2, 7, "", "2024-06-25", "2024-06-27", 400, 0, 0, 0, 400)),
        cancelled(line(7, "2024-06-09", 1, 2, "", "2024-06-25", "2024-06-27", 800, 0, 0, 0, 800)),
        handedOver(
            line(6, "2024-06-07", 2, 6, "Neck 14", "2024-06-18", "2024-06-22", 1000, 0, 0, 0, 1000),
            4, "2024-06-18", 800),
        line(6, "2024-06-07", 1, 5, "", "2024-06-20", "2024-06-22", 2000, 0, 1000, 1000, 1000),
        i,
        back(handedOver(line(5, "2024-06-07", 1, 1, "36", "2024-06-14", "2024-06-16", 1200, 200,
                             1000, 1100, 0),
                        3, "2024-06-14", 1500),
             5, "2024-06-16", 100, 1400),
        g,
        f,
        cancelled(
            line(3, "2024-06-05", 2, 6, "", "2024-06-12", "2024-06-14", 700, 0, 200, 200, 500)),
        dRow,
        cancelled(line(2, "2024-06-03", 3, 8, "40", "2024-06-07", "2024-06-10", 500, 0, 0, 0, 500)),
        back(handedOver(line(2, "2024-06-03", 2, 5, "", "2024-06-07", "2024-06-12", 1500, 0, 500,
                             1800, 1000),
                        2, "2024-06-07", 500),
             3, "2024-06-12", 300, -800),
        back(handedOver(
                 line(2, "2024-06-03", 1, 2, "38", "2024-06-07", "2024-06-10", 800, 0, 800, 800, 0),
                 2, "2024-06-07", 1000),
             2, "2024-06-10", 0, 1000),
        back(handedOver(line(1, "2024-06-03", 1, 1, "36", "2024-06-05", "2024-06-09", 1000, 100,
                             400, 1100, 500),
                        1, "2024-06-05", 2000),
             1, "2024-06-09", 200, 1300),
    };
    for (const FixtureLine& l : lines) addFixtureLine(year, l);

    // The order header's rent totals follow its rows, as an order save leaves them.
    year.exec(QStringLiteral(
        "UPDATE Dress_Order SET "
        "Total_Rent_Demand = (SELECT SUM(Rent_Demand) FROM Dress_OBR_Details D WHERE D.ParentID "
        "= Dress_Order.ID), "
        "Total_Rent_Discount = (SELECT SUM(Rent_Discount) FROM Dress_OBR_Details D WHERE "
        "D.ParentID = Dress_Order.ID), "
        "Total_Rent_Received = (SELECT SUM(Rent_Received) FROM Dress_OBR_Details D WHERE "
        "D.ParentID = Dress_Order.ID), "
        "Total_Rent_Balance = (SELECT SUM(Rent_Balance) FROM Dress_OBR_Details D WHERE "
        "D.ParentID = Dress_Order.ID)"));
    tx.commit();
}

QString colourName(quint32 rgb) {
    switch (rgb) {
        case rgb::kBlack:
            return QStringLiteral("black");
        case rgb::kBlue:
            return QStringLiteral("blue");
        case rgb::kRed:
            return QStringLiteral("red");
        case rgb::kMagenta:
            return QStringLiteral("magenta");
        default:
            return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
    }
}

QStringList reportRows(const ReportTable& table) {
    QStringList rows;
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns.size(); ++c) {
            if (table.columns.at(c).hidden()) continue;
            const ReportCell& cell = table.cell(r, c);
            cells << (cell.kind == ReportCellKind::Picture
                          ? QStringLiteral("[pic:%1]").arg(QFileInfo(cell.picture).fileName())
                          : cell.text);
        }
        rows << colourName(table.rows.at(r).color) + QLatin1Char(':') +
                    cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList shownCaptions(const ReportTable& table) {
    QStringList captions;
    for (const ReportColumn& column : table.columns) {
        if (!column.hidden()) captions << column.oneLineCaption();
    }
    return captions;
}

}  // namespace kestrano::test
