// One item's history and the list of all items, over the hand-made fixture
// year whose rows are listed in tests/support/report_fixture.cpp; the figures
// below are worked out from those rows by hand.
#include "reports/all_items.h"
#include "reports/item_history.h"

#include "core/context.h"
#include "store/database.h"

#include "support/report_fixture.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) out << QString::fromUtf8(item);
    return out;
}

// A row as "colour|cell|cell|..." over the shown columns.
QStringList shownRows(const ReportTable& table) {
    QStringList out;
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList cells;
        cells << QString::number(table.rows.at(r).color, 16);
        for (int c = 0; c < table.columns.size(); ++c) {
            if (!table.columns.at(c).hidden()) cells << table.cell(r, c).text;
        }
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace

class TestItemReports : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
    }
    void cleanup() { QCOMPARE(m_shop->errors().shown, QStringList()); }

    void history_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("earnings");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("bookings");
        // Two lines back (blue), one still out ("-" for its return), one waiting.
        QTest::newRow("12: back, out and waiting")
            << qint64(12) << QStringLiteral("4") << QStringLiteral("3000") << true
            << list({"ff|1|03-06-2024|Ravi Kumar|05-06-2024|09-06-2024|05-06-2024|"
                     "09-06-2024|1100",
                     "ff|5|07-06-2024|Anil Menon|14-06-2024|16-06-2024|14-06-2024|"
                     "16-06-2024|1100",
                     "0|9|10-06-2024|ravi shankar|18-06-2024|20-06-2024|18-06-2024|-|500"})
            << list({"0|8|02-07-2024|Deepa|10-07-2024|12-07-2024"});
        // Out and earning nothing yet; its cancelled line counts but never waits.
        QTest::newRow("30: no earnings, a cancelled line")
            << qint64(30) << "2"
            << "" << false
            << list({"0|5|07-06-2024|Anil Menon|14-06-2024|16-06-2024|14-06-2024|-|-"}) << list({});
        // Flagged, but the file is gone: no photo. Its only line waits (a Null
        // cancelled flag is not cancelled).
        QTest::newRow("120: photo missing, all waiting")
            << qint64(120) << "1"
            << "" << false << list({}) << list({"0|3|05-06-2024|Samir Das|12-06-2024|14-06-2024"});
        // Both lines handed over at once on one Booking, one back.
        QTest::newRow("15: cancelled line counted, not listed")
            << qint64(15) << QStringLiteral("3") << QStringLiteral("1600") << false
            << list({"ff|2|03-06-2024|Rani Thomas|07-06-2024|10-06-2024|07-06-2024|"
                     "10-06-2024|800",
                     "0|9|10-06-2024|ravi shankar|18-06-2024|22-06-2024|18-06-2024|-|800"})
            << list({});
    }
    void history() {
        QFETCH(qint64, code);
        QFETCH(QString, count);
        QFETCH(QString, earnings);
        QFETCH(bool, photo);
        QFETCH(QStringList, history);
        QFETCH(QStringList, bookings);
        const ItemHistory h = itemHistory(m_shop->context(), code);
        QVERIFY(h.itemId > 0);
        QCOMPARE(h.orderCountText(), count);
        QCOMPARE(h.earningsText(), earnings);
        QCOMPARE(!h.photo.isEmpty(), photo);
        QCOMPARE(shownRows(h.history), history);
        QCOMPARE(shownRows(h.bookings), bookings);
    }

    void unknownCodes_data() {
        QTest::addColumn<qint64>("code");
        QTest::newRow("none") << qint64(99);
        QTest::newRow("zero") << qint64(0);
    }
    // Code 99 is no item; the other profile's items answer to no code here.
    void unknownCodes() {
        QFETCH(qint64, code);
        const ItemHistory h = itemHistory(m_shop->context(), code);
        QCOMPARE(h.itemId, 0);
        QVERIFY(h.complete);
    }

    // Every dress of the file in code order (the other profile's code 12 too,
    // with nothing of its own counted), the total under Measurments.
    void allDresses() {
        Database& year = m_shop->context().yearDb();
        year.exec(QStringLiteral("UPDATE Master SET Status = 'Booked' WHERE ID = 2"));
        // On 1 June no next booking has passed yet.
        const ReportTable t =
            allItems(m_shop->context(), AllItemsFilter{QStringLiteral("Dress"), QDate(2024, 6, 1)});
        year.exec(QStringLiteral("UPDATE Master SET Status = 'Available' WHERE ID = 2"));
        QCOMPARE(shownRows(t), (list({"0|12||4|-|10-07-2024|Waist 30|3000", "0|12||0|-|||0",
                                      "0|15||3|Booked|||1600", "0|21||2|-|07-06-2024|Chest 40|1100",
                                      "0|30||2|-|||0", "0|120||1|-|12-06-2024|Bust 34|0",
                                      "0|||0|-||Total|5700"})));
        // Booked shows red in its own cell; the photo flag is the current
        // profile's only, and a flagged photo names its file, present or not.
        QCOMPARE(t.cell(2, all_items::kStatus).color, qint64(rgb::kRed));
        QCOMPARE(t.cell(0, all_items::kStatus).color, qint64(-1));
        const QList<int> flags{t.rows[0].itemData, t.rows[1].itemData, t.rows[5].itemData};
        QCOMPARE(flags, (QList<int>{1, 0, 1}));
        QVERIFY(!t.cell(5, all_items::kPic).picture.isEmpty());
    }

    // An item waiting on several orders shows its earliest day, with the
    // measurements of that line, whatever order holds it; a cancelled line
    // never waits.
    void nextBookingIsTheEarliestWaitingLine() {
        Database& year = m_shop->context().yearDb();
        Transaction undo(year);
        const auto waiting = [](qint64 order, int slNo, const char* measurement, const char* day,
                                const char* back) {
            test::FixtureLine l;
            l.order = order;
            l.orderDate = QStringLiteral("2024-06-10");
            l.slNo = slNo;
            l.item = 8;  // Dress 30
            l.measurement = QString::fromUtf8(measurement);
            l.bookingDate = QString::fromUtf8(day);
            l.returnDate = QString::fromUtf8(back);
            return l;
        };
        test::FixtureLine cancelled = waiting(9, 3, "Cancelled", "2024-07-20", "2024-07-22");
        cancelled.cancelled = 1;
        test::addFixtureLine(year, waiting(6, 3, "Later", "2024-08-20", "2024-08-22"));
        test::addFixtureLine(year, cancelled);
        test::addFixtureLine(year, waiting(9, 4, "Earlier", "2024-08-01", "2024-08-03"));
        const ReportTable t =
            allItems(m_shop->context(), AllItemsFilter{QStringLiteral("Dress"), QDate(2024, 6, 1)});
        QCOMPARE(shownRows(t).value(4), QStringLiteral("0|30||5|-|01-08-2024|Earlier|0"));
    }

    void nextBookingThatHasPassed_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("nextBookings");  // of codes 12, 21 and 120
        QTest::newRow("none passed")
            << QDate(2024, 6, 7) << list({"10-07-2024", "07-06-2024", "12-06-2024"});
        QTest::newRow("the day after one")
            << QDate(2024, 6, 8) << list({"10-07-2024", "07-06-2024 (overdue)", "12-06-2024"});
        QTest::newRow("on the day of another")
            << QDate(2024, 6, 12) << list({"10-07-2024", "07-06-2024 (overdue)", "12-06-2024"});
        QTest::newRow("all passed")
            << QDate(2024, 7, 11)
            << list({"10-07-2024 (overdue)", "07-06-2024 (overdue)", "12-06-2024 (overdue)"});
    }
    // A next booking before today is overdue: red, with the mark after its
    // date, and still a date for a workbook; the caption stays.
    void nextBookingThatHasPassed() {
        QFETCH(QDate, today);
        QFETCH(QStringList, nextBookings);
        const ReportTable t =
            allItems(m_shop->context(), AllItemsFilter{QStringLiteral("Dress"), today});
        QCOMPARE(t.columns[all_items::kNextBooking].caption, QStringLiteral("Next\r\nBooking"));
        const int rows[] = {0, 3, 5};  // codes 12, 21 and 120 of this profile
        for (int i = 0; i < 3; ++i) {
            const ReportCell& cell = t.cell(rows[i], all_items::kNextBooking);
            QCOMPARE(cell.text, nextBookings[i]);
            QCOMPARE(cell.kind, ReportCellKind::Date);
            QVERIFY(cell.date.isValid());
            const bool overdue = cell.date < today;
            QCOMPARE(cell.text.endsWith(QStringLiteral(" (overdue)")), overdue);
            QCOMPARE(cell.color, overdue ? qint64(rgb::kRed) : qint64(-1));
        }
        // No next booking, nothing to mark.
        QCOMPARE(t.cell(2, all_items::kNextBooking).text, QString());
    }
};

QTEST_GUILESS_MAIN(TestItemReports)
#include "tst_item_reports.moc"
