#pragma once

#include <QString>

namespace kestrano {

// A whole amount with Indian digit grouping: the last three digits, then
// pairs (1,23,456; 12,34,56,789); a minus sign before the digits.
QString indianGrouping(qint64 amount);

// The amount as a bill shows it: the currency symbol, then the grouped
// figure; a negative amount puts its minus sign first ("-₹1,200").
QString moneyText(qint64 amount, const QString& currency);

}  // namespace kestrano
