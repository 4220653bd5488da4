// Hand-overs and returns of ordered items: the states they move item rows and
// items through, the checks, undo and delete, on a real data file.
#include "core/context.h"
#include "rental/booking_service.h"

#include "support/refused_rows.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;
namespace col = booking_columns;

namespace {

const QDate kOrdered(2025, 3, 1);
const QDate kHandedOver(2025, 3, 10);
const QDate kBack(2025, 3, 12);

}  // namespace

// Each test function starts on a fresh shop, with the year's data file, the admin user and the
// four orders' rows set up by init, and checks rows and items directly with SQL after it drives
// the service.
class TestBookingService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Every helper below goes through this context, so the services and the raw queries see the
    // same year database.
    Context& ctx() { return m_shop->context(); }
    Database& year() { return ctx().yearDb(); }

    // Returns a new service on each call, built for the Booking form; a test keeps one in a local
    // and passes it to the helpers.
    BookingService booking() { return BookingService(ctx(), BookingService::kBookingForm); }
    // Same, for the Return form: the same service class, where isReturnMode decides whether ticked
    // amounts are charges or deposits.
    BookingService returns() { return BookingService(ctx(), BookingService::kReturnForm); }

    // Order 1 of Meera: item 1 (rent 1000, discount 100, received 400: balance
    // 500) and item 2 (rent 500, all received); order 2 of Ravi: item 3.
    void addOrders() {
        // Items 1 to 4 all start Available, and each item's code is ten times its id. That is why
        // item 1 shows as code 10 in the messages.
        for (int id = 1; id <= 4; ++id) {
            year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Status) "
                                       "VALUES (1, ?, 'Dress', ?, 'Available')"),
                        {id, id * 10});
        }
        year().exec(QStringLiteral(
            "INSERT INTO Dress_Order (YourProfileID, ID, EntryDate, CustomerName, MobileNo_1, "
            "Place) VALUES (1, 1, '2025-03-01', 'Meera', '98470', 'Thrissur'), (1, 2, "
            "'2025-03-02', 'Ravi', '94460', 'Kochi')"));
        // Writes one order row with its balance derived as rent minus discount minus received. For
        // item 1 that is 1000 - 100 - 400 = 500, and for item 2 it is 500 - 0 - 500 = 0.
        auto row = [&](qint64 order, int slNo, qint64 item, qint64 rent, qint64 discount,
                       qint64 received, int cancelled = 0) {
            year().exec(
                QStringLiteral(
                    "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, "
                    "SlNo, "
                    "DressID, Booking_Date, Return_Date, Rent_Demand, Rent_Discount, "
                    "Rent_Received, Rent_Balance, IsCancelled) VALUES (1, ?, '2025-03-01', ?, ?, "
                    "'2025-03-10', '2025-03-12', ?, ?, ?, ?, ?)"),
                {order, slNo, item, rent, discount, received, rent - discount - received,
                 cancelled});
        };
        row(1, 1, 1, 1000, 100, 400);
        row(1, 2, 2, 500, 0, 500);
        // This row's balance is 300 - 0 - 0 = 300. The Return totals later count it, even though
        // FillOrder leaves it out.
        row(1, 3, 4, 300, 0, 0, 1);  // cancelled: never offered
        row(2, 1, 3, 800, 0, 800);
    }

    // A new entry for the order with the items ticked and their deposit
    // (Booking) or charges (Return).
    BookingEntry entryFor(BookingService& s, qint64 order, const QDate& day,
                          const QHash<qint64, qint64>& ticked) {
        // The service fills the new entry's defaults for the day. FillOrder then supplies only the
        // rows still pending for this form, so a Return sees only items already handed over.
        BookingEntry e = s.newEntry(day);
        const PendingOrder pending = s.FillOrder(order);
        e.orderId = order;
        e.customer = pending.customer;
        e.rows = pending.rows;
        // The person ends up in the header: as DeliveryTo on a Booking and as ReturnBy on a
        // Return, as the header test shows.
        e.person = QStringLiteral("Meera's brother");
        for (BookingItemRow& r : e.rows) {
            // The map goes from item id to amount. Every row whose item matches is ticked, so two
            // rows of one item both get the amount.
            if (!ticked.contains(r.itemId)) continue;
            r.selected = true;
            (s.isReturnMode() ? r.charges : r.deposit) = ticked.value(r.itemId);
        }
        return e;
    }

    bool save(BookingService& s, BookingEntry& e, bool isNew) {
        // A CheckResult converts to true when there is a refusal. The message is logged so that a
        // failing QVERIFY shows why.
        if (const CheckResult refused = s.ValidateEntry(e, isNew)) {
            qWarning("refused: %s", qPrintable(refused->message));
            return false;
        }
        // Validation runs first, as the window would do, and then the save. Only a SaveResult that
        // reports saved counts as success.
        return s.SaveFields(e, isNew).isSaved();
    }

    // An edited entry as the window holds it: its own rows, then the order's
    // pending ones.
    BookingEntry edited(BookingService& s, qint64 entry) {
        // FillFields gives back the stored entry with its own rows. Dereferencing assumes the
        // entry exists. The order's still-pending rows come after those rows, so index 0 is the
        // entry's first own row.
        BookingEntry e = *s.FillFields(entry);
        e.rows += s.FillBooking_Details(e.orderId);
        return e;
    }

    // Takes a snapshot of every row of the five tables as text. Rows are sorted by their first
    // three columns, so two snapshots compare equal only when nothing was written.
    QStringList dump() {
        QStringList lines;
        for (const QString& table :
             {QStringLiteral("Master"), QStringLiteral("Dress_Order"),
              QStringLiteral("Dress_OBR_Details"), QStringLiteral("Dress_Booking"),
              QStringLiteral("Dress_Return")}) {
            const RecordSet rs = year().query(QStringLiteral("SELECT * FROM ") + table +
                                              QStringLiteral(" ORDER BY 1, 2, 3"));
            for (int r = 0; r < rs.recordCount(); ++r) {
                QStringList cells;
                for (const QVariant& v : rs.row(r)) cells << v.toString();
                lines << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

  private slots:
    // Keeps the settings the service may read or write away from the user's own.
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        // Runs as user 1 with admin rights. Only onlyAdministratorsChangeOrDelete takes the rights
        // away.
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        addOrders();
    }
    void cleanup() {
        // Any error the shop displayed fails the test. A test that expects an error must clear the
        // list before it ends.
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    // Each step the item row and the item go through, with their earnings:
    // handed over, given back by an edit or a delete, returned, a return
    // undone by an edit or a delete, and a return that costs more than the
    // deposit.
    void statesOfAnItem_data() {
        QTest::addColumn<QStringList>("steps");
        // IsBooked, BookingID, Booking_EntryDate, Booking_Deposit, IsReturned, ReturnID,
        // Return_EntryDate, Return_Charges, Return_Refund, Earnings, Return_Balance_Collected
        QTest::addColumn<QVariantList>("row");
        // Status, BookingID, ReturnID of the item
        QTest::addColumn<QVariantList>("item");
        // A null QVariant stands for a column left NULL. After an undo the charges and refund
        // become 0, not NULL, which is how the undone rows differ from the untouched ones.
        const QVariant none;
        const QString handed = kHandedOver.toString(Qt::ISODate);
        const QString back = kBack.toString(Qt::ISODate);
        // After the hand-over, Earnings stays at the 400 already received.
        // Return_Balance_Collected holds item 1's balance of 500 from the start.
        QTest::newRow("handed over")
            << QStringList{QStringLiteral("book")}
            << QVariantList{1, 1, handed, 2000, 0, 0, none, none, none, 400, 500}
            << QVariantList{QStringLiteral("Booked"), 1, 0};
        QTest::newRow("unticked when the Booking is edited")
            << QStringList{QStringLiteral("book"), QStringLiteral("untick booking")}
            << QVariantList{0, 0, none, 0, 0, 0, none, none, none, 400, 500}
            << QVariantList{QStringLiteral("Available"), 0, 0};
        QTest::newRow("Booking deleted")
            << QStringList{QStringLiteral("book"), QStringLiteral("delete booking")}
            << QVariantList{0, 0, none, 0, 0, 0, none, none, none, 400, 500}
            << QVariantList{QStringLiteral("Available"), 0, 0};
        // Earnings after the return are 400 received + 500 balance + 200 charges = 1100.
        QTest::newRow("returned with charges 200: refund 2000 - 500 - 200")
            << QStringList{QStringLiteral("book"), QStringLiteral("return")}
            << QVariantList{1, 1, handed, 2000, 1, 1, back, 200, 1300, 1100, 500}
            << QVariantList{QStringLiteral("Returned"), 1, 1};
        QTest::newRow("unticked when the Return is edited")
            << QStringList{QStringLiteral("book"), QStringLiteral("return"),
                           QStringLiteral("untick return")}
            << QVariantList{1, 1, handed, 2000, 0, 0, none, 0, 0, 400, 500}
            << QVariantList{QStringLiteral("Booked"), 1, 0};
        QTest::newRow("Return deleted")
            << QStringList{QStringLiteral("book"), QStringLiteral("return"),
                           QStringLiteral("delete return")}
            << QVariantList{1, 1, handed, 2000, 0, 0, none, 0, 0, 400, 500}
            << QVariantList{QStringLiteral("Booked"), 1, 0};
        // A refund of 2000 - 500 - 1800 = -300 means the customer owes money. Earnings are 400 +
        // 500 + 1800 = 2700.
        QTest::newRow("charges above the deposit: a negative refund")
            << QStringList{QStringLiteral("book"), QStringLiteral("costly return")}
            << QVariantList{1, 1, handed, 2000, 1, 1, back, 1800, -300, 2700, 500}
            << QVariantList{QStringLiteral("Returned"), 1, 1};
    }
    void statesOfAnItem() {
        QFETCH(QStringList, steps);
        QFETCH(QVariantList, row);
        QFETCH(QVariantList, item);
        BookingService b = booking();
        BookingService r = returns();
        // The steps replay in order against one Booking service and one Return service. Each entry
        // saved here is the first of its kind in a fresh file, so its id is 1.
        for (const QString& step : steps) {
            if (step == QStringLiteral("book")) {
                // Item 1 carries a deposit of 2000 and item 2 a deposit of 300. Only item 1's row
                // and item is checked at the end.
                BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
                QVERIFY(save(b, e, true));
                QCOMPARE(e.id, qint64(1));
            } else if (step == QStringLiteral("untick booking")) {
                BookingEntry e = edited(b, 1);
                e.rows[0].selected = false;  // item 1; item 2 stays
                QVERIFY(save(b, e, false));
            } else if (step == QStringLiteral("delete booking")) {
                QVERIFY(!b.checkDelete(1, 1));
                QVERIFY(b.deleteEntry(1, 1));
            } else if (step == QStringLiteral("return") ||
                       step == QStringLiteral("costly return")) {
                // Only item 1 comes back. Its charges decide the refund: 200 gives 1300 and 1800
                // gives -300.
                BookingEntry e =
                    entryFor(r, 1, kBack, {{1, step == QStringLiteral("return") ? 200 : 1800}});
                QVERIFY(save(r, e, true));
            } else if (step == QStringLiteral("untick return")) {
                BookingEntry e = edited(r, 1);
                QCOMPARE(e.rows.size(), 2);  // its item 1, then item 2 still out
                e.rows[0].selected = false;
                // Item 2 takes the place of item 1, so the edited Return still has a ticked row.
                // Item 1 goes back to Booked.
                e.rows[1].selected = true;
                QVERIFY(save(r, e, false));
            } else if (step == QStringLiteral("delete return")) {
                // checkDelete returns no refusal when the entry may be deleted. deleteEntry is
                // called only after that, as the window would do.
                QVERIFY(!r.checkDelete(1, 1));
                QVERIFY(r.deleteEntry(1, 1));
            }
        }
        const RecordSet rs = year().query(QStringLiteral(
            "SELECT IsBooked, BookingID, Booking_EntryDate, Booking_Deposit, IsReturned, "
            "ReturnID, Return_EntryDate, Return_Charges, Return_Refund, Earnings, "
            "Return_Balance_Collected FROM Dress_OBR_Details WHERE ParentID = 1 AND DressID = 1"));
        // There is exactly one row for item 1 on order 1, so row 0 is the row the data table
        // describes.
        QCOMPARE(rs.row(0).toList(), row);
        const RecordSet m = year().query(
            QStringLiteral("SELECT Status, BookingID, ReturnID FROM Master WHERE ID = 1"));
        // The item's own BookingID and ReturnID follow its row. They drop to 0 when the Booking or
        // the Return that set them is undone.
        QCOMPARE(m.row(0).toList(), item);
        // The order's earnings agree with its rows after every step.
        const qint64 rowsEarnings =
            year()
                .scalar(QStringLiteral("SELECT SUM(Earnings) FROM Dress_OBR_Details WHERE "
                                       "ParentID = 1 AND DressID <> 4"))
                .toLongLong();
        // The cancelled item 4 is left out of the sum. Total_Earnings must match the other rows
        // after every step, including undos.
        QCOMPARE(year()
                     .scalar(QStringLiteral("SELECT Total_Earnings FROM Dress_Order WHERE ID = 1"))
                     .toLongLong(),
                 rowsEarnings);
    }

    void headersCarryTheTotalsOfTheirTickedRows() {
        BookingService b = booking();
        BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
        // PayMode is the one header field that entryFor does not fill.
        e.payMode = QStringLiteral("Cash");
        // EntryDate keeps the entry's own day while ModDate takes the context clock. The check
        // below expects both values.
        ctx().clock.set(QDateTime(QDate(2025, 3, 11), QTime(18, 40, 5)));  // stamped the day after
        QVERIFY(save(b, e, true));
        const RecordSet h = year().query(QStringLiteral(
            "SELECT EntryDate, OrderID, PayMode, DeliveryTo, Total_Deposit, CreatedUserID, ModDate "
            "FROM Dress_Booking"));
        // Total_Deposit is 2000 + 300 for the two ticked rows. CreatedUserID is the current user
        // set in init.
        QCOMPARE(h.row(0).toList(),
                 (QVariantList{QStringLiteral("2025-03-10"), 1, QStringLiteral("Cash"),
                               QStringLiteral("Meera's brother"), 2300, 1,
                               QStringLiteral("2025-03-11 18:40:05")}));
        BookingService r = returns();
        BookingEntry back = entryFor(r, 1, kBack, {{1, 200}, {2, 0}});
        QVERIFY(save(r, back, true));
        // Item 1's refund is 2000 - 500 - 200 = 1300. Item 2 has no balance and no charges, so its
        // whole deposit of 300 comes back.
        QCOMPARE(back.rows[0].refund, qint64(1300));
        QCOMPARE(back.rows[1].refund, qint64(300));
        const RecordSet rh =
            year().query(QStringLiteral("SELECT Total_Charges, Total_Refund, "
                                        "Total_Balance_Collected, ReturnBy FROM Dress_Return"));
        // The balance is the whole order's, its cancelled item's 300 included.
        QCOMPARE(rh.row(0).toList(),
                 (QVariantList{200, 1600, 800, QStringLiteral("Meera's brother")}));
        // RecomputeTotals works on the rows in memory. These exclude the cancelled item, so its
        // balance is 500 + 0, not the 800 stored in the header.
        const BookingTotals t = RecomputeTotals(back.rows);
        QVERIFY(t.any);
        QCOMPARE(t.deposit, qint64(2300));
        QCOMPARE(t.balance, qint64(500));
        // A single default row, which is not ticked, gives totals with any unset.
        QVERIFY(!RecomputeTotals({BookingItemRow{}}).any);
    }

    void pendingItemsOfAnOrder() {
        BookingService b = booking();
        BookingService r = returns();
        PendingOrder p = b.FillOrder(1);
        // refusal is empty when the order has something pending for this form.
        QVERIFY(!p.refusal);
        QCOMPARE(p.customer.name, QStringLiteral("Meera"));
        QCOMPARE(p.customer.place, QStringLiteral("Thrissur"));
        QCOMPARE(p.rows.size(), 2);  // the cancelled item is not offered
        // itemCode is the item's Code as text. The first row is item 1, whose code is 10.
        QCOMPARE(p.rows[0].itemCode, QStringLiteral("10"));
        QCOMPARE(p.rows[0].balance, qint64(500));
        QVERIFY(!p.rows[0].selected && !p.rows[1].selected);

        // Nothing of order 1 has been handed over yet, so the Return form refuses the order. The
        // refusal points at the order number field.
        const PendingOrder nothingOut = r.FillOrder(1);
        QVERIFY(nothingOut.refusal);
        QCOMPARE(nothingOut.refusal->message, QStringLiteral("No Pending Return."));
        QCOMPARE(nothingOut.refusal->field, booking_fields::OrderNo);
        // An order id with no rows at all is refused on the Booking form in the same way.
        QCOMPARE(b.FillOrder(99).refusal->message, QStringLiteral("No Pending Booking."));

        BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
        QVERIFY(save(b, e, true));
        // Only the cancelled item is left: it passes the count but is not offered.
        const PendingOrder onlyCancelled = b.FillOrder(1);
        QVERIFY(!onlyCancelled.refusal);
        QVERIFY(onlyCancelled.rows.isEmpty());
        // Once both items are out, the Return form offers them with their deposits. Charges start
        // at 0.
        p = r.FillOrder(1);
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0].deposit, qint64(2000));
        QCOMPARE(p.rows[0].charges, qint64(0));
    }

    void checksInTheirOrder_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Each row breaks exactly one thing in an entry that would otherwise pass. A refusal
        // outside the grid carries row 0 and column 0.
        QTest::newRow("no order") << "no order"
                                  << "Customer Name should not be empty." << booking_fields::OrderNo
                                  << 0 << 0;
        QTest::newRow("no rows") << "no rows"
                                 << "Select any one Dress." << booking_fields::Grid << 0 << 0;
        QTest::newRow("no date") << "no date"
                                 << "Invalid Booking Date." << booking_fields::EntryDate << 0 << 0;
        QTest::newRow("nothing ticked")
            << "nothing"
            << "Minimum One Dress should be Selected." << booking_fields::Grid << 0 << 0;
        // Item 2 is the second row of the entry, and the refusal names it as row 2 in the Code
        // column.
        QTest::newRow("out with another customer") << "booked elsewhere"
                                                   << "Dress already Delivered, but not Returned."
                                                   << booking_fields::Grid << 2 << col::Code;
    }
    void checksInTheirOrder() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, column);
        BookingService b = booking();
        BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
        // An empty customer is refused with a message about the customer's name, but the field it
        // points at is the order number.
        if (change == QStringLiteral("no order")) e.customer = OrderCustomer{};
        if (change == QStringLiteral("no rows")) e.rows.clear();
        if (change == QStringLiteral("no date")) e.entryDate = QDate();
        if (change == QStringLiteral("nothing")) {
            for (BookingItemRow& r : e.rows) r.selected = false;
        }
        if (change == QStringLiteral("booked elsewhere")) {
            // Item 2 is out on order 2, handed over by Booking 7.
            year().exec(QStringLiteral(
                "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, IsBooked, "
                "BookingID) VALUES (1, 2, 2, 2, 1, 7)"));
        }
        const CheckResult failure = b.ValidateEntry(e, true);
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->field, field);
        QCOMPARE(failure->row, row);
        QCOMPARE(failure->column, column);
    }

    // The check reads the item's state when it runs: a row handed over in
    // another window after this entry was loaded is refused too; an edited
    // Booking does not trip over its own items.
    void anItemHandedOverMeanwhileIsRefused() {
        BookingService b = booking();
        BookingEntry late = entryFor(b, 1, kHandedOver, {{1, 2000}});
        // Both entries are loaded before either one is saved, so late still offers item 1 as
        // pending.
        BookingEntry first = entryFor(b, 1, kHandedOver, {{1, 1500}});
        QVERIFY(save(b, first, true));
        // The refusal comes from the database state at check time, not from the rows late holds.
        // Row 1 is item 1, the only row of this entry.
        const CheckResult refused = b.ValidateEntry(late, true);
        QVERIFY(refused);
        QCOMPARE(refused->message,
                 QStringLiteral("Dress/Jewellery Code 10 of Order No. 1 has been handed over "
                                "meanwhile (Dress Booking No. 1). The entry has been read again."));
        QCOMPARE(refused->row, 1);
        // The edited Booking holds item 1 as its own row, so the same check does not refuse it.
        BookingEntry again = edited(b, first.id);
        again.rows[0].deposit = 1700;
        QVERIFY(!b.ValidateEntry(again, false));
        // A SaveResult converts to true when saved; the deposit of 1700 typed here reaches the
        // item's row.
        QVERIFY(b.SaveFields(again, false));
        QCOMPARE(year()
                     .scalar(QStringLiteral("SELECT Booking_Deposit FROM Dress_OBR_Details "
                                            "WHERE DressID = 1"))
                     .toInt(),
                 1700);
    }

    // A Booking edited after one of its items came back leaves that item as
    // it is, even when the window did not know it had come back.
    void aReturnedItemSurvivesAnEditOfItsBooking_data() {
        QTest::addColumn<bool>("windowKnows");
        QTest::newRow("shown as returned") << true;
        QTest::newRow("returned after the Booking was shown") << false;
    }
    void aReturnedItemSurvivesAnEditOfItsBooking() {
        QFETCH(bool, windowKnows);
        BookingService b = booking();
        BookingService r = returns();
        BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
        QVERIFY(save(b, e, true));
        // shown is taken before the return, so it is stale until it is read again.
        BookingEntry shown = edited(b, 1);
        BookingEntry back = entryFor(r, 1, kBack, {{1, 200}});
        QVERIFY(save(r, back, true));
        if (windowKnows) shown = edited(b, 1);
        QCOMPARE(shown.rows[0].returned, windowKnows);
        // A window that knows about the return leaves the row ticked. A stale window unticks it,
        // which would otherwise give the item back.
        shown.rows[0].selected = windowKnows;  // a stale window may even untick it
        shown.rows[0].deposit = 1;
        shown.rows[1].deposit = 350;
        if (!windowKnows) {
            // Refused, and read again: the row comes back locked as returned,
            // the other keeps its typed deposit.
            const SaveResult stale = b.SaveFields(shown, false);
            QVERIFY(stale.isRefused());
            QVERIFY2(stale.refusal.message.contains(QStringLiteral("has come back meanwhile")),
                     qPrintable(stale.refusal.message));
            // reread takes the stale entry and brings back the stored state of its rows. The typed
            // values of rows that are still open are kept.
            shown = *b.reread(shown, false);
            QVERIFY(shown.rows[0].returned);
            QCOMPARE(shown.rows[1].deposit, 350);
        }
        QVERIFY(b.SaveFields(shown, false));
        const RecordSet rs = year().query(
            QStringLiteral("SELECT IsBooked, BookingID, Booking_Deposit, IsReturned, ReturnID FROM "
                           "Dress_OBR_Details WHERE ParentID = 1 ORDER BY SlNo"));
        // Item 1 keeps its deposit of 2000 and its return, and ignores both the deposit of 1 and
        // the untick. Item 2 takes the new deposit of 350.
        QCOMPARE(rs.row(0).toList(), (QVariantList{1, 1, 2000, 1, 1}));
        QCOMPARE(rs.row(1).toList(), (QVariantList{1, 1, 350, 0, 0}));
        QCOMPARE(year().scalar(QStringLiteral("SELECT Status FROM Master WHERE ID = 1")).toString(),
                 QStringLiteral("Returned"));
        // And the Booking can no longer be deleted.
        const CheckResult refused = b.checkDelete(1, 1);
        QVERIFY(refused);
        QCOMPARE(refused->message, QStringLiteral("Booking already Returned, So NO DELETE."));
    }

    // A save or a delete that fails half-way leaves the file as it was.
    void aFailureHalfWayWritesNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new Booking") << "book";
        QTest::newRow("edited Booking") << "edit";
        QTest::newRow("new Return") << "return";
        QTest::newRow("deleted Booking") << "delete";
    }
    void aFailureHalfWayWritesNothing() {
        QFETCH(QString, operation);
        BookingService b = booking();
        BookingService r = returns();
        // Every operation except a new Booking needs Booking 1, with items 1 and 2 out, to exist
        // before the refusal is installed.
        if (operation != QStringLiteral("book")) {
            BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
            QVERIFY(save(b, e, true));
        }
        // The second item's status cannot be written.
        test::refuseRows(year(), QStringLiteral("refuse_item"),
                         QStringLiteral("BEFORE UPDATE OF Status"), QStringLiteral("Master"),
                         QStringLiteral("OLD.ID = 2"), QStringLiteral("item 2 is refused"));
        // The snapshot is taken after the trigger is installed, so only what the operation writes
        // can make it differ.
        const QStringList before = dump();
        bool done = true;
        if (operation == QStringLiteral("book")) {
            BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}, {2, 300}});
            done = b.SaveFields(e, true).isSaved();
        } else if (operation == QStringLiteral("edit")) {
            BookingEntry e = edited(b, 1);
            // Only item 1's deposit changes. The save must still fail, so an edit also writes item
            // 2's status.
            e.rows[0].deposit = 10;
            done = b.SaveFields(e, false).isSaved();
        } else if (operation == QStringLiteral("return")) {
            BookingEntry e = entryFor(r, 1, kBack, {{1, 0}, {2, 0}});
            done = r.SaveFields(e, true).isSaved();
        } else {
            done = b.deleteEntry(1, 1).isSaved();
        }
        // The operation fails, and no table differs from the snapshot, though it may have written
        // other rows before reaching item 2.
        QVERIFY(!done);
        QCOMPARE(dump(), before);
        // Exactly one error is shown, the trigger's. The list is cleared afterwards so that
        // cleanup does not fail the test.
        QCOMPARE(m_shop->errors().shown.size(), 1);
        QVERIFY2(m_shop->errors().shown.first().contains(QStringLiteral("item 2 is refused")),
                 qPrintable(m_shop->errors().shown.first()));
        // The failure must also close the transaction, so later writes are not stuck in it.
        QVERIFY(!year().inTransaction());
        m_shop->errors().shown.clear();
    }

    // An item back from one customer and out again with another stays out
    // when the old return is edited: it is not called back, and nobody else
    // may take it.
    void anOldReturnDoesNotCallBackAnItemOutAgain() {
        BookingService b = booking();
        BookingService r = returns();
        BookingEntry first = entryFor(b, 1, kHandedOver, {{1, 2000}});
        QVERIFY(save(b, first, true));
        BookingEntry back = entryFor(r, 1, kBack, {{1, 0}});
        QVERIFY(save(r, back, true));
        // Item 1 goes out again on order 2.
        year().exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, Rent_Demand, "
            "Rent_Received, Rent_Balance) VALUES (1, 2, 2, 1, 100, 100, 0)"));
        // The Booking is dated the day after the return. It makes item 1 Booked with this
        // Booking's id, and its ReturnID goes back to 0.
        BookingEntry again = entryFor(b, 2, kBack.addDays(1), {{1, 900}});
        QVERIFY(save(b, again, true));
        auto item = [&] {
            return year()
                .query(
                    QStringLiteral("SELECT Status, BookingID, ReturnID FROM Master WHERE ID = 1"))
                .row(0)
                .toList();
        };
        QCOMPARE(item(), (QVariantList{QStringLiteral("Booked"), again.id, 0}));
        BookingEntry oldReturn = edited(r, back.id);
        // Moving the old return's date back rewrites its rows. Item 1 must still show the newer
        // Booking, not Returned.
        oldReturn.entryDate = kBack.addDays(-1);
        QVERIFY(save(r, oldReturn, false));
        QCOMPARE(item(), (QVariantList{QStringLiteral("Booked"), again.id, 0}));
        // Order 3 wants item 1 while it is out on order 2. Its order row is added afterwards so
        // that FillOrder finds a customer.
        year().exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID) VALUES (1, 3, "
            "1, 1)"));
        year().exec(
            QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, CustomerName) "
                           "VALUES (1, 3, 'Anu')"));
        BookingEntry third = entryFor(b, 3, kBack.addDays(2), {{1, 0}});
        const CheckResult refused = b.ValidateEntry(third, true);
        QVERIFY(refused);
        QCOMPARE(refused->message, QStringLiteral("Dress already Delivered, but not Returned."));
        // The old return can no longer be undone: its item went out again.
        const QString newer = QStringLiteral(
                                  "Dress/Jewellery Code 10 has been handed over again since "
                                  "(Dress Booking No. %1 of Order No. 2), so its return cannot be "
                                  "undone.")
                                  .arg(again.id);
        // The refusal names the newer Booking and its order. Both checkDelete and deleteEntry give
        // the same message, and the item does not change.
        QCOMPARE(r.checkDelete(back.id, 1)->message, newer);
        const SaveResult deleted = r.deleteEntry(back.id, 1);
        QVERIFY(deleted.isRefused());
        QCOMPARE(deleted.refusal.message, newer);
        QCOMPARE(item(), (QVariantList{QStringLiteral("Booked"), again.id, 0}));
    }

    // Two rows of the same item on one order are written together.
    void twoRowsOfOneItemMoveTogether() {
        // Order 2 now holds item 3 twice: SlNo 1 from init and SlNo 2 here.
        year().exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, Rent_Demand, "
            "Rent_Received, Rent_Balance) VALUES (1, 2, 2, 3, 100, 0, 100)"));
        BookingService b = booking();
        // Both rows carry item 3, so entryFor ticks both, each with a deposit of 700.
        BookingEntry e = entryFor(b, 2, kHandedOver, {{3, 700}});
        QCOMPARE(e.rows.size(), 2);
        QVERIFY(save(b, e, true));
        QCOMPARE(year()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE "
                                            "ParentID = 2 AND BookingID = 1 AND IsBooked = 1"))
                     .toInt(),
                 2);
    }

    void onlyAdministratorsChangeOrDelete() {
        BookingService b = booking();
        // Rights are read on each call, so switching them off after init is enough.
        ctx().CurrentUserIsAdmin = false;
        BookingEntry e = entryFor(b, 1, kHandedOver, {{1, 2000}});
        QVERIFY(save(b, e, true));  // anyone hands items over
        BookingEntry again = edited(b, 1);
        // Editing is refused, and so is deleting. checkDelete returns a refusal with an empty
        // message, and deleteEntry writes nothing, so the one Booking header stays.
        QVERIFY(!b.SaveFields(again, false));
        QVERIFY(b.checkDelete(1, 1));
        QVERIFY(b.checkDelete(1, 1)->message.isEmpty());
        QVERIFY(!b.deleteEntry(1, 1));
        QCOMPARE(year().scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Booking")).toInt(), 1);
    }

    void searchList() {
        BookingService b = booking();
        BookingEntry first = entryFor(b, 1, kHandedOver, {{1, 2000}});
        QVERIFY(save(b, first, true));
        // The second Booking is dated five days later, on order 2, with a deposit of 0.
        BookingEntry second = entryFor(b, 2, kHandedOver.addDays(5), {{3, 0}});
        QVERIFY(save(b, second, true));
        auto ids = [&](const QDate& from, const QDate& to, const QString& text) {
            QList<qint64> out;
            for (const BookingListRow& r : b.Fill_List(from, to, text)) out << r.id;
            return out;
        };
        // Null dates mean no date limit, and an empty text means no text filter.
        QCOMPARE(ids(QDate(), QDate(), QString()), (QList<qint64>{1, 2}));
        QCOMPARE(ids(kHandedOver, kHandedOver, QString()), QList<qint64>{1});
        // A from-date after the to-date gives an empty list, not an error.
        QCOMPARE(ids(kHandedOver.addDays(1), kHandedOver, QString()), QList<qint64>{});
        QCOMPARE(ids(QDate(), QDate(), QStringLiteral("2")), QList<qint64>{2});  // order number
        // The text matches the customer name without regard to case. The next line matches the
        // place in the same way.
        QCOMPARE(ids(QDate(), QDate(), QStringLiteral("mee")), QList<qint64>{1});
        QCOMPARE(ids(QDate(), QDate(), QStringLiteral("Koc")), QList<qint64>{2});
        // A percent sign is matched as itself, not as a wildcard, so nothing matches.
        QCOMPARE(ids(QDate(), QDate(), QStringLiteral("M%")), QList<qint64>{});
        const QVector<BookingListRow> rows = b.Fill_List(QDate(), QDate(), QStringLiteral("Ravi"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].orderId, qint64(2));
        QCOMPARE(rows[0].entryDate, kHandedOver.addDays(5));
        QCOMPARE(rows[0].mobileNo1, QStringLiteral("94460"));
        // No Return has been saved, so the Return form lists nothing.
        QVERIFY(returns().Fill_List(QDate(), QDate(), QString()).isEmpty());
    }
};

// Runs the tests without a GUI application, since the service needs no widgets.
QTEST_GUILESS_MAIN(TestBookingService)
#include "tst_booking_service.moc"
