// The order-wise money report over the hand-made fixture year, whose figures
// are worked out in tests/support/report_fixture.cpp.
#include "reports/orders_accounts.h"

#include "support/report_fixture.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

// One shop, filled once with the fixture year, is shared read-only by every test function.
class TestOrdersAccounts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    // Appends a data row in the column order declared in figures_data: type, paymode, from, to and
    // the expected rows. Any other order would misfeed QFETCH.
    static void addCase(const char* name, const char* type, const char* paymode, int from, int to,
                        const QStringList& rows) {
        QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(paymode) << from
                            << to << rows;
    }

  private slots:
    // Settings are isolated first, then the shop is built, then the fixture is written into it;
    // the fixture needs the shop to exist.
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
    }
    // Runs after every test function and fails it if any error message was shown during it.
    void cleanup() { QCOMPARE(m_shop->errors().shown, QStringList()); }

    // The text is ordered : booked : returned, with the cancelled count in brackets only when it
    // is above 0. The colour is decided from the first three counts alone. Black means none handed
    // over, magenta some but not all, and red all out but not all back. Blue means all back, and 0
    // : 0 : 0 counts as all back.
    void statusAndColour_data() {
        QTest::addColumn<qint64>("ordered");
        QTest::addColumn<qint64>("booked");
        QTest::addColumn<qint64>("returned");
        QTest::addColumn<qint64>("cancelled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        const auto add = [](const char* name, qint64 o, qint64 b, qint64 r, qint64 c,
                            const char* text, const char* colour) {
            QTest::newRow(name) << o << b << r << c << QString::fromLatin1(text)
                                << QString::fromLatin1(colour);
        };
        add("nothing handed over", 2, 0, 0, 0, "2 : 0 : 0", "black");
        add("some handed over", 2, 1, 0, 0, "2 : 1 : 0", "magenta");
        add("some handed over, one back", 3, 2, 1, 0, "3 : 2 : 1", "magenta");
        add("all handed over, none back", 2, 2, 0, 0, "2 : 2 : 0", "red");
        add("all handed over, some back", 2, 2, 1, 0, "2 : 2 : 1", "red");
        add("all back, one cancelled", 3, 3, 3, 1, "3 : 3 : 3 (1)", "blue");
        add("all cancelled", 0, 0, 0, 2, "0 : 0 : 0 (2)", "blue");
        add("one ordered, one cancelled", 1, 0, 0, 1, "1 : 0 : 0 (1)", "black");
    }
    // Calls both helpers directly on the counts, without the shop.
    void statusAndColour() {
        QFETCH(qint64, ordered);
        QFETCH(qint64, booked);
        QFETCH(qint64, returned);
        QFETCH(qint64, cancelled);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QCOMPARE(orderStatusText(ordered, booked, returned, cancelled), text);
        QCOMPARE(test::colourName(orderStateColor(ordered, booked, returned)), colour);
    }

    // An empty filter is enough, since the columns do not depend on it. Widths are in twips: 1200
    // for each money column and 1700 for the status column. Captions break lines with "\r\n".
    void columns() {
        const ReportTable table = ordersAccounts(m_shop->context(), {});
        QStringList captions;
        QList<int> widths;
        for (const ReportColumn& c : table.columns) {
            captions << c.caption;
            widths << c.widthTwips;
        }
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Order\r\nNo."), QStringLiteral("Rent"),
                              QStringLiteral("Discount"), QStringLiteral("Rent\r\nReceived"),
                              QStringLiteral("Deposit\r\nCollected"), QStringLiteral("Charges"),
                              QStringLiteral("Refund"), QStringLiteral("Earnings"),
                              QStringLiteral("Status\r\nOrd-Bk-Rtn (Can)")}));
        QCOMPARE(widths, (QList<int>{1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1700}));
    }

    // Each expected row reads colour:order|rent|discount|rent
    // received|deposit|charges|refund|earnings|status, and the total row has an empty status.
    // Rent's 16000 is 1000 + 2800 + 1300 + 1300 + 1700 + 3000 + 1200 + 1900 + 1800.
    void figures_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("paymode");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("rows");

        // Orders 10 and 11 are another profile's and never show.
        addCase("every order of the year", "[Both]", "[All]", 0, 0,
                {QStringLiteral("blue:1|1000|100|400|2000|200|1300|1100|1 : 1 : 1"),
                 QStringLiteral("blue:2|2800|0|1300|1500|300|200|2600|2 : 2 : 2 (1)"),
                 QStringLiteral("black:3|1300|50|200|0|0|0|200|1 : 0 : 0 (1)"),
                 QStringLiteral("black:4|1300|0|700|0|0|0|700|2 : 0 : 0"),
                 QStringLiteral("red:5|1700|200|1000|2000|100|1400|1100|2 : 2 : 1"),
                 QStringLiteral("magenta:6|3000|0|1000|800|0|0|1000|2 : 1 : 0"),
                 QStringLiteral("blue:7|1200|0|0|0|0|0|0|0 : 0 : 0 (2)"),
                 QStringLiteral("magenta:8|1900|100|1100|1000|0|1000|1100|2 : 1 : 1"),
                 QStringLiteral("red:9|1800|100|1300|2500|0|0|1300|2 : 2 : 0"),
                 QStringLiteral("black:Total|16000|550|7000|9800|600|3900|9100|")});
        // The Dress and Jewellery totals add up to the unfiltered one: rent 10000 + 6000 = 16000,
        // and earnings 5700 + 3400 = 9100. Status and colour count only the chosen type's lines,
        // so order 2 reads 1 : 1 : 1 (1) here but 2 : 2 : 2 (1) overall.
        addCase("dress lines only; order 6 has none", "Dress", "[All]", 0, 0,
                {QStringLiteral("blue:1|1000|100|400|2000|200|1300|1100|1 : 1 : 1"),
                 QStringLiteral("blue:2|1300|0|800|1000|0|1000|800|1 : 1 : 1 (1)"),
                 QStringLiteral("black:3|600|50|0|0|0|0|0|1 : 0 : 0"),
                 QStringLiteral("black:4|900|0|300|0|0|0|300|1 : 0 : 0"),
                 QStringLiteral("red:5|1700|200|1000|2000|100|1400|1100|2 : 2 : 1"),
                 QStringLiteral("blue:7|800|0|0|0|0|0|0|0 : 0 : 0 (1)"),
                 QStringLiteral("magenta:8|1900|100|1100|1000|0|1000|1100|2 : 1 : 1"),
                 QStringLiteral("red:9|1800|100|1300|2500|0|0|1300|2 : 2 : 0"),
                 QStringLiteral("black:Total|10000|550|4900|8500|300|4700|5700|")});
        // A refund can be negative, as for order 2. Order 3's row is blue here, because its only
        // jewellery line is cancelled and leaves 0 : 0 : 0, while overall it is black.
        addCase("jewellery lines only", "Jewellery", "[All]", 0, 0,
                {QStringLiteral("blue:2|1500|0|500|500|300|-800|1800|1 : 1 : 1"),
                 QStringLiteral("blue:3|700|0|200|0|0|0|200|0 : 0 : 0 (1)"),
                 QStringLiteral("black:4|400|0|400|0|0|0|400|1 : 0 : 0"),
                 QStringLiteral("magenta:6|3000|0|1000|800|0|0|1000|2 : 1 : 0"),
                 QStringLiteral("blue:7|400|0|0|0|0|0|0|0 : 0 : 0 (1)"),
                 QStringLiteral("black:Total|6000|0|2100|1300|300|-800|3400|")});
        // A matching booking or return lists an order whose own paymode does
        // not match; its rent columns then read 0. Empty and Null are cash.
        addCase("cash", "[Both]", "Cash", 0, 0,
                {QStringLiteral("blue:1|1000|100|400|0|0|0|1100|1 : 1 : 1"),
                 QStringLiteral("blue:2|0|0|0|1500|300|200|0|2 : 2 : 2 (1)"),
                 QStringLiteral("black:4|1300|0|700|0|0|0|700|2 : 0 : 0"),
                 QStringLiteral("red:5|1700|200|1000|0|100|1400|1100|2 : 2 : 1"),
                 QStringLiteral("magenta:6|0|0|0|800|0|0|0|2 : 1 : 0"),
                 QStringLiteral("magenta:8|1900|100|1100|1000|0|0|1100|2 : 1 : 1"),
                 QStringLiteral("black:Total|5900|400|3200|3300|400|1600|4000|")});
        addCase("UPI", "[Both]", "UPI", 0, 0,
                {QStringLiteral("blue:1|0|0|0|2000|0|0|0|1 : 1 : 1"),
                 QStringLiteral("blue:2|2800|0|1300|0|0|0|2600|2 : 2 : 2 (1)"),
                 QStringLiteral("magenta:6|3000|0|1000|0|0|0|1000|2 : 1 : 0"),
                 QStringLiteral("magenta:8|0|0|0|0|0|1000|0|2 : 1 : 1"),
                 QStringLiteral("red:9|1800|100|1300|0|0|0|1300|2 : 2 : 0"),
                 QStringLiteral("black:Total|7600|100|3600|2000|0|1000|4900|")});
        addCase("card", "[Both]", "Card", 0, 0,
                {QStringLiteral("blue:1|0|0|0|0|200|1300|0|1 : 1 : 1"),
                 QStringLiteral("black:3|1300|50|200|0|0|0|200|1 : 0 : 0 (1)"),
                 QStringLiteral("red:5|0|0|0|2000|0|0|0|2 : 2 : 1"),
                 QStringLiteral("blue:7|1200|0|0|0|0|0|0|0 : 0 : 0 (2)"),
                 QStringLiteral("red:9|0|0|0|2500|0|0|0|2 : 2 : 0"),
                 QStringLiteral("black:Total|2500|50|200|4500|200|1300|200|")});
        // Orders 3 and 7 have only cancelled lines of this kind, yet their rent of 700 and 400
        // still enters the row and the 1100 total.
        addCase("jewellery by card: cancelled lines still sum", "Jewellery", "Card", 0, 0,
                {QStringLiteral("blue:3|700|0|200|0|0|0|200|0 : 0 : 0 (1)"),
                 QStringLiteral("blue:7|400|0|0|0|0|0|0|0 : 0 : 0 (1)"),
                 QStringLiteral("black:Total|1100|0|200|0|0|0|200|")});
        // An order number of 0 leaves that end of the range open. Both bounds are inclusive, so 3
        // to 5 lists orders 3, 4 and 5.
        addCase("orders 3 to 5", "[Both]", "[All]", 3, 5,
                {QStringLiteral("black:3|1300|50|200|0|0|0|200|1 : 0 : 0 (1)"),
                 QStringLiteral("black:4|1300|0|700|0|0|0|700|2 : 0 : 0"),
                 QStringLiteral("red:5|1700|200|1000|2000|100|1400|1100|2 : 2 : 1"),
                 QStringLiteral("black:Total|4300|250|1900|2000|100|1400|2000|")});
        addCase("orders from 7, no upper bound", "[Both]", "[All]", 7, 0,
                {QStringLiteral("blue:7|1200|0|0|0|0|0|0|0 : 0 : 0 (2)"),
                 QStringLiteral("magenta:8|1900|100|1100|1000|0|1000|1100|2 : 1 : 1"),
                 QStringLiteral("red:9|1800|100|1300|2500|0|0|1300|2 : 2 : 0"),
                 QStringLiteral("black:Total|4900|200|2400|3500|0|1000|2400|")});
        addCase("orders up to 2", "[Both]", "[All]", 0, 2,
                {QStringLiteral("blue:1|1000|100|400|2000|200|1300|1100|1 : 1 : 1"),
                 QStringLiteral("blue:2|2800|0|1300|1500|300|200|2600|2 : 2 : 2 (1)"),
                 QStringLiteral("black:Total|3800|100|1700|3500|500|1500|3700|")});
        addCase("order 5 alone", "[Both]", "[All]", 5, 5,
                {QStringLiteral("red:5|1700|200|1000|2000|100|1400|1100|2 : 2 : 1"),
                 QStringLiteral("black:Total|1700|200|1000|2000|100|1400|1100|")});
        addCase("dress by UPI, orders 2 to 8", "Dress", "UPI", 2, 8,
                {QStringLiteral("blue:2|1300|0|800|0|0|0|800|1 : 1 : 1 (1)"),
                 QStringLiteral("magenta:8|0|0|0|0|0|1000|0|2 : 1 : 1"),
                 QStringLiteral("black:Total|1300|0|800|0|0|1000|800|")});
        // When no order falls in the range the table is wholly empty, with no total row either.
        addCase("no order in the range: no total row", "[Both]", "[All]", 50, 0, {});
        addCase("From above To", "[Both]", "[All]", 5, 3, {});
    }
    // Each case string is first checked for 8 separators, that is 9 cells, so a mistyped case
    // fails with its own text rather than as a mismatch of the whole table.
    void figures() {
        QFETCH(QString, type);
        QFETCH(QString, paymode);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, rows);
        for (const QString& r : rows)
            QVERIFY2(r.count(QLatin1Char('|')) == 8, qPrintable(QStringLiteral("bad case: ") + r));

        OrdersAccountsFilter filter;
        filter.type = type;
        filter.paymode = paymode;
        filter.orderFrom = from;
        filter.orderTo = to;
        const ReportTable table = ordersAccounts(m_shop->context(), filter);
        QVERIFY(table.complete);
        QCOMPARE(table.columns.size(), 9);
        QCOMPARE(test::reportRows(table), rows);
    }
};

// No GUI is needed here, since only tables are compared.
QTEST_GUILESS_MAIN(TestOrdersAccounts)
#include "tst_orders_accounts.moc"
