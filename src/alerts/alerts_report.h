#pragma once

#include "reports/report_table.h"

namespace kestrano {

struct Context;

// The order items due to be handed over ("Dress Booking") or to come back
// ("Dress Return") on or before a day and not yet, one row per item.
struct AlertsFilter {
    QDate date;
    QString type = QStringLiteral("[Both]");              // "[Both]", "Dress" or "Jewellery"
    QString alertType = QStringLiteral("Dress Booking");  // or "Dress Return"
    // "Dress Code", "Order No.", "Customer Name" or "Mobile No."
    QString searchOn = QStringLiteral("Dress Code");
    QString searchText;  // trimmed by the caller; empty: no search
};

inline const QString kAlertsCaption = QStringLiteral("Alerts");
inline const QString kAlertBooking = QStringLiteral("Dress Booking");
inline const QString kAlertReturn = QStringLiteral("Dress Return");
inline const QStringList kAlertSearchOn = {
    QStringLiteral("Dress Code"), QStringLiteral("Order No."), QStringLiteral("Customer Name"),
    QStringLiteral("Mobile No.")};

// The caption of the due-date column for an alert type.
QString alertDateCaption(const QString& alertType);

// Ten columns: order number, due date, customer, mobile, order date, item ID
// (hidden), item code, photo, measurement, place. The rows due on the day come
// first, then those due before it, the latest first; these are overdue: red,
// their due date marked. The photo cell names the item's first photo when its
// flag is set and the file exists; the row keeps the flag as its item data. An
// unknown alert type gives no rows. A failure is reported under "Alerts".
ReportTable alertsReport(Context& ctx, const AlertsFilter& filter);

}  // namespace kestrano
