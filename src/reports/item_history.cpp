/*
 * Builds the item history report for one item code. itemHistory first sets the titles and columns
 * of both tables, then looks the code up among the current profile's items and runs three fillers
 * into one ItemHistory: heading and photo with the order count and earnings, the hand-over lines,
 * and the orders still waiting. A database failure in any filler is reported under that filler's
 * name and clears complete, but the remaining fillers still run. itemHistoryBlocks turns the
 * result into the three tables used for export.
 */
#include "reports/item_history.h"

#include "core/context.h"
#include "masters/photo_store.h"
#include "reports/report_filters.h"
#include "reports/report_heading.h"
#include "store/database.h"

#include <QFileInfo>

namespace kestrano {

namespace {

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
// Spliced into the SQL text with arg rather than bound, so it must stay a fixed fragment; it
// limits Master rows to the two item types.
const QString kItemTypes = QStringLiteral("(Type = 'Dress' OR Type = 'Jewellery')");

QDate storedDate(const QVariant& value) {
    // Only the first ten characters are parsed, so a stored value with a time after the day still
    // reads as that day; empty or null values give an invalid date.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// A history date: "-" when there is none.
ReportCell historyDate(const QVariant& value) {
    const QDate date = storedDate(value);
    // An invalid date also covers the nulls that the LEFT JOINs return when an order line has no
    // booking or return record yet.
    if (!date.isValid()) return ReportCell::plain(QStringLiteral("-"));
    return ReportCell::day(date, kDateFormat);
}

// A history amount: "-" unless above 0.
ReportCell historyAmount(qint64 value) {
    // Zero and negative amounts alike show as "-".
    return ReportCell::plain(value > 0 ? QString::number(value) : QStringLiteral("-"));
}

ReportColumn column(const char* caption, int width, ReportAlign align) {
    return {QString::fromUtf8(caption), width, align};
}

void fillDetails(Context& ctx, ItemHistory& out) {
    // The item is read back by the ID that itemHistory already resolved, so the type filter here
    // only repeats that earlier check.
    const RecordSet item = ctx.yearDb().query(
        QStringLiteral("SELECT IsPhoto_1, Type, Code, Name FROM Master WHERE %1 AND ID = ?")
            .arg(kItemTypes),
        {out.itemId});
    if (!item.isEmpty()) {
        out.heading =
            itemHistoryHeading(ctx, item.value(0, 1).toString(), item.value(0, 2).toLongLong(),
                               item.value(0, 3).toString());
    }
    // Column 0 is IsPhoto_1; any nonzero value counts as flagged, and 1 asks for the first photo's
    // path.
    if (!item.isEmpty() && item.value(0, 0).toLongLong() != 0) {
        // A flagged photo whose file is missing is simply not shown.
        const QString file = itemPhotoPath(ctx, out.itemId, 1);
        if (QFileInfo::exists(file)) out.photo = file;
    }
    // Counted over every line of the item for the profile, whatever its booked or cancelled state;
    // SUM over no rows is null, which toLongLong turns into 0.
    const RecordSet sums =
        ctx.yearDb().query(QStringLiteral("SELECT COUNT(*), SUM(") + kEarningsCounted +
                               QStringLiteral(") FROM Dress_OBR_Details"
                                              " WHERE YourProfileID = ? AND DressID = ?"),
                           {ctx.CurrentProfileID, out.itemId});
    out.orderCount = sums.value(0, 0).toLongLong();
    out.earnings = sums.value(0, 1).toLongLong();
}

void fillHistory(Context& ctx, ItemHistory& out) {
    // The item's earnings on each order, for every line of it on that order.
    const RecordSet rs = ctx.yearDb().query(
        QStringLiteral(
            "SELECT D.ParentID, O.EntryDate, O.CustomerName, D.Booking_Date, D.Return_Date,"
            " B.EntryDate, R.EntryDate, D.Return_Charges, E.Earned, D.Measurments"
            " FROM Dress_OBR_Details D"
            " LEFT JOIN Dress_Order O ON D.ParentID = O.ID"
            " LEFT JOIN Dress_Booking B ON D.BookingID = B.ID"
            " LEFT JOIN Dress_Return R ON D.ReturnID = R.ID"
            " LEFT JOIN (SELECT ParentID, SUM(") +
            kEarningsCounted +
            QStringLiteral(") AS Earned FROM Dress_OBR_Details"
                           "  WHERE YourProfileID = ? AND DressID = ? GROUP BY ParentID) E"
                           "  ON E.ParentID = D.ParentID"
                           " WHERE D.DressID = ? AND D.IsBooked = 1"
                           " ORDER BY D.ParentID, O.EntryDate"),
        {ctx.CurrentProfileID, out.itemId, out.itemId});
    out.history.rows.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        ReportRow row;
        // The cells follow the ten columns set in itemHistory; cells[6] is the Received date that
        // comes from the Dress_Return join.
        row.cells = {ReportCell::plain(QString::number(rs.value(r, 0).toLongLong())),
                     historyDate(rs.value(r, 1)),
                     ReportCell::plain(rs.value(r, 2).toString()),
                     historyDate(rs.value(r, 3)),
                     historyDate(rs.value(r, 4)),
                     historyDate(rs.value(r, 5)),
                     historyDate(rs.value(r, 6)),
                     historyAmount(rs.value(r, 7).toLongLong()),
                     historyAmount(rs.value(r, 8).toLongLong()),
                     ReportCell::plain(rs.value(r, 9).toString())};
        // Back in the shop: the line is done.
        if (row.cells[6].date.isValid()) row.color = rgb::kBlue;
        out.history.rows << row;
    }
}

void fillBookings(Context& ctx, ItemHistory& out) {
    // Only lines that are neither booked nor cancelled are listed, and a null flag counts as 0.
    const RecordSet rs = ctx.yearDb().query(
        QStringLiteral("SELECT D.ParentID, O.EntryDate, O.CustomerName, D.Booking_Date,"
                       " D.Return_Date"
                       " FROM Dress_OBR_Details D LEFT JOIN Dress_Order O ON D.ParentID = O.ID"
                       " WHERE D.DressID = ? AND (D.IsBooked = 0 OR D.IsBooked IS NULL)"
                       " AND (D.IsCancelled = 0 OR D.IsCancelled IS NULL)"
                       " ORDER BY D.Booking_Date, D.ParentID"),
        {out.itemId});
    // Unlike historyDate, this passes an absent date to ReportCell::day as it is, with no "-" in
    // its place.
    const auto date = [](const QVariant& v) { return ReportCell::day(storedDate(v), kDateFormat); };
    out.bookings.rows.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        ReportRow row;
        row.cells = {ReportCell::plain(QString::number(rs.value(r, 0).toLongLong())),
                     date(rs.value(r, 1)), ReportCell::plain(rs.value(r, 2).toString()),
                     date(rs.value(r, 3)), date(rs.value(r, 4))};
        out.bookings.rows << row;
    }
}

}  // namespace

QString ItemHistory::orderCountText() const {
    // An empty string for 0 leaves the window's box blank rather than showing "0".
    return orderCount == 0 ? QString() : QString::number(orderCount);
}

QString ItemHistory::earningsText() const {
    return earnings == 0 ? QString() : QString::number(earnings);
}

// Gives the same count as fillDetails. On a database error it reports the error and returns 0, so
// callers see a failure as no orders.
qint64 Get_Dress_Order_Count(Context& ctx, qint64 itemId) {
    try {
        return ctx.yearDb()
            .query(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                  " WHERE YourProfileID = ? AND DressID = ?"),
                   {ctx.CurrentProfileID, itemId})
            .value(0, 0)
            .toLongLong();
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basKestrano"), QStringLiteral("Get_Dress_Order_Count"), e);
        return 0;
    }
}

ItemHistory itemHistory(Context& ctx, qint64 code) {
    ItemHistory out;
    out.history.title = QStringLiteral("HISTORY");
    // Widths are in twips, and "\r\n" splits a caption over two header lines. The window sizes its
    // grids from these lists before any item is shown.
    out.history.columns = {column("Order\r\nNo.", 600, ReportAlign::Centre),
                           column("Order\r\nDate", 1200, ReportAlign::Centre),
                           column("Customer\r\nName", 1700, ReportAlign::Left),
                           column("Booking\r\nDate", 1200, ReportAlign::Centre),
                           column("Return\r\nDate", 1200, ReportAlign::Centre),
                           column("Delivery\r\nDate", 1200, ReportAlign::Centre),
                           column("Received\r\nDate", 1200, ReportAlign::Centre),
                           column("Charges", 0, ReportAlign::Right),
                           column("Earnings", 1000, ReportAlign::Right),
                           column("Measurments", 0, ReportAlign::Left)};
    out.bookings.title = QStringLiteral("BOOKING");
    out.bookings.columns = {column("Order\r\nNo.", 600, ReportAlign::Centre),
                            column("Order\r\nDate", 1200, ReportAlign::Centre),
                            column("Customer\r\nName", 1700, ReportAlign::Left),
                            column("Booking\r\nDate", 1200, ReportAlign::Centre),
                            column("Return\r\nDate", 1200, ReportAlign::Centre)};
    // A code of 0 or less returns the empty tables without touching the database; the window
    // relies on this when it sets up its grids.
    if (code <= 0) return out;
    try {
        // If several items share the code, the one with the lowest ID is taken.
        const RecordSet found = ctx.yearDb().query(
            QStringLiteral("SELECT ID FROM Master WHERE YourProfileID = ? AND %1 AND Code = ?"
                           " ORDER BY ID LIMIT 1")
                .arg(kItemTypes),
            {ctx.CurrentProfileID, code});
        if (found.isEmpty()) return out;
        out.itemId = found.value(0, 0).toLongLong();
    } catch (const DbError& e) {
        // Clearing complete tells the caller the error has already been reported, so it does not
        // also show the invalid code message.
        out.complete = false;
        ctx.ErrorReport(kItemHistoryCaption, QStringLiteral("Show"), e);
        return out;
    }
    // Each part is filled even when another failed.
    const std::pair<const char*, void (*)(Context&, ItemHistory&)> parts[] = {
        {"Fill_Dress_Details", fillDetails},
        {"Fill_History_Details", fillHistory},
        {"Fill_Booking_Details", fillBookings}};
    // The fillers run in this order, and each one's failure is caught on its own, so one part can
    // be filled even when the part before it failed.
    for (const auto& [name, fill] : parts) {
        try {
            fill(ctx, out);
        } catch (const DbError& e) {
            out.complete = false;
            // The part's name goes into the error report so that it shows which query failed.
            ctx.ErrorReport(kItemHistoryCaption, QString::fromUtf8(name), e);
        }
    }
    return out;
}

QVector<ReportTable> itemHistoryBlocks(const ItemHistory& item) {
    ReportTable figures;
    figures.title = QStringLiteral("ITEM");
    figures.heading = item.heading;
    figures.columns = {ReportColumn{QStringLiteral("Order Count"), 1200, ReportAlign::Right},
                       ReportColumn{QStringLiteral("Earnings"), 1200, ReportAlign::Right}};
    ReportRow row;
    // Numbers, shown empty when 0 as the window's boxes show them.
    row.cells = {ReportCell{item.orderCountText(), ReportCellKind::Number, {}, {}},
                 ReportCell{item.earningsText(), ReportCellKind::Number, {}, {}}};
    figures.rows << row;
    // The order ITEM, HISTORY, BOOKING matters: the window's exportBlocks replaces index 1 with
    // the grid's own table.
    return {figures, item.history, item.bookings};
}

}  // namespace kestrano
