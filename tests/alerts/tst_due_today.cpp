/*
 * Tests the alert for bookings and returns that fall due, by inserting detail rows into the year
 * database's Dress_OBR_Details table, fixing the context clock and reading what the alert code
 * reports. Each data row becomes one line of a single order. The test compares the text
 * DueTodayMessage builds with the PendingAlertKind it leaves in the context. Is_Todays_Booking and
 * Is_Todays_Return are also called directly with a DueCount across several days. A renamed table
 * shows that a failed count gives no alert and one error report per count.
 */
#include "alerts/due_today.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Today in every case: Monday 10 June 2024.
const QDate kToday(2024, 6, 10);

// One detail row: profile, booking date, return date, IsBooked, IsReturned,
// IsCancelled (an invalid QVariant stores Null).
QVariant row(int profile, const char* booking, const char* returning, const QVariant& booked,
             const QVariant& returned, const QVariant& cancelled) {
    // Packs the six fields into one QVariantList inside a QVariant so a whole row fits one cell of
    // the data table; messageAndPendingKind unpacks it with toList and binds the fields in this
    // order.
    return QVariantList{
        profile,  QString::fromLatin1(booking), QString::fromLatin1(returning), booked, returned,
        cancelled};
}

// A default-constructed QVariant is invalid, so binding it stores SQL Null; the cases use it for
// IsCancelled, IsBooked and IsReturned.
const QVariant kNull;

}  // namespace

class TestDueToday : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    // Each case gives the rows, the full alert text and the kind DueTodayMessage must leave
    // behind; an empty text and an empty kind mean no alert at all.
    void messageAndPendingKind_data() {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");

        // A booking from tomorrow, a returned row and a return due tomorrow: none is due, so
        // neither a message nor a kind is produced.
        QTest::newRow("nothing due") << QVariantList{row(1, "2024-06-11", "2024-06-12", 0, 0, 0),
                                                     row(1, "2024-06-01", "2024-06-03", 1, 1, 0),
                                                     row(1, "2024-06-08", "2024-06-11", 1, 0, 0)}
                                     << QString() << QString();
        // Returns are rows with IsBooked 1 and IsReturned 0. The two due today include one with a
        // Null IsCancelled. The one due yesterday is overdue, and the one due tomorrow is left
        // out. With returns alone the kind is Dress Return.
        QTest::newRow("returns: two today, one overdue")
            << QVariantList{row(1, "2024-06-05", "2024-06-10", 1, 0, 0),
                            row(1, "2024-06-05", "2024-06-09", 1, 0, 0),
                            row(1, "2024-06-07", "2024-06-10", 1, 0, kNull),
                            row(1, "2024-06-09", "2024-06-11", 1, 0, 0)}
            << QStringLiteral("ALERTS LIST\r* Todays Return (2)\r* Overdue Return (1)")
            << QStringLiteral("Dress Return");
        // One row with IsBooked 0 and today's booking date. A header line is followed by one line
        // per non-zero count, and the lines are joined with a carriage return.
        QTest::newRow("only bookings") << QVariantList{row(1, "2024-06-10", "2024-06-12", 0, 0, 0)}
                                       << QStringLiteral("ALERTS LIST\r* Todays Booking (1)")
                                       << QStringLiteral("Dress Booking");
        // A row never handed over whose return date has passed is still a booking.
        QTest::newRow("both, bookings today and overdue")
            << QVariantList{row(1, "2024-06-10", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-01", "2024-06-05", 0, 0, 0),
                            row(1, "2024-06-03", "2024-06-10", 1, 0, 0)}
            << QStringLiteral(
                   "ALERTS LIST\r* Todays Booking (1)\r* Overdue Booking (1)\r* Todays Return (1)")
            << QStringLiteral("Dress Booking");
        // Today, yesterday and a week ago: only today's is "Todays".
        QTest::newRow("today, yesterday and a week ago, of both kinds")
            << QVariantList{row(1, "2024-06-10", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-09", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-03", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-01", "2024-06-10", 1, 0, 0),
                            row(1, "2024-06-01", "2024-06-09", 1, 0, 0),
                            row(1, "2024-06-01", "2024-06-03", 1, 0, 0)}
            << QStringLiteral(
                   "ALERTS LIST\r* Todays Booking (1)\r* Overdue Booking (2)\r* Todays Return "
                   "(1)\r* Overdue Return (2)")
            << QStringLiteral("Dress Booking");
        // No "Todays Booking" line appears when that count is zero; the kind is still Dress
        // Booking because an overdue booking is pending.
        QTest::newRow("yesterday's booking not handed over is overdue")
            << QVariantList{row(1, "2024-06-09", "2024-06-11", 0, 0, 0)}
            << QStringLiteral("ALERTS LIST\r* Overdue Booking (1)")
            << QStringLiteral("Dress Booking");
        // The window opens where today's work is, past a long overdue list.
        QTest::newRow("bookings only overdue, a return today")
            << QVariantList{row(1, "2024-05-01", "2024-05-03", 0, 0, 0),
                            row(1, "2024-06-02", "2024-06-04", 0, 0, 0),
                            row(1, "2024-06-05", "2024-06-10", 1, 0, 0)}
            << QStringLiteral("ALERTS LIST\r* Overdue Booking (2)\r* Todays Return (1)")
            << QStringLiteral("Dress Return");
        // With nothing due today on either side, the kind falls back to Dress Booking. Compare the
        // case above, where a return due today wins over overdue bookings.
        QTest::newRow("both only overdue")
            << QVariantList{row(1, "2024-06-08", "2024-06-09", 1, 0, 0),
                            row(1, "2024-06-02", "2024-06-04", 0, 0, 0)}
            << QStringLiteral("ALERTS LIST\r* Overdue Booking (1)\r* Overdue Return (1)")
            << QStringLiteral("Dress Booking");
        // Only the day part counts: a time late today is today, a second before midnight yesterday
        // is overdue, and midnight tomorrow is not yet due.
        QTest::newRow("a date stored with a time of day")
            << QVariantList{row(1, "2024-06-10 18:30:00", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-09 23:59:59", "2024-06-12", 0, 0, 0),
                            row(1, "2024-06-11 00:00:00", "2024-06-12", 0, 0, 0)}
            << QStringLiteral("ALERTS LIST\r* Todays Booking (1)\r* Overdue Booking (1)")
            << QStringLiteral("Dress Booking");
        // Cancelled rows of profile 1 are excluded whatever their other flags say, and rows of
        // profile 2 are excluded even when uncancelled.
        QTest::newRow("cancelled and other-profile rows never count")
            << QVariantList{row(1, "2024-06-10", "2024-06-12", 0, 0, 1),
                            row(1, "2024-06-01", "2024-06-10", 1, 0, 1),
                            row(1, "2024-06-01", "2024-06-03", 0, 0, 1),
                            row(2, "2024-06-10", "2024-06-12", 0, 0, 0),
                            row(2, "2024-06-01", "2024-06-10", 1, 0, 0),
                            row(2, "2024-06-01", "2024-06-03", 1, 0, 0)}
            << QString() << QString();
        // Null in IsCancelled is treated like 0, so the row still counts as a booking due today.
        QTest::newRow("Null cancelled counts as not cancelled")
            << QVariantList{row(1, "2024-06-10", "2024-06-12", 0, 0, kNull)}
            << QStringLiteral("ALERTS LIST\r* Todays Booking (1)")
            << QStringLiteral("Dress Booking");
        // Null IsBooked puts a row in neither group, and Null IsReturned keeps a booked row out of
        // the returns, so the message stays empty.
        QTest::newRow("Null IsBooked or IsReturned is not counted")
            << QVariantList{row(1, "2024-06-10", "2024-06-12", kNull, 0, 0),
                            row(1, "2024-06-01", "2024-06-10", 1, kNull, 0),
                            row(1, "2024-06-01", "2024-06-10", kNull, 0, 0)}
            << QString() << QString();
    }
    // Builds a fresh shop for each data row, inserts the rows, then checks the message, the kind,
    // the line separator and that no error was shown.
    void messageAndPendingKind() {
        QFETCH(QVariantList, rows);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        TestShop shop;
        Context& ctx = shop.context();
        // Numbers the rows 1, 2, 3… and uses the same number for SlNo and DressID, so each row is
        // a distinct line under ParentID 7.
        int slNo = 0;
        for (const QVariant& r : rows) {
            const QVariantList v = r.toList();
            ++slNo;
            // Every row of one order, so two items of an order count as two.
            ctx.yearDb().exec(
                QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, "
                               "DressID, Booking_Date, Return_Date, IsBooked, IsReturned, "
                               "IsCancelled) VALUES (?, 7, ?, ?, ?, ?, ?, ?, ?)"),
                {v[0], slNo, slNo, v[1], v[2], v[3], v[4], v[5]});
        }
        // A stale value is set first, which shows DueTodayMessage overwrites the kind on every
        // call, down to an empty string when nothing is due.
        ctx.PendingAlertKind = QStringLiteral("left from before");
        // Set after the inserts and before the call, so every case counts against the same day
        // whatever the real date is.
        ctx.clock.set(kToday);
        QCOMPARE(DueTodayMessage(ctx), message);
        QCOMPARE(ctx.PendingAlertKind, kind);
        // Lines are separated by a carriage return alone; a line feed anywhere fails the case.
        QVERIFY(!message.contains(QLatin1Char('\n')));
        QVERIFY(shop.errors().shown.isEmpty());
    }

    // Calls the two count functions directly. Each fills DueCount with today and overdue and
    // returns true only when the total is non-zero. Two bookings today plus one from a week
    // earlier give today 2 and overdue 1.
    void countsAreGivenBack() {
        TestShop shop;
        Context& ctx = shop.context();
        ctx.yearDb().exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, Booking_Date, "
            "Return_Date, IsBooked, IsReturned, IsCancelled) VALUES "
            "(1, 3, 1, 1, '2024-06-10', '2024-06-12', 0, 0, 0), "
            "(1, 3, 2, 2, '2024-06-10', '2024-06-12', 0, 0, 0), "
            "(1, 3, 3, 3, '2024-06-03', '2024-06-12', 0, 0, 0)"));
        // Starts at -1 so a count the function failed to write would fail the comparisons below.
        DueCount count{-1, -1};
        ctx.clock.set(kToday);
        QVERIFY(Is_Todays_Booking(ctx, count));
        QCOMPARE(count.today, 2);
        QCOMPARE(count.overdue, 1);
        // The same DueCount is reused; a total of 0 after the return count shows the earlier
        // booking counts were overwritten, not kept.
        QVERIFY(!Is_Todays_Return(ctx, count));
        QCOMPARE(count.total(), 0);
        // A week later all three are overdue; the day before, one was.
        ctx.clock.set(kToday.addDays(7));
        // Seven days later every booking date has passed: today 0, overdue 3.
        QVERIFY(Is_Todays_Booking(ctx, count));
        QCOMPARE(count.today, 0);
        QCOMPARE(count.overdue, 3);
        // One day earlier the two bookings for the next day are not yet due; only the week-old one
        // is overdue.
        ctx.clock.set(kToday.addDays(-1));
        QVERIFY(Is_Todays_Booking(ctx, count));
        QCOMPARE(count.today, 0);
        QCOMPARE(count.overdue, 1);
        // A day before the earliest booking date nothing is due, so the call returns false with
        // both counts at zero.
        ctx.clock.set(QDate(2024, 6, 2));
        QVERIFY(!Is_Todays_Booking(ctx, count));
        QCOMPARE(count.total(), 0);
    }

    // Renaming the table makes both queries fail: the message and kind come back empty, and each
    // count reports its own error, booking first.
    void aFailedCountMeansNoAlert() {
        TestShop shop;
        Context& ctx = shop.context();
        ctx.yearDb().exec(
            QStringLiteral("ALTER TABLE Dress_OBR_Details RENAME TO Dress_OBR_Details_Old"));
        ctx.clock.set(kToday);
        QCOMPARE(DueTodayMessage(ctx), QString());
        QCOMPARE(ctx.PendingAlertKind, QString());
        // Exactly two reports, so the return count still runs after the booking count fails.
        QCOMPARE(shop.errors().shown.size(), 2);
        QVERIFY(shop.errors().shown.at(0).startsWith(
            QStringLiteral("basMain: Error in Is_Todays_Booking().")));
        QVERIFY(shop.errors().shown.at(1).startsWith(
            QStringLiteral("basMain: Error in Is_Todays_Return().")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDueToday)
#include "tst_due_today.moc"
