#include "core/money.h"

namespace kestrano {

QString indianGrouping(qint64 amount) {
    // Through the unsigned value, so that the most negative amount has digits too.
    const quint64 magnitude = amount < 0 ? 0 - quint64(amount) : quint64(amount);
    const QString digits = QString::number(magnitude);
    QString grouped = digits.right(3);
    for (qsizetype end = digits.size() - 3; end > 0; end -= 2)
        grouped.prepend(digits.mid(qMax<qsizetype>(0, end - 2), qMin<qsizetype>(2, end)) +
                        QLatin1Char(','));
    return amount < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString moneyText(qint64 amount, const QString& currency) {
    const QString figure = indianGrouping(amount);
    if (amount < 0) return QLatin1Char('-') + currency + figure.mid(1);
    return currency + figure;
}

}  // namespace kestrano
