/*
 * Builds one month of an item's calendar from the current year's item rows. Each day starts Free,
 * and mark raises it to the strongest state any row gives it. A row covers its days from booking
 * to return, and then the cleaning days after its return. The query keeps the rows that overlap
 * the month widened back by the cleaning days, so a return just before the 1st still marks
 * cleaning at the month's start.
 */
#include "rental/item_calendar.h"

#include "core/context.h"

namespace kestrano {

namespace {

void mark(ItemMonth& m, const QDate& date, CalendarState state, qint64 order, bool sameDay) {
    // Dates outside the month are dropped here, so rows and cleaning days that run past either end
    // need no trimming.
    const qint64 index = m.first.daysTo(date);
    if (index < 0 || index >= m.days.size()) return;
    CalendarDay& d = m.days[index];
    // A weaker state never overwrites a stronger one: the enum's order is the strength, with Free
    // lowest and Out highest.
    if (int(state) < int(d.state)) return;
    // Of two rows on one day, the one that holds it stays named.
    if (state == d.state && d.order != 0 && !d.sameDay) return;
    d.state = state;
    d.order = order;
    d.sameDay = sameDay;
}

}  // namespace

std::optional<ItemMonth> itemMonth(Context& ctx, qint64 itemId, const QDate& month, int cleaning) {
    ItemMonth m;
    m.itemId = itemId;
    m.first = QDate(month.year(), month.month(), 1);
    // The last day is the day before the next month's 1st, for example the 29th for February in a
    // leap year.
    const QDate last = m.first.addMonths(1).addDays(-1);
    for (QDate d = m.first; d <= last; d = d.addDays(1)) m.days.append(CalendarDay{d});
    // The rows whose days, or cleaning days after them, reach into the month.
    const QString sql = QStringLiteral(
        "SELECT ParentID, Booking_Date, Return_Date, IsBooked, IsReturned FROM Dress_OBR_Details"
        " WHERE YourProfileID = ? AND DressID = ?"
        " AND COALESCE(Booking_Date, Return_Date) <= ?"
        " AND COALESCE(Return_Date, Booking_Date) >= ?"
        " AND (IsCancelled = 0 OR IsCancelled IS NULL)"
        " ORDER BY ParentID, Booking_Date");
    try {
        // The lower bound is the month's 1st less the cleaning days: with 3 cleaning days, a row
        // that returned 3 days before the 1st is still read.
        ctx.yearDb().forEachRow(
            sql, {ctx.CurrentProfileID, itemId, last, m.first.addDays(-cleaning)},
            [&](const QVector<QVariant>& r) {
                const qint64 order = r.at(0).toLongLong();
                const QDate booking = QDate::fromString(r.at(1).toString(), Qt::ISODate);
                const QDate back = QDate::fromString(r.at(2).toString(), Qt::ISODate);
                // A row with only one date valid covers that single day.
                const QDate from = booking.isValid() ? booking : back;
                const QDate to = back.isValid() ? back : booking;
                const bool sameDay = booking.isValid() && booking == back;
                const bool handedOver = r.at(3).toLongLong() != 0;
                const bool returned = r.at(4).toLongLong() != 0;
                for (QDate d = from; d <= to; d = d.addDays(1)) {
                    CalendarState state = CalendarState::Ordered;
                    if (handedOver) {
                        // While an item is handed over and not back, its last day is DueBack and
                        // the days before it are Out; once it is returned, every day is Out. For
                        // example, a row from the 3rd to the 5th that is not back gives Out, Out,
                        // DueBack.
                        state = d == to && !returned ? CalendarState::DueBack : CalendarState::Out;
                    }
                    mark(m, d, state, order, sameDay);
                }
                // A same-day rental is over by evening and needs no cleaning.
                if (!sameDay) {
                    // Example: a return on the 10th with 2 cleaning days marks the 11th and 12th
                    // as Cleaning, under the order number of the returned row.
                    for (int c = 1; c <= cleaning; ++c) {
                        mark(m, to.addDays(c), CalendarState::Cleaning, order, false);
                    }
                }
                return true;
            });
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basKestrano"), QStringLiteral("itemMonth"), e, sql);
        return std::nullopt;
    }
    return m;
}

}  // namespace kestrano
