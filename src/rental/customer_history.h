#pragma once

#include <QDate>
#include <QString>
#include <QVector>

namespace kestrano {

struct Context;

// One order of a customer, as its newest year holds it.
struct CustomerOrder {
    int year = 0;  // the opening year of the file that holds the order's current state
    qint64 id = 0;
    QDate entryDate;
    qint64 items = 0;       // its rows not cancelled
    qint64 balanceDue = 0;  // see CustomerHistory::balanceDue
    qint64 itemsOut = 0;    // handed over and not yet returned
};

// What the shop knows of the customer with a mobile number, over every year.
struct CustomerHistory {
    QString mobile;  // as asked for
    // The latest order's, offered for a new order.
    QString customerName;
    QString address;
    QString place;
    QVector<CustomerOrder> orders;  // the latest first
    QDate lastOrderDate;
    qint64 itemsOut = 0;
    // Rent still owed: the rent balance of the rows neither cancelled nor
    // returned. A cancelled row is owed nothing, and a returned row's balance
    // was settled at its return (taken from its deposit, or paid when the
    // refund went below zero).
    qint64 balanceDue = 0;
    bool complete = true;  // false when a year could not be read (reported)

    bool known() const { return !orders.isEmpty(); }
};

// The orders whose Mobile No-1 or No-2 has the number's key (see mobileKey),
// one query per year file. An order carried into a later year is counted
// once, as the latest year that holds it has it. Nothing for a text that is
// no mobile number. A year that cannot be read is reported and left out.
CustomerHistory customerHistory(Context& ctx, const QString& mobile);

}  // namespace kestrano
