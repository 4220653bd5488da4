/*
 * Builds the Alerts report: the order items still to be handed over or brought back on or before a
 * chosen day. alertsReport sets the fixed columns first, so even an unknown alert type returns a
 * table with headings. It then assembles one SQL query from the alert type, the item type and
 * searchCondition's clause, and appends the bound values in the same order as their placeholders.
 * Each result row becomes ten cells, with overdue rows coloured and photo cells filled when the
 * file exists. A database error is reported through the context and marks the table incomplete.
 */
#include "alerts/alerts_report.h"

#include "core/context.h"
#include "masters/photo_store.h"
#include "reports/report_filters.h"
#include "reports/report_heading.h"
#include "store/database.h"
#include "store/helpers.h"

#include <QFileInfo>

namespace kestrano {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

bool isReturnAlert(const QString& alertType) {
    return alertType.compare(kAlertReturn, Qt::CaseInsensitive) == 0;
}

// The search of the Search On list; numbers compare as numbers, names and
// mobile numbers by their beginning.
QString searchCondition(const AlertsFilter& filter, QVariantList& values) {
    const QString text = filter.searchText.trimmed();
    // Empty search text adds no condition and no value. A Search On caption that matches none of
    // the four also adds nothing.
    if (text.isEmpty()) return {};
    // Captions are matched case-insensitively by their position in kAlertSearchOn, so reordering
    // that list changes which branch a caption takes.
    const auto is = [&](int i) {
        return filter.searchOn.compare(kAlertSearchOn.at(i), Qt::CaseInsensitive) == 0;
    };
    // Each branch appends exactly as many values as its clause has placeholders, because values
    // are bound by position after the profile and the date.
    if (is(0)) {
        values << leadingNumber(text);
        return QStringLiteral(" AND M.Code = ?");
    }
    if (is(1)) {
        values << leadingNumber(text);
        return QStringLiteral(" AND O.ID = ?");
    }
    if (is(2)) {
        values << likeStartsWith(text);
        return QStringLiteral(" AND O.CustomerName LIKE ? ESCAPE '\\'");
    }
    if (is(3)) {
        // The same prefix is bound twice, once for each mobile column.
        values << likeStartsWith(text) << likeStartsWith(text);
        return QStringLiteral(
            " AND (O.MobileNo_1 LIKE ? ESCAPE '\\' OR O.MobileNo_2 LIKE ? ESCAPE '\\')");
    }
    return {};
}

}  // namespace

QString alertDateCaption(const QString& alertType) {
    // The \r\n splits the caption over two header lines.
    return isReturnAlert(alertType) ? QStringLiteral("Return\r\nDate")
                                    : QStringLiteral("Booking\r\nDate");
}

ReportTable alertsReport(Context& ctx, const AlertsFilter& filter) {
    ReportTable table;
    table.title = kAlertsCaption;
    table.heading = reportHeading(ctx, filter);
    const auto col = [](const QString& caption, int width) {
        return ReportColumn{caption, width, ReportAlign::Left};
    };
    table.columns = {
        col(QStringLiteral("Order\r\nNo."), 1000),  col(alertDateCaption(filter.alertType), 1900),
        col(QStringLiteral("Customer"), 1500),      col(QStringLiteral("Mobile No."), 1200),
        col(QStringLiteral("Order\r\nDate"), 1200), col(QStringLiteral("Dress ID"), 0),
        col(QStringLiteral("Dress Code"), 900),     col(QStringLiteral("Pic"), 900),
        col(QStringLiteral("Measurment"), 1200),    col(QStringLiteral("Place"), 1200)};
    // Index 7 is the Pic column in the list above, so inserting a column before it would move the
    // picture flag onto the wrong column.
    table.columns[7].pictures = true;

    const bool returns = isReturnAlert(filter.alertType);
    // Any other alert type returns the headings with no query and no rows. AlertsWindow relies on
    // this, clearing alertType to get the columns cheaply.
    if (!returns && filter.alertType.compare(kAlertBooking, Qt::CaseInsensitive) != 0) {
        return table;
    }
    const QString dateColumn =
        returns ? QStringLiteral("D.Return_Date") : QStringLiteral("D.Booking_Date");
    // Dates are stored as 'YYYY-MM-DD'; "before the next day" also takes a date
    // stored with a time of day.
    QVariantList values{ctx.CurrentProfileID, filter.date.addDays(1)};
    // Booking alerts take items not yet booked, and return alerts take items booked but not
    // returned. Cancelled rows are left out whether IsCancelled is 0 or NULL. Both %1 become the
    // same date column. The LEFT JOIN keeps a row whose Master entry is gone, and its M columns
    // then read as null.
    QString sql =
        QStringLiteral(
            "SELECT O.ID, %1, O.CustomerName, O.MobileNo_1, O.EntryDate, M.ID, M.Code,"
            " D.Measurments, O.Place, M.IsPhoto_1"
            " FROM Dress_OBR_Details D"
            " JOIN Dress_Order O ON O.ID = D.ParentID"
            " LEFT JOIN Master M ON M.ID = D.DressID"
            " WHERE D.YourProfileID = ? AND %1 < ? AND %2"
            " AND (D.IsCancelled = 0 OR D.IsCancelled IS NULL)")
            .arg(dateColumn, returns ? QStringLiteral("D.IsBooked = 1 AND D.IsReturned = 0")
                                     : QStringLiteral("D.IsBooked = 0"));
    // Only a single type narrows by M.Type. A row with no Master entry has a null M.Type and drops
    // out under that condition.
    if (!isBothTypes(filter.type)) {
        sql += QStringLiteral(" AND M.Type = ?");
        values << filter.type;
    }
    sql += searchCondition(filter, values);
    // The day's own rows first, then the overdue ones from the most recent
    // back: what was missed yesterday still matters more than what was
    // forgotten long ago. A time of day does not split a day.
    try {
        Database& db = ctx.yearDb();
        // Within a day, rows follow the order number and then the item's line number.
        sql += QStringLiteral(" ORDER BY %1 DESC, D.ParentID, D.SlNo")
                   .arg(db.dialect().dayText(dateColumn));
        const RecordSet rs = db.query(sql, values);
        table.rows.reserve(rs.recordCount());
        for (int r = 0; r < rs.recordCount(); ++r) {
            const auto text = [&](int c) { return rs.value(r, c).toString(); };
            const auto date = [&](int c) {
                return ReportCell::day(QDate::fromString(text(c).left(10), Qt::ISODate),
                                       kDateFormat);
            };
            // Only the first 10 characters are parsed, so "2024-05-03 14:00" still reads as
            // 2024-05-03. A value that cannot be parsed gives an invalid date, which never counts
            // as overdue.
            const QDate due = QDate::fromString(text(1).left(10), Qt::ISODate);
            // Overdue means strictly before the chosen day, so an item due on the day itself stays
            // uncoloured.
            const bool overdue = due.isValid() && due < filter.date;
            ReportRow row;
            row.itemId = rs.value(r, 5).toLongLong();
            if (overdue) row.color = rgb::kRed;
            row.cells = {ReportCell::plain(text(0)),
                         overdue ? ReportCell::overdueDay(due, kDateFormat) : date(1),
                         ReportCell::plain(text(2)),
                         ReportCell::plain(text(3)),
                         date(4),
                         ReportCell::plain(row.itemId > 0 ? text(5) : QString()),
                         ReportCell::plain(text(6)),
                         ReportCell::plain({}),
                         ReportCell::plain(text(7)),
                         ReportCell::plain(text(8))};
            // The photo only when the item says it has one and the file is there;
            // a missing file leaves the cell empty without a word.
            if (rs.value(r, 9).toLongLong() != 0 && row.itemId > 0) {
                // itemData is set from the flag alone, even when the photo file turns out to be
                // missing.
                row.itemData = 1;
                const QString file = itemPhotoPath(ctx, row.itemId, 1);
                if (QFileInfo::exists(file)) row.cells[7] = ReportCell::photo(file);
            }
            table.rows << row;
        }
    } catch (const DbError& e) {
        // The caller learns from complete being false that the list may be short.
        table.complete = false;
        ctx.ErrorReport(kAlertsCaption, QStringLiteral("Fill_Fields"), e);
    }
    return table;
}

}  // namespace kestrano
