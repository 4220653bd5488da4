#pragma once

#include "rental/customer_history.h"
#include "reports/report_table.h"

namespace kestrano {

struct Context;

inline const QString kCustomerHistoryCaption = QStringLiteral("Report: Customer History");

// A customer's history as files show it: "CUSTOMER" (the latest name,
// address and place, the count of orders, the last order's date, the items
// not yet returned and the rent still due, with the report's heading) and
// "ORDERS" (one row per order, the latest first).
QVector<ReportTable> customerHistoryBlocks(Context& ctx, const CustomerHistory& history);

}  // namespace kestrano
