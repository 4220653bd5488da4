#include "reports/general_accounts.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "reports/report_heading.h"
#include "store/database.h"

#include <map>
#include <set>

#include <functional>

namespace kestrano {

namespace {

using View = GeneralAccountsFilter::View;

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
constexpr int kColumns = 10;
// Money columns, from 0: rent received, deposit, charges, balance, refund, earnings.
constexpr int kMoneyColumns[] = {2, 4, 6, 7, 8, 9};
constexpr int kListColumns[] = {1, 3, 5};

using Amounts = MoneySums;

qint64 moneyAt(const Amounts& a, int moneyIndex) {
    const qint64 all[] = {a.rentReceived, a.deposit, a.charges, a.balance, a.refund, a.earnings};
    return all[moneyIndex];
}

// The three transactions an item row records, each dated by its own entry
// date and taken in its own header's paymode: the order (rent received and
// earnings), the hand-over (deposit, when handed over) and the return
// (charges, balance and refund, when returned).
enum Kind { kOrder = 0, kBooking = 1, kReturn = 2 };

// Where the sums of one filter go.
struct Bucket {
    QString type;
    QString paymode;
    std::map<QString, Amounts> days;  // by 'YYYY-MM-DD'; one empty key outside the Detailed view
};

// One pass over the item rows that have any transaction within the days; each
// transaction is added to every bucket whose filters it passes. The "+" keeps
// the three date indexes out of the plan: gathering the rows through all three
// costs more than reading the year's rows once. Dates are
// stored as 'YYYY-MM-DD'; a date stored with a time of day counts by its day.
// The order-number lists, by the type alone, come from the same pass.
void scan(Context& ctx, const QDate& from, const QDate& to, bool byDay, QVector<Bucket>& buckets,
          std::map<QString, std::set<qint64>> lists[3], const QString& listType) {
    const QString first = from.toString(Qt::ISODate);
    const QString last = to.toString(Qt::ISODate);
    const QDate next = to.addDays(1);
    const QVariantList values{ctx.CurrentProfileID, from, next, from, next, from, next};
    Database& db = ctx.yearDb();
    const Dialect& dialect = db.dialect();
    db.forEachRow(
        QStringLiteral("SELECT D.ParentID, ") +
            dialect.dayText(QStringLiteral("D.Order_EntryDate")) + QStringLiteral(", ") +
            dialect.dayText(QStringLiteral("D.Booking_EntryDate")) + QStringLiteral(", ") +
            dialect.dayText(QStringLiteral("D.Return_EntryDate")) +
            QStringLiteral(", D.IsBooked, D.IsReturned,"
                           " D.Rent_Received, D.Earnings, D.Booking_Deposit, D.Return_Charges,"
                           " D.Return_Balance_Collected, D.Return_Refund, M.Type,"
                           " O.ID IS NOT NULL, O.PayMode, B.ID IS NOT NULL, B.PayMode, R.ID IS NOT "
                           "NULL, R.PayMode") +
            kCarriedColumns +
            QStringLiteral(" FROM Dress_OBR_Details D"
                           " LEFT JOIN Master M ON M.ID = D.DressID"
                           " LEFT JOIN Dress_Order O ON O.ID = D.ParentID"
                           " LEFT JOIN Dress_Booking B ON B.ID = D.BookingID"
                           " LEFT JOIN Dress_Return R ON R.ID = D.ReturnID"
                           " WHERE D.YourProfileID = ?"
                           " AND ((%1 >= ? AND D.Order_EntryDate < ?)"
                           " OR (%2 >= ? AND D.Booking_EntryDate < ?)"
                           " OR (%3 >= ? AND D.Return_EntryDate < ?))")
                .arg(dialect.noIndex(QStringLiteral("D.Order_EntryDate")),
                     dialect.noIndex(QStringLiteral("D.Booking_EntryDate")),
                     dialect.noIndex(QStringLiteral("D.Return_EntryDate"))),
        values, [&](const QVector<QVariant>& row) {
            const qint64 order = row.at(0).toLongLong();
            const QVariant& type = row.at(12);
            const CountedParts parts = countedParts(row, 19);
            const bool counted[] = {parts.order, parts.booking, parts.returned};
            for (int kind = kOrder; kind <= kReturn; ++kind) {
                const QString day = row.at(1 + kind).toString();
                if (day.isEmpty() || day < first || day > last || !counted[kind]) continue;
                if (byDay && typeMatches(listType, type)) lists[kind][day].insert(order);
                if (kind == kBooking && row.at(4).toLongLong() != 1) continue;
                if (kind == kReturn && row.at(5).toLongLong() != 1) continue;
                const bool hasHeader = row.at(13 + 2 * kind).toLongLong() != 0;
                const QVariant& paymode = row.at(14 + 2 * kind);
                for (Bucket& bucket : buckets) {
                    if (!typeMatches(bucket.type, type) ||
                        !paymodeMatches(bucket.paymode, hasHeader, paymode)) {
                        continue;
                    }
                    Amounts& a = bucket.days[byDay ? day : QString()];
                    if (kind == kOrder) {
                        a.rentReceived += row.at(6).toLongLong();
                        a.earnings += row.at(7).toLongLong();
                    } else if (kind == kBooking) {
                        a.deposit += row.at(8).toLongLong();
                    } else {
                        a.charges += row.at(9).toLongLong();
                        a.balance += row.at(10).toLongLong();
                        a.refund += row.at(11).toLongLong();
                        a.earnings += parts.returnEarnings;
                    }
                }
            }
            return true;
        });
}

QString joinedNumbers(const std::set<qint64>& numbers) {
    QString text;
    for (const qint64 n : numbers) {
        if (!text.isEmpty()) text += QStringLiteral(", ");
        text += QString::number(n);
    }
    return text;
}

ReportRow dataRow(const QString& first, const QString lists[3], const Amounts& a) {
    ReportRow row;
    row.cells.resize(kColumns);
    row.cells[0] = ReportCell::plain(first);
    for (int i = 0; i < 3; ++i) row.cells[kListColumns[i]] = ReportCell::plain(lists[i]);
    for (int i = 0; i < 6; ++i) row.cells[kMoneyColumns[i]] = ReportCell::number(moneyAt(a, i));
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

// The data rows of one bucket: a row per day in the Detailed view, else one
// row for the whole range (also when nothing matched).
void appendRows(ReportTable& table, const GeneralAccountsFilter& filter, const Bucket& bucket,
                std::map<QString, std::set<qint64>> lists[3]) {
    const bool detailed = filter.view == View::Detailed;
    if (!detailed) {
        QString none[3];
        const auto it = bucket.days.find(QString());
        const QString first = filter.view == View::OverallSummary ? bucket.paymode : QString();
        table.rows << dataRow(first, none, it == bucket.days.end() ? Amounts{} : it->second);
        return;
    }
    for (const auto& [day, amounts] : bucket.days) {
        QString dayLists[3];
        for (int k = 0; k < 3; ++k) dayLists[k] = joinedNumbers(lists[k][day]);
        const QDate date = QDate::fromString(day, Qt::ISODate);
        table.rows << dataRow(date.isValid() ? date.toString(kDateFormat) : day, dayLists, amounts);
    }
}

// The Detailed or Summarised view: its rows, then the total.
void fillView(Context& ctx, ReportTable& table, const GeneralAccountsFilter& filter) {
    const bool detailed = filter.view == View::Detailed;
    QVector<Bucket> buckets{{filter.type, filter.paymode, {}}};
    std::map<QString, std::set<qint64>> lists[3];
    scan(ctx, filter.from, filter.to, detailed, buckets, lists, filter.type);
    appendRows(table, filter, buckets.first(), lists);
    // A day's row says which day it was: the Detailed view keeps it and adds
    // the total under it even when the range holds one day.
    if (table.rows.size() >= 2 || (detailed && !table.rows.isEmpty())) {
        ReportRow total = labelRow(QStringLiteral("Total"), rgb::kBlue);
        total.kind = ReportRow::Kind::Total;
        for (int col : kMoneyColumns) {
            total.cells[col] =
                ReportCell::amountOrEmpty(columnSum(table, col, 0, int(table.rows.size()) - 1));
        }
        table.rows << total;
    } else if (table.rows.size() == 1) {
        // The Summarised view's single row is its own total.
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
    QVector<Bucket> buckets;
    for (const QString& type : types) {
        for (const QString& paymode : kPaymodes) buckets << Bucket{type, paymode, {}};
    }
    std::map<QString, std::set<qint64>> lists[3];
    scan(ctx, filter.from, filter.to, false, buckets, lists, QString());
    for (int t = 0; t < 2; ++t) {
        table.rows << labelRow(types[t], rgb::kMagenta);
        for (int p = 0; p < 3; ++p) appendRows(table, filter, buckets.at(t * 3 + p), lists);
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
    table.heading = reportHeading(ctx, filter);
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
            fillView(ctx, table, filter);
        }
    } catch (const DbError& e) {
        table.complete = false;
        ctx.ErrorReport(kGeneralAccountsCaption, QStringLiteral("Fill_Fields"), e);
    }
    return table;
}

}  // namespace kestrano
