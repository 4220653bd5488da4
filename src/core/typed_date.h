#pragma once

#include <QDate>
#include <QString>

namespace kestrano {

// A date as counter staff type it, day first: "20/12/2026", "20-12-26",
// "20.12.2026", "20122026", "201226", "20/12" or "2012" (this year), "20"
// (this month). The separators are /, -, . and blanks; a two-digit year is of
// this century. Dates before 1900 are not taken.
struct TypedDate {
    enum class Kind { Empty, Date, Impossible };
    Kind kind = Kind::Empty;
    QDate date;  // valid only for Date

    bool isEmpty() const { return kind == Kind::Empty; }
    bool isDate() const { return kind == Kind::Date; }
    bool isImpossible() const { return kind == Kind::Impossible; }
};

// Reads a typed text; today gives the missing month and year.
TypedDate readTypedDate(const QString& text, const QDate& today);

// What the operator is told when a typed text is no date.
QString impossibleDateMessage(const QString& typed);

}  // namespace kestrano
