// The stored earnings and balances of orders, recomputed from their rows.
#include "core/context.h"
#include "rental/earnings.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

// Each test function, and each data row, gets a new shop through init and cleanup, so rows and the
// -1 markers added by one case never reach another.
class TestEarnings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Every helper below reads and writes this year's data file of the current shop.
    Database& year() { return m_shop->context().yearDb(); }

    // One Dress_OBR_Details row, filled by brace initialisation in field order: order, item, rent,
    // discount, received, deposit, returned, refund and then profile, which defaults to 1.
    struct Row {
        qint64 order;
        qint64 item;
        qint64 rent;
        qint64 discount;
        qint64 received;
        QVariant deposit;   // Null until handed over
        QVariant returned;  // IsReturned
        // Null in the tests until the item is back.
        QVariant refund;
        qint64 profile = 1;
    };
    // SlNo is always 1, so rows are told apart only by ParentID and DressID, as rowFigures looks
    // them up.
    void add(const Row& r) {
        year().exec(QStringLiteral(
                        "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, "
                        "Rent_Demand, Rent_Discount, Rent_Received, Booking_Deposit, IsReturned, "
                        "Return_Refund) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                    {r.profile, r.order, r.item, r.rent, r.discount, r.received, r.deposit,
                     r.returned, r.refund});
    }
    // Total_Earnings starts at -1 so a test can tell whether the earnings call wrote it; after a
    // rollback it must still read -1.
    void addOrder(qint64 id) {
        year().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, Total_Earnings) "
                                   "VALUES (1, ?, -1)"),
                    {id});
    }
    // Total_Balance_Collected starts at -1 for the same reason: a return the call leaves alone,
    // such as 33, keeps it.
    void addReturn(qint64 id, qint64 order) {
        year().exec(QStringLiteral("INSERT INTO Dress_Return (YourProfileID, ID, OrderID, "
                                   "Total_Balance_Collected) VALUES (1, ?, ?, -1)"),
                    {id, order});
    }
    // Reads the first column of the first row as a qint64; a Null reads as 0.
    qint64 number(const QString& sql, const QVariantList& values) {
        return year().scalar(sql, values).toLongLong();
    }
    qint64 orderEarnings(qint64 order) {
        return number(QStringLiteral("SELECT Total_Earnings FROM Dress_Order WHERE ID = ?"),
                      {order});
    }
    // Reads the first matching row, giving (Earnings, Return_Balance_Collected).
    QPair<qint64, qint64> rowFigures(qint64 order, qint64 item) {
        const RecordSet rs = year().query(
            QStringLiteral("SELECT Earnings, Return_Balance_Collected FROM Dress_OBR_Details "
                           "WHERE ParentID = ? AND DressID = ?"),
            {order, item});
        return {rs.value(0, 0).toLongLong(), rs.value(0, 1).toLongLong()};
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() { m_shop = std::make_unique<TestShop>(); }
    void cleanup() { m_shop.reset(); }

    // A handed-over item earns its rent received; the deposit held counts for
    // nothing until the item is back, and then what was kept of it counts.
    void anItemEarnsWhatItReceivedAndWhatWasKeptOfItsDeposit_data() {
        QTest::addColumn<QVariant>("deposit");
        QTest::addColumn<QVariant>("returned");
        QTest::addColumn<QVariant>("refund");
        QTest::addColumn<qint64>("earnings");
        // Every row uses rent 1000, discount 100 and received 400, so the earnings are 400
        // whenever the deposit does not count.
        QTest::newRow("ordered only") << QVariant() << QVariant(0) << QVariant() << qint64(400);
        QTest::newRow("handed over, not back")
            << QVariant(2000) << QVariant(0) << QVariant() << qint64(400);
        // Kept of the deposit is 2000 - 1300 = 700, so the earnings are 400 + 700 = 1100.
        QTest::newRow("back with charges 200: refund 2000 - 500 - 200")
            << QVariant(2000) << QVariant(1) << QVariant(1300) << qint64(1100);
        // 300 - 500 = -200 is kept, so the earnings are 400 - 200 = 200.
        QTest::newRow("a refund above the deposit lowers the earnings")
            << QVariant(300) << QVariant(1) << QVariant(500) << qint64(200);
        QTest::newRow("a Null returned flag is not returned")
            << QVariant(2000) << QVariant() << QVariant(1300) << qint64(400);
    }
    void anItemEarnsWhatItReceivedAndWhatWasKeptOfItsDeposit() {
        QFETCH(QVariant, deposit);
        QFETCH(QVariant, returned);
        QFETCH(QVariant, refund);
        QFETCH(qint64, earnings);
        addOrder(1);
        add({1, 10, 1000, 100, 400, deposit, returned, refund});
        // Profile 1, order 1, item 10: an item-level call, which returns the item's figures and
        // writes them to its row.
        const Earnings item =
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(year(), 1, 1, 10);
        QCOMPARE(item.earnings, earnings);
        QCOMPARE(item.balance, qint64(500));  // whatever the state
        QCOMPARE(rowFigures(1, 10), qMakePair(earnings, qint64(500)));
    }

    // Item-level calls write the item's figures at the order level too; the
    // closing order-level call puts the order's own figures there.
    void theOrderLevelCallClosesWithTheOrdersFigures() {
        addOrder(1);
        addReturn(31, 1);
        addReturn(32, 1);
        addReturn(33, 2);  // another order's return is left alone
        add({1, 10, 1000, 100, 400, 2000, 1, 1300});
        add({1, 11, 500, 0, 500, QVariant(), 0, QVariant()});
        add({2, 10, 9000, 0, 9000, QVariant(), 0, QVariant()});     // another order
        add({1, 12, 7000, 0, 7000, QVariant(), 0, QVariant(), 2});  // another profile

        Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(year(), 1, 1, 10);
        QCOMPARE(orderEarnings(1), qint64(1100));
        // Item 0 makes it the order-level call. It sums only order 1's profile-1 rows: earnings
        // 1100 + 500, and balance 500 + 0, since item 11 received its whole rent of 500.
        const Earnings order =
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(year(), 1, 1, 0);
        QCOMPARE(order.earnings, qint64(1100 + 500));
        QCOMPARE(order.balance, qint64(500));
        QCOMPARE(orderEarnings(1), qint64(1600));
        // Both returns of the order hold the whole order's balance.
        QCOMPARE(number(QStringLiteral("SELECT Total_Balance_Collected FROM Dress_Return "
                                       "WHERE ID = ?"),
                        {31}),
                 qint64(500));
        QCOMPARE(number(QStringLiteral("SELECT Total_Balance_Collected FROM Dress_Return "
                                       "WHERE ID = ?"),
                        {32}),
                 qint64(500));
        // Return 33 belongs to order 2, so its -1 marker stays.
        QCOMPARE(number(QStringLiteral("SELECT Total_Balance_Collected FROM Dress_Return "
                                       "WHERE ID = ?"),
                        {33}),
                 qint64(-1));
        // The order-level call writes no row's figures.
        QCOMPARE(rowFigures(1, 11), qMakePair(qint64(0), qint64(0)));
    }

    // An order with no rows still gets its figures written: both -1 markers become 0.
    void anOrderWithoutRowsEarnsNothing() {
        addOrder(4);
        addReturn(41, 4);
        const Earnings e =
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(year(), 1, 4, 0);
        QCOMPARE(e.earnings, qint64(0));
        QCOMPARE(e.balance, qint64(0));
        QCOMPARE(orderEarnings(4), qint64(0));
        // Return 41 is the table's only row, so the unfiltered scalar reads it.
        QCOMPARE(number(QStringLiteral("SELECT Total_Balance_Collected FROM Dress_Return"), {}),
                 qint64(0));
    }

    // A failure goes to the caller, whose transaction is then undone whole.
    void aFailureThrowsToTheCaller() {
        addOrder(1);
        add({1, 10, 1000, 0, 1000, QVariant(), 0, QVariant()});
        // Without Dress_Return the order-level call, which writes the returns' balances, throws
        // DbError.
        year().exec(QStringLiteral("DROP TABLE Dress_Return"));
        {
            // The block is left without a commit, so the Remarks update and anything the call
            // wrote before throwing are undone together.
            Transaction tx(year());
            year().exec(QStringLiteral("UPDATE Dress_Order SET Remarks = 'changed'"));
            QVERIFY_THROWS_EXCEPTION(
                DbError,
                Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(year(), 1, 1, 0));
        }
        // Still -1: no earnings survive the undone transaction.
        QCOMPARE(orderEarnings(1), qint64(-1));
        QVERIFY(year().scalar(QStringLiteral("SELECT Remarks FROM Dress_Order")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestEarnings)
#include "tst_earnings.moc"
