#pragma once

#include <QString>
#include <QStringList>

namespace kestrano {

class Dialect;

// The key a customer's mobile number is looked up by: its last ten digits,
// once the separators clerks type (spaces, +, -, ., brackets) are taken out.
// A mobile number here is ten digits; whatever comes before them is the
// country code (+91, 0091) or the trunk 0, so "+91 98450 12345",
// "098450-12345" and "9845012345" are one customer. Empty for a text that
// is not a number of 10 to 15 digits.
QString mobileKey(const QString& text);

// The same key worked out in SQL from a stored column, as the indexes hold it.
QString mobileKeySql(const QString& column, const Dialect& dialect);

// The indexes of Dress_Order on the keys of both mobile columns.
QStringList mobileKeyIndexes(const Dialect& dialect);

// The IDs of the orders whose Mobile No-1 or No-2 has a key, bound twice,
// each column through its index.
QString ordersWithMobileKeySql(const Dialect& dialect);

}  // namespace kestrano
