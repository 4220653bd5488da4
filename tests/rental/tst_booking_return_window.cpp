// The Booking and Return windows driven as the counter staff drive them,
// offscreen, on a real shop's data file.
#include "rental/booking_return_window.h"
#include "rental/booking_service.h"
#include "rental/order_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/main_window.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kestrano;
using namespace kestrano::booking_columns;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

// The form names passed to BookingReturnWindow; they are also the window titles and the main
// window's command names, and the mode follows from which one is used.
const QString kBooking = QStringLiteral("Dress Booking");
const QString kReturn = QStringLiteral("Dress Return");
// Red marks a row whose item has come back since the Booking was saved.
const QColor kRed(255, 0, 0);
// Magenta marks a figure already paid or carried over: the rent of a row with money received, or a
// Return's deposit taken from its Booking.
const QColor kMagenta(255, 0, 255);

// The day the shop's clock stands at.
QDate today() {
    // A fixed day, so entry dates, booking dates and the search's default range are the same on
    // every run.
    return TestShop::kToday;
}

// Dates are written to the tables as ISO strings; the windows show them as dd/MM/yyyy in the grid
// and dd-MM-yyyy in the search list.
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

}  // namespace

class TestBookingReturnWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Holds the scripted answers to the window's messages and records every message shown; logIn
    // also makes it the context's reporter.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<BookingReturnWindow> m_window;
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }
    Database& db() { return ctx().yearDb(); }

    // User 1 is the administrator and user 2 is not; CreatedUserID in the saved header shows which
    // user saved the entry.
    void logIn(bool admin) {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = admin ? 1 : 2;
        ctx().CurrentUserIsAdmin = admin;
    }

    // Replaces any window a test opened before, and waits until it is active so the first keys
    // reach its focus widget.
    BookingReturnWindow& window(const QString& form, bool admin = true) {
        logIn(admin);
        m_window = std::make_unique<BookingReturnWindow>(ctx(), m_dialogs, form);
        m_window->show();
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }

    // status: the item's Master.Status; bookingId/returnId as stored with it.
    void addItem(qint64 id, int code, const QString& status = QStringLiteral("Available"),
                 qint64 bookingId = 0, qint64 returnId = 0, bool photo = false,
                 bool photoFile = true) {
        // The Status, BookingID and ReturnID given here are what itemStatus later reads back;
        // IsPhoto_1 is set from photo alone.
        db().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status, "
                                 "BookingID, ReturnID, IsPhoto_1) "
                                 "VALUES (1, ?, 'Dress', ?, ?, ?, ?, ?, ?)"),
                  {id, code, QStringLiteral("Item %1").arg(code), status, bookingId, returnId,
                   photo ? 1 : 0});
        // With photo set and photoFile false, the flag is on but no file exists, which is what
        // makes the window report "Image Not Found.".
        if (photo && photoFile) {
            QImage picture(QSize(20, 30), QImage::Format_RGB32);
            picture.fill(Qt::darkRed);
            // Stored as <item id>_1.jpg in the photos folder that init points at the shop's
            // folder.
            QVERIFY(picture.save(ctx().PhotosFolder + QStringLiteral("/%1_1.jpg").arg(id), "JPG"));
        }
    }

    void addOrder(qint64 id, const QString& customer, const QString& mobile,
                  const QString& place = {}) {
        // The second mobile, address and PayMode are fixed; RefNo is the order's ID as text.
        db().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                                 "CustomerName, MobileNo_1, MobileNo_2, Address, Place, PayMode) "
                                 "VALUES (1, ?, ?, ?, ?, ?, '022 555', '12 MG Road', ?, 'Cash')"),
                  {id, QString::number(id), iso(today()), customer, mobile, place});
    }

    // An item row of an order in one of its states.
    struct Row {
        qint64 order;
        int slNo;
        qint64 item;
        qint64 rent;
        // Rent already paid; the row's Rent_Balance is stored as rent minus this, so rent 1500
        // with received 1000 leaves 500.
        qint64 received = 0;
        qint64 bookingId = 0;  // 1 or more: handed over by that Booking
        qint64 deposit = 0;
        qint64 returnId = 0;  // 1 or more: back with that Return
        // Charges and refund only mean something together with returnId.
        qint64 charges = 0;
        qint64 refund = 0;
        bool cancelled = false;
        QString measurement = {};
        QDate booking = {};  // the day it goes out; by default as many days ahead as its number
    };
    void addRow(const Row& r) {
        // With no date given, slNo 3 goes out three days from today and, per the insert below, is
        // due back two days later.
        const QDate booking = r.booking.isValid() ? r.booking : today().addDays(r.slNo);
        // Discount is always 0. IsBooked and IsReturned are 1 exactly when their IDs are above 0,
        // and each entry date is today or Null to match.
        db().exec(
            QStringLiteral(
                "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, SlNo, "
                "DressID, Measurments, Booking_Date, Return_Date, Rent_Demand, Rent_Discount, "
                "Rent_Received, Rent_Balance, IsCancelled, IsBooked, BookingID, "
                "Booking_EntryDate, Booking_Deposit, IsReturned, ReturnID, Return_EntryDate, "
                "Return_Charges, Return_Refund) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {r.order,
             iso(today()),
             r.slNo,
             r.item,
             r.measurement,
             iso(booking),
             iso(booking.addDays(2)),
             r.rent,
             r.received,
             r.rent - r.received,
             r.cancelled ? 1 : 0,
             r.bookingId > 0 ? 1 : 0,
             r.bookingId,
             r.bookingId > 0 ? QVariant(iso(today())) : QVariant(),
             r.deposit,
             r.returnId > 0 ? 1 : 0,
             r.returnId,
             r.returnId > 0 ? QVariant(iso(today())) : QVariant(),
             r.charges,
             r.refund});
    }

    void addBooking(qint64 id, qint64 order, qint64 deposit, const QString& person = {}) {
        db().exec(QStringLiteral("INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, "
                                 "OrderID, PayMode, DeliveryTo, Total_Deposit) "
                                 "VALUES (1, ?, ?, ?, 'Cash', ?, ?)"),
                  {id, iso(today()), order, person, deposit});
    }
    void addReturn(qint64 id, qint64 order, qint64 charges, qint64 refund) {
        db().exec(QStringLiteral("INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, "
                                 "OrderID, PayMode, ReturnBy, Total_Charges, Total_Refund) "
                                 "VALUES (1, ?, ?, ?, 'Card', 'Ravi', ?, ?)"),
                  {id, iso(today()), order, charges, refund});
    }

    // An item row's state: IsBooked, BookingID, Booking_EntryDate,
    // Booking_Deposit, IsReturned, ReturnID, Return_EntryDate, Return_Charges,
    // Return_Refund, joined by "|" (Null as empty).
    QString rowState(qint64 order, qint64 item) {
        // Selects the columns in the same order that handedOver, returned and ordered build their
        // strings.
        const RecordSet rs = db().query(
            QStringLiteral("SELECT IsBooked, BookingID, Booking_EntryDate, Booking_Deposit, "
                           "IsReturned, ReturnID, Return_EntryDate, Return_Charges, Return_Refund "
                           "FROM Dress_OBR_Details WHERE ParentID = ? AND DressID = ?"),
            {order, item});
        // "none" when the order has no row for that item, which then differs from every expected
        // state.
        if (rs.isEmpty()) return QStringLiteral("none");
        QStringList parts;
        for (const QVariant& v : rs.row(0)) parts << v.toString();
        return parts.join(QLatin1Char('|'));
    }
    // For example, handedOver(1, 2000) is "1|1|<today>|2000|0|0||0|0": booked by Booking 1 with a
    // deposit of 2000, and not back.
    static QString handedOver(qint64 booking, qint64 deposit) {
        return QStringLiteral("1|%1|%2|%3|0|0||0|0").arg(booking).arg(iso(today())).arg(deposit);
    }
    // Both entry dates are today, so %2 is used twice; a negative refund is written with its minus
    // sign.
    static QString returned(qint64 booking, qint64 deposit, qint64 ret, qint64 charges,
                            qint64 refund) {
        return QStringLiteral("1|%1|%2|%3|1|%4|%2|%5|%6")
            .arg(booking)
            .arg(iso(today()))
            .arg(deposit)
            .arg(ret)
            .arg(charges)
            .arg(refund);
    }
    // Neither handed over nor back: every flag and ID is 0 and both dates are Null.
    static QString ordered() { return QStringLiteral("0|0||0|0|0||0|0"); }

    // Master.Status, BookingID, ReturnID of an item.
    QString itemStatus(qint64 item) {
        const RecordSet rs = db().query(
            QStringLiteral("SELECT Status, BookingID, ReturnID FROM Master WHERE ID = ?"), {item});
        // For example "Booked 1 0" means handed over by Booking 1 and not back.
        return QStringLiteral("%1 %2 %3")
            .arg(rs.value(0, 0).toString())
            .arg(rs.value(0, 1).toLongLong())
            .arg(rs.value(0, 2).toLongLong());
    }

    // Returns the first column of the first row as an int, so it also reads single values such as
    // a Total_Deposit.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // The widget the operator's keys go to (the offscreen platform may leave
    // no window active after a message).
    QWidget* focus() {
        // After a message box the offscreen platform may leave no window active; the window is
        // activated again so the keys still reach it.
        if (!QApplication::activeWindow()) {
            m_window->activateWindow();
            (void)QTest::qWaitForWindowActive(m_window.get());
        }
        return QApplication::focusWidget();
    }
    void keys(const QString& text) {
        // One key at a time and through focus() each time, so the keys follow the focus when it
        // moves mid-text, and the totals are updated per key as a counter operator would see them.
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    void enter() { QTest::keyClick(focus(), Qt::Key_Return); }
    void space() { QTest::keyClick(focus(), Qt::Key_Space); }

    Grid* grid() { return m_window->sprDress(); }
    // Column first, then row, so comparisons use qMakePair(column, row).
    QPair<int, int> cell() { return {grid()->activeCol(), grid()->activeRow()}; }

    // All the totals labels in order; in a Booking the last two (charges and refund) are hidden
    // and left empty.
    QStringList totals() {
        QStringList out;
        for (int i = 0; i < BookingReturnWindow::kTotals; ++i)
            out << m_window->totalLabel(i)->text();
        return out;
    }

    // Return on the focused button, as the operator presses it, rather than a mouse click.
    void press(QPushButton* button) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    }

    // text() counts columns from 1 while isColumnHidden counts from 0, so column 1 here is the
    // hidden column 0 that holds the entry's ID; -1 means the entry is not listed.
    int listRowOf(qint64 id) {
        Grid* list = m_window->sprSearchList();
        for (int r = 1; r <= list->rowCount(); ++r)
            if (list->text(1, r) == QString::number(id)) return r;
        return -1;
    }

    // Enter on a row of the search list loads that entry into the window, which shownId then
    // reports.
    void show(qint64 id) {
        const int row = listRowOf(id);
        QVERIFY(row > 0);
        m_window->sprSearchList()->setFocus();
        m_window->sprSearchList()->setActiveCell(2, row);
        QTest::keyClick(m_window->sprSearchList(), Qt::Key_Return);
        QCOMPARE(m_window->shownId(), id);
    }

    // New, the order number and Enter.
    void newEntryFor(qint64 order) {
        // New must leave the focus in the order number box; the number and Enter then load the
        // order's pending items.
        press(m_window->cmdNewSave());
        QCOMPARE(focus(), m_window->txtOrderNo());
        keys(QString::number(order));
        enter();
    }

  private slots:
    // Runs once, before any test, so the tests never touch the user's real settings.
    void initTestCase() { test::isolateSettings(); }
    // Each test gets a new shop, a photos folder inside it and an empty script of answers.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().PhotosFolder = m_shop->folder() + QStringLiteral("/Photos");
        m_dialogs.clear();
    }
    void cleanup() {
        // A scripted answer left over means a message the test expected was never shown.
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        // An edit is cancelled first, since closing a window during an edit is refused
        // (closingDuringAnEditIsRefused).
        if (m_window && m_window->isEditing()) m_window->cmdEditCancel()->click();
        m_window.reset();
        if (m_main) {
            // Any child still in an edit is cancelled so that closeAllSubWindows can close it.
            for (ChildWindow* w : m_main->childWindows()) {
                if (auto* entry = qobject_cast<EntryWindow*>(w); entry && entry->isEditing())
                    entry->cmdEditCancel()->click();
            }
            m_main->mdiArea()->closeAllSubWindows();
            m_main->closeFromCode();
            m_main.reset();
        }
        m_shop.reset();
    }

    // The items go out from the keyboard alone: the order number, Enter,
    // Space on the items that go, their deposits, the person, Save.
    void aBookingIsEnteredFromTheKeyboard() {
        addItem(1, 11, QStringLiteral("Available"), 0, 0, true);
        // Its photo flag is set but the file is not written, so loading the order reports the
        // missing image once.
        addItem(2, 12, QStringLiteral("Available"), 0, 0, true, false);  // its photo is missing
        addItem(3, 13);
        addOrder(5, QStringLiteral("Anita Sharma"), QStringLiteral("98765"),
                 QStringLiteral("Pune"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1500,
                .received = 1000,
                .measurement = QStringLiteral("Chest 36")});
        // Fully paid, so its balance is 0; it is never ticked and stays ordered.
        addRow({.order = 5, .slNo = 2, .item = 2, .rent = 800, .received = 800});
        addRow({.order = 5, .slNo = 3, .item = 3, .rent = 400});
        BookingReturnWindow& w = window(kBooking);
        QCOMPARE(w.windowTitle(), kBooking);
        QCOMPARE(w.objectName(), QStringLiteral("frmDress_Booking"));
        QVERIFY(!w.isReturnMode());
        QCOMPARE(w.lblEntryDateCaption()->text(), QStringLiteral("Booking Date"));
        QCOMPARE(w.lblPersonCaption()->text(), QStringLiteral("Delivery To"));
        QCOMPARE(w.txtPerson()->maxLength(), 98);
        // Hidden columns are counted from 0, hence the -1; a Booking hides the item ID, charges
        // and refund and shows the measurement.
        QVERIFY(grid()->isColumnHidden(ItemID - 1) && grid()->isColumnHidden(Charges - 1) &&
                grid()->isColumnHidden(Refund - 1) && !grid()->isColumnHidden(Measurement - 1));
        // Totals 5 and 6 are the charges and refund, which only a Return shows.
        for (int i : {5, 6})
            QVERIFY(!w.totalLabel(i)->isVisible() && !w.totalCaption(i)->isVisible());
        QCOMPARE(w.totalCaption(2)->text(), QStringLiteral(" Received"));

        // New numbers the entry 1, the first Booking, and takes UPI as the pay mode, not the
        // order's Cash.
        press(w.cmdNewSave());
        QVERIFY(w.isEditing());
        QCOMPARE(w.lblID()->text(), QStringLiteral("1"));
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("UPI"));
        QCOMPARE(focus(), w.txtOrderNo());
        keys(QStringLiteral("5"));
        // Scripted before Enter, because loading the order is what shows the message for item 2's
        // missing photo.
        m_dialogs.failure(QStringLiteral("Image Not Found."));
        enter();
        QCOMPARE(w.lblCustomerName()->text(), QStringLiteral("Anita Sharma"));
        QCOMPARE(w.lblMobileNo_1()->text(), QStringLiteral("98765"));
        QCOMPARE(w.lblMobileNo_2()->text(), QStringLiteral("022 555"));
        QCOMPARE(w.lblAddress()->text(), QStringLiteral("12 MG Road"));
        QCOMPARE(w.lblPlace()->text(), QStringLiteral("Pune"));
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(grid()->text(Code, 1), QStringLiteral("11"));
        // Rent 1500 minus 1000 received leaves a balance of 500.
        QCOMPARE(grid()->text(Balance, 1), QStringLiteral("500"));
        QCOMPARE(grid()->text(Measurement, 1), QStringLiteral("Chest 36"));
        // Slot 1 gives a booking day one day ahead, shown dd/MM/yyyy.
        QCOMPARE(grid()->text(BookingDate, 1),
                 today().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(grid()->cellKind(Pic, 1), CellKind::Picture);
        QVERIFY(grid()->picturePath(Pic, 2).isEmpty());
        QCOMPARE(grid()->rowItemData(1), 1);
        QCOMPARE(grid()->rowItemData(3), 0);
        // Row 1 has money received, so its rent is magenta while its code keeps the default
        // colour.
        QCOMPARE(grid()->foreColor(Rent, 1), kMagenta);
        QCOMPARE(grid()->foreColor(Code, 1), QColor());
        for (int r = 1; r <= 3; ++r) QCOMPARE(grid()->text(Select, r), QStringLiteral("0"));
        // Nothing ticked yet, so every total is blank rather than 0.
        QVERIFY(totals().join(QString()).isEmpty());
        // Straight to the first item's Select.
        QCOMPARE(focus(), grid());
        QCOMPARE(cell(), qMakePair(int(Select), 1));

        space();
        QCOMPARE(grid()->text(Select, 1), QStringLiteral("1"));
        // Only row 1 counts: rent 1500, discount 0, received 1000, balance 500, deposit 0.
        QCOMPARE(totals().mid(0, 5),
                 (QStringList{QStringLiteral("1500"), QStringLiteral("0"), QStringLiteral("1000"),
                              QStringLiteral("500"), QStringLiteral("0")}));
        // Enter on a ticked Select moves into its Deposit cell, already editing.
        enter();
        QCOMPARE(cell(), qMakePair(int(Deposit), 1));
        QVERIFY(grid()->isEditing());
        keys(QStringLiteral("2000"));
        QCOMPARE(totals().at(4), QStringLiteral("2000"));  // with every key
        enter();
        QCOMPARE(cell(), qMakePair(int(Select), 2));
        // Enter on an unticked Select moves straight to the next row's Select, skipping the
        // deposit.
        enter();  // not going: on past its deposit
        QCOMPARE(cell(), qMakePair(int(Select), 3));
        space();
        enter();
        QCOMPARE(cell(), qMakePair(int(Deposit), 3));
        keys(QStringLiteral("300"));
        // Enter on the last row's deposit leaves the grid for the person's box.
        enter();
        QCOMPARE(focus(), w.txtPerson());
        QCOMPARE(grid()->text(Deposit, 3), QStringLiteral("300"));
        // Rows 1 and 3: rent 1500 + 400 = 1900, received 1000 + 0, balance 500 + 400 = 900,
        // deposit 2000 + 300 = 2300.
        QCOMPARE(totals().mid(0, 5),
                 (QStringList{QStringLiteral("1900"), QStringLiteral("0"), QStringLiteral("1000"),
                              QStringLiteral("900"), QStringLiteral("2300")}));
        keys(QStringLiteral("Anita"));
        enter();
        // Enter in the person's box goes on to Save, and Enter there asks before saving.
        QCOMPARE(focus(), w.cmdNewSave());
        m_dialogs.yes();
        enter();
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Save Dress Booking Details?"));
        QVERIFY(!w.isEditing());
        // After the save the window is emptied: no rows and no entry number.
        QCOMPARE(grid()->rowCount(), 0);
        QVERIFY(w.lblID()->text().isEmpty());

        const RecordSet header = db().query(
            QStringLiteral("SELECT ID, EntryDate, OrderID, PayMode, DeliveryTo, Total_Deposit, "
                           "CreatedUserID FROM Dress_Booking"));
        QCOMPARE(header.recordCount(), 1);
        // The header stores the pay mode chosen in the window (UPI), the total deposit 2300 and
        // the administrator's ID 1.
        QCOMPARE(header.row(0), (QVector<QVariant>{1, iso(today()), 5, QStringLiteral("UPI"),
                                                   QStringLiteral("Anita"), 2300, 1}));
        // Only the ticked rows are handed over, each with its own deposit; item 2 stays ordered
        // and Available in Master.
        QCOMPARE(rowState(5, 1), handedOver(1, 2000));
        QCOMPARE(rowState(5, 2), ordered());
        QCOMPARE(rowState(5, 3), handedOver(1, 300));
        QCOMPARE(itemStatus(1), QStringLiteral("Booked 1 0"));
        QCOMPARE(itemStatus(2), QStringLiteral("Available 0 0"));
        QCOMPARE(itemStatus(3), QStringLiteral("Booked 1 0"));

        // Listed, and shown again as saved.
        QCOMPARE(w.sprSearchList()->rowCount(), 1);
        QCOMPARE(w.sprSearchList()->text(2, 1), QStringLiteral("5"));
        // The search list shows the entry date as dd-MM-yyyy.
        QCOMPARE(w.sprSearchList()->text(3, 1), today().toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(w.sprSearchList()->text(4, 1), QStringLiteral("Anita Sharma"));
        QCOMPARE(w.sprSearchList()->text(5, 1), QStringLiteral("98765"));
        show(1);
        // Shown again, the Booking holds only its two handed-over rows, item 13 second.
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->text(Code, 2), QStringLiteral("13"));
        QCOMPARE(grid()->text(Deposit, 2), QStringLiteral("300"));
        QCOMPARE(w.txtPerson()->text(), QStringLiteral("Anita"));
        QCOMPARE(w.txtOrderNo()->text(), QStringLiteral("5"));
        QCOMPARE(totals().at(4), QStringLiteral("2300"));
        QVERIFY(w.cmdEditCancel()->isEnabled() && w.cmdDelete()->isEnabled());
        // A saved entry shown is locked except for the picture column.
        QVERIFY(grid()->isLocked(Select, 1) && !grid()->isLocked(Pic, 1));
    }

    // The handed-over items come back from the keyboard alone; the refund
    // follows the charges as they are typed and may be negative.
    void aReturnIsEnteredFromTheKeyboard() {
        // Items 1 and 2 are out with Booking 1; item 3 was never handed over.
        addItem(1, 11, QStringLiteral("Booked"), 1);
        addItem(2, 12, QStringLiteral("Booked"), 1);
        addItem(3, 13);
        addOrder(5, QStringLiteral("Anita Sharma"), QStringLiteral("98765"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1500,
                .received = 1000,
                .bookingId = 1,
                .deposit = 2000});
        addRow({.order = 5,
                .slNo = 2,
                .item = 2,
                .rent = 800,
                .received = 800,
                .bookingId = 1,
                .deposit = 1000});
        addRow({.order = 5, .slNo = 3, .item = 3, .rent = 400});  // never went out
        addBooking(1, 5, 3000);
        BookingReturnWindow& w = window(kReturn);
        QVERIFY(w.isReturnMode());
        QCOMPARE(w.windowTitle(), kReturn);
        QCOMPARE(w.objectName(), QStringLiteral("frmDress_Booking"));
        QCOMPARE(w.lblEntryDateCaption()->text(), QStringLiteral("Return Date"));
        QCOMPARE(w.lblPersonCaption()->text(), QStringLiteral("Return By"));
        QVERIFY(!grid()->isColumnHidden(Charges - 1) && !grid()->isColumnHidden(Refund - 1) &&
                grid()->isColumnHidden(Measurement - 1));
        for (int i : {5, 6}) QVERIFY(w.totalLabel(i)->isVisible());

        newEntryFor(5);
        // Only the two handed-over rows are offered; item 13 is left out.
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->foreColor(Deposit, 1), kMagenta);  // carried over from the Booking
        // The carried-over deposit is static text and cannot be typed over in a Return.
        QCOMPARE(grid()->cellKind(Deposit, 1), CellKind::StaticText);
        QCOMPARE(cell(), qMakePair(int(Select), 1));
        space();
        // deposit 2000 - balance 500 - charges 0, at once.
        QCOMPARE(grid()->text(Refund, 1), QStringLiteral("1500"));
        // Seven totals for row 1: rent 1500, discount 0, received 1000, balance 500, deposit 2000,
        // charges 0, refund 1500.
        QCOMPARE(totals(),
                 (QStringList{QStringLiteral("1500"), QStringLiteral("0"), QStringLiteral("1000"),
                              QStringLiteral("500"), QStringLiteral("2000"), QStringLiteral("0"),
                              QStringLiteral("1500")}));
        enter();
        QCOMPARE(cell(), qMakePair(int(Charges), 1));
        keys(QStringLiteral("200"));
        // 2000 deposit - 500 balance - 200 charges = 1300, recomputed as the keys are typed.
        QCOMPARE(grid()->text(Refund, 1), QStringLiteral("1300"));
        QCOMPARE(totals().mid(5), (QStringList{QStringLiteral("200"), QStringLiteral("1300")}));
        enter();
        QCOMPARE(cell(), qMakePair(int(Select), 2));
        space();
        // Item 2 is fully paid, so its refund is its whole deposit: 1000 - 0 - 0.
        QCOMPARE(grid()->text(Refund, 2), QStringLiteral("1000"));
        enter();
        keys(QStringLiteral("1500"));
        // 1000 - 0 - 1500 = -500: the charges exceed the deposit and the refund goes negative.
        QCOMPARE(grid()->text(Refund, 2), QStringLiteral("-500"));
        // Both rows: rent 2300, received 1800, balance 500, deposit 3000, charges 1700, refund
        // 1300 + (-500) = 800.
        QCOMPARE(totals(),
                 (QStringList{QStringLiteral("2300"), QStringLiteral("0"), QStringLiteral("1800"),
                              QStringLiteral("500"), QStringLiteral("3000"), QStringLiteral("1700"),
                              QStringLiteral("800")}));
        enter();
        QCOMPARE(focus(), w.txtPerson());

        // Unticking takes the row out of all seven totals; its refund stays shown.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->cellRect(Select, 2).center());
        QCOMPARE(totals(),
                 (QStringList{QStringLiteral("1500"), QStringLiteral("0"), QStringLiteral("1000"),
                              QStringLiteral("500"), QStringLiteral("2000"), QStringLiteral("200"),
                              QStringLiteral("1300")}));
        QCOMPARE(grid()->text(Refund, 2), QStringLiteral("-500"));
        // Ticking it again puts its -500 back, so the refund total returns to 800.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->cellRect(Select, 2).center());
        QCOMPARE(totals().last(), QStringLiteral("800"));

        // The mouse click left the focus in the grid, so it is put back in the person's box before
        // typing.
        w.txtPerson()->setFocus();
        keys(QStringLiteral("Ravi"));
        enter();
        m_dialogs.yes();
        enter();
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Save Dress Return Details?")});
        QVERIFY(!w.isEditing());

        // The balance collected is the whole order's, the item never out included.
        const RecordSet header = db().query(
            QStringLiteral("SELECT ID, EntryDate, OrderID, PayMode, ReturnBy, Total_Charges, "
                           "Total_Refund, Total_Balance_Collected FROM Dress_Return"));
        QCOMPARE(header.recordCount(), 1);
        // Balance collected is 900: item 1's 500 plus item 3's 400, with item 2 fully paid.
        QCOMPARE(header.row(0), (QVector<QVariant>{1, iso(today()), 5, QStringLiteral("UPI"),
                                                   QStringLiteral("Ravi"), 1700, 800, 900}));
        QCOMPARE(rowState(5, 1), returned(1, 2000, 1, 200, 1300));
        QCOMPARE(rowState(5, 2), returned(1, 1000, 1, 1500, -500));
        QCOMPARE(rowState(5, 3), ordered());
        // The returned items are Returned in Master with Booking 1 and Return 1; item 3 is
        // untouched.
        QCOMPARE(itemStatus(1), QStringLiteral("Returned 1 1"));
        QCOMPARE(itemStatus(2), QStringLiteral("Returned 1 1"));
        QCOMPARE(itemStatus(3), QStringLiteral("Available 0 0"));

        show(1);
        // Shown again, the negative refund and the charges read back as they were saved.
        QCOMPARE(grid()->text(Charges, 2), QStringLiteral("1500"));
        QCOMPARE(grid()->text(Refund, 2), QStringLiteral("-500"));
        QCOMPARE(totals().mid(5), (QStringList{QStringLiteral("1700"), QStringLiteral("800")}));
        QCOMPARE(w.txtPerson()->text(), QStringLiteral("Ravi"));
    }

    void anOrderWithNothingPendingIsRefused_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QString>("message");
        // Order 6's only item is out, 99 does not exist, order 5's item was never out, and order
        // 7's item is back.
        QTest::newRow("booking: every item out")
            << kBooking << qint64(6) << QStringLiteral("No Pending Booking.");
        QTest::newRow("booking: no such order")
            << kBooking << qint64(99) << QStringLiteral("No Pending Booking.");
        QTest::newRow("return: nothing out")
            << kReturn << qint64(5) << QStringLiteral("No Pending Return.");
        QTest::newRow("return: everything back")
            << kReturn << qint64(7) << QStringLiteral("No Pending Return.");
    }
    // The message, and the operator stays in the box for another number.
    void anOrderWithNothingPendingIsRefused() {
        QFETCH(QString, form);
        QFETCH(qint64, order);
        QFETCH(QString, message);
        // Three items, codes 11 to 13, one for each of orders 5, 6 and 7.
        for (int i = 1; i <= 3; ++i) addItem(i, 10 + i);
        addOrder(5, QStringLiteral("Nothing Out"), QStringLiteral("1"));
        addRow({.order = 5, .slNo = 1, .item = 1, .rent = 100});
        addOrder(6, QStringLiteral("All Out"), QStringLiteral("2"));
        addRow({.order = 6, .slNo = 1, .item = 2, .rent = 100, .bookingId = 1});
        addOrder(7, QStringLiteral("All Back"), QStringLiteral("3"));
        addRow({.order = 7, .slNo = 1, .item = 3, .rent = 100, .bookingId = 2, .returnId = 1});
        BookingReturnWindow& w = window(form);
        m_dialogs.failure(message);
        // The message is scripted before the order number is entered, because Enter is what shows
        // it.
        newEntryFor(order);
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        // The refusal keeps the edit open and loads nothing, so another number can be typed at
        // once.
        QVERIFY(w.isEditing());
        QCOMPARE(focus(), w.txtOrderNo());
        QCOMPARE(grid()->rowCount(), 0);
        QVERIFY(w.lblCustomerName()->text().isEmpty());
    }

    // Typing another order number takes away the order shown.
    void typingAnotherOrderNumberClearsTheShownOrder() {
        addItem(1, 11);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5, .slNo = 1, .item = 1, .rent = 100});
        BookingReturnWindow& w = window(kBooking);
        newEntryFor(5);
        space();
        // Ticking the single row brings its rent of 100 into the first total.
        QCOMPARE(totals().first(), QStringLiteral("100"));
        w.txtOrderNo()->setFocus();
        QCoreApplication::processEvents();  // moving in selects the number
        keys(QStringLiteral("6"));
        QCOMPARE(w.txtOrderNo()->text(), QStringLiteral("6"));
        QVERIFY(w.lblCustomerName()->text().isEmpty());
        QCOMPARE(grid()->rowCount(), 0);
        QVERIFY(totals().join(QString()).isEmpty());
        QCOMPARE(w.lblID()->text(), QStringLiteral("1"));  // the entry's own number stays
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("UPI"));
        // Back to 5: its items again, unticked.
        QTest::keyClick(focus(), Qt::Key_Backspace);
        keys(QStringLiteral("5"));
        enter();
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(grid()->text(Select, 1), QStringLiteral("0"));
    }

    void refusedChecksMoveTheFocus_data() {
        QTest::addColumn<qint64>("order");  // 0: none loaded
        QTest::addColumn<int>("tick");      // the row ticked, 0 for none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");  // a field's name; empty: the grid cell below
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // Save with no order loaded: the customer name check fails first and the focus goes to the
        // order number box.
        QTest::newRow("no order") << qint64(0) << 0
                                  << QStringLiteral("Customer Name should not be empty.")
                                  << QStringLiteral("txtOrderNo") << 0 << 0;
        // Order 8 has only a cancelled row, so there is nothing to tick.
        QTest::newRow("only cancelled items")
            << qint64(8) << 0 << QStringLiteral("Select any one Dress.")
            << QStringLiteral("sprDress") << 0 << 0;
        // Nothing ticked: the focus goes to row 1's Select.
        QTest::newRow("nothing ticked")
            << qint64(5) << 0 << QStringLiteral("Minimum One Dress should be Selected.")
            << QString() << 1 << int(Select);
        // Item 2 is still out with order 6 under Booking 7, so ticking it on order 5 is refused
        // with the focus on its code.
        QTest::newRow("out with another customer")
            << qint64(5) << 2 << QStringLiteral("Dress already Delivered, but not Returned.")
            << QString() << 2 << int(Code);
    }
    void refusedChecksMoveTheFocus() {
        QFETCH(qint64, order);
        QFETCH(int, tick);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, col);
        addItem(1, 11);
        // Handed over by Booking 7 of order 6, and ordered again on order 5
        // for the days after it is due back.
        addItem(2, 12, QStringLiteral("Booked"), 7);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5, .slNo = 1, .item = 1, .rent = 100});
        addRow({.order = 5, .slNo = 2, .item = 2, .rent = 100, .booking = today().addDays(5)});
        addOrder(6, QStringLiteral("Kiran"), QStringLiteral("2"));
        addRow({.order = 6, .slNo = 1, .item = 2, .rent = 100, .bookingId = 7});
        addBooking(7, 6, 0);
        addOrder(8, QStringLiteral("Cancelled All"), QStringLiteral("3"));
        addRow({.order = 8, .slNo = 1, .item = 1, .rent = 100, .cancelled = true});
        BookingReturnWindow& w = window(kBooking);
        // Order 0 stands for the "no order" row: New only, with no number entered.
        if (order > 0) {
            newEntryFor(order);
        } else {
            press(w.cmdNewSave());
        }
        if (tick > 0) {
            grid()->setActiveCell(Select, tick);
            space();
        }
        m_dialogs.failure(message);
        // Save clicked with the mouse, so the checks run without the keyboard path.
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        QVERIFY(w.isEditing());
        if (field.isEmpty()) {
            QCOMPARE(focus(), grid());
            QCOMPARE(cell(), qMakePair(col, row));
        } else {
            QCOMPARE(focus()->objectName(), field);
        }
        // Only Booking 7 from the setup exists; nothing was saved, and item 2's row and Master
        // state are unchanged.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Booking")), 1);
        QCOMPARE(rowState(5, 2), ordered());
        QCOMPARE(itemStatus(2), QStringLiteral("Booked 7 0"));
    }

    // Edit reads the Booking again: an item that has come back since is red,
    // ticked and locked, and the save leaves it as it is; an unticked item
    // goes back to ordered, and the order's other items can be added.
    void editingABookingKeepsItsReturnedItems() {
        addItem(1, 11, QStringLiteral("Booked"), 1);
        addItem(2, 12, QStringLiteral("Booked"), 1);
        addItem(3, 13);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1000,
                .received = 500,
                .bookingId = 1,
                .deposit = 2000});
        addRow({.order = 5, .slNo = 2, .item = 2, .rent = 800, .bookingId = 1, .deposit = 1000});
        addRow({.order = 5, .slNo = 3, .item = 3, .rent = 400});
        addBooking(1, 5, 3000, QStringLiteral("Meera"));
        BookingReturnWindow& w = window(kBooking);
        show(1);
        // Shown before the item comes back, so no row is red yet.
        QCOMPARE(grid()->foreColor(Code, 1), QColor());
        // Item 1 comes back meanwhile.
        db().exec(QStringLiteral("UPDATE Dress_OBR_Details SET IsReturned = 1, ReturnID = 4, "
                                 "Return_EntryDate = ?, Return_Charges = 50, Return_Refund = 1450 "
                                 "WHERE DressID = 1"),
                  {iso(today())});
        db().exec(
            QStringLiteral("UPDATE Master SET Status = 'Returned', ReturnID = 4 WHERE ID = 1"));
        const QString back = returned(1, 2000, 4, 50, 1450);
        QCOMPARE(rowState(5, 1), back);

        // Edit reads the Booking from the database again, so the return made after it was shown is
        // seen now.
        press(w.cmdEditCancel());
        QVERIFY(w.isEditing());
        // The order cannot be changed while editing a saved entry.
        QVERIFY(!w.txtOrderNo()->isEnabled());
        QCOMPARE(grid()->rowCount(), 3);  // the order's pending item below
        QCOMPARE(grid()->text(Code, 3), QStringLiteral("13"));
        QCOMPARE(grid()->text(Select, 3), QStringLiteral("0"));
        // The cursor starts on the added pending row's code, below the Booking's own rows.
        QCOMPARE(cell(), qMakePair(int(Code), 3));
        QCOMPARE(grid()->foreColor(Code, 1), kRed);
        QCOMPARE(grid()->foreColor(Rent, 1), kRed);
        QCOMPARE(grid()->text(Select, 1), QStringLiteral("1"));
        // A row already back is ticked and locked, so neither it nor its deposit can be changed in
        // this edit.
        QVERIFY(grid()->isLocked(Select, 1) && grid()->isLocked(Deposit, 1));
        QVERIFY(!grid()->isLocked(Select, 2));
        // The locked row takes neither Space nor typing, and the path passes it by.
        grid()->setActiveCell(Select, 1);
        space();
        QCOMPARE(grid()->text(Select, 1), QStringLiteral("1"));
        grid()->setActiveCell(Deposit, 1);
        keys(QStringLiteral("9"));
        // The typed 9 is ignored: the locked deposit keeps 2000.
        QCOMPARE(grid()->text(Deposit, 1), QStringLiteral("2000"));

        grid()->setActiveCell(Select, 2);
        space();  // item 2 stays
        grid()->setActiveCell(Select, 3);
        space();
        enter();
        keys(QStringLiteral("700"));
        enter();
        QCOMPARE(focus(), w.txtPerson());
        // The returned row still counts: 2000 + 700 = 2700; item 2's 1000 is gone since it was
        // unticked.
        QCOMPARE(totals().at(4), QStringLiteral("2700"));
        // Selects the old name so the typing replaces it instead of adding to it.
        w.txtPerson()->selectAll();
        keys(QStringLiteral("Meera K"));
        m_dialogs.yes();
        press(w.cmdNewSave());
        QVERIFY(!w.isEditing());

        // The returned row is saved as it stood, with its Return 4 figures kept.
        QCOMPARE(rowState(5, 1), back);
        QCOMPARE(itemStatus(1), QStringLiteral("Returned 1 4"));
        QCOMPARE(rowState(5, 2), ordered());
        QCOMPARE(itemStatus(2), QStringLiteral("Available 0 0"));
        QCOMPARE(rowState(5, 3), handedOver(1, 700));
        QCOMPARE(itemStatus(3), QStringLiteral("Booked 1 0"));
        // The header's total deposit follows the rows: 2700.
        QCOMPARE(count(QStringLiteral("SELECT Total_Deposit FROM Dress_Booking WHERE ID = 1")),
                 2700);
        QCOMPARE(db().scalar(QStringLiteral("SELECT DeliveryTo FROM Dress_Booking")).toString(),
                 QStringLiteral("Meera K"));
        // Still listed, in the same place, after the edit.
        QCOMPARE(listRowOf(1), 1);  // still listed, in place
    }

    // Unticking an item of a Return gives it back to the customer's hands.
    void editingAReturnGivesAnUntickedItemBack() {
        // Both items are back with Return 1 after going out with Booking 1.
        addItem(1, 11, QStringLiteral("Returned"), 1, 1);
        addItem(2, 12, QStringLiteral("Returned"), 1, 1);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1000,
                .received = 500,
                .bookingId = 1,
                .deposit = 2000,
                .returnId = 1,
                .charges = 100,
                .refund = 1400});
        addRow({.order = 5,
                .slNo = 2,
                .item = 2,
                .rent = 800,
                .received = 800,
                .bookingId = 1,
                .deposit = 1000,
                .returnId = 1,
                .refund = 1000});
        addBooking(1, 5, 3000);
        // The Return's totals, charges 100 and refund 1400 + 1000 = 2400, match its rows.
        addReturn(1, 5, 100, 2400);
        BookingReturnWindow& w = window(kReturn);
        show(1);
        QCOMPARE(totals().mid(5), (QStringList{QStringLiteral("100"), QStringLiteral("2400")}));
        press(w.cmdEditCancel());
        // Only the Return's own rows; no other item of the order is out.
        QCOMPARE(grid()->rowCount(), 2);  // nothing else out
        grid()->setActiveCell(Select, 2);
        space();
        // Unticking item 2 removes its refund of 1000: 2400 becomes 1400.
        QCOMPARE(totals().mid(5), (QStringList{QStringLiteral("100"), QStringLiteral("1400")}));
        grid()->setActiveCell(Select, 1);
        // Enter on a ticked Select moves to its Charges cell.
        enter();
        QCOMPARE(cell(), qMakePair(int(Charges), 1));
        keys(QStringLiteral("300"));
        // 2000 deposit - 500 balance - 300 charges = 1200.
        QCOMPARE(grid()->text(Refund, 1), QStringLiteral("1200"));
        m_dialogs.yes();
        press(w.cmdNewSave());
        QVERIFY(!w.isEditing());
        QCOMPARE(rowState(5, 1), returned(1, 2000, 1, 300, 1200));
        // Unticked, item 2 is handed over again with Booking 1's deposit and is Booked in Master
        // with no Return.
        QCOMPARE(rowState(5, 2), handedOver(1, 1000));
        QCOMPARE(itemStatus(1), QStringLiteral("Returned 1 1"));
        QCOMPARE(itemStatus(2), QStringLiteral("Booked 1 0"));
        const RecordSet header =
            db().query(QStringLiteral("SELECT Total_Charges, Total_Refund FROM Dress_Return"));
        // The header's totals are rewritten from the rows still in the Return.
        QCOMPARE(header.row(0), (QVector<QVariant>{300, 1200}));
    }

    // Any item of the order back blocks the delete of a Booking.
    void aBookingOfAnOrderWithAnItemBackIsNotDeleted() {
        addItem(1, 11, QStringLiteral("Booked"), 1);
        // Item 2 went out with Booking 2 and is back; that alone blocks deleting Booking 1 of the
        // same order.
        addItem(2, 12, QStringLiteral("Returned"), 2, 1);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5, .slNo = 1, .item = 1, .rent = 100, .bookingId = 1, .deposit = 500});
        addRow({.order = 5,
                .slNo = 2,
                .item = 2,
                .rent = 100,
                .bookingId = 2,
                .deposit = 500,
                .returnId = 1,
                .refund = 500});
        addBooking(1, 5, 500);
        addBooking(2, 5, 500);
        BookingReturnWindow& w = window(kBooking);
        show(1);
        m_dialogs.failure(QStringLiteral("Booking already Returned, So NO DELETE."));
        press(w.cmdDelete());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Dress_Booking")), 2);
        QCOMPARE(rowState(5, 1), handedOver(1, 500));
        // The refusal keeps Booking 1 shown.
        QCOMPARE(w.shownId(), qint64(1));
    }

    void deleteAsksTwiceAndGivesTheItemsBack_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("itemAfter");
        QTest::addColumn<QString>("statusAfter");
        QTest::newRow("booking") << kBooking << ordered() << QStringLiteral("Available 0 0");
        QTest::newRow("return") << kReturn << handedOver(1, 2000) << QStringLiteral("Booked 1 0");
    }
    void deleteAsksTwiceAndGivesTheItemsBack() {
        QFETCH(QString, form);
        QFETCH(QString, itemAfter);
        QFETCH(QString, statusAfter);
        // Which form is under test decides the item's state, the table checked and what the delete
        // undoes.
        const bool returns = form == kReturn;
        addItem(1, 11, returns ? QStringLiteral("Returned") : QStringLiteral("Booked"), 1,
                returns ? 1 : 0);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1000,
                .received = 500,
                .bookingId = 1,
                .deposit = 2000,
                .returnId = returns ? 1 : 0,
                .refund = returns ? 1500 : 0});
        addBooking(1, 5, 2000);
        if (returns) addReturn(1, 5, 0, 1500);
        const QString table =
            returns ? QStringLiteral("Dress_Return") : QStringLiteral("Dress_Booking");
        BookingReturnWindow& w = window(form);
        show(1);
        // The first attempt is answered yes then no, so nothing may be deleted; both questions
        // default to No.
        m_dialogs.yes().no();
        press(w.cmdDelete());
        QCOMPARE(m_dialogs.texts(),
                 (QStringList{QStringLiteral("Delete Booking?"), QStringLiteral("Are you sure?")}));
        QVERIFY(m_dialogs.shown.at(0).noByDefault && m_dialogs.shown.at(1).noByDefault);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ") + table), 1);
        // Two yeses delete the header; a Booking's items go back to ordered and Available, a
        // Return's back to handed over and Booked.
        m_dialogs.yes().yes();
        press(w.cmdDelete());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ") + table), 0);
        QCOMPARE(rowState(5, 1), itemAfter);
        QCOMPARE(itemStatus(1), statusAfter);
        // Afterwards the entry is off the list, nothing is shown, and Edit and Delete are
        // disabled.
        QCOMPARE(listRowOf(1), -1);
        QCOMPARE(w.shownId(), qint64(0));
        QVERIFY(!w.cmdDelete()->isEnabled() && !w.cmdEditCancel()->isEnabled());
    }

    void aNonAdministratorAddsButDoesNotChange() {
        addItem(1, 11);
        addItem(2, 12, QStringLiteral("Booked"), 1);
        addOrder(5, QStringLiteral("Meera"), QStringLiteral("1"));
        addRow({.order = 5, .slNo = 1, .item = 1, .rent = 100});
        addRow({.order = 5, .slNo = 2, .item = 2, .rent = 100, .bookingId = 1});
        addBooking(1, 5, 0);
        // Logged in as user 2, who is not an administrator.
        BookingReturnWindow& w = window(kBooking, false);
        show(1);
        // A saved entry cannot be changed or deleted by a non-administrator.
        QVERIFY(!w.cmdEditCancel()->isEnabled());
        QVERIFY(!w.cmdDelete()->isEnabled());
        newEntryFor(5);
        // A new entry is still allowed, numbered after the existing Booking 1.
        QCOMPARE(w.lblID()->text(), QStringLiteral("2"));
        space();
        enter();
        keys(QStringLiteral("250"));
        // Enter after the deposit goes to the person's box, since item 2 is already out and is not
        // offered; the next Enter goes to Save.
        enter();
        enter();
        m_dialogs.yes();
        enter();
        QVERIFY(!w.isEditing());
        // CreatedUserID records the non-administrator, user 2.
        QCOMPARE(count(QStringLiteral("SELECT CreatedUserID FROM Dress_Booking WHERE ID = 2")), 2);
        QCOMPARE(rowState(5, 1), handedOver(2, 250));
    }

    // By entry date, and by order number or the beginning of a name, a mobile
    // number or a place; a changed search empties the list and the entry.
    void searchByOrderOrCustomer() {
        addOrder(5, QStringLiteral("Ravi Kumar"), QStringLiteral("9000"));
        addOrder(6, QStringLiteral("Kumar Ravi"), QStringLiteral("9100"), QStringLiteral("Ravet"));
        addOrder(7, QStringLiteral("Asha"), QStringLiteral("9200"));
        addBooking(1, 5, 0);
        addBooking(2, 6, 0);
        addBooking(3, 7, 0);
        // Booking 3 is moved ten days back, out of the default today-to-today range.
        db().exec(QStringLiteral("UPDATE Dress_Booking SET EntryDate = ? WHERE ID = 3"),
                  {iso(today().addDays(-10))});
        BookingReturnWindow& w = window(kBooking);
        QCOMPARE(w.dtpSearchFromDate()->date(), today());
        QCOMPARE(w.dtpSearchToDate()->date(), today());
        QCOMPARE(w.sprSearchList()->rowCount(), 2);
        // Column 0, the entry's ID, is hidden.
        QVERIFY(w.sprSearchList()->isColumnHidden(0));
        show(1);

        w.txtSearch_Name()->setFocus();
        // Typing a search empties the list and the shown entry at once; Enter runs the search.
        keys(QStringLiteral("Rav"));
        QCOMPARE(w.sprSearchList()->rowCount(), 0);
        QCOMPARE(w.shownId(), qint64(0));
        QCOMPARE(grid()->rowCount(), 0);
        enter();
        // "Rav" matches order 5 by the start of its name and order 6 by its place Ravet, since
        // "Kumar Ravi" does not begin with it.
        QCOMPARE(w.sprSearchList()->rowCount(), 2);  // a name and a place
        w.txtSearch_Name()->selectAll();
        // A number matches the order number.
        keys(QStringLiteral("6"));
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprSearchList()->rowCount(), 1);
        QCOMPARE(w.sprSearchList()->text(2, 1), QStringLiteral("6"));

        w.txtSearch_Name()->clear();
        // Changing a date empties the list until the search is run again.
        w.dtpSearchFromDate()->setDate(today().addDays(-30));
        QCOMPARE(w.sprSearchList()->rowCount(), 0);
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprSearchList()->rowCount(), 3);
        // Booking 3, ten days back, comes first.
        QCOMPARE(w.sprSearchList()->text(2, 1), QStringLiteral("7"));  // by date
        // A range starting tomorrow holds no Booking.
        w.dtpSearchFromDate()->setDate(today().addDays(1));
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprSearchList()->rowCount(), 0);
    }

    // A Booking window and a Return window: one editing does not keep the
    // operator out of the other, but does keep them out of other windows.
    void bookingAndReturnWindowsSideBySide() {
        logIn(true);
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        m_main->resize(1366, 740);
        for (const QString& form : {kBooking, kReturn}) {
            // Both forms are made by the same class, and the command name chooses the mode.
            m_main->setWindowFactory(form, [this](const QString& command) {
                return new BookingReturnWindow(ctx(), m_dialogs, command);
            });
        }
        m_main->setWindowFactory(QStringLiteral("Dress Order"), [this](const QString&) {
            return new OrderWindow(ctx(), m_dialogs, {});
        });
        m_main->load();
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

        // RunCommand opens a form's window; FindOpenWindow returns it by the same name.
        m_main->RunCommand(kBooking);
        auto* booking = qobject_cast<BookingReturnWindow*>(m_main->FindOpenWindow(kBooking));
        QVERIFY(booking && !booking->isReturnMode());
        m_main->RunCommand(kReturn);
        auto* returns = qobject_cast<BookingReturnWindow*>(m_main->FindOpenWindow(kReturn));
        QVERIFY(returns && returns->isReturnMode());
        QCOMPARE(m_main->childWindows().size(), 2);
        // It fits the main window of a 1366 x 768 screen.
        const QSize size = returns->subWindow()->size();
        // 650 leaves room for the main window's own frame within a 768-high screen.
        QVERIFY2(size.width() <= 1366 && size.height() <= 650,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));

        // Running an open form's command brings its window forward instead of opening another.
        m_main->RunCommand(kBooking);
        booking->cmdNewSave()->click();
        QVERIFY(booking->isEditing());
        m_main->RunCommand(kReturn);
        QCoreApplication::processEvents();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), returns->subWindow());
        returns->cmdNewSave()->click();
        QVERIFY(returns->isEditing());
        m_main->RunCommand(kBooking);
        QCoreApplication::processEvents();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), booking->subWindow());
        // Moving between the two editing windows shows no message.
        QVERIFY(m_dialogs.shown.isEmpty());

        // Another window is kept out, and the operator sent back.
        m_dialogs.failure(QStringLiteral("Please Save or Cancel Changes in Dress Booking"));
        m_main->RunCommand(QStringLiteral("Dress Order"));
        // QTRY because the refusal and the return to the Booking window may come later through the
        // event loop.
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        QTRY_COMPARE(m_main->mdiArea()->activeSubWindow(), booking->subWindow());
    }

    // The Return window shows the deposit of 500 as the Booking saved it;
    // while "Save?" is open, another program changes it to 2000. The save
    // says what happened, the window stays in its edit with the new deposit
    // and refund and what was typed, and the second Save stores the refund of
    // the stored deposit.
    void aReturnOverADepositChangedInAnotherWindowIsReadAgain() {
        addItem(1, 11, QStringLiteral("Booked"), 1);
        addOrder(5, QStringLiteral("Anita Sharma"), QStringLiteral("98765"));
        addRow({.order = 5,
                .slNo = 1,
                .item = 1,
                .rent = 1000,
                .received = 400,
                .bookingId = 1,
                .deposit = 500});
        addBooking(1, 5, 500);
        BookingReturnWindow& w = window(kReturn);
        newEntryFor(5);
        space();
        // Deposit 500 - balance 600 - charges 0 = -100.
        QCOMPARE(grid()->text(Refund, 1), QStringLiteral("-100"));
        enter();
        keys(QStringLiteral("50"));
        enter();
        keys(QStringLiteral("Ravi"));

        RecordingErrorReporter otherErrors;
        // A second Context on the same shop folder and password, standing for another program on
        // the same data file.
        Context otherProgram(m_shop->folder(), TestShop::kDbPassword, &otherErrors);
        QVERIFY(Set_Basic_Values(otherProgram));
        otherProgram.CurrentUserIsAdmin = true;
        // Runs when the "Save?" question is shown: the other program raises Booking 1's deposit to
        // 2000, then the hook removes itself so that it runs once.
        m_dialogs.onShow = [&](const test::ShownDialog& d) {
            if (d.kind != test::ShownDialog::Question) return;
            BookingService bookings(otherProgram, BookingService::kBookingForm);
            BookingEntry edit = *bookings.FillFields(1);
            edit.rows.first().deposit = 2000;
            QVERIFY(bookings.SaveFields(edit, false));
            m_dialogs.onShow = nullptr;
        };
        // Yes to "Save?", then the conflict message: 2000 - 600 - 50 = 1350.
        m_dialogs.yes().failure(
            QStringLiteral("The deposit or the rent balance of Dress/Jewellery Code 11 has been "
                           "changed meanwhile: its refund is now 1350. The entry has been read "
                           "again."));
        press(w.cmdNewSave());
        QVERIFY(w.isEditing());
        // Nothing is saved on the first attempt; the window keeps the tick, the charges of 50 and
        // "Ravi", with the new deposit and refund.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_Return")), 0);
        QCOMPARE(grid()->text(Select, 1), QStringLiteral("1"));
        QCOMPARE(grid()->text(Deposit, 1), QStringLiteral("2000"));
        QCOMPARE(grid()->text(Charges, 1), QStringLiteral("50"));
        QCOMPARE(grid()->text(Refund, 1), QStringLiteral("1350"));
        QCOMPARE(totals().last(), QStringLiteral("1350"));
        QCOMPARE(w.txtPerson()->text(), QStringLiteral("Ravi"));
        // The cursor is left on the row's charges.
        QCOMPARE(cell(), qMakePair(int(Charges), 1));

        // The second Save stores the refund of the deposit now stored.
        m_dialogs.yes();
        press(w.cmdNewSave());
        QVERIFY(!w.isEditing());
        // The other program reported no error while saving its change.
        QVERIFY(otherErrors.shown.isEmpty());
        QCOMPARE(rowState(5, 1), returned(1, 2000, 1, 50, 1350));
        QCOMPARE(count(QStringLiteral("SELECT Total_Earnings FROM Dress_Order")), 1050);
    }

    void closingDuringAnEditIsRefused() {
        BookingReturnWindow& w = window(kReturn);
        press(w.cmdNewSave());
        m_dialogs.failure(QStringLiteral("Save or Cancel the Record."));
        // Closing is refused with a message while the new entry is open, and the window stays
        // shown.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        // The focus is back on the Save button.
        QCOMPARE(focus(), w.cmdNewSave());
    }
};

QTEST_MAIN(TestBookingReturnWindow)
#include "tst_booking_return_window.moc"
