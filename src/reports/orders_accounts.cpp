/*
 * Builds the Orders Accounts table. scan runs one query over the profile's item rows, bounded by
 * order number when asked, and folds each row into an OrderFigures kept in a std::map keyed by
 * ParentID, so orders come out in ascending number. ordersAccounts then turns each listed order
 * into a row of its seven sums and its status, coloured by orderStateColor, and ends with a Total
 * row. The state counts depend only on the type filter; the sums also depend on the paymode and on
 * which parts of a row are carried. A DbError leaves the table marked incomplete and reported.
 */
#include "reports/orders_accounts.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "reports/report_heading.h"
#include "store/database.h"

#include <map>

namespace kestrano {

namespace {

// Order number, the kSums sums, then the status.
constexpr int kColumns = 9;
// The indexes of sums[] follow this order, and column i + 1 of the table shows sum i.
constexpr int kSums = 7;  // rent, discount, received, deposit, charges, refund, earnings

// ordered counts only rows that are not cancelled. booked and returned are counted among those
// rows, so each stays at most ordered.
struct Counts {
    qint64 ordered = 0;
    qint64 booked = 0;
    qint64 returned = 0;
    qint64 cancelled = 0;
};

// The order range of the boxes: a box at 0 sets no bound.
QString rangeCondition(const OrdersAccountsFilter& filter, QVariantList& values) {
    // Each bound appends its value after those already in values, so the placeholders line up.
    // Example: from 10, to 0 gives " AND ParentID >= ?" and adds only 10.
    QString where;
    if (filter.orderFrom > 0) {
        where += QStringLiteral(" AND ParentID >= ?");
        values << filter.orderFrom;
    }
    if (filter.orderTo > 0) {
        where += QStringLiteral(" AND ParentID <= ?");
        values << filter.orderTo;
    }
    return where;
}

// Each order's sums and counts.
struct OrderFigures {
    // An order whose rows pass the type but no part stays in the map unlisted and gets no table
    // row.
    bool listed = false;  // a row passed the order, hand-over or return part
    qint64 sums[kSums] = {};
    Counts counts;
};

// One pass over the item rows of the orders in the range. An order is listed
// when any of its rows of the type passes the order part (every row, in the
// order's paymode), the hand-over part (handed over, in the Booking's
// paymode) or the return part (returned, in the Return's paymode); each part
// adds its own sums. The state counts take the type alone.
std::map<qint64, OrderFigures> scan(Context& ctx, const OrdersAccountsFilter& filter) {
    // The profile ID comes first because its placeholder precedes the range's placeholders in the
    // WHERE clause.
    QVariantList values{ctx.CurrentProfileID};
    const QString range = rangeCondition(filter, values);
    std::map<qint64, OrderFigures> orders;
    // Columns 0 to 17 are read by index below, and kCarriedColumns starts at 18. Each header is
    // LEFT JOINed, so a missing Order, Booking or Return gives 0 in its "ID IS NOT NULL" column,
    // which is passed to paymodeMatches as hasHeader.
    ctx.yearDb().forEachRow(
        QStringLiteral("SELECT D.ParentID, D.IsBooked, D.IsReturned, D.IsCancelled,"
                       " D.Rent_Demand, D.Rent_Discount, D.Rent_Received, D.Booking_Deposit,"
                       " D.Return_Charges, D.Return_Refund, D.Earnings, M.Type,"
                       " O.ID IS NOT NULL, O.PayMode, B.ID IS NOT NULL, B.PayMode,"
                       " R.ID IS NOT NULL, R.PayMode") +
            kCarriedColumns +
            QStringLiteral(" FROM Dress_OBR_Details D"
                           " LEFT JOIN Master M ON M.ID = D.DressID"
                           " LEFT JOIN Dress_Order O ON O.ID = D.ParentID"
                           " LEFT JOIN Dress_Booking B ON B.ID = D.BookingID"
                           " LEFT JOIN Dress_Return R ON R.ID = D.ReturnID"
                           " WHERE D.YourProfileID = ?") +
            range,
        values, [&](const QVector<QVariant>& row) {
            const QVariant& type = row.at(11);
            // A row of another type adds nothing, not even to the state counts, and creates no map
            // entry.
            if (!typeMatches(filter.type, type)) return true;
            // operator[] creates the order's entry on its first row of the type.
            OrderFigures& order = orders[row.at(0).toLongLong()];
            const bool booked = row.at(1).toLongLong() == 1;
            const bool returned = row.at(2).toLongLong() == 1;
            const bool cancelled = row.at(3).toLongLong() == 1;
            // A null IsCancelled counts as not cancelled.
            const bool active = row.at(3).isNull() || row.at(3).toLongLong() == 0;
            if (active) {
                ++order.counts.ordered;
                if (booked) ++order.counts.booked;
                if (returned) ++order.counts.returned;
            }
            if (cancelled) ++order.counts.cancelled;
            const auto value = [&](int c) { return row.at(c).toLongLong(); };
            // Only the earnings that countedParts returns for a carried order part are added, and
            // only in the return part below.
            const CountedParts parts = countedParts(row, 18);
            // Order part: rent, discount, rent received and the row's own earnings, judged by the
            // Order header's paymode.
            if (parts.order && paymodeMatches(filter.paymode, value(12) != 0, row.at(13))) {
                order.listed = true;
                order.sums[0] += value(4);
                order.sums[1] += value(5);
                order.sums[2] += value(6);
                order.sums[6] += value(10);
            }
            // The deposit counts only for handed-over rows, judged by the Booking header's
            // paymode. Example: an order paid in Cash with a UPI hand-over, filtered on UPI, is
            // listed with only its deposit.
            if (booked && parts.booking &&
                paymodeMatches(filter.paymode, value(14) != 0, row.at(15))) {
                order.listed = true;
                order.sums[3] += value(7);
            }
            // Return part: charges and refund, plus the return earnings, which are nonzero only
            // when the order part is carried.
            if (returned && parts.returned &&
                paymodeMatches(filter.paymode, value(16) != 0, row.at(17))) {
                order.listed = true;
                order.sums[4] += value(8);
                order.sums[5] += value(9);
                order.sums[6] += parts.returnEarnings;
            }
            return true;
        });
    return orders;
}

}  // namespace

quint32 orderStateColor(qint64 ordered, qint64 booked, qint64 returned) {
    // The order of the tests matters: an order whose items are all cancelled (0, 0, 0) is blue.
    // Examples: 3,3,3 is blue; 3,3,1 is red; 3,1,0 is magenta; 3,0,0 is black.
    if (ordered == returned) return rgb::kBlue;
    if (ordered == booked) return rgb::kRed;
    if (booked != 0) return rgb::kMagenta;
    return rgb::kBlack;
}

QString orderStatusText(qint64 ordered, qint64 booked, qint64 returned, qint64 cancelled) {
    // Example: 3, 2, 1 and 1 cancelled give "3 : 2 : 1 (1)".
    QString text = QStringLiteral("%1 : %2 : %3").arg(ordered).arg(booked).arg(returned);
    if (cancelled > 0) text += QStringLiteral(" (%1)").arg(cancelled);
    return text;
}

ReportTable ordersAccounts(Context& ctx, const OrdersAccountsFilter& filter) {
    ReportTable table;
    table.title = kOrdersAccountsCaption;
    table.heading = reportHeading(ctx, filter);
    // Every money column is 1200 wide and right-aligned. The widths are in twips, as the xlsx
    // export converts them.
    const auto money = [](const QString& caption) {
        return ReportColumn{caption, 1200, ReportAlign::Right};
    };
    table.columns = {
        ReportColumn{QStringLiteral("Order\r\nNo."), 1200, ReportAlign::Centre},
        money(QStringLiteral("Rent")),
        money(QStringLiteral("Discount")),
        money(QStringLiteral("Rent\r\nReceived")),
        money(QStringLiteral("Deposit\r\nCollected")),
        money(QStringLiteral("Charges")),
        money(QStringLiteral("Refund")),
        money(QStringLiteral("Earnings")),
        ReportColumn{QStringLiteral("Status\r\nOrd-Bk-Rtn (Can)"), 1700, ReportAlign::Centre}};
    // scan finishes before any row is built, so a DbError leaves the table with no rows.
    try {
        const std::map<qint64, OrderFigures> orders = scan(ctx, filter);
        qint64 totals[kSums] = {};
        for (const auto& [order, f] : orders) {
            if (!f.listed) continue;
            const Counts& c = f.counts;
            ReportRow row;
            row.cells.resize(kColumns);
            // An order number of 0 or below, as from a null ParentID, shows blank.
            row.cells[0] = ReportCell::plain(order > 0 ? QString::number(order) : QString());
            for (int i = 0; i < kSums; ++i) {
                // The totals add up only the listed orders, the ones that became rows.
                totals[i] += f.sums[i];
                row.cells[i + 1] = ReportCell::number(f.sums[i]);
            }
            row.cells[8] =
                ReportCell::plain(orderStatusText(c.ordered, c.booked, c.returned, c.cancelled));
            row.color = orderStateColor(c.ordered, c.booked, c.returned);
            table.rows << row;
        }
        // An empty list gets no Total row.
        if (!table.rows.isEmpty()) {
            ReportRow total;
            total.cells.resize(kColumns);
            total.cells[0] = ReportCell::plain(QStringLiteral("Total"));
            for (int i = 0; i < kSums; ++i) total.cells[i + 1] = ReportCell::number(totals[i]);
            // Kind Total is what makes the row bold in the xlsx export.
            total.kind = ReportRow::Kind::Total;
            table.rows << total;
        }
    } catch (const DbError& e) {
        table.complete = false;
        ctx.ErrorReport(kOrdersAccountsCaption, QStringLiteral("Fill_Fields"), e);
    }
    return table;
}

}  // namespace kestrano
