#include "reports/general_accounts.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "store/database.h"

#include <QHash>

#include <functional>

namespace kestrano {

namespace {

using View = GeneralAccountsFilter::View;

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
constexpr int kColumns = 10;
// Money columns, from 0: rent received, deposit, charges, balance, refund, earnings.
constexpr int kMoneyColumns[] = {2, 4, 6, 7, 8, 9};
constexpr int kListColumns[] = {1, 3, 5};

struct Amounts {
    qint64 rentReceived = 0;
    qint64 deposit = 0;
    qint64 charges = 0;
    qint64 balance = 0;
    qint64 refund = 0;
    qint64 earnings = 0;

    qint64 at(int moneyIndex) const {
        const qint64 all[] = {rentReceived, deposit, charges, balance, refund, earnings};
        return all[moneyIndex];
    }
};

// One transaction kind: the date that places it, the flag that makes it
// count, and the header table whose paymode it goes by.
struct Part {
    QString dateColumn;
    QString flag;  // empty: every row counts
    QString headerKey;
    QString headerTable;
    QString sums;  // the six amounts, in column order (A1 to A6)
};

const Part kParts[] = {
    {QStringLiteral("Order_EntryDate"),
     {},
     QStringLiteral("ParentID"),
     QStringLiteral("Dress_Order"),
     QStringLiteral("SUM(Rent_Received) AS A1, 0 AS A2, 0 AS A3, 0 AS A4, 0 AS A5, "
                    "SUM(Earnings) AS A6")},
    {QStringLiteral("Booking_EntryDate"), QStringLiteral("IsBooked = 1"),
     QStringLiteral("BookingID"), QStringLiteral("Dress_Booking"),
     QStringLiteral("0, SUM(Booking_Deposit), 0, 0, 0, 0")},
    {QStringLiteral("Return_EntryDate"), QStringLiteral("IsReturned = 1"),
     QStringLiteral("ReturnID"), QStringLiteral("Dress_Return"),
     QStringLiteral("0, 0, SUM(Return_Charges), SUM(Return_Balance_Collected), "
                    "SUM(Return_Refund), 0")},
};

// The rows of a part within the days, of the type: dates are stored as
// 'YYYY-MM-DD' and the upper bound is "before the next day", so a date stored
// with a time of day still counts and the date's index is used.
QString partCondition(const Part& part, const QString& type, QVariantList& values, Context& ctx,
                      const QDate& from, const QDate& to) {
    QString where = QStringLiteral("YourProfileID = ? AND %1 >= ? AND %1 < ?").arg(part.dateColumn);
    values << ctx.CurrentProfileID << from << to.addDays(1);
    if (!part.flag.isEmpty()) where += QStringLiteral(" AND ") + part.flag;
    return where + typeCondition(QStringLiteral("DressID"), type, values);
}

struct DayAmounts {
    QString day;  // 'YYYY-MM-DD', empty outside the Detailed view
    Amounts amounts;
};

// The sums of the three kinds, one row per day in the Detailed view, else one
// row for the whole range (also when nothing matches).
QVector<DayAmounts> sums(Context& ctx, const QDate& from, const QDate& to, bool byDay,
                         const QString& type, const QString& paymode) {
    QStringList parts;
    QVariantList values;
    for (const Part& part : kParts) {
        // Two statements: the values must be added in the order of the text.
        QString where = partCondition(part, type, values, ctx, from, to);
        where += paymodeCondition(part.headerKey, part.headerTable, paymode, values);
        parts << QStringLiteral("SELECT %1 AS Day, %2 FROM Dress_OBR_Details WHERE %3%4")
                     .arg(byDay ? QStringLiteral("substr(%1, 1, 10)").arg(part.dateColumn)
                                : QStringLiteral("''"),
                          part.sums, where, byDay ? QStringLiteral(" GROUP BY 1") : QString());
    }
    // The union's column names are those of its first part.
    QString sql =
        QStringLiteral("SELECT Day, SUM(A1), SUM(A2), SUM(A3), SUM(A4), SUM(A5), SUM(A6) FROM (") +
        parts.join(QStringLiteral(" UNION ALL ")) + u')';
    if (byDay) sql += QStringLiteral(" GROUP BY Day ORDER BY Day");
    const RecordSet rs = ctx.yearDb().query(sql, values);
    QVector<DayAmounts> out;
    out.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        DayAmounts d;
        d.day = rs.value(r, 0).toString();
        d.amounts = {rs.value(r, 1).toLongLong(), rs.value(r, 2).toLongLong(),
                     rs.value(r, 3).toLongLong(), rs.value(r, 4).toLongLong(),
                     rs.value(r, 5).toLongLong(), rs.value(r, 6).toLongLong()};
        out << d;
    }
    return out;
}

// The orders of each day that have a row of the kind dated that day, by the
// date alone: a row counts whatever its flags say.
QHash<QString, QString> orderNumbersByDay(Context& ctx, const Part& part, const QDate& from,
                                          const QDate& to, const QString& type) {
    QVariantList values;
    const QString where =
        partCondition(Part{part.dateColumn, {}, {}, {}, {}}, type, values, ctx, from, to);
    const RecordSet rs = ctx.yearDb().query(
        QStringLiteral("SELECT substr(%1, 1, 10) AS Day, ParentID FROM Dress_OBR_Details WHERE %2 "
                       "GROUP BY Day, ParentID ORDER BY Day, ParentID")
            .arg(part.dateColumn, where),
        values);
    QHash<QString, QString> lists;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QString& list = lists[rs.value(r, 0).toString()];
        if (!list.isEmpty()) list += QStringLiteral(", ");
        list += QString::number(rs.value(r, 1).toLongLong());
    }
    return lists;
}

ReportRow dataRow(const QString& first, const QString lists[3], const Amounts& a) {
    ReportRow row;
    row.cells.resize(kColumns);
    row.cells[0] = ReportCell::plain(first);
    for (int i = 0; i < 3; ++i) row.cells[kListColumns[i]] = ReportCell::plain(lists[i]);
    for (int i = 0; i < 6; ++i) row.cells[kMoneyColumns[i]] = ReportCell::number(a.at(i));
    return row;
}

ReportRow labelRow(const QString& first, quint32 color = rgb::kBlack) {
    ReportRow row;
    row.cells.resize(kColumns);
    row.cells[0] = ReportCell::plain(first);
    row.color = color;
    row.kind = ReportRow::Kind::Label;
    return row;
}

qint64 columnSum(const ReportTable& table, int col, int firstRow, int lastRow) {
    qint64 sum = 0;
    for (int r = firstRow; r <= lastRow; ++r) sum += table.cell(r, col).value();
    return sum;
}

// The rows of one view and filter; appends to the table.
void fillRows(Context& ctx, ReportTable& table, const GeneralAccountsFilter& filter,
              const QString& type, const QString& paymode) {
    const bool detailed = filter.view == View::Detailed;
    const QVector<DayAmounts> days = sums(ctx, filter.from, filter.to, detailed, type, paymode);
    QHash<QString, QString> lists[3];
    if (detailed && !days.isEmpty()) {
        for (int k = 0; k < 3; ++k) {
            lists[k] = orderNumbersByDay(ctx, kParts[k], filter.from, filter.to, type);
        }
    }
    for (const DayAmounts& d : days) {
        QString first;
        QString dayLists[3];
        if (filter.view == View::OverallSummary) {
            first = paymode;
        } else if (!d.day.isEmpty()) {
            const QDate date = QDate::fromString(d.day, Qt::ISODate);
            first = date.isValid() ? date.toString(kDateFormat) : d.day;
            for (int k = 0; k < 3; ++k) dayLists[k] = lists[k].value(d.day);
        }
        table.rows << dataRow(first, dayLists, d.amounts);
    }
    if (filter.view == View::OverallSummary) return;
    if (table.rows.size() >= 2) {
        ReportRow total = labelRow(QStringLiteral("Total"), rgb::kBlue);
        total.kind = ReportRow::Kind::Total;
        for (int col : kMoneyColumns) {
            total.cells[col] =
                ReportCell::amountOrEmpty(columnSum(table, col, 0, int(table.rows.size()) - 1));
        }
        table.rows << total;
    } else if (table.rows.size() == 1) {
        // A single row is its own total.
        table.rows[0].cells[0] = ReportCell::plain(QStringLiteral("Total"));
        table.rows[0].color = rgb::kBlue;
        table.rows[0].kind = ReportRow::Kind::Total;
    }
}

const QStringList kPaymodes = {QStringLiteral("Cash"), QStringLiteral("UPI"),
                               QStringLiteral("Card")};

bool isPaymodeLabel(const QString& text) {
    for (const QString& p : kPaymodes) {
        if (text.compare(p, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// The total row of the summary written from the sums of other rows: money
// cells as numbers (0 shown), the list columns empty.
void writeTotals(ReportTable& table, int row, const std::function<qint64(int col)>& sumOf) {
    for (int col : kMoneyColumns) table.rows[row].cells[col] = ReportCell::number(sumOf(col));
}

void fillOverallSummary(Context& ctx, ReportTable& table, const GeneralAccountsFilter& filter) {
    int subTotal[2] = {0, 0};
    const QString types[2] = {QStringLiteral("Dress"), QStringLiteral("Jewellery")};
    for (int t = 0; t < 2; ++t) {
        table.rows << labelRow(types[t], rgb::kMagenta);
        for (const QString& paymode : kPaymodes) fillRows(ctx, table, filter, types[t], paymode);
        subTotal[t] = int(table.rows.size());
        table.rows << labelRow(QStringLiteral("Sub Total"));
        table.rows << labelRow(QStringLiteral(" "));
    }
    table.rows << labelRow(QStringLiteral("[Both]"), rgb::kMagenta);
    const int both = int(table.rows.size());
    for (const QString& paymode : kPaymodes) table.rows << labelRow(paymode);
    const int grand = int(table.rows.size());
    table.rows << labelRow(QStringLiteral("Grand Total"));

    writeTotals(table, subTotal[0],
                [&](int col) { return columnSum(table, col, 0, subTotal[0] - 1); });
    writeTotals(table, subTotal[1],
                [&](int col) { return columnSum(table, col, subTotal[0] + 1, subTotal[1] - 1); });
    for (int p = 0; p < 3; ++p) {
        writeTotals(table, both + p, [&](int col) {
            qint64 sum = 0;
            for (int r = 0; r <= subTotal[1]; ++r) {
                if (table.cell(r, 0).text.compare(kPaymodes[p], Qt::CaseInsensitive) == 0) {
                    sum += table.cell(r, col).value();
                }
            }
            return sum;
        });
    }
    writeTotals(table, grand, [&](int col) {
        return table.cell(subTotal[0], col).value() + table.cell(subTotal[1], col).value();
    });
    for (int row : {subTotal[0], subTotal[1], grand}) {
        table.rows[row].color = rgb::kBlue;
        table.rows[row].kind = ReportRow::Kind::Total;
    }

    // A paymode row that holds nothing goes. A negative amount (a refund larger
    // than the deposit) is something, so its row stays.
    for (int r = int(table.rows.size()) - 1; r >= 0; --r) {
        const ReportRow& row = table.rows.at(r);
        if (!isPaymodeLabel(row.cells.value(0).text)) continue;
        bool holdsSomething = false;
        for (int col = 1; col < kColumns; ++col) {
            if (table.cell(r, col).value() != 0) holdsSomething = true;
        }
        if (!holdsSomething) table.rows.remove(r);
    }
}

}  // namespace

ReportTable generalAccounts(Context& ctx, const GeneralAccountsFilter& filter) {
    ReportTable table;
    table.title = kGeneralAccountsCaption;
    const auto col = [](const QString& caption, ReportAlign align) {
        return ReportColumn{caption, 1200, align};
    };
    table.columns = {col(QStringLiteral("Date"), ReportAlign::Centre),
                     col(QStringLiteral("Order\r\nOrder No.s"), ReportAlign::Left),
                     col(QStringLiteral("Rent\r\nReceived"), ReportAlign::Right),
                     col(QStringLiteral("Booking\r\nOrder No.s"), ReportAlign::Left),
                     col(QStringLiteral("Deposit\r\nCollected"), ReportAlign::Right),
                     col(QStringLiteral("Return\r\nOrder No.s"), ReportAlign::Left),
                     col(QStringLiteral("Charges"), ReportAlign::Right),
                     col(QStringLiteral("Balance\r\nCollected"), ReportAlign::Right),
                     col(QStringLiteral("Refund"), ReportAlign::Right),
                     col(QStringLiteral("Earnings"), ReportAlign::Right)};
    try {
        if (filter.view == View::OverallSummary) {
            fillOverallSummary(ctx, table, filter);
        } else {
            fillRows(ctx, table, filter, filter.type, filter.paymode);
        }
    } catch (const DbError& e) {
        table.complete = false;
        ctx.ErrorReport(kGeneralAccountsCaption, QStringLiteral("Fill_Fields"), e);
    }
    return table;
}

}  // namespace kestrano
