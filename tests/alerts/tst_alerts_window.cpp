// The Alerts window driven as the operator drives it, offscreen, on a real
// shop's data file: what is due shows as the alerts logic returns it.
#include "alerts/alerts_window.h"
#include "alerts/due_today.h"
#include "app/window_registry.h"
#include "masters/item_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/picture_viewer.h"
#include "shell/splash_window.h"
#include "shell/startup.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

// The day the shop's clock stands at.
QDate today() {
    // Every due date below is set relative to the shop's fixed clock, so the expected listings
    // hold whatever day the test runs.
    return TestShop::kToday;
}

// Dates are bound as ISO text; an invalid date becomes a null string.
QString iso(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Items: 1 a dress with its photo, 2 a dress without one, 3 a jewellery piece
// whose photo flag is set but whose file is gone, 4 a dress without a photo.
constexpr qint64 kWithPhoto = 1;
constexpr qint64 kWithoutPhoto = 2;
constexpr qint64 kPhotoMissing = 3;
// Out since two days ago and due back tomorrow, so neither alert lists it today.
constexpr qint64 kOutTillTomorrow = 4;

}  // namespace

class TestAlertsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Scripted answers for the message boxes; cleanup fails a test that left a scripted answer
    // unused.
    ScriptedDialogs m_dialogs;
    // Replaced on each call to window(); reset in cleanup before the shop goes.
    std::unique_ptr<AlertsWindow> m_window;
    // Set only by guardedByAnUnsavedEntry; cleanup closes it with its child windows.
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }
    Database& db() { return ctx().yearDb(); }

    // Profile 1, status Available; IsPhoto_1 holds the photo flag that each grid row carries as
    // its item data.
    void addItem(qint64 id, const QString& type, int code, bool photo) {
        db().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status, "
                                 "IsPhoto_1) VALUES (1, ?, ?, ?, ?, 'Available', ?)"),
                  {id, type, code, QStringLiteral("Item %1").arg(code), photo ? 1 : 0});
    }
    // Entered ten days before today, with the order number as RefNo and a fixed place and pay
    // mode.
    void addOrder(qint64 id, const QString& customer, const QString& mobile) {
        db().exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, "
                                 "CustomerName, MobileNo_1, Place, PayMode) "
                                 "VALUES (1, ?, ?, ?, ?, ?, 'Dharwad', 'Cash')"),
                  {id, QString::number(id), iso(today().addDays(-10)), customer, mobile});
    }
    // An order line due to go out on the booking day and back on the return
    // day; booked: handed over already.
    void addLine(qint64 order, int slNo, qint64 item, const QDate& booking, const QDate& back,
                 bool booked) {
        // Profile 1, entered ten days before today, not returned and not cancelled; IsBooked is 1
        // for an item already handed over.
        db().exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, "
                                 "Order_EntryDate, SlNo, DressID, Measurments, Booking_Date, "
                                 "Return_Date, IsBooked, IsReturned, IsCancelled) "
                                 "VALUES (1, ?, ?, ?, ?, 'Bust 34', ?, ?, ?, 0, 0)"),
                  {order, iso(today().addDays(-10)), slNo, item, iso(booking), iso(back),
                   booked ? 1 : 0});
    }

    // Two items due to go out (one since yesterday), one due back today, and
    // one of each that is not due yet.
    void addDue() {
        // With today as T: item 1 (code 12) is due out T-1 and still waiting, item 2 (code 13) is
        // due out T, item 3 is due out T+3; in order 2, item 3 is due back T and item 4 due back
        // T+1. So bookings list "13 12" and returns list "5001".
        addItem(kWithPhoto, QStringLiteral("Dress"), 12, true);
        addItem(kWithoutPhoto, QStringLiteral("Dress"), 13, false);
        addItem(kPhotoMissing, QStringLiteral("Jewellery"), 5001, true);
        addItem(kOutTillTomorrow, QStringLiteral("Dress"), 14, false);
        // A small green picture becomes item 1's first photo; item 3 keeps its flag with no file.
        QImage picture(QSize(30, 40), QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The photos folder lies under the shop's own folder and must exist before the save.
        QVERIFY(QDir().mkpath(ctx().PhotosFolder));
        QVERIFY(picture.save(photoOf(kWithPhoto), "JPG"));
        addOrder(1, QStringLiteral("Ravi Kulkarni"), QStringLiteral("98450 11111"));
        addOrder(2, QStringLiteral("Meena Patil"), QStringLiteral("99000 22222"));
        addLine(1, 1, kWithPhoto, today().addDays(-1), today().addDays(2), false);
        addLine(1, 2, kWithoutPhoto, today(), today().addDays(2), false);
        addLine(1, 3, kPhotoMissing, today().addDays(3), today().addDays(5), false);
        addLine(2, 1, kPhotoMissing, today().addDays(-2), today(), true);
        addLine(2, 2, kOutTillTomorrow, today().addDays(-2), today().addDays(1), true);
    }

    // The item's first photo: the folder, then the item ID and "_1.jpg", e.g. item 1 gives
    // ".../Photos/1_1.jpg".
    QString photoOf(qint64 item) {
        return ctx().PhotosFolder + QStringLiteral("/%1_1.jpg").arg(item);
    }

    // Each call makes a new window, destroying any earlier one, so it opens on the current
    // PendingAlertKind; the activation wait is not checked here, focus() activates again when
    // needed.
    AlertsWindow& window() {
        m_window = std::make_unique<AlertsWindow>(ctx(), m_dialogs);
        m_window->show();
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }
    Grid* grid() { return m_window->sprAlerts(); }

    // QApplication::focusWidget is null while no window is active, so the window is activated
    // first; key clicks then go where focus really is.
    QWidget* focus() {
        if (!QApplication::activeWindow()) {
            m_window->activateWindow();
            (void)QTest::qWaitForWindowActive(m_window.get());
        }
        return QApplication::focusWidget();
    }

    // The grid shows the table the logic returns for the filters on screen,
    // and the window's own Reminded column after it, empty in this shop.
    void compareWithLogic() {
        // The expected table is built from the window's own filters, so any difference lies in how
        // the window shows it.
        const ReportTable t = alertsReport(ctx(), m_window->filter());
        QVERIFY(t.complete);
        const Grid* g = grid();
        const int columns = int(t.columns.size());
        // The grid counts columns and rows from 1, row 0 being the header, and has one column more
        // than the report: the Reminded column, last.
        QCOMPARE(g->columnCount(), columns + 1);
        QCOMPARE(g->text(columns + 1, 0), AlertsWindow::kRemindedCaption);
        for (int r = 1; r <= g->rowCount(); ++r) QCOMPARE(g->text(columns + 1, r), QString());
        for (int c = 1; c <= columns; ++c) {
            QCOMPARE(g->text(c, 0), t.columns[c - 1].caption);
            // isColumnHidden takes a 0-based index, hence c - 1.
            QCOMPARE(g->isColumnHidden(c - 1), t.columns[c - 1].hidden());
        }
        QCOMPARE(g->rowCount(), int(t.rows.size()));
        // The height of a row showing a photo: the report's picture row height in twips, turned
        // into pixels and rounded.
        const int pictureHeight =
            qRound(double(ReportGridWindow::kPictureRowTwips) / Grid::kTwipsPerPixel);
        for (int r = 1; r <= g->rowCount(); ++r) {
            bool picture = false;
            for (int c = 1; c <= columns; ++c) {
                const ReportCell& cell = t.cell(r - 1, c - 1);
                if (cell.kind == ReportCellKind::Picture) {
                    QCOMPARE(g->cellKind(c, r), CellKind::Picture);
                    QCOMPARE(g->picturePath(c, r), cell.picture);
                    // A picture cell with an empty path does not make its row tall.
                    picture = picture || !cell.picture.isEmpty();
                } else {
                    QCOMPARE(g->text(c, r), cell.text);
                }
                // Every cell is read-only.
                QVERIFY(g->isLocked(c, r));
            }
            // Each row carries its report row's itemData, the photo flag the double-click on Pic
            // relies on.
            QCOMPARE(g->rowItemData(r), t.rows[r - 1].itemData);
            // Tall for a photo shown, else as tall as the text.
            if (picture) {
                QCOMPARE(g->rowHeight(r - 1), pictureHeight);
            } else {
                QVERIFY(g->rowHeight(r - 1) < pictureHeight);
            }
        }
    }

    // Finds the grid row by the hidden ItemID column; -1 when the item is not listed.
    int rowOfItem(qint64 item) {
        for (int r = 1; r <= grid()->rowCount(); ++r) {
            if (grid()->text(AlertsWindow::ItemID, r) == QString::number(item)) return r;
        }
        return -1;
    }

    // The codes listed, in grid order, joined by spaces.
    QString codes() {
        QStringList out;
        for (int r = 1; r <= grid()->rowCount(); ++r)
            out << grid()->text(AlertsWindow::ItemCode, r);
        return out.join(u' ');
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // Each test gets a new shop with the due items, an admin user and no pending alert kind; error
    // reports go to the scripted dialogs.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().PhotosFolder = m_shop->folder() + QStringLiteral("/Photos");
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        ctx().PendingAlertKind.clear();
        m_dialogs.clear();
        addDue();
    }
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        m_window.reset();
        if (m_main) {
            for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList()) {
                // An item window left editing is cancelled first, so closing the frame is not held
                // up by an entry in progress.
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
        // The shop goes last, after every window using its context is gone.
        m_shop.reset();
    }

    void opensListingWhatIsDue_data() {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("alertType");
        QTest::addColumn<QString>("dateCaption");
        QTest::addColumn<QString>("codes");  // in grid order
        // Today's 13 before yesterday's 12.
        QTest::newRow("nothing found at the log-in") << ""
                                                     << "Dress Booking"
                                                     << "Booking\r\nDate"
                                                     << "13 12";
        // Bookings list 13 (due today) before 12 (overdue since yesterday); returns list only
        // 5001, item 3 due back today. An empty pending kind leaves Dress Booking selected.
        QTest::newRow("bookings due") << "Dress Booking"
                                      << "Dress Booking"
                                      << "Booking\r\nDate"
                                      << "13 12";
        QTest::newRow("only returns due") << "Dress Return"
                                          << "Dress Return"
                                          << "Return\r\nDate"
                                          << "5001";
    }
    // It opens filled, on the kind of alert the log-in found.
    void opensListingWhatIsDue() {
        QFETCH(QString, pending);
        QFETCH(QString, alertType);
        QFETCH(QString, dateCaption);
        QFETCH(QString, codes);
        ctx().PendingAlertKind = pending;
        AlertsWindow& w = window();
        QCOMPARE(w.windowTitle(), QStringLiteral("Alerts"));
        QCOMPARE(w.cmdShow()->text(), QStringLiteral("&Show"));
        QCOMPARE(w.cmdClose()->text(), QStringLiteral("&Close"));
        QVERIFY(!w.hasFixedFrame());
        QCOMPARE(w.palette().color(QPalette::Window), QColor(224, 224, 224));
        QCOMPARE(w.dtpDate()->date(), today());
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("[Both]"));
        QCOMPARE(w.cboAlertType()->selectedText(), alertType);
        // Two alert types and four search fields are offered.
        QCOMPARE(w.cboAlertType()->count(), 2);
        QCOMPARE(w.cboSearchOn()->selectedText(), QStringLiteral("Dress Code"));
        QCOMPARE(w.cboSearchOn()->count(), 4);
        QCOMPARE(w.txtSearch()->text(), QString());
        QCOMPARE(w.txtSearch()->maxLength(), 25);
        QCOMPARE(grid()->text(AlertsWindow::DueDate, 0), dateCaption);
        // The header is 520 twips tall, in pixels at the grid's twips-per-pixel rate.
        QCOMPARE(grid()->horizontalHeader()->height(), qRound(520.0 / Grid::kTwipsPerPixel));
        // The ItemID column stays hidden (0-based index).
        QVERIFY(grid()->isColumnHidden(AlertsWindow::ItemID - 1));
        QCOMPARE(this->codes(), codes);
        compareWithLogic();
    }

    // What Show lists after each change: yesterday's date gives only 12, as 13 is not due until
    // today; the next type still lists both dresses; the next alert type is returns, 5001; the
    // next search field with no text changes nothing; text "12" finds code 12.
    void filterChangeEmptiesTheGrid_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("codesAfterShow");
        QTest::newRow("date") << "date"
                              << "12";
        QTest::newRow("type") << "type"
                              << "13 12";
        QTest::newRow("alert type") << "alert type"
                                    << "5001";
        QTest::newRow("search on") << "search on"
                                   << "13 12";
        QTest::newRow("search text") << "search text"
                                     << "12";
    }
    // Any filter change leaves an empty grid until Show is pressed.
    void filterChangeEmptiesTheGrid() {
        QFETCH(QString, filter);
        QFETCH(QString, codesAfterShow);
        AlertsWindow& w = window();
        QVERIFY(grid()->rowCount() > 0);
        // The whole date is selected and typed over in dd/MM/yyyy form.
        if (filter == u"date") {
            w.dtpDate()->setFocus();
            w.dtpDate()->selectAll();
            QTest::keyClicks(w.dtpDate(),
                             today().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        } else if (filter == u"search text") {
            w.txtSearch()->setFocus();
            QTest::keyClicks(w.txtSearch(), QStringLiteral("12"));
        } else {
            // Down moves each list to its next entry.
            ListCombo* list = filter == u"type"         ? w.cboType()
                              : filter == u"alert type" ? w.cboAlertType()
                                                        : w.cboSearchOn();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
        }
        // Emptied at once, before Show is pressed.
        QCOMPARE(grid()->rowCount(), 0);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QCOMPARE(codes(), codesAfterShow);
        compareWithLogic();
    }

    // Yesterday's booking, still waiting, is red and says it is overdue; a
    // click on the due date's header keeps the due order, other columns sort.
    void overdueRowsAreRedAndMarked() {
        AlertsWindow& w = window();
        Grid* g = w.sprAlerts();
        QCOMPARE(codes(), QStringLiteral("13 12"));
        const QString format = QStringLiteral("dd/MM/yyyy");
        // Row 1 is due today, plain; row 2 is overdue and carries the mark.
        QCOMPARE(g->text(AlertsWindow::DueDate, 1), today().toString(format));
        QCOMPARE(g->text(AlertsWindow::DueDate, 2),
                 today().addDays(-1).toString(format) + QStringLiteral(" (overdue)"));
        // The first row may have its colour unset or black; every cell of the second is red.
        for (int c = 1; c <= g->columnCount(); ++c) {
            const QColor first = g->foreColor(c, 1);
            QVERIFY(!first.isValid() || first == QColor(Qt::black));
            QCOMPARE(g->foreColor(c, 2), QColor(Qt::red));
        }
        // The due date's header keeps the due order.
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          g->cellRect(AlertsWindow::DueDate, 0).center());
        QCOMPARE(codes(), QStringLiteral("13 12"));
        // The item code's header sorts 12 before 13, and the red colour moves with its row.
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          g->cellRect(AlertsWindow::ItemCode, 0).center());
        QCOMPARE(codes(), QStringLiteral("12 13"));
        QCOMPARE(g->foreColor(AlertsWindow::Customer, 1), QColor(Qt::red));
    }

    // The due-date column's caption follows the alert type at once.
    void dateCaptionFollowsTheAlertType() {
        AlertsWindow& w = window();
        w.cboAlertType()->setFocus();
        // Down selects Dress Return; the caption changes without pressing Show.
        QTest::keyClick(w.cboAlertType(), Qt::Key_Down);
        QCOMPARE(grid()->text(AlertsWindow::DueDate, 0), QStringLiteral("Return\r\nDate"));
        QTest::keyClick(w.cboAlertType(), Qt::Key_Up);
        QCOMPARE(grid()->text(AlertsWindow::DueDate, 0), QStringLiteral("Booking\r\nDate"));
    }

    void searchTextIsTrimmed() {
        AlertsWindow& w = window();
        w.txtSearch()->setFocus();
        // Spaces on both sides of the code.
        QTest::keyClicks(w.txtSearch(), QStringLiteral("  13 "));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        // Show writes the trimmed text back into the box.
        QCOMPARE(w.txtSearch()->text(), QStringLiteral("13"));
        QCOMPARE(codes(), QStringLiteral("13"));
    }

    void withoutAnAlertTypeItAsksForOne() {
        AlertsWindow& w = window();
        // No alert type selected.
        w.cboAlertType()->setSelectedIndex(-1);
        // The message expected when Show is pressed.
        m_dialogs.failure(QStringLiteral("Please select Alert Type."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QCOMPARE(grid()->rowCount(), 0);
        // Focus is sent to the alert-type list and Show stays usable.
        QCOMPARE(focus(), w.cboAlertType());
        QVERIFY(w.cmdShow()->isEnabled());
    }

    // Item 2 has no photo flag; item 3 has the flag but no file and is listed only as a return.
    void photoDoubleClick_data() {
        QTest::addColumn<QString>("alertType");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a row with its photo") << "Dress Booking" << kWithPhoto << true;
        QTest::newRow("a row without a photo") << "Dress Booking" << kWithoutPhoto << false;
        QTest::newRow("a photo whose file is gone") << "Dress Return" << kPhotoMissing << false;
    }
    // A double-click on the Pic cell opens the item's photo, only when the
    // row has one; a missing file opens nothing and says nothing.
    void photoDoubleClick() {
        QFETCH(QString, alertType);
        QFETCH(qint64, item);
        QFETCH(bool, opens);
        ctx().PendingAlertKind = alertType;
        AlertsWindow& w = window();
        const int row = rowOfItem(item);
        QVERIFY(row > 0);
        // Item data is 0 only for item 2; item 3 shows 1 without its file.
        QCOMPARE(grid()->rowItemData(row), item == kWithoutPhoto ? 0 : 1);
        const QPoint at = grid()->cellRect(AlertsWindow::Pic, row).center();
        // Elsewhere in the row nothing opens.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->cellRect(AlertsWindow::Customer, row).center());
        // A double-click on the Customer cell opens no viewer.
        QVERIFY(!w.findChild<PictureViewer*>());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
        // QPointer becomes null if the viewer is deleted, so the check after Esc holds whether it
        // closes by hiding or by deletion.
        QPointer<PictureViewer> viewer = w.findChild<PictureViewer*>();
        QCOMPARE(bool(viewer), opens);
        if (!opens) return;
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->path(), photoOf(item));
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer || !viewer->isVisible());
        QVERIFY(w.isVisible());  // Esc closed the photo, not the window
    }

    void clickHighlightsARowAndTheHeaderClears() {
        AlertsWindow& w = window();
        Grid* g = w.sprAlerts();
        // The two booking rows, 13 and 12.
        QCOMPARE(g->rowCount(), 2);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->cellRect(AlertsWindow::Customer, 2).center());
        for (int r = 1; r <= 2; ++r) {
            // The clicked row is highlighted pink (249, 219, 242) across every column; the other
            // row stays white.
            for (int c = 1; c <= g->columnCount(); ++c)
                QCOMPARE(g->backColor(c, r), r == 2 ? QColor(249, 219, 242) : QColor(Qt::white));
        }
        // A click on a header clears the highlight.
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          g->cellRect(AlertsWindow::Customer, 0).center());
        for (int r = 1; r <= 2; ++r) {
            for (int c = 1; c <= g->columnCount(); ++c)
                QCOMPARE(g->backColor(c, r), QColor(Qt::white));
        }
    }

    void keyboard() {
        AlertsWindow& w = window();
        // Enter moves on through the filters as Tab does.
        w.dtpDate()->setFocus();
        // The focus order Return must follow from the date.
        const QList<QWidget*> path = {w.cboType(), w.cboAlertType(), w.cboSearchOn(), w.txtSearch(),
                                      w.cmdShow()};
        for (QWidget* next : path) {
            QTest::keyClick(focus(), Qt::Key_Return);
            QCOMPARE(focus(), next);
        }
        // Return on the lists changed no choice, which would have emptied the grid.
        QVERIFY(grid()->rowCount() > 0);  // nothing chosen on the way
        // Esc closes the window.
        w.txtSearch()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // After a log-in that finds only returns due, the window opens by itself
    // on the returns.
    void opensAfterTheLogInOnWhatWasFound() {
        // With every line handed over no booking is due; only order 2's item 3, due back today, is
        // left.
        db().exec(QStringLiteral("UPDATE Dress_OBR_Details SET IsBooked = 1"));
        // Windows are registered as the program does when its frame is made; the due-today message
        // comes from DueTodayMessage.
        Startup startup(ctx(), m_dialogs,
                        [this](MainWindow& main) { registerWindows(main, ctx(), m_dialogs); });
        startup.dueTodayMessage = [this] { return DueTodayMessage(ctx()); };
        QVERIFY(startup.start());
        // Return leaves the splash; the scripted information answers the alerts message shown
        // after the log-in, one return due today.
        QTest::keyClick(startup.splash(), Qt::Key_Return);
        m_dialogs.information(QStringLiteral("ALERTS LIST\r* Todays Return (1)"));
        LoginWindow* login = startup.loginWindow();
        QTest::keyClicks(login->txtName(), QStringLiteral("admin"));
        QTest::keyClicks(login->txtPassword(), TestShop::kAdminPassword);
        QTest::mouseClick(login->cmdLogin(), Qt::LeftButton);
        MainWindow* main = startup.mainWindow();
        auto* alerts = qobject_cast<AlertsWindow*>(main->FindOpenWindow(QStringLiteral("Alerts")));
        QVERIFY(alerts);
        QCOMPARE(main->mdiArea()->activeSubWindow(), alerts->subWindow());
        // The window opens active with focus on the date.
        QCOMPARE(alerts->focusWidget(), alerts->dtpDate());
        QCOMPARE(alerts->cboAlertType()->selectedText(), QStringLiteral("Dress Return"));
        QCOMPARE(alerts->sprAlerts()->text(AlertsWindow::DueDate, 0),
                 QStringLiteral("Return\r\nDate"));
        QCOMPARE(alerts->sprAlerts()->rowCount(), 1);
        QCOMPARE(alerts->sprAlerts()->text(AlertsWindow::ItemCode, 1), QStringLiteral("5001"));
        // It fits the frame of a 1366 x 768 screen.
        const QSize size = alerts->subWindow()->size();
        // It must fit the frame on a 1366 x 768 screen, at most 650 pixels tall.
        QVERIFY2(size.width() <= 1366 && size.height() <= 650,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // This frame is not m_main, so it is closed here and not by cleanup.
        main->mdiArea()->closeAllSubWindows();
        ctx().IsAutoBackup = false;
        main->closeFromCode();
    }

    // An item under edit keeps the operator out of the alerts.
    void guardedByAnUnsavedEntry() {
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        registerWindows(*m_main, ctx(), m_dialogs);
        m_main->resize(1366, 740);
        m_main->load();
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // The first Alerts opens, within the frame's visible area.
        m_main->RunCommand(QStringLiteral("Alerts"));
        auto* alerts =
            qobject_cast<AlertsWindow*>(m_main->FindOpenWindow(QStringLiteral("Alerts")));
        QVERIFY(alerts);
        QCOMPARE(alerts->windowName(), QStringLiteral("frmAlerts"));
        QMdiSubWindow* sub = alerts->subWindow();
        QVERIFY(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(sub->width() <= m_main->mdiArea()->viewport()->width());
        QVERIFY(sub->height() <= m_main->mdiArea()->viewport()->height());

        // New puts the Jewellery window into editing.
        m_main->RunCommand(QStringLiteral("Jewellery"));
        auto* item = qobject_cast<ItemWindow*>(m_main->FindOpenWindow(QStringLiteral("Jewellery")));
        QVERIFY(item);
        item->cmdNewSave()->click();
        QVERIFY(item->isEditing());
        // The message expected when Alerts is asked for during the edit.
        m_dialogs.failure(QStringLiteral("Please Save or Cancel Changes in Jewellery"));
        m_main->RunCommand(QStringLiteral("Alerts"));
        // The message and the activation may come after RunCommand returns, hence QTRY.
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        QTRY_COMPARE(m_main->mdiArea()->activeSubWindow(), item->subWindow());
    }
};

// Windows are shown, so a full application object is needed.
QTEST_MAIN(TestAlertsWindow)
#include "tst_alerts_window.moc"
