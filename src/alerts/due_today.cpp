#include "alerts/due_today.h"

#include "alerts/alerts_report.h"
#include "core/context.h"
#include "store/database.h"

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("basMain");
const QChar kCr = QLatin1Char('\r');

// Both counts in one pass. Dates are stored as 'YYYY-MM-DD'; "before
// tomorrow" also counts a date stored with a time of day, which sorts after
// today's bare date and so counts as today's, and still uses the date's index.
DueCount countDue(Context& ctx, const QString& procedure, const QString& dateColumn,
                  const QString& stateCondition) {
    const QDate today = ctx.clock.today();
    DueCount count;
    try {
        const RecordSet rs = ctx.yearDb().query(
            QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN %1 < ? THEN 1 ELSE 0 END), 0)"
                           " FROM Dress_OBR_Details WHERE %1 < ? AND %2"
                           " AND (IsCancelled = 0 OR IsCancelled IS NULL) AND YourProfileID = ?")
                .arg(dateColumn, stateCondition),
            {today, today.addDays(1), ctx.CurrentProfileID});
        if (!rs.isEmpty()) {
            count.overdue = rs.value(0, 1).toLongLong();
            count.today = rs.value(0, 0).toLongLong() - count.overdue;
        }
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, procedure, e);
        return {};
    }
    return count;
}

QString line(const char* words, qint64 count) {
    return kCr + QStringLiteral("* ") + QLatin1String(words) + QStringLiteral(" (") +
           QString::number(count) + QLatin1Char(')');
}

}  // namespace

bool Is_Todays_Booking(Context& ctx, DueCount& count) {
    count = countDue(ctx, QStringLiteral("Is_Todays_Booking"), QStringLiteral("Booking_Date"),
                     QStringLiteral("IsBooked = 0"));
    return count.total() > 0;
}

bool Is_Todays_Return(Context& ctx, DueCount& count) {
    count = countDue(ctx, QStringLiteral("Is_Todays_Return"), QStringLiteral("Return_Date"),
                     QStringLiteral("IsBooked = 1 AND IsReturned = 0"));
    return count.total() > 0;
}

QString DueTodayMessage(Context& ctx) {
    ctx.PendingAlertKind.clear();
    DueCount bookings;
    DueCount returns;
    Is_Todays_Booking(ctx, bookings);
    Is_Todays_Return(ctx, returns);

    QString text;
    if (bookings.today > 0) text += line("Todays Booking", bookings.today);
    if (bookings.overdue > 0) text += line("Overdue Booking", bookings.overdue);
    if (returns.today > 0) text += line("Todays Return", returns.today);
    if (returns.overdue > 0) text += line("Overdue Return", returns.overdue);
    if (text.isEmpty()) return text;

    // The window opens where today's work is; what is only overdue comes after.
    if (bookings.today > 0) {
        ctx.PendingAlertKind = kAlertBooking;
    } else if (returns.today > 0) {
        ctx.PendingAlertKind = kAlertReturn;
    } else {
        ctx.PendingAlertKind = bookings.overdue > 0 ? kAlertBooking : kAlertReturn;
    }
    return QStringLiteral("ALERTS LIST") + kCr + text.mid(1);
}

}  // namespace kestrano
