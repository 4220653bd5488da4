/*
 * Turns a report name and a map of option texts into a ReportRequest, then fills that report's
 * tables from the shop's data. readReportRequest checks the name against knownReports and refuses
 * any option the report does not take. An OptionReader then parses each value and keeps only the
 * first refusal, while a reader for each report builds its filter, and the format and output
 * checks come last. fillReport switches on the request's kind, calls the matching report function
 * and carries over its complete flag. reportOptions supplies the help text for every option.
 */
#include "app/report_cli.h"

#include "core/context.h"
#include "rental/customer_history.h"
#include "reports/customer_report.h"
#include "reports/item_history.h"
#include "store/mobile_key.h"

#include <QRegularExpression>

#include <utility>

namespace kestrano {

namespace {

// The given map's keys are compared with these exact texts, so -o must arrive keyed as --output;
// shownName turns it back into -o for messages.
const QString kFrom = QStringLiteral("--from");
const QString kTo = QStringLiteral("--to");
const QString kView = QStringLiteral("--view");
const QString kType = QStringLiteral("--type");
const QString kPaymode = QStringLiteral("--paymode");
const QString kOrderFrom = QStringLiteral("--order-from");
const QString kOrderTo = QStringLiteral("--order-to");
const QString kCode = QStringLiteral("--code");
const QString kDate = QStringLiteral("--date");
const QString kAlert = QStringLiteral("--alert");
const QString kSearchOn = QStringLiteral("--search-on");
const QString kSearch = QStringLiteral("--search");
const QString kFormat = QStringLiteral("--format");
const QString kOutput = QStringLiteral("--output");
const QString kYear = QStringLiteral("--year");
const QString kMobile = QStringLiteral("--mobile");

constexpr int kMaxOrderNo = 99999;    // the order-number boxes' range
constexpr int kMaxSearchLength = 25;  // the Alerts window's search box

// A report the command knows and the options it takes.
struct KnownReport {
    QString name;
    QStringList options;  // besides --format and -o
};

// Built once, on the first call; this order is also the order in which availableNames lists the
// reports.
const QVector<KnownReport>& knownReports() {
    static const QVector<KnownReport> reports = {
        {QStringLiteral("general-accounts"), {kFrom, kTo, kView, kType, kPaymode}},
        {QStringLiteral("orders-accounts"), {kType, kPaymode, kOrderFrom, kOrderTo}},
        {QStringLiteral("alerts"), {kDate, kType, kAlert, kSearchOn, kSearch}},
        {QStringLiteral("item-history"), {kCode}},
        {QStringLiteral("all-items"), {kType}},
        {QStringLiteral("customer"), {kMobile}},
    };
    return reports;
}

// With the six reports this gives "general-accounts, orders-accounts, alerts, item-history,
// all-items and customer".
QString availableNames() {
    QStringList names;
    for (const KnownReport& report : knownReports()) names << report.name;
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString shownName(const QString& option) {
    return option == kOutput ? QStringLiteral("-o") : option;
}

// {"Cash", "UPI", "Card"} gives "Cash, UPI or Card"; a list of one word gives that word alone.
QString orList(const QStringList& words) {
    QStringList head = words;
    const QString last = head.takeLast();
    return head.isEmpty() ? last : head.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Reads the options' texts into values; the first value out of place is
// kept as the refusal.
class OptionReader {
  public:
    // Only a reference to the map is kept, so the map must outlive the reader.
    explicit OptionReader(const QMap<QString, QString>& given) : m_given(given) {}

    bool has(const QString& name) const { return m_given.contains(name); }
    const QString& refusal() const { return m_refusal; }
    bool ok() const { return m_refusal.isEmpty(); }
    // Later refusals are dropped, so the message names the first problem met in reading order
    // while reading still goes on.
    void refuse(const QString& text) {
        if (m_refusal.isEmpty()) m_refusal = text;
    }

    // Missing gives the fallback; text that is present but unreadable, such as "2025-02-30", is
    // refused and returns an invalid date rather than the fallback.
    QDate date(const QString& name, const QDate& fallback) {
        if (!has(name)) return fallback;
        const QString text = m_given.value(name).trimmed();
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) {
            refuse(QStringLiteral("%1 takes a date as YYYY-MM-DD, not \"%2\".")
                       .arg(name, m_given.value(name)));
        }
        return day;
    }

    // One of the words (any case), given back as the value paired with it.
    QString choice(const QString& name, const QVector<std::pair<QString, QString>>& words,
                   const QString& fallback) {
        if (!has(name)) return fallback;
        const QString text = m_given.value(name).trimmed();
        QStringList spelled;
        for (const auto& [word, value] : words) {
            if (text.compare(word, Qt::CaseInsensitive) == 0) return value;
            spelled << word;
        }
        refuse(QStringLiteral("%1 takes %2, not \"%3\".")
                   .arg(name, orList(spelled), m_given.value(name)));
        return fallback;
    }

    // The pattern allows one to nine digits only, so toInt cannot overflow and signs are refused.
    // For example, " 12 " with max 9999 gives 12, while "100000" with max 99999 is refused and
    // gives the fallback.
    int number(const QString& name, int max, int fallback) {
        if (!has(name)) return fallback;
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
        const QString text = m_given.value(name).trimmed();
        if (digits.match(text).hasMatch() && text.toInt() <= max) return text.toInt();
        refuse(QStringLiteral("%1 takes a whole number from 0 to %2, not \"%3\".")
                   .arg(name)
                   .arg(max)
                   .arg(m_given.value(name)));
        return fallback;
    }

    // Raw and untrimmed; empty when the option was not given.
    QString text(const QString& name) const { return m_given.value(name); }

  private:
    const QMap<QString, QString>& m_given;
    QString m_refusal;
};

// Each word is paired with itself, so choice returns the canonical spelling whatever case was
// typed.
const QVector<std::pair<QString, QString>> kTypeWords = {
    {QStringLiteral("Dress"), QStringLiteral("Dress")},
    {QStringLiteral("Jewellery"), QStringLiteral("Jewellery")}};
const QVector<std::pair<QString, QString>> kPaymodeWords = {
    {QStringLiteral("Cash"), QStringLiteral("Cash")},
    {QStringLiteral("UPI"), QStringLiteral("UPI")},
    {QStringLiteral("Card"), QStringLiteral("Card")}};

// Example: on 2025-06-15 with year 0, the range is 2025-06-01 to 2025-06-15. With year 2023, it is
// 2023-04-01 to 2024-03-31. An explicit --from or --to replaces either bound.
GeneralAccountsFilter readGeneralAccounts(OptionReader& in, const QDate& today, int year) {
    using View = GeneralAccountsFilter::View;
    GeneralAccountsFilter filter;
    // The window opens on this month so far; on another year, on all of it.
    const bool thisYear = year == 0 || year == financialYearOf(today);
    filter.from =
        in.date(kFrom, thisYear ? QDate(today.year(), today.month(), 1) : QDate(year, 4, 1));
    filter.to = in.date(kTo, thisYear ? today : QDate(year + 1, 3, 31));
    // Either may be a default: the 1st of this month with --to in the past.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to) {
        in.refuse(QStringLiteral("--from %1 is later than --to %2: the range holds no day.")
                      .arg(filter.from.toString(Qt::ISODate), filter.to.toString(Qt::ISODate)));
    }
    const QString view = in.choice(kView,
                                   {{QStringLiteral("overall"), QStringLiteral("overall")},
                                    {QStringLiteral("detailed"), QStringLiteral("detailed")},
                                    {QStringLiteral("summarised"), QStringLiteral("summarised")}},
                                   QStringLiteral("overall"));
    filter.view = view == QStringLiteral("detailed")     ? View::Detailed
                  : view == QStringLiteral("summarised") ? View::Summarised
                                                         : View::OverallSummary;
    // Checked before --type and --paymode are read, so this refusal wins over a misspelt value in
    // either.
    if (filter.view == View::OverallSummary && (in.has(kType) || in.has(kPaymode))) {
        // The window greys both out: the summary lays out every type and paymode.
        in.refuse(
            QStringLiteral("the overall view takes neither --type nor --paymode; they "
                           "narrow the detailed and summarised views."));
    }
    // Without the option, the filter's own default stays.
    filter.type = in.choice(kType, kTypeWords, filter.type);
    filter.paymode = in.choice(kPaymode, kPaymodeWords, filter.paymode);
    return filter;
}

OrdersAccountsFilter readOrdersAccounts(OptionReader& in) {
    OrdersAccountsFilter filter;
    filter.type = in.choice(kType, kTypeWords, filter.type);
    filter.paymode = in.choice(kPaymode, kPaymodeWords, filter.paymode);
    // 0, which is also the value when the option is missing, means no bound on that side.
    filter.orderFrom = in.number(kOrderFrom, kMaxOrderNo, 0);
    filter.orderTo = in.number(kOrderTo, kMaxOrderNo, 0);
    // The order is compared only when both bounds are set. For example, --order-from 500
    // --order-to 20 is refused, while --order-from 500 alone is kept.
    if (filter.orderFrom > 0 && filter.orderTo > 0 && filter.orderFrom > filter.orderTo) {
        in.refuse(QStringLiteral("--order-from %1 is greater than --order-to %2: the range holds "
                                 "no order.")
                      .arg(filter.orderFrom)
                      .arg(filter.orderTo));
    }
    return filter;
}

AlertsFilter readAlerts(OptionReader& in, const QDate& today) {
    AlertsFilter filter;
    filter.date = in.date(kDate, today);
    filter.type = in.choice(kType, kTypeWords, filter.type);
    // The words are translated into the kAlertBooking and kAlertReturn values that the filter
    // holds.
    filter.alertType = in.choice(
        kAlert,
        {{QStringLiteral("booking"), kAlertBooking}, {QStringLiteral("return"), kAlertReturn}},
        kAlertBooking);
    // Having one without the other is refused, but both are still read below, so later refusals
    // stay behind this one.
    if (in.has(kSearchOn) != in.has(kSearch)) {
        in.refuse(QStringLiteral("--search-on and --search go together: give both or neither."));
    }
    // Each word maps by position onto the entries 0 to 3 of kAlertSearchOn, and code is the
    // default.
    filter.searchOn = in.choice(kSearchOn,
                                {{QStringLiteral("code"), kAlertSearchOn.at(0)},
                                 {QStringLiteral("order"), kAlertSearchOn.at(1)},
                                 {QStringLiteral("customer"), kAlertSearchOn.at(2)},
                                 {QStringLiteral("mobile"), kAlertSearchOn.at(3)}},
                                kAlertSearchOn.at(0));
    // Measured after trimming and in UTF-16 code units, so "  abc  " counts as 3.
    filter.searchText = in.text(kSearch).trimmed();
    if (filter.searchText.size() > kMaxSearchLength) {
        in.refuse(QStringLiteral("--search takes at most %1 characters, not %2.")
                      .arg(kMaxSearchLength)
                      .arg(filter.searchText.size()));
    }
    return filter;
}

}  // namespace

// The table is built once, on the first call, so day is used only then. The output entry shows
// "-o,--output" but carries kOutput as its key, letting both spellings share one option.
const QVector<ReportOption>& reportOptions() {
    const QString day = QStringLiteral("YYYY-MM-DD");
    static const QVector<ReportOption> options = {
        {kFrom, kFrom, day,
         QStringLiteral("general-accounts: the first day (default: the 1st of this month)")},
        {kTo, kTo, day, QStringLiteral("general-accounts: the last day (default: today)")},
        {kView, kView, QStringLiteral("VIEW"),
         QStringLiteral("general-accounts: overall, detailed or summarised (default: overall)")},
        {kType, kType, QStringLiteral("TYPE"),
         QStringLiteral("Dress or Jewellery (default: both; general-accounts: not with the "
                        "overall view)")},
        {kPaymode, kPaymode, QStringLiteral("PAYMODE"),
         QStringLiteral("Cash, UPI or Card (default: all; general-accounts: not with the overall "
                        "view)")},
        {kOrderFrom, kOrderFrom, QStringLiteral("N"),
         QStringLiteral("orders-accounts: the first order number, 0 to 99999 (0: no bound)")},
        {kOrderTo, kOrderTo, QStringLiteral("N"),
         QStringLiteral("orders-accounts: the last order number, 0 to 99999 (0: no bound)")},
        {kCode, kCode, QStringLiteral("N"),
         QStringLiteral("item-history: the item's code, 1 to 9999 (required)")},
        {kDate, kDate, day,
         QStringLiteral("alerts: the items due on or before this day (default: today)")},
        {kAlert, kAlert, QStringLiteral("KIND"),
         QStringLiteral("alerts: booking (due to go out) or return (due back) (default: "
                        "booking)")},
        {kSearchOn, kSearchOn, QStringLiteral("FIELD"),
         QStringLiteral("alerts: search on code, order, customer or mobile (with --search)")},
        {kSearch, kSearch, QStringLiteral("TEXT"),
         QStringLiteral("alerts: the text searched for, at most 25 characters (with "
                        "--search-on)")},
        {kMobile, kMobile, QStringLiteral("N"),
         QStringLiteral("customer: the customer's mobile number (required)")},
        {kFormat, kFormat, QStringLiteral("FORMAT"),
         QStringLiteral("csv (the default), xlsx or pdf; xlsx and pdf need -o FILE")},
        {QStringLiteral("-o,--output"), kOutput, QStringLiteral("FILE"),
         QStringLiteral("Write to FILE, whole or not at all, instead of standard output")},
        {kYear, kYear, QStringLiteral("YYYY"),
         QStringLiteral("Read the financial year that opens in YYYY (default: the current "
                        "year); general-accounts then defaults to the whole year")},
    };
    return options;
}

QString reportNameHelp() {
    return QStringLiteral("The report: %1").arg(availableNames());
}

// refusal must point to a string. It is written only when nullopt is returned, and every nullopt
// path writes it.
std::optional<ReportRequest> readReportRequest(const QString& name,
                                               const QMap<QString, QString>& given,
                                               const QDate& today, QString* refusal) {
    const KnownReport* known = nullptr;
    for (const KnownReport& s : knownReports())
        if (s.name == name) known = &s;
    if (!known) {
        *refusal = QStringLiteral("there is no report \"%1\"; the reports are %2.")
                       .arg(name, availableNames());
        return std::nullopt;
    }
    const QStringList common{kFormat, kOutput, kYear};
    // QMap runs in key order, so the alphabetically first foreign option is the one reported. For
    // example, --code given to alerts is refused, and the message lists --date, --type, --alert,
    // --search-on, --search, --format, -o and --year.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (known->options.contains(it.key()) || common.contains(it.key())) continue;
        QStringList takes;
        for (const QString& option : known->options + common) takes << shownName(option);
        *refusal = QStringLiteral("%1 does not belong to the %2 report, which takes %3.")
                       .arg(shownName(it.key()), name, takes.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    OptionReader in(given);
    ReportRequest request;
    // The upper bound is 9998, and anything below 1900 is refused. "1899" gets the financial-year
    // message, while "abc" is already refused by number, whose message then stands because it came
    // first.
    if (in.has(kYear)) {
        request.year = in.number(kYear, 9998, 0);
        if (request.year < 1900) {
            in.refuse(QStringLiteral("--year takes the year a financial year opens in, as "
                                     "2025 for 2025-26, not \"%1\".")
                          .arg(in.text(kYear)));
        }
    }
    // The names were validated above, so the final else covers all-items alone.
    if (name == QStringLiteral("general-accounts")) {
        request.kind = ReportKind::GeneralAccounts;
        request.generalAccounts = readGeneralAccounts(in, today, request.year);
    } else if (name == QStringLiteral("orders-accounts")) {
        request.kind = ReportKind::OrdersAccounts;
        request.ordersAccounts = readOrdersAccounts(in);
    } else if (name == QStringLiteral("alerts")) {
        request.kind = ReportKind::Alerts;
        request.alerts = readAlerts(in, today);
    } else if (name == QStringLiteral("item-history")) {
        request.kind = ReportKind::ItemHistory;
        // The missing-code refusal is recorded first. number then returns 0 without a second
        // refusal.
        if (!in.has(kCode)) in.refuse(QStringLiteral("item-history needs --code N."));
        request.itemCode = in.number(kCode, 9999, 0);
    } else if (name == QStringLiteral("customer")) {
        request.kind = ReportKind::Customer;
        request.mobile = in.text(kMobile).trimmed();
        if (!in.has(kMobile)) {
            in.refuse(QStringLiteral("customer needs --mobile N."));
        } else if (mobileKey(request.mobile).isEmpty()) {
            in.refuse(
                QStringLiteral("--mobile takes a mobile number of 10 to 15 digits, not \"%1\".")
                    .arg(in.text(kMobile)));
        }
    } else {
        request.kind = ReportKind::AllItems;
        request.allItems.type = in.choice(kType, kTypeWords, request.allItems.type);
        request.allItems.today = today;
    }

    // The format is read after the report's own options, so a report refusal comes first.
    const QString format = in.choice(kFormat,
                                     {{QStringLiteral("csv"), QStringLiteral("csv")},
                                      {QStringLiteral("xlsx"), QStringLiteral("xlsx")},
                                      {QStringLiteral("pdf"), QStringLiteral("pdf")}},
                                     QStringLiteral("csv"));
    request.format = format == QStringLiteral("xlsx")  ? ReportFormat::Xlsx
                     : format == QStringLiteral("pdf") ? ReportFormat::Pdf
                                                       : ReportFormat::Csv;
    // csv without -o writes to standard output, while xlsx and pdf must name a file. An -o given
    // with empty text is refused.
    if (in.has(kOutput)) {
        request.outputFile = in.text(kOutput);
        if (request.outputFile.isEmpty()) in.refuse(QStringLiteral("-o needs a file name."));
    } else if (request.format != ReportFormat::Csv) {
        in.refuse(QStringLiteral("--format %1 writes a file: give it with -o FILE.").arg(format));
    }
    // Every reader has run by now; only the first refusal is handed back.
    if (!in.ok()) {
        *refusal = in.refusal();
        return std::nullopt;
    }
    return request;
}

ReportBlocks fillReport(Context& ctx, const ReportRequest& request) {
    ReportBlocks out;
    // Each of these reports yields a single table, and its complete flag becomes the result's
    // flag.
    const auto one = [&out](ReportTable table) {
        out.complete = table.complete;
        out.blocks << std::move(table);
    };
    switch (request.kind) {
        case ReportKind::GeneralAccounts:
            one(generalAccounts(ctx, request.generalAccounts));
            break;
        case ReportKind::OrdersAccounts:
            one(ordersAccounts(ctx, request.ordersAccounts));
            break;
        case ReportKind::Alerts:
            one(alertsReport(ctx, request.alerts));
            break;
        case ReportKind::AllItems:
            one(allItems(ctx, request.allItems));
            break;
        case ReportKind::ItemHistory: {
            const ItemHistory item = itemHistory(ctx, request.itemCode);
            out.complete = item.complete;
            // An item id of zero or less means no item was found. The refusal is set only when the
            // read was complete, so a failed read is not reported as an unknown code; the result
            // is then left with no blocks and complete false.
            if (item.itemId <= 0) {
                if (item.complete) out.refusal = kInvalidDressCode;
                break;
            }
            out.blocks = itemHistoryBlocks(item);
            break;
        }
        case ReportKind::Customer: {
            const CustomerHistory history = customerHistory(ctx, request.mobile);
            out.complete = history.complete;
            // As with items, an unknown mobile number is refused only when the history was read
            // completely.
            if (!history.known()) {
                if (history.complete) {
                    out.refusal =
                        QStringLiteral("No order has the Mobile No. %1.").arg(request.mobile);
                }
                break;
            }
            out.blocks = customerHistoryBlocks(ctx, history);
            break;
        }
    }
    return out;
}

}  // namespace kestrano
