/*
 * Keeps each profile's reminder texts and country code in the general data file, and turns the
 * current year's booked or out items into one message per customer. The settings are read with
 * defaults as fallback, tidied and checked by validateReminderSettings, then written by
 * update-or-insert, with saveReminderSettings doing the admin check and validation before any
 * write. collectReminders queries the items due, groups orders that share a normalised mobile
 * number, and fills the template through fillPlaceholders and whatsAppLink. reminderForOrder and
 * reminderTable build on collectReminders, and recordReminder and remindersSent write and read the
 * Reminder_Sent log, keyed by the kind name that reminderKindName gives.
 */
#include "reach/reminders.h"

#include "core/context.h"
#include "maintenance/shop_details.h"
#include "store/database.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace kestrano {

namespace {

// Module name under which failures to load or save the settings are reported.
const QString kModule = QStringLiteral("Reminders");
const QString kDayFormat = QStringLiteral("dd-MM-yyyy");

// Keeps only ASCII digits, so a character that isDigit accepts from another script is dropped;
// internationalMobile compares the result with its input to reject any such text.
QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128) out += c;
    return out;
}

// The distinct days in their order, as the messages show them.
QString days(const QList<QDate>& list) {
    // Sorts first and skips invalid dates and repeats, so items due on one day and on an earlier
    // day give two entries, the earlier first, however the items are ordered.
    QStringList out;
    QList<QDate> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (const QDate& d : sorted) {
        const QString text = d.toString(kDayFormat);
        if (d.isValid() && !out.contains(text)) out << text;
    }
    return out.join(QStringLiteral(", "));
}

// The currency goes directly before the number with no space or grouping: currency "X" and 1500
// give "X1500".
QString amount(const QString& currency, qint64 value) {
    return currency + QString::number(value);
}

}  // namespace

QString reminderKindName(ReminderKind kind) {
    // Any kind other than Booking names "return"; these names are what Reminder_Sent stores in its
    // Kind column.
    return kind == ReminderKind::Booking ? QStringLiteral("booking") : QStringLiteral("return");
}

std::optional<ReminderKind> reminderKindOf(const QString& name) {
    // Trimmed and compared without case, so "  DRESS RETURN " gives Return.
    const QString n = name.trimmed();
    const auto is = [&](const char* s) {
        return n.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    };
    if (is("booking") || is("Dress Booking")) return ReminderKind::Booking;
    if (is("return") || is("Dress Return")) return ReminderKind::Return;
    return std::nullopt;
}

const QStringList& reminderPlaceholders() {
    static const QStringList names = {
        QStringLiteral("{customer}"),     QStringLiteral("{items}"),
        QStringLiteral("{booking_date}"), QStringLiteral("{return_date}"),
        QStringLiteral("{rent_balance}"), QStringLiteral("{deposit}"),
        QStringLiteral("{shop}"),         QStringLiteral("{shop_phone}")};
    return names;
}

ReminderSettings defaultReminderSettings() {
    ReminderSettings s;
    s.countryCode = kDefaultCountryCode;
    s.bookingMessage = QStringLiteral(
        "Dear {customer}, your rental is ready for pick-up on {booking_date}: {items}. Rent "
        "balance: {rent_balance}. Deposit: {deposit}. - {shop}, {shop_phone}");
    s.returnMessage = QStringLiteral(
        "Dear {customer}, please return {items} on {return_date}. Rent balance: "
        "{rent_balance}. Your deposit of {deposit} is refunded on return. - {shop}, "
        "{shop_phone}");
    return s;
}

// A missing table or a profile without a row both give the defaults, so texts are never empty
// before the first save; only the first row found is read.
ReminderSettings readReminderSettings(const Database& general, qint64 profileId) {
    const QString table = QStringLiteral("ReminderSettings");
    if (!general.hasTable(table)) return defaultReminderSettings();
    const RecordSet rs = general.query(
        QStringLiteral("SELECT CountryCode, BookingMessage, ReturnMessage FROM ReminderSettings "
                       "WHERE YourProfileID = ?"),
        {profileId});
    if (rs.isEmpty()) return defaultReminderSettings();
    ReminderSettings s;
    s.countryCode = rs.value(0, 0).toString();
    s.bookingMessage = rs.value(0, 1).toString();
    s.returnMessage = rs.value(0, 2).toString();
    return s;
}

void writeReminderSettings(Database& general, qint64 profileId, const ReminderSettings& s,
                           const QDateTime& when, qint64 userId) {
    // One list serves both statements, so its order must match the columns of the UPDATE and of
    // the INSERT alike; the date goes in as text.
    const QVariantList values{s.countryCode,
                              s.bookingMessage,
                              s.returnMessage,
                              userId,
                              when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              profileId};
    Transaction tx(general);
    const qint64 changed = general.exec(
        QStringLiteral("UPDATE ReminderSettings SET CountryCode = ?, BookingMessage = ?, "
                       "ReturnMessage = ?, ModUserID = ?, ModDate = ? WHERE YourProfileID = ?"),
        values);
    // No row updated means the profile has no row yet, so it is inserted with the same values.
    if (changed == 0) {
        general.exec(QStringLiteral("INSERT INTO ReminderSettings (CountryCode, BookingMessage, "
                                    "ReturnMessage, ModUserID, ModDate, YourProfileID) VALUES "
                                    "(?, ?, ?, ?, ?, ?)"),
                     values);
    }
    // Reached only when both statements have run; a DbError leaves before the commit.
    tx.commit();
}

CheckResult validateReminderSettings(ReminderSettings& s) {
    QString code = s.countryCode;
    // Blanks go before the "+" test, so "+ 0091" becomes "+0091", then "0091", then "91".
    code.remove(QRegularExpression(QStringLiteral("\\s")));
    if (code.startsWith(QLatin1Char('+'))) code.remove(0, 1);
    while (code.startsWith(QLatin1Char('0'))) code.remove(0, 1);
    // The tidied values go back into the caller's settings even when a check below fails.
    s.countryCode = code;
    s.bookingMessage = s.bookingMessage.trimmed();
    s.returnMessage = s.returnMessage.trimmed();
    // One to three digits, the first not zero; a code of only zeros ends up empty and fails here.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,2}$"));
    if (!digits.match(code).hasMatch()) {
        return CheckFailure{QStringLiteral("Enter the Country Code as 1 to 3 digits, e.g. 91."),
                            reminder_fields::CountryCode};
    }
    const auto message = [](const QString& text, const QString& what,
                            const QString& field) -> CheckResult {
        // An empty message is reported before length, and the length counts QString characters.
        if (text.isEmpty()) return CheckFailure{QStringLiteral("Enter the %1.").arg(what), field};
        if (text.size() > reminder_limits::kMessage) {
            return CheckFailure{QStringLiteral("The %1 can have at most %2 characters.")
                                    .arg(what)
                                    .arg(reminder_limits::kMessage),
                                field};
        }
        return std::nullopt;
    };
    // The booking message is checked first, so only one failure comes back at a time.
    if (CheckResult f = message(s.bookingMessage, QStringLiteral("Booking Message"),
                                reminder_fields::BookingMessage))
        return f;
    return message(s.returnMessage, QStringLiteral("Return Message"),
                   reminder_fields::ReturnMessage);
}

std::optional<ReminderSettings> loadReminderSettings(Context& ctx) {
    try {
        return readReminderSettings(ctx.generalDb(), ctx.CurrentProfileID);
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Fill_Reminder_Settings"), e);
        // The error has already been reported, so callers only need to stop.
        return std::nullopt;
    }
}

SaveResult saveReminderSettings(Context& ctx, ReminderSettings& settings) {
    // Permission is checked before validation, so a refused user's entry is not tidied.
    if (!ctx.CurrentUserIsAdmin) {
        return SaveResult::refused(CheckFailure{QStringLiteral("You don't have permission.")});
    }
    if (CheckResult failed = validateReminderSettings(settings)) {
        return SaveResult::refused(*failed);
    }
    try {
        // The user and the clock's time are stored with the row as who changed it and when.
        writeReminderSettings(ctx.generalDb(), ctx.CurrentProfileID, settings, ctx.clock.now(),
                              ctx.CurrentUserID);
        return SaveResult::saved();
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Save_Reminder_Settings"), e);
        return SaveResult::failed();
    }
}

QString internationalMobile(const QString& typed, const QString& countryCode) {
    QString text = typed.trimmed();
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()/]"));
    // Example with country code "91": "098765-43210" becomes "09876543210", loses its one leading
    // 0 to "9876543210", is 10 digits, and so gets "91" before it, giving "919876543210".
    text.remove(separators);
    bool international = false;
    if (text.startsWith(QLatin1Char('+'))) {
        international = true;
        text.remove(0, 1);
    } else if (text.startsWith(QStringLiteral("00"))) {
        international = true;
        text.remove(0, 2);
    }
    // Rejects any letter or other sign left after the separators, and a lone "+" or "00".
    if (text.isEmpty() || digitsOf(text) != text) return {};
    if (!international) {
        // Only one 0 is dropped, since a leading "00" was already taken above as an international
        // prefix.
        if (text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
        if (text.size() == 10) {
            text = countryCode + text;
        } else if (!(text.startsWith(countryCode) && text.size() == countryCode.size() + 10)) {
            return {};
        }
    }
    // What is left must begin with a country code, and none begins with 0, so "+0…" is refused.
    if (text.startsWith(QLatin1Char('0'))) return {};
    // India's mobile numbers are 10 digits from 6 to 9; a fixed line is not.
    if (text.startsWith(QStringLiteral("91"))) {
        static const QRegularExpression india(QStringLiteral("^91[6-9][0-9]{9}$"));
        return india.match(text).hasMatch() ? text : QString();
    }
    // Outside India only the length is checked, 8 to 15 digits with the country code.
    return text.size() >= 8 && text.size() <= 15 ? text : QString();
}

QString fillPlaceholders(const QString& message, const QHash<QString, QString>& values) {
    // Only lowercase letters and underscores inside braces count, so "{Customer}" or "{item2}" is
    // left as text.
    static const QRegularExpression placeholder(QStringLiteral("\\{[a-z_]+\\}"));
    QString out;
    qsizetype at = 0;
    auto it = placeholder.globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each match is read from the original message and values are appended to a new string, so
        // a customer "A{items}" in "Hi {customer}" gives "Hi A{items}" with no second replacement.
        out += message.mid(at, m.capturedStart() - at);
        const auto value = values.constFind(m.captured());
        out += value != values.cend() ? *value : m.captured();
        at = m.capturedEnd();
    }
    // Copies the text after the last placeholder, or the whole message when none was found.
    out += message.mid(at);
    return out;
}

QString whatsAppLink(const QString& internationalNumber, const QString& message) {
    // toPercentEncoding encodes the message as UTF-8 and escapes all but unreserved characters;
    // the number goes in as given, so callers pass the output of internationalMobile.
    return QStringLiteral("https://wa.me/") + internationalNumber + QStringLiteral("?text=") +
           QString::fromLatin1(QUrl::toPercentEncoding(message));
}

QList<Reminder> collectReminders(Context& ctx, const ReminderQuery& query) {
    // The kind picks the date column, the deposit (the master item's deposit for a booking, the
    // deposit taken for a return) and the status filter, filled into %1, %2 and %3.
    const bool returns = query.kind == ReminderKind::Return;
    const QString dateColumn =
        returns ? QStringLiteral("D.Return_Date") : QStringLiteral("D.Booking_Date");
    // Dates may carry a time of day: "before the next day" takes them.
    QVariantList values{ctx.CurrentProfileID, query.to.addDays(1)};
    QString sql = QStringLiteral(
                      "SELECT O.ID, O.CustomerName, O.MobileNo_1, O.MobileNo_2, M.Code, M.Name,"
                      " D.Booking_Date, D.Return_Date,"
                      " COALESCE(D.Rent_Demand, 0) - COALESCE(D.Rent_Discount, 0)"
                      " - COALESCE(D.Rent_Received, 0),"
                      " %2"
                      " FROM Dress_OBR_Details D"
                      " JOIN Dress_Order O ON O.ID = D.ParentID"
                      " LEFT JOIN Master M ON M.ID = D.DressID"
                      " WHERE D.YourProfileID = ? AND %1 < ? AND %3"
                      " AND (D.IsCancelled = 0 OR D.IsCancelled IS NULL)")
                      .arg(dateColumn,
                           returns ? QStringLiteral("COALESCE(D.Booking_Deposit, 0)")
                                   : QStringLiteral("COALESCE(M.Deposit_Amount, 0)"),
                           returns ? QStringLiteral("D.IsBooked = 1 AND D.IsReturned = 0")
                                   : QStringLiteral("D.IsBooked = 0"));
    // An invalid from leaves no lower bound, so every item due up to `to` comes back.
    if (query.from.isValid()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(dateColumn);
        values << query.from;
    }
    if (!query.orderIds.isEmpty()) {
        QStringList marks;
        for (const qint64 id : query.orderIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        sql += QStringLiteral(" AND O.ID IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    // Rows come by order and then item order, so reminders are listed by their first order's
    // number.
    sql += QStringLiteral(" ORDER BY O.ID, D.SlNo");

    // Settings and shop details come from the general data file and the items from the year's
    // file; a DbError from any of them reaches the caller.
    const ReminderSettings settings = readReminderSettings(ctx.generalDb(), ctx.CurrentProfileID);
    const ShopDetails shop = readShopDetails(ctx.generalDb(), ctx.CurrentProfileID);
    const RecordSet rs = ctx.yearDb().query(sql, values);

    QList<Reminder> reminders;
    // byMobile finds the reminder of a normalised number and byOrder that of an order already
    // seen; an order whose number is not usable never enters byMobile and so stays alone.
    QHash<QString, qsizetype> byMobile;
    QHash<qint64, qsizetype> byOrder;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const auto text = [&](int c) { return rs.value(r, c).toString(); };
        const qint64 orderId = rs.value(r, 0).toLongLong();
        // Only an order's first row works out the mobile number; later rows of the order reuse the
        // reminder it chose.
        qsizetype at = byOrder.value(orderId, -1);
        if (at < 0) {
            QString typed = text(2).trimmed();
            // The second mobile number is used only when the first is blank.
            if (typed.isEmpty()) typed = text(3).trimmed();
            const QString mobile = internationalMobile(typed, settings.countryCode);
            // Orders 7 and 9 typed as "98765 43210" and "+91 9876543210" both give "919876543210",
            // so order 9 joins order 7's reminder; its customer name and typed number stay those
            // of order 7.
            at = mobile.isEmpty() ? -1 : byMobile.value(mobile, -1);
            if (at < 0) {
                Reminder rem;
                rem.kind = query.kind;
                rem.customer = text(1).trimmed();
                rem.mobileTyped = typed;
                rem.mobile = mobile;
                reminders << rem;
                at = reminders.size() - 1;
                if (!mobile.isEmpty()) byMobile.insert(mobile, at);
            }
            reminders[at].orderIds << orderId;
            byOrder.insert(orderId, at);
        }
        ReminderItem item;
        item.orderId = orderId;
        item.code = rs.value(r, 4).toLongLong();
        item.name = text(5).trimmed();
        // Only the first ten characters are parsed, dropping a time of day; text that is not an
        // ISO date gives an invalid date, which days() leaves out.
        item.bookingDate = QDate::fromString(text(6).left(10), Qt::ISODate);
        item.returnDate = QDate::fromString(text(7).left(10), Qt::ISODate);
        item.rentBalance = rs.value(r, 8).toLongLong();
        item.deposit = rs.value(r, 9).toLongLong();
        reminders[at].items << item;
    }

    for (Reminder& rem : reminders) {
        QStringList items;
        QList<QDate> bookings;
        QList<QDate> returnsOn;
        qint64 balance = 0;
        qint64 deposit = 0;
        // Balances and deposits are summed over every item of every order in the reminder.
        for (const ReminderItem& i : rem.items) {
            items << (i.name.isEmpty() ? QString::number(i.code)
                                       : QStringLiteral("%1 %2").arg(i.code).arg(i.name));
            bookings << i.bookingDate;
            returnsOn << i.returnDate;
            balance += i.rentBalance;
            deposit += i.deposit;
        }
        const QHash<QString, QString> fields = {
            {QStringLiteral("{customer}"), rem.customer},
            {QStringLiteral("{items}"), items.join(QStringLiteral(", "))},
            {QStringLiteral("{booking_date}"), days(bookings)},
            {QStringLiteral("{return_date}"), days(returnsOn)},
            {QStringLiteral("{rent_balance}"), amount(shop.currency, balance)},
            {QStringLiteral("{deposit}"), amount(shop.currency, deposit)},
            {QStringLiteral("{shop}"), shop.name},
            {QStringLiteral("{shop_phone}"), shop.phones}};
        rem.message = fillPlaceholders(settings.message(query.kind), fields);
        // The link needs a number, so a reminder without one has a message but no link.
        if (!rem.mobile.isEmpty()) rem.link = whatsAppLink(rem.mobile, rem.message);
    }
    return reminders;
}

std::optional<Reminder> reminderForOrder(Context& ctx, ReminderKind kind, const QDate& upTo,
                                         qint64 orderId,
                                         const QList<QPair<qint64, QString>>& listed) {
    // One country code serves the order and every listed number, so they normalise alike.
    const QString code = readReminderSettings(ctx.generalDb(), ctx.CurrentProfileID).countryCode;
    QString mobile;
    for (const auto& [id, typed] : listed)
        if (id == orderId) mobile = internationalMobile(typed, code);
    ReminderQuery query;
    query.kind = kind;
    query.to = upTo;
    query.orderIds = {orderId};
    if (!mobile.isEmpty()) {
        for (const auto& [id, typed] : listed) {
            // Each other listed order under the same normalised number is asked for once;
            // collectReminders still groups them by the numbers the orders store.
            if (id != orderId && !query.orderIds.contains(id) &&
                internationalMobile(typed, code) == mobile)
                query.orderIds << id;
        }
    }
    // Only the reminder holding the asked order is returned, and nothing when it has no item due
    // up to upTo.
    for (const Reminder& rem : collectReminders(ctx, query))
        if (rem.orderIds.contains(orderId)) return rem;
    return std::nullopt;
}

QString reminderRefusal(const Reminder& reminder) {
    if (!reminder.mobile.isEmpty()) return {};
    // Names the reminder's first order; an empty order list gives 0.
    const QString order = QString::number(reminder.orderIds.value(0));
    // A blank typed number and an unusable one are told apart so the user knows whether to add or
    // correct it.
    if (reminder.mobileTyped.isEmpty()) {
        return QStringLiteral("Order No. %1 (%2) has no mobile number.")
            .arg(order, reminder.customer);
    }
    return QStringLiteral(
               "The mobile number of Order No. %1 (%2), %3, is not a mobile number "
               "a message can go to.")
        .arg(order, reminder.customer, reminder.mobileTyped);
}

QHash<qint64, QString> remindersSent(const Database& year, qint64 profileId, ReminderKind kind,
                                     const QList<qint64>& orderIds) {
    QHash<qint64, QString> sent;
    // An empty list or a year without the table returns an empty hash without querying.
    if (orderIds.isEmpty() || !year.hasTable(QStringLiteral("Reminder_Sent"))) return sent;
    // In parts: a long alerts list holds more orders than one statement may
    // take values.
    constexpr qsizetype kPart = 500;
    QList<QVector<QVariant>> found;
    // Each statement carries at most 500 order numbers plus two other values: 1200 orders take
    // three statements of 500, 500 and 200.
    for (qsizetype first = 0; first < orderIds.size(); first += kPart) {
        const QList<qint64> part = orderIds.mid(first, kPart);
        QVariantList values{profileId, reminderKindName(kind)};
        QStringList marks;
        for (const qint64 id : part) {
            marks << QStringLiteral("?");
            values << id;
        }
        year.forEachRow(QStringLiteral("SELECT OrderID, SentDate, UserName FROM Reminder_Sent"
                                       " WHERE YourProfileID = ? AND Kind = ? AND OrderID IN (%1)")
                            .arg(marks.join(QStringLiteral(", "))),
                        values, [&](const QVector<QVariant>& row) {
                            found << row;
                            return true;
                        });
    }
    // The latest one of each order stays.
    std::stable_sort(found.begin(), found.end(),
                     [](const QVector<QVariant>& a, const QVector<QVariant>& b) {
                         return a.at(1).toString() < b.at(1).toString();
                     });
    for (const QVector<QVariant>& row : std::as_const(found)) {
        const QDateTime when =
            QDateTime::fromString(row.at(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        sent.insert(
            row.at(0).toLongLong(),
            QStringLiteral("%1 by %2")
                .arg(when.toString(QStringLiteral("dd-MM-yyyy HH:mm")), row.at(2).toString()));
    }
    return sent;
}

SaveResult recordReminder(Context& ctx, const Reminder& reminder) {
    // The refusal comes first, so a reminder without a usable number stores nothing.
    if (const QString refusal = reminderRefusal(reminder); !refusal.isEmpty()) {
        return SaveResult::refused(CheckFailure{refusal});
    }
    try {
        Database& year = ctx.yearDb();
        // One timestamp serves every order of the reminder, so all of them show the same sent
        // time.
        const QString now = ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        Transaction tx(year);
        for (const qint64 order : reminder.orderIds) {
            year.exec(QStringLiteral("INSERT INTO Reminder_Sent (YourProfileID, OrderID, Kind, "
                                     "MobileNo, SentDate, UserID, UserName) VALUES "
                                     "(?, ?, ?, ?, ?, ?, ?)"),
                      {ctx.CurrentProfileID, order, reminderKindName(reminder.kind),
                       reminder.mobile, now, ctx.CurrentUserID, ctx.CurrentUserName});
        }
        tx.commit();
        return SaveResult::saved();
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("Alerts"), QStringLiteral("Save_Reminder"), e);
        return SaveResult::failed();
    }
}

// refused may be null, in which case the refused reminders are only skipped.
ReportTable reminderTable(Context& ctx, const QDate& day, ReminderKind kind, QStringList* refused) {
    ReportTable table;
    table.title = QStringLiteral("Reminders");
    table.columns = {{QStringLiteral("Mobile No."), 1500, ReportAlign::Left},
                     {QStringLiteral("Customer"), 2000, ReportAlign::Left},
                     {QStringLiteral("Order No."), 1000, ReportAlign::Left},
                     {QStringLiteral("Message"), 6000, ReportAlign::Left}};
    ReminderQuery query;
    query.kind = kind;
    // From and to are the same day, so only items due on that day are listed.
    query.from = day;
    query.to = day;
    for (const Reminder& rem : collectReminders(ctx, query)) {
        if (const QString refusal = reminderRefusal(rem); !refusal.isEmpty()) {
            if (refused) *refused << refusal;
            continue;
        }
        QStringList orders;
        for (const qint64 id : rem.orderIds) orders << QString::number(id);
        ReportRow row;
        row.cells = {ReportCell::plain(rem.mobile), ReportCell::plain(rem.customer),
                     ReportCell::plain(orders.join(QStringLiteral(", "))),
                     ReportCell::plain(rem.message)};
        table.rows << row;
    }
    return table;
}

}  // namespace kestrano
