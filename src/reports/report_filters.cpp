/*
 * Holds the filter tests shared by the reports: an empty entry or the bracketed entry means no
 * filter, and every comparison ignores case. countedParts reads four consecutive carried columns
 * to decide which parts of a row count.
 */
#include "reports/report_filters.h"

namespace kestrano {

bool isBothTypes(const QString& type) {
    return type.isEmpty() || type.compare(QStringLiteral("[Both]"), Qt::CaseInsensitive) == 0;
}

bool isAllPaymodes(const QString& paymode) {
    return paymode.isEmpty() || paymode.compare(QStringLiteral("[All]"), Qt::CaseInsensitive) == 0;
}

bool typeMatches(const QString& wanted, const QVariant& type) {
    return isBothTypes(wanted) ||
           (type.isValid() && type.toString().compare(wanted, Qt::CaseInsensitive) == 0);
}

bool paymodeMatches(const QString& wanted, bool hasHeader, const QVariant& paymode) {
    if (isAllPaymodes(wanted)) return true;
    // Without the header row, no specific paymode matches.
    if (!hasHeader) return false;
    const QString text = paymode.toString();
    // Cash also matches a header whose paymode is null or empty.
    if (wanted.compare(QStringLiteral("Cash"), Qt::CaseInsensitive) == 0 &&
        (!paymode.isValid() || text.isEmpty())) {
        return true;
    }
    return text.compare(wanted, Qt::CaseInsensitive) == 0;
}

MoneySums& MoneySums::operator+=(const MoneySums& o) {
    rentReceived += o.rentReceived;
    deposit += o.deposit;
    charges += o.charges;
    balance += o.balance;
    refund += o.refund;
    earnings += o.earnings;
    return *this;
}

CountedParts countedParts(const QVector<QVariant>& row, int first) {
    CountedParts parts;
    const bool orderCarried = row.at(first).toLongLong() != 0;
    // A carried order part leaves the order's sums out, but its earnings still count with the
    // return when the return part is not carried.
    parts.order = !orderCarried;
    parts.booking = row.at(first + 1).toLongLong() == 0;
    parts.returned = row.at(first + 2).toLongLong() == 0;
    if (orderCarried && parts.returned) parts.returnEarnings = row.at(first + 3).toLongLong();
    return parts;
}

}  // namespace kestrano
