/*
 * Builds the ReportHeading printed above each report: the shop's name, the report's name, and
 * "Label: value" lines describing the filters in use. Each public function starts from heading(),
 * which reads the shop name and strips the caption's "Report: " prefix. It then appends its detail
 * lines in a fixed order. A date that is not set prints as "-", and the filter lists' bracketed
 * first entries print without their brackets.
 */
#include "reports/report_heading.h"

#include "core/context.h"
#include "maintenance/shop_details.h"
#include "reports/customer_report.h"
#include "reports/item_history.h"
#include "reports/report_filters.h"

namespace kestrano {

namespace {

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");

QString day(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QStringLiteral("-");
}

// "[Both]" and "[All]" read as words on paper.
QString choice(const QString& value) {
    // For example, "[Both]" becomes "Both" and "[]" becomes empty. Text that lacks either bracket
    // is returned unchanged.
    QString text = value;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    return text;
}

QString detail(const QString& label, const QString& value) {
    return label + QStringLiteral(": ") + value;
}

ReportHeading heading(Context& ctx, const QString& caption) {
    ReportHeading h;
    // A shop whose details cannot be read still gets its report; the name
    // is then left out.
    try {
        h.shop = readShopDetails(ctx.generalDb(), ctx.CurrentProfileID).name;
    } catch (const DbError&) {
    }
    const QString prefix = QStringLiteral("Report: ");
    // For example, "Report: Alerts" gives "Alerts"; a caption without the prefix is used whole.
    h.report = caption.startsWith(prefix) ? caption.mid(prefix.size()) : caption;
    return h;
}

QString yearDetail(const Context& ctx) {
    return detail(QStringLiteral("Year"), ctx.YearLabel);
}

}  // namespace

ReportHeading reportHeading(Context& ctx, const GeneralAccountsFilter& filter) {
    using View = GeneralAccountsFilter::View;
    ReportHeading h = heading(ctx, kGeneralAccountsCaption);
    // The general accounts heading shows a period rather than a year; either end not set prints as
    // "-".
    h.details << detail(QStringLiteral("Period"),
                        day(filter.from) + QStringLiteral(" to ") + day(filter.to));
    const QString view = filter.view == View::Detailed     ? QStringLiteral("Detailed")
                         : filter.view == View::Summarised ? QStringLiteral("Summarised")
                                                           : QStringLiteral("Overall Summary");
    h.details << detail(QStringLiteral("View"), view);
    // The Overall Summary lays out every type and paymode: it takes neither.
    if (filter.view != View::OverallSummary) {
        h.details << detail(QStringLiteral("Type"), choice(filter.type))
                  << detail(QStringLiteral("Paymode"), choice(filter.paymode));
    }
    return h;
}

ReportHeading reportHeading(Context& ctx, const OrdersAccountsFilter& filter) {
    ReportHeading h = heading(ctx, kOrdersAccountsCaption);
    h.details << yearDetail(ctx);
    QString orders = QStringLiteral("All");
    // Only order numbers above 0 count. For example, from 5 and to 0 give "from 5"; both 0 give
    // "All".
    if (filter.orderFrom > 0 && filter.orderTo > 0) {
        orders = QStringLiteral("%1 to %2").arg(filter.orderFrom).arg(filter.orderTo);
    } else if (filter.orderFrom > 0) {
        orders = QStringLiteral("from %1").arg(filter.orderFrom);
    } else if (filter.orderTo > 0) {
        orders = QStringLiteral("up to %1").arg(filter.orderTo);
    }
    h.details << detail(QStringLiteral("Order No."), orders)
              << detail(QStringLiteral("Type"), choice(filter.type))
              << detail(QStringLiteral("Paymode"), choice(filter.paymode));
    return h;
}

ReportHeading reportHeading(Context& ctx, const AlertsFilter& filter) {
    ReportHeading h = heading(ctx, kAlertsCaption);
    h.details << detail(QStringLiteral("Due on or before"), day(filter.date))
              << detail(QStringLiteral("Alert Type"), filter.alertType)
              << detail(QStringLiteral("Type"), choice(filter.type));
    // A search is listed only when text was entered, and its label is the field searched on.
    if (!filter.searchText.isEmpty()) h.details << detail(filter.searchOn, filter.searchText);
    return h;
}

ReportHeading reportHeading(Context& ctx, const AllItemsFilter& filter) {
    ReportHeading h = heading(ctx, kAllItemsCaption);
    h.details << yearDetail(ctx) << detail(QStringLiteral("Type"), choice(filter.type));
    return h;
}

ReportHeading itemHistoryHeading(Context& ctx, const QString& type, qint64 code,
                                 const QString& name) {
    ReportHeading h = heading(ctx, kItemHistoryCaption);
    // For example, type "Dress", code 12 and no name give "Dress Code 12"; a name adds ", name"
    // after the code.
    QString item = type + QStringLiteral(" Code ") + QString::number(code);
    if (!name.isEmpty()) item += QStringLiteral(", ") + name;
    h.details << detail(QStringLiteral("Item"), item) << yearDetail(ctx);
    return h;
}

ReportHeading customerHistoryHeading(Context& ctx, const QString& mobile) {
    ReportHeading h = heading(ctx, kCustomerHistoryCaption);
    h.details << detail(QStringLiteral("Mobile No."), mobile);
    return h;
}

}  // namespace kestrano
