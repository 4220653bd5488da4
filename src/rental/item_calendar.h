#pragma once

#include "rental/cleaning_days.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;

// What a day of an item's month holds, the strongest first when rows meet.
enum class CalendarState {
    Free,
    Cleaning,  // within the cleaning days after a rental's return day
    Ordered,   // promised to an order, not handed over yet
    DueBack,   // handed over, not back yet, expected back that day
    Out,       // handed over (and back, on a returned row's last day)
};

struct CalendarDay {
    QDate date;
    CalendarState state = CalendarState::Free;
    qint64 order = 0;      // the order that holds the day (cleaning: whose return); 0 when free
    bool sameDay = false;  // a same-day rental, which leaves the day free for another
};

// The days of one month of an item, from the 1st to the last.
struct ItemMonth {
    qint64 itemId = 0;
    QDate first;
    QVector<CalendarDay> days;

    const CalendarDay& day(const QDate& date) const { return days.at(first.daysTo(date)); }
};

// The month of `month` (any day of it) for an item, from the current year's
// data in one query, counting `cleaning` (the item type's days, see
// itemCleaningDays) after each rental that is not a same-day one. Cancelled
// rows hold nothing. nullopt after a reported failure.
std::optional<ItemMonth> itemMonth(Context& ctx, qint64 itemId, const QDate& month, int cleaning);

}  // namespace kestrano
