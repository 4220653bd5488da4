#pragma once

#include "reports/report_table.h"

namespace kestrano {

struct Context;

// The money that came in and went out over a range of days, from the stored
// amounts of the order-item rows: the order's rent received and earnings on
// its entry day, the deposit on the hand-over's day, the charges, balance and
// refund on the return's day. Each transaction counts under its own header's
// paymode; an empty paymode counts as "Cash".
struct GeneralAccountsFilter {
    enum class View { OverallSummary, Detailed, Summarised };
    QDate from;
    QDate to;
    View view = View::OverallSummary;
    // "[Both]", "Dress" or "Jewellery"; the Overall Summary takes neither filter.
    QString type = QStringLiteral("[Both]");
    // "[All]", "Cash", "UPI" or "Card".
    QString paymode = QStringLiteral("[All]");
};

inline const QString kGeneralAccountsCaption = QStringLiteral("Report: General Accounts");

// Ten columns: the day or a label, then order numbers, rent received, booking
// order numbers, deposit, return order numbers, charges, balance, refund,
// earnings. A failure is reported under the window's caption.
ReportTable generalAccounts(Context& ctx, const GeneralAccountsFilter& filter);

}  // namespace kestrano
