#include "reports/report_filters.h"

namespace kestrano {

bool isBothTypes(const QString& type) {
    return type.isEmpty() || type.compare(QStringLiteral("[Both]"), Qt::CaseInsensitive) == 0;
}

bool isAllPaymodes(const QString& paymode) {
    return paymode.isEmpty() || paymode.compare(QStringLiteral("[All]"), Qt::CaseInsensitive) == 0;
}

QString typeCondition(const QString& itemColumn, const QString& type, QVariantList& values) {
    if (isBothTypes(type)) return {};
    values << type;
    return QStringLiteral(" AND %1 IN (SELECT ID FROM Master WHERE Type = ?)").arg(itemColumn);
}

QString paymodeCondition(const QString& key, const QString& headerTable, const QString& paymode,
                         QVariantList& values) {
    if (isAllPaymodes(paymode)) return {};
    values << paymode;
    const QString cash = paymode.compare(QStringLiteral("Cash"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral(" OR PayMode = '' OR PayMode IS NULL")
                             : QString();
    return QStringLiteral(" AND %1 IN (SELECT ID FROM %2 WHERE PayMode = ? COLLATE NOCASE%3)")
        .arg(key, headerTable, cash);
}

}  // namespace kestrano
