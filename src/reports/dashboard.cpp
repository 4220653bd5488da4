/*
 * Computes the dashboard's figures for the current financial year. dashboardFigures takes the
 * year's bounds and its days so far from the context. readYear then walks the profile's Master
 * rows and its item rows once. Along the way it adds money into a month by type by paymode grid,
 * each item's earnings, the orders per weekday and the ranges each item was out. addDaysOut merges
 * those ranges into days out, and the items are sorted by earnings. The sums on DashboardMonth and
 * DashboardFigures only add up that grid. A database failure leaves partial figures, marked
 * incomplete and reported.
 */
#include "reports/dashboard.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "store/database.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <utility>

namespace kestrano {

namespace {

// Indexed by DashboardType and DashboardPaymode. The last name of each is never matched, because
// typeOf and paymodeOf stop before it and fall through to it.
const QString kTypeNames[kTypeCount] = {QStringLiteral("Dress"), QStringLiteral("Jewellery"),
                                        QStringLiteral("Other")};
const QString kPaymodeNames[kPaymodeCount] = {QStringLiteral("Cash"), QStringLiteral("UPI"),
                                              QStringLiteral("Card"), QStringLiteral("Other")};

// The same matching as the reports' filters, so that each split is what the
// report shows for that filter.
int typeOf(const QVariant& type) {
    // A null type, which the left join gives for an item row whose item is gone, matches nothing
    // and lands in Other.
    for (int t = 0; t < kOtherType; ++t) {
        if (type.isValid() && typeMatches(kTypeNames[t], type)) return t;
    }
    return kOtherType;
}

int paymodeOf(bool hasHeader, const QVariant& paymode) {
    for (int p = 0; p < kOtherPay; ++p) {
        if (paymodeMatches(kPaymodeNames[p], hasHeader, paymode)) return p;
    }
    return kOtherPay;
}

// Months counted from the year's first month. For example, a year from 2024-04-01 and the day
// 2025-01-15 give 12 + 1 - 4 = 9, the tenth month, January.
int monthIndex(const QDate& from, const QDate& day) {
    return (day.year() - from.year()) * 12 + day.month() - from.month();
}

// A day stored as 'YYYY-MM-DD' (its first ten characters); invalid otherwise.
QDate isoDay(const QVariant& value) {
    if (value.isNull()) return {};
    const QString text = value.toString();
    // Only the first ten characters are read, so a time after the day is ignored. Anything without
    // dashes at positions 4 and 7, or with a non-digit, gives an invalid date.
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') return {};
    int digits[8];
    for (int i = 0, k = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        const int d = text.at(i).digitValue();
        if (d < 0 || d > 9) return {};
        digits[k++] = d;
    }
    // An out-of-range month or day, such as 13 or 32, still yields an invalid QDate here rather
    // than a wrapped one.
    return QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                 digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
}

// The columns of the one pass over the year's item rows.
enum Column {
    // Positions in each row of the item query below; the order must match its SELECT list exactly,
    // or every figure reads the wrong column.
    cItem,
    cOrder,
    cOrderDay,
    cBookingDay,
    cReturnDay,
    cIsBooked,
    cIsReturned,
    cRentReceived,
    cEarnings,
    cDeposit,
    cCharges,
    cBalance,
    cRefund,
    cType,
    cHeaders,  // order, Booking, Return: whether the header row is there, its paymode
    // The three header pairs take six columns, so the carried columns appended by kCarriedColumns
    // start right after them; countedParts reads from there.
    cCarried = cHeaders + 6,
};

struct OutRange {
    qint64 item;
    QDate start;
    QDate end;
};

// Days out: each hand-over to its return (or to today while out), clipped to
// the year up to today; ranges of one item that meet or overlap count once.
void addDaysOut(QVector<OutRange>& ranges, QHash<qint64, DashboardItem>& items) {
    // Sorting by item and then by start puts each item's ranges next to each other in start order,
    // so one pass can merge them.
    std::sort(ranges.begin(), ranges.end(), [](const OutRange& a, const OutRange& b) {
        return a.item != b.item ? a.item < b.item : a.start < b.start;
    });
    for (qsizetype i = 0; i < ranges.size();) {
        const qint64 id = ranges.at(i).item;
        // Creates an entry even for an item not listed from Master, so such items still appear
        // with their days out.
        DashboardItem& item = items[id];
        item.id = id;
        QDate runStart = ranges.at(i).start;
        QDate runEnd = ranges.at(i).end;
        for (++i; i < ranges.size() && ranges.at(i).item == id; ++i) {
            const OutRange& r = ranges.at(i);
            // A range that overlaps or merely touches the run (starting the day after it ends)
            // extends it. For example, days 1 to 5 and 6 to 8 make one run of 8 days, while 1 to 5
            // and 8 to 9 count 5 + 2.
            if (r.start <= runEnd.addDays(1)) {
                runEnd = std::max(runEnd, r.end);
            } else {
                // Both ends are counted, hence the +1: a range from a day to the same day is one
                // day out.
                item.daysOut += int(runStart.daysTo(runEnd)) + 1;
                runStart = r.start;
                runEnd = r.end;
            }
        }
        item.daysOut += int(runStart.daysTo(runEnd)) + 1;
    }
}

// Everything from one pass over the year's item rows, as General Accounts
// reads them (the same parts counted, the same type and paymode matching):
// the money by month, type and paymode, each item's earnings and days out,
// and the orders by the weekday they were taken. Reading the rows once costs
// less than a grouped query for each figure, each of which reads them all.
void readYear(Context& ctx, DashboardFigures& f) {
    Database& db = ctx.yearDb();
    const Dialect& dialect = db.dialect();

    QHash<qint64, DashboardItem> items;
    // Every item of the profile is entered first, so items that neither earned nor went out still
    // appear in f.items.
    db.forEachRow(QStringLiteral("SELECT ID, Type, Code, Name FROM Master WHERE YourProfileID = ?"),
                  {ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
                      DashboardItem& item = items[row.at(0).toLongLong()];
                      item.id = row.at(0).toLongLong();
                      item.type = row.at(1).toString();
                      item.code = row.at(2).toLongLong();
                      item.name = row.at(3).toString();
                      return true;
                  });

    // daysSoFar counts from f.from with both ends, so last is today, or the year's last day for a
    // past year.
    const QDate last = f.from.addDays(f.daysSoFar - 1);  // the days out end today
    QVector<OutRange> outRanges;
    // A set of order and day pairs, so an order with several item rows counts once on the weekday
    // chart, not once per item.
    std::set<std::pair<qint64, QDate>> ordersTaken;
    db.forEachRow(
        QStringLiteral("SELECT D.DressID, D.ParentID, %1, %2, %3, D.IsBooked, D.IsReturned,"
                       " D.Rent_Received, D.Earnings, D.Booking_Deposit, D.Return_Charges,"
                       " D.Return_Balance_Collected, D.Return_Refund, M.Type,"
                       " O.ID IS NOT NULL, O.PayMode, B.ID IS NOT NULL, B.PayMode,"
                       " R.ID IS NOT NULL, R.PayMode%4"
                       " FROM Dress_OBR_Details D"
                       " LEFT JOIN Master M ON M.ID = D.DressID"
                       " LEFT JOIN Dress_Order O ON O.ID = D.ParentID"
                       " LEFT JOIN Dress_Booking B ON B.ID = D.BookingID"
                       " LEFT JOIN Dress_Return R ON R.ID = D.ReturnID"
                       " WHERE D.YourProfileID = ?")
            .arg(dialect.dayText(QStringLiteral("D.Order_EntryDate")),
                 dialect.dayText(QStringLiteral("D.Booking_EntryDate")),
                 dialect.dayText(QStringLiteral("D.Return_EntryDate")), kCarriedColumns),
        {ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
            const qint64 itemId = row.at(cItem).toLongLong();
            const int type = typeOf(row.at(cType));
            const CountedParts parts = countedParts(row, cCarried);
            const bool booked = row.at(cIsBooked).toLongLong() == 1;
            const bool returned = row.at(cIsReturned).toLongLong() == 1;
            const QDate days[3] = {isoDay(row.at(cOrderDay)), isoDay(row.at(cBookingDay)),
                                   isoDay(row.at(cReturnDay))};
            // The order part counts whenever countedParts says so. The booking and return parts
            // also need the row's own booked or returned flag.
            const bool counted[3] = {parts.order, booked && parts.booking,
                                     returned && parts.returned};
            const auto amount = [&](int column) { return row.at(column).toLongLong(); };
            for (int kind = 0; kind < 3; ++kind) {
                const QDate& day = days[kind];
                // Each part goes into the month of its own day, so one row can add to three
                // different months. Parts without a valid day or outside the year are skipped.
                if (!counted[kind] || !day.isValid() || day < f.from || day > f.to) continue;
                const int month = monthIndex(f.from, day);
                if (month < 0 || month >= f.months.size()) continue;
                // The header columns come in pairs per part, a present flag and then the paymode:
                // the order reads cHeaders and cHeaders + 1, the booking + 2 and + 3, and the
                // return + 4 and + 5.
                const int paymode = paymodeOf(row.at(cHeaders + 2 * kind).toLongLong() != 0,
                                              row.at(cHeaders + 2 * kind + 1));
                MoneySums& s = f.months[month].sums[type][paymode];
                qint64 earned = 0;
                // The order part adds the rent received and the row's Earnings column. The return
                // part's earnings come from countedParts instead.
                if (kind == 0) {
                    s.rentReceived += amount(cRentReceived);
                    earned = amount(cEarnings);
                    ordersTaken.insert({row.at(cOrder).toLongLong(), day});
                } else if (kind == 1) {
                    s.deposit += amount(cDeposit);
                } else {
                    s.charges += amount(cCharges);
                    s.balance += amount(cBalance);
                    s.refund += amount(cRefund);
                    earned = parts.returnEarnings;
                }
                s.earnings += earned;
                // An item gets an entry when it earned, or when Master already listed it. A row
                // that earned nothing, for an item not in Master, adds no entry.
                if (earned != 0 || items.contains(itemId)) {
                    DashboardItem& item = items[itemId];
                    item.id = itemId;
                    item.earnings += earned;
                }
            }
            // Out from the hand-over to the return; a return without its day
            // leaves the item out.
            if (booked && f.daysSoFar > 0 && days[1].isValid()) {
                // The end is the return day when the row is returned and its return day is stored,
                // otherwise today. An end that still does not parse falls back to the hand-over
                // day, which gives one day out.
                QDate end = returned && !row.at(cReturnDay).isNull() ? days[2] : last;
                if (!end.isValid()) end = days[1];
                // Clipped to the year's start and to today. A range lying wholly before the year
                // or after today fails start <= end and is dropped.
                const QDate start = std::max(days[1], f.from);
                end = std::min(end, last);
                if (start <= end) outRanges.append({itemId, start, end});
            }
            return true;
        });

    // dayOfWeek gives 1 for Monday, so index 0 of ordersByWeekday is Monday.
    for (const auto& [order, day] : ordersTaken) ++f.ordersByWeekday[day.dayOfWeek() - 1];
    addDaysOut(outRanges, items);
    f.items.reserve(items.size());
    // QHash order is arbitrary; dashboardFigures sorts the list afterwards.
    for (const DashboardItem& item : std::as_const(items)) f.items << item;
}

}  // namespace

// An index outside the enum gives an empty name rather than reading past the array.
QString dashboardTypeName(int type) {
    return type >= 0 && type < kTypeCount ? kTypeNames[type] : QString();
}

QString dashboardPaymodeName(int paymode) {
    return paymode >= 0 && paymode < kPaymodeCount ? kPaymodeNames[paymode] : QString();
}

MoneySums DashboardMonth::ofType(int type) const {
    MoneySums s;
    for (int p = 0; p < kPaymodeCount; ++p) s += sums[type][p];
    return s;
}

MoneySums DashboardMonth::ofPaymode(int paymode) const {
    MoneySums s;
    for (int t = 0; t < kTypeCount; ++t) s += sums[t][paymode];
    return s;
}

// Built through ofType, so the month's total is the sum of every cell of its grid, whichever way
// it is split.
MoneySums DashboardMonth::total() const {
    MoneySums s;
    for (int t = 0; t < kTypeCount; ++t) s += ofType(t);
    return s;
}

MoneySums DashboardFigures::total() const {
    MoneySums s;
    for (const DashboardMonth& m : months) s += m.total();
    return s;
}

// For example, 45 days out of 90 so far gives 50.0. A year not yet begun gives 0 instead of
// dividing by zero.
double DashboardFigures::utilisation(const DashboardItem& item) const {
    return daysSoFar > 0 ? 100.0 * item.daysOut / daysSoFar : 0.0;
}

DashboardFigures dashboardFigures(Context& ctx) {
    DashboardFigures f;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // The context's dates are read as dd/MM/yyyy. A bad opening date falls back to 1 April of the
    // opening year. A bad closing date falls back to the day before the opening date one year on.
    f.from = QDate::fromString(ctx.OpeningDate, dateFormat);
    f.to = QDate::fromString(ctx.ClosingDate, dateFormat);
    if (!f.from.isValid()) f.from = QDate(ctx.OpeningYear.toInt(), 4, 1);
    if (!f.to.isValid()) f.to = f.from.addYears(1).addDays(-1);
    const QDate today = ctx.clock.today();
    // Both ends count, so a today equal to f.from gives 1. A today before the year gives 0, and a
    // today after it gives the whole year.
    f.daysSoFar = today < f.from ? 0 : int(f.from.daysTo(std::min(today, f.to))) + 1;
    // One month for each calendar month from the month of f.from through f.to, each starting with
    // all sums at zero; readYear relies on this list to place each day.
    for (QDate m(f.from.year(), f.from.month(), 1); m <= f.to; m = m.addMonths(1)) {
        DashboardMonth month;
        month.first = m;
        f.months << month;
    }
    try {
        readYear(ctx, f);
        // Highest earnings first, then by type without regard to case, then by code, then by id,
        // so equal earners always come out in the same order.
        std::sort(f.items.begin(), f.items.end(),
                  [](const DashboardItem& a, const DashboardItem& b) {
                      if (a.earnings != b.earnings) return a.earnings > b.earnings;
                      const int byType = a.type.compare(b.type, Qt::CaseInsensitive);
                      if (byType != 0) return byType < 0;
                      if (a.code != b.code) return a.code < b.code;
                      return a.id < b.id;
                  });
    } catch (const DbError& e) {
        // f keeps whatever readYear added before the throw, unsorted; complete tells the window
        // the figures are partial.
        f.complete = false;
        ctx.ErrorReport(kDashboardCaption, QStringLiteral("Fill_Fields"), e);
    }
    return f;
}

}  // namespace kestrano
