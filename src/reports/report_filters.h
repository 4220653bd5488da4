#pragma once

#include <QString>
#include <QVariantList>

namespace kestrano {

// The filter lists' first entries, which filter nothing.
bool isBothTypes(const QString& type);       // "[Both]"
bool isAllPaymodes(const QString& paymode);  // "[All]"

// " AND <itemColumn> IN (the items of the type)", or nothing for "[Both]".
QString typeCondition(const QString& itemColumn, const QString& type, QVariantList& values);

// " AND <key> IN (the rows of <headerTable> taken in the paymode)", or nothing
// for "[All]". A transaction without a paymode was taken in cash.
QString paymodeCondition(const QString& key, const QString& headerTable, const QString& paymode,
                         QVariantList& values);

}  // namespace kestrano
