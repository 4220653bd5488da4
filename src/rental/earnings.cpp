/*
 * Recomputes the earnings and rent balance of an order, an item, or both from Dress_OBR_Details
 * with one summing query, then writes the figures back to the tables the IDs select.
 */
#include "rental/earnings.h"

#include "store/database.h"

namespace kestrano {

Earnings Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(Database& year, qint64 profileId,
                                                                   qint64 orderId, qint64 dressId) {
    QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(Rent_Demand), 0), COALESCE(SUM(Rent_Discount), 0),"
        " COALESCE(SUM(Rent_Received), 0),"
        " COALESCE(SUM(CASE WHEN IsReturned = 1 THEN Booking_Deposit END), 0),"
        " COALESCE(SUM(CASE WHEN IsReturned = 1 THEN Return_Refund END), 0)"
        " FROM Dress_OBR_Details WHERE YourProfileID = ?");
    QVariantList values{profileId};
    // Each filter is added only for an ID above 0. With both IDs at 0, the sums cover every row of
    // the profile and nothing is written.
    if (orderId > 0) {
        sql += QStringLiteral(" AND ParentID = ?");
        values << orderId;
    }
    if (dressId > 0) {
        sql += QStringLiteral(" AND DressID = ?");
        values << dressId;
    }
    const RecordSet rs = year.query(sql, values);
    const auto sum = [&](int column) { return rs.value(0, column).toLongLong(); };
    Earnings e;
    // Example: rent received 500, with deposit 1000 and refund 700 on returned rows, gives 500 +
    // 300 = 800. Demand 1200 and discount 100 then give a balance of 1100 - 500 = 600.
    e.earnings = sum(2) + (sum(3) - sum(4));
    e.balance = (sum(0) - sum(1)) - sum(2);
    if (orderId > 0) {
        year.exec(QStringLiteral("UPDATE Dress_Order SET Total_Earnings = ? WHERE ID = ?"),
                  {e.earnings, orderId});
        year.exec(
            QStringLiteral("UPDATE Dress_Return SET Total_Balance_Collected = ? WHERE OrderID = ?"),
            {e.balance, orderId});
    }
    if (dressId > 0) {
        // The item row is matched by both order and item, so only this order's row of the item
        // gets the figures.
        year.exec(QStringLiteral("UPDATE Dress_OBR_Details SET Earnings = ?, "
                                 "Return_Balance_Collected = ? WHERE ParentID = ? AND DressID = ?"),
                  {e.earnings, e.balance, orderId, dressId});
    }
    return e;
}

}  // namespace kestrano
