// Reminders to customers: numbers, filled messages, WhatsApp links, the
// record of those sent and the shop's templates, on the small reminder shop
// (tests/support/reminder_fixture.h).
#include "reach/reminders.h"

#include "core/context.h"
#include "store/database.h"
#include "support/reminder_fixture.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Expected booking message for Meena, whose orders 1 and 2 share one mobile number, so the items
// of both orders appear in one message with a single rent balance and a single deposit.
const QString kMeenaBooking = QStringLiteral(
    "Dear Meena, your rental is ready for pick-up on 17-10-2024: 12 Silk Saree, 5001 Temple "
    "Necklace, 30 Sherwani. Rent balance: ₹1700. Deposit: ₹6000. - Lakshmi Rentals, 0484 "
    "2345678");
// Expected booking message for order 3; the Tamil name and item text must come through unchanged
// inside the English template.
const QString kKarthikBooking = QStringLiteral(
    "Dear கார்த்திக், your rental is ready for pick-up on 17-10-2024: 15 பட்டு புடவை. Rent "
    "balance: ₹1000. Deposit: ₹1500. - Lakshmi Rentals, 0484 2345678");
// Expected return message for order 6, the only return due on 17-10-2024 in the fixture.
const QString kAnuReturn = QStringLiteral(
    "Dear Anu, please return 5012 Jhumka on 17-10-2024. Rent balance: ₹0. Your deposit of ₹800 "
    "is refunded on return. - Lakshmi Rentals, 0484 2345678");

// Joins a reminder's order ids with commas in the order the reminder holds them, so a reminder for
// orders 1 and 2 gives "1,2" and one with no ids gives an empty string.
QString orders(const Reminder& r) {
    QStringList out;
    for (const qint64 id : r.orderIds) out << QString::number(id);
    return out.join(u',');
}

}  // namespace

// Each private slot is a Qt Test case; a slot with a matching _data slot runs once per row that
// the _data slot adds, reading the row's columns with QFETCH.
class TestReminders : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void mobileNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("want");
        // Only the typed number is read as UTF-8; the code and the expected result are Latin-1,
        // which is enough for digits.
        const auto add = [](const char* name, const char* typed, const char* code,
                            const char* want) {
            QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromLatin1(code)
                                << QString::fromLatin1(want);
        };
        // The accepted rows share one rule: blanks, dashes, brackets and dots are dropped, and a
        // leading 0 is replaced by the shop's code. A code already present as +91, 0091 or a bare
        // 91 before ten digits is kept once. For example, "0091-9845012345" and "+91 98450 12345"
        // both end as 919845012345.
        add("ten digits", "9845012345", "91", "919845012345");
        add("blanks and dashes", " 98450-12 345 ", "91", "919845012345");
        add("leading 0", "09845012345", "91", "919845012345");
        add("+91", "+91 98450 12345", "91", "919845012345");
        add("0091", "0091-9845012345", "91", "919845012345");
        add("91 without +", "919845012345", "91", "919845012345");
        add("brackets and dots", "(984) 501.2345", "91", "919845012345");
        // A number written with another country's code keeps that code, even though the shop's
        // code is 91.
        add("another country's code kept", "+44 7700 900123", "91", "447700900123");
        add("shop elsewhere", "07700 900123", "44", "447700900123");
        // The refused rows show that digit count alone does not pass a number: after its 0, "0484
        // 2345678" also leaves ten digits, and the row starting with 5 has ten digits too, yet
        // both give an empty result.
        add("Indian fixed line refused", "0484 2345678", "91", "");
        add("starts with 5 refused", "5845012345", "91", "");
        add("nine digits refused", "984501234", "91", "");
        add("eleven digits refused", "98450123456", "91", "");
        add("letters refused", "98450 CALL ME", "91", "");
        add("empty", "", "91", "");
        add("only a plus", "+", "91", "");
        add("too short abroad", "+44 123", "91", "");
    }
    void mobileNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, want);
        // The comparison is exact, so an empty string is the only expected sign that a number was
        // refused.
        QCOMPARE(internationalMobile(typed, code), want);
    }

    void placeholders_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("want");
        QTest::newRow("known") << QStringLiteral("Hi {customer}, {items}.")
                               << QStringLiteral("Hi Meena {shop}, 12 Saree.");
        // Tokens match only with exact case and both braces; an unknown token, a differently cased
        // one and an unclosed one are all left as typed.
        QTest::newRow("unknown left as typed")
            << QStringLiteral("{customer} {order_no} {Customer} {customer")
            << QStringLiteral("Meena {shop} {order_no} {Customer} {customer");
        QTest::newRow("Tamil text around")
            << QStringLiteral("வணக்கம் {customer}, {items} திருப்பி தரவும்")
            << QStringLiteral("வணக்கம் Meena {shop}, 12 Saree திருப்பி தரவும்");
        QTest::newRow("same twice")
            << QStringLiteral("{items}/{items}") << QStringLiteral("12 Saree/12 Saree");
    }
    // A value holding a placeholder's braces is not filled again.
    void placeholders() {
        QFETCH(QString, message);
        QFETCH(QString, want);
        // Keys include the braces, so a token is found only when it is written whole.
        const QHash<QString, QString> values = {
            {QStringLiteral("{customer}"), QStringLiteral("Meena {shop}")},
            {QStringLiteral("{items}"), QStringLiteral("12 Saree")},
            {QStringLiteral("{shop}"), QStringLiteral("Lakshmi")}};
        QCOMPARE(fillPlaceholders(message, values), want);
    }

    void links_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("want");
        // The message is percent-encoded as UTF-8: ₹ becomes %E2%82%B9, & becomes %26, ? becomes
        // %3F and % becomes %25. Without this, the text would break the link's query.
        QTest::newRow("spaces and signs")
            << QStringLiteral("Pay ₹1700 & bring ID? 100%")
            << QStringLiteral(
                   "https://wa.me/"
                   "919845012345?text=Pay%20%E2%82%B91700%20%26%20bring%20ID%3F%20100%25");
        QTest::newRow("Tamil") << QStringLiteral("வணக்கம்")
                               << QStringLiteral(
                                      "https://wa.me/"
                                      "919845012345?text=%E0%AE%B5%E0%AE%A3%E0%AE%95%E0%AF%8D%E0%"
                                      "AE%95%E0%AE%AE%E0%AF%8D");
        // The newline becomes %0A, and + becomes %2B, so it is not read back as a space.
        QTest::newRow("Hindi and a new line") << QStringLiteral("नमस्ते\nA+B")
                                              << QStringLiteral(
                                                     "https://wa.me/"
                                                     "919845012345?text=%E0%A4%A8%E0%A4%AE%E0%A4%"
                                                     "B8%E0%A5%8D%E0%A4%A4%E0%A5%87%0AA%2BB");
    }
    void links() {
        QFETCH(QString, message);
        QFETCH(QString, want);
        QCOMPARE(whatsAppLink(QStringLiteral("919845012345"), message), want);
    }

    // One reminder per customer: two orders under one number written two
    // ways go together; an order without a number stands alone, refused.
    void remindersOfADay_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<qint64>>("only");
        // Each reminder is flattened to its order ids, mobile number and message, joined by "|".
        // When the reminder is refused, the refusal text takes the message's place, so the
        // expected lists compare whole reminders in one step.
        QTest::addColumn<QStringList>("want");  // orders|mobile|message or refusal
        const QDate day(2024, 10, 17);
        // Orders 1 and 2 merge under Meena's single number. Order 4 has no number, so it yields a
        // reminder with an empty mobile and a refusal rather than being dropped.
        QTest::newRow("bookings of the day")
            << QStringLiteral("booking") << day << QList<qint64>{}
            << QStringList{QStringLiteral("1,2|919845012345|") + kMeenaBooking,
                           QStringLiteral("3|919443012345|") + kKarthikBooking,
                           QStringLiteral("4||Order No. 4 (Ravi) has no mobile number.")};
        QTest::newRow("returns of the day")
            << QStringLiteral("return") << day << QList<qint64>{}
            << QStringList{QStringLiteral("6|917012345678|") + kAnuReturn};
        // As the Alerts window asks: one customer's orders, overdue ones too.
        QTest::newRow("one customer's orders")
            << QStringLiteral("booking") << QDate() << QList<qint64>{3}
            << QStringList{QStringLiteral("3|919443012345|") + kKarthikBooking};
        // A day with nothing due yields an empty list, not a reminder with no orders.
        QTest::newRow("a day with nothing due")
            << QStringLiteral("return") << day.addDays(1) << QList<qint64>{} << QStringList{};
    }
    void remindersOfADay() {
        QFETCH(QString, kind);
        QFETCH(QDate, from);
        QFETCH(QList<qint64>, only);
        QFETCH(QStringList, want);
        TestShop shop;
        test::fillReminderFixture(shop);
        ReminderQuery q;
        q.kind = *reminderKindOf(kind);
        q.from = from;
        // An invalid start keeps the end at 17-10-2024, so the range is open at its start; this is
        // how the one-customer row reaches orders that are overdue.
        q.to = from.isValid() ? from : QDate(2024, 10, 17);
        q.orderIds = only;
        QStringList got;
        for (const Reminder& r : collectReminders(shop.context(), q)) {
            const QString refusal = reminderRefusal(r);
            got << orders(r) + u'|' + r.mobile + u'|' + (refusal.isEmpty() ? r.message : refusal);
            // Every reminder's link is empty exactly when its mobile is empty; otherwise the link
            // is the one built from that mobile and message.
            QCOMPARE(r.link.isEmpty(), r.mobile.isEmpty());
            if (!r.mobile.isEmpty()) QCOMPARE(r.link, whatsAppLink(r.mobile, r.message));
        }
        QCOMPARE(got, want);
    }

    // A number that is there but is no mobile is named in the refusal.
    void aFixedLineIsRefused() {
        TestShop shop;
        test::fillReminderFixture(shop);
        // Stores a fixed-line number on order 3, so the refusal must quote the number as it is
        // stored, not as it would be cleaned.
        shop.context().yearDb().exec(
            QStringLiteral("UPDATE Dress_Order SET MobileNo_1 = '0484 2345678' WHERE ID = 3"));
        ReminderQuery q;
        q.from = q.to = QDate(2024, 10, 17);
        q.orderIds = {3};
        const QList<Reminder> list = collectReminders(shop.context(), q);
        QCOMPARE(list.size(), 1);
        QCOMPARE(reminderRefusal(list[0]),
                 QStringLiteral("The mobile number of Order No. 3 (கார்த்திக்), 0484 2345678, is "
                                "not a mobile number a message can go to."));
    }

    // A reminder sent is kept for each of its orders with when and by whom;
    // another clerk's connection sees it; a refused one stores nothing.
    void sentRemindersAreRecorded() {
        TestShop shop;
        test::fillReminderFixture(shop);
        Context& ctx = shop.context();
        // The stored mark carries the current user's name, so this case writes as Staff.
        ctx.CurrentUserID = 2;
        ctx.CurrentUserName = QStringLiteral("Staff");
        ReminderQuery q;
        q.from = q.to = QDate(2024, 10, 17);
        const QList<Reminder> list = collectReminders(ctx, q);
        // As in the bookings row above, the list holds orders 1 and 2 together, then order 3, then
        // the refused order 4.
        QCOMPARE(list.size(), 3);
        QVERIFY(recordReminder(ctx, list[0]).isSaved());
        // Recording a refused reminder returns its refusal and writes nothing; the hash checked
        // below holds only orders 1 and 2.
        const SaveResult refused = recordReminder(ctx, list[2]);
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message,
                 QStringLiteral("Order No. 4 (Ravi) has no mobile number."));

        // A second connection to the year file sees only what was actually written to the file.
        auto other = shop.openData(shop.yearFile());
        const QList<qint64> all{1, 2, 3, 4};
        const QHash<qint64, QString> booking = remindersSent(*other, 1, ReminderKind::Booking, all);
        // The time comes from ctx.clock; the test moves that clock below to produce a later mark.
        const QString mark = QStringLiteral("16-10-2024 12:00 by Staff");
        QCOMPARE(booking, (QHash<qint64, QString>{{1, mark}, {2, mark}}));
        QVERIFY(remindersSent(*other, 1, ReminderKind::Return, all).isEmpty());
        QCOMPARE(
            other->scalar(QStringLiteral("SELECT MobileNo FROM Reminder_Sent WHERE OrderID = 2"))
                .toString(),
            QStringLiteral("919845012345"));

        // A second reminder later shows the latest.
        ctx.clock.set(QDateTime(QDate(2024, 10, 16), QTime(17, 5)));
        ctx.CurrentUserName = QStringLiteral("Admin");
        QVERIFY(recordReminder(ctx, list[0]).isSaved());
        const QString later = QStringLiteral("16-10-2024 17:05 by Admin");
        QCOMPARE(remindersSent(*other, 1, ReminderKind::Booking, {1}).value(1), later);

        // A big shop's alerts list asks about more orders than one statement
        // takes values.
        QList<qint64> many;
        // Forty thousand ids, in descending order, must still return exactly orders 1 and 2 with
        // their latest marks.
        for (qint64 id = 40000; id >= 1; --id) many << id;
        QCOMPARE(remindersSent(*other, 1, ReminderKind::Booking, many),
                 (QHash<qint64, QString>{{1, later}, {2, later}}));
    }

    void settingsChecks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QString>("returns");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString ok = QStringLiteral("Hi {customer}");
        QTest::newRow("ok") << QStringLiteral("91") << ok << ok << QString() << QString();
        // A plus sign and surrounding blanks in the country code are accepted.
        QTest::newRow("code with + and blanks")
            << QStringLiteral(" +44 ") << ok << ok << QString() << QString();
        QTest::newRow("code empty")
            << QStringLiteral("") << ok << ok
            << QStringLiteral("Enter the Country Code as 1 to 3 digits, e.g. 91.")
            << reminder_fields::CountryCode;
        QTest::newRow("code too long")
            << QStringLiteral("9191") << ok << ok
            << QStringLiteral("Enter the Country Code as 1 to 3 digits, e.g. 91.")
            << reminder_fields::CountryCode;
        QTest::newRow("code with letters")
            << QStringLiteral("9a") << ok << ok
            << QStringLiteral("Enter the Country Code as 1 to 3 digits, e.g. 91.")
            << reminder_fields::CountryCode;
        QTest::newRow("booking empty")
            << QStringLiteral("91") << QStringLiteral("  ") << ok
            << QStringLiteral("Enter the Booking Message.") << reminder_fields::BookingMessage;
        // The limit is kMessage characters, which the expected message gives as 1000; one Tamil
        // letter over that limit is refused, and ReturnMessage is named as the field.
        QTest::newRow("return too long")
            << QStringLiteral("91") << ok << QString(reminder_limits::kMessage + 1, u'அ')
            << QStringLiteral("The Return Message can have at most 1000 characters.")
            << reminder_fields::ReturnMessage;
    }
    void settingsChecks() {
        QFETCH(QString, code);
        QFETCH(QString, booking);
        QFETCH(QString, returns);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Aggregate order is country code, booking message, return message.
        ReminderSettings s{code, booking, returns};
        const CheckResult failed = validateReminderSettings(s);
        // A passing check is falsy, and both its message and its field are then expected to be
        // empty.
        QCOMPARE(failed ? failed->message : QString(), message);
        QCOMPARE(failed ? failed->field : QString(), field);
    }

    // The defaults until an administrator saves; a clerk may not; what is
    // saved (tidied) fills the next reminders, in any language.
    void settingsAreSavedByAnAdministrator() {
        TestShop shop;
        test::fillReminderFixture(shop);
        Context& ctx = shop.context();
        // Before any save, loading gives the defaults, whose country code is 91.
        QCOMPARE(loadReminderSettings(ctx).value(), defaultReminderSettings());
        QCOMPARE(defaultReminderSettings().countryCode, QStringLiteral("91"));

        ReminderSettings mine{QStringLiteral(" +91"),
                              QStringLiteral("வணக்கம் {customer}, {items} {booking_date} {x}"),
                              QStringLiteral("  Return {items}  ")};
        ctx.CurrentUserIsAdmin = false;
        // A copy is saved here because saving edits its argument in place; mine stays untidied for
        // the administrator's save below.
        ReminderSettings copy = mine;
        const SaveResult refused = saveReminderSettings(ctx, copy);
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.refusal.message, QStringLiteral("You don't have permission."));
        QCOMPARE(loadReminderSettings(ctx).value(), defaultReminderSettings());

        ctx.CurrentUserIsAdmin = true;
        QVERIFY(saveReminderSettings(ctx, mine).isSaved());
        // Tidying strips the code to its digits and trims the return message. Unknown tokens such
        // as {x} are kept, as are the known ones.
        const ReminderSettings want{QStringLiteral("91"),
                                    QStringLiteral("வணக்கம் {customer}, {items} {booking_date} {x}"),
                                    QStringLiteral("Return {items}")};
        QCOMPARE(mine, want);
        // A separate connection to the general file confirms the settings were stored, not only
        // changed in memory.
        QCOMPARE(readReminderSettings(*shop.openData(shop.generalFile()), 1), want);

        ReminderQuery q;
        q.from = q.to = QDate(2024, 10, 17);
        q.orderIds = {3};
        const QList<Reminder> list = collectReminders(ctx, q);
        QCOMPARE(list.size(), 1);
        // {booking_date} is filled as 17-10-2024, and {x} stays as typed.
        QCOMPARE(list[0].message, QStringLiteral("வணக்கம் கார்த்திக், 15 பட்டு புடவை 17-10-2024 {x}"));
        // Saving again replaces the row.
        mine.returnMessage = QStringLiteral("Back {return_date}");
        QVERIFY(saveReminderSettings(ctx, mine).isSaved());
        // A single row after the second save shows that saving replaces the row rather than adding
        // one.
        QCOMPARE(
            ctx.generalDb().scalar(QStringLiteral("SELECT COUNT(*) FROM ReminderSettings")).toInt(),
            1);
        q.kind = ReminderKind::Return;
        q.orderIds = {6};
        // The new return text is used at once for order 6, with {return_date} filled as
        // 17-10-2024.
        QCOMPARE(collectReminders(ctx, q).value(0).message, QStringLiteral("Back 17-10-2024"));
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
