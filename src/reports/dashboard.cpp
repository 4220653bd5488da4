#include "reports/dashboard.h"

#include "core/context.h"
#include "reports/report_filters.h"
#include "store/database.h"

#include <QHash>

#include <algorithm>

namespace kestrano {

namespace {

const QString kTypeNames[kTypeCount] = {QStringLiteral("Dress"), QStringLiteral("Jewellery"),
                                        QStringLiteral("Other")};
const QString kPaymodeNames[kPaymodeCount] = {QStringLiteral("Cash"), QStringLiteral("UPI"),
                                              QStringLiteral("Card"), QStringLiteral("Other")};

// The same matching as the reports' filters, so that each split is what the
// report shows for that filter.
int typeOf(const QVariant& type) {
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

// The three transactions of an item row: which date, header and amounts each
// one counts, and when. A carried order's order part was counted in its first
// year, as were a carried hand-over and return; what a carried order's row
// earns after it came counts with its return.
struct Part {
    const char* day;
    const char* header;  // alias of the header table
    const char* join;
    const char* sums;
    const char* condition;
};

const Part kParts[] = {
    {"D.Order_EntryDate", "O", "", "SUM(D.Rent_Received), SUM(D.Earnings)",
     "COALESCE(O.CarriedFromYear, 0) <= 0"},
    {"D.Booking_EntryDate", "B", " LEFT JOIN Dress_Booking B ON B.ID = D.BookingID",
     "SUM(D.Booking_Deposit)", "D.IsBooked = 1 AND COALESCE(B.CarriedFromYear, 0) <= 0"},
    {"D.Return_EntryDate", "R", " LEFT JOIN Dress_Return R ON R.ID = D.ReturnID",
     "SUM(D.Return_Charges), SUM(D.Return_Balance_Collected), SUM(D.Return_Refund),"
     " SUM(CASE WHEN COALESCE(O.CarriedFromYear, 0) > 0 THEN COALESCE(D.Earnings, 0) -"
     " COALESCE(D.Carried_Earnings, 0) ELSE 0 END)",
     "D.IsReturned = 1 AND COALESCE(R.CarriedFromYear, 0) <= 0"},
};

int monthIndex(const QDate& from, const QDate& day) {
    return (day.year() - from.year()) * 12 + day.month() - from.month();
}

// The money of the year: one grouped query per part, by day, item type and
// the header's paymode (each few hundred rows), added up by month here. The
// year's rows are read once each rather than gathered through the date's
// index, as General Accounts reads them.
void readMoney(Context& ctx, DashboardFigures& f) {
    Database& db = ctx.yearDb();
    const Dialect& dialect = db.dialect();
    const QVariantList values{ctx.CurrentProfileID, f.from, f.to.addDays(1)};
    for (int kind = 0; kind < 3; ++kind) {
        const Part& part = kParts[kind];
        const QString day = dialect.dayText(QString::fromLatin1(part.day));
        const QString header = QString::fromLatin1(part.header);
        const QString sql =
            QStringLiteral("SELECT %1, M.Type, %2.ID IS NOT NULL, %2.PayMode, %3"
                           " FROM Dress_OBR_Details D"
                           " LEFT JOIN Master M ON M.ID = D.DressID"
                           " LEFT JOIN Dress_Order O ON O.ID = D.ParentID%4"
                           " WHERE D.YourProfileID = ? AND %5 >= ? AND %5 < ? AND %6"
                           " GROUP BY %1, M.Type, %2.ID IS NOT NULL, %2.PayMode")
                .arg(day, header, QString::fromLatin1(part.sums), QString::fromLatin1(part.join),
                     dialect.noIndex(QString::fromLatin1(part.day)),
                     QString::fromLatin1(part.condition));
        db.forEachRow(sql, values, [&](const QVector<QVariant>& row) {
            const int month = monthIndex(f.from, QDate::fromString(row.at(0).toString(), Qt::ISODate));
            if (month < 0 || month >= f.months.size()) return true;
            MoneySums& s = f.months[month].sums[typeOf(row.at(1))]
                                                [paymodeOf(row.at(2).toLongLong() != 0, row.at(3))];
            const auto sum = [&](int column) { return row.at(column).toLongLong(); };
            if (kind == 0) {
                s.rentReceived += sum(4);
                s.earnings += sum(5);
            } else if (kind == 1) {
                s.deposit += sum(4);
            } else {
                s.charges += sum(4);
                s.balance += sum(5);
                s.refund += sum(6);
                s.earnings += sum(7);
            }
            return true;
        });
    }
}

// Orders taken by weekday: the orders whose order part the year counts, by
// their day, as General Accounts lists them.
void readOrders(Context& ctx, DashboardFigures& f) {
    Database& db = ctx.yearDb();
    const QString day = db.dialect().dayText(QStringLiteral("D.Order_EntryDate"));
    db.forEachRow(QStringLiteral("SELECT %1, COUNT(DISTINCT D.ParentID) FROM Dress_OBR_Details D"
                                 " LEFT JOIN Dress_Order O ON O.ID = D.ParentID"
                                 " WHERE D.YourProfileID = ? AND D.Order_EntryDate >= ?"
                                 " AND D.Order_EntryDate < ? AND %2 GROUP BY %1")
                      .arg(day, QString::fromLatin1(kParts[0].condition)),
                  {ctx.CurrentProfileID, f.from, f.to.addDays(1)},
                  [&](const QVector<QVariant>& row) {
                      const QDate d = QDate::fromString(row.at(0).toString(), Qt::ISODate);
                      if (d.isValid()) f.ordersByWeekday[d.dayOfWeek() - 1] += row.at(1).toLongLong();
                      return true;
                  });
}

// Each item's earnings in one grouped query (the order and return parts as
// readMoney counts them), and the shop's items beside them.
QHash<qint64, DashboardItem> readItemEarnings(Context& ctx, const DashboardFigures& f) {
    Database& db = ctx.yearDb();
    QHash<qint64, DashboardItem> items;
    db.forEachRow(QStringLiteral("SELECT ID, Type, Code, Name FROM Master WHERE YourProfileID = ?"),
                  {ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
                      DashboardItem& item = items[row.at(0).toLongLong()];
                      item.id = row.at(0).toLongLong();
                      item.type = row.at(1).toString();
                      item.code = row.at(2).toLongLong();
                      item.name = row.at(3).toString();
                      return true;
                  });
    const QDate next = f.to.addDays(1);
    db.forEachRow(
        QStringLiteral(
            "SELECT D.DressID,"
            " SUM(CASE WHEN D.Order_EntryDate >= ? AND D.Order_EntryDate < ? AND %1"
            " THEN COALESCE(D.Earnings, 0) ELSE 0 END),"
            " SUM(CASE WHEN D.Return_EntryDate >= ? AND D.Return_EntryDate < ? AND %2"
            " AND COALESCE(O.CarriedFromYear, 0) > 0"
            " THEN COALESCE(D.Earnings, 0) - COALESCE(D.Carried_Earnings, 0) ELSE 0 END)"
            " FROM Dress_OBR_Details D"
            " LEFT JOIN Dress_Order O ON O.ID = D.ParentID"
            " LEFT JOIN Dress_Return R ON R.ID = D.ReturnID"
            " WHERE D.YourProfileID = ? GROUP BY D.DressID")
            .arg(QString::fromLatin1(kParts[0].condition), QString::fromLatin1(kParts[2].condition)),
        {f.from, next, f.from, next, ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
            const qint64 earned = row.at(1).toLongLong() + row.at(2).toLongLong();
            const qint64 id = row.at(0).toLongLong();
            if (earned == 0 && !items.contains(id)) return true;
            DashboardItem& item = items[id];
            item.id = id;
            item.earnings += earned;
            return true;
        });
    return items;
}

// Days out: each hand-over to its return (or to today while out), clipped to
// the year up to today; ranges of one item that meet or overlap count once.
void readDaysOut(Context& ctx, const DashboardFigures& f, QHash<qint64, DashboardItem>& items) {
    if (f.daysSoFar <= 0) return;
    const QDate last = f.from.addDays(f.daysSoFar - 1);
    Database& db = ctx.yearDb();
    const Dialect& dialect = db.dialect();
    qint64 current = -1;
    QDate runStart, runEnd;
    const auto close = [&] {
        if (current >= 0 && runStart.isValid()) {
            DashboardItem& item = items[current];
            item.id = current;
            item.daysOut += int(runStart.daysTo(runEnd)) + 1;
        }
        runStart = runEnd = QDate();
    };
    db.forEachRow(
        QStringLiteral("SELECT D.DressID, %1, CASE WHEN D.IsReturned = 1 THEN %2 END"
                       " FROM Dress_OBR_Details D"
                       " WHERE D.YourProfileID = ? AND D.IsBooked = 1 AND D.Booking_EntryDate < ?"
                       " AND (COALESCE(D.IsReturned, 0) <> 1 OR D.Return_EntryDate IS NULL"
                       " OR D.Return_EntryDate >= ?)"
                       " ORDER BY D.DressID, %1")
            .arg(dialect.dayText(QStringLiteral("D.Booking_EntryDate")),
                 dialect.dayText(QStringLiteral("D.Return_EntryDate"))),
        {ctx.CurrentProfileID, last.addDays(1), f.from}, [&](const QVector<QVariant>& row) {
            const qint64 id = row.at(0).toLongLong();
            QDate start = QDate::fromString(row.at(1).toString(), Qt::ISODate);
            if (!start.isValid()) return true;
            // A return without its day is taken as the hand-over's.
            QDate end = row.at(2).isNull() ? last
                                           : QDate::fromString(row.at(2).toString(), Qt::ISODate);
            if (!end.isValid()) end = start;
            start = std::max(start, f.from);
            end = std::min(end, last);
            if (end < start) return true;
            if (id != current) {
                close();
                current = id;
            }
            if (runStart.isValid() && start <= runEnd.addDays(1)) {
                runEnd = std::max(runEnd, end);
            } else {
                close();
                runStart = start;
                runEnd = end;
            }
            return true;
        });
    close();
}

}  // namespace

MoneySums& MoneySums::operator+=(const MoneySums& o) {
    rentReceived += o.rentReceived;
    deposit += o.deposit;
    charges += o.charges;
    balance += o.balance;
    refund += o.refund;
    earnings += o.earnings;
    return *this;
}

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

double DashboardFigures::utilisation(const DashboardItem& item) const {
    return daysSoFar > 0 ? 100.0 * item.daysOut / daysSoFar : 0.0;
}

DashboardFigures dashboardFigures(Context& ctx) {
    DashboardFigures f;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    f.from = QDate::fromString(ctx.OpeningDate, dateFormat);
    f.to = QDate::fromString(ctx.ClosingDate, dateFormat);
    if (!f.from.isValid()) f.from = QDate(ctx.OpeningYear.toInt(), 4, 1);
    if (!f.to.isValid()) f.to = f.from.addYears(1).addDays(-1);
    const QDate today = ctx.clock.today();
    f.daysSoFar = today < f.from ? 0 : int(f.from.daysTo(std::min(today, f.to))) + 1;
    for (QDate m(f.from.year(), f.from.month(), 1); m <= f.to; m = m.addMonths(1)) {
        DashboardMonth month;
        month.first = m;
        f.months << month;
    }
    try {
        readMoney(ctx, f);
        readOrders(ctx, f);
        QHash<qint64, DashboardItem> items = readItemEarnings(ctx, f);
        readDaysOut(ctx, f, items);
        f.items.reserve(items.size());
        for (const DashboardItem& item : std::as_const(items)) f.items << item;
        std::sort(f.items.begin(), f.items.end(),
                  [](const DashboardItem& a, const DashboardItem& b) {
                      if (a.earnings != b.earnings) return a.earnings > b.earnings;
                      const int byType = a.type.compare(b.type, Qt::CaseInsensitive);
                      if (byType != 0) return byType < 0;
                      if (a.code != b.code) return a.code < b.code;
                      return a.id < b.id;
                  });
    } catch (const DbError& e) {
        f.complete = false;
        ctx.ErrorReport(kDashboardCaption, QStringLiteral("Fill_Fields"), e);
    }
    return f;
}

}  // namespace kestrano
