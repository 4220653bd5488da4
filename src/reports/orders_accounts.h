#pragma once

#include "reports/report_table.h"

namespace kestrano {

struct Context;

// Every order of the year with the sums of its item rows and the state of its
// items: ordered (not cancelled), handed over, returned, and cancelled.
struct OrdersAccountsFilter {
    QString type = QStringLiteral("[Both]");    // "[Both]", "Dress" or "Jewellery"
    QString paymode = QStringLiteral("[All]");  // "[All]", "Cash", "UPI" or "Card"
    int orderFrom = 0;                          // 0: no bound
    int orderTo = 0;                            // 0: no bound
};

inline const QString kOrdersAccountsCaption = QStringLiteral("Report: Orders Accounts");

// The colour of an order's row from its counts: all back blue, all handed
// over red, some handed over magenta, none black.
quint32 orderStateColor(qint64 ordered, qint64 booked, qint64 returned);
// "ordered : booked : returned", then " (cancelled)" when any is.
QString orderStatusText(qint64 ordered, qint64 booked, qint64 returned, qint64 cancelled);

// Nine columns: order number, rent, discount, rent received, deposit,
// charges, refund, earnings, status; a black "Total" row ends a list that has
// rows. A failure is reported under the window's caption.
ReportTable ordersAccounts(Context& ctx, const OrdersAccountsFilter& filter);

}  // namespace kestrano
