#include "alerts/due_today.h"

#include "core/context.h"
#include "store/helpers.h"

namespace kestrano {

namespace {

const QString kDetails = QStringLiteral("Dress_OBR_Details");
const QChar kCr = QLatin1Char('\r');

// Dates are stored as 'YYYY-MM-DD'; "before tomorrow" also counts a date that
// was stored with a time of day, and still uses the date's index.
qint64 countDue(Context& ctx, const QString& dateColumn, const QString& stateCondition,
                const QDate& today) {
    const Where where(dateColumn + QStringLiteral(" < ? AND ") + stateCondition +
                          QStringLiteral(" AND (IsCancelled = 0 OR IsCancelled IS NULL)"),
                      {today.addDays(1)});
    return Get_RecordsCount(ctx, QStringLiteral("ParentID"), kDetails, where);
}

}  // namespace

bool Is_Todays_Booking(Context& ctx, qint64& count, const QDate& today) {
    count = countDue(ctx, QStringLiteral("Booking_Date"), QStringLiteral("IsBooked = 0"), today);
    return count > 0;
}

bool Is_Todays_Return(Context& ctx, qint64& count, const QDate& today) {
    count = countDue(ctx, QStringLiteral("Return_Date"),
                     QStringLiteral("IsBooked = 1 AND IsReturned = 0"), today);
    return count > 0;
}

QString DueTodayMessage(Context& ctx, const QDate& today) {
    ctx.PendingAlertKind.clear();
    QString text;
    qint64 count = 0;
    if (Is_Todays_Booking(ctx, count, today)) {
        text =
            kCr + QStringLiteral("* Todays Booking (") + QString::number(count) + QLatin1Char(')');
        ctx.PendingAlertKind = QStringLiteral("Dress Booking");
    }
    if (Is_Todays_Return(ctx, count, today)) {
        text +=
            kCr + QStringLiteral("* Todays Return (") + QString::number(count) + QLatin1Char(')');
        if (ctx.PendingAlertKind.isEmpty()) ctx.PendingAlertKind = QStringLiteral("Dress Return");
    }
    if (text.isEmpty()) return text;
    return QStringLiteral("ALERTS LIST") + kCr + text.mid(1);
}

}  // namespace kestrano
