#pragma once

#include "alerts/alerts_report.h"
#include "reports/all_items.h"
#include "reports/general_accounts.h"
#include "reports/orders_accounts.h"
#include "reports/report_table.h"

namespace kestrano {

struct Context;

// The heading of each report for the filters it was filled with: the shop's
// name, the report's name (its window's caption without "Report: ") and its
// period, view and filters in words. The windows and kestrano-admin fill a
// report through the same logic, which sets it, so both print the same.
ReportHeading reportHeading(Context& ctx, const GeneralAccountsFilter& filter);
ReportHeading reportHeading(Context& ctx, const OrdersAccountsFilter& filter);
ReportHeading reportHeading(Context& ctx, const AlertsFilter& filter);
ReportHeading reportHeading(Context& ctx, const AllItemsFilter& filter);
// Item History: the item by its type, code and name.
ReportHeading itemHistoryHeading(Context& ctx, const QString& type, qint64 code,
                                 const QString& name);
// Customer History: the mobile number asked for.
ReportHeading customerHistoryHeading(Context& ctx, const QString& mobile);

}  // namespace kestrano
