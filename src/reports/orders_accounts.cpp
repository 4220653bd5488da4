#include "reports/orders_accounts.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "store/database.h"

#include <QHash>

namespace kestrano {

namespace {

constexpr int kColumns = 9;
constexpr int kSums = 7;  // rent, discount, received, deposit, charges, refund, earnings

struct Counts {
    qint64 ordered = 0;
    qint64 booked = 0;
    qint64 returned = 0;
    qint64 cancelled = 0;
};

// The order range of the boxes: a box at 0 sets no bound.
QString rangeCondition(const OrdersAccountsFilter& filter, QVariantList& values) {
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

// Orders with any row that passes the order, hand-over or return part, with
// the sums of each part's rows: a paymode filter picks each part by its own
// header's paymode.
QString sumsQuery(Context& ctx, const OrdersAccountsFilter& filter, QVariantList& values) {
    struct Part {
        const char* sums;
        const char* flag;
        const char* key;
        const char* header;
    };
    const Part parts[] = {
        {"SUM(Rent_Demand) AS A1, SUM(Rent_Discount) AS A2, SUM(Rent_Received) AS A3, "
         "0 AS A4, 0 AS A5, 0 AS A6, SUM(Earnings) AS A7",
         "", "ParentID", "Dress_Order"},
        {"0, 0, 0, SUM(Booking_Deposit), 0, 0, 0", " AND IsBooked = 1", "BookingID",
         "Dress_Booking"},
        {"0, 0, 0, 0, SUM(Return_Charges), SUM(Return_Refund), 0", " AND IsReturned = 1",
         "ReturnID", "Dress_Return"},
    };
    QStringList selects;
    for (const Part& part : parts) {
        QString where = QStringLiteral("YourProfileID = ?");
        values << ctx.CurrentProfileID;
        where += rangeCondition(filter, values);
        where += QLatin1String(part.flag);
        where += typeCondition(QStringLiteral("DressID"), filter.type, values);
        where += paymodeCondition(QLatin1String(part.key), QLatin1String(part.header),
                                  filter.paymode, values);
        selects << QStringLiteral(
                       "SELECT ParentID AS OrderID, %1 FROM Dress_OBR_Details WHERE %2 "
                       "GROUP BY ParentID")
                       .arg(QLatin1String(part.sums), where);
    }
    return QStringLiteral(
               "SELECT OrderID, SUM(A1), SUM(A2), SUM(A3), SUM(A4), SUM(A5), SUM(A6), "
               "SUM(A7) FROM (") +
           selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") GROUP BY OrderID ORDER BY OrderID");
}

// The state counts of every order in the range, of the type only (the
// paymode does not change what an order's items are).
QHash<qint64, Counts> stateCounts(Context& ctx, const OrdersAccountsFilter& filter) {
    QVariantList values{ctx.CurrentProfileID};
    QString where = QStringLiteral("YourProfileID = ?");
    where += rangeCondition(filter, values);
    where += typeCondition(QStringLiteral("DressID"), filter.type, values);
    const RecordSet rs = ctx.yearDb().query(
        QStringLiteral("SELECT ParentID,"
                       " SUM(CASE WHEN IsCancelled = 0 OR IsCancelled IS NULL THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN IsBooked = 1 AND (IsCancelled = 0 OR IsCancelled IS NULL)"
                       " THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN IsReturned = 1 AND (IsCancelled = 0 OR IsCancelled IS NULL)"
                       " THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN IsCancelled = 1 THEN 1 ELSE 0 END)"
                       " FROM Dress_OBR_Details WHERE %1 GROUP BY ParentID")
            .arg(where),
        values);
    QHash<qint64, Counts> counts;
    counts.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        counts.insert(rs.value(r, 0).toLongLong(),
                      {rs.value(r, 1).toLongLong(), rs.value(r, 2).toLongLong(),
                       rs.value(r, 3).toLongLong(), rs.value(r, 4).toLongLong()});
    }
    return counts;
}

}  // namespace

quint32 orderStateColor(qint64 ordered, qint64 booked, qint64 returned) {
    if (ordered == returned) return rgb::kBlue;
    if (ordered == booked) return rgb::kRed;
    if (booked != 0) return rgb::kMagenta;
    return rgb::kBlack;
}

QString orderStatusText(qint64 ordered, qint64 booked, qint64 returned, qint64 cancelled) {
    QString text = QStringLiteral("%1 : %2 : %3").arg(ordered).arg(booked).arg(returned);
    if (cancelled > 0) text += QStringLiteral(" (%1)").arg(cancelled);
    return text;
}

ReportTable ordersAccounts(Context& ctx, const OrdersAccountsFilter& filter) {
    ReportTable table;
    table.title = kOrdersAccountsCaption;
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
    try {
        QVariantList values;
        const RecordSet rs = ctx.yearDb().query(sumsQuery(ctx, filter, values), values);
        const QHash<qint64, Counts> counts = stateCounts(ctx, filter);
        qint64 totals[kSums] = {};
        table.rows.reserve(rs.recordCount() + 1);
        for (int r = 0; r < rs.recordCount(); ++r) {
            const qint64 order = rs.value(r, 0).toLongLong();
            const Counts c = counts.value(order);
            ReportRow row;
            row.cells.resize(kColumns);
            row.cells[0] = ReportCell::plain(order > 0 ? QString::number(order) : QString());
            for (int i = 0; i < kSums; ++i) {
                const qint64 v = rs.value(r, i + 1).toLongLong();
                totals[i] += v;
                row.cells[i + 1] = ReportCell::number(v);
            }
            row.cells[8] =
                ReportCell::plain(orderStatusText(c.ordered, c.booked, c.returned, c.cancelled));
            row.color = orderStateColor(c.ordered, c.booked, c.returned);
            table.rows << row;
        }
        if (!table.rows.isEmpty()) {
            ReportRow total;
            total.cells.resize(kColumns);
            total.cells[0] = ReportCell::plain(QStringLiteral("Total"));
            for (int i = 0; i < kSums; ++i) total.cells[i + 1] = ReportCell::number(totals[i]);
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
