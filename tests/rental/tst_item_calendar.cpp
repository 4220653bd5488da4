// An item's month, day by day, on a real data file.
#include "core/context.h"
#include "rental/item_calendar.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

QDate march(int day) {
    return QDate(2025, 3, day);
}

}  // namespace

// CalendarState must be a registered metatype to serve as a QTest data column and to be read with
// QFETCH.
Q_DECLARE_METATYPE(CalendarState)

class TestItemCalendar : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }

    // With the defaults the row is a plain order of item 1. A Null to gives the row only a
    // Booking_Date.
    void addRow(qint64 order, const QDate& from, const QVariant& to, int booked = 0,
                int returned = 0, int cancelled = 0, qint64 item = 1) {
        ctx().yearDb().exec(
            QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID,"
                           " Booking_Date, Return_Date, IsBooked, IsReturned, IsCancelled)"
                           " VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?)"),
            {order, item, from, to, booked, returned, cancelled});
    }

  private slots:
    // One shop serves every test here, since none of them changes it; aFailureIsReported builds
    // its own.
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        // Item 1 in March 2025:
        addRow(6, QDate(2025, 2, 28), march(1), 1, 1);  // out from February, back on the 1st
        addRow(7, march(3), march(5));                  // ordered
        addRow(8, march(10), march(12), 1);             // out, due back on the 12th
        addRow(9, march(20), march(20));                // a same-day rental
        addRow(5, march(24), march(26), 0, 0, 1);       // cancelled
        addRow(4, march(30), QDate(2025, 4, 2));        // ordered into April
        addRow(3, march(17), QVariant());               // an older row with one date
        addRow(2, march(10), march(12), 0, 0, 0, 2);    // another item's
    }
    void cleanupTestCase() { m_shop.reset(); }

    // cleaning is the number of cleaning days after a rental ends; order is the order a day is
    // credited to, and 0 means none.
    void eachDayHoldsItsState_data() {
        QTest::addColumn<int>("cleaning");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<CalendarState>("state");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<bool>("sameDay");
        using S = CalendarState;
        QTest::newRow("back from February") << 0 << march(1) << S::Out << 6LL << false;
        QTest::newRow("free after it") << 0 << march(2) << S::Free << 0LL << false;
        // With 2 cleaning days, order 6's return on the 1st makes the 2nd a cleaning day for order
        // 6.
        QTest::newRow("cleaning after it") << 2 << march(2) << S::Cleaning << 6LL << false;
        QTest::newRow("an order beats cleaning") << 2 << march(3) << S::Ordered << 7LL << false;
        QTest::newRow("ordered, last day") << 0 << march(5) << S::Ordered << 7LL << false;
        QTest::newRow("out") << 0 << march(10) << S::Out << 8LL << false;
        // Order 8 is out and its Return_Date is the 12th; with 2 cleaning days the 13th and 14th
        // are cleaning and the 15th is free.
        QTest::newRow("due back") << 0 << march(12) << S::DueBack << 8LL << false;
        QTest::newRow("no cleaning days") << 0 << march(13) << S::Free << 0LL << false;
        QTest::newRow("first cleaning day") << 2 << march(13) << S::Cleaning << 8LL << false;
        QTest::newRow("last cleaning day") << 2 << march(14) << S::Cleaning << 8LL << false;
        QTest::newRow("after the cleaning") << 2 << march(15) << S::Free << 0LL << false;
        // Order 3 has no Return_Date, so it covers the 17th alone; with 1 cleaning day the 18th is
        // cleaning.
        QTest::newRow("one date only") << 0 << march(17) << S::Ordered << 3LL << false;
        QTest::newRow("one date only, cleaned") << 1 << march(18) << S::Cleaning << 3LL << false;
        // Order 9 starts and ends on the 20th, so sameDay is set, and the next case shows no
        // cleaning day follows it.
        QTest::newRow("a same-day rental") << 2 << march(20) << S::Ordered << 9LL << true;
        QTest::newRow("no cleaning after a same-day rental")
            << 2 << march(21) << S::Free << 0LL << false;
        // Cancelled order 5 leaves the 24th to the 26th free even with cleaning days.
        QTest::newRow("cancelled") << 2 << march(25) << S::Free << 0LL << false;
        QTest::newRow("into the next month") << 0 << march(31) << S::Ordered << 4LL << false;
    }
    void eachDayHoldsItsState() {
        QFETCH(int, cleaning);
        QFETCH(QDate, date);
        QFETCH(CalendarState, state);
        QFETCH(qint64, order);
        QFETCH(bool, sameDay);
        // Any date picks its month: march(15) gives the month starting on the 1st.
        const std::optional<ItemMonth> m = itemMonth(ctx(), 1, march(15), cleaning);
        QVERIFY(m);
        QCOMPARE(m->first, march(1));
        QCOMPARE(m->days.size(), 31);
        const CalendarDay& d = m->day(date);
        QCOMPARE(d.date, date);
        QCOMPARE(d.state, state);
        QCOMPARE(d.order, order);
        QCOMPARE(d.sameDay, sameDay);
        QVERIFY(m_shop->errors().shown.isEmpty());
    }

    // The month before reaches the days its rows and their cleaning hold in
    // it; the first of April holds March's last order.
    void theMonthsMeet() {
        // February 2025 has 28 days. Order 6, booked on the 28th, shows as Out there, and the 27th
        // stays free.
        const std::optional<ItemMonth> feb = itemMonth(ctx(), 1, QDate(2025, 2, 1), 0);
        QVERIFY(feb);
        QCOMPARE(feb->days.size(), 28);
        QCOMPARE(feb->day(QDate(2025, 2, 28)).state, CalendarState::Out);
        QCOMPARE(feb->day(QDate(2025, 2, 27)).state, CalendarState::Free);
        // Order 4 runs to 2 April; with 1 cleaning day the 3rd is cleaning and the 4th is free.
        const std::optional<ItemMonth> april = itemMonth(ctx(), 1, QDate(2025, 4, 30), 1);
        QVERIFY(april);
        QCOMPARE(april->day(QDate(2025, 4, 2)).order, 4LL);
        QCOMPARE(april->day(QDate(2025, 4, 3)).state, CalendarState::Cleaning);
        QCOMPARE(april->day(QDate(2025, 4, 4)).state, CalendarState::Free);
    }

    // Without the details table, itemMonth gives an empty optional and shows exactly one error.
    void aFailureIsReported() {
        TestShop shop;
        shop.context().yearDb().exec(QStringLiteral("DROP TABLE Dress_OBR_Details"));
        QVERIFY(!itemMonth(shop.context(), 1, march(1), 0));
        QCOMPARE(shop.errors().shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestItemCalendar)
#include "tst_item_calendar.moc"
