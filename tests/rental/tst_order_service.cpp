// Orders: the search list, the checks of Save, saving, deleting and the day's
// figures, on a real data file.
#include "core/context.h"
#include "rental/cleaning_days.h"
#include "rental/order_service.h"

#include "support/refused_rows.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;
namespace col = order_columns;

namespace {

// Months from April on fall in 2024 and January to March in 2025, so every date here lies in one
// April-to-March span: day(3, 10) is 10 March 2025 and day(4, 1) is 1 April 2024.
QDate day(int month, int d) {
    return QDate(month >= 4 ? 2024 : 2025, month, d);
}

// Builds one grid row whose code is the item id times ten, matching the codes addItems stores, so
// item 3 gets code "30"; discount and received default to 0, so the row's balance is the whole
// rent.
OrderItemRow itemRow(qint64 item, QDate from, QDate to, qint64 rent, qint64 discount = 0,
                     qint64 received = 0) {
    OrderItemRow r;
    r.itemId = item;
    r.itemCode = QString::number(item * 10);
    r.bookingDate = from;
    r.returnDate = to;
    r.rent = rent;
    r.discount = discount;
    r.received = received;
    return r;
}

}  // namespace

// Each test gets a fresh TestShop from init, and cleanup fails the test if any error message was
// shown, so a test that expects an error must clear the shown list itself.
class TestOrderService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }
    // Orders, their rows and the item master are read and written through the year database; the
    // cleaning days in cleaningDaysRefuseTheSave go to the general database instead.
    Database& year() { return ctx().yearDb(); }

    // Items 1..5 with codes 10..50.
    void addItems() {
        // All five items belong to profile 1; theCatalogueTurnsCodesIntoItems adds items of its
        // own, one of them under another profile.
        for (int id = 1; id <= 5; ++id) {
            year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) "
                                       "VALUES (1, ?, 'Dress', ?, ?)"),
                        {id, id * 10, QStringLiteral("Item %1").arg(id)});
        }
    }

    // The order most tests start from: order 1 of 1 March 2025 with two items and a trailing empty
    // row, which validates. Row 1 has rent 1000, discount 100 and received 300, so a balance of
    // 600. Row 2 has rent 500, is paid in full, and is booked and returned on 11 March.
    OrderEntry validEntry() {
        OrderEntry e;
        e.id = 1;
        e.entryDate = day(3, 1);
        e.customerName = QStringLiteral("Meera Nair");
        e.mobileNo1 = QStringLiteral("9847012345");
        e.payMode = QStringLiteral("UPI");
        e.rows = {itemRow(1, day(3, 10), day(3, 12), 1000, 100, 300),
                  itemRow(2, day(3, 11), day(3, 11), 500, 0, 500), OrderItemRow{}};
        return e;
    }

    // Turns every row of the order header and detail tables into one text line, sorted by the
    // first five columns, so two dumps compare equal only if neither table changed between them.
    QStringList dump() {
        QStringList lines;
        for (const QString& table :
             {QStringLiteral("Dress_Order"), QStringLiteral("Dress_OBR_Details")}) {
            const RecordSet rs = year().query(QStringLiteral("SELECT * FROM ") + table +
                                              QStringLiteral(" ORDER BY 1, 2, 3, 4, 5"));
            for (int r = 0; r < rs.recordCount(); ++r) {
                QStringList cells;
                for (const QVariant& v : rs.row(r)) cells << v.toString();
                lines << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    // Later checks read these by index: 0 SlNo, 1 DressID, 4 Rent_Demand, 8 IsCancelled, 9
    // BookingID, 13 Booking_Deposit.
    RecordSet rowsOf(qint64 order) {
        return year().query(
            QStringLiteral("SELECT SlNo, DressID, Booking_Date, Return_Date, Rent_Demand, "
                           "Rent_Discount, Rent_Received, Rent_Balance, IsCancelled, BookingID, "
                           "Earnings, Return_Balance_Collected, Order_EntryDate, Booking_Deposit "
                           "FROM Dress_OBR_Details WHERE ParentID = ? ORDER BY SlNo, DressID"),
            {order});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // A fresh shop for each test, with user 1 as administrator so that edits and deletes are
    // allowed unless a test turns this off. The five items are then added.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        ctx().IDsFolder = m_shop->folder() + QStringLiteral("/IDs");
        addItems();
    }
    void cleanup() {
        // A test passes only if no error was shown; the message lists any that were.
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    // Every check of Save in its order, with its message and where the focus goes.
    void checksInTheirOrder_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        const QString grid = order_fields::Grid;
        QTest::newRow("no name") << "name"
                                 << "Customer Name should not be Empty."
                                 << order_fields::CustomerName << 0 << 0;
        QTest::newRow("no mobile")
            << "mobile"
            << "Mobile No-1 should not be Empty." << order_fields::MobileNo1 << 0 << 0;
        // Both mobile numbers share this rule text, after their own label.
        const QString mobileRule =
            QStringLiteral("should have 10 to 15 digits (spaces and a leading + may be typed).");
        QTest::newRow("a short mobile")
            << "short mobile" << QStringLiteral("Mobile No-1 ") + mobileRule
            << order_fields::MobileNo1 << 0 << 0;
        QTest::newRow("letters in the second mobile")
            << "mobile 2" << QStringLiteral("Mobile No-2 ") + mobileRule << order_fields::MobileNo2
            << 0 << 0;
        QTest::newRow("no paymode") << "paymode"
                                    << "Select Paymode." << order_fields::Paymode << 0 << 0;
        QTest::newRow("no order date")
            << "order date"
            << "Invalid Order Date." << order_fields::EntryDate << 0 << 0;
        QTest::newRow("no rows") << "no rows"
                                 << "Add any one Dress/Jewellery." << grid << 0 << 0;
        // The grid becomes item 1, an empty row, item 2 and the trailing empty row; the gap is row
        // 2, and the trailing empty row raises no error.
        QTest::newRow("an empty row in the middle")
            << "gap"
            << "Enter Dress/Jewellery Code in Row - 2" << grid << 2 << col::Code;
        QTest::newRow("no booking date")
            << "booking"
            << "Invalid Booking Date." << grid << 1 << col::BookingDate;
        // The return date is cleared on the second item, so the grid row is 2.
        QTest::newRow("no return date") << "return"
                                        << "Invalid Return Date." << grid << 2 << col::ReturnDate;
        // Row 1 is booked on 28 February 2025, the day before the 1 March order.
        QTest::newRow("booked before the order")
            << "early"
            << "Booking Date should be Above Order Date." << grid << 1 << col::BookingDate;
        // Row 1 goes back on 9 March, a day before its 10 March booking.
        QTest::newRow("back before the booking")
            << "backwards"
            << "Return Date should be Above Booking Date." << grid << 1 << col::ReturnDate;
        // Starting from an order on 1 April 2024, the row is booked 201 days later and returned
        // the same day, one day past the limit.
        QTest::newRow("booking 201 days ahead")
            << "far"
            << "Maximum Booking Days are 200 Days." << grid << 1 << col::BookingDate;
        // Row 2 is booked on 11 March and back on 19 March, 8 days out.
        QTest::newRow("back after 8 days")
            << "long"
            << "Maximum Return Days are 7 Days." << grid << 2 << col::ReturnDate;
        // Order 9 already holds item 2 from 11 to 13 March. Row 2 books item 2 on 11 March, so the
        // refusal points at row 2's booking date.
        QTest::newRow("taken by another order")
            << "taken"
            << "Already Booking Date fixed for Order No. 9" << grid << 2 << col::BookingDate;
        // Received 901 against rent 1000 less discount 100 leaves a balance of -1.
        QTest::newRow("negative balance") << "balance"
                                          << "Invalid Rent Balance." << grid << 1 << col::Received;
        // The unknown code sits in an inserted row at index 1, which is row 2.
        QTest::newRow("a code no item has") << "unknown code"
                                            << "Invalid Dress Code." << grid << 2 << col::Code;
        // The trailing empty row is replaced by a second row for item 1, so the repeat is found in
        // row 3.
        QTest::newRow("the same item twice")
            << "duplicate"
            << "Duplicate Dress/Jewellery Code in Row 3" << grid << 3 << col::Code;
        // A grid holding only an empty row gets its own message and points at row 1's code.
        QTest::newRow("only the empty row")
            << "none"
            << "Minimum One Dress/Jewellery should be Present." << grid << 1 << col::Code;
    }
    // Applies one change to the valid entry and validates it as a new order. The result is true
    // only when it holds a failure, whose message, field, row and column must all match the data
    // row.
    void checksInTheirOrder() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, column);
        OrderEntry e = validEntry();
        // A name of spaces only counts as empty.
        if (change == QStringLiteral("name")) e.customerName = QStringLiteral("   ");
        if (change == QStringLiteral("mobile")) e.mobileNo1.clear();
        if (change == QStringLiteral("short mobile")) e.mobileNo1 = QStringLiteral("98470");
        // Ten digits, a space and a letter: the letter alone makes it fail.
        if (change == QStringLiteral("mobile 2")) e.mobileNo2 = QStringLiteral("98470 1234x");
        if (change == QStringLiteral("unknown code")) {
            OrderItemRow unknown;
            unknown.itemCode = QStringLiteral("777");
            e.rows.insert(1, unknown);
        }
        if (change == QStringLiteral("paymode")) e.payMode.clear();
        if (change == QStringLiteral("order date")) e.entryDate = QDate();
        if (change == QStringLiteral("no rows")) e.rows.clear();
        if (change == QStringLiteral("gap")) e.rows.insert(1, OrderItemRow{});
        if (change == QStringLiteral("booking")) e.rows[0].bookingDate = QDate();
        if (change == QStringLiteral("return")) e.rows[1].returnDate = QDate();
        if (change == QStringLiteral("early")) e.rows[0].bookingDate = day(2, 28);
        if (change == QStringLiteral("backwards")) e.rows[0].returnDate = day(3, 9);
        if (change == QStringLiteral("far")) {
            e.entryDate = day(4, 1);
            e.rows[0].bookingDate = e.entryDate.addDays(201);
            e.rows[0].returnDate = e.rows[0].bookingDate;
        }
        if (change == QStringLiteral("long")) e.rows[1].returnDate = day(3, 19);
        if (change == QStringLiteral("taken")) {
            year().exec(QStringLiteral(
                "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, DressID, Booking_Date, "
                "Return_Date) VALUES (1, 9, 2, '2025-03-11', '2025-03-13')"));
        }
        if (change == QStringLiteral("balance")) e.rows[0].received = 901;
        if (change == QStringLiteral("duplicate")) {
            e.rows[2] = itemRow(1, day(3, 20), day(3, 21), 100);
        }
        if (change == QStringLiteral("none")) e.rows = {OrderItemRow{}};
        // The second argument is true for a new order, as with SaveFields.
        const CheckResult failure = OrderService(ctx()).ValidateEntry(e, true);
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->field, field);
        QCOMPARE(failure->row, row);
        QCOMPARE(failure->column, column);
    }

    // A number is taken if it holds 10 to 15 digits 0-9. Spaces and a leading + are allowed, so
    // "+91 98470 12345" passes with 12 digits. A hyphen, a + after the start, a letter or digits
    // of another script are refused.
    void mobileNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("ten digits") << "9847012345" << true;
        QTest::newRow("spaced, with the country") << "+91 98470 12345" << true;
        QTest::newRow("fifteen digits") << "123456789012345" << true;
        QTest::newRow("nine digits") << "984701234" << false;
        QTest::newRow("sixteen digits") << "1234567890123456" << false;
        QTest::newRow("a hyphen") << "98470-12345" << false;
        QTest::newRow("a plus inside") << "91+9847012345" << false;
        QTest::newRow("a letter") << "98470l2345" << false;
        QTest::newRow("other digits") << QString::fromUtf8("९८४७०१२३४५") << false;
    }
    void mobileNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(isMobileNumber(text), taken);
    }

    // Once money was taken for an item, the order's day and paymode, on which
    // that money is counted, stay; the rest of the order can still change.
    void dayAndPaymodeStayOnceAnItemIsOut() {
        // The order is saved, then item 1 is marked booked directly in the table with a booking
        // number, which makes it count as handed out. After that the order is read back as the
        // screen would show it.
        OrderService s(ctx());
        OrderEntry e = validEntry();
        QVERIFY(s.SaveFields(e, true));
        year().exec(QStringLiteral("UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = 5 "
                                   "WHERE ParentID = ? AND DressID = 1"),
                    {e.id});
        const std::optional<OrderEntry> shown = s.FillFields(e.id);
        QVERIFY(shown);
        // Pass 0 moves the order date back one day and pass 1 changes the paymode. Each change
        // must be refused by the check with a message asking to read the order again, and the save
        // must refuse it too.
        for (int change = 0; change < 2; ++change) {
            OrderEntry changed = *shown;
            if (change == 0) changed.entryDate = shown->entryDate.addDays(-1);
            if (change == 1) changed.payMode = QStringLiteral("Card");
            const CheckResult refused = s.ValidateEntry(changed, false);
            QVERIFY(refused);
            QVERIFY(refused->message.contains(QStringLiteral("Order Date and Paymode")));
            QVERIFY(refused->readAgain);
            const SaveResult saved = s.SaveFields(changed, false);
            QVERIFY(saved.isRefused());
        }
        // With the date and paymode as stored, a save of the edited order goes through.
        OrderEntry renamed = *shown;
        renamed.customerName = QStringLiteral("Meera Nair");
        QVERIFY(s.SaveFields(renamed, false));
        QCOMPARE(year().scalar(QStringLiteral("SELECT CustomerName FROM Dress_Order")).toString(),
                 QStringLiteral("Meera Nair"));
    }

    // Limits are inclusive: booking on the order date, return on the booking
    // date, exactly 200 and 7 days; the texts are trimmed as they are saved.
    void limitsAreInclusiveAndTextsTrimmed() {
        // On an order of 1 April 2024, row 1 is booked and returned on the order date. Row 2 is
        // booked exactly 200 days later and returned 7 days after that. Both rows are valid.
        OrderEntry e = validEntry();
        e.entryDate = day(4, 1);
        e.rows = {itemRow(1, e.entryDate, e.entryDate, 100),
                  itemRow(2, e.entryDate.addDays(200), e.entryDate.addDays(207), 100)};
        e.customerName = QStringLiteral("  Meera  ");
        e.address = QStringLiteral("  12 MG Road\r\n\r\n");
        // ValidateEntry trims the entry it is given in place: the spaces around the name and the
        // trailing line breaks after the address are removed.
        QVERIFY(!OrderService(ctx()).ValidateEntry(e, true));
        QCOMPARE(e.customerName, QStringLiteral("Meera"));
        QCOMPARE(e.address, QStringLiteral("12 MG Road"));
    }

    // Row 2 is cancelled and its measurement holds a comma and an apostrophe, which must be stored
    // exactly as typed.
    void aNewOrderIsSavedWithItsRowsTotalsAndEarnings() {
        OrderService s(ctx());
        OrderEntry e = validEntry();
        e.rows[1].cancelled = true;
        e.rows[1].measurement = QStringLiteral("Bust 34, O'Neil cut");
        QVERIFY(!s.ValidateEntry(e, true));
        QVERIFY(s.SaveFields(e, true));
        QCOMPARE(e.id, qint64(1));
        const RecordSet h = year().query(QStringLiteral(
            "SELECT RefNo, EntryDate, CustomerName, PayMode, Total_Rent_Demand, "
            "Total_Rent_Discount, Total_Rent_Received, Total_Rent_Balance, Total_Earnings, "
            "IsPhoto, CreatedUserID FROM Dress_Order WHERE ID = 1"));
        // The totals count both rows, the cancelled one included. Demand is 1000 + 500 = 1500,
        // discount 100, received 300 + 500 = 800, balance 600 + 0 = 600, and earnings 800, equal
        // to the received total. The order number and date are stored as text, and the creating
        // user is 1.
        QCOMPARE(h.row(0), (QVector<QVariant>{QStringLiteral("1"), QStringLiteral("2025-03-01"),
                                              QStringLiteral("Meera Nair"), QStringLiteral("UPI"),
                                              1500, 100, 800, 600, 800, 0, 1}));
        const RecordSet rows = rowsOf(1);
        QCOMPARE(rows.recordCount(), 2);
        // For row 1 the earnings equal its received 300, Return_Balance_Collected equals its
        // balance 600, BookingID is 0 and the row carries the order's date.
        QCOMPARE(
            rows.row(0).mid(0, 13),
            (QVector<QVariant>{1, 1, QStringLiteral("2025-03-10"), QStringLiteral("2025-03-12"),
                               1000, 100, 300, 600, 0, 0, 300, 600, QStringLiteral("2025-03-01")}));
        QCOMPARE(rows.value(1, 0).toInt(), 2);
        QCOMPARE(rows.value(1, 8).toInt(), 1);  // cancelled, and counted all the same
        QCOMPARE(year().scalar(QStringLiteral("SELECT Measurments FROM Dress_OBR_Details WHERE "
                                              "DressID = 2")),
                 QVariant(QStringLiteral("Bust 34, O'Neil cut")));

        // The next order takes the next number, whatever number was shown.
        OrderEntry second = validEntry();
        // The entry arrives showing number 1, which is already used; the save gives it 2 and
        // writes that back into the entry.
        second.id = 1;
        second.rows = {itemRow(3, day(3, 10), day(3, 12), 100)};
        QVERIFY(s.SaveFields(second, true));
        QCOMPARE(second.id, qint64(2));
        QCOMPARE(s.nextOrderNumber(), qint64(3));
    }

    // Edit: the handed-over row stays as stored; the others are written again
    // and numbered from 1.
    void anEditKeepsHandedOverRowsAndRenumbersTheOthers() {
        // Three items on one order, all for 10 to 12 March.
        OrderService s(ctx());
        OrderEntry e = validEntry();
        e.rows = {itemRow(1, day(3, 10), day(3, 12), 1000), itemRow(2, day(3, 10), day(3, 12), 800),
                  itemRow(3, day(3, 10), day(3, 12), 600)};
        QVERIFY(s.SaveFields(e, true));
        // Item 2 (line 2) is handed over with a deposit.
        year().exec(QStringLiteral(
            "UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = 5, Booking_Deposit = 2000, "
            "Booking_EntryDate = '2025-03-10' WHERE ParentID = 1 AND DressID = 2"));

        // Reading the order back must show item 2 as handed over, from the booking number set on
        // it.
        std::optional<OrderEntry> shown = s.FillFields(1);
        QVERIFY(shown);
        QCOMPARE(shown->rows.size(), 3);
        QVERIFY(shown->rows[1].handedOver());
        // The edit raises item 1's rent, removes item 3, appends item 4 paid in full, and types a
        // new rent on the handed-over row.
        shown->rows[0].rent = 1200;
        shown->rows.removeAt(2);                                              // item 3 removed
        shown->rows.append(itemRow(4, day(3, 14), day(3, 15), 300, 0, 300));  // item 4 added
        shown->rows[1].rent = 99999;  // a handed-over row is never rewritten
        QVERIFY(!s.ValidateEntry(*shown, false));
        QVERIFY(s.SaveFields(*shown, false));

        const RecordSet rows = rowsOf(1);
        QCOMPARE(rows.recordCount(), 3);
        // SlNo, DressID, Rent_Demand, BookingID, Booking_Deposit
        auto summary = [&](int r) {
            // Reads SlNo, DressID, Rent_Demand, BookingID and Booking_Deposit of one stored row.
            return QVector<QVariant>{rows.value(r, 0), rows.value(r, 1), rows.value(r, 4),
                                     rows.value(r, 9), rows.value(r, 13)};
        };
        QCOMPARE(summary(0), (QVector<QVariant>{1, 1, 1200, 0, QVariant()}));
        QCOMPARE(summary(1), (QVector<QVariant>{2, 2, 800, 5, 2000}));
        // Line numbers stay unique and in the order the lines are shown.
        QCOMPARE(summary(2), (QVector<QVariant>{3, 4, 300, 0, QVariant()}));
        // The totals are the stored rows', the kept row's own figures included.
        QCOMPARE(year().scalar(QStringLiteral("SELECT Total_Rent_Demand FROM Dress_Order")).toInt(),
                 1200 + 800 + 300);
        // Only item 4 received money (300), so the earnings total is 300.
        QCOMPARE(year().scalar(QStringLiteral("SELECT Total_Earnings FROM Dress_Order")).toInt(),
                 300);
    }

    // A hand-over recorded after the order was shown refuses the save, which
    // writes nothing; read again, the row is handed over with its stored
    // figures and the rest keeps what was typed.
    void aHandOverRecordedMeanwhileRefusesTheSave() {
        // The order is saved and read back for the screen before item 1 is marked handed over with
        // booking number 7, so the screen's copy is stale.
        OrderService s(ctx());
        OrderEntry e = validEntry();
        QVERIFY(s.SaveFields(e, true));
        std::optional<OrderEntry> shown = s.FillFields(1);
        year().exec(
            QStringLiteral("UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = 7 "
                           "WHERE DressID = 1"));
        // Item 1's stored rent, used to prove that the refused save wrote nothing.
        const QString before = rowsOf(1).value(0, 4).toString();
        // Row 1 is changed in rent and cancelled, row 2's rent is changed, and the name is
        // changed.
        shown->rows[0].rent = 5;
        shown->rows[0].cancelled = true;
        shown->rows[1].rent = 650;
        shown->customerName = QStringLiteral("Meera K");
        const SaveResult saved = s.SaveFields(*shown, false);
        QVERIFY(saved.isRefused());
        QVERIFY2(
            saved.refusal.message.contains(QStringLiteral("handed over meanwhile (Booking No. 7)")),
            qPrintable(saved.refusal.message));
        // The refusal points at grid row 1, the handed-over item.
        QCOMPARE(saved.refusal.row, 1);
        QCOMPARE(rowsOf(1).value(0, 4).toString(), before);

        // Reading again merges the stored order with the typed one. The typed name and row 2's
        // rent of 650 stay, while row 1 returns to its stored rent of 1000, not cancelled and
        // handed over.
        const std::optional<OrderEntry> again = s.reread(*shown, false);
        QVERIFY(again);
        QCOMPARE(again->customerName, QStringLiteral("Meera K"));
        QVERIFY(again->rows[0].handedOver());
        QCOMPARE(again->rows[0].rent, 1000);
        QVERIFY(!again->rows[0].cancelled);
        QCOMPARE(again->rows[1].rent, 650);
        OrderEntry retry = *again;
        QVERIFY(s.SaveFields(retry, false));
        // The retry saves with row 1's stored 1000 and row 2's typed 650.
        QCOMPARE(year().scalar(QStringLiteral("SELECT Total_Rent_Demand FROM Dress_Order")).toInt(),
                 1000 + 650);
    }

    // A dress back on 12 March with a day's cleaning cannot go out on the
    // 13th; the save checks the days the settings hold at that moment, so a
    // change made after the entry was checked refuses it too, naming the
    // order and the cleaning, and writes nothing.
    void cleaningDaysRefuseTheSave() {
        // The first order holds item 1 from 10 to 12 March.
        OrderService s(ctx());
        OrderEntry first = validEntry();
        first.rows = {itemRow(1, day(3, 10), day(3, 12), 1000)};
        QVERIFY(s.SaveFields(first, true));

        // The second order books item 2 and then item 1 on 13 March. With no cleaning days set
        // yet, the check passes.
        OrderEntry next = validEntry();
        next.rows = {itemRow(2, day(3, 13), day(3, 14), 500),
                     itemRow(1, day(3, 13), day(3, 14), 800)};
        QVERIFY(!s.ValidateEntry(next, true));
        // The cleaning days are written only after the check, so only the save can see them.
        writeCleaningDays(ctx().generalDb(), 1, CleaningDays{1, 0}, 1, ctx().clock.now());
        const QStringList before = dump();
        const SaveResult saved = s.SaveFields(next, true);
        QVERIFY(saved.isRefused());
        QCOMPARE(saved.refusal.message,
                 QStringLiteral("Already Booking Date fixed for Order No. 1 (cleaning until "
                                "13/03/2025)"));
        QCOMPARE(saved.refusal.field, order_fields::Grid);
        // Item 1 is the second grid row, so the refusal points at row 2's booking date.
        QCOMPARE(saved.refusal.row, 2);
        QCOMPARE(saved.refusal.column, col::BookingDate);
        QCOMPARE(dump(), before);

        // A day later the dress is clean.
        next.rows[1].bookingDate = day(3, 14);
        QVERIFY(s.SaveFields(next, true));
        QCOMPARE(next.id, qint64(2));
    }

    // A save that fails half-way leaves the file exactly as it was.
    void aSaveThatFailsHalfWayWritesNothing_data() {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new order") << true;
        QTest::newRow("edited order") << false;
    }
    // An order is saved first. A trigger then refuses any detail row numbered 2, so the second row
    // fails both for a new order and for an edit that writes its rows again from 1.
    void aSaveThatFailsHalfWayWritesNothing() {
        QFETCH(bool, isNew);
        OrderService s(ctx());
        OrderEntry saved = validEntry();
        QVERIFY(s.SaveFields(saved, true));
        test::refuseRows(year(), QStringLiteral("refuse_second"), QStringLiteral("BEFORE INSERT"),
                         QStringLiteral("Dress_OBR_Details"), QStringLiteral("NEW.SlNo = 2"),
                         QStringLiteral("the second row is refused"));
        const QStringList before = dump();
        // A new order gets two fresh items, so its second row is numbered 2. The edit reads back
        // order 1, whose two rows are rewritten as 1 and 2.
        OrderEntry e = isNew ? validEntry() : *s.FillFields(1);
        if (isNew)
            e.rows = {itemRow(3, day(3, 20), day(3, 21), 100),
                      itemRow(4, day(3, 20), day(3, 21), 100)};
        e.customerName = QStringLiteral("Changed");
        QVERIFY(!s.SaveFields(e, isNew));
        // Neither the header's new name nor the first detail row may remain, and no transaction
        // may stay open.
        QCOMPARE(dump(), before);
        QCOMPARE(m_shop->errors().shown.size(), 1);
        QVERIFY(m_shop->errors().shown.first().startsWith(
            QStringLiteral("Dress Order: Error in SaveFields_Details().")));
        QVERIFY(
            m_shop->errors().shown.first().contains(QStringLiteral("the second row is refused")));
        QVERIFY(!year().inTransaction());
        // The one error is expected, and it is cleared so that cleanup passes.
        m_shop->errors().shown.clear();
    }

    void onlyAdministratorsChangeOrDelete() {
        OrderService s(ctx());
        OrderEntry e = validEntry();
        // A user without administrator rights can save a new order. An edit is refused,
        // checkDelete returns a refusal, and deleteOrder fails, so the stored name stays.
        ctx().CurrentUserIsAdmin = false;
        QVERIFY(s.SaveFields(e, true));  // anyone may enter an order
        e.customerName = QStringLiteral("Changed");
        QVERIFY(!s.SaveFields(e, false));
        QVERIFY(s.checkDelete(e.id));
        QVERIFY(!s.deleteOrder(e.id));
        QCOMPARE(year().scalar(QStringLiteral("SELECT CustomerName FROM Dress_Order")).toString(),
                 QStringLiteral("Meera Nair"));
    }

    // Two orders are saved, then every row of order 2 is marked booked directly in the table.
    void deleteRemovesAnOrderNothingOfWhichWasHandedOver() {
        OrderService s(ctx());
        OrderEntry first = validEntry();
        QVERIFY(s.SaveFields(first, true));
        OrderEntry second = validEntry();
        second.rows = {itemRow(3, day(3, 10), day(3, 12), 100)};
        QVERIFY(s.SaveFields(second, true));
        year().exec(
            QStringLiteral("UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = 1 "
                           "WHERE ParentID = 2"));
        // Deleting order 2 is refused because its rows are booked. Order 1, with nothing booked,
        // passes the check and is deleted together with its rows, while order 2's row stays.
        const CheckResult refused = s.checkDelete(2);
        QVERIFY(refused);
        QCOMPARE(refused->message,
                 QStringLiteral("Booking already Passed to Delivery, So NO DELETE."));
        QCOMPARE(s.deleteQuestion(), QStringLiteral("Delete Booking?"));
        QVERIFY(!s.checkDelete(1));
        QVERIFY(s.deleteOrder(1));
        QCOMPARE(year().scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toInt(), 1);
        QCOMPARE(rowsOf(1).recordCount(), 0);
        QCOMPARE(rowsOf(2).recordCount(), 1);
    }

    // Expected order numbers are listed by date, then by number. The month from 1 to 31 March
    // gives 3 (1 March), 1 and 2 (5 March) and 25 (9 March), while 4 of 27 February falls outside.
    // A search text is trimmed and matched case-insensitively at the start of a word in the name,
    // a mobile or the place, or as the whole order number.
    void searchList_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("the month")
            << day(3, 1) << day(3, 31) << QString() << QList<qint64>{3, 1, 2, 25};
        QTest::newRow("no limits")
            << QDate() << QDate() << QString() << QList<qint64>{4, 3, 1, 2, 25};
        QTest::newRow("from only") << day(3, 2) << QDate() << QString() << QList<qint64>{1, 2, 25};
        QTest::newRow("the number")
            << QDate() << QDate() << QStringLiteral("25") << QList<qint64>{25};
        QTest::newRow("a name prefix, any case")
            << QDate() << QDate() << QStringLiteral("  meera ") << QList<qint64>{1, 25};
        QTest::newRow("a second mobile")
            << QDate() << QDate() << QStringLiteral("98470") << QList<qint64>{2};
        QTest::newRow("a place") << QDate() << QDate() << QStringLiteral("Kochi")
                                 << QList<qint64>{3};
        QTest::newRow("a later word of a name")
            << QDate() << QDate() << QStringLiteral("nair") << QList<qint64>{1};
        // "Bri" matches the word that starts after the apostrophe in O'Brien.
        QTest::newRow("a word after an apostrophe")
            << QDate() << QDate() << QStringLiteral("Bri") << QList<qint64>{4};
        QTest::newRow("not inside a word")
            << QDate() << QDate() << QStringLiteral("air") << QList<qint64>{};
        // "_" and "%" must match only themselves, so no name matches.
        QTest::newRow("wildcards are plain characters")
            << QDate() << QDate() << QStringLiteral("M_era%") << QList<qint64>{};
    }
    // Five order headers are written directly, all with the same first mobile. Only order 2 has a
    // second mobile and only orders 1 and 3 have a place.
    void searchList() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, found);
        struct Order {
            qint64 id;
            QDate date;
            const char* name;
            const char* mobile2;
            const char* place;
        };
        const QList<Order> orders{{1, day(3, 5), "Meera Nair", "", "Thrissur"},
                                  {2, day(3, 5), "Anita", "9847011111", ""},
                                  {3, day(3, 1), "Ravi", "", "Kochi"},
                                  {4, day(2, 27), "Joseph O'Brien", "", ""},
                                  {25, day(3, 9), "MEERA Menon", "", ""}};
        for (const Order& o : orders) {
            year().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, EntryDate, "
                                       "CustomerName, MobileNo_1, MobileNo_2, Place) VALUES (1, ?, "
                                       "?, ?, '1111', ?, ?)"),
                        {o.id, o.date, QString::fromLatin1(o.name), QString::fromLatin1(o.mobile2),
                         QString::fromLatin1(o.place)});
        }
        QList<qint64> ids;
        const QVector<OrderListRow> rows = OrderService(ctx()).Fill_List(from, to, search);
        for (const OrderListRow& r : rows) ids << r.id;
        QCOMPARE(ids, found);
        // When order 3 heads the list, its date and name must come through as well.
        if (!rows.isEmpty() && found.first() == 3) {
            QCOMPARE(rows.first().entryDate, day(3, 1));
            QCOMPARE(rows.first().customerName, QStringLiteral("Ravi"));
        }
    }

    // Rent by the order's day, deposits by the hand-over's, refunds by the return's.
    void todaysFigures() {
        // Today is 10 March 2025, and a day with no rows reports nothing at all.
        OrderService s(ctx());
        const QDate today = day(3, 10);
        QVERIFY(!s.Fill_Todays_Accounts(today).any);
        // Inserts one detail row for item 1. An invalid booking or return date leaves that step
        // unrecorded with its date null, and order 4's row is marked cancelled.
        auto add = [&](qint64 order, const QDate& ordered, qint64 received, const QVariant& booked,
                       qint64 deposit, const QVariant& returned, qint64 refund) {
            year().exec(
                QStringLiteral(
                    "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, DressID, "
                    "Order_EntryDate, Rent_Received, IsBooked, Booking_EntryDate, Booking_Deposit, "
                    "IsReturned, Return_EntryDate, Return_Refund, IsCancelled) VALUES (1, ?, 1, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?)"),
                {order, ordered, received, booked.isValid() ? 1 : 0, booked, deposit,
                 returned.isValid() ? 1 : 0, returned, refund, order == 4 ? 1 : 0});
        };
        // Both rows were ordered today, so rent counts 300 + 200 = 500, the cancelled row
        // included.
        add(1, today, 300, QVariant(), 0, QVariant(), 0);
        add(4, today, 200, QVariant(), 0, QVariant(), 0);  // cancelled rows count too
        TodaysAccounts t = s.Fill_Todays_Accounts(today);
        QVERIFY(t.any);
        QCOMPARE(t.rentReceived, qint64(500));
        QCOMPARE(t.depositCollected, qint64(0));
        QCOMPARE(t.refund, qint64(0));
        // An order of last week handed over today, another returned today.
        add(2, today.addDays(-7), 1000, today, 2000, QVariant(), 0);
        // Order 3 was handed over 3 days ago and returned today. Only its refund of 400 counts,
        // not its deposit of 900 or its rent.
        add(3, today.addDays(-9), 50, today.addDays(-3), 900, today, 400);
        t = s.Fill_Todays_Accounts(today);
        QCOMPARE(t.rentReceived, qint64(500));
        QCOMPARE(t.depositCollected, qint64(2000));
        QCOMPARE(t.refund, qint64(400));
        // The next day has no order, hand-over or return, so nothing is reported.
        QVERIFY(!s.Fill_Todays_Accounts(today.addDays(1)).any);
    }

    // emptyReportScratch removes every row of Report_Common.
    void closingEmptiesTheReportsScratchTable() {
        year().exec(QStringLiteral("INSERT INTO Report_Common DEFAULT VALUES"));
        OrderService(ctx()).emptyReportScratch();
        QCOMPARE(year().scalar(QStringLiteral("SELECT COUNT(*) FROM Report_Common")).toInt(), 0);
    }

    void theCatalogueTurnsCodesIntoItems() {
        // Adds a profile 1 jewellery item with code 5001 and a profile 2 dress with code 60.
        year().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code) VALUES "
                           "(1, 6, 'Jewellery', 5001), (2, 7, 'Dress', 60)"));
        // A code lookup returns 0 for a code no item of the profile has, and for another profile's
        // code. The code list joins only profile 1's codes with tabs.
        const ItemCatalogue c = ItemCatalogue::load(ctx());
        QCOMPARE(c.idOfCode(30), qint64(3));
        QCOMPARE(c.idOfCode(5001), qint64(6));
        QCOMPARE(c.idOfCode(60), qint64(0));  // another profile's item
        QCOMPARE(c.idOfCode(99), qint64(0));
        QCOMPARE(c.codeList(), QStringLiteral("10\t20\t30\t40\t50\t5001"));
        QCOMPARE(LoadPaymodes(), (QStringList{QStringLiteral("Cash"), QStringLiteral("Card"),
                                              QStringLiteral("UPI")}));
        // Asked to, LoadPaymodes puts "[All]" before the paymodes.
        QCOMPARE(LoadPaymodes(true).first(), QStringLiteral("[All]"));
    }
};

// Runs the tests without a graphical application.
QTEST_GUILESS_MAIN(TestOrderService)
#include "tst_order_service.moc"
