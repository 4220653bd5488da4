#pragma once

#include "reports/report_table.h"

namespace kestrano {

struct Context;

inline const QString kItemHistoryCaption = QStringLiteral("Report: Item History & Bookings");
inline const QString kInvalidDressCode = QStringLiteral("Invalid Dress Code.");

// Everything about one item: its first photo, how often it was ordered, what
// it earned, its hand-overs (returned ones blue) and the orders still waiting
// for it, earliest booking first.
struct ItemHistory {
    qint64 itemId = 0;  // 0: no item of the current profile has the code
    QString photo;      // the first photo's file when flagged and present
    qint64 orderCount = 0;
    qint64 earnings = 0;
    ReportTable history;
    ReportTable bookings;
    ReportHeading heading;  // what the item's printout says above its tables
    bool complete = true;  // false after a failure, already reported

    // The two boxes' texts: the figure, or nothing when it is 0.
    QString orderCountText() const;
    QString earningsText() const;
};

// Every order line of the item, cancelled ones too.
qint64 Get_Dress_Order_Count(Context& ctx, qint64 itemId);

ItemHistory itemHistory(Context& ctx, qint64 code);

// The item as files show it: "ITEM" (the order count and earnings as their
// boxes show them, and the item's heading), "HISTORY" and "BOOKING".
QVector<ReportTable> itemHistoryBlocks(const ItemHistory& item);

}  // namespace kestrano
