// The items due for hand-over or return, over the hand-made fixture year
// (tests/support/report_fixture.cpp).
#include "alerts/alerts_report.h"

#include "support/report_fixture.h"
#include "support/test_shop.h"

#include "masters/photo_store.h"

#include <QFileInfo>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// The rows the fixture can give, by its item row names.
const QString kF =
    QStringLiteral("black:4|07/06/2024|Sam_Rao|9000000004|05/06/2024|21||Chest 40|Kochi");
// The expected rows, one per order line, each as its colour, a colon and nine cells split by "|":
// order number, due date, customer, mobile, order date, code, picture marker, measurement and
// place. The letters follow the fixture's rows: kF is order 4, kD order 3, kJ and kK order 6, kP
// order 8, kS and kT order 9. All start black, as a row due on the very day asked about reads.
const QString kD =
    QStringLiteral("black:3|12/06/2024|Samir Das|9447100003|05/06/2024|120||Bust 34|Thrissur");
const QString kJ = QStringLiteral(
    "black:6|20/06/2024|Beena \"Bee\", Joseph|9000000006|07/06/2024|5001|[pic:5_1.jpg]||Kottayam");
const QString kP = QStringLiteral(
    "black:8|10/07/2024|Deepa|9000000008|02/07/2024|12|[pic:1_1.jpg]|Waist 30|Kochi");
const QString kS = QStringLiteral(
    "black:9|20/06/2024|ravi shankar|9876500009|10/06/2024|12|[pic:1_1.jpg]|Waist 28, Length "
    "40|Aluva");
const QString kK = QStringLiteral(
    "black:6|22/06/2024|Beena \"Bee\", Joseph|9000000006|07/06/2024|5012||Neck 14|Kottayam");
const QString kT =
    QStringLiteral("black:9|22/06/2024|ravi shankar|9876500009|10/06/2024|15||Hip 38\"|Aluva");

// The row as it reads when its due day is before the day asked about: red,
// its due date marked.
QString late(const QString& row) {
    // Everything after the first colon is the nine cells, so the colour prefix is dropped;
    // cells[1] is the due date. For kF the result is "red:4|07/06/2024" with the mark after the
    // date, the other cells unchanged.
    QStringList cells = row.mid(row.indexOf(u':') + 1).split(u'|');
    cells[1] += kOverdueMark;
    return QStringLiteral("red:") + cells.join(u'|');
}

}  // namespace

class TestAlertsReport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    // One data row for rows(). The type, search field and search text default to both item types,
    // the code field and no search, so most cases differ only in the day, the alert type and the
    // rows expected.
    static void addCase(const char* name, const QDate& date, const QString& alertType,
                        const QStringList& rows, const char* type = "[Both]",
                        const char* searchOn = "Dress Code", const char* search = "") {
        QTest::newRow(name) << date << QString::fromLatin1(type) << alertType
                            << QString::fromLatin1(searchOn) << QString::fromUtf8(search) << rows;
    }

  private slots:
    // One shop, filled once, serves every test that uses m_shop; those tests only ask it for
    // reports, so its rows stay as the fixture made them.
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
    }
    // After each test no error report may have reached the operator, even where the rows compared
    // equal.
    void cleanup() { QCOMPARE(m_shop->errors().shown, QStringList()); }

    void columns_data() {
        QTest::addColumn<QString>("alertType");
        QTest::addColumn<QString>("dateCaption");
        QTest::newRow("booking") << kAlertBooking << QStringLiteral("Booking\r\nDate");
        QTest::newRow("return") << kAlertReturn << QStringLiteral("Return\r\nDate");
    }
    void columns() {
        QFETCH(QString, alertType);
        QFETCH(QString, dateCaption);
        // The caption for the alert type must be the one the report gives its second column.
        QCOMPARE(alertDateCaption(alertType), dateCaption);
        AlertsFilter filter;
        filter.date = QDate(2024, 6, 30);
        filter.alertType = alertType;
        const ReportTable table = alertsReport(m_shop->context(), filter);
        QStringList captions;
        QList<int> widths;
        for (const ReportColumn& c : table.columns) {
            captions << c.caption;
            widths << c.widthTwips;
        }
        // Ten captions, though each expected row in rows() holds nine cells: Dress ID has width 0
        // below and no cell in those rows.
        QCOMPARE(captions, (QStringList{QStringLiteral("Order\r\nNo."), dateCaption,
                                        QStringLiteral("Customer"), QStringLiteral("Mobile No."),
                                        QStringLiteral("Order\r\nDate"), QStringLiteral("Dress ID"),
                                        QStringLiteral("Dress Code"), QStringLiteral("Pic"),
                                        QStringLiteral("Measurment"), QStringLiteral("Place")}));
        // The due date has room for its overdue mark.
        QCOMPARE(widths, (QList<int>{1000, 1900, 1500, 1200, 1200, 0, 900, 900, 1200, 1200}));
    }

    // Each case gives the day asked about, the type, the alert type, the search field and text,
    // and the rows expected in order; late() turns a fixture row into its overdue form.
    void rows_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("alertType");
        QTest::addColumn<QString>("searchOn");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        const QDate june30(2024, 6, 30);
        const QDate july15(2024, 7, 15);
        const QString& booking = kAlertBooking;
        const QString& ret = kAlertReturn;

        // The day's own rows first, then the overdue ones, the latest first.
        addCase("bookings due by 30 June", june30, booking, {late(kJ), late(kD), late(kF)});
        // kP, due 10 July, heads the overdue rows as the latest due date before 15 July.
        addCase("bookings due by 15 July", july15, booking,
                {late(kP), late(kJ), late(kD), late(kF)});
        // kJ is due on 20 June itself, so it stays black and unmarked ahead of the older dues.
        addCase("bookings due by 20 June: the day's row first", QDate(2024, 6, 20), booking,
                {kJ, late(kD), late(kF)});
        // Order 4's other item has IsBooked Null; order 10's item is another profile's.
        addCase("bookings due by 10 June: Null and other profile not listed", QDate(2024, 6, 10),
                booking, {late(kF)});
        // kF, due 7 June, is the earliest booking, so a day before it nothing is listed.
        addCase("no booking due by 6 June", QDate(2024, 6, 6), booking, {});
        // On the same day, by order.
        addCase("returns due by 30 June", june30, ret, {late(kK), late(kT), late(kS)});
        // Order 5's item is out with IsReturned Null; order 11's is another profile's.
        addCase("returns due by 19 June: Null and other profile not listed", QDate(2024, 6, 19),
                ret, {});
        // Only kS is due by 20 June; kK and kT are due on 22 June.
        addCase("returns due by 20 June", QDate(2024, 6, 20), ret, {kS});
        // kK (order 6) and kT (order 9) are due that day and come by order number, ahead of the
        // overdue kS.
        addCase("returns due by 22 June", QDate(2024, 6, 22), ret, {kK, kT, late(kS)});
        // The type narrows by item: kD and kF are dresses, kJ is jewellery; among returns kS and
        // kT are dresses, kK jewellery.
        addCase("bookings, dress", june30, booking, {late(kD), late(kF)}, "Dress");
        addCase("bookings, jewellery", june30, booking, {late(kJ)}, "Jewellery");
        addCase("returns, dress", june30, ret, {late(kT), late(kS)}, "Dress");
        addCase("returns, jewellery", june30, ret, {late(kK)}, "Jewellery");

        // Code 12 finds kP's 12 and not kD's 120: the code is matched whole, not as the start of a
        // longer code.
        addCase("bookings, code 12 but not 120", july15, booking, {late(kP)}, "[Both]",
                "Dress Code", "12");
        addCase("returns, code 12", june30, ret, {late(kS)}, "[Both]", "Dress Code", "12");
        addCase("bookings, code 120", july15, booking, {late(kD)}, "[Both]", "Dress Code", "120");
        // The expected rows show "12a" answered as code 12, while "ab" finds no code at all.
        addCase("bookings, code 12 followed by letters", july15, booking, {late(kP)}, "[Both]",
                "Dress Code", "12a");
        addCase("bookings, code ab matches nothing", july15, booking, {}, "[Both]", "Dress Code",
                "ab");
        addCase("returns, code ab matches nothing", june30, ret, {}, "[Both]", "Dress Code", "ab");

        // An order number finds only that order's lines; orders 10 and 11 belong to another
        // profile and are never listed.
        addCase("bookings, order 4", june30, booking, {late(kF)}, "[Both]", "Order No.", "4");
        addCase("returns, order 9", june30, ret, {late(kT), late(kS)}, "[Both]", "Order No.", "9");
        addCase("bookings, another profile's order 10", june30, booking, {}, "[Both]", "Order No.",
                "10");
        addCase("returns, another profile's order 11", june30, ret, {}, "[Both]", "Order No.",
                "11");
        addCase("bookings, order x matches nothing", june30, booking, {}, "[Both]", "Order No.",
                "x");

        // A customer name matches from the start of the name and ignores case: "ra" and "RAVI"
        // find ravi shankar, while "Das" further down does not find Samir Das.
        addCase("returns, customer ra", june30, ret, {late(kT), late(kS)}, "[Both]",
                "Customer Name", "ra");
        addCase("returns, customer RAVI ignores case", june30, ret, {late(kT), late(kS)}, "[Both]",
                "Customer Name", "RAVI");
        addCase("bookings, customer ra: another profile's Ravi is not listed", june30, booking, {},
                "[Both]", "Customer Name", "ra");
        addCase("bookings, customer Sam", june30, booking, {late(kD), late(kF)}, "[Both]",
                "Customer Name", "Sam");
        // "_" and "%" match only themselves: "Sam_" finds Sam_Rao but not Samir Das, and "S%"
        // finds no one.
        addCase("bookings, customer Sam_ takes the underscore literally", june30, booking,
                {late(kF)}, "[Both]", "Customer Name", "Sam_");
        addCase("bookings, customer S% takes the percent literally", june30, booking, {}, "[Both]",
                "Customer Name", "S%");
        // A double quote and a comma in the text are matched as written.
        addCase("bookings, customer with a quote and a comma", june30, booking, {late(kJ)},
                "[Both]", "Customer Name", "Beena \"Bee\",");
        addCase("bookings, customer in the middle of the name", june30, booking, {}, "[Both]",
                "Customer Name", "Das");

        // kF's shown mobile is 9000000004, so "94471" reaching it means the search also looks at
        // an order's other number, which the row does not show.
        addCase("bookings, mobile on either number", june30, booking, {late(kD), late(kF)},
                "[Both]", "Mobile No.", "94471");
        addCase("returns, mobile: another profile's number not listed", june30, ret, {}, "[Both]",
                "Mobile No.", "94471");
        addCase("returns, mobile", june30, ret, {late(kK)}, "[Both]", "Mobile No.", "9000000006");

        // An alert type other than the two known ones gives an empty report, not an error.
        addCase("an unknown alert type lists nothing", june30, QStringLiteral("Dress Other"), {});
    }
    void rows() {
        QFETCH(QDate, date);
        QFETCH(QString, type);
        QFETCH(QString, alertType);
        QFETCH(QString, searchOn);
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        // Checks the cases themselves: each expected row must hold nine cells, so a mistyped row
        // fails here and not as a puzzling mismatch.
        for (const QString& r : rows)
            QVERIFY2(r.count(QLatin1Char('|')) == 8, qPrintable(QStringLiteral("bad case: ") + r));

        AlertsFilter filter;
        filter.date = date;
        filter.type = type;
        filter.alertType = alertType;
        filter.searchOn = searchOn;
        filter.searchText = search;
        const ReportTable table = alertsReport(m_shop->context(), filter);
        // The report must say it is complete before its rows are compared.
        QVERIFY(table.complete);
        QCOMPARE(test::reportRows(table), rows);
    }

    void todayFirstThenOverdue_data() {
        QTest::addColumn<QString>("alertType");
        QTest::newRow("bookings") << kAlertBooking;
        QTest::newRow("returns") << kAlertReturn;
    }
    // Items due today, yesterday and a week ago, entered oldest order first:
    // today's comes first, plain; the other two follow, the latest first, red
    // and marked, their cells still dates for a workbook.
    void todayFirstThenOverdue() {
        QFETCH(QString, alertType);
        // For returns each item is already out (IsBooked 1) and due back on due[i], handed over
        // three days before; for bookings it is due out on due[i] and back three days later.
        const bool returns = alertType == kAlertReturn;
        const QDate today(2024, 6, 10);
        // A shop of its own, so the fixture's rows do not mix with these four.
        TestShop shop;
        Database& year = shop.context().yearDb();
        // Due on 3, 9, 10 and 11 June; the last is not due yet on 10 June and must be left out,
        // which leaves three rows.
        const QDate due[] = {today.addDays(-7), today.addDays(-1), today, today.addDays(1)};
        for (int i = 0; i < 4; ++i) {
            // Orders 21 to 24 carry due[0] to due[3], so an order number in a row tells which due
            // date it holds.
            const qint64 order = 21 + i;
            // Item IDs 1 to 4 with codes 101 to 104, one item per order.
            year.exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) "
                                     "VALUES (1, ?, 'Dress', ?, 'x')"),
                      {i + 1, 101 + i});
            year.exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, EntryDate, "
                                     "CustomerName) VALUES (1, ?, '2024-06-01', 'Ravi')"),
                      {order});
            // Each order gets one line, slot 1, neither returned nor cancelled.
            year.exec(
                QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, "
                               "DressID, Booking_Date, Return_Date, IsBooked, IsReturned, "
                               "IsCancelled) VALUES (1, ?, 1, ?, ?, ?, ?, 0, 0)"),
                {order, i + 1, returns ? due[i].addDays(-3) : due[i],
                 returns ? due[i] : due[i].addDays(3), returns ? 1 : 0});
        }
        AlertsFilter filter;
        filter.date = today;
        filter.alertType = alertType;
        const ReportTable table = alertsReport(shop.context(), filter);
        QVERIFY(table.complete);
        // The four dues give three rows: the one due tomorrow is not listed.
        QCOMPARE(table.rows.size(), 3);
        QStringList listed;
        // Each entry reads as colour name, order number and due-date text.
        for (int r = 0; r < 3; ++r) {
            listed << test::colourName(table.rows[r].color) + QLatin1Char(' ') +
                          table.cell(r, 0).text + QLatin1Char(' ') + table.cell(r, 1).text;
        }
        // Order 23, due today, comes first in black; 22 (yesterday) then 21 (a week ago), both red
        // and marked.
        QCOMPARE(listed, (QStringList{QStringLiteral("black 23 10/06/2024"),
                                      QStringLiteral("red 22 09/06/2024 (overdue)"),
                                      QStringLiteral("red 21 03/06/2024 (overdue)")}));
        // The mark is only in the text: each due cell stays a Date holding the true day, so row 0
        // holds due[2] (today) and row 2 holds due[0].
        for (int r = 0; r < 3; ++r) {
            const ReportCell& date = table.cell(r, 1);
            QCOMPARE(date.kind, ReportCellKind::Date);
            QCOMPARE(date.date, due[2 - r]);
        }
        // The mark reaches a file without colours; the captions stay.
        const QStringList csv = toCsv(table).split(u'\n');
        // In the CSV the header's line break becomes a space and the overdue mark stays in the
        // text, since a CSV file carries no colour: "22,09/06/2024 (overdue)".
        QCOMPARE(csv.at(0).section(u',', 1, 1),
                 returns ? QStringLiteral("Return Date") : QStringLiteral("Booking Date"));
        QCOMPARE(csv.at(1).section(u',', 0, 1), QStringLiteral("23,10/06/2024"));
        QCOMPARE(csv.at(2).section(u',', 0, 1), QStringLiteral("22,09/06/2024 (overdue)"));
        QCOMPARE(shop.errors().shown, QStringList());
    }

    // The photo cell shows the stored file only when the item's flag is set
    // and the file is there; the row keeps the flag for the viewer.
    void photoCellAndItem() {
        // The filter keeps its defaults apart from the day; the four rows come as items 1, 5, 3
        // and 4, latest due first.
        AlertsFilter filter;
        filter.date = QDate(2024, 7, 15);
        const ReportTable table = alertsReport(m_shop->context(), filter);
        QCOMPARE(table.rows.size(), 4);
        struct Expect {
            qint64 item;
            int marker;
            bool picture;
        };
        // Items 1 and 5 (both), 3 (flag, no file), 4 (file present, no flag).
        const Expect expected[] = {{1, 1, true}, {5, 1, true}, {3, 1, false}, {4, 0, false}};
        for (int r = 0; r < 4; ++r) {
            const ReportRow& row = table.rows.at(r);
            QCOMPARE(row.itemId, expected[r].item);
            // itemData is the photo flag, 1 or 0, whether or not the file exists: item 3 has the
            // flag but no file, item 4 the file but no flag.
            QCOMPARE(row.itemData, expected[r].marker);
            // Column 5 is the hidden Dress ID column, holding the item's ID as text.
            QCOMPARE(table.cell(r, 5).text, QString::number(expected[r].item));
            const ReportCell& pic = table.cell(r, 7);
            if (expected[r].picture) {
                QCOMPARE(pic.kind, ReportCellKind::Picture);
                // Compared as absolute paths, so two spellings of the same file count as equal.
                QCOMPARE(QFileInfo(pic.picture).absoluteFilePath(),
                         QFileInfo(itemPhotoPath(m_shop->context(), expected[r].item, 1))
                             .absoluteFilePath());
            } else {
                QCOMPARE(pic.kind, ReportCellKind::Text);
                QCOMPARE(pic.text, QString());
            }
        }
    }
};

// No window is shown here, so a GUI-less test application suffices.
QTEST_GUILESS_MAIN(TestAlertsReport)
#include "tst_alerts_report.moc"
