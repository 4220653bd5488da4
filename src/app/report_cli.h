#pragma once

// What `kestrano-admin report` is asked for: the report, its filters as its
// window would hold them, and where the table goes.

#include "alerts/alerts_report.h"
#include "reports/all_items.h"
#include "reports/general_accounts.h"
#include "reports/orders_accounts.h"
#include "reports/report_table.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;

// One option of the command: its CLI11 flags ("-o,--output"), its long name
// as the given options are keyed ("--output"), what its value is, and its help.
struct ReportOption {
    QString flags;
    QString name;
    QString value;
    QString help;
};
const QVector<ReportOption>& reportOptions();

// The help of the report name: every report the command knows.
QString reportNameHelp();

enum class ReportKind { GeneralAccounts, OrdersAccounts, Alerts, ItemHistory, AllItems, Customer };
enum class ReportFormat { Csv, Xlsx, Pdf };

struct ReportRequest {
    ReportKind kind = ReportKind::GeneralAccounts;
    GeneralAccountsFilter generalAccounts;
    OrdersAccountsFilter ordersAccounts;
    AlertsFilter alerts;
    qint64 itemCode = 0;
    AllItemsFilter allItems;
    QString mobile;  // customer: the number as given
    ReportFormat format = ReportFormat::Csv;
    QString outputFile;  // empty: standard output (CSV only)
    int year = 0;        // the opening year of the year read; 0: the current one
};

// The request that the report name and the options given (their texts by long
// name) make on `today`. Options left out take the window's opening values.
// Empty, with *refusal saying why, for an unknown or unavailable report, an
// option that another report takes, or a value out of place.
std::optional<ReportRequest> readReportRequest(const QString& name,
                                               const QMap<QString, QString>& given,
                                               const QDate& today, QString* refusal);

// What a report gives: one table, or titled blocks: an item's three (its
// order count and earnings, its history, its bookings), a customer's two.
struct ReportBlocks {
    QVector<ReportTable> blocks;
    bool complete = true;  // false after a failure, already reported
    // "Invalid Dress Code." for a code no item has; a mobile number no order has
    QString refusal;
};

// The report's tables, through the code its window uses.
ReportBlocks fillReport(Context& ctx, const ReportRequest& request);

}  // namespace kestrano
