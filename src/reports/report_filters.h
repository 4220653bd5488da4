#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace kestrano {

// The money the reports add up: rent received and earnings by the order's
// day and paymode, the deposit by the hand-over's, charges, balance, refund
// (and what a carried order's return earns) by the return's.
struct MoneySums {
    qint64 rentReceived = 0;
    qint64 deposit = 0;
    qint64 charges = 0;
    qint64 balance = 0;
    qint64 refund = 0;
    qint64 earnings = 0;

    // What came into the till: rent and deposits, less the refunds paid out.
    // Charges and the balance are kept back from the deposit, not paid in.
    qint64 received() const { return rentReceived + deposit - refund; }
    MoneySums& operator+=(const MoneySums& o);
    bool operator==(const MoneySums&) const = default;
};

// The filter lists' first entries, which filter nothing.
bool isBothTypes(const QString& type);       // "[Both]"
bool isAllPaymodes(const QString& paymode);  // "[All]"

// Whether an item of the stored type (invalid: no such item) passes the type
// filter.
bool typeMatches(const QString& wanted, const QVariant& type);

// Whether a transaction passes the paymode filter, given whether its header
// row exists and the header's stored paymode. A transaction whose header is
// missing matches no paymode; one without a paymode was taken in cash.
bool paymodeMatches(const QString& wanted, bool hasHeader, const QVariant& paymode);

// What a year's reports count of one item row. An order carried in from the
// year before had its order part counted there; so had a Booking or a Return
// carried along with it. What a carried row earns after it came (the deposit
// its return keeps) counts here, with that return.
struct CountedParts {
    bool order = true;
    bool booking = true;
    bool returned = true;
    qint64 returnEarnings = 0;  // added to the return part's earnings
};

// The columns countedParts reads, to append to a select over the item rows D
// joined to their order O, Booking B and Return R.
inline const QString kCarriedColumns = QStringLiteral(
    ", COALESCE(O.CarriedFromYear, 0) > 0, COALESCE(B.CarriedFromYear, 0) > 0,"
    " COALESCE(R.CarriedFromYear, 0) > 0, COALESCE(D.Earnings, 0) - COALESCE(D.Carried_Earnings, "
    "0)");

// From the four kCarriedColumns values, starting at first.
CountedParts countedParts(const QVector<QVariant>& row, int first);

// The earnings a year counts of its item rows D: a carried row's only what it
// earned after it came.
inline const QString kEarningsCounted =
    QStringLiteral("(COALESCE(Earnings, 0) - COALESCE(Carried_Earnings, 0))");

}  // namespace kestrano
