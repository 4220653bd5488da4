// The day-wise money report over the hand-made fixture year, whose figures are
// worked out in tests/support/report_fixture.cpp.
#include "reports/general_accounts.h"

#include "support/report_fixture.h"
#include "support/test_shop.h"

#include "store/database.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;
using View = GeneralAccountsFilter::View;

// Registers View so it can be a QTest data column.
Q_DECLARE_METATYPE(GeneralAccountsFilter::View)

namespace {

// The fixture year runs from April 2024 to March 2025, so dates from January to March need year
// 2025, as in day(3, 31, 2025).
QDate day(int month, int d, int year = 2024) {
    return QDate(year, month, d);
}

// The Overall Summary's fixed rows around the paymode rows that hold something.
const QString kDressLabel = QStringLiteral("magenta:Dress|||||||||");
const QString kJewelleryLabel = QStringLiteral("magenta:Jewellery|||||||||");
const QString kBothLabel = QStringLiteral("magenta:[Both]|||||||||");
const QString kSeparator = QStringLiteral("black: |||||||||");
// The cells read Date, Order No.s, Rent, Booking No.s, Deposit, Return No.s, Charges, Balance,
// Refund, Earnings.
const QString kZeroSubTotal = QStringLiteral("blue:Sub Total||0||0||0|0|0|0");

}  // namespace

class TestGeneralAccounts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    // type defaults to "[Both]" and paymode to "[All]". The values are pushed in the column order
    // that figures_data declares.
    static void addCase(const char* name, const QDate& from, const QDate& to, View view,
                        const QStringList& rows, const char* type = "[Both]",
                        const char* paymode = "[All]") {
        QTest::newRow(name) << from << to << view << QString::fromLatin1(type)
                            << QString::fromLatin1(paymode) << rows;
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
    }
    // Every test must end with no error dialog shown by the shared shop.
    void cleanup() { QCOMPARE(m_shop->errors().shown, QStringList()); }

    // The figures below rest on the stored earnings and balances of the
    // fixture; they must be what the rows themselves give.
    void fixtureKeepsEarningsAsItsRowsGive() {
        // Each line's Earnings must be Rent_Received plus, once returned, Booking_Deposit minus
        // Return_Refund. Its balance collected must be Rent_Demand - Rent_Discount -
        // Rent_Received. For example, 300 received with a 0 deposit and a -100 refund gives 400.
        Database& year = m_shop->context().yearDb();
        QCOMPARE(year.scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM Dress_OBR_Details WHERE Earnings <> "
                                 "Rent_Received + CASE WHEN IsReturned = 1 THEN Booking_Deposit - "
                                 "Return_Refund ELSE 0 END OR Return_Balance_Collected <> "
                                 "Rent_Demand - Rent_Discount - Rent_Received"))
                     .toInt(),
                 0);
        // Each order's Total_Earnings must equal the sum of its lines' earnings.
        QCOMPARE(
            year.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order O WHERE Total_Earnings <> "
                                       "(SELECT SUM(Earnings) FROM Dress_OBR_Details D WHERE "
                                       "D.ParentID = O.ID)"))
                .toInt(),
            0);
        // Each return's Total_Balance_Collected must equal the sum of its order's lines.
        QCOMPARE(year.scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM Dress_Return R WHERE "
                                 "Total_Balance_Collected <> (SELECT SUM(Return_Balance_Collected) "
                                 "FROM Dress_OBR_Details D WHERE D.ParentID = R.OrderID)"))
                     .toInt(),
                 0);
        // The fixture holds 21 lines.
        QCOMPARE(year.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details")).toInt(), 21);
    }

    // All ten columns are 1200 twips wide. Captions break with \r\n, and the shown caption joins
    // the two parts with a space.
    void columns() {
        GeneralAccountsFilter filter;
        filter.from = day(6, 1);
        filter.to = day(6, 30);
        const ReportTable table = generalAccounts(m_shop->context(), filter);
        QStringList captions;
        for (const ReportColumn& c : table.columns) {
            captions << c.caption;
            QCOMPARE(c.widthTwips, 1200);
        }
        QCOMPARE(captions,
                 (QStringList{
                     QStringLiteral("Date"), QStringLiteral("Order\r\nOrder No.s"),
                     QStringLiteral("Rent\r\nReceived"), QStringLiteral("Booking\r\nOrder No.s"),
                     QStringLiteral("Deposit\r\nCollected"), QStringLiteral("Return\r\nOrder No.s"),
                     QStringLiteral("Charges"), QStringLiteral("Balance\r\nCollected"),
                     QStringLiteral("Refund"), QStringLiteral("Earnings")}));
        QCOMPARE(test::shownCaptions(table).at(2), QStringLiteral("Rent Received"));
    }

    void figures_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("paymode");
        QTest::addColumn<QStringList>("rows");

        // Each type has a row for each paymode holding something, then its Sub Total. [Both] adds
        // the types together; for Cash, rent 1700+400=2100, charges 100+300=400 and refund
        // 2400+(-800)=1600.
        const QStringList juneOverall = {
            kDressLabel,
            QStringLiteral("black:Cash||1700||1000||100|0|2400|2500"),
            QStringLiteral("black:UPI||2100||2000||0|0|0|2100"),
            QStringLiteral("black:Card||0||4500||200|500|1300|0"),
            QStringLiteral("blue:Sub Total||3800||7500||300|500|3700|4600"),
            kSeparator,
            kJewelleryLabel,
            QStringLiteral("black:Cash||400||1300||300|1000|-800|400"),
            QStringLiteral("black:UPI||1500||0||0|0|0|2800"),
            QStringLiteral("black:Card||200||0||0|0|0|200"),
            QStringLiteral("blue:Sub Total||2100||1300||300|1000|-800|3400"),
            kSeparator,
            kBothLabel,
            QStringLiteral("black:Cash||2100||2300||400|1000|1600|2900"),
            QStringLiteral("black:UPI||3600||2000||0|0|0|4900"),
            QStringLiteral("black:Card||200||4500||200|500|1300|200"),
            QStringLiteral("blue:Grand Total||5900||8800||600|1500|2900|8000")};
        addCase("overall, June: every paymode holds something", day(6, 1), day(6, 30),
                View::OverallSummary, juneOverall);
        // Overall ignores the type and paymode filters and gives the same rows as with neither
        // set.
        addCase("overall takes neither the type nor the paymode", day(6, 1), day(6, 30),
                View::OverallSummary, juneOverall, "Dress", "UPI");
        // Rows holding only zeros are dropped. The dress Cash row stays for its 1000 refund alone,
        // and [Both] Cash refund is 1000+(-800)=200.
        addCase("overall, 10 to 12 June: Card rows and the jewellery UPI row go", day(6, 10),
                day(6, 12), View::OverallSummary,
                {kDressLabel, QStringLiteral("black:Cash||0||0||0|0|1000|0"),
                 QStringLiteral("black:UPI||1300||0||0|0|0|1300"),
                 QStringLiteral("blue:Sub Total||1300||0||0|0|1000|1300"), kSeparator,
                 kJewelleryLabel, QStringLiteral("black:Cash||0||0||300|1000|-800|0"),
                 QStringLiteral("blue:Sub Total||0||0||300|1000|-800|0"), kSeparator, kBothLabel,
                 QStringLiteral("black:Cash||0||0||300|1000|200|0"),
                 QStringLiteral("black:UPI||1300||0||0|0|0|1300"),
                 QStringLiteral("blue:Grand Total||1300||0||300|1000|200|1300")});
        addCase("overall, 14 to 18 June: Card stays for dress and both, not for jewellery",
                day(6, 14), day(6, 18), View::OverallSummary,
                {kDressLabel, QStringLiteral("black:Cash||0||0||100|0|1400|0"),
                 QStringLiteral("black:Card||0||4500||0|0|0|0"),
                 QStringLiteral("blue:Sub Total||0||4500||100|0|1400|0"), kSeparator,
                 kJewelleryLabel, QStringLiteral("black:Cash||0||800||0|0|0|0"),
                 QStringLiteral("blue:Sub Total||0||800||0|0|0|0"), kSeparator, kBothLabel,
                 QStringLiteral("black:Cash||0||800||100|0|1400|0"),
                 QStringLiteral("black:Card||0||4500||0|0|0|0"),
                 QStringLiteral("blue:Grand Total||0||5300||100|0|1400|0")});
        // With nothing but Card here, Card rows appear for Dress and [Both] but not under
        // Jewellery.
        addCase("overall, July: Null order and booking paymodes are cash", day(7, 1), day(7, 31),
                View::OverallSummary,
                {kDressLabel, QStringLiteral("black:Cash||1100||1000||0|0|0|1100"),
                 QStringLiteral("black:UPI||0||0||0|0|1000|0"),
                 QStringLiteral("blue:Sub Total||1100||1000||0|0|1000|1100"), kSeparator,
                 kJewelleryLabel, kZeroSubTotal, kSeparator, kBothLabel,
                 QStringLiteral("black:Cash||1100||1000||0|0|0|1100"),
                 QStringLiteral("black:UPI||0||0||0|0|1000|0"),
                 QStringLiteral("blue:Grand Total||1100||1000||0|0|1000|1100")});
        // When nothing matches, the labels, separators, both Sub Totals and the Grand Total stay,
        // all at zero.
        const QStringList emptyOverall = {
            kDressLabel,   kZeroSubTotal,
            kSeparator,    kJewelleryLabel,
            kZeroSubTotal, kSeparator,
            kBothLabel,    QStringLiteral("blue:Grand Total||0||0||0|0|0|0")};
        addCase("overall, August: nothing but the labels and totals", day(8, 1), day(8, 31),
                View::OverallSummary, emptyOverall);
        // From after To gives no error and the same rows as an empty month.
        addCase("overall, From after To", day(6, 30), day(6, 1), View::OverallSummary,
                emptyOverall);

        // Detailed gives a dd-MM-yyyy row for each active day, joining the day's numbers with ",
        // ". A dated row shows zero amounts as 0, while the Total row shows them empty. The June
        // Total equals the overall Grand Total.
        addCase("detailed, June", day(6, 1), day(6, 30), View::Detailed,
                {QStringLiteral("black:03-06-2024|1, 2|1700||0||0|0|0|3700"),
                 QStringLiteral("black:05-06-2024|3, 4|900|1|2000||0|0|0|900"),
                 QStringLiteral("black:07-06-2024|5, 6|2000|2, 4|1500||0|0|0|2100"),
                 QStringLiteral("black:09-06-2024|7|0||0|1|200|500|1300|0"),
                 QStringLiteral("black:10-06-2024|9|1300||0|2|0|0|1000|1300"),
                 QStringLiteral("black:12-06-2024||0||0|2|300|1000|-800|0"),
                 QStringLiteral("black:14-06-2024||0|5|2000||0|0|0|0"),
                 QStringLiteral("black:16-06-2024||0||0|5|100|0|1400|0"),
                 QStringLiteral("black:18-06-2024||0|6, 9|3300||0|0|0|0"),
                 QStringLiteral("blue:Total||5900||8800||600|1500|2900|8000")});
        // Dress only: 07-06 lists order 5 alone and the jewellery-only 12-06 row goes. The Total
        // equals the Dress Sub Total.
        addCase("detailed, June, dress only", day(6, 1), day(6, 30), View::Detailed,
                {QStringLiteral("black:03-06-2024|1, 2|1200||0||0|0|0|1900"),
                 QStringLiteral("black:05-06-2024|3, 4|300|1|2000||0|0|0|300"),
                 QStringLiteral("black:07-06-2024|5|1000|2, 4|1000||0|0|0|1100"),
                 QStringLiteral("black:09-06-2024|7|0||0|1|200|500|1300|0"),
                 QStringLiteral("black:10-06-2024|9|1300||0|2|0|0|1000|1300"),
                 QStringLiteral("black:14-06-2024||0|5|2000||0|0|0|0"),
                 QStringLiteral("black:16-06-2024||0||0|5|100|0|1400|0"),
                 QStringLiteral("black:18-06-2024||0|9|2500||0|0|0|0"),
                 QStringLiteral("blue:Total||3800||7500||300|500|3700|4600")},
                "Dress");
        // The order-number lists follow the type, never the paymode.
        addCase("detailed, June, cash takes empty and Null paymodes", day(6, 1), day(6, 30),
                View::Detailed,
                {QStringLiteral("black:03-06-2024|1, 2|400||0||0|0|0|1100"),
                 QStringLiteral("black:05-06-2024|3, 4|700|1|0||0|0|0|700"),
                 QStringLiteral("black:07-06-2024|5, 6|1000|2, 4|1500||0|0|0|1100"),
                 QStringLiteral("black:10-06-2024|9|0||0|2|0|0|1000|0"),
                 QStringLiteral("black:12-06-2024||0||0|2|300|1000|-800|0"),
                 QStringLiteral("black:16-06-2024||0||0|5|100|0|1400|0"),
                 QStringLiteral("black:18-06-2024||0|6, 9|800||0|0|0|0"),
                 QStringLiteral("blue:Total||2100||2300||400|1000|1600|2900")},
                "[Both]", "Cash");
        // The Total matches the Jewellery UPI overall row. Its zero deposit, charges, balance and
        // refund show empty.
        addCase("detailed, June, jewellery by UPI: a zero total shows empty", day(6, 1), day(6, 30),
                View::Detailed,
                {QStringLiteral("black:03-06-2024|2|500||0||0|0|0|1800"),
                 QStringLiteral("black:07-06-2024|6|1000|2|0||0|0|0|1000"),
                 QStringLiteral("blue:Total||1500|||||||2800")},
                "Jewellery", "UPI");
        // July's order 8 and booking 8 come through the Cash filter.
        addCase("detailed, July, cash", day(7, 1), day(7, 31), View::Detailed,
                {QStringLiteral("black:02-07-2024|8|1100||0||0|0|0|1100"),
                 QStringLiteral("black:05-07-2024||0|8|1000||0|0|0|0"),
                 QStringLiteral("blue:Total||1100||1000|||||1100")},
                "[Both]", "Cash");
        // A single day keeps its dated row, the total under it.
        addCase("detailed, one day keeps its date", day(6, 9), day(6, 9), View::Detailed,
                {QStringLiteral("black:09-06-2024|7|0||0|1|200|500|1300|0"),
                 QStringLiteral("blue:Total||||||200|500|1300|")});
        // Only 12 June has activity, so 11 and 13 June get no rows.
        addCase("detailed, one active day in the range", day(6, 11), day(6, 13), View::Detailed,
                {QStringLiteral("black:12-06-2024||0||0|2|300|1000|-800|0"),
                 QStringLiteral("blue:Total||||||300|1000|-800|")});
        // The single row is the 08-07 return's 1000 refund, the same as the July Dress UPI refund.
        addCase("detailed, July, UPI: only the return", day(7, 1), day(7, 31), View::Detailed,
                {QStringLiteral("black:08-07-2024||0||0|8|0|0|1000|0"),
                 QStringLiteral("blue:Total||||||||1000|")},
                "[Both]", "UPI");
        // With no active day, there is no Total row either.
        addCase("detailed, August: no rows", day(8, 1), day(8, 31), View::Detailed, {});
        addCase("detailed, From after To: no rows", day(6, 30), day(6, 1), View::Detailed, {});

        // Summarised gives a single Total row, with zeros shown as 0.
        addCase("summarised, June", day(6, 1), day(6, 30), View::Summarised,
                {QStringLiteral("blue:Total||5900||8800||600|1500|2900|8000")});
        // All activity falls in June and July. For example, rent 5900+1100=7000, deposit
        // 8800+1000=9800, refund 2900+1000=3900 and earnings 8000+1100=9100.
        addCase("summarised, the year", day(4, 1), day(3, 31, 2025), View::Summarised,
                {QStringLiteral("blue:Total||7000||9800||600|1500|3900|9100")});
        // Cash for the year: rent 2100+1100=3200, deposit 2300+1000=3300 and earnings
        // 2900+1100=4000; July adds no cash refund.
        addCase("summarised, the year in cash", day(4, 1), day(3, 31, 2025), View::Summarised,
                {QStringLiteral("blue:Total||3200||3300||400|1000|1600|4000")}, "[Both]", "Cash");
        addCase("summarised, June, jewellery by UPI", day(6, 1), day(6, 30), View::Summarised,
                {QStringLiteral("blue:Total||1500||0||0|0|0|2800")}, "Jewellery", "UPI");
        // Equals the Dress Card row of the June overall.
        addCase("summarised, June, dress by card", day(6, 1), day(6, 30), View::Summarised,
                {QStringLiteral("blue:Total||0||4500||200|500|1300|0")}, "Dress", "Card");
        addCase("summarised, nothing matches", day(8, 1), day(8, 31), View::Summarised,
                {QStringLiteral("blue:Total||0||0||0|0|0|0")});
        addCase("summarised, From after To", day(6, 30), day(6, 1), View::Summarised,
                {QStringLiteral("blue:Total||0||0||0|0|0|0")});
    }
    void figures() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(View, view);
        QFETCH(QString, type);
        QFETCH(QString, paymode);
        QFETCH(QStringList, rows);
        // A mistyped expected row fails here with its own text rather than as a bare mismatch.
        for (const QString& r : rows)
            QVERIFY2(r.count(QLatin1Char('|')) == 9, qPrintable(QStringLiteral("bad case: ") + r));

        GeneralAccountsFilter filter;
        filter.from = from;
        filter.to = to;
        filter.view = view;
        filter.type = type;
        filter.paymode = paymode;
        const ReportTable table = generalAccounts(m_shop->context(), filter);
        // The report must come back complete with all ten columns before its rows are compared.
        QVERIFY(table.complete);
        QCOMPARE(table.columns.size(), 10);
        QCOMPARE(test::reportRows(table), rows);
    }

    // A refund below zero with nothing else on its day (an old return whose
    // deposit had been kept whole) still holds something.
    void overallKeepsARowHoldingOnlyANegativeAmount() {
        // A shop of its own keeps these extra rows out of the shared fixture that the other tests
        // read.
        TestShop shop;
        test::fillReportFixture(shop);
        Database& year = shop.context().yearDb();
        test::addFixtureOrder(year, 1, 12, QStringLiteral("2024-08-12"), QStringLiteral("Hema"),
                              QStringLiteral("9000000012"), QString(), QStringLiteral("Kochi"),
                              QStringLiteral("Card"), 400);
        test::addFixtureBooking(year, 1, 9, QStringLiteral("2024-08-14"), 12,
                                QStringLiteral("Card"), 0);
        test::addFixtureReturn(year, 1, 7, QStringLiteral("2024-08-20"), 12, QStringLiteral("UPI"),
                               0, -100, 0);
        test::FixtureLine line;
        line.order = 12;
        line.orderDate = QStringLiteral("2024-08-12");
        line.item = 7;
        line.bookingDate = QStringLiteral("2024-08-14");
        line.returnDate = QStringLiteral("2024-08-18");
        line.rent = 300;
        line.received = 300;
        line.booked = 1;
        line.bookingId = 9;
        line.bookingEntry = QStringLiteral("2024-08-14");
        line.returned = 1;
        line.returnId = 7;
        line.returnEntry = QStringLiteral("2024-08-20");
        line.refund = -100;
        line.earnings = 400;  // 300 + 0 - (-100)
        test::addFixtureLine(year, line);

        // Only 20 August is asked for, so only the return's -100 refund falls in range, under
        // Jewellery UPI.
        GeneralAccountsFilter filter;
        filter.from = day(8, 20);
        filter.to = day(8, 20);
        const QString upi = QStringLiteral("black:UPI||0||0||0|0|-100|0");
        QCOMPARE(
            test::reportRows(generalAccounts(shop.context(), filter)),
            (QStringList{kDressLabel, kZeroSubTotal, kSeparator, kJewelleryLabel, upi,
                         QStringLiteral("blue:Sub Total||0||0||0|0|-100|0"), kSeparator, kBothLabel,
                         upi, QStringLiteral("blue:Grand Total||0||0||0|0|-100|0")}));
        // This shop is not the one cleanup checks, so its errors are checked here.
        QCOMPARE(shop.errors().shown, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGeneralAccounts)
#include "tst_general_accounts.moc"
