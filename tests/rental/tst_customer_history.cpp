// A returning customer's orders over two year files, found by the mobile
// number however it was typed; the figures are those worked out in
// support/customer_fixture.cpp.
#include "core/years.h"
#include "rental/customer_history.h"
#include "store/database.h"
#include "store/mobile_key.h"

#include "support/customer_fixture.h"
#include "support/test_shop.h"

#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// "order year date items due out", one per order, the latest first.
QStringList rows(const CustomerHistory& h) {
    QStringList out;
    for (const CustomerOrder& o : h.orders) {
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(o.id)
                   .arg(yearLabel(o.year), o.entryDate.toString(Qt::ISODate))
                   .arg(o.items)
                   .arg(o.balanceDue)
                   .arg(o.itemsOut);
    }
    return out;
}

const QStringList kMeena = {
    QStringLiteral("7 2025-26 2025-06-02 1 800 0"), QStringLiteral("3 2025-26 2025-04-15 1 0 1"),
    QStringLiteral("2 2025-26 2025-03-20 1 1000 1"), QStringLiteral("3 2024-25 2024-08-01 1 500 1"),
    QStringLiteral("1 2024-25 2024-05-10 1 0 0")};

}  // namespace

class TestCustomerHistory : public QObject {
    Q_OBJECT

    // Read by every test; those that change a file make a shop of their own.
    std::unique_ptr<TestShop> m_shop;

    Context& ctx() { return m_shop->context(); }

    // The look-up's plan, a line a step, as the engine explains it.
    static QString lookUpPlan(Database& db) {
        const bool server = db.engine() == Engine::Server;
        // The server reads a table this small whole whatever its indexes;
        // told not to, it shows whether they serve the look-up.
        if (server) db.exec(QStringLiteral("SET enable_seqscan = off"));
        QStringList plan;
        db.forEachRow(
            (server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                ordersWithMobileKeySql(db.dialect()),
            {QStringLiteral("9845012345"), QStringLiteral("9845012345")},
            [&](const QVector<QVariant>& r) {
                plan << r.last().toString();
                return true;
            });
        if (server) db.exec(QStringLiteral("RESET enable_seqscan"));
        return plan.join(u'\n');
    }

    static std::unique_ptr<TestShop> twoYearShop() {
        auto shop = std::make_unique<TestShop>();
        test::fillCustomerFixture(*shop);
        return shop;
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = twoYearShop();
        QCOMPARE(ctx().OpeningYear, QStringLiteral("2025"));
    }
    void cleanupTestCase() { m_shop.reset(); }

    // Both years, the carried order once as it is now, the same number in an
    // older year as another order, the second mobile column, cancelled and
    // returned rows owing nothing.
    void historyOverBothYears() {
        const CustomerHistory h = customerHistory(ctx(), QStringLiteral("98450 12345"));
        QVERIFY(h.complete);
        QCOMPARE(rows(h), kMeena);
        QCOMPARE(h.lastOrderDate, QDate(2025, 6, 2));
        QCOMPARE(h.itemsOut, 3);
        QCOMPARE(h.balanceDue, 2300);
        QCOMPARE(h.customerName, QStringLiteral("Meena Iyer"));
        QCOMPARE(h.address, QStringLiteral("12 Lake View"));
        QCOMPARE(h.place, QStringLiteral("Mysore"));
        QCOMPARE(h.mobile, QStringLiteral("98450 12345"));
        QCOMPARE(m_shop->errors().shown, QStringList());
    }

    // However the number is typed, the last ten digits find the customer;
    // one digit apart, too short or with a letter finds nobody.
    void numberAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("orders");
        QTest::newRow("digits") << QStringLiteral("9845012345") << 5;
        QTest::newRow("spaced") << QStringLiteral(" 98450 12345 ") << 5;
        QTest::newRow("+91") << QStringLiteral("+91 98450 12345") << 5;
        QTest::newRow("91 joined") << QStringLiteral("919845012345") << 5;
        QTest::newRow("trunk 0") << QStringLiteral("098450-12345") << 5;
        QTest::newRow("0091") << QStringLiteral("0091 (98450) 12345") << 5;
        QTest::newRow("one digit apart") << QStringLiteral("9845012346") << 1;
        QTest::newRow("nine digits") << QStringLiteral("984501234") << 0;
        QTest::newRow("sixteen digits") << QStringLiteral("1234569845012345") << 0;
        QTest::newRow("a letter") << QStringLiteral("98450 1234S") << 0;
        QTest::newRow("empty") << QString() << 0;
    }
    void numberAsTyped() {
        QFETCH(QString, typed);
        QFETCH(int, orders);
        const CustomerHistory h = customerHistory(ctx(), typed);
        QCOMPARE(h.orders.size(), orders);
        QCOMPARE(h.known(), orders > 0);
    }

    // The key in SQL is the key in C++, for every way a number is stored.
    void storedKeyMatchesTypedKey_data() {
        QTest::addColumn<QString>("stored");
        for (const char* s :
             {"9845012345", "98450 12345", "+91 98450 12345", "+919845012345", "098450-12345",
              "(0) 98450.12345", "0091 98450 12345", "+44 20 7946 0958", "123456789012345"}) {
            QTest::newRow(s) << QString::fromLatin1(s);
        }
    }
    void storedKeyMatchesTypedKey() {
        QFETCH(QString, stored);
        const QString key = mobileKey(stored);
        QCOMPARE(key.size(), 10);
        const QVariant inSql = ctx().yearDb().scalar(
            QStringLiteral("SELECT ") + mobileKeySql(QStringLiteral("?"), ctx().yearDb().dialect()),
            {stored});
        QCOMPARE(inSql.toString(), key);
    }

    void onlyTheProfilesOrders() {
        ctx().CurrentProfileID = 2;
        const CustomerHistory h = customerHistory(ctx(), QStringLiteral("9845012345"));
        ctx().CurrentProfileID = 1;
        QCOMPARE(rows(h), QStringList{QStringLiteral("5 2024-25 2024-10-10 1 1000 0")});
        QCOMPARE(h.customerName, QStringLiteral("Other shop"));
    }

    // An older year's file without the indexes gets them when it is first
    // read, and the look-up goes through them, in each year.
    void lookUpGoesThroughTheIndexes() {
        const auto shop = twoYearShop();
        {
            auto older = shop->openData(shop->yearFile());
            older->exec(QStringLiteral("DROP INDEX idxDress_Order_Mobile1"));
            older->exec(QStringLiteral("DROP INDEX idxDress_Order_Mobile2"));
        }
        QCOMPARE(customerHistory(shop->context(), QStringLiteral("9845012345")).orders.size(), 5);
        const bool server = TestShop::onServer();
        // The server keeps names in lower case.
        const Qt::CaseSensitivity names = server ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (int year : {test::kFixtureOlderYear, test::kFixtureCurrentYear}) {
            Database& db = yearDataOf(shop->context(), year);
            QCOMPARE(
                db.scalar(server
                              ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname ="
                                               " current_schema() AND indexname LIKE "
                                               "'idxdress_order_mobile%'")
                              : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                               "'index' AND name LIKE 'idxDress_Order_Mobile%'"))
                    .toInt(),
                2);
            const QString plan = lookUpPlan(db);
            QVERIFY2(plan.contains(QStringLiteral("idxDress_Order_Mobile1"), names) &&
                         plan.contains(QStringLiteral("idxDress_Order_Mobile2"), names),
                     qPrintable(plan));
            QVERIFY2(!plan.contains(server ? QStringLiteral("Seq Scan on dress_order")
                                           : QStringLiteral("SCAN TABLE Dress_Order")),
                     qPrintable(plan));
        }
    }

    // A year whose file is gone is reported; the other years still answer.
    void aMissingYearIsReportedAndLeftOut() {
        const auto shop = twoYearShop();
        if (TestShop::onServer()) {
            Database::connect(shop->server(), {})
                ->exec(QStringLiteral("DROP SCHEMA %1 CASCADE")
                           .arg(quoteIdentifier(serverSchemaOf(shop->yearFile()))));
        } else {
            QVERIFY(QFile::remove(shop->yearFile()));
        }
        const CustomerHistory h = customerHistory(shop->context(), QStringLiteral("9845012345"));
        QVERIFY(!h.complete);
        QCOMPARE(rows(h), kMeena.mid(0, 3));
        const QStringList& shown = shop->errors().shown;
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("2024-25")), qPrintable(shown.first()));
    }
};

QTEST_GUILESS_MAIN(TestCustomerHistory)
#include "tst_customer_history.moc"
