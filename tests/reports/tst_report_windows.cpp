// The General Accounts and Orders Accounts windows driven as the operator
// drives them, offscreen, on a real shop's data file. The figures themselves
// are the logic's; here the windows must show exactly what it returns.
#include "app/window_registry.h"
#include "masters/item_window.h"
#include "reports/general_accounts_window.h"
#include "reports/orders_accounts_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/main_window.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

using View = GeneralAccountsFilter::View;

// The day the shop's clock stands at.
QDate today() {
    return TestShop::kToday;
}

// A stored day; no day is Null.
QVariant iso(const QDate& d) {
    // An invalid date, such as the `{}` that `Line` defaults `bookedOn` and `returnedOn` to, is
    // stored as a NULL column rather than as text, so a line that was never booked has no booking
    // day at all.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// A day of this month before today when there is one, so the month's summary
// covers it.
QDate earlierThisMonth(int days) {
    // The step back is capped at the days already gone this month, so the result never falls
    // before the 1st, where the window's default From Date starts. For example, with today the
    // 2nd, `earlierThisMonth(2)` steps back `qMin(2, 1) = 1` day to the 1st; with today the 1st,
    // it steps back 0 days and returns today.
    return today().addDays(-qMin(days, today().day() - 1));
}

// The grid shows the table: its captions, every cell, the row colours and
// each row's item data, every cell locked; the entries numbered 1, 2, ...,
// the totals and captions not.
void compareGrid(const Grid& g, const ReportTable& t) {
    // Grid rows and columns count from 1, with row 0 holding the captions, while the table's lists
    // count from 0. That is why every table lookup below subtracts one.
    QVERIFY(t.complete);
    QCOMPARE(g.columnCount(), int(t.columns.size()));
    for (int c = 1; c <= g.columnCount(); ++c) {
        QCOMPARE(g.text(c, 0), t.columns[c - 1].caption);
        QCOMPARE(g.isColumnHidden(c - 1), t.columns[c - 1].hidden());
    }
    QCOMPARE(g.rowCount(), int(t.rows.size()));
    int entries = 0;
    for (int r = 1; r <= g.rowCount(); ++r) {
        const ReportRow& row = t.rows[r - 1];
        for (int c = 1; c <= g.columnCount(); ++c) {
            const ReportCell& cell = t.cell(r - 1, c - 1);
            // A picture cell is matched by the path the grid holds, since it has no text to
            // compare.
            if (cell.kind == ReportCellKind::Picture) {
                QCOMPARE(g.picturePath(c, r), cell.picture);
            } else {
                QCOMPARE(g.text(c, r), cell.text);
            }
            QVERIFY(g.isLocked(c, r));
            const QColor fore = g.foreColor(c, r);
            // A negative cell colour means the cell takes its row's colour. A grid cell with no
            // colour of its own counts as black, and `rgb()` is masked to its low 24 bits so the
            // alpha byte cannot spoil the match.
            const quint32 color = cell.color >= 0 ? quint32(cell.color) : row.color;
            QCOMPARE(fore.isValid() ? fore.rgb() & 0xFFFFFF : rgb::kBlack, color);
        }
        QCOMPARE(g.rowItemData(r), row.itemData);
        // The counter moves only on Data rows, so rows Data, Data, Total, Data must carry the
        // headers "1", "2", "" and "3".
        QCOMPARE(g.model()->headerData(r - 1, Qt::Vertical).toString(),
                 row.kind == ReportRow::Kind::Data ? QString::number(++entries) : QString());
    }
}

}  // namespace

// Each test slot gets a new shop from `init`, seeded with the same orders. The windows it opens
// live in the `unique_ptr` members, and `cleanup` resets them before the shop they were built on.
class TestReportWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Every dialog the windows show goes through this object. Answers queued with `failure()` are
    // consumed in order, and `cleanup` fails the test when one is left over.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<GeneralAccountsWindow> m_general;
    std::unique_ptr<OrdersAccountsWindow> m_orders;
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }
    // All seeded rows go into the year database that the reports read.
    Database& db() { return ctx().yearDb(); }

    // The item is inserted under profile 1 with status 'Available' and the name "Item <code>".
    void addItem(qint64 id, const QString& type, int code) {
        db().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status) "
                                 "VALUES (1, ?, ?, ?, ?, 'Available')"),
                  {id, type, code, QStringLiteral("Item %1").arg(code)});
    }
    // RefNo is the order id written as text. The mobile number and place are the same for every
    // order.
    void addOrder(qint64 id, const QDate& entry, const QString& customer, const QString& paymode) {
        db().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                                 "CustomerName, MobileNo_1, Place, PayMode) "
                                 "VALUES (1, ?, ?, ?, ?, '98450 12345', 'Hubli', ?)"),
                  {id, QString::number(id), iso(entry), customer, paymode});
    }
    // A Booking row points at its order through OrderID; the line's BookingID ties each line to
    // it.
    void addBooking(qint64 id, qint64 order, const QDate& entry, const QString& paymode) {
        db().exec(QStringLiteral("INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, "
                                 "OrderID, PayMode) VALUES (1, ?, ?, ?, ?)"),
                  {id, iso(entry), order, paymode});
    }
    // A Return row points at its order the same way; the line's ReturnID ties each line to it.
    void addReturn(qint64 id, qint64 order, const QDate& entry, const QString& paymode) {
        db().exec(QStringLiteral("INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, "
                                 "OrderID, PayMode) VALUES (1, ?, ?, ?, ?)"),
                  {id, iso(entry), order, paymode});
    }
    // One order line. The trailing fields have defaults, so a brace list may stop early: `{2, 1,
    // 3, today(), 700, 700}` is a line that is fully paid, unbooked and not returned.
    struct Line {
        qint64 order;
        int slNo;
        qint64 item;
        QDate entry;
        qint64 rent;
        qint64 received;
        qint64 earnings = 0;
        qint64 bookingId = 0;  // handed over by that Booking
        QDate bookedOn = {};
        qint64 deposit = 0;
        qint64 returnId = 0;  // back with that Return
        QDate returnedOn = {};
        qint64 charges = 0;
        qint64 refund = 0;
        bool cancelled = false;
    };
    // Booking_Date is the entry day and Return_Date three days later. Rent_Balance is rent minus
    // received, so 500 with 200 received stores 300. IsBooked and IsReturned are 1 only when the
    // matching id is above 0. Discount and Balance_Collected are always 0.
    void addLine(const Line& l) {
        db().exec(
            QStringLiteral(
                "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, SlNo, "
                "DressID, Booking_Date, Return_Date, Rent_Demand, Rent_Discount, Rent_Received, "
                "Rent_Balance, Earnings, IsCancelled, IsBooked, BookingID, Booking_EntryDate, "
                "Booking_Deposit, IsReturned, ReturnID, Return_EntryDate, Return_Charges, "
                "Return_Refund, Return_Balance_Collected) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {l.order,
             iso(l.entry),
             l.slNo,
             l.item,
             iso(l.entry),
             iso(l.entry.addDays(3)),
             l.rent,
             l.received,
             l.rent - l.received,
             l.earnings,
             l.cancelled ? 1 : 0,
             l.bookingId > 0 ? 1 : 0,
             l.bookingId,
             iso(l.bookedOn),
             l.deposit,
             l.returnId > 0 ? 1 : 0,
             l.returnId,
             iso(l.returnedOn),
             l.charges,
             l.refund});
    }

    // Three orders over a few days of this month: one handed over and partly
    // back, one waiting, one with a cancelled line; cash, UPI, card and an
    // empty paymode. No item is promised twice for the same days.
    void addOrders() {
        // Items 1, 2 and 4 are Dress and item 3 is Jewellery, so the type filter splits the lines
        // three to one.
        addItem(1, QStringLiteral("Dress"), 1);
        addItem(2, QStringLiteral("Dress"), 2);
        addItem(3, QStringLiteral("Jewellery"), 5001);
        addItem(4, QStringLiteral("Dress"), 3);
        // `ordered` is at most two days back and `booked` at most one, both clamped to this month,
        // so the month summary covers every row seeded here.
        const QDate ordered = earlierThisMonth(2);
        const QDate booked = earlierThisMonth(1);
        addOrder(1, ordered, QStringLiteral("Ravi"), QStringLiteral("Cash"));
        addBooking(1, 1, booked, QStringLiteral("UPI"));
        addReturn(1, 1, today(), QStringLiteral("Card"));
        // The line is paid in full with earnings of 800. It was handed over by Booking 1 against a
        // deposit of 2000 and came back today with 100 in charges and 2000 − 100 = 1900 refunded.
        addLine({1, 1, 1, ordered, 1000, 1000, 800, 1, booked, 2000, 1, today(), 100, 1900});
        // The line is booked with a deposit of 1000 but not returned, and 300 of its rent is still
        // unpaid.
        addLine({1, 2, 2, ordered, 500, 200, 0, 1, booked, 1000});
        addOrder(2, today(), QStringLiteral("Meena"), QStringLiteral("UPI"));
        // The Jewellery item, paid in full and not yet booked.
        addLine({2, 1, 3, today(), 700, 700});
        // An empty paymode is stored as the string from an empty QString, not through `iso`.
        addOrder(3, today(), QStringLiteral("Asha"), QString());
        // A cancelled line that was fully paid, with every booking and return field left at zero
        // or empty.
        addLine({3, 1, 1, today(), 300, 300, 0, 0, {}, 0, 0, {}, 0, 0, true});
        addLine({3, 2, 4, today(), 400, 100});
    }

    template <typename W>
    W& shown(std::unique_ptr<W>& window) {
        window = std::make_unique<W>(ctx(), m_dialogs);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        return *window;
    }
    GeneralAccountsWindow& general() { return shown(m_general); }
    OrdersAccountsWindow& orders() { return shown(m_orders); }

    QWidget* focus(QWidget* window) {
        // Activation can be lost between steps, so the window is activated again before the focus
        // widget is read; otherwise `focusWidget()` would give nothing to compare.
        if (!QApplication::activeWindow()) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window);
        }
        return QApplication::focusWidget();
    }

    // Types a date into a date field over what it held.
    static void typeDate(DatePicker* field, const QDate& date) {
        field->setFocus();
        // Selecting everything first makes the typed digits replace the old date instead of being
        // inserted into it. The final check proves that the dd/MM/yyyy text was taken.
        field->selectAll();
        QTest::keyClicks(field, date.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(field->date(), date);
    }
    // The next entry of a drop-down list, chosen with the keyboard.
    static void nextEntry(ListCombo* list) {
        list->setFocus();
        // Asserting a move of exactly one keeps the data tables' step counts equal to entry
        // indexes.
        const int before = list->selectedIndex();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedIndex(), before + 1);
    }
    static void clickCell(Grid* g, int col, int row) {
        // An invalid rect means the cell is not laid out, and clicking there would hit nothing.
        const QRect at = g->cellRect(col, row);
        QVERIFY(at.isValid());
        // Row 0 is the caption row and lives in the header's viewport; every other row is clicked
        // in the grid's viewport.
        QWidget* target = row == 0 ? g->horizontalHeader()->viewport() : g->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, at.center());
    }

  private slots:
    // Settings are isolated once, before any slot runs.
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        // Errors that the context reports also go to the scripted dialogs, so an unexpected one
        // leaves an answer mismatch that `cleanup` catches.
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        m_dialogs.clear();
        // The rows are seeded before any window opens, because both windows fill their grids as
        // they open.
        addOrders();
    }
    void cleanup() {
        // The answer check comes before the windows close, so it is judged on what the test itself
        // did.
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        m_general.reset();
        m_orders.reset();
        if (m_main) {
            for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList()) {
                // An item window left mid-entry, as `openedFromTheMainWindow` leaves one, is
                // cancelled first so the sub windows close with no entry open.
                if (auto* item = qobject_cast<ItemWindow*>(sub->widget());
                    item && item->isEditing()) {
                    item->cmdEditCancel()->click();
                }
            }
            m_main->mdiArea()->closeAllSubWindows();
            ctx().IsAutoBackup = false;  // no backup when the frame closes
            m_main->closeFromCode();
            m_main.reset();
        }
        m_shop.reset();
    }

    // Checks the defaults: From on the 1st of the month, To on today, Overall Summary chosen with
    // the type and paymode lists disabled, and the grid already filled without Show.
    void generalAccountsOpensOnTheMonthSummary() {
        GeneralAccountsWindow& w = general();
        QCOMPARE(w.windowTitle(), QStringLiteral("Report: General Accounts"));
        QCOMPARE(w.objectName(), QStringLiteral("frmReport_General_Accounts"));
        QCOMPARE(w.cmdShow()->text(), QStringLiteral("&Show"));
        QCOMPARE(w.cmdClose()->text(), QStringLiteral("&Close"));
        QVERIFY(w.cmdShow()->isEnabled());
        QCOMPARE(w.palette().color(QPalette::Window), QColor(224, 224, 224));
        QCOMPARE(w.dtpFromDate()->date(), QDate(today().year(), today().month(), 1));
        QCOMPARE(w.dtpToDate()->date(), today());
        QVERIFY(w.optOverallSummary()->isChecked());
        QVERIFY(!w.cboType()->isEnabled());
        QVERIFY(!w.cboPaymode()->isEnabled());
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("[Both]"));
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("[All]"));
        // The three types are [Both], Dress and Jewellery, and the four paymodes are [All], Cash,
        // UPI and Card, in the order `generalAccountsViews` indexes them.
        QCOMPARE(w.cboType()->count(), 3);
        QCOMPARE(w.cboPaymode()->count(), 4);
        // The caption row's height is 520 twips converted to pixels by the grid's own factor.
        QCOMPARE(w.sprAccounts()->horizontalHeader()->height(),
                 qRound(520.0 / Grid::kTwipsPerPixel));

        GeneralAccountsFilter f;
        f.from = w.dtpFromDate()->date();
        f.to = today();
        f.view = View::OverallSummary;
        // The expected table comes from the same filter the screen shows, so any difference lies
        // in the window.
        const ReportTable expected = generalAccounts(ctx(), f);
        QVERIFY(!expected.rows.isEmpty());
        compareGrid(*w.sprAccounts(), expected);
        // After a failed grid comparison the cell checks below could index rows that do not exist,
        // so the test stops here.
        if (QTest::currentTestFailed()) return;
        // Scrolled to the end.
        QCOMPARE(w.sprAccounts()->activeRow(), w.sprAccounts()->rowCount());
        QCOMPARE(w.sprAccounts()->activeCol(), 2);
        // The active cell is framed, not filled with the selection colour.
        Grid* g = w.sprAccounts();
        // The grab is sampled at the centre of the active cell, the last row's second column,
        // which must be white rather than the selection colour.
        const QImage drawn = g->viewport()->grab().toImage();
        QCOMPARE(drawn.pixelColor(g->cellRect(2, g->rowCount()).center()), QColor(Qt::white));
    }

    void generalAccountsViews_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("typeSteps");
        QTest::addColumn<int>("paymodeSteps");
        // typeSteps and paymodeSteps are key-down presses from the first entry. For example,
        // "detailed, jewellery, UPI" presses twice on each list and lands on Jewellery and UPI.
        QTest::newRow("detailed") << int(View::Detailed) << 0 << 0;
        QTest::newRow("detailed, dress, cash") << int(View::Detailed) << 1 << 1;
        QTest::newRow("detailed, jewellery, UPI") << int(View::Detailed) << 2 << 2;
        QTest::newRow("summarised") << int(View::Summarised) << 0 << 0;
        QTest::newRow("summarised, dress, card") << int(View::Summarised) << 1 << 3;
    }
    // Each view shows what the logic returns for the filters on screen; a
    // change of view, type or paymode empties the grid until Show.
    void generalAccountsViews() {
        QFETCH(int, view);
        QFETCH(int, typeSteps);
        QFETCH(int, paymodeSteps);
        GeneralAccountsWindow& w = general();
        Grid* g = w.sprAccounts();
        QVERIFY(g->rowCount() > 0);
        QRadioButton* option = View(view) == View::Detailed ? w.optDetailed() : w.optSummarised();
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(option->isChecked());
        // Changing the view alone empties the grid and enables both lists.
        QCOMPARE(g->rowCount(), 0);
        QVERIFY(w.cboType()->isEnabled());
        QVERIFY(w.cboPaymode()->isEnabled());
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QVERIFY(g->rowCount() > 0);
        for (int i = 0; i < typeSteps; ++i) nextEntry(w.cboType());
        for (int i = 0; i < paymodeSteps; ++i) nextEntry(w.cboPaymode());
        // The grid is checked empty only when a list actually moved; with no steps it still holds
        // the rows from the previous Show.
        if (typeSteps + paymodeSteps > 0) QCOMPARE(g->rowCount(), 0);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);

        GeneralAccountsFilter f;
        f.from = w.dtpFromDate()->date();
        f.to = today();
        f.view = View(view);
        // The lists are indexed by step count in the same order as the combo entries, so the steps
        // pick the same text the window now holds.
        f.type = QStringList{QStringLiteral("[Both]"), QStringLiteral("Dress"),
                             QStringLiteral("Jewellery")}[typeSteps];
        f.paymode = QStringList{QStringLiteral("[All]"), QStringLiteral("Cash"),
                                QStringLiteral("UPI"), QStringLiteral("Card")}[paymodeSteps];
        QCOMPARE(w.filter().type, f.type);
        QCOMPARE(w.filter().paymode, f.paymode);
        compareGrid(*g, generalAccounts(ctx(), f));
        if (QTest::currentTestFailed()) return;
        // An empty result has no last row to land on, so the end-scroll check applies only when
        // rows came back.
        if (g->rowCount() > 0) QCOMPARE(g->activeRow(), g->rowCount());

        // Back to the summary: the filters go back to their first entries.
        QTest::mouseClick(w.optOverallSummary(), Qt::LeftButton);
        QCOMPARE(g->rowCount(), 0);
        QVERIFY(!w.cboType()->isEnabled());
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("[Both]"));
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("[All]"));
    }

    // Typing a date empties the grid; Show fills it for the new range.
    void generalAccountsDateChange() {
        GeneralAccountsWindow& w = general();
        QTest::mouseClick(w.optDetailed(), Qt::LeftButton);
        // A From Date 40 days back reaches before this month, so the range is wider than the one
        // the window opened with.
        const QDate from = today().addDays(-40);
        typeDate(w.dtpFromDate(), from);
        QCOMPARE(w.sprAccounts()->rowCount(), 0);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        GeneralAccountsFilter f;
        f.from = from;
        f.to = today();
        f.view = View::Detailed;
        compareGrid(*w.sprAccounts(), generalAccounts(ctx(), f));
        if (QTest::currentTestFailed()) return;

        // Moving To Date to yesterday leaves out today's orders 2 and 3 and the return of order 1,
        // and the grid must still match the logic for that range.
        typeDate(w.dtpToDate(), today().addDays(-1));
        QCOMPARE(w.sprAccounts()->rowCount(), 0);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        f.to = today().addDays(-1);
        compareGrid(*w.sprAccounts(), generalAccounts(ctx(), f));
    }

    void ordersAccountsOpensWithEveryOrder() {
        OrdersAccountsWindow& w = orders();
        QCOMPARE(w.windowTitle(), QStringLiteral("Report: Orders Accounts"));
        QCOMPARE(w.objectName(), QStringLiteral("frmReport_Orders_Accounts"));
        QCOMPARE(w.cmdShow()->text(), QStringLiteral("&Show"));
        QCOMPARE(w.cmdClose()->text(), QStringLiteral("&Close"));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(224, 224, 224));
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("[Both]"));
        QCOMPARE(w.cboPaymode()->selectedText(), QStringLiteral("[All]"));
        // Both order-number fields open at 0, which matches the default `OrdersAccountsFilter`
        // used for the expected table below.
        QCOMPARE(w.txtOrderNo_From()->value(), std::optional<int>(0));
        QCOMPARE(w.txtOrderNo_To()->value(), std::optional<int>(0));
        QCOMPARE(w.txtOrderNo_To()->maximum(), 99999);

        // Each legend is checked for its text, its text colour and its visibility.
        const struct {
            QLabel* label;
            const char* text;
            QColor color;
        } legends[] = {
            {w.lblPending_Booking(), "Pending Booking", QColor(0, 0, 0)},
            {w.lblPending_Booking_And_Return(), "Pending Booking & Return", QColor(255, 0, 255)},
            {w.lblPending_Return(), "Pending Return", QColor(255, 0, 0)},
            {w.lblReturned_All_Dress(), "Returned All Dress", QColor(0, 0, 255)},
        };
        for (const auto& l : legends) {
            QCOMPARE(l.label->text(), QString::fromLatin1(l.text));
            QCOMPARE(l.label->palette().color(QPalette::WindowText), l.color);
            QVERIFY(l.label->isVisible());
        }
        // Left to right under the grid.
        QVERIFY(legends[0].label->mapTo(&w, QPoint()).y() >
                w.sprAccounts()->mapTo(&w, QPoint()).y() + w.sprAccounts()->height() - 1);
        // Each legend starts to the right of the one before it.
        for (int i = 1; i < 4; ++i) {
            QVERIFY(legends[i].label->mapTo(&w, QPoint()).x() >
                    legends[i - 1].label->mapTo(&w, QPoint()).x());
        }

        const ReportTable expected = ordersAccounts(ctx(), {});
        QCOMPARE(expected.rows.size(), 4);  // three orders and the total
        compareGrid(*w.sprAccounts(), expected);
        if (QTest::currentTestFailed()) return;
        Grid* g = w.sprAccounts();
        // The total stays in the last row, and the active cell opens there in the first column.
        QCOMPARE(g->text(1, g->rowCount()), QStringLiteral("Total"));
        QCOMPARE(g->activeRow(), g->rowCount());
        QCOMPARE(g->activeCol(), 1);
    }

    // The Detailed view of a single day still says which day it is, with the
    // total under it.
    void generalAccountsDetailedOneDay() {
        GeneralAccountsWindow& w = general();
        QTest::mouseClick(w.optDetailed(), Qt::LeftButton);
        // With From set to today, the range is the single day today to today.
        typeDate(w.dtpFromDate(), today());
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        Grid* g = w.sprAccounts();
        // One row for the day and one for the total.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->text(1, 1), today().toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(g->text(1, 2), QStringLiteral("Total"));
        // Today: orders 2 and 3 taken, order 1 back.
        QCOMPARE(g->text(2, 1), QStringLiteral("2, 3"));
        QCOMPARE(g->text(6, 1), QStringLiteral("1"));
        // Each amount of the day is its own total; the total leaves a 0 empty.
        for (int c : {3, 5, 7, 8, 9, 10}) {
            const QString day = g->text(c, 1);
            QCOMPARE(g->text(c, 2), day == QStringLiteral("0") ? QString() : day);
        }
    }

    void rangesTheWrongWayRoundAreRefused_data() {
        QTest::addColumn<bool>("orderNumbers");
        QTest::newRow("General Accounts: From Date after To Date") << false;
        QTest::newRow("Orders Accounts: From Order No. above To") << true;
    }
    // A range that ends before it begins is refused with a message and the
    // focus on its first field, instead of an empty or all-zero report; put
    // right, it shows.
    void rangesTheWrongWayRoundAreRefused() {
        QFETCH(bool, orderNumbers);
        ReportGridWindow* w = nullptr;
        QWidget* first = nullptr;
        QString message;
        // "3" into From and "2" into To, each typed over the field's earlier value.
        if (orderNumbers) {
            OrdersAccountsWindow& o = orders();
            w = &o;
            first = o.txtOrderNo_From();
            message = QStringLiteral("From Order No. should not be greater than To Order No.");
            // The window's constant must carry the same text that the failure is scripted with.
            QCOMPARE(OrdersAccountsWindow::kFromAfterTo, message);
            for (auto [box, text] :
                 {std::pair{o.txtOrderNo_From(), "3"}, std::pair{o.txtOrderNo_To(), "2"}}) {
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, QString::fromLatin1(text));
            }
        } else {
            GeneralAccountsWindow& g = general();
            w = &g;
            first = g.dtpFromDate();
            message = QStringLiteral("From Date should not be after To Date.");
            QCOMPARE(GeneralAccountsWindow::kFromAfterTo, message);
            QTest::mouseClick(g.optDetailed(), Qt::LeftButton);
            typeDate(g.dtpFromDate(), today());
            typeDate(g.dtpToDate(), today().addDays(-1));
        }
        // The failure answer is queued before Show, so that the message Show raises is matched
        // against it.
        m_dialogs.failure(message);
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        // The refused Show leaves the grid empty, with Show still enabled and the focus on the
        // range's first field.
        QCOMPARE(w->grid()->rowCount(), 0);
        QCOMPARE(focus(w), first);
        QVERIFY(w->cmdShow()->isEnabled());

        // The range put right, the report shows.
        if (orderNumbers) {
            // After the error the focus sits on From, so one key changes it. The filter must then
            // read 1, which is no longer above To's 2.
            QTest::keyClick(first, Qt::Key_1);
            QCOMPARE(m_orders->filter().orderFrom, 1);
        } else {
            // To Date goes back to today, so From no longer follows it.
            typeDate(m_general->dtpToDate(), today());
        }
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        QVERIFY(w->grid()->rowCount() > 0);
    }

    void ordersAccountsFilters_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("typeSteps");
        QTest::addColumn<int>("paymodeSteps");
        // An empty string leaves that field untouched; its `toInt()` of 0 then matches the field's
        // default 0.
        QTest::newRow("from 2") << "2"
                                << "" << 0 << 0;
        QTest::newRow("to 2") << ""
                              << "2" << 0 << 0;
        QTest::newRow("2 to 2") << "2"
                                << "2" << 0 << 0;
        QTest::newRow("dress") << ""
                               << "" << 1 << 0;
        QTest::newRow("jewellery, UPI") << ""
                                        << "" << 2 << 2;
        QTest::newRow("cash") << ""
                              << "" << 0 << 1;
    }
    // Every filter change empties the grid; Show lists what the logic
    // returns for the filters on screen.
    void ordersAccountsFilters() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, typeSteps);
        QFETCH(int, paymodeSteps);
        OrdersAccountsWindow& w = orders();
        Grid* g = w.sprAccounts();
        OrdersAccountsFilter f;
        // The lambda checks that the grid has rows, types the number, expects the grid to empty,
        // and shows again, so the next field's check finds rows.
        const auto typeInto = [&](NumberBox* box, const QString& text) {
            if (text.isEmpty()) return;
            QVERIFY(g->rowCount() > 0);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QCOMPARE(g->rowCount(), 0);
            QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        };
        typeInto(w.txtOrderNo_From(), from);
        typeInto(w.txtOrderNo_To(), to);
        for (int i = 0; i < typeSteps; ++i) nextEntry(w.cboType());
        for (int i = 0; i < paymodeSteps; ++i) nextEntry(w.cboPaymode());
        if (typeSteps + paymodeSteps > 0) QCOMPARE(g->rowCount(), 0);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        f.orderFrom = from.toInt();
        f.orderTo = to.toInt();
        // The expected type and paymode are read from the combo entry at the index that nextEntry
        // reached, not written out again.
        f.type = w.cboType()->itemText(typeSteps);
        f.paymode = w.cboPaymode()->itemText(paymodeSteps);
        compareGrid(*g, ordersAccounts(ctx(), f));
    }

    // A click on a row paints it pale pink and every other cell white; a
    // click on the header only clears. In the order list a header click
    // also sorts, the total row staying last.
    void clickHighlightsARowAndTheHeaderClears() {
        OrdersAccountsWindow& w = orders();
        Grid* g = w.sprAccounts();
        QVERIFY(g->rowCount() >= 3);
        // The click lands on row 2, column 3; the whole of row 2 must turn pink.
        clickCell(g, 3, 2);
        for (int r = 1; r <= g->rowCount(); ++r) {
            for (int c = 1; c <= g->columnCount(); ++c) {
                QCOMPARE(g->backColor(c, r), r == 2 ? QColor(249, 219, 242) : QColor(Qt::white));
            }
        }
        // This first header click also sorts column 2 ascending, which the checks below rely on.
        clickCell(g, 2, 0);
        for (int r = 1; r <= g->rowCount(); ++r) {
            for (int c = 1; c <= g->columnCount(); ++c)
                QCOMPARE(g->backColor(c, r), QColor(Qt::white));
        }

        // `rows` counts the total row; the column reader stops before it, so only order rows are
        // compared.
        const int rows = g->rowCount();
        const auto column = [g, rows](int col) {
            QList<qint64> values;
            for (int r = 1; r < rows; ++r) values << g->text(col, r).toLongLong();
            return values;
        };
        QList<qint64> rents = column(2);
        std::sort(rents.begin(), rents.end());
        QCOMPARE(column(2), rents);  // the first click sorts ascending
        // A second click on the same header reverses the order.
        clickCell(g, 2, 0);
        std::reverse(rents.begin(), rents.end());
        QCOMPARE(column(2), rents);
        // After both sorts the total is still last and the row count is unchanged.
        QCOMPARE(g->text(1, rows), QStringLiteral("Total"));
        QCOMPARE(g->rowCount(), rows);
    }

    // The summary keeps its blocks in order whatever header is clicked.
    void theMonthSummaryDoesNotSort() {
        GeneralAccountsWindow& w = general();
        Grid* g = w.sprAccounts();
        QStringList before;
        // The first column's text in each row is recorded before the header click, so any
        // reordering of blocks would show as a changed list.
        for (int r = 1; r <= g->rowCount(); ++r) before << g->text(1, r);
        clickCell(g, 3, 0);
        QStringList after;
        for (int r = 1; r <= g->rowCount(); ++r) after << g->text(1, r);
        QCOMPARE(after, before);
    }

    void escCloses_data() {
        QTest::addColumn<bool>("orders");
        QTest::newRow("general accounts") << false;
        QTest::newRow("orders accounts") << true;
    }
    void escCloses() {
        QFETCH(bool, orders);
        // The casts give the conditional a common type, since the two windows' classes differ.
        QWidget* w = orders ? static_cast<QWidget*>(&this->orders()) : &general();
        QWidget* typing =
            orders ? static_cast<QWidget*>(m_orders->txtOrderNo_From()) : m_general->dtpFromDate();
        // The focus is put in a field that takes typing, so Escape reaches the window through a
        // child rather than the window itself.
        typing->setFocus();
        QCOMPARE(focus(w), typing);
        QTest::keyClick(typing, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // Enter in a filter moves on as Tab does.
    void enterMovesOn() {
        GeneralAccountsWindow& g = general();
        g.dtpFromDate()->setFocus();
        QTest::keyClick(focus(&g), Qt::Key_Return);
        QCOMPARE(focus(&g), g.dtpToDate());
        g.optDetailed()->setFocus();
        // Enter on the radio button must move the focus away without checking it, which leaves
        // Overall Summary chosen.
        QTest::keyClick(focus(&g), Qt::Key_Return);
        QVERIFY(focus(&g) != g.optDetailed());
        QVERIFY(g.optOverallSummary()->isChecked());  // Enter chose nothing

        OrdersAccountsWindow& o = orders();
        o.txtOrderNo_From()->setFocus();
        QTest::keyClick(focus(&o), Qt::Key_Return);
        QCOMPARE(focus(&o), o.txtOrderNo_To());
        o.cboType()->setFocus();
        // On a drop-down list, Enter moves to the next list instead of opening this one.
        QTest::keyClick(focus(&o), Qt::Key_Return);
        QCOMPARE(focus(&o), o.cboPaymode());
    }

    void busyWhileFillingAndRestoredAfterAFailure_data() {
        QTest::addColumn<bool>("orders");
        QTest::newRow("general accounts") << false;
        QTest::newRow("orders accounts") << true;
    }
    // Show is disabled with the wait cursor while the report fills, and both
    // come back when the fill fails.
    void busyWhileFillingAndRestoredAfterAFailure() {
        QFETCH(bool, orders);
        ReportGridWindow* w = orders ? static_cast<ReportGridWindow*>(&this->orders())
                                     : static_cast<ReportGridWindow*>(&general());
        // General Accounts is switched to Summarised first, so Show fills that view.
        if (!orders) QTest::mouseClick(m_general->optSummarised(), Qt::LeftButton);
        // Without its lines table the fill fails in the database. The shop is rebuilt by `init`,
        // so the drop does not reach other tests.
        db().exec(QStringLiteral("DROP TABLE Dress_OBR_Details"));
        bool busy = false;
        // The hook runs while the failure dialog is up, in the middle of the fill, and records
        // whether Show was disabled under a wait cursor at that moment.
        m_dialogs.onShow = [&](const ShownDialog&) {
            busy = !w->cmdShow()->isEnabled() && QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        // A failure answer is queued with no text given.
        m_dialogs.failure();
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        // The hook captures locals by reference, so it is cleared before they go out of scope.
        m_dialogs.onShow = nullptr;
        QVERIFY(m_dialogs.allAnswered());
        QVERIFY(busy);
        QVERIFY(w->cmdShow()->isEnabled());
        // Both the override cursor and the filling flag must be gone once the failure has been
        // answered.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w->isFilling());
    }

    void openedFromTheMainWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("windowName");
        QTest::newRow("general accounts") << "Report: General Accounts"
                                          << "frmReport_General_Accounts";
        QTest::newRow("orders accounts") << "Report: Orders Accounts"
                                         << "frmReport_Orders_Accounts";
    }
    // The commands open the windows inside a 1366 x 768 screen's frame,
    // their grids whole; maximised, the grid takes the room; an unsaved entry
    // elsewhere keeps the operator out.
    void openedFromTheMainWindow() {
        QFETCH(QString, command);
        QFETCH(QString, windowName);
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        // The commands are registered on the frame before it loads, so `RunCommand` can open the
        // report by its title.
        registerWindows(*m_main, ctx(), m_dialogs);
        m_main->resize(1366, 740);
        m_main->load();
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

        m_main->RunCommand(command);
        ChildWindow* report = m_main->FindOpenWindow(command);
        QVERIFY(report);
        QCOMPARE(report->windowName(), windowName);
        QVERIFY(qobject_cast<ReportGridWindow*>(report)->grid()->rowCount() > 0);
        QMdiSubWindow* sub = report->subWindow();
        // The sub window can be maximised and resized, since its minimum and maximum sizes differ.
        QVERIFY(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(sub->minimumSize() != sub->maximumSize());
        const QSize area = m_main->mdiArea()->viewport()->size();
        QVERIFY2(sub->width() <= area.width() && sub->height() <= area.height(),
                 qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(area.width())
                                .arg(area.height())));
        // Its grid shows whole, with no column cut off at the right.
        const Grid* g = qobject_cast<ReportGridWindow*>(report)->grid();
        // A horizontal scroll maximum of 0 means every column fits in the grid's width.
        QVERIFY(g->horizontalScrollBar()->maximum() == 0);
        const QSize normal = g->size();
        sub->showMaximized();
        // The size change arrives through events, so the check is retried until it holds or times
        // out.
        QTRY_COMPARE(sub->size(), area);
        QVERIFY(g->width() > normal.width() && g->height() > normal.height());
        sub->showNormal();
        QTRY_COMPARE(g->size(), normal);
        // Closed and opened again at the same place.
        const QPoint at = QPoint(40, 30);
        // The sub window is moved before Close so that the reopened window's place can be compared
        // with this one.
        sub->move(at);
        qobject_cast<ReportGridWindow*>(report)->cmdClose()->click();
        QTRY_VERIFY(!m_main->FindOpenWindow(command));
        m_main->RunCommand(command);
        report = m_main->FindOpenWindow(command);
        QVERIFY(report);
        QCOMPARE(report->subWindow()->pos(), at);

        // An item under edit keeps the operator out.
        m_main->RunCommand(QStringLiteral("Dress"));
        auto* item = qobject_cast<ItemWindow*>(m_main->FindOpenWindow(QStringLiteral("Dress")));
        QVERIFY(item);
        // New on the item window starts an entry, which leaves it editing.
        item->cmdNewSave()->click();
        QVERIFY(item->isEditing());
        // The refusal names the window that holds the unsaved entry.
        m_dialogs.failure(QStringLiteral("Please Save or Cancel Changes in Dress"));
        m_main->RunCommand(command);
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        // The refused command brings the item window forward instead of opening the report.
        QTRY_COMPARE(m_main->mdiArea()->activeSubWindow(), item->subWindow());
    }
};

// Creates the application and runs every private slot in turn, with `init` and `cleanup` around
// each test.
QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
