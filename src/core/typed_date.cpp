/*
 * Reads a date the operator types day first, taking a missing month and year from today. Blank
 * text gives an empty result; anything that is not a real date gives Impossible. The text is split
 * on separators into digit groups. A single group is read by its length, and two or three groups
 * are read as day, month and an optional year.
 */
#include "core/typed_date.h"

#include <QStringList>

namespace kestrano {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char(' ');
}

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A two-digit year is taken as 2000 plus its value, so "26" gives 2026; other lengths are used as
// they are.
int yearOf(const QString& y) {
    const int n = y.toInt();
    return y.size() == 2 ? 2000 + n : n;
}

TypedDate dateOf(int day, int month, int year) {
    const QDate d(year, month, day);
    // QDate refuses days such as 31/02, and years before 1900 are refused as well.
    if (year < 1900 || !d.isValid()) return {TypedDate::Kind::Impossible, {}};
    return {TypedDate::Kind::Date, d};
}

const TypedDate kImpossible{TypedDate::Kind::Impossible, {}};

}  // namespace

TypedDate readTypedDate(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QStringList parts;
    QString current;
    for (QChar c : t) {
        if (isSeparator(c)) {
            if (current.isEmpty()) return kImpossible;  // two separators in a row
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (current.isEmpty()) return kImpossible;  // ends in a separator
    parts << current;
    for (const QString& p : parts)
        if (!allDigits(p)) return kImpossible;

    // By length: "20" gives day 20 of this month, "2012" gives 20/12 this year, and "201226" and
    // "20122026" both give 20/12/2026.
    if (parts.size() == 1) {
        const QString& s = parts.first();
        switch (s.size()) {
            case 1:
            case 2:
                return dateOf(s.toInt(), today.month(), today.year());
            case 4:
                return dateOf(s.left(2).toInt(), s.mid(2, 2).toInt(), today.year());
            case 6:
            case 8:
                return dateOf(s.left(2).toInt(), s.mid(2, 2).toInt(), yearOf(s.mid(4)));
            default:
                return kImpossible;
        }
    }
    const QString& d = parts.at(0);
    const QString& m = parts.at(1);
    // A day or month longer than two digits is refused. For example, "20-12-26" gives 20/12/2026,
    // and four or more groups are impossible.
    if (d.size() > 2 || m.size() > 2) return kImpossible;
    if (parts.size() == 2) return dateOf(d.toInt(), m.toInt(), today.year());
    if (parts.size() == 3) {
        const QString& y = parts.at(2);
        if (y.size() != 2 && y.size() != 4) return kImpossible;
        return dateOf(d.toInt(), m.toInt(), yearOf(y));
    }
    return kImpossible;
}

QString impossibleDateMessage(const QString& typed) {
    return QStringLiteral("\"") + typed.trimmed() +
           QStringLiteral("\" is not a date. Type the day first: 20/12/2026, 20-12-26, "
                          "20122026, 20/12 (this year) or 20 (this month).");
}

}  // namespace kestrano
