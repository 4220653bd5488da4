#pragma once

#include "core/check_result.h"
#include "reports/report_table.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrano {

struct Context;
class Database;
struct ShopDetails;

// What a reminder is about: an item to pick up, or one to bring back.
enum class ReminderKind { Booking, Return };

// "booking" or "return", as the records and the command name the kind.
QString reminderKindName(ReminderKind kind);
// The kind a name (as above, any case) or an Alerts kind ("Dress Booking",
// "Dress Return") stands for; nothing for anything else.
std::optional<ReminderKind> reminderKindOf(const QString& name);

// The texts of the reminders and the country code of the shop's numbers.
// Kept in the general data file (ReminderSettings), one row per profile.
struct ReminderSettings {
    QString countryCode;  // digits only, without "+"
    QString bookingMessage;
    QString returnMessage;

    const QString& message(ReminderKind kind) const {
        return kind == ReminderKind::Booking ? bookingMessage : returnMessage;
    }
    bool operator==(const ReminderSettings&) const = default;
};

namespace reminder_limits {
constexpr int kMessage = 1000;
}

// Names of the controls a failed check puts the focus into.
namespace reminder_fields {
inline const QString CountryCode = QStringLiteral("txtCountryCode");
inline const QString BookingMessage = QStringLiteral("txtBookingMessage");
inline const QString ReturnMessage = QStringLiteral("txtReturnMessage");
}  // namespace reminder_fields

inline const QString kDefaultCountryCode = QStringLiteral("91");

// The placeholders a message may hold, each "{name}".
const QStringList& reminderPlaceholders();

// English texts and India's code: what a shop has until it sets its own.
ReminderSettings defaultReminderSettings();

// The profile's settings; the defaults when the file has none. Throws DbError.
ReminderSettings readReminderSettings(const Database& general, qint64 profileId);
// Stores them as they are, in one transaction. Throws DbError.
void writeReminderSettings(Database& general, qint64 profileId, const ReminderSettings& settings,
                           const QDateTime& when, qint64 userId);

// Tidies the entry as stored (the code without blanks, "+" or leading "00";
// the messages trimmed) and checks it: a code of 1 to 3 digits, each message
// present and at most kMessage characters. The first failure with its focus.
CheckResult validateReminderSettings(ReminderSettings& settings);

// The current profile's settings; nothing after a report ("Reminders",
// "Fill_Reminder_Settings").
std::optional<ReminderSettings> loadReminderSettings(Context& ctx);
// Saves them for the current profile: refused for anyone but an
// administrator and when a check fails. A failed write has been reported.
SaveResult saveReminderSettings(Context& ctx, ReminderSettings& settings);

// ---- numbers and messages

// A customer's mobile number in the international form without "+"
// ("919876543210"), from what the order holds: blanks, dashes, dots and
// brackets are dropped; "+" or "00" before it says the country code is there;
// otherwise one leading 0 is dropped and a 10-digit number gets the shop's
// country code. Empty when it is not a plausible mobile number (for India: 10
// digits starting with 6 to 9; elsewhere 8 to 15 digits in all).
QString internationalMobile(const QString& typed, const QString& countryCode);

// The message with each known placeholder replaced by its value in one pass,
// so that a value holding braces is never read as a placeholder; an unknown
// placeholder stays as typed.
QString fillPlaceholders(const QString& message, const QHash<QString, QString>& values);

// https://wa.me/<number>?text=<message as UTF-8, percent-encoded>.
QString whatsAppLink(const QString& internationalNumber, const QString& message);

// One item of a reminder.
struct ReminderItem {
    qint64 orderId = 0;
    qint64 code = 0;
    QString name;
    QDate bookingDate;
    QDate returnDate;
    qint64 rentBalance = 0;
    // Booking: the item's deposit to bring; return: the deposit taken.
    qint64 deposit = 0;
};

// One message to one customer: the items of their orders due, together.
struct Reminder {
    ReminderKind kind = ReminderKind::Booking;
    QString customer;
    QString mobileTyped;  // as the first order holds it
    QString mobile;       // international form; empty when not a mobile number
    QList<qint64> orderIds;
    QList<ReminderItem> items;
    QString message;  // filled from the template
    QString link;     // the WhatsApp link; empty without a mobile number
};

// Which items: the kind, due in a range of days (an invalid from: any day
// up to `to`), optionally only of some orders. Items not yet handed over
// (booking) or handed over and not back (return), not cancelled.
struct ReminderQuery {
    ReminderKind kind = ReminderKind::Booking;
    QDate from;
    QDate to;
    QList<qint64> orderIds;  // empty: every order
};

// The reminders of the current year's items asked for, one per customer (the
// orders with one mobile number together; an order without a mobile number
// alone), by the first order's number; each filled with the shop's template
// and details. Throws DbError.
QList<Reminder> collectReminders(Context& ctx, const ReminderQuery& query);

// The reminder the Alerts list sends for one of its orders: the items due up
// to `upTo` of that order and of every listed order (number, mobile number as
// the list shows it) under the same mobile number. Empty when the order has
// nothing due. Throws DbError.
std::optional<Reminder> reminderForOrder(Context& ctx, ReminderKind kind, const QDate& upTo,
                                         qint64 orderId,
                                         const QList<QPair<qint64, QString>>& listed);

// The refusal for a reminder that cannot be sent: the order has no mobile
// number that can take one. Empty when it can.
QString reminderRefusal(const Reminder& reminder);

// The record of the reminders sent for some orders of a kind: per order, the
// latest as "dd-MM-yyyy HH:mm by <user>". Throws DbError.
QHash<qint64, QString> remindersSent(const Database& year, qint64 profileId, ReminderKind kind,
                                     const QList<qint64>& orderIds);

// Records a reminder as sent now by the current user, a row per order, in
// one transaction. Refused (nothing stored) without a mobile number. A failed
// write has been reported ("Alerts", "Save_Reminder").
SaveResult recordReminder(Context& ctx, const Reminder& reminder);

// What `kestrano-admin reminders` writes: one row per customer with a
// mobile number, for a bulk message service: "Mobile No." (international
// form), "Customer", "Order No." (the orders, by ", "), "Message". The
// reminders refused (no mobile number) come back in *refused, a message each.
// Throws DbError.
ReportTable reminderTable(Context& ctx, const QDate& day, ReminderKind kind, QStringList* refused);

}  // namespace kestrano
