#pragma once

#include <QDate>
#include <QString>

namespace kestrano {

struct Context;

// Whether an item can be promised for a range of days.
struct Vacancy {
    bool vacant = false;
    // Why not, naming the orders that hold the days; empty when vacant, and
    // after a failure that was reported.
    QString message;
};

// The item is free from `from` to `to` (both days included) unless a row of
// another order, not cancelled, holds days of that range: a stored row
// collides when its range overlaps the requested one, ends included. A lone
// colliding row that is a same-day rental (handed over and back on one day)
// is accepted. orderNumber is the order being entered or edited, whose own
// rows never collide; 0 leaves no order out. A failure is reported
// ("basKestrano") and counts as not vacant.
//
// With cleaning days for the item's type (CleaningDays), each range is
// followed by that many days: a row that only collides through them is
// refused in the same words followed by " (cleaning until dd/MM/yyyy)", the
// last cleaning day; a range whose days themselves collide is refused as
// without cleaning days.
Vacancy Is_Booking_Date_Vacant(Context& ctx, qint64 itemId, qint64 orderNumber, const QDate& from,
                               const QDate& to);

}  // namespace kestrano
