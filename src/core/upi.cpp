#include "core/upi.h"

#include <QRegularExpression>
#include <QUrl>

namespace kestrano {

namespace {

QString encoded(const QString& value) {
    // '@' is passed as a character to leave unencoded, so "shop@bank" stays as written.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("@")));
}

}  // namespace

bool isValidUpiId(const QString& id) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]+@[A-Za-z0-9]+$"));
    return re.match(id).hasMatch();
}

QString upiAmountText(qint64 paise) {
    const QString sign = paise < 0 ? QStringLiteral("-") : QString();
    // The sign is split off first, so -5 paise gives "-0.05": whole is 5, 5 / 100 is 0, and 5 %
    // 100 is padded to "05".
    const qint64 whole = paise < 0 ? -paise : paise;
    return sign + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString upiPayLink(const QString& upiId, const QString& payeeName, qint64 paise,
                   const QString& note) {
    return QStringLiteral("upi://pay?pa=") + encoded(upiId) + QStringLiteral("&pn=") +
           encoded(payeeName) + QStringLiteral("&am=") + upiAmountText(paise) +
           QStringLiteral("&cu=INR&tn=") + encoded(note);
}

}  // namespace kestrano
