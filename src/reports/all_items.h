#pragma once

#include "reports/report_table.h"

#include <functional>

namespace kestrano {

struct Context;

inline const QString kAllItemsCaption = QStringLiteral("Report: All Items Info");

// Every item of the type in code order with its order count, whether it is
// out now (red), its next waiting booking with that line's measurements, and
// its earnings. A next booking before today is overdue: its date is red and
// marked.
struct AllItemsFilter {
    QString type = QStringLiteral("[Both]");  // "[Both]", "Dress" or "Jewellery"
    QDate today = QDate();                    // none: the shop's today (ctx.clock)
};

// How the next booking's date is written.
inline const QString kAllItemsDateFormat = QStringLiteral("dd-MM-yyyy");

// Columns, from 0.
namespace all_items {
constexpr int kId = 0;  // hidden
constexpr int kCode = 1;
constexpr int kPic = 2;
constexpr int kOrderCount = 3;
constexpr int kStatus = 4;
constexpr int kNextBooking = 5;
constexpr int kMeasurements = 6;
constexpr int kEarnings = 7;
}  // namespace all_items

// One row per item, no total row. A row's item data is 1 when the item's
// first photo is flagged; the photo cell then names the file (present or
// not: the window decides how to show it). A failure is reported under the
// window's caption and ends the list.
ReportTable allItemsRows(Context& ctx, const AllItemsFilter& filter);

// The total row over the first rowCount rows: "Total" under the measurements,
// the earnings summed, 0 orders and "-" for the status.
ReportRow allItemsTotalRow(const ReportTable& table, int rowCount);

// The whole report: every row and, when there is one, the total row.
ReportTable allItems(Context& ctx, const AllItemsFilter& filter);

}  // namespace kestrano
