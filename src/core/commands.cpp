#include "core/commands.h"

namespace kestrano {

QString commandForButton(const QString& caption) {
    const QString c = caption.toUpper();
    if (c == QStringLiteral("DRESS")) return QStringLiteral("Dress");
    if (c == QStringLiteral("JEWELLERY")) return QStringLiteral("Jewellery");
    if (c == QStringLiteral("DRESS ORDER") || c == QStringLiteral("ORDER")) {
        return QStringLiteral("Dress Order");
    }
    if (c == QStringLiteral("DRESS BOOKING") || c == QStringLiteral("BOOKING")) {
        return QStringLiteral("Dress Booking");
    }
    if (c == QStringLiteral("DRESS RETURN") || c == QStringLiteral("RETURN")) {
        return QStringLiteral("Dress Return");
    }
    if (c == QStringLiteral("ALERTS") || c == QStringLiteral("ABOUT SOFTWARE") ||
        c == QStringLiteral("EXIT")) {
        return caption;
    }
    return {};
}

QString commandForMenuItem(const QString& text) {
    const QString t = text.toUpper();
    if (t == QStringLiteral("ITEM HISTORY & BOOKINGS")) {
        return QStringLiteral("Report: Item History & Bookings");
    }
    if (t == QStringLiteral("ALL ITEMS INFO")) return QStringLiteral("Report: All Items Info");
    if (t == QStringLiteral("ORDERS ACCOUNTS")) return QStringLiteral("Report: Orders Accounts");
    if (t == QStringLiteral("GENERAL ACCOUNTS")) return QStringLiteral("Report: General Accounts");
    if (t == QStringLiteral("ARRANGE WINDOWS") || t == QStringLiteral("GENERAL SETTINGS") ||
        t == QStringLiteral("USER") || t == QStringLiteral("BACKUP")) {
        return text;
    }
    return {};
}

}  // namespace kestrano
