// Reminders from the Alerts list and the administrator's Reminder Texts
// window, driven from the keyboard offscreen on the small reminder shop
// (tests/support/reminder_fixture.h). The WhatsApp opener is replaced so the
// test reads the link instead of starting a browser.
#include "alerts/alerts_window.h"
#include "reach/reminder_texts_window.h"
#include "reach/reminders.h"

#include "core/context.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "store/database.h"
#include "support/reminder_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

const QString kKarthikBooking = QStringLiteral(
    "Dear கார்த்திக், your rental is ready for pick-up on 17-10-2024: 15 பட்டு புடவை. Rent "
    "balance: ₹1000. Deposit: ₹1500. - Lakshmi Rentals, 0484 2345678");
const QString kMeenaBooking = QStringLiteral(
    "Dear Meena, your rental is ready for pick-up on 17-10-2024: 12 Silk Saree, 5001 Temple "
    "Necklace, 30 Sherwani. Rent balance: ₹1700. Deposit: ₹6000. - Lakshmi Rentals, 0484 "
    "2345678");

}  // namespace

class TestReminderWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<AlertsWindow> m_alerts;
    QStringList m_opened;

    Context& ctx() { return m_shop->context(); }

    QWidget* focus(QWidget* w) {
        if (!QApplication::activeWindow()) {
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w);
        }
        return QApplication::focusWidget() ? QApplication::focusWidget() : w;
    }
    // A button's letter presses it a moment later, as a click would look;
    // the events are let through until no button of the window is down.
    void alt(QWidget* w, Qt::Key key) {
        QTest::keyClick(focus(w), key, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor(
            [w] {
                const auto buttons = w->findChildren<QAbstractButton*>();
                return std::none_of(buttons.cbegin(), buttons.cend(),
                                    [](const QAbstractButton* b) { return b->isDown(); });
            },
            30000));
    }

    AlertsWindow& alerts() {
        m_alerts = std::make_unique<AlertsWindow>(ctx(), m_dialogs);
        m_alerts->setUrlOpener([this](const QUrl& url) {
            m_opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        m_alerts->show();
        m_alerts->activateWindow();
        (void)QTest::qWaitForWindowActive(m_alerts.get());
        return *m_alerts;
    }
    // Moves to the first row of the order, with the arrow keys.
    void goToOrder(AlertsWindow& w, qint64 order) {
        Grid* g = w.sprAlerts();
        g->setFocus(Qt::OtherFocusReason);
        g->setActiveCell(AlertsWindow::Customer, 1);
        for (int r = 1;
             r < g->rowCount() && g->text(AlertsWindow::OrderNo, r).toLongLong() != order; ++r)
            QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->text(AlertsWindow::OrderNo, g->activeRow()), QString::number(order));
    }
    int recorded() {
        return ctx().yearDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Reminder_Sent")).toInt();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_dialogs.clear();
        m_opened.clear();
        m_shop = std::make_unique<TestShop>();
        test::fillReminderFixture(*m_shop);
        ctx().CurrentUserID = 1;
        ctx().CurrentUserName = QStringLiteral("Admin");
        ctx().CurrentUserIsAdmin = true;
    }
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), qPrintable(m_dialogs.texts().join(u'\n')));
        m_alerts.reset();
        m_shop.reset();
    }

    // Tomorrow's list by its key; Copy puts the customer's message on the
    // clipboard and marks the row; WhatsApp hands the desktop the link of the
    // customer's orders together; an order without a number is refused.
    void remindFromTheList() {
        AlertsWindow& w = alerts();
        QCOMPARE(w.dtpDate()->date(), TestShop::kToday);
        alt(&w, Qt::Key_M);
        QCOMPARE(w.dtpDate()->date(), TestShop::kToday.addDays(1));
        Grid* g = w.sprAlerts();
        QCOMPARE(g->rowCount(), 5);
        // The keys go on in the list, at its first customer.
        QCOMPARE(g->activeRow(), 1);
        QVERIFY(g->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == g);

        goToOrder(w, 3);
        QCOMPARE(w.lblReminded()->text(), QString());
        alt(&w, Qt::Key_O);
        QCOMPARE(QGuiApplication::clipboard()->text(), kKarthikBooking);
        QCOMPARE(w.lblReminded()->text(), QStringLiteral("Reminded 16-10-2024 12:00 by Admin"));
        QVERIFY(m_opened.isEmpty());

        goToOrder(w, 2);
        alt(&w, Qt::Key_W);
        QCOMPARE(m_opened,
                 QStringList{whatsAppLink(QStringLiteral("919845012345"), kMeenaBooking)});
        QVERIFY(m_opened.first().startsWith(
            QStringLiteral("https://wa.me/919845012345?text=Dear%20Meena%2C%20")));
        QCOMPARE(recorded(), 3);  // Karthik's order, and Meena's two

        // Back on the first row, Meena's other order shows the mark too.
        goToOrder(w, 1);
        QCOMPARE(w.lblReminded()->text(), QStringLiteral("Reminded 16-10-2024 12:00 by Admin"));
        // So does the list's last column, on every row reminded (Meena's order 1
        // has two items) and no other.
        const int reminded = g->columnCount();
        QCOMPARE(g->text(reminded, 0), AlertsWindow::kRemindedCaption);
        QStringList marks;
        for (int r = 1; r <= g->rowCount(); ++r)
            marks << g->text(AlertsWindow::OrderNo, r) + QLatin1Char(':') + g->text(reminded, r);
        const QString mark = QStringLiteral("16-10-2024 12:00 by Admin");
        QCOMPARE(marks, (QStringList{QStringLiteral("1:") + mark, QStringLiteral("1:") + mark,
                                     QStringLiteral("2:") + mark, QStringLiteral("3:") + mark,
                                     QStringLiteral("4:")}));

        // The list written to a file is the report as it always was.
        const QString csv = m_shop->folder() + QStringLiteral("/alerts.csv");
        m_dialogs.file(csv);
        w.cmdCsv()->click();
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString header = QString::fromUtf8(written.readLine());
        QVERIFY2(header.startsWith(QStringLiteral("Order No.")), qPrintable(header));
        QVERIFY2(!header.contains(AlertsWindow::kRemindedCaption), qPrintable(header));

        m_dialogs.failure(QStringLiteral("Order No. 4 (Ravi) has no mobile number."));
        goToOrder(w, 4);
        alt(&w, Qt::Key_W);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(recorded(), 3);

        // Today's list again by its key: the day's bookings are all tomorrow's.
        alt(&w, Qt::Key_A);
        QCOMPARE(w.dtpDate()->date(), TestShop::kToday);
        QCOMPARE(g->rowCount(), 0);
    }

    // A second clerk sees the mark and is asked before reminding again.
    void aSecondClerkIsAskedBeforeRemindingAgain() {
        ReminderQuery q;
        q.from = q.to = QDate(2024, 10, 17);
        q.orderIds = {3};
        ctx().CurrentUserName = QStringLiteral("Staff");
        QVERIFY(recordReminder(ctx(), collectReminders(ctx(), q).value(0)).isSaved());
        ctx().CurrentUserName = QStringLiteral("Admin");

        AlertsWindow& w = alerts();
        alt(&w, Qt::Key_M);
        goToOrder(w, 3);
        QCOMPARE(w.lblReminded()->text(), QStringLiteral("Reminded 16-10-2024 12:00 by Staff"));
        QGuiApplication::clipboard()->clear();
        m_dialogs.no();
        alt(&w, Qt::Key_O);
        QCOMPARE(
            m_dialogs.shown.last().text,
            QStringLiteral("Order No. 3 was reminded 16-10-2024 12:00 by Staff. Remind again?"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(recorded(), 1);
        m_dialogs.yes();
        alt(&w, Qt::Key_W);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(recorded(), 2);
    }

    // The texts are typed, checked and saved from the keyboard; Defaults puts
    // the English ones back.
    void editTheTexts() {
        ReminderTextsWindow w(ctx(), m_dialogs);
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        QCOMPARE(w.txtCountryCode()->text(), QStringLiteral("91"));
        QCOMPARE(w.txtBookingMessage()->toPlainText(), defaultReminderSettings().bookingMessage);

        w.txtCountryCode()->setFocus();
        w.txtCountryCode()->selectAll();
        QTest::keyClicks(w.txtCountryCode(), QStringLiteral("9x"));
        m_dialogs.failure(QStringLiteral("Enter the Country Code as 1 to 3 digits, e.g. 91."));
        alt(&w, Qt::Key_S);
        QCOMPARE(QApplication::focusWidget(), w.txtCountryCode());

        w.txtCountryCode()->selectAll();
        QTest::keyClicks(w.txtCountryCode(), QStringLiteral("+44"));
        alt(&w, Qt::Key_U);
        QCOMPARE(QApplication::focusWidget(), w.txtBookingMessage());
        w.txtBookingMessage()->selectAll();
        QTest::keyClicks(w.txtBookingMessage(), QStringLiteral("Hi {customer} "));
        // Tamil comes through the input method, not as key codes.
        w.txtBookingMessage()->insertPlainText(QStringLiteral("வணக்கம்"));
        m_dialogs.yes();
        alt(&w, Qt::Key_S);
        QCOMPARE(m_dialogs.shown.last().text, QStringLiteral("Save Reminder Texts?"));
        const ReminderSettings stored = readReminderSettings(ctx().generalDb(), 1);
        QCOMPARE(stored.countryCode, QStringLiteral("44"));
        QCOMPARE(stored.bookingMessage, QStringLiteral("Hi {customer} வணக்கம்"));
        QCOMPARE(stored.returnMessage, defaultReminderSettings().returnMessage);

        ReminderTextsWindow again(ctx(), m_dialogs);
        QCOMPARE(again.txtBookingMessage()->toPlainText(), QStringLiteral("Hi {customer} வணக்கம்"));
        again.cmdDefaults()->click();
        QCOMPARE(again.txtBookingMessage()->toPlainText(),
                 defaultReminderSettings().bookingMessage);
    }

    // A clerk's save is refused by the service.
    void aClerkCannotSave() {
        ctx().CurrentUserIsAdmin = false;
        ReminderTextsWindow w(ctx(), m_dialogs);
        m_dialogs.yes();
        m_dialogs.failure(QStringLiteral("You don't have permission."));
        w.save();
        QCOMPARE(readReminderSettings(ctx().generalDb(), 1), defaultReminderSettings());
    }
};

QTEST_MAIN(TestReminderWindows)
#include "tst_reminder_windows.moc"
