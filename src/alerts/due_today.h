#pragma once

#include <QString>

namespace kestrano {

struct Context;

// How many order items fall due on the day, and how many fell due before it
// and are still waiting.
struct DueCount {
    qint64 today = 0;
    qint64 overdue = 0;
    qint64 total() const { return today + overdue; }
};

// Items of the current year's orders due to be handed over on or before the
// shop's today (ctx.clock) and not handed over yet (IsBooked false; a Null flag
// is not counted), not cancelled. True when there is at least one; count gets
// their numbers.
bool Is_Todays_Booking(Context& ctx, DueCount& count);

// Handed-over items due back on or before today and not returned yet (IsReturned
// false; a Null flag is not counted), not cancelled.
bool Is_Todays_Return(Context& ctx, DueCount& count);

// The text shown after log-in, or empty when nothing is due: "ALERTS LIST", then
// a line for each count that is not 0 ("Todays Booking", "Overdue Booking",
// "Todays Return", "Overdue Return"), the lines separated by a carriage return
// alone. Sets ctx.PendingAlertKind to the kind the Alerts window opens on: the
// first kind with something due today ("Dress Booking", else "Dress Return"),
// else the first kind with something overdue; empty when nothing is due.
QString DueTodayMessage(Context& ctx);

}  // namespace kestrano
