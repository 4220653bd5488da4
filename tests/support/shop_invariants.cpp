/*
 * Checks a year's data file against a fixed list of rules, each a SQL statement whose result rows
 * are breaches, then runs the database's integrity check. shopInvariantBreaches runs the kRules
 * statements in order and turns each result row into one line: the rule's name followed by the
 * row's first column. Any integrity answer other than "ok" adds one more line. An empty list means
 * every rule held.
 */
#include "shop_invariants.h"

#include "store/database.h"

namespace kestrano::test {

namespace {

// Each statement lists the rows that break one rule, the first column naming
// what breaks it.
struct Rule {
    // Starts each breach line, before ": " and the statement's text.
    const char* name;
    // Only the first column of each result row is read, so every statement puts its description
    // there; no rows means the rule holds. Most columns go through COALESCE, so a Null flag counts
    // as not set and a Null amount or total as 0.
    const char* sql;
};

// The first rule takes both dates as inclusive and skips same-day rentals. An item out from the
// 10th to the 12th in order 1 and from the 12th to the 14th in order 2 shares the 12th and is
// reported once, because a.ParentID < b.ParentID keeps one of each pair and never compares two
// rows of one order. A returned row needs refund = deposit - Rent_Balance - charges: deposit 500,
// balance 200 and charges 50 need a refund of 250.
const Rule kRules[] = {
    {"item promised twice",
     "SELECT 'item ' || a.DressID || ': order ' || a.ParentID || ' and order ' || b.ParentID"
     " FROM Dress_OBR_Details a JOIN Dress_OBR_Details b"
     "  ON a.DressID = b.DressID AND a.ParentID < b.ParentID"
     " WHERE COALESCE(a.IsCancelled, 0) = 0 AND COALESCE(b.IsCancelled, 0) = 0"
     "  AND a.Booking_Date <> a.Return_Date AND b.Booking_Date <> b.Return_Date"
     "  AND a.Booking_Date <= b.Return_Date AND b.Booking_Date <= a.Return_Date"},
    {"item out twice",
     "SELECT 'item ' || DressID || ': ' || COUNT(*) || ' rows out' FROM Dress_OBR_Details"
     " WHERE IsBooked = 1 AND COALESCE(IsReturned, 0) = 0 GROUP BY DressID HAVING COUNT(*) > 1"},
    {"item out but not Booked",
     "SELECT 'item ' || M.ID || ': ' || COALESCE(M.Status, 'Null') || ' by ' || M.BookingID ||"
     " ', row out by ' || S.BookingID FROM Master M JOIN Dress_OBR_Details S ON S.DressID = M.ID"
     " WHERE S.IsBooked = 1 AND COALESCE(S.IsReturned, 0) = 0"
     "  AND (COALESCE(M.Status, '') <> 'Booked' OR M.BookingID <> S.BookingID)"},
    {"item Booked but nothing out",
     "SELECT 'item ' || ID || ' Booked by ' || BookingID FROM Master WHERE Status = 'Booked'"
     " AND NOT EXISTS (SELECT 1 FROM Dress_OBR_Details S WHERE S.DressID = Master.ID"
     "  AND S.IsBooked = 1 AND COALESCE(S.IsReturned, 0) = 0)"},
    {"row flags and numbers disagree",
     "SELECT 'order ' || ParentID || ' item ' || DressID FROM Dress_OBR_Details"
     " WHERE (COALESCE(IsBooked, 0) = 1) <> (COALESCE(BookingID, 0) > 0)"
     "  OR (COALESCE(IsReturned, 0) = 1) <> (COALESCE(ReturnID, 0) > 0)"
     "  OR (COALESCE(IsReturned, 0) = 1 AND COALESCE(IsBooked, 0) = 0)"
     "  OR (COALESCE(IsCancelled, 0) = 1 AND COALESCE(IsBooked, 0) = 1)"},
    {"row names a Booking of another order or none",
     "SELECT 'order ' || S.ParentID || ' item ' || S.DressID || ' Booking ' || S.BookingID"
     " FROM Dress_OBR_Details S WHERE S.BookingID > 0 AND NOT EXISTS (SELECT 1 FROM"
     " Dress_Booking B WHERE B.ID = S.BookingID AND B.OrderID = S.ParentID)"},
    {"row names a Return of another order or none",
     "SELECT 'order ' || S.ParentID || ' item ' || S.DressID || ' Return ' || S.ReturnID"
     " FROM Dress_OBR_Details S WHERE S.ReturnID > 0 AND NOT EXISTS (SELECT 1 FROM"
     " Dress_Return R WHERE R.ID = S.ReturnID AND R.OrderID = S.ParentID)"},
    {"row of no order",
     "SELECT 'order ' || ParentID || ' item ' || DressID FROM Dress_OBR_Details"
     " WHERE ParentID NOT IN (SELECT ID FROM Dress_Order)"},
    {"row of no item",
     "SELECT 'order ' || ParentID || ' item ' || DressID FROM Dress_OBR_Details"
     " WHERE DressID NOT IN (SELECT ID FROM Master)"},
    {"Booking or Return of no order",
     "SELECT 'Booking ' || ID FROM Dress_Booking WHERE OrderID NOT IN (SELECT ID FROM"
     " Dress_Order) UNION ALL SELECT 'Return ' || ID FROM Dress_Return WHERE OrderID NOT IN"
     " (SELECT ID FROM Dress_Order)"},
    {"order totals are not its rows'",
     "SELECT 'order ' || O.ID FROM Dress_Order O WHERE"
     " COALESCE(O.Total_Rent_Demand, 0) <> (SELECT COALESCE(SUM(Rent_Demand), 0) FROM"
     "  Dress_OBR_Details WHERE ParentID = O.ID)"
     " OR COALESCE(O.Total_Rent_Discount, 0) <> (SELECT COALESCE(SUM(Rent_Discount), 0) FROM"
     "  Dress_OBR_Details WHERE ParentID = O.ID)"
     " OR COALESCE(O.Total_Rent_Received, 0) <> (SELECT COALESCE(SUM(Rent_Received), 0) FROM"
     "  Dress_OBR_Details WHERE ParentID = O.ID)"
     " OR COALESCE(O.Total_Rent_Balance, 0) <> (SELECT COALESCE(SUM(Rent_Balance), 0) FROM"
     "  Dress_OBR_Details WHERE ParentID = O.ID)"},
    {"order earnings are not its rows'",
     "SELECT 'order ' || O.ID || ': ' || O.Total_Earnings FROM Dress_Order O WHERE"
     " COALESCE(O.Total_Earnings, 0) <> (SELECT COALESCE(SUM(Rent_Received), 0) +"
     "  COALESCE(SUM(CASE WHEN IsReturned = 1 THEN COALESCE(Booking_Deposit, 0) -"
     "  COALESCE(Return_Refund, 0) ELSE 0 END), 0) FROM Dress_OBR_Details WHERE ParentID = O.ID)"},
    {"row earnings or balance are not its own",
     "SELECT 'order ' || ParentID || ' item ' || DressID FROM Dress_OBR_Details WHERE"
     " COALESCE(Earnings, 0) <> COALESCE(Rent_Received, 0) + CASE WHEN IsReturned = 1 THEN"
     "  COALESCE(Booking_Deposit, 0) - COALESCE(Return_Refund, 0) ELSE 0 END"
     " OR COALESCE(Return_Balance_Collected, 0) <> COALESCE(Rent_Demand, 0) -"
     "  COALESCE(Rent_Discount, 0) - COALESCE(Rent_Received, 0)"},
    {"refund is not deposit less balance and charges",
     "SELECT 'order ' || ParentID || ' item ' || DressID FROM Dress_OBR_Details WHERE"
     " IsReturned = 1 AND COALESCE(Return_Refund, 0) <> COALESCE(Booking_Deposit, 0) -"
     "  COALESCE(Rent_Balance, 0) - COALESCE(Return_Charges, 0)"},
    {"Booking total is not its rows'",
     "SELECT 'Booking ' || B.ID FROM Dress_Booking B WHERE COALESCE(B.Total_Deposit, 0) <>"
     " (SELECT COALESCE(SUM(Booking_Deposit), 0) FROM Dress_OBR_Details WHERE BookingID = B.ID)"},
    {"Return totals are not its rows'",
     "SELECT 'Return ' || R.ID FROM Dress_Return R WHERE COALESCE(R.Total_Charges, 0) <>"
     " (SELECT COALESCE(SUM(Return_Charges), 0) FROM Dress_OBR_Details WHERE ReturnID = R.ID)"
     " OR COALESCE(R.Total_Refund, 0) <> (SELECT COALESCE(SUM(Return_Refund), 0) FROM"
     "  Dress_OBR_Details WHERE ReturnID = R.ID)"
     " OR COALESCE(R.Total_Balance_Collected, 0) <> (SELECT COALESCE(SUM(Rent_Demand), 0) -"
     "  COALESCE(SUM(Rent_Discount), 0) - COALESCE(SUM(Rent_Received), 0) FROM"
     "  Dress_OBR_Details WHERE ParentID = R.OrderID)"},
    {"Booking or Return without rows",
     "SELECT 'Booking ' || ID FROM Dress_Booking WHERE NOT EXISTS (SELECT 1 FROM"
     " Dress_OBR_Details WHERE BookingID = Dress_Booking.ID) UNION ALL SELECT 'Return ' || ID"
     " FROM Dress_Return WHERE NOT EXISTS (SELECT 1 FROM Dress_OBR_Details WHERE ReturnID ="
     " Dress_Return.ID)"},
};

}  // namespace

// Later rules still run after earlier ones report breaches, so one call lists every breach found,
// in kRules order.
QStringList shopInvariantBreaches(const Database& year) {
    QStringList breaches;
    for (const Rule& rule : kRules) {
        year.forEachRow(QString::fromUtf8(rule.sql), {}, [&](const QVector<QVariant>& row) {
            // A concatenation with a Null column gives Null in SQL, and a null QVariant reads as
            // empty text, so such a row shows only the rule's name and ": ".
            breaches << QString::fromUtf8(rule.name) + QStringLiteral(": ") + row.at(0).toString();
            return true;
        });
    }
    const QString integrity = year.integrityCheck();
    // Any answer other than exactly "ok", even a report of several problems, becomes a single
    // breach line.
    if (integrity != QStringLiteral("ok")) breaches << QStringLiteral("integrity: ") + integrity;
    return breaches;
}

}  // namespace kestrano::test
