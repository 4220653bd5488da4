#include "store/mobile_key.h"

#include "store/database.h"

#include <algorithm>
#include <iterator>

namespace kestrano {

namespace {

// Taken out on both sides; a stored number with anything else in it matches no key.
constexpr char kSeparators[] = {' ', '+', '-', '.', '(', ')'};
constexpr int kKeyDigits = 10;
constexpr int kMaxDigits = 15;

}  // namespace

QString mobileKey(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits += c;
        } else if (std::find(std::begin(kSeparators), std::end(kSeparators), c.unicode()) ==
                   std::end(kSeparators)) {
            return {};
        }
    }
    if (digits.size() < kKeyDigits || digits.size() > kMaxDigits) return {};
    return digits.right(kKeyDigits);
}

QString mobileKeySql(const QString& column, const Dialect& dialect) {
    QString expression = column;
    for (const char c : kSeparators) {
        expression = QStringLiteral("REPLACE(%1, '%2', '')").arg(expression, QChar::fromLatin1(c));
    }
    // A shorter text stays whole, so it never equals a key of ten digits.
    return dialect.lastChars(expression, kKeyDigits);
}

QStringList mobileKeyIndexes(const Dialect& dialect) {
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS idxDress_Order_Mobile1 ON Dress_Order (%1)")
                .arg(mobileKeySql(QStringLiteral("MobileNo_1"), dialect)),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idxDress_Order_Mobile2 ON Dress_Order (%1)")
                .arg(mobileKeySql(QStringLiteral("MobileNo_2"), dialect))};
}

QString ordersWithMobileKeySql(const Dialect& dialect) {
    // Not "key1 = ? OR key2 = ?": SQLite 3.15 takes two indexed expressions
    // for one column there, searches one index for both values and misses rows.
    return QStringLiteral(
               "SELECT ID FROM Dress_Order WHERE %1 = ? UNION SELECT ID FROM Dress_Order WHERE "
               "%2 = ?")
        .arg(mobileKeySql(QStringLiteral("MobileNo_1"), dialect),
             mobileKeySql(QStringLiteral("MobileNo_2"), dialect));
}

}  // namespace kestrano
