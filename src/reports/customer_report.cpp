/*
 * Builds the two tables of a customer's history report from a CustomerHistory that has already
 * been loaded, reading no database itself. CUSTOMER is a single summary row under the report
 * heading. ORDERS has one row per order, in the order the history lists them, with red marking
 * orders whose items are not all back.
 */
#include "reports/customer_report.h"

#include "core/years.h"
#include "reports/report_heading.h"

namespace kestrano {

namespace {

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");

ReportColumn column(const char* caption, int width, ReportAlign align) {
    return {QString::fromUtf8(caption), width, align};
}

// An invalid date, such as an order without an entry date, shows as a dash instead of an empty
// cell.
ReportCell dayOrDash(const QDate& date) {
    return date.isValid() ? ReportCell::day(date, kDateFormat)
                          : ReportCell::plain(QStringLiteral("-"));
}

}  // namespace

QVector<ReportTable> customerHistoryBlocks(Context& ctx, const CustomerHistory& history) {
    ReportTable customer;
    customer.title = QStringLiteral("CUSTOMER");
    customer.heading = customerHistoryHeading(ctx, history.mobile);
    // The summary row below must supply its eight cells in exactly this column order. The ORDERS
    // rows likewise follow their six columns.
    customer.columns = {column("Mobile No.", 1500, ReportAlign::Left),
                        column("Customer\r\nName", 2000, ReportAlign::Left),
                        column("Address", 2500, ReportAlign::Left),
                        column("Place", 1200, ReportAlign::Left),
                        column("Orders", 800, ReportAlign::Right),
                        column("Last Order\r\nDate", 1200, ReportAlign::Centre),
                        column("Items Not\r\nReturned", 1000, ReportAlign::Right),
                        column("Rent Balance\r\nDue", 1200, ReportAlign::Right)};
    // The Orders cell counts the entries of history.orders, so it always agrees with the number of
    // rows in the ORDERS table.
    ReportRow summary;
    summary.cells = {
        ReportCell::plain(history.mobile),         ReportCell::plain(history.customerName),
        ReportCell::plain(history.address),        ReportCell::plain(history.place),
        ReportCell::number(history.orders.size()), dayOrDash(history.lastOrderDate),
        ReportCell::number(history.itemsOut),      ReportCell::number(history.balanceDue)};
    customer.rows << summary;

    ReportTable orders;
    orders.title = QStringLiteral("ORDERS");
    orders.columns = {column("Order\r\nNo.", 700, ReportAlign::Centre),
                      column("Year", 900, ReportAlign::Centre),
                      column("Order\r\nDate", 1200, ReportAlign::Centre),
                      column("Items", 700, ReportAlign::Right),
                      column("Rent Balance\r\nDue", 1200, ReportAlign::Right),
                      column("Items Not\r\nReturned", 1000, ReportAlign::Right)};
    // One row per order, so reserving the count up front avoids regrowing the list.
    orders.rows.reserve(history.orders.size());
    for (const CustomerOrder& o : history.orders) {
        ReportRow row;
        row.cells = {ReportCell::number(o.id),         ReportCell::plain(yearLabel(o.year)),
                     dayOrDash(o.entryDate),           ReportCell::number(o.items),
                     ReportCell::number(o.balanceDue), ReportCell::number(o.itemsOut)};
        // Items still with the customer, as the item lists show them out.
        if (o.itemsOut > 0) row.color = rgb::kRed;
        orders.rows << row;
    }
    // CUSTOMER first, then ORDERS: the blocks appear in the report in this order.
    return {customer, orders};
}

}  // namespace kestrano
