// Whether an item can be promised for a range of days, on a real data file.
#include "core/context.h"
#include "rental/availability.h"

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
