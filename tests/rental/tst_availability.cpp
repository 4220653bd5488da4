// Whether an item can be promised for a range of days, on a real data file.
#include "core/context.h"
#include "rental/availability.h"
#include "rental/cleaning_days.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

QDate march(int day) {
    return QDate(2025, 3, day);
}

}  // namespace

class TestAvailability : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }

    void addRow(qint64 order, qint64 item, const QVariant& from, const QVariant& to,
                const QVariant& cancelled = 0, qint64 profile = 1) {
        ctx().yearDb().exec(
            QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, "
                           "Booking_Date, Return_Date, IsCancelled) VALUES (?, ?, 1, ?, ?, ?, ?)"),
            {profile, order, item, from, to, cancelled});
    }

    void addItem(qint64 id, const QString& type) {
        ctx().yearDb().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code) "
                                           "VALUES (1, ?, ?, ?)"),
                            {id, type, id});
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        // Item 1: order 7 holds it from 10 to 12 March.
        addRow(7, 1, march(10), march(12));
        // Item 2: order 8 holds it from 10 to 20 March; order 5's row was cancelled,
        // order 6's has the flag unset (Null), which is not cancelled.
        addRow(8, 2, march(10), march(20));
        addRow(5, 2, march(1), march(31), 1);
        addRow(6, 2, march(25), march(26), QVariant());
        // Item 3: a lone same-day rental by order 3 on 10 March.
        addRow(3, 3, march(10), march(10));
        // Item 4: a same-day rental by order 3 and a range of order 9.
        addRow(3, 4, march(10), march(10));
        addRow(9, 4, march(11), march(13));
        // Item 5: another profile's rows are not this shop's.
        addRow(4, 5, march(10), march(12), 0, 2);
        // Item 6: an older row with one date only holds that day.
        addRow(11, 6, march(15), QVariant());

        // Items with a type, for the cleaning days (items 1 to 6 have none).
        // Dress 21: order 7 from 10 to 12 March, order 12 from 20 to 22 March.
        addItem(21, QStringLiteral("Dress"));
        addRow(7, 21, march(10), march(12));
        addRow(12, 21, march(20), march(22));
        // Dress 22: a lone same-day rental by order 3 on 15 March.
        addItem(22, QStringLiteral("Dress"));
        addRow(3, 22, march(15), march(15));
        // Dress 23: order 5's row from 10 to 12 March was cancelled.
        addItem(23, QStringLiteral("Dress"));
        addRow(5, 23, march(10), march(12), 1);
        // Dress 24: a same-day rental by order 3 on 10 March, order 9 from 13 to 14.
        addItem(24, QStringLiteral("Dress"));
        addRow(3, 24, march(10), march(10));
        addRow(9, 24, march(13), march(14));
        // Jewellery 25: order 8 from 10 to 12 March.
        addItem(25, QStringLiteral("Jewellery"));
        addRow(8, 25, march(10), march(12));
    }
    void cleanupTestCase() { m_shop.reset(); }

    void rangesCollideWhenTheyOverlap_data() {
        QTest::addColumn<qint64>("item");
        QTest::addColumn<qint64>("editing");  // the order being edited; 0 for a new one
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");  // empty: vacant
        const QString order7 = QStringLiteral("Already Booking Date fixed for Order No. 7");
        QTest::newRow("ending on its last day")
            << qint64(1) << qint64(0) << march(12) << march(14) << order7;
        QTest::newRow("starting on its first day")
            << qint64(1) << qint64(0) << march(8) << march(10) << order7;
        QTest::newRow("the day after")
            << qint64(1) << qint64(0) << march(13) << march(15) << QString();
        QTest::newRow("the day before")
            << qint64(1) << qint64(0) << march(7) << march(9) << QString();
        QTest::newRow("one day inside its range")
            << qint64(1) << qint64(0) << march(11) << march(11) << order7;
        QTest::newRow("a range inside its range")
            << qint64(2) << qint64(0) << march(12) << march(14)
            << QStringLiteral("Already Booking Date fixed for Order No. 8");
        QTest::newRow("a range around its range")
            << qint64(2) << qint64(0) << march(9) << march(21)
            << QStringLiteral("Already Booking Date fixed for Order No. 8");
        QTest::newRow("a cancelled row never collides")
            << qint64(2) << qint64(0) << march(2) << march(4) << QString();
        QTest::newRow("a Null cancel flag is not cancelled")
            << qint64(2) << qint64(0) << march(26) << march(27)
            << QStringLiteral("Already Booking Date fixed for Order No. 6");
        QTest::newRow("the order's own rows never collide")
            << qint64(1) << qint64(7) << march(11) << march(12) << QString();
        QTest::newRow("another order being edited")
            << qint64(1) << qint64(9) << march(11) << march(12) << order7;
        QTest::newRow("a lone same-day rental is accepted")
            << qint64(3) << qint64(0) << march(9) << march(11) << QString();
        QTest::newRow("a same-day rental and another order")
            << qint64(4) << qint64(0) << march(9) << march(12)
            << QStringLiteral("Already Booking Date fixed for Two (2) Order No.s 3 and 9");
        QTest::newRow("another profile's rows")
            << qint64(5) << qint64(0) << march(10) << march(12) << QString();
        QTest::newRow("a row with one date holds that day")
            << qint64(6) << qint64(0) << march(14) << march(16)
            << QStringLiteral("Already Booking Date fixed for Order No. 11");
        QTest::newRow("an item nobody ordered")
            << qint64(99) << qint64(0) << march(1) << march(31) << QString();
    }
    void rangesCollideWhenTheyOverlap() {
        QFETCH(qint64, item);
        QFETCH(qint64, editing);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        const Vacancy v = Is_Booking_Date_Vacant(ctx(), item, editing, from, to);
        QCOMPARE(v.vacant, message.isEmpty());
        QCOMPARE(v.message, message);
        QVERIFY(m_shop->errors().shown.isEmpty());
    }

    // Each range is followed by its item type's cleaning days: the days after
    // a return, and the days a new rental needs before a later booking.
    void cleaningDaysFollowEachRange_data() {
        QTest::addColumn<int>("dress");      // cleaning days of dresses
        QTest::addColumn<int>("jewellery");  // and of jewellery
        QTest::addColumn<qint64>("item");
        QTest::addColumn<qint64>("editing");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");  // empty: vacant
        const QString order7 = QStringLiteral("Already Booking Date fixed for Order No. 7");
        const QString order12 = QStringLiteral("Already Booking Date fixed for Order No. 12");
        const auto until = [](const QString& refusal, int day) {
            return refusal +
                   QStringLiteral(" (cleaning until %1/03/2025)").arg(day, 2, 10, QLatin1Char('0'));
        };
        // The day after a return.
        QTest::newRow("0 days: the day after the return")
            << 0 << 0 << qint64(21) << qint64(0) << march(13) << march(15) << QString();
        QTest::newRow("1 day: the day after the return")
            << 1 << 0 << qint64(21) << qint64(0) << march(13) << march(15) << until(order7, 13);
        QTest::newRow("1 day: two days after the return")
            << 1 << 0 << qint64(21) << qint64(0) << march(14) << march(15) << QString();
        QTest::newRow("2 days: two days after the return")
            << 2 << 0 << qint64(21) << qint64(0) << march(14) << march(15) << until(order7, 14);
        QTest::newRow("2 days: three days after the return")
            << 2 << 0 << qint64(21) << qint64(0) << march(15) << march(17) << QString();
        // Days in common are refused in the words used without cleaning.
        QTest::newRow("1 day: from the return day")
            << 1 << 0 << qint64(21) << qint64(0) << march(12) << march(13) << order7;
        QTest::newRow("2 days: across both orders")
            << 2 << 0 << qint64(21) << qint64(0) << march(11) << march(21) << order7;
        // A new rental leaves its cleaning days before a later booking.
        QTest::newRow("0 days: back the day before a booking")
            << 0 << 0 << qint64(21) << qint64(0) << march(18) << march(19) << QString();
        QTest::newRow("1 day: back the day before a booking")
            << 1 << 0 << qint64(21) << qint64(0) << march(18) << march(19) << until(order12, 20);
        QTest::newRow("1 day: back two days before a booking")
            << 1 << 0 << qint64(21) << qint64(0) << march(17) << march(18) << QString();
        QTest::newRow("2 days: back two days before a booking")
            << 2 << 0 << qint64(21) << qint64(0) << march(17) << march(18) << until(order12, 20);
        QTest::newRow("2 days: cleaned after one order, before the next")
            << 2 << 0 << qint64(21) << qint64(0) << march(15) << march(17) << QString();
        QTest::newRow("2 days: too close to both orders")
            << 2 << 0 << qint64(21) << qint64(0) << march(14) << march(18) << until(order7, 14);
        QTest::newRow("2 days: the order's own rows never collide")
            << 2 << 0 << qint64(21) << qint64(7) << march(13) << march(17) << QString();
        QTest::newRow("2 days: another order being edited")
            << 2 << 0 << qint64(21) << qint64(12) << march(13) << march(17) << until(order7, 14);
        // Same-day rentals and cancelled rows are left as they were.
        QTest::newRow("2 days: the day after a lone same-day rental")
            << 2 << 0 << qint64(22) << qint64(0) << march(16) << march(17) << QString();
        QTest::newRow("2 days: the day before a lone same-day rental")
            << 2 << 0 << qint64(22) << qint64(0) << march(13) << march(14) << QString();
        QTest::newRow("2 days: after a cancelled row")
            << 2 << 0 << qint64(23) << qint64(0) << march(13) << march(14) << QString();
        QTest::newRow("1 day: a same-day rental and another order")
            << 1 << 0 << qint64(24) << qint64(0) << march(11) << march(11) << QString();
        QTest::newRow("2 days: a same-day rental and another order")
            << 2 << 0 << qint64(24) << qint64(0) << march(11) << march(11)
            << until(QStringLiteral("Already Booking Date fixed for Two (2) Order No.s 3 and 9"),
                     13);
        // Each item type has its own days.
        QTest::newRow("dresses' days leave jewellery alone")
            << 2 << 0 << qint64(25) << qint64(0) << march(13) << march(14) << QString();
        QTest::newRow("jewellery's days")
            << 0 << 1 << qint64(25) << qint64(0) << march(13) << march(14)
            << until(QStringLiteral("Already Booking Date fixed for Order No. 8"), 13);
        QTest::newRow("jewellery's days leave dresses alone")
            << 0 << 2 << qint64(21) << qint64(0) << march(13) << march(15) << QString();
        QTest::newRow("an item without a type needs none")
            << 2 << 2 << qint64(1) << qint64(0) << march(13) << march(15) << QString();
    }
    void cleaningDaysFollowEachRange() {
        QFETCH(int, dress);
        QFETCH(int, jewellery);
        QFETCH(qint64, item);
        QFETCH(qint64, editing);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        writeCleaningDays(ctx().generalDb(), 1, CleaningDays{dress, jewellery}, 1,
                          ctx().clock.now());
        const Vacancy v = Is_Booking_Date_Vacant(ctx(), item, editing, from, to);
        writeCleaningDays(ctx().generalDb(), 1, CleaningDays{}, 1, ctx().clock.now());
        QCOMPARE(v.message, message);
        QCOMPARE(v.vacant, message.isEmpty());
        QVERIFY(m_shop->errors().shown.isEmpty());
    }

    // The days are the shop's own: another profile's leave this one's alone.
    void anotherProfilesDaysAreNotThisShops() {
        writeCleaningDays(ctx().generalDb(), 2, CleaningDays{5, 5}, 1, ctx().clock.now());
        const Vacancy v = Is_Booking_Date_Vacant(ctx(), 21, 0, march(13), march(15));
        ctx().generalDb().exec(
            QStringLiteral("DELETE FROM ItemTypeSettings WHERE YourProfileID = 2"));
        QVERIFY(v.vacant);
    }

    void aFailureIsReportedAndRefuses() {
        TestShop shop;
        Context& c = shop.context();
        c.yearDb().exec(QStringLiteral("DROP TABLE Dress_OBR_Details"));
        const Vacancy v = Is_Booking_Date_Vacant(c, 1, 0, march(1), march(2));
        QVERIFY(!v.vacant);
        QVERIFY(v.message.isEmpty());
        QCOMPARE(shop.errors().shown.size(), 1);
        QVERIFY(shop.errors().shown.first().startsWith(
            QStringLiteral("basKestrano: Error in Is_Booking_Date_Vacant()().")));
    }
};

QTEST_GUILESS_MAIN(TestAvailability)
#include "tst_availability.moc"
