/*
 * Builds the All Items report: one row per item of the chosen type, read from Master in code
 * order, joined by item ID to figures read from Dress_OBR_Details through a hash. figures gathers
 * those figures in two queries for the current profile; itemRow turns one item's values into the
 * eight cells. allItemsRows fills the table, allItemsTotalRow sums earnings over its first rows,
 * and allItems joins the two. A database error ends the list, marks the table incomplete and is
 * reported.
 */
#include "reports/all_items.h"

#include "core/context.h"
#include "masters/photo_store.h"
#include "reports/report_filters.h"
#include "reports/report_heading.h"
#include "store/database.h"

#include <QHash>

namespace kestrano {

namespace {

// An item with no lines gets these defaults from QHash::value: no orders, no earnings, no next
// booking.
struct ItemFigures {
    qint64 orderCount = 0;
    qint64 earnings = 0;
    QDate nextBooking;
    QString measurements;
};

// The figures of every item at once, for the current profile: order lines
// (cancelled too) and earnings, and the earliest waiting line with its
// measurements.
QHash<qint64, ItemFigures> figures(Context& ctx) {
    QHash<qint64, ItemFigures> out;
    Database& db = ctx.yearDb();
    const RecordSet sums =
        db.query(QStringLiteral("SELECT DressID, COUNT(*), SUM(") + kEarningsCounted +
                     QStringLiteral(") FROM Dress_OBR_Details"
                                    " WHERE YourProfileID = ? GROUP BY DressID"),
                 {ctx.CurrentProfileID});
    out.reserve(sums.recordCount());
    // A SUM that comes back NULL reads as 0 through toLongLong.
    for (int r = 0; r < sums.recordCount(); ++r) {
        ItemFigures& f = out[sums.value(r, 0).toLongLong()];
        f.orderCount = sums.value(r, 1).toLongLong();
        f.earnings = sums.value(r, 2).toLongLong();
    }
    // The earliest waiting line of each item, with its measurements: the
    // first row of the item in day order.
    qint64 previous = 0;
    // Rows come grouped by item and ordered by day, ties broken by ParentID then SlNo, so the
    // first row seen for an item is its earliest waiting line.
    db.forEachRow(QStringLiteral("SELECT DressID, Booking_Date, Measurments FROM Dress_OBR_Details"
                                 " WHERE YourProfileID = ? AND (IsBooked = 0 OR IsBooked IS NULL)"
                                 " AND (IsCancelled = 0 OR IsCancelled IS NULL)"
                                 " AND Booking_Date IS NOT NULL"
                                 " ORDER BY DressID, Booking_Date, ParentID, SlNo"),
                  {ctx.CurrentProfileID}, [&](const QVector<QVariant>& v) {
                      const qint64 id = v.at(0).toLongLong();
                      // Later lines of the same item are skipped; returning true keeps the rows
                      // coming.
                      if (id == previous) return true;
                      previous = id;
                      ItemFigures& f = out[id];
                      // Only the first ten characters, the ISO day, are parsed, so a stored value
                      // with a time after the day still reads.
                      f.nextBooking = QDate::fromString(v.at(1).toString().left(10), Qt::ISODate);
                      // When the day does not parse, the measurements are dropped too and the item
                      // shows no next booking.
                      if (f.nextBooking.isValid()) f.measurements = v.at(2).toString();
                      return true;
                  });
    return out;
}

ReportRow itemRow(qint64 id, const QString& code, qint64 orderCount, const QString& status,
                  const QDate& nextBooking, const QString& measurements, qint64 earnings,
                  const QDate& today) {
    using namespace all_items;
    ReportRow row;
    row.itemId = id;
    row.cells.resize(8);
    row.cells[kId] = ReportCell::plain(QString::number(id));
    row.cells[kCode] = ReportCell{code, ReportCellKind::Number, {}, {}};
    row.cells[kPic] = ReportCell::plain({});
    row.cells[kOrderCount] = ReportCell::number(orderCount);
    // Only a status equal to "Booked", in any case, is shown, in red; any other shows "-".
    const bool booked = status.compare(QStringLiteral("Booked"), Qt::CaseInsensitive) == 0;
    row.cells[kStatus] = ReportCell::plain(booked ? status : QStringLiteral("-"));
    if (booked) row.cells[kStatus].color = rgb::kRed;
    // With today as day D, a booking on D-1 is overdue while one on D or later is an ordinary day;
    // an invalid date leaves the cell empty.
    if (!nextBooking.isValid()) {
        row.cells[kNextBooking] = ReportCell::plain({});
    } else if (nextBooking < today) {
        row.cells[kNextBooking] = ReportCell::overdueDay(nextBooking, kAllItemsDateFormat);
    } else {
        row.cells[kNextBooking] = ReportCell::day(nextBooking, kAllItemsDateFormat);
    }
    row.cells[kMeasurements] = ReportCell::plain(measurements);
    row.cells[kEarnings] = ReportCell::number(earnings);
    return row;
}

void setColumns(ReportTable& table) {
    const auto col = [](const char* caption, int width, ReportAlign align) {
        return ReportColumn{QString::fromUtf8(caption), width, align};
    };
    table.title = kAllItemsCaption;
    // Widths are in twips, 0 hiding the ID column; "\r\n" breaks a caption over two lines.
    table.columns = {col("Dress ID", 0, ReportAlign::Left),
                     col("Dress Code", 900, ReportAlign::Centre),
                     col("Pic", 900, ReportAlign::Centre),
                     col("Order\r\nCount", 1000, ReportAlign::Centre),
                     col("Dress\r\nStatus", 1500, ReportAlign::Left),
                     col("Next\r\nBooking", 1400, ReportAlign::Centre),
                     col("Measurments", 1500, ReportAlign::Left),
                     col("Earnings", 1200, ReportAlign::Right)};
}

}  // namespace

ReportTable allItemsRows(Context& ctx, const AllItemsFilter& filter) {
    ReportTable table;
    setColumns(table);
    table.heading = reportHeading(ctx, filter);
    try {
        // Every item of the file is listed; the photo flag counts only for the
        // current profile's items.
        QString sql = QStringLiteral(
            "SELECT ID, Code, Status, CASE WHEN YourProfileID = ? THEN IsPhoto_1 ELSE 0 END"
            " FROM Master WHERE ");
        QVariantList values{ctx.CurrentProfileID};
        if (isBothTypes(filter.type)) {
            sql += QStringLiteral("(Type = 'Dress' OR Type = 'Jewellery')");
        } else {
            sql += QStringLiteral("Type = ?");
            values << filter.type;
        }
        sql += QStringLiteral(" ORDER BY Code, ID");
        const RecordSet items = ctx.yearDb().query(sql, values);
        const QHash<qint64, ItemFigures> all = figures(ctx);
        // A fixed day in the filter takes the place of the shop's clock.
        const QDate today = filter.today.isValid() ? filter.today : ctx.clock.today();
        // One row more than the items leaves room for the total row allItems appends.
        table.rows.reserve(items.recordCount() + 1);
        for (int r = 0; r < items.recordCount(); ++r) {
            const qint64 id = items.value(r, 0).toLongLong();
            const ItemFigures f = all.value(id);
            ReportRow row = itemRow(id, items.value(r, 1).toString(), f.orderCount,
                                    items.value(r, 2).toString(), f.nextBooking, f.measurements,
                                    f.earnings, today);
            // The CASE gives 0 for another profile's items, so only the current profile's flagged
            // photos count.
            if (items.value(r, 3).toLongLong() != 0) {
                // The photo path is named whether or not the file exists.
                row.itemData = 1;
                row.cells[all_items::kPic] = ReportCell::photo(itemPhotoPath(ctx, id, 1));
            }
            table.rows << row;
        }
    } catch (const DbError& e) {
        // Rows added before the error stay in the table.
        table.complete = false;
        ctx.ErrorReport(kAllItemsCaption, QStringLiteral("Fill_Fields"), e);
    }
    return table;
}

ReportRow allItemsTotalRow(const ReportTable& table, int rowCount) {
    qint64 earnings = 0;
    // rowCount is clipped to the rows there are: 5 over a table of 3 rows sums 3.
    for (int r = 0; r < rowCount && r < table.rows.size(); ++r) {
        earnings += table.cell(r, all_items::kEarnings).value();
    }
    // An empty status yields "-" and an invalid date an empty next booking, so the total row has
    // only its caption and the sum.
    ReportRow total =
        itemRow(0, QString(), 0, QString(), QDate(), QStringLiteral("Total"), earnings, QDate());
    total.kind = ReportRow::Kind::Total;
    return total;
}

ReportTable allItems(Context& ctx, const AllItemsFilter& filter) {
    ReportTable table = allItemsRows(ctx, filter);
    // An empty list gets no total row.
    if (!table.rows.isEmpty()) table.rows << allItemsTotalRow(table, int(table.rows.size()));
    return table;
}

}  // namespace kestrano
