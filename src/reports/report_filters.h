#pragma once

#include <QString>
#include <QVariant>

namespace kestrano {

// The filter lists' first entries, which filter nothing.
bool isBothTypes(const QString& type);       // "[Both]"
bool isAllPaymodes(const QString& paymode);  // "[All]"

// Whether an item of the stored type (invalid: no such item) passes the type
// filter.
bool typeMatches(const QString& wanted, const QVariant& type);

// Whether a transaction passes the paymode filter, given whether its header
// row exists and the header's stored paymode. A transaction whose header is
// missing matches no paymode; one without a paymode was taken in cash.
bool paymodeMatches(const QString& wanted, bool hasHeader, const QVariant& paymode);

}  // namespace kestrano
