// The order window driven as the counter staff drive it, offscreen, on a real
// shop's data file.
#include "core/typed_date.h"
#include "masters/photo_box.h"
#include "rental/booking_service.h"
#include "rental/cleaning_days.h"
#include "rental/customer_history_panel.h"
#include "rental/item_calendar_view.h"
#include "rental/item_calendar_window.h"
#include "rental/order_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/picture_viewer.h"

#include "support/customer_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace kestrano;
using namespace kestrano::order_columns;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

// The form the grid's date cells and the date boxes show and that typeRow types: two-digit day,
// two-digit month and four-digit year, separated by slashes.
const QString kDate = QStringLiteral("dd/MM/yyyy");

// The day the shop's clock stands at.
QDate today() {
    // Every date in these tests is built from this fixed day, not from the computer's clock, so
    // "four days on" and the window's own idea of today always agree.
    return TestShop::kToday;
}

// The yyyy-MM-dd form in which the helpers below write dates into the data file and the tests
// compare them when read back.
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

}  // namespace

// Each test gets a fresh shop from init, opens the window through window(), drives it with keys
// sent to whatever focus() returns, and reads the result back from the year database. Dialog
// answers are queued on m_dialogs before the action that asks, and cleanup fails a test that
// leaves one unused.
class TestOrderWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Serves both as the context's reporter and as the window's dialog source, so every message
    // the window shows is recorded in order and answered from the queue.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<OrderWindow> m_window;
    // Order IDs handed to the print callback, in the order Print was pressed; nothing is printed.
    QList<qint64> m_printed;

    Context& ctx() { return m_shop->context(); }
    Database& db() { return ctx().yearDb(); }

    // Reporter and user are set before the window is made, so it is built with them. Admin gives
    // user 1 with the administrator flag; otherwise user 2 without it, which the later check of
    // CreatedUserID relies on. Any earlier window is replaced, and the wait for activation makes
    // sure the first keys reach it.
    OrderWindow& window(bool admin = true) {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = admin ? 1 : 2;
        ctx().CurrentUserIsAdmin = admin;
        // The print callback only records the order ID, so a test can count and check what Print
        // asked for.
        m_window =
            std::make_unique<OrderWindow>(ctx(), m_dialogs, [this](qint64 id) { m_printed << id; });
        m_window->show();
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }

    // Inserts an Available item whose name is "Item" and its code. With a photo, a small 20×30
    // JPEG named after the item ID with "_1" is written into the photos folder. The first test
    // then expects the row's Pic cell to become a picture cell.
    void addItem(qint64 id, const QString& type, int code, bool photo = false) {
        db().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status, "
                                 "IsPhoto_1) VALUES (1, ?, ?, ?, ?, 'Available', ?)"),
                  {id, type, code, QStringLiteral("Item %1").arg(code), photo ? 1 : 0});
        if (photo) {
            QImage picture(QSize(20, 30), QImage::Format_RGB32);
            picture.fill(Qt::darkRed);
            QVERIFY(picture.save(ctx().PhotosFolder + QStringLiteral("/%1_1.jpg").arg(id), "JPG"));
        }
    }

    // An order header with its ID also used as RefNo, Cash as pay mode and an optional place. Its
    // item rows are added separately with addOrderRow.
    void addOrder(qint64 id, const QDate& entryDate, const QString& customer, const QString& mobile,
                  const QString& place = {}) {
        db().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                                 "CustomerName, MobileNo_1, Place, PayMode) "
                                 "VALUES (1, ?, ?, ?, ?, ?, ?, 'Cash')"),
                  {id, QString::number(id), iso(entryDate), customer, mobile, place});
    }

    // An item row of an order; a booking ID of 1 or more: handed over.
    void addOrderRow(qint64 order, int slNo, qint64 item, const QDate& booking, const QDate& back,
                     int rent, qint64 bookingId = 0) {
        // Discount and received are both 0, so the stored balance equals the rent. The row's
        // Order_EntryDate is always today, whatever the header's date. IsBooked becomes 1 exactly
        // when a booking ID of 1 or more is given; IsCancelled is always 0.
        db().exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, "
                                 "Order_EntryDate, SlNo, DressID, Booking_Date, Return_Date, "
                                 "Rent_Demand, Rent_Discount, Rent_Received, Rent_Balance, "
                                 "IsCancelled, IsBooked, BookingID) "
                                 "VALUES (1, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?)"),
                  {order, iso(today()), slNo, item, iso(booking), iso(back), rent, rent,
                   bookingId >= 1 ? 1 : 0, bookingId});
    }

    // The widget the operator's keys go to. The offscreen platform leaves no
    // window active after a pop-up closes; the operator's window is. (It also
    // closes a pop-up once events are processed, so the tests check an open
    // code list at once, without waiting.)
    QWidget* focus() {
        // The window is activated again only when neither a window nor a pop-up is active, so an
        // open code list keeps the keys while it shows.
        if (!QApplication::activeWindow() && !QApplication::activePopupWidget()) {
            m_window->activateWindow();
            (void)QTest::qWaitForWindowActive(m_window.get());
        }
        return QApplication::focusWidget();
    }

    void keys(const QString& text) {
        // One character per call, with the focus looked up again each time, so a key that opens a
        // list or moves the cell sends the following characters to the new widget.
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    void enter() { QTest::keyClick(focus(), Qt::Key_Return); }

    // One item row from its Item Code on, each value followed by Enter.
    void typeRow(const QString& code, const QDate& booking, const QDate& back, const QString& rent,
                 const QString& discount = {}, const QString& received = {},
                 const QString& measurement = {}) {
        // Seven values in the grid's column order: code, booking date, return date, rent,
        // discount, received, measurement. An empty value still sends Enter and so passes its cell
        // unchanged. After the seventh Enter the cursor stands at the next row's Item Code, as the
        // first test checks.
        const QStringList values{
            code,       booking.toString(kDate), back.toString(kDate), rent, discount, received,
            measurement};
        for (const QString& value : values) {
            keys(value);
            enter();
        }
    }

    Grid* grid() { return m_window->sprDress(); }

    // The code cell's editor is a combo box inside the grid's viewport, so the list counts as open
    // when any such combo shows its pop-up view.
    bool listOpen() {
        const auto combos = grid()->viewport()->findChildren<QComboBox*>();
        for (QComboBox* c : combos)
            if (c->view()->isVisible()) return true;
        return false;
    }

    // Esc closes an open code list; the cell stays in edit mode.
    void closeList() {
        // Esc is sent only when a list is open, and QTRY_VERIFY then waits, because the pop-up
        // hides only once events have been processed.
        if (listOpen()) QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_VERIFY(!listOpen());
    }

    // Grid rows count from 1; column 2 of the search list holds the order number. It returns -1
    // when the order is not listed, which the delete test checks.
    int listRowOf(qint64 id) {
        Grid* list = m_window->sprSearchList();
        for (int r = 1; r <= list->rowCount(); ++r)
            if (list->text(2, r) == QString::number(id)) return r;
        return -1;
    }

    // Enter on the order's row in the list loads it, as the operator opens an order. The ID label
    // proves the right order is shown before the test goes on.
    void show(qint64 id) {
        const int row = listRowOf(id);
        QVERIFY(row > 0);
        m_window->sprSearchList()->setFocus();
        m_window->sprSearchList()->setActiveCell(2, row);
        QTest::keyClick(m_window->sprSearchList(), Qt::Key_Return);
        QCOMPARE(m_window->lblID()->text(), QString::number(id));
    }

    // Return on a focused button, as from the keyboard. Tests that need the mouse path use
    // QTest::mouseClick instead.
    void press(QPushButton* button) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    }

    // The four total labels in the order rent demand, discount, received and balance, as the first
    // test's 1500, 100, 500 and 900 show.
    QStringList totals() {
        QStringList out;
        for (int i = 0; i < 4; ++i) out << m_window->totalLabel(i)->text();
        return out;
    }

    // The first value of the query as an integer. It serves both for counts and for reading one
    // stored number, such as a total or a user ID.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // A new shop per test, with its photos and ID-proof folders inside the shop's own folder, so
    // pictures written by one test are never seen by another.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().PhotosFolder = m_shop->folder() + QStringLiteral("/Photos");
        ctx().IDsFolder = m_shop->folder() + QStringLiteral("/IDs");
        m_dialogs.clear();
        m_printed.clear();
    }
    // An edit still open is cancelled before the window goes, because the window refuses to close
    // while editing. The window is reset before the shop, since it was built on the shop's
    // context.
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        if (m_window && m_window->isEditing()) m_window->cmdEditCancel()->click();
        m_window.reset();
        m_shop.reset();
    }

    // Two items, the customer and Save, from the keyboard alone, as the
    // counter enters an order all day; read back from the data file.
    void aTwoItemOrderIsEnteredWithTheKeyboardAlone() {
        addItem(1, QStringLiteral("Dress"), 3, true);
        addItem(2, QStringLiteral("Jewellery"), 5002);
        OrderWindow& w = window();
        QCOMPARE(w.windowTitle(), QStringLiteral("Dress Order"));
        QCOMPARE(w.objectName(), QStringLiteral("frmDress_Order"));
        // New gives the next order number at once: 1, because the data file has no order yet. UPI
        // is the pay mode offered first.
        press(w.cmdNewSave());
        QVERIFY(w.isEditing());
        QCOMPARE(w.lblID()->text(), QStringLiteral("1"));  // the number, at once
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("UPI"));
        QCOMPARE(grid()->activeCol(), Code);
        QCOMPARE(grid()->activeRow(), 1);
        QVERIFY(listOpen());  // the code list, ready

        const QDate booking1 = today().addDays(4);
        const QDate return1 = today().addDays(6);
        keys(QStringLiteral("3"));
        enter();
        // Code 3 belongs to item ID 1, which was added with a photo, hence the picture cell.
        QCOMPARE(grid()->text(ItemID, 1), QStringLiteral("1"));
        QCOMPARE(grid()->cellKind(Pic, 1), CellKind::Picture);
        QCOMPARE(grid()->rowCount(), 2);  // an empty row for the next item
        QCOMPARE(grid()->activeCol(), BookingDate);
        QVERIFY(grid()->isEditing());
        keys(booking1.toString(kDate));
        enter();
        QCOMPARE(grid()->activeCol(), ReturnDate);
        keys(return1.toString(kDate));
        enter();
        QCOMPARE(grid()->activeCol(), Rent);
        keys(QStringLiteral("1500"));
        enter();
        keys(QStringLiteral("100"));
        enter();
        QCOMPARE(grid()->activeCol(), Received);
        // The balance is rent less discount less received: 1500 − 100 − 500 = 900, shown while
        // typing, before Enter.
        keys(QStringLiteral("500"));
        // Balance and totals follow every key.
        QCOMPARE(grid()->text(Balance, 1), QStringLiteral("900"));
        QCOMPARE(totals(), (QStringList{QStringLiteral("1500"), QStringLiteral("100"),
                                        QStringLiteral("500"), QStringLiteral("900")}));
        enter();
        QCOMPARE(grid()->activeCol(), Measurement);
        keys(QStringLiteral("Chest 36"));
        enter();
        QCOMPARE(grid()->activeCol(), Code);
        QCOMPARE(grid()->activeRow(), 2);
        QVERIFY(listOpen());

        // The second row books and returns on the same day and pays its 800 in full, so its
        // balance is 0. The discount and measurement are left empty.
        const QDate day2 = today().addDays(5);
        typeRow(QStringLiteral("5002"), day2, day2, QStringLiteral("800"), {},
                QStringLiteral("800"));
        QCOMPARE(grid()->activeRow(), 3);
        QCOMPARE(grid()->rowCount(), 3);
        // Enter on the empty last row: on to the customer.
        enter();
        // Enter on the empty last row, with its list still open, leaves the grid for the customer
        // fields.
        QCOMPARE(focus(), w.txtCustomerName());
        // The spaces typed around the name are expected to be trimmed: the stored name has none.
        keys(QStringLiteral(" Anita Sharma "));
        enter();
        QCOMPARE(focus(), w.txtMobileNo_1());
        keys(QStringLiteral("9876543210"));
        enter();
        enter();  // no second number
        QCOMPARE(focus(), w.cboPaymode());
        enter();
        QCOMPARE(focus(), w.txtAddress());
        keys(QStringLiteral("12 MG Road"));
        // Enter inside the address box starts a new line; the two lines are stored joined by a
        // newline.
        enter();
        keys(QStringLiteral("Camp"));
        enter();
        enter();  // twice: on to the place
        QCOMPARE(focus(), w.txtPlace());
        keys(QStringLiteral("Pune"));
        enter();
        keys(QStringLiteral("wedding"));
        enter();
        // Back in the items, at the empty row; Enter there goes to Save.
        QVERIFY(listOpen());
        QCOMPARE(grid()->activeRow(), 3);
        QCOMPARE(grid()->activeCol(), Code);
        enter();
        QCOMPARE(focus(), w.cmdNewSave());
        // The Yes is queued before the Enter that asks "Save Dress Order Details?".
        m_dialogs.yes();
        enter();
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Save Dress Order Details?")});
        QVERIFY(!w.isEditing());
        // After Save the entry is cleared: no number, no rows.
        QVERIFY(w.lblID()->text().isEmpty());
        QCOMPARE(grid()->rowCount(), 0);

        // Header totals are the sums of the two rows: demand 1500 + 800 = 2300, discount 100,
        // received 500 + 800 = 1300 and balance 900 + 0 = 900. Total_Earnings equals what was
        // received, and IsPhoto is 0 because no identity proof was chosen.
        const RecordSet order = db().query(QStringLiteral(
            "SELECT ID, EntryDate, CustomerName, MobileNo_1, MobileNo_2, PayMode, Address, Place, "
            "Remarks, Total_Rent_Demand, Total_Rent_Discount, Total_Rent_Received, "
            "Total_Rent_Balance, Total_Earnings, IsPhoto FROM Dress_Order"));
        QCOMPARE(order.recordCount(), 1);
        QCOMPARE(order.row(0),
                 (QVector<QVariant>{1, iso(today()), QStringLiteral("Anita Sharma"),
                                    QStringLiteral("9876543210"), QString(), QStringLiteral("UPI"),
                                    QStringLiteral("12 MG Road\nCamp"), QStringLiteral("Pune"),
                                    QStringLiteral("wedding"), 2300, 100, 1300, 900, 1300, 0}));
        // Per row, Earnings is expected to equal the amount received and Return_Balance_Collected
        // the balance: 500 and 900 for the first row, 800 and 0 for the second.
        const RecordSet rows = db().query(QStringLiteral(
            "SELECT SlNo, DressID, Booking_Date, Return_Date, Rent_Demand, Rent_Discount, "
            "Rent_Received, Rent_Balance, Measurments, IsCancelled, Earnings, "
            "Return_Balance_Collected FROM Dress_OBR_Details WHERE ParentID = 1 ORDER BY SlNo"));
        QCOMPARE(rows.recordCount(), 2);
        QCOMPARE(rows.row(0), (QVector<QVariant>{1, 1, iso(booking1), iso(return1), 1500, 100, 500,
                                                 900, QStringLiteral("Chest 36"), 0, 500, 900}));
        QCOMPARE(rows.row(1), (QVector<QVariant>{2, 2, iso(day2), iso(day2), 800, 0, 800, 0,
                                                 QString(), 0, 800, 0}));

        // The new order is listed, and today's figures count it.
        QCOMPARE(w.sprSearchList()->rowCount(), 1);
        // The search list shows the entry date with dashes, unlike the slashes of the grid.
        QCOMPARE(w.sprSearchList()->text(3, 1), today().toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(w.sprSearchList()->text(4, 1), QStringLiteral("Anita Sharma"));
        // The first of today's figures counts the 1300 received on the new order. The second is 0.
        QCOMPARE(w.todayLabel(0)->text(), QStringLiteral("1300"));
        QCOMPARE(w.todayLabel(1)->text(), QStringLiteral("0"));
        // Opening the saved order from the list shows it exactly as it was entered, totals
        // included.
        show(1);
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->text(Code, 2), QStringLiteral("5002"));
        QCOMPARE(grid()->text(BookingDate, 1), booking1.toString(kDate));
        QCOMPARE(totals(), (QStringList{QStringLiteral("2300"), QStringLiteral("100"),
                                        QStringLiteral("1300"), QStringLiteral("900")}));
    }

    // Tab goes the same way as Enter through the items, and back with
    // Shift+Tab.
    // A barcode scanner types a label's digits at once and then Enter, into
    // the code cell with its list open or shut: the row takes the item and
    // moves on to the booking date, as typed digits do.
    void aScannedLabelFillsTheCodeCell_data() {
        // Each row runs the scanner case twice, once with the code list still open after New and
        // once after Esc has shut it.
        QTest::addColumn<bool>("listShut");
        QTest::newRow("list open") << false;
        QTest::newRow("list shut") << true;
    }
    void aScannedLabelFillsTheCodeCell() {
        QFETCH(bool, listShut);
        addItem(1, QStringLiteral("Dress"), 3, true);
        addItem(2, QStringLiteral("Jewellery"), 5002);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        QCOMPARE(grid()->activeCol(), Code);
        if (listShut) closeList();
        // keyClicks sends the whole label in one go, as a scanner does, unlike keys(), which sends
        // one character at a time.
        QTest::keyClicks(focus(), QStringLiteral("5002"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(grid()->text(ItemID, 1), QStringLiteral("2"));
        QCOMPARE(grid()->activeCol(), BookingDate);
        // A scanned code must be taken without any message.
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void tabFollowsTheItems() {
        addItem(1, QStringLiteral("Dress"), 3);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        // The code is only typed, not confirmed; Tab takes it as Enter would and moves to Booking
        // Date.
        keys(QStringLiteral("3"));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(grid()->activeCol(), BookingDate);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(grid()->activeCol(), ReturnDate);
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(grid()->activeCol(), BookingDate);
        // Backtab twice returns to the code cell, which keeps the code taken before.
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(grid()->activeCol(), Code);
        QCOMPARE(grid()->text(Code, 1), QStringLiteral("3"));
    }

    // Codes and dates are checked where they are typed: a code no item has
    // is refused at its cell, a date is taken as a clerk types it and shown
    // as understood, and a date that is no date is refused at its cell or
    // box; the focus stays there with what was typed.
    void codesAndDatesAreCheckedWhereTheyAreTyped() {
        addItem(1, QStringLiteral("Dress"), 3);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        // No item has code 77, so the queued failure message must be shown when Enter is pressed.
        keys(QStringLiteral("77"));
        m_dialogs.failure(QStringLiteral("Invalid Dress Code."));
        enter();
        QCOMPARE(grid()->activeCol(), Code);
        QCOMPARE(grid()->activeRow(), 1);
        QVERIFY(grid()->isEditing());
        QCOMPARE(grid()->text(Code, 1), QStringLiteral("77"));
        QCOMPARE(grid()->rowCount(), 1);  // no row added for a code that is none
        closeList();
        // The list is shut first so that the two Backspaces reach the cell editor and remove the
        // "77".
        for (int i = 0; i < 2; ++i) QTest::keyClick(focus(), Qt::Key_Backspace);
        keys(QStringLiteral("3"));
        enter();
        QCOMPARE(grid()->activeCol(), BookingDate);

        // Without its year: the year of the shop's day, not the computer's.
        const QDate booking = today().addDays(4);
        // Only day and month are typed; the year must come from the shop's day.
        keys(booking.toString(QStringLiteral("dd/MM")));
        enter();
        QCOMPARE(grid()->text(BookingDate, 1), booking.toString(kDate));
        QCOMPARE(grid()->activeCol(), ReturnDate);
        // There is no 31st day in February, so this date is refused with the message for
        // impossible dates, and the text stays as typed.
        keys(QStringLiteral("31/02/2027"));
        m_dialogs.failure(impossibleDateMessage(QStringLiteral("31/02/2027")));
        enter();
        QCOMPARE(grid()->activeCol(), ReturnDate);
        QVERIFY(grid()->isEditing());
        QCOMPARE(grid()->text(ReturnDate, 1), QStringLiteral("31/02/2027"));
        const QDate back = booking.addDays(2);
        keys(back.toString(QStringLiteral("dd-MM-yy")));  // typed over the selected text
        // Tab accepts a date as Enter does. Here the date was typed in the dashed two-digit-year
        // form and is shown back in the slashed four-digit one.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(grid()->text(ReturnDate, 1), back.toString(kDate));
        QCOMPARE(grid()->activeCol(), Rent);

        // The Order Date box takes the same forms.
        w.dtpEntryDate()->setFocus();
        w.dtpEntryDate()->selectAll();
        // "32" is read as a day of the month, and no month has a 32nd day, so it is refused.
        keys(QStringLiteral("32"));
        m_dialogs.failure(impossibleDateMessage(QStringLiteral("32")));
        enter();
        QCOMPARE(focus(), w.dtpEntryDate());
        QCOMPARE(w.dtpEntryDate()->text(), QStringLiteral("32"));
        // Eight digits with no separators are read as day, month and year.
        keys(today().toString(QStringLiteral("ddMMyyyy")));
        enter();
        QCOMPARE(w.dtpEntryDate()->text(), today().toString(kDate));
        QCOMPARE(w.dtpEntryDate()->date(), today());
        // An accepted order date sends the keys on to the customer name.
        QCOMPARE(focus(), w.txtCustomerName());
        // A day alone is of the shop's month.
        w.dtpEntryDate()->setFocus();
        w.dtpEntryDate()->selectAll();
        keys(QStringLiteral("2"));
        enter();
        QCOMPARE(w.dtpEntryDate()->date(), QDate(today().year(), today().month(), 2));
    }

    void refusedChecksPointAtTheCellOrField_data() {
        // For a grid cell, row and col give where the cursor must stand after the refusal. For a
        // named field they are 0 and unused.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");  // a field's name, or empty for a grid cell
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // The third typed row repeats code 3, so the duplicate is reported in Row 3, at its code
        // cell.
        QTest::newRow("duplicate code")
            << QStringLiteral("Duplicate Dress/Jewellery Code in Row 3") << QString() << 3 << Code;
        // A receipt of 200 against a rent of 100 gives a balance of −100, which is refused at row
        // 1's Received cell.
        QTest::newRow("negative balance")
            << QStringLiteral("Invalid Rent Balance.") << QString() << 1 << int(Received);
        QTest::newRow("return before booking")
            << QStringLiteral("Return Date should be Above Booking Date.") << QString() << 2
            << int(ReturnDate);
        // Order 7 holds item ID 3 (code 5) from d to d + 1. Row 2 asks for it from d + 1 to d + 2,
        // so the two overlap on d + 1 and the refusal points at row 2's booking date.
        QTest::newRow("dates held by another order")
            << QStringLiteral("Already Booking Date fixed for Order No. 7") << QString() << 2
            << int(BookingDate);
        QTest::newRow("no customer") << QStringLiteral("Customer Name should not be Empty.")
                                     << QStringLiteral("txtCustomerName") << 0 << 0;
        QTest::newRow("no mobile") << QStringLiteral("Mobile No-1 should not be Empty.")
                                   << QStringLiteral("txtMobileNo_1") << 0 << 0;
    }
    // Each order below has one fault; Save names it and puts the cursor where
    // it can be mended, with everything else as typed and nothing written.
    void refusedChecksPointAtTheCellOrField() {
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, col);
        addItem(1, QStringLiteral("Dress"), 3);
        addItem(2, QStringLiteral("Dress"), 4);
        addItem(3, QStringLiteral("Dress"), 5);
        // Ten days on leaves room for the one-day-earlier return date used in one case.
        const QDate d = today().addDays(10);
        addOrder(7, today(), QStringLiteral("Other"), QStringLiteral("1"));
        addOrderRow(7, 1, 3, d, d.addDays(1), 100);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        // The data tag picks which single fault this run builds into the order.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Row 1 is always code 3 from d to d with rent 100. Only the negative-balance case also
        // types a receipt.
        typeRow(QStringLiteral("3"), d, d, QStringLiteral("100"), {},
                tag == QStringLiteral("negative balance") ? QStringLiteral("200") : QString());
        if (tag == QStringLiteral("return before booking")) {
            typeRow(QStringLiteral("4"), d, d.addDays(-1), QStringLiteral("100"));
        } else if (tag == QStringLiteral("dates held by another order")) {
            typeRow(QStringLiteral("5"), d.addDays(1), d.addDays(2), QStringLiteral("100"));
        } else {
            typeRow(QStringLiteral("4"), d, d, QStringLiteral("100"));
        }
        // The duplicate row is left with no rent; the duplicate code is the fault to be reported.
        if (tag == QStringLiteral("duplicate code")) typeRow(QStringLiteral("3"), d, d, {});
        if (tag != QStringLiteral("no customer")) {
            // setText fills the customer fields directly, so no Enter-driven look-up runs.
            w.txtCustomerName()->setText(QStringLiteral("Ravi"));
        }
        if (tag != QStringLiteral("no mobile"))
            w.txtMobileNo_1()->setText(QStringLiteral("98470 12345"));
        // The row count before Save, to show that a refused Save neither adds nor removes rows.
        const int rows = grid()->rowCount();
        m_dialogs.failure(message);
        // A mouse click on Save leaves the focus where the test put it. Save itself must then move
        // it to the fault.
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        QVERIFY(w.isEditing());
        if (field.isEmpty()) {
            QCOMPARE(grid()->activeRow(), row);
            QCOMPARE(grid()->activeCol(), col);
            QVERIFY(grid()->isEditing());
        } else {
            QCOMPARE(focus()->objectName(), field);
        }
        QCOMPARE(grid()->rowCount(), rows);
        // Row 2 keeps what was typed. Its code is 5 only in the overlap case.
        QCOMPARE(grid()->text(Code, 2), tag == QStringLiteral("dates held by another order")
                                            ? QStringLiteral("5")
                                            : QStringLiteral("4"));
        // One order and one row means only order 7, which was inserted before the window opened.
        // The refused order wrote nothing.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Order")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_OBR_Details")), 1);
    }

    // Edit reads the order again: a hand-over recorded meanwhile locks its row,
    // red, with "-" marks; the other rows can be changed, removed and added,
    // and the handed-over row is saved as it is stored.
    void editKeepsAHandedOverRowAsStored() {
        // Items 1 to 4 get codes 11 to 14.
        for (int i = 1; i <= 4; ++i) addItem(i, QStringLiteral("Dress"), 10 + i);
        const QDate d = today().addDays(3);
        addOrder(5, today(), QStringLiteral("Meera"), QStringLiteral("99470 12345"));
        addOrderRow(5, 1, 1, d, d.addDays(2), 1000);
        addOrderRow(5, 2, 2, d, d.addDays(2), 2000);
        addOrderRow(5, 3, 3, d, d.addDays(2), 3000);
        OrderWindow& w = window();
        show(5);
        // Before the hand-over, row 1 has the default colour.
        QCOMPARE(grid()->foreColor(Code, 1), QColor());
        // The hand-over is written straight into the data file after the order was shown, so only
        // the fresh read that Edit makes can notice it.
        db().exec(QStringLiteral(
            "UPDATE Dress_OBR_Details SET BookingID = 4, IsBooked = 1 WHERE DressID = 1"));

        press(w.cmdEditCancel());
        QVERIFY(w.isEditing());
        QCOMPARE(grid()->foreColor(Code, 1), QColor(255, 0, 0));
        QVERIFY(grid()->isLocked(Rent, 1) && grid()->isLocked(Remove, 1));
        QCOMPARE(grid()->text(Remove, 1), QStringLiteral("-"));
        QCOMPARE(grid()->text(Cancel, 1), QStringLiteral("-"));
        QCOMPARE(grid()->cellKind(Remove, 2), CellKind::Button);
        // Edit adds an empty fourth row for new items and puts the cursor on its code.
        QCOMPARE(grid()->rowCount(), 4);  // an empty row to add to
        QCOMPARE(grid()->activeRow(), 4);
        QCOMPARE(grid()->activeCol(), Code);

        // The locked row takes no typing and no removal.
        closeList();
        grid()->setFocus();
        grid()->setActiveCell(Rent, 1);
        // Typing into the locked Rent cell must leave the stored 1000 unchanged.
        keys(QStringLiteral("5"));
        QCOMPARE(grid()->text(Rent, 1), QStringLiteral("1000"));
        // A click on the locked row's Remove mark must not delete the row.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->cellRect(Remove, 1).center());
        QCOMPARE(grid()->rowCount(), 4);
        // The second row's rent changes; the third row goes.
        grid()->setActiveCell(Rent, 2);
        grid()->editActiveCell();
        // Nothing was received on row 2, so its new balance equals the new rent, 2500.
        keys(QStringLiteral("2500"));
        enter();
        QCOMPARE(grid()->text(Balance, 2), QStringLiteral("2500"));
        // Removing row 3 (item 3) moves the empty row up, so row 3 becomes the empty one.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->cellRect(Remove, 3).center());
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(grid()->text(Code, 3), QString());
        // A new item in the last row.
        grid()->setActiveCell(Code, 3);
        grid()->editActiveCell(true);
        // Code 14 is item 4, at a rent of 400.
        typeRow(QStringLiteral("14"), d, d, QStringLiteral("400"));
        // 1000 locked + 2500 changed + 400 new = 3900.
        QCOMPARE(totals().first(), QStringLiteral("3900"));
        w.txtCustomerName()->setText(QStringLiteral("Meera Kulkarni"));

        m_dialogs.yes();
        press(w.cmdNewSave());
        QVERIFY(!w.isEditing());
        // The list row changes in place.
        QCOMPARE(w.sprSearchList()->text(4, listRowOf(5)), QStringLiteral("Meera Kulkarni"));
        // Sorted by item: item 3 is gone, and item 4 has taken serial number 3.
        const RecordSet rows = db().query(
            QStringLiteral("SELECT DressID, SlNo, Rent_Demand, BookingID, IsBooked "
                           "FROM Dress_OBR_Details WHERE ParentID = 5 ORDER BY DressID"));
        QCOMPARE(rows.recordCount(), 3);
        // The handed-over row keeps its BookingID of 4 and its IsBooked flag of 1.
        QCOMPARE(rows.row(0), (QVector<QVariant>{1, 1, 1000, 4, 1}));  // as stored
        // Line numbers unique, in the order shown.
        QCOMPARE(rows.row(1), (QVector<QVariant>{2, 2, 2500, 0, 0}));
        QCOMPARE(rows.row(2), (QVector<QVariant>{4, 3, 400, 0, 0}));
        QCOMPARE(count(QStringLiteral("SELECT Total_Rent_Demand FROM Dress_Order WHERE ID = 5")),
                 3900);
    }

    // An order in Edit; another program hands one of its items over. The
    // operator cancels that row and changes the other: Save says what
    // happened, the row comes back red and locked with its stored figures,
    // what was typed elsewhere stays, and the second Save stores it.
    void aHandOverByAnotherProgramDuringAnEditIsShown() {
        for (int i = 1; i <= 2; ++i) addItem(i, QStringLiteral("Dress"), 10 + i);
        const QDate d = today().addDays(3);
        addOrder(5, today(), QStringLiteral("Meera"), QStringLiteral("99470 12345"));
        addOrderRow(5, 1, 1, d, d.addDays(2), 1000);
        addOrderRow(5, 2, 2, d, d.addDays(2), 2000);
        OrderWindow& w = window();
        show(5);
        press(w.cmdEditCancel());
        // The code list that Edit opens is shut first, so the clicks reach the grid's cells.
        closeList();
        grid()->setFocus();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->cellRect(Cancel, 1).center());
        // Ticking Cancel shows "1" in the cell until the order is saved.
        QCOMPARE(grid()->text(Cancel, 1), QStringLiteral("1"));
        grid()->setActiveCell(Rent, 2);
        grid()->editActiveCell();
        keys(QStringLiteral("2500"));
        enter();
        w.txtRemarks()->setText(QStringLiteral("fitting on Friday"));

        {
            // A second context on the same shop folder, with its own error recorder, acts as
            // another program. Its scope ends before the window saves again.
            RecordingErrorReporter otherErrors;
            Context otherProgram(m_shop->folder(), TestShop::kDbPassword, &otherErrors);
            QVERIFY(Set_Basic_Values(otherProgram));
            BookingService bookings(otherProgram, BookingService::kBookingForm);
            BookingEntry e = bookings.newEntry(today());
            const PendingOrder pending = bookings.FillOrder(5);
            e.orderId = 5;
            e.customer = pending.customer;
            e.rows = pending.rows;
            // The other program selects row 1 of order 5 and takes a deposit of 700 on it. The
            // test expects ValidateEntry to return false and SaveFields to succeed.
            e.rows.first().selected = true;
            e.rows.first().deposit = 700;
            QVERIFY(!bookings.ValidateEntry(e, true));
            QVERIFY(bookings.SaveFields(e, true));
        }

        // The message names the item code, the row and the new booking's number, 1, the first
        // booking in this shop.
        m_dialogs.failure(
            QStringLiteral("Dress/Jewellery Code 11 in Row 1 has been handed over meanwhile "
                           "(Booking No. 1). The order has been read again."));
        // Save finds the hand-over, reads the order again and stays in Edit instead of writing.
        press(w.cmdNewSave());
        QVERIFY(w.isEditing());
        QCOMPARE(grid()->foreColor(Code, 1), QColor(255, 0, 0));
        QVERIFY(grid()->isLocked(Rent, 1));
        QCOMPARE(grid()->text(Cancel, 1), QStringLiteral("-"));
        QCOMPARE(grid()->text(Rent, 2), QStringLiteral("2500"));
        QCOMPARE(w.txtRemarks()->text(), QStringLiteral("fitting on Friday"));
        // 1000 stored for the locked row (its Cancel tick is dropped) plus the 2500 typed for row
        // 2 gives 3500.
        QCOMPARE(totals().first(), QStringLiteral("3500"));
        // Its money is now counted on the order's day and paymode: they stay.
        QVERIFY(!w.dtpEntryDate()->isEnabled());
        QVERIFY(!w.cboPaymode()->isEnabled());
        // The cursor goes to the handed-over row, so the operator sees what changed.
        QCOMPARE(grid()->activeRow(), 1);

        m_dialogs.yes();
        press(w.cmdNewSave());
        QVERIFY(!w.isEditing());
        const RecordSet rows = db().query(
            QStringLiteral("SELECT DressID, Rent_Demand, IsCancelled, BookingID "
                           "FROM Dress_OBR_Details WHERE ParentID = 5 ORDER BY DressID"));
        // The second Save keeps row 1 uncancelled, with its booking ID of 1, and stores row 2's
        // new rent.
        QCOMPARE(rows.row(0), (QVector<QVariant>{1, 1000, 0, 1}));
        QCOMPARE(rows.row(1), (QVector<QVariant>{2, 2500, 0, 0}));
        QCOMPARE(count(QStringLiteral("SELECT Total_Rent_Demand FROM Dress_Order WHERE ID = 5")),
                 3500);
    }

    // Today's figures count what other windows and programs take, once the
    // window comes to the front again.
    void todaysFiguresFollowOtherPrograms() {
        addItem(1, QStringLiteral("Dress"), 3);
        OrderWindow& w = window();
        // Before any activation the first of today's figures is expected to be empty.
        QCOMPARE(w.todayLabel(0)->text(), QString());
        {
            RecordingErrorReporter otherErrors;
            Context otherProgram(m_shop->folder(), TestShop::kDbPassword, &otherErrors);
            QVERIFY(Set_Basic_Values(otherProgram));
            // The other program saves an order through OrderService, receiving 400 today.
            OrderService orders(otherProgram);
            OrderEntry e = orders.newEntry(today());
            e.customerName = QStringLiteral("Asha");
            e.mobileNo1 = QStringLiteral("9847012345");
            e.payMode = QStringLiteral("Cash");
            OrderItemRow row;
            row.itemId = 1;
            row.itemCode = QStringLiteral("3");
            row.bookingDate = row.returnDate = today().addDays(2);
            row.rent = 900;
            row.received = 400;
            e.rows = {row};
            QVERIFY(orders.SaveFields(e, true));
        }
        QCOMPARE(w.todayLabel(0)->text(), QString());  // nothing read meanwhile
        // The offscreen platform sends no activation when focus changes, so the WindowActivate
        // event is sent directly. It makes the window read today's figures again.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(w.todayLabel(0)->text(), QStringLiteral("400"));
    }

    // "x" deletes a row, but the last row, or the only one, is emptied instead;
    // a ticked Cancel box is saved, and the row then shows "C".
    void removingAndCancellingRows() {
        addItem(1, QStringLiteral("Dress"), 3);
        addItem(2, QStringLiteral("Dress"), 4);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        const QDate d = today().addDays(1);
        typeRow(QStringLiteral("3"), d, d, QStringLiteral("100"));
        // The list is shut before each click, so the open pop-up cannot catch the click meant for
        // the cell.
        auto clickCell = [this](int col, int row) {
            closeList();
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                              grid()->cellRect(col, row).center());
        };
        clickCell(Remove, 2);  // the empty last row stays
        QCOMPARE(grid()->rowCount(), 2);
        // Row 1 is not the last row, so it is deleted, leaving only the empty row.
        clickCell(Remove, 1);
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(grid()->text(Code, 1), QString());
        QVERIFY(totals().first().isEmpty());
        grid()->setActiveCell(Code, 1);
        grid()->editActiveCell(true);
        typeRow(QStringLiteral("4"), d, d, QStringLiteral("100"));
        // With only the typed row and the empty row, removing row 1 deletes it and leaves one
        // empty row.
        clickCell(Remove, 1);
        QCOMPARE(grid()->rowCount(), 1);  // the row with the item went
        grid()->setActiveCell(Code, 1);
        grid()->editActiveCell(true);
        typeRow(QStringLiteral("4"), d, d, QStringLiteral("100"));
        clickCell(Remove, 2);  // the last row, with nothing in it
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->text(Code, 1), QStringLiteral("4"));
        // Ticking Cancel on the remaining item row shows "1" until Save.
        clickCell(Cancel, 1);
        QCOMPARE(grid()->text(Cancel, 1), QStringLiteral("1"));
        w.txtCustomerName()->setText(QStringLiteral("Ravi"));
        w.txtMobileNo_1()->setText(QStringLiteral("98470 12345"));
        m_dialogs.yes();
        press(w.cmdNewSave());
        // With one row stored, the single value read is its IsCancelled flag, 1.
        QCOMPARE(count(QStringLiteral("SELECT IsCancelled FROM Dress_OBR_Details")), 1);
        show(1);
        QCOMPARE(grid()->cellKind(Cancel, 1), CellKind::StaticText);
        QCOMPARE(grid()->text(Cancel, 1), QStringLiteral("C"));
        // A cancelled row's rent still counts in the demand total: 100.
        QCOMPARE(totals().first(), QStringLiteral("100"));  // still counted
    }

    void anyoneAddsButOnlyAdministratorsChange() {
        addItem(1, QStringLiteral("Dress"), 3);
        addOrder(4, today(), QStringLiteral("Kiran"), QStringLiteral("77"));
        addOrderRow(4, 1, 1, today().addDays(2), today().addDays(3), 100);
        // A non-administrator may open an order and print it, but not edit or delete it.
        OrderWindow& w = window(false);
        show(4);
        QVERIFY(!w.cmdEditCancel()->isEnabled());
        QVERIFY(!w.cmdDelete()->isEnabled());
        QVERIFY(w.cmdPrint()->isEnabled());
        press(w.cmdNewSave());
        // New takes the number after the highest existing order, 4, so 5.
        QCOMPARE(w.lblID()->text(), QStringLiteral("5"));
        typeRow(QStringLiteral("3"), today().addDays(5), today().addDays(6), QStringLiteral("100"));
        w.txtCustomerName()->setText(QStringLiteral("Ravi"));
        w.txtMobileNo_1()->setText(QStringLiteral("98470 12345"));
        m_dialogs.yes();
        press(w.cmdNewSave());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Order")), 2);
        // The new order records the non-administrator, user 2, as its creator.
        QCOMPARE(count(QStringLiteral("SELECT CreatedUserID FROM Dress_Order WHERE ID = 5")), 2);
    }

    // The number, or the beginning of a name, a mobile number or a place,
    // within the entry dates; changing the search empties the list and the
    // shown order.
    void searchByNumberOrBeginning() {
        // Three orders fall in this month; order 9 is two months back and is outside the default
        // search dates.
        addOrder(25, today(), QStringLiteral("Ravi Kumar"), QStringLiteral("9000"));
        addOrder(3, today(), QStringLiteral("Ravindra"), QStringLiteral("9100"));
        addOrder(7, today(), QStringLiteral("Kumar Ravi"), QStringLiteral("9200"),
                 QStringLiteral("Ravet"));
        addOrder(9, today().addMonths(-2), QStringLiteral("Ravi Old"), QStringLiteral("9300"));
        OrderWindow& w = window();
        // By default the search runs from the first of the shop's month to the shop's day.
        QCOMPARE(w.dtpSearchFromDate()->date(), QDate(today().year(), today().month(), 1));
        QCOMPARE(w.dtpSearchToDate()->date(), today());
        QCOMPARE(w.sprSearchList()->rowCount(), 3);
        show(25);

        w.txtSearch_Name()->setFocus();
        // Typing in the search box must empty the list and the shown order at once, before any
        // search is run.
        keys(QStringLiteral("Rav"));
        QCOMPARE(w.sprSearchList()->rowCount(), 0);  // emptied as soon as it changes
        QVERIFY(w.lblID()->text().isEmpty());
        // Enter runs the search. Orders 3 and 25 match by the start of the name, and order 7 by
        // the start of its place. The order 3, 7, 25 shows number order, not text order.
        enter();
        QStringList found;
        for (int r = 1; r <= w.sprSearchList()->rowCount(); ++r)
            found << w.sprSearchList()->text(2, r);
        QCOMPARE(found, (QStringList{QStringLiteral("3"), QStringLiteral("7"),
                                     QStringLiteral("25")}));  // by date, then number
        w.txtSearch_Name()->selectAll();
        // A number is matched as a whole: 25 finds only order 25.
        keys(QStringLiteral("25"));
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprSearchList()->rowCount(), 1);
        QCOMPARE(w.sprSearchList()->text(2, 1), QStringLiteral("25"));

        w.txtSearch_Name()->clear();
        // Changing a search date also empties the list until Search is pressed again.
        w.dtpSearchFromDate()->setDate(today().addMonths(-3));
        QCOMPARE(w.sprSearchList()->rowCount(), 0);
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprSearchList()->rowCount(), 4);
        // All four orders are found, oldest first, so order 9 comes first.
        QCOMPARE(w.sprSearchList()->text(2, 1), QStringLiteral("9"));
    }

    void deleteRefusedOnceHandedOverElseAskedTwice() {
        addItem(1, QStringLiteral("Dress"), 3);
        addItem(2, QStringLiteral("Dress"), 4);
        addOrder(1, today(), QStringLiteral("Taken"), QStringLiteral("1"));
        // Booking ID 2 marks this row as handed over, so the order may not be deleted.
        addOrderRow(1, 1, 1, today(), today(), 100, 2);
        addOrder(2, today(), QStringLiteral("Open"), QStringLiteral("2"));
        addOrderRow(2, 1, 2, today().addDays(1), today().addDays(1), 100);
        OrderWindow& w = window();
        show(1);
        m_dialogs.failure(QStringLiteral("Booking already Passed to Delivery, So NO DELETE."));
        press(w.cmdDelete());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Order WHERE ID = 1")), 1);

        show(2);
        // Yes to "Delete Booking?" and then No to "Are you sure?" must leave the order in place.
        // Both questions must have No as their default.
        m_dialogs.yes().no();
        press(w.cmdDelete());
        // The first message shown was the refusal for order 1, so it is skipped.
        QCOMPARE(m_dialogs.texts().mid(1),
                 (QStringList{QStringLiteral("Delete Booking?"), QStringLiteral("Are you sure?")}));
        QVERIFY(m_dialogs.shown.at(1).noByDefault && m_dialogs.shown.at(2).noByDefault);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Order WHERE ID = 2")), 1);
        // Two Yes answers delete the header and all its rows, take the order off the list and
        // clear the window.
        m_dialogs.yes().yes();
        press(w.cmdDelete());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Order WHERE ID = 2")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_OBR_Details WHERE ParentID = 2")),
                 0);
        QCOMPARE(listRowOf(2), -1);
        QVERIFY(w.lblID()->text().isEmpty());
        QVERIFY(!w.cmdDelete()->isEnabled() && !w.cmdPrint()->isEnabled());
    }

    void printIsForAShownOrder() {
        addItem(1, QStringLiteral("Dress"), 3);
        addOrder(6, today(), QStringLiteral("Asha"), QStringLiteral("5"));
        addOrderRow(6, 1, 1, today().addDays(1), today().addDays(2), 100);
        OrderWindow& w = window();
        // Print is visible from the start but enabled only while a saved order is shown.
        QCOMPARE(w.cmdPrint()->text(), QStringLiteral("&Print"));
        QVERIFY(w.cmdPrint()->isVisible());
        QVERIFY(!w.cmdPrint()->isEnabled());
        show(6);
        QVERIFY(w.cmdPrint()->isEnabled());
        // The callback receives the shown order's number, 6.
        press(w.cmdPrint());
        QCOMPARE(m_printed, QList<qint64>{6});
        QVERIFY(w.cmdPrint()->isEnabled());
        // Edit disables Print, and Cancel leaves nothing shown, so it stays disabled; New keeps it
        // disabled too.
        press(w.cmdEditCancel());
        QVERIFY(!w.cmdPrint()->isEnabled());
        press(w.cmdEditCancel());  // Cancel: nothing shown any more
        QVERIFY(!w.cmdPrint()->isEnabled());
        press(w.cmdNewSave());
        QVERIFY(!w.cmdPrint()->isEnabled());
        QCOMPARE(m_printed.size(), 1);
    }

    // The customer's identity proof is stored with the order and shown with
    // it; a double-click enlarges it.
    void theIdentityProofGoesWithTheOrder() {
        addItem(1, QStringLiteral("Dress"), 3);
        // A 40×25 JPEG written under the shop folder acts as the scanned identity card.
        const QString picture = m_shop->folder() + QStringLiteral("/samples/card.jpg");
        QImage card(QSize(40, 25), QImage::Format_RGB32);
        card.fill(Qt::blue);
        QVERIFY(card.save(picture, "JPG"));
        OrderWindow& w = window();
        // Browse is disabled outside an entry.
        QVERIFY(!w.idProof()->browseButton()->isEnabled());
        press(w.cmdNewSave());
        typeRow(QStringLiteral("3"), today(), today(), QStringLiteral("100"));
        closeList();
        w.txtCustomerName()->setText(QStringLiteral("Ravi"));
        w.txtMobileNo_1()->setText(QStringLiteral("98470 12345"));
        // The file answer is queued before the click that opens the file dialog.
        m_dialogs.file(picture);
        QTest::mouseClick(w.idProof()->browseButton(), Qt::LeftButton);
        m_dialogs.yes();
        press(w.cmdNewSave());
        QCOMPARE(count(QStringLiteral("SELECT IsPhoto FROM Dress_Order WHERE ID = 1")), 1);
        // The proof is stored in the IDs folder, named after the order number, and IsPhoto becomes
        // 1.
        const QString stored = m_shop->folder() + QStringLiteral("/IDs/1.jpg");
        QVERIFY(QFile::exists(stored));
        QVERIFY(w.idProof()->shownPicture().isNull());  // cleared with the entry
        show(1);
        QCOMPARE(w.idProof()->slot().shownFile(), stored);
        QCOMPARE(w.idProof()->pictureArea()->toolTip(), QStringLiteral("Double click to Enlarge"));
        QTest::mouseDClick(w.idProof()->pictureArea(), Qt::LeftButton);
        // The QPointer becomes null if the viewer is deleted, so the check stays valid after Esc.
        QPointer<PictureViewer> viewer = w.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), stored);
        QTest::keyClick(viewer, Qt::Key_Escape);
    }

    // Leaving Mobile No.-1 with a number the shop has seen: the name, address
    // and place of the customer's latest order go into the boxes still empty,
    // and the orders of both years are listed beside the entry; the keyboard
    // goes on to Mobile No.-2. An unknown number leaves the boxes alone.
    void aReturningCustomerIsOffered_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("orders");
        // A number with country code and spaces must find the same customer as the plain ten
        // digits in the next row.
        QTest::newRow("nothing typed")
            << QString() << QStringLiteral("+91 98450 12345") << QStringLiteral("Meena Iyer")
            << QStringLiteral("12 Lake View") << QStringLiteral("Mysore") << 5;
        // A name typed before the look-up is kept rather than replaced; only the empty address and
        // place are filled.
        QTest::newRow("name typed")
            << QStringLiteral("Meena") << QStringLiteral("9845012345") << QStringLiteral("Meena")
            << QStringLiteral("12 Lake View") << QStringLiteral("Mysore") << 5;
        QTest::newRow("unknown number") << QString() << QStringLiteral("9845099999") << QString()
                                        << QString() << QString() << 0;
    }
    void aReturningCustomerIsOffered() {
        QFETCH(QString, typedName);
        QFETCH(QString, mobile);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, place);
        QFETCH(int, orders);
        // The shop made by init is replaced with one holding the customer fixture. The window is
        // opened only afterwards, on the new shop.
        m_shop = std::make_unique<TestShop>();
        test::fillCustomerFixture(*m_shop);
        OrderWindow& w = window();
        CustomerHistoryPanel* panel = w.fraCustomerHistory();
        press(w.cmdNewSave());
        closeList();
        enter();  // the empty row: on to the customer
        QCOMPARE(focus(), w.txtCustomerName());
        keys(typedName);
        enter();
        QCOMPARE(focus(), w.txtMobileNo_1());
        // The history panel stays empty until a mobile number is entered.
        QCOMPARE(panel->orders()->topLevelItemCount(), 0);
        keys(mobile);
        enter();
        QCOMPARE(focus(), w.txtMobileNo_2());
        QCOMPARE(w.txtCustomerName()->text(), name);
        QCOMPARE(w.txtAddress()->toPlainText(), address);
        QCOMPARE(w.txtPlace()->text(), place);
        QCOMPARE(panel->orders()->topLevelItemCount(), orders);
        // A look-up must show no message, whether the number is known or not.
        QCOMPARE(m_dialogs.texts(), QStringList());
        if (orders > 0) {
            QCOMPARE(panel->summary()->text(),
                     QStringLiteral("Meena Iyer: 5 orders, the last on 02-06-2025. Items not "
                                    "returned: 3. Rent balance due: 2300."));
            // The third listed order comes from the other year's data file, which the list marks
            // in its second column.
            const QTreeWidgetItem* carried = panel->orders()->topLevelItem(2);
            QCOMPARE(carried->text(0), QStringLiteral("2"));
            QCOMPARE(carried->text(1), QStringLiteral("2025-26"));
            QCOMPARE(carried->text(4), QStringLiteral("1000"));
        } else {
            QVERIFY(panel->summary()->text().contains(QStringLiteral("No earlier order")));
        }
        // The entry's end empties the panel for the next customer.
        press(w.cmdEditCancel());
        QCOMPARE(panel->orders()->topLevelItemCount(), 0);
    }

    // A number corrected after a look-up: the next customer's details replace
    // those offered, but not what the operator typed meanwhile.
    void aCorrectedNumberReplacesOnlyWhatWasOffered() {
        m_shop = std::make_unique<TestShop>();
        test::fillCustomerFixture(*m_shop);
        OrderWindow& w = window();
        press(w.cmdNewSave());
        closeList();
        enter();
        enter();  // no name yet
        // The first number fills the empty name and place from that customer's latest order.
        keys(QStringLiteral("9845012346"));
        enter();
        QCOMPARE(w.txtCustomerName()->text(), QStringLiteral("Asha"));
        QCOMPARE(w.txtPlace()->text(), QStringLiteral("Mandya"));
        // Focus given by mouse, as the operator would click, so no look-up runs on the way. The
        // offered place is then overwritten by hand.
        w.txtPlace()->setFocus(Qt::MouseFocusReason);
        w.txtPlace()->selectAll();
        keys(QStringLiteral("Srirangapatna"));
        w.txtMobileNo_1()->setFocus(Qt::MouseFocusReason);
        w.txtMobileNo_1()->selectAll();
        keys(QStringLiteral("9845012345"));
        enter();
        // The corrected number replaces the name and address that had been offered, but the place
        // typed by hand stays. The history lists that customer's five orders.
        QCOMPARE(w.txtCustomerName()->text(), QStringLiteral("Meena Iyer"));
        QCOMPARE(w.txtAddress()->toPlainText(), QStringLiteral("12 Lake View"));
        QCOMPARE(w.txtPlace()->text(), QStringLiteral("Srirangapatna"));
        QCOMPARE(w.fraCustomerHistory()->orders()->topLevelItemCount(), 5);
    }

    void closingDuringAnEditIsRefused() {
        OrderWindow& w = window();
        press(w.cmdNewSave());
        closeList();
        // Closing during an entry is refused with this message, and the focus goes to Save.
        m_dialogs.failure(QStringLiteral("Save or Cancel the Record."));
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(focus(), w.cmdNewSave());
    }

    // F9 on a row's Item Code shows the item's month: order 7 holds it from
    // the 18th to the 20th, a day's cleaning follows. The arrows and
    // PageUp/PageDown move, Enter on two days fills the row's dates as if
    // typed, and the keys go on at Rent.
    void f9ShowsTheItemsCalendarAndTwoDaysFillTheRow() {
        addItem(1, QStringLiteral("Dress"), 3);
        addOrder(7, today(), QStringLiteral("Asha"), QStringLiteral("9847000000"));
        // Order 7 holds item 1 from two to four days after today.
        addOrderRow(7, 1, 1, today().addDays(2), today().addDays(4), 500);
        // Cleaning days for item 1 are written into the general database, with the values the
        // existing comment describes as one day's cleaning.
        writeCleaningDays(ctx().generalDb(), 1, CleaningDays{1, 0}, 1, ctx().clock.now());
        OrderWindow& w = window();
        press(w.cmdNewSave());
        keys(QStringLiteral("3"));
        enter();
        // Backtab returns from Booking Date to the code cell, where F9 works.
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(grid()->activeCol(), Code);
        QTest::keyClick(focus(), Qt::Key_F9);
        QPointer<ItemCalendarWindow> calendar = w.frmItemCalendar();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        // Esc puts it away with nothing filled; F9 brings it back.
        QTest::keyClick(calendar->calItem(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar);
        QVERIFY(grid()->text(BookingDate, 1).trimmed().isEmpty());
        QCOMPARE(grid()->activeCol(), Code);
        QTest::keyClick(focus(), Qt::Key_F9);
        calendar = w.frmItemCalendar();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        ItemCalendarView* view = calendar->calItem();
        // The calendar opens with the shop's day selected.
        QCOMPARE(view->selectedDate(), today());
        const ItemMonth& month = view->month();
        // Days 2 to 4 are held by order 7, day 5 is the cleaning day after the return, and day 6
        // is free again.
        QCOMPARE(month.day(today().addDays(2)).state, CalendarState::Ordered);
        QCOMPARE(month.day(today().addDays(2)).order, 7LL);
        QCOMPARE(month.day(today().addDays(5)).state, CalendarState::Cleaning);
        QCOMPARE(month.day(today().addDays(6)).state, CalendarState::Free);

        // PageDown shows the next month, and PageUp brings back the shop's month with today
        // selected.
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(view->month().first, QDate(2024, 11, 1));
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(view->selectedDate(), today());
        QTest::keyClick(view, Qt::Key_Down);  // a week on
        QCOMPARE(view->selectedDate(), today().addDays(7));
        // Left from a week on gives day 6, and Enter marks it as the start.
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->pickedStart(), today().addDays(6));
        // Two Rights reach day 8, and Enter ends the range. The calendar closes and fills the
        // row's booking and return dates as if typed.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!calendar);
        QCOMPARE(grid()->text(BookingDate, 1), today().addDays(6).toString(kDate));
        QCOMPARE(grid()->text(ReturnDate, 1), today().addDays(8).toString(kDate));
        QCOMPARE(grid()->activeCol(), Rent);
        QCOMPARE(grid()->activeRow(), 1);
    }
};

// QTEST_MAIN supplies main with a QApplication and runs every private slot. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestOrderWindow)
#include "tst_order_window.moc"
