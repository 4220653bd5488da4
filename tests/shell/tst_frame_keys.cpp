// The program from the keyboard, on its real windows and a test shop: each
// command's key from inside another window, letters held with Alt in an
// order's item cell, the toolbar's buttons, and moving between and closing
// the child windows.
#include "app/window_registry.h"
#include "core/commands.h"
#include "core/settings.h"
#include "masters/item_window.h"
#include "rental/order_window.h"
#include "shell/grid.h"
#include "shell/main_window.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kestrano;
using namespace kestrano::order_columns;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

// The letter a button's or label's text underlines, lower case; none without.
QChar underlinedLetter(const QString& text) {
    // Drives the real main window, its registered child windows and a test shop database from the
    // keyboard, and checks where each key lands. init gives every test a fresh shop; tests seed
    // rows with addItem or addOrder, then call frame() to build and show the main window before
    // opening children with open(). Keys go through press() or focus(), which pick the widget that
    // would really receive them, including an open pop-up. cleanup demands that every scripted
    // answer was used, cancels entries still being edited so their windows can close, and destroys
    // the window before the shop it was built on.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        // A single '&' marks the next letter; "&&" is a literal ampersand, so the pair is skipped.
        // For "Save && &Close", i=5 finds "&&", steps to 6 and then 7, and i=8 returns 'c'.
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1].toLower();
        ++i;
    }
    // A null QChar means nothing is underlined, including text that ends in a lone '&'; callers
    // test isNull().
    return {};
}

}  // namespace

class TestFrameKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Records each message in shown and hands out answers queued by calls such as failure();
    // cleanup fails if a queued answer is left over.
    ScriptedDialogs m_dialogs;
    // Built only by frame(). cleanup resets it before m_shop, whose context it holds.
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }

    // The reporter and an admin user are set before the window is built, so messages raised while
    // loading go to m_dialogs. Windows are registered before load(). The wait's result is ignored,
    // because focus() reactivates the window when needed.
    MainWindow& frame() {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        ctx().CurrentUserName = QStringLiteral("ADMIN");
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        registerWindows(*m_main, ctx(), m_dialogs);
        m_main->resize(1366, 740);
        m_main->load();
        m_main->showUser();
        m_main->show();
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        return *m_main;
    }

    // Looks the window up by the same name it was run with; this is null if the command opened
    // nothing.
    ChildWindow* open(const QString& command) {
        m_main->RunCommand(command);
        return m_main->FindOpenWindow(command);
    }

    // The widget the operator's keys go to. The offscreen platform leaves no
    // window active after a pop-up closes; the operator's window is.
    QWidget* focus() {
        if (!QApplication::activeWindow() && !QApplication::activePopupWidget()) {
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
        }
        // With a pop-up open, keys go to its focused child or to the pop-up itself, not to the
        // application's focus widget.
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->focusWidget() ? popup->focusWidget() : popup
                     : QApplication::focusWidget();
    }
    void press(const QKeySequence& keys) { QTest::keySequence(focus(), keys); }

    // Null when no sub-window is active or its widget is not a ChildWindow.
    ChildWindow* active() const {
        QMdiSubWindow* sub = m_main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<ChildWindow*>(sub->widget()) : nullptr;
    }

    // A Dress master row under profile 1, status Available; tests refer to it by id and code.
    void addItem(qint64 id, int code) {
        ctx().yearDb().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status) "
                           "VALUES (1, ?, 'Dress', ?, 'Gown', 'Available')"),
            {id, code});
    }

    // Order 1, entered today, of item 1 (code 3).
    void addOrder() {
        // The order's detail row points at item 1 through DressID: booked today+3, returned
        // today+5, rent 500 with 500 still due.
        addItem(1, 3);
        const QDate today = TestShop::kToday;
        Database& db = ctx().yearDb();
        db.exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                               "CustomerName, MobileNo_1, Place, PayMode) "
                               "VALUES (1, 1, '1', ?, 'Anita Sharma', '9847012345', '', 'Cash')"),
                {today});
        db.exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, "
                               "Order_EntryDate, SlNo, DressID, Booking_Date, Return_Date, "
                               "Rent_Demand, Rent_Discount, Rent_Received, Rent_Balance, "
                               "IsCancelled, IsBooked, BookingID) "
                               "VALUES (1, 1, ?, 1, 1, ?, ?, 500, 0, 0, 500, 0, 0, 0)"),
                {today, today.addDays(3), today.addDays(5)});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_dialogs.clear();
        // Drops any WinPosition a previous test saved, so window placement starts the same in
        // every test.
        appSettings()->remove(QStringLiteral("WinPosition"));
    }
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        if (m_main) {
            for (ChildWindow* w : m_main->childWindows()) {
                // An entry still being edited refuses to close (see ctrlTabMovesAndCtrlF4Closes),
                // so it is cancelled before closeAllSubWindows.
                if (auto* entry = qobject_cast<EntryWindow*>(w); entry && entry->isEditing())
                    entry->cmdEditCancel()->click();
            }
            m_main->mdiArea()->closeAllSubWindows();
            ctx().IsAutoBackup = false;
            m_main->closeFromCode();
            // Destroyed before m_shop because the window was built on the shop's context.
            m_main.reset();
        }
        m_shop.reset();
    }

    // Each row names the window the key is pressed from, the key, and the window it should open.
    // F2 starts from the Orders Accounts report, because the other rows start from Dress Order,
    // which F2 itself opens.
    void commandKeysWorkFromAnItemCell_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("opens");
        const QString order = QStringLiteral("Dress Order");
        QTest::newRow("F2 order") << QStringLiteral("Report: Orders Accounts")
                                  << QKeySequence(Qt::Key_F2) << order;
        QTest::newRow("F3 booking")
            << order << QKeySequence(Qt::Key_F3) << QStringLiteral("Dress Booking");
        QTest::newRow("F4 return")
            << order << QKeySequence(Qt::Key_F4) << QStringLiteral("Dress Return");
        QTest::newRow("F5 alerts") << order << QKeySequence(Qt::Key_F5) << QStringLiteral("Alerts");
        QTest::newRow("F6 dress") << order << QKeySequence(Qt::Key_F6) << QStringLiteral("Dress");
        QTest::newRow("F7 jewellery")
            << order << QKeySequence(Qt::Key_F7) << QStringLiteral("Jewellery");
        QTest::newRow("Ctrl+1 item history") << order << QKeySequence(Qt::CTRL | Qt::Key_1)
                                             << QStringLiteral("Report: Item History & Bookings");
        QTest::newRow("Ctrl+2 all items") << order << QKeySequence(Qt::CTRL | Qt::Key_2)
                                          << QStringLiteral("Report: All Items Info");
        QTest::newRow("Ctrl+3 orders accounts") << order << QKeySequence(Qt::CTRL | Qt::Key_3)
                                                << QStringLiteral("Report: Orders Accounts");
        QTest::newRow("Ctrl+4 general accounts") << order << QKeySequence(Qt::CTRL | Qt::Key_4)
                                                 << QStringLiteral("Report: General Accounts");
    }
    // The key of a command opens its window while the keyboard is in an item
    // cell of another window, and types nothing there.
    void commandKeysWorkFromAnItemCell() {
        QFETCH(QString, from);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, opens);
        addOrder();
        frame();
        ChildWindow* origin = open(from);
        QVERIFY(origin);
        // A report window's grid is sprAccounts; for an order window it is replaced below by the
        // item grid.
        Grid* grid = origin->findChild<Grid*>(QStringLiteral("sprAccounts"));
        if (auto* orderWindow = qobject_cast<OrderWindow*>(origin)) {
            // The order shown, its item in the grid.
            Grid* list = orderWindow->sprSearchList();
            // addOrder made exactly one order. Return on its row loads it, so sprDress then holds
            // its item.
            QCOMPARE(list->rowCount(), 1);
            list->setFocus();
            list->setActiveCell(2, 1);
            QTest::keyClick(list, Qt::Key_Return);
            grid = orderWindow->sprDress();
        }
        QVERIFY(grid && grid->rowCount() > 0);
        grid->setFocus(Qt::MouseFocusReason);
        // Column 2 of row 1, the same row that the before and after snapshots read.
        grid->setActiveCell(2, 1);
        // Confirms the key will really go to the grid; otherwise the test would prove nothing
        // about item cells.
        QCOMPARE(focus(), grid);
        QStringList before;
        // Snapshot of every column of row 1 (columns count from 1), compared after the key to show
        // nothing was typed.
        for (int c = 1; c <= grid->columnCount(); ++c) before << grid->text(c, 1);

        press(keys);
        ChildWindow* opened = m_main->FindOpenWindow(opens);
        QVERIFY2(opened, qPrintable(opens));
        QCOMPARE(active(), opened);
        QVERIFY(opened->isAncestorOf(QApplication::focusWidget()));
        // Opening must not raise any message.
        QVERIFY(m_dialogs.shown.isEmpty());
        QStringList after;
        for (int c = 1; c <= grid->columnCount(); ++c) after << grid->text(c, 1);
        QCOMPARE(after, before);
        // Its key shows on its button or menu item.
        const QAction* action = m_main->commandAction(opens);
        // The key must be the action's own shortcut, and the action visible, so the operator can
        // see it.
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->shortcut(), keys);
    }

    // From an open list, the key closes it and the keyboard goes with the
    // window it opens.
    void commandKeysCloseAnOpenList() {
        frame();
        ChildWindow* alerts = open(QStringLiteral("Alerts"));
        auto* type = alerts->findChild<QComboBox*>(QStringLiteral("cboType"));
        type->setFocus();
        // With the combo's list open, focus() sends F6 to the pop-up. The list must close and the
        // Dress window must take the keyboard.
        type->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        press(QKeySequence(Qt::Key_F6));
        QVERIFY(!QApplication::activePopupWidget());
        ChildWindow* dress = m_main->FindOpenWindow(QStringLiteral("Dress"));
        QVERIFY(dress);
        QCOMPARE(active(), dress);
        QVERIFY(dress->isAncestorOf(QApplication::focusWidget()));
    }

    // A key of the frame is no key at all while a message box or another
    // modal window is up.
    void commandKeysWaitForAModalWindow() {
        frame();
        // A modal dialog over the frame. F3 sent to its line edit must open no child window.
        QDialog modal(m_main.get());
        modal.setModal(true);
        auto* box = new QLineEdit(&modal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowActive(&modal));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F3);
        QVERIFY(m_main->childWindows().isEmpty());
    }

    // The three places the keyboard can be in a new order's Item Code cell.
    void altLettersNeverTypeIntoAnItemCell_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("code list open") << QStringLiteral("list");
        QTest::newRow("cell in edit") << QStringLiteral("edit");
        QTest::newRow("cell not in edit") << QStringLiteral("cell");
    }
    // In a new order, Alt+N, Alt+Q and Alt+Z (no button has those letters)
    // leave the Item Code cell as it was; Alt+C still presses Cancel,
    // wherever in the cell the keyboard is.
    void altLettersNeverTypeIntoAnItemCell() {
        QFETCH(QString, state);
        addItem(1, 3);
        frame();
        auto* order = qobject_cast<OrderWindow*>(open(QStringLiteral("Dress Order")));
        QVERIFY(order);
        Grid* grid = order->sprDress();
        // A new order starts with the Code cell of row 1 in edit and its code list open, which is
        // the "list" state.
        QTest::mouseClick(order->cmdNewSave(), Qt::LeftButton);
        QVERIFY(order->isEditing());
        QCOMPARE(grid->activeCol(), int(Code));
        QVERIFY(grid->isEditing());
        if (state != QStringLiteral("list")) {
            // In "edit" and "cell" the first Escape closes the list; in "cell" a second Escape
            // also ends the edit, leaving the grid focused.
            QTest::keyClick(focus(), Qt::Key_Escape);  // closes the list, keeps the edit
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        if (state == QStringLiteral("cell")) {
            QTest::keyClick(focus(), Qt::Key_Escape);  // ends the edit
            QVERIFY(!grid->isEditing());
            QCOMPARE(focus(), grid);
        }
        QVERIFY(order->isEditing());

        // None of these letters is underlined in the order window, so they must reach neither a
        // button nor the cell.
        for (Qt::Key letter : {Qt::Key_N, Qt::Key_Q, Qt::Key_Z})
            QTest::keyClick(focus(), letter, Qt::AltModifier);
        QCOMPARE(grid->text(Code, 1), QString());
        // While editing, the cell's combo editor must also still be empty.
        if (auto* combo = grid->findChild<QComboBox*>(); combo && grid->isEditing())
            QCOMPARE(combo->currentText(), QString());
        QVERIFY(order->isEditing());
        // The Alt keys must not change whether the cell is in edit: it is editing in "list" and
        // "edit", and not in "cell".
        QCOMPARE(grid->isEditing(), state != QStringLiteral("cell"));

        // Typing still works, and the underlined letter still reaches its button.
        QTest::keyClicks(focus(), QStringLiteral("3"));
        QCOMPARE(grid->text(Code, 1), QStringLiteral("3"));
        QTest::keyClick(focus(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!order->isEditing());
    }

    void enterOnAFocusedToolbarButtonRunsIt_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void enterOnAFocusedToolbarButtonRunsIt() {
        QFETCH(Qt::Key, key);
        frame();
        QToolButton* button = m_main->toolButton(QStringLiteral("Jewellery"));
        // Without Tab focus a keyboard user could never reach the button to press it.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(focus(), button);
        QTest::keyClick(button, key);
        // Polled, because the window may only appear once the click has been processed.
        QTRY_VERIFY(m_main->FindOpenWindow(QStringLiteral("Jewellery")));
        QCOMPARE(active(), m_main->FindOpenWindow(QStringLiteral("Jewellery")));
    }

    // Ctrl+Tab and Ctrl+Shift+Tab go round the open windows, from an item
    // cell too; Ctrl+F4 closes the active one through its own close, so a
    // window with an unsaved entry stays and says why.
    void ctrlTabMovesAndCtrlF4Closes() {
        frame();
        ChildWindow* dress = open(QStringLiteral("Dress"));
        ChildWindow* jewellery = open(QStringLiteral("Jewellery"));
        auto* order = qobject_cast<OrderWindow*>(open(QStringLiteral("Dress Order")));
        QVERIFY(dress && jewellery && order);
        order->sprDress()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(active(), order);

        // Two Ctrl+Tab presses from the order must visit both other windows; a set of size 3 shows
        // none was repeated.
        QSet<ChildWindow*> seen{active()};
        for (int i = 0; i < 2; ++i) {
            press(QKeySequence(Qt::CTRL | Qt::Key_Tab));
            seen << active();
            QVERIFY(active()->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(seen.size(), 3);
        ChildWindow* last = active();
        // A third Ctrl+Tab wraps round to the order, and Ctrl+Shift+Tab goes back to the window
        // seen before it.
        press(QKeySequence(Qt::CTRL | Qt::Key_Tab));
        QCOMPARE(active(), order);  // round again
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
        QCOMPARE(active(), last);

        m_main->mdiArea()->setActiveSubWindow(jewellery->subWindow());
        auto* item = qobject_cast<ItemWindow*>(jewellery);
        QTest::mouseClick(item->cmdNewSave(), Qt::LeftButton);
        QVERIFY(item->isEditing());
        // Queues the answer for the message shown when closing the editing window is refused;
        // exactly one message must appear and the window must stay open.
        m_dialogs.failure();
        press(QKeySequence(Qt::CTRL | Qt::Key_F4));
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_main->FindOpenWindow(QStringLiteral("Jewellery")), jewellery);
        QTest::mouseClick(item->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(!item->isEditing());
        // After the cancel, Ctrl+F4 closes Jewellery, leaving Dress and Dress Order, and one of
        // them must then hold the keyboard.
        press(QKeySequence(Qt::CTRL | Qt::Key_F4));
        QTRY_VERIFY(!m_main->FindOpenWindow(QStringLiteral("Jewellery")));
        QCOMPARE(m_main->childWindows().size(), 2);
        QVERIFY(active());
        QVERIFY(active()->isAncestorOf(QApplication::focusWidget()));
    }

    void noTwoUnderlinedLettersAlike_data() {
        QTest::addColumn<QString>("command");
        // One row for each command that opens a window, named by its key.
        for (const Command& c : commands()) {
            if (c.action == CommandAction::OpenWindow) QTest::newRow(qPrintable(c.key)) << c.key;
        }
    }
    // In each window, no letter is underlined twice among its buttons and
    // captions and the toolbar's: Alt+letter would then press neither. Every
    // report window shows with the same letter.
    void noTwoUnderlinedLettersAlike() {
        QFETCH(QString, command);
        frame();
        ChildWindow* w = open(command);
        QVERIFY(w);
        QHash<QChar, QString> owner;
        // take records each underlined letter with its text. A second text using the same letter
        // fails and names both texts.
        auto take = [&](const QString& text) {
            const QChar letter = underlinedLetter(text);
            if (letter.isNull()) return;
            QVERIFY2(!owner.contains(letter),
                     qPrintable(text + QStringLiteral(" and ") + owner.value(letter)));
            owner.insert(letter, text);
        };
        for (QToolButton* b : m_main->findChildren<QToolButton*>()) {
            // Only the toolbar buttons outside w that are visible, since they share the keyboard
            // with w.
            if (b->isVisible() && !w->isAncestorOf(b)) take(b->text());
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            // Buttons inside w count only when visible within w and enabled.
            if (b->isVisibleTo(w) && b->isEnabled()) take(b->text());
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            // A label's letter only does something when the label has a buddy to send focus to, so
            // labels without one are skipped.
            if (l->buddy()) take(l->text());
        }
        // Every report window has a cmdShow button, and all must read "&Show", so Alt+S is the
        // same in each.
        if (auto* show = w->findChild<QPushButton*>(QStringLiteral("cmdShow")))
            QCOMPARE(show->text(), QStringLiteral("&Show"));
    }
};

QTEST_MAIN(TestFrameKeys)
#include "tst_frame_keys.moc"
