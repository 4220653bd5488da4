#include "rental/availability.h"

#include "core/context.h"
#include "rental/cleaning_days.h"

namespace kestrano {

namespace {

// A stored row that holds the item, as the store has it.
struct HeldRow {
    QString order;
    QDate booking;
    QDate back;

    // A row with one date only holds that day.
    QDate first() const { return booking.isValid() ? booking : back; }
    QDate last() const { return back.isValid() ? back : booking; }
    // A same-day rental is over by evening.
    bool sameDay() const { return booking.isValid() && booking == back; }
};

// Why the rows refuse the item, in their order; empty when they leave it
// free: a lone same-day rental does.
QString refusalOf(const QList<HeldRow>& rows) {
    if (rows.isEmpty()) return {};
    if (rows.first().sameDay()) {
        if (rows.size() == 1) return {};
        QStringList orders;
        for (const HeldRow& row : rows) orders << row.order;
        return QStringLiteral("Already Booking Date fixed for Two (2) Order No.s ") +
               orders.join(QStringLiteral(" and "));
    }
    return QStringLiteral("Already Booking Date fixed for Order No. ") + rows.first().order;
}

}  // namespace

Vacancy Is_Booking_Date_Vacant(Context& ctx, qint64 itemId, qint64 orderNumber, const QDate& from,
                               const QDate& to) {
    QString sql;
    try {
        const int cleaning = itemCleaningDays(ctx, itemId);

        // A stored row holds the item from its booking to its return, and
        // for the cleaning days after; the range asked for needs its own
        // cleaning days before the next booking.
        sql = QStringLiteral(
            "SELECT DISTINCT ParentID, Booking_Date, Return_Date FROM Dress_OBR_Details"
            " WHERE YourProfileID = ? AND DressID = ?"
            " AND COALESCE(Booking_Date, Return_Date) <= ?"
            " AND COALESCE(Return_Date, Booking_Date) >= ?"
            " AND (IsCancelled = 0 OR IsCancelled IS NULL)");
        QVariantList values{ctx.CurrentProfileID, itemId, to.addDays(cleaning),
                            from.addDays(-cleaning)};
        if (orderNumber > 0) {
            sql += QStringLiteral(" AND ParentID <> ?");
            values << orderNumber;
        }
        sql += QStringLiteral(" ORDER BY ParentID, Booking_Date, Return_Date");
        const RecordSet rs = ctx.yearDb().query(sql, values);
        QList<HeldRow> near;
        QList<HeldRow> overlapping;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const HeldRow row{rs.value(r, 0).toString(),
                              QDate::fromString(rs.value(r, 1).toString(), Qt::ISODate),
                              QDate::fromString(rs.value(r, 2).toString(), Qt::ISODate)};
            near << row;
            if (row.first() <= to && row.last() >= from) overlapping << row;
        }
        // Days in common are refused as they always were, whatever the cleaning.
        const QString refusal = refusalOf(overlapping);
        if (!refusal.isEmpty()) return {false, refusal};
        const QString cleaningRefusal = refusalOf(near);
        if (cleaningRefusal.isEmpty()) return {true, {}};
        // The first row the cleaning brings in: the item is cleaned after it,
        // or after the range asked for, before it.
        QDate cleanedBy = to.addDays(cleaning);
        for (const HeldRow& row : near) {
            if (row.sameDay()) continue;
            if (row.last() < from) cleanedBy = row.last().addDays(cleaning);
            if (row.last() < from || row.first() > to) break;
        }
        return {false, cleaningRefusal + QStringLiteral(" (cleaning until ") +
                           cleanedBy.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')')};
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basKestrano"), QStringLiteral("Is_Booking_Date_Vacant()"),
                        e, e.statement().isEmpty() ? sql : e.statement());
        return {false, {}};
    }
}

}  // namespace kestrano
