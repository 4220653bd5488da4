// The dashboard's figures over the hand-made fixture year (worked out in
// tests/support/report_fixture.cpp): they must be what General Accounts
// shows for the same months, types and paymodes, and what the rows give by
// hand for the items and weekdays.
#include "reports/dashboard.h"
#include "reports/general_accounts.h"

#include "support/report_fixture.h"
#include "support/test_shop.h"

#include "store/database.h"

#include <QTest>

using namespace kestrano;
using test::FixtureLine;
using test::TestShop;

namespace {

QDate day(int month, int d, int year = 2024) {
    return QDate(year, month, d);
}

// The sums of the dashboard's cells that pass the report's filters.
MoneySums dashboardSums(const DashboardMonth& month, const QString& type, const QString& paymode) {
    MoneySums s;
    for (int t = 0; t < kTypeCount; ++t) {
        if (type != QStringLiteral("[Both]") && dashboardTypeName(t) != type) continue;
        for (int p = 0; p < kPaymodeCount; ++p) {
            if (paymode != QStringLiteral("[All]") && dashboardPaymodeName(p) != paymode) continue;
            s += month.sums[t][p];
        }
    }
    return s;
}

// General Accounts' Summarised total of one month for the filters.
MoneySums reportSums(Context& ctx, const QDate& first, const QString& type,
                     const QString& paymode) {
    GeneralAccountsFilter filter;
    filter.from = first;
    filter.to = first.addMonths(1).addDays(-1);
    filter.view = GeneralAccountsFilter::View::Summarised;
    filter.type = type;
    filter.paymode = paymode;
    const ReportTable table = generalAccounts(ctx, filter);
    const int last = int(table.rows.size()) - 1;
    const auto value = [&](int column) { return table.cell(last, column).value(); };
    MoneySums s;
    s.rentReceived = value(2);
    s.deposit = value(4);
    s.charges = value(6);
    s.balance = value(7);
    s.refund = value(8);
    s.earnings = value(9);
    return s;
}

QByteArray describe(const MoneySums& s) {
    return QStringLiteral("received %1 deposit %2 charges %3 balance %4 refund %5 earnings %6")
        .arg(s.rentReceived)
        .arg(s.deposit)
        .arg(s.charges)
        .arg(s.balance)
        .arg(s.refund)
        .arg(s.earnings)
        .toUtf8();
}

// Every month, every type and paymode filter: the dashboard's cells add up
// to the report's figures.
void compareWithReport(Context& ctx) {
    const DashboardFigures f = dashboardFigures(ctx);
    QVERIFY(f.complete);
    QCOMPARE(f.months.size(), 12);
    for (const DashboardMonth& month : f.months) {
        for (const char* type : {"[Both]", "Dress", "Jewellery"}) {
            for (const char* paymode : {"[All]", "Cash", "UPI", "Card"}) {
                const QString t = QString::fromLatin1(type), p = QString::fromLatin1(paymode);
                const MoneySums mine = dashboardSums(month, t, p);
                const MoneySums report = reportSums(ctx, month.first, t, p);
                const QByteArray why = describe(mine) + " against the report's " +
                                       describe(report) + " in " +
                                       month.first.toString(Qt::ISODate).toLatin1() + " " + type +
                                       " " + paymode;
                QVERIFY2(mine == report, why.constData());
            }
        }
    }
}

}  // namespace

class TestDashboard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    DashboardFigures m_figures;

    Context& ctx() { return m_shop->context(); }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
        m_figures = dashboardFigures(ctx());
    }
    void cleanup() { QCOMPARE(m_shop->errors().shown, QStringList()); }

    void yearRunsAprilToMarch() {
        QCOMPARE(m_figures.from, day(4, 1));
        QCOMPARE(m_figures.to, day(3, 31, 2025));
        QCOMPARE(m_figures.months.size(), 12);
        QCOMPARE(m_figures.months.first().first, day(4, 1));
        QCOMPARE(m_figures.months.last().first, day(3, 1, 2025));
        QCOMPARE(m_figures.daysSoFar, 199);  // 1 April to 16 October
    }

    void monthsAgreeWithGeneralAccounts() { compareWithReport(ctx()); }

    // The fixture's own sums: June and July, by type and paymode.
    void handWorkedMonths() {
        const DashboardMonth& june = m_figures.months.at(2);
        const DashboardMonth& july = m_figures.months.at(3);
        QCOMPARE(june.total().earnings, 8000);
        QCOMPARE(june.total().received(), 5900 + 8800 - 2900);
        QCOMPARE(june.ofType(kDressType).earnings, 4600);
        QCOMPARE(june.ofType(kJewelleryType).earnings, 3400);
        QCOMPARE(june.ofType(kOtherType), MoneySums{});
        QCOMPARE(july.total().earnings, 1100);
        QCOMPARE(july.total().received(), 1100 + 1000 - 1000);
        // Order 8's rent in its header's empty paymode is cash; its return in UPI.
        QCOMPARE(july.ofPaymode(kCashPay).rentReceived, 1100);
        QCOMPARE(july.ofPaymode(kUpiPay).refund, 1000);
        QCOMPARE(m_figures.total().earnings, 9100);
        for (int m : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11})
            QCOMPARE(m_figures.months.at(m).total(), MoneySums{});
    }

    void items_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("earnings");
        QTest::addColumn<int>("daysOut");
        // Three hand-overs, one still out since 18 June.
        QTest::newRow("D12") << qint64(1) << qint64(3000) << 5 + 3 + 121;
        QTest::newRow("D15") << qint64(2) << qint64(1600) << 4 + 121;
        QTest::newRow("D120 never rented") << qint64(3) << qint64(0) << 0;
        // A hand-over undone by hand is no time out.
        QTest::newRow("D21") << qint64(4) << qint64(1100) << 4;
        QTest::newRow("J5001") << qint64(5) << qint64(2800) << 6;
        QTest::newRow("J5012") << qint64(6) << qint64(200) << 121;
        QTest::newRow("J5020 never handed over") << qint64(7) << qint64(400) << 0;
        // Handed over and its return state left empty: still out.
        QTest::newRow("D30") << qint64(8) << qint64(0) << 125;
    }
    void items() {
        QFETCH(qint64, id);
        QFETCH(qint64, earnings);
        QFETCH(int, daysOut);
        const auto it = std::find_if(m_figures.items.cbegin(), m_figures.items.cend(),
                                     [&](const DashboardItem& i) { return i.id == id; });
        QVERIFY(it != m_figures.items.cend());
        QCOMPARE(it->earnings, earnings);
        QCOMPARE(it->daysOut, daysOut);
    }

    // The shop's own items only, the highest earner first, and together they
    // earn what the months do.
    void itemsInOrder() {
        QStringList order;
        qint64 sum = 0;
        for (const DashboardItem& i : m_figures.items) {
            order << QStringLiteral("%1 %2").arg(i.type).arg(i.code);
            sum += i.earnings;
        }
        QCOMPARE(order.join(u','), QStringLiteral("Dress 12,Jewellery 5001,Dress 15,Dress 21,"
                                                  "Jewellery 5020,Jewellery 5012,Dress 30,Dress 120"));
        QCOMPARE(sum, m_figures.total().earnings);
        QCOMPARE(m_figures.utilisation(m_figures.items.first()), 100.0 * 129 / 199);
    }

    // Orders as General Accounts lists them (the cancelled order 7 too), by
    // their day: 3 and 10 June were Mondays.
    void ordersByWeekday() {
        const std::array<qint64, 7> expected{3, 1, 2, 0, 2, 0, 1};
        QCOMPARE(m_figures.ordersByWeekday, expected);
    }

    // A year that took over an order from the year before, a paymode outside
    // the three, a row whose item is gone, hand-overs across the year's start
    // and ones that meet: still what the report says, and each day out once.
    void carriedAndOddRows() {
        TestShop shop;
        test::fillReportFixture(shop);
        Context& c = shop.context();
        Database& year = c.yearDb();
        {
            Transaction tx(year);
            // Order 20 came from 2023-24 with its hand-over; it came back this year.
            test::addFixtureOrder(year, 1, 20, QStringLiteral("2024-03-25"),
                                  QStringLiteral("Carried"), QStringLiteral("9000000020"),
                                  QStringLiteral(""), QStringLiteral("Kochi"),
                                  QStringLiteral("Cash"), 1500);
            year.exec(QStringLiteral("UPDATE Dress_Order SET CarriedFromYear = 2023 WHERE ID = 20"));
            test::addFixtureBooking(year, 1, 20, QStringLiteral("2024-03-28"), 20,
                                    QStringLiteral("UPI"), 2000);
            year.exec(
                QStringLiteral("UPDATE Dress_Booking SET CarriedFromYear = 2023 WHERE ID = 20"));
            test::addFixtureReturn(year, 1, 20, QStringLiteral("2024-04-03"), 20,
                                   QStringLiteral("Card"), 0, 1500, 0);
            FixtureLine carried;
            carried.order = 20;
            carried.orderDate = QStringLiteral("2024-03-25");
            carried.item = 3;
            carried.bookingDate = QStringLiteral("2024-03-28");
            carried.returnDate = QStringLiteral("2024-04-03");
            carried.rent = carried.received = 1000;
            carried.booked = 1;
            carried.bookingId = 20;
            carried.bookingEntry = QStringLiteral("2024-03-28");
            carried.deposit = 2000;
            carried.returned = 1;
            carried.returnId = 20;
            carried.returnEntry = QStringLiteral("2024-04-03");
            carried.refund = 1500;
            carried.earnings = 1500;
            test::addFixtureLine(year, carried);
            year.exec(QStringLiteral(
                "UPDATE Dress_OBR_Details SET Carried_Earnings = 1000 WHERE ParentID = 20"));

            // Order 21 in a paymode of its own; its second row's item is gone.
            // Item 3 goes out again the day it came back, and once more later.
            test::addFixtureOrder(year, 1, 21, QStringLiteral("2024-04-02"),
                                  QStringLiteral("Odd"), QStringLiteral("9000000021"),
                                  QStringLiteral(""), QStringLiteral("Kochi"),
                                  QStringLiteral("Cheque"), 900);
            test::addFixtureBooking(year, 1, 21, QStringLiteral("2024-04-03"), 21,
                                    QStringLiteral("Cheque"), 500);
            test::addFixtureReturn(year, 1, 21, QStringLiteral("2024-04-05"), 21,
                                   QStringLiteral("Cash"), 0, 500, 0);
            FixtureLine odd;
            odd.order = 21;
            odd.orderDate = QStringLiteral("2024-04-02");
            odd.item = 3;
            odd.bookingDate = QStringLiteral("2024-04-04");
            odd.returnDate = QStringLiteral("2024-04-06");
            odd.rent = odd.received = 500;
            odd.booked = 1;
            odd.bookingId = 21;
            odd.bookingEntry = QStringLiteral("2024-04-03");
            odd.deposit = 500;
            odd.returned = 1;
            odd.returnId = 21;
            odd.returnEntry = QStringLiteral("2024-04-05");
            odd.refund = 500;
            odd.earnings = 500;
            test::addFixtureLine(year, odd);
            FixtureLine again = odd;
            again.slNo = 2;
            again.bookingEntry = QStringLiteral("2024-04-10");
            again.returnEntry = QStringLiteral("2024-04-11");
            test::addFixtureLine(year, again);
            FixtureLine gone;
            gone.order = 21;
            gone.orderDate = QStringLiteral("2024-04-02");
            gone.slNo = 3;
            gone.item = 99;
            gone.bookingDate = odd.bookingDate;
            gone.returnDate = odd.returnDate;
            gone.rent = gone.received = gone.earnings = 400;
            test::addFixtureLine(year, gone);
            tx.commit();
        }
        compareWithReport(c);

        const DashboardFigures f = dashboardFigures(c);
        const DashboardMonth& april = f.months.first();
        // The carried order earns with its return what it did not earn last
        // year: 1500 - 1000, in the return's paymode.
        QCOMPARE(april.ofPaymode(kCardPay).earnings, 500);
        QCOMPARE(april.ofPaymode(kCardPay).refund, 1500);
        QCOMPARE(april.ofPaymode(kOtherPay).rentReceived, 500 + 500 + 400);
        QCOMPARE(april.ofType(kOtherType).earnings, 400);
        QCOMPARE(f.total().earnings, 9100 + 500 + 500 + 500 + 400);
        qint64 sum = 0;
        const DashboardItem* item3 = nullptr;
        for (const DashboardItem& i : f.items) {
            sum += i.earnings;
            if (i.id == 3) item3 = &i;
        }
        QCOMPARE(sum, f.total().earnings);
        QVERIFY(item3);
        // 1 to 3 April (the days before the year are not this year's), 3 to 5
        // April again, 10 to 11 April: 1-5 and 10-11.
        QCOMPARE(item3->daysOut, 5 + 2);
        QCOMPARE(shop.errors().shown, QStringList());
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
