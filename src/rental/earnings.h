#pragma once

#include <QtGlobal>

namespace kestrano {

class Database;

// Earnings and rent balance of a set of an order's item rows.
struct Earnings {
    qint64 earnings = 0;  // rent received, plus deposit less refund of the returned rows
    qint64 balance = 0;   // rent less discount less rent received, whatever the state
};

// Recomputes the stored earnings and balance (Dress_OBR_Details.Earnings and
// Return_Balance_Collected of one item row, Dress_Order.Total_Earnings and
// Dress_Return.Total_Balance_Collected of the order) from the order's rows.
// orderId > 0 restricts the rows to the order and writes the order's figures;
// dressId > 0 restricts them to the item and writes that row's figures. An
// item-level call with an order also writes the item's figures at the order
// level: every caller ends with the order-level call (dressId 0), which puts
// the order's own figures there.
//
// Runs on the caller's connection, inside the caller's transaction, and throws
// DbError so that the caller's save is undone as a whole.
Earnings Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(Database& year, qint64 profileId,
                                                                   qint64 orderId, qint64 dressId);

}  // namespace kestrano
