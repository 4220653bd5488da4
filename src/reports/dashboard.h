#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>

namespace kestrano {

struct Context;

inline const QString kDashboardCaption = QStringLiteral("Dashboard");

// Item types and paymodes the figures are split by. The last of each takes
// what matches none of the named ones (an item row whose item is gone, a
// transaction without its header row or in another paymode), so that the
// splits always add up to the whole.
enum DashboardType { kDressType, kJewelleryType, kOtherType, kTypeCount };
enum DashboardPaymode { kCashPay, kUpiPay, kCardPay, kOtherPay, kPaymodeCount };
QString dashboardTypeName(int type);
QString dashboardPaymodeName(int paymode);

struct DashboardMonth {
    QDate first;  // the month's first day
    MoneySums sums[kTypeCount][kPaymodeCount];

    MoneySums ofType(int type) const;
    MoneySums ofPaymode(int paymode) const;
    MoneySums total() const;
};

struct DashboardItem {
    qint64 id = 0;
    QString type;  // empty for an item row whose item is gone
    qint64 code = 0;
    QString name;
    qint64 earnings = 0;  // what the year counts of its rows (General Accounts' earnings)
    // Days it was out: from its hand-over to its return, both days counted,
    // over the year up to today; one still out counts to today.
    int daysOut = 0;
};

struct DashboardFigures {
    QDate from;  // the year's first and last day
    QDate to;
    // Days of the year gone by up to today (all of a past year): what the
    // days out are a share of.
    int daysSoFar = 0;
    QVector<DashboardMonth> months;  // April to March
    // Every item of the shop and every one that earned in the year, the
    // highest earner first (then by type and code).
    QVector<DashboardItem> items;
    // Orders taken (as General Accounts lists them) by weekday, Monday first.
    std::array<qint64, 7> ordersByWeekday{};
    bool complete = true;  // false after a failure, already reported

    MoneySums total() const;
    // Days out as a share of the days so far, in percent.
    double utilisation(const DashboardItem& item) const;
};

// The current financial year's figures from one pass over its rows; a failure
// is reported under the dashboard's caption.
DashboardFigures dashboardFigures(Context& ctx);

}  // namespace kestrano
