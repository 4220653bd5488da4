#pragma once

#include <QDate>
#include <QString>

namespace kestrano {

struct Context;

// Items of the current year's orders due to be handed over on or before today
// and not handed over yet (IsBooked false; a Null flag is not counted), not
// cancelled. True when there is at least one; count gets their number.
bool Is_Todays_Booking(Context& ctx, qint64& count, const QDate& today = QDate::currentDate());

// Handed-over items due back on or before today and not returned yet (IsReturned
// false; a Null flag is not counted), not cancelled.
bool Is_Todays_Return(Context& ctx, qint64& count, const QDate& today = QDate::currentDate());

// The text shown after log-in, or empty when nothing is due: "ALERTS LIST", then
// one line per kind due, the lines separated by a carriage return alone. Sets
// ctx.PendingAlertKind to the first kind due ("Dress Booking", else "Dress
// Return"), or empty.
QString DueTodayMessage(Context& ctx, const QDate& today = QDate::currentDate());

}  // namespace kestrano
