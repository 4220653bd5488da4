#include "rental/availability.h"

#include "core/context.h"

namespace kestrano {

Vacancy Is_Booking_Date_Vacant(Context& ctx, qint64 itemId, qint64 orderNumber, const QDate& from,
                               const QDate& to) {
    // A stored row holds the item from its booking to its return; a row with
    // one date only holds that day.
    QString sql = QStringLiteral(
        "SELECT DISTINCT ParentID, Booking_Date, Return_Date FROM Dress_OBR_Details"
        " WHERE YourProfileID = ? AND DressID = ?"
        " AND COALESCE(Booking_Date, Return_Date) <= ?"
        " AND COALESCE(Return_Date, Booking_Date) >= ?"
        " AND (IsCancelled = 0 OR IsCancelled IS NULL)");
    QVariantList values{ctx.CurrentProfileID, itemId, to, from};
    if (orderNumber > 0) {
        sql += QStringLiteral(" AND ParentID <> ?");
        values << orderNumber;
    }
    sql += QStringLiteral(" ORDER BY ParentID, Booking_Date, Return_Date");
    try {
        const RecordSet rs = ctx.yearDb().query(sql, values);
        if (rs.isEmpty()) return {true, {}};
        const QDate booking = QDate::fromString(rs.value(0, 1).toString(), Qt::ISODate);
        const QDate back = QDate::fromString(rs.value(0, 2).toString(), Qt::ISODate);
        if (booking.isValid() && booking == back) {
            // A same-day rental is over by evening: alone it leaves the item free.
            if (rs.recordCount() == 1) return {true, {}};
            QStringList orders;
            for (int r = 0; r < rs.recordCount(); ++r) orders << rs.value(r, 0).toString();
            return {false, QStringLiteral("Already Booking Date fixed for Two (2) Order No.s ") +
                               orders.join(QStringLiteral(" and "))};
        }
        return {false, QStringLiteral("Already Booking Date fixed for Order No. ") +
                           rs.value(0, 0).toString()};
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basKestrano"), QStringLiteral("Is_Booking_Date_Vacant()"),
                        e, sql);
        return {false, {}};
    }
}

}  // namespace kestrano
