// The Item History & Bookings and All Items Info windows driven as the
// operator drives them, offscreen, on the report fixture's year. The figures
// are the logic's; here the windows must show exactly what it returns, ask
// and stop where they should, and mark the rows they are told to.
#include "app/window_registry.h"
#include "maintenance/shop_details.h"
#include "masters/photo_store.h"
#include "rental/item_calendar_view.h"
#include "rental/item_calendar_window.h"
#include "reports/all_items_window.h"
#include "reports/item_history_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/main_window.h"
#include "shell/picture_viewer.h"
#include "store/database.h"

#include "support/pdf_text.h"
#include "support/report_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

// Each test slot gets a fresh shop filled with the report fixture in init(), opens its windows
// through shown(), and drives them with real key presses and mouse clicks. Every dialog a click
// will raise is scripted in m_dialogs before that click, and cleanup() fails any test that left a
// scripted answer unused. Expected figures come from calling the logic (itemHistory, allItems,
// allItemsRows, allItemsTotalRow) on the same context. The free helpers below then compare the
// grids against those results cell by cell. The three colours are the row backgrounds the tests
// expect: white for a plain row, pink for a clicked row and cyan for the row marked by a typed
// code.
const QColor kWhite(255, 255, 255);
const QColor kPink(249, 219, 242);
const QColor kCyan(192, 255, 255);

// The grid holds the table's rows: every shown text, the row colours, each
// row's item data, every cell locked.
void compareRows(const Grid& g, const ReportTable& t) {
    // Grid coordinates are 1-based with row 0 as the caption row, so grid column c shows table
    // column c - 1, while isColumnHidden takes the zero-based index directly.
    QCOMPARE(g.columnCount(), int(t.columns.size()));
    for (int c = 1; c <= g.columnCount(); ++c) {
        QCOMPARE(g.text(c, 0), t.columns[c - 1].caption);
        QCOMPARE(g.isColumnHidden(c - 1), t.columns[c - 1].hidden());
    }
    QCOMPARE(g.rowCount(), int(t.rows.size()));
    // Grid row r holds table row r - 1, so a one-row table is checked at grid row 1 against
    // t.rows[0].
    for (int r = 1; r <= g.rowCount(); ++r) {
        const ReportRow& row = t.rows[r - 1];
        for (int c = 1; c <= g.columnCount(); ++c) {
            QCOMPARE(g.text(c, r), t.cell(r - 1, c - 1).text);
            QVERIFY(g.isLocked(c, r));
            const QColor fore = g.foreColor(c, r);
            // A cell with no foreground set gives an invalid colour and counts as black. The mask
            // drops the alpha byte of the QRgb so it can match the 24-bit row colour; opaque red
            // 0xFFFF0000 becomes 0xFF0000.
            QCOMPARE(fore.isValid() ? fore.rgb() & 0xFFFFFF : rgb::kBlack, row.color);
        }
    }
}

// Every cell of the grid has that background, but for one row.
bool allCellsAre(const Grid& g, const QColor& ground, int exceptRow = 0) {
    // With the default exceptRow of 0 no data row is skipped, because data rows start at 1.
    for (int r = 1; r <= g.rowCount(); ++r) {
        if (r == exceptRow) continue;
        for (int c = 1; c <= g.columnCount(); ++c) {
            if (g.backColor(c, r) != ground) return false;
        }
    }
    return true;
}

// True only when every cell of that one row has the given background.
bool rowIs(const Grid& g, int row, const QColor& ground) {
    for (int c = 1; c <= g.columnCount(); ++c) {
        if (g.backColor(c, row) != ground) return false;
    }
    return true;
}

// A 40 x 60 single-colour JPEG. Because QVERIFY sits inside a helper, a failed save returns only
// from here; the test is still marked failed.
void savePicture(const QString& path, Qt::GlobalColor colour) {
    QImage picture(QSize(40, 60), QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path, "JPG"));
}

// Maps a zero-based all_items column index to the grid's 1-based column, so index 3 is grid column
// 4.
constexpr int col(int allItemsColumn) {
    return allItemsColumn + 1;
}

}  // namespace

// Each test slot builds its windows over a fresh TestShop context. The windows and the main window
// are owned here and torn down in cleanup() before the shop that backs them.
class TestItemReportWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Queues the answers for dialogs the windows will raise and records every dialog shown, with
    // its kind and text.
    ScriptedDialogs m_dialogs;
    // Windows are owned here so they outlive the helper that created them; each call to shown()
    // replaces the window held before.
    std::unique_ptr<ItemHistoryWindow> m_history;
    std::unique_ptr<AllItemsWindow> m_items;
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }
    Database& db() { return ctx().yearDb(); }

    // Creates a new window over the current context and the scripted dialogs, and shows and
    // activates it. The wait's result is discarded, so a window that never becomes active under
    // the offscreen platform does not fail the test.
    template <typename W>
    W& shown(std::unique_ptr<W>& window) {
        window = std::make_unique<W>(ctx(), m_dialogs);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        return *window;
    }
    ItemHistoryWindow& history() { return shown(m_history); }
    AllItemsWindow& items() { return shown(m_items); }

    // Items 101 to 140, codes 1001 to 1040, every other one flagged as having
    // a photo, and every other of those with its file there: 50 items of the
    // type [Both] in all, two of them another profile's.
    void addManyItems() {
        // Odd i gets IsPhoto_1 = 1, giving 20 flagged items, and only i = 1, 5, 9, ..., 37 get a
        // file, giving 10 items (IDs 101, 105, ..., 137). Every item with a file is therefore
        // flagged, and the other 10 flagged items have none. Item 107 has the status 'booked'.
        for (int i = 1; i <= 40; ++i) {
            db().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, "
                                     "Status, IsPhoto_1) VALUES (1, ?, 'Dress', ?, ?, ?, ?)"),
                      {100 + i, 1000 + i, QStringLiteral("Gown %1").arg(i),
                       i == 7 ? QStringLiteral("booked") : QStringLiteral("Available"), i % 2});
            if (i % 4 == 1) savePicture(itemPhotoPath(ctx(), 100 + i, 1), Qt::darkGreen);
        }
    }

    // Whether the row's item has a photo to show: flagged, and its file there.
    static bool photoThere(const ReportRow& row) {
        // A row's itemData of 1 is taken as the photo flag; the picture path of its kPic cell must
        // also exist on disk.
        return row.itemData == 1 && QFileInfo::exists(row.cells[all_items::kPic].picture);
    }
    // A row is as tall as a picture where it shows one, else as its text.
    static bool rowFits(const Grid& g, int row, bool picture) {
        // The picture row height in pixels is the twips value divided by twips per pixel, rounded.
        // A text row must be shorter than that but at least one font line tall.
        const int pictureHeight =
            qRound(double(ReportGridWindow::kPictureRowTwips) / Grid::kTwipsPerPixel);
        const int height = g.rowHeight(row - 1);
        return picture ? height == pictureHeight
                       : height < pictureHeight && height >= g.fontMetrics().height();
    }

    // Selecting everything first makes typing replace the old code rather than append to it. An
    // empty code is entered by deleting the selection, and the final compare proves the box shows
    // exactly the code.
    static void typeCode(NumberBox* box, const QString& code) {
        box->setFocus();
        box->selectAll();
        if (code.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Delete);
        } else {
            QTest::keyClicks(box, code);
        }
        QCOMPARE(box->text(), code);
    }
    // The cell is made active and its rectangle must be valid before the click is sent to the
    // viewport at the cell's centre.
    static void clickCell(Grid* g, int col, int row) {
        g->setActiveCell(col, row);
        const QRect at = g->cellRect(col, row);
        QVERIFY(at.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at.center());
    }
    // The last code of the rows shown, as the label tells it.
    static QString lastCodeText(const ReportTable& t, int rows) {
        // rows is a count, so the last shown row is index rows - 1; for 25 rows that is table row
        // 24.
        return QStringLiteral("Last Dress Code: ") + t.cell(rows - 1, all_items::kCode).text;
    }

  private slots:
    // Runs once, before any test slot.
    void initTestCase() { test::isolateSettings(); }
    // Runs before every slot and every data row, so each case starts from the same fixture year.
    // The context's reporter is the scripted dialogs, so messages raised by the logic are scripted
    // and recorded too. Old dialog records are cleared before the fixture is filled.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        m_dialogs.clear();
        test::fillReportFixture(*m_shop);
    }
    void cleanup() {
        // A queued answer that was never asked for means the window skipped a dialog the test
        // expected.
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        // The windows were built over the shop's context, so they go before m_shop is reset.
        m_history.reset();
        m_items.reset();
        if (m_main) {
            m_main->mdiArea()->closeAllSubWindows();
            // IsAutoBackup is cleared before the main window is closed from code, after its
            // sub-windows are closed.
            ctx().IsAutoBackup = false;
            m_main->closeFromCode();
            m_main.reset();
        }
        // The hook's lambdas capture locals of the finished test, so it must not survive into the
        // next one.
        m_dialogs.onShow = nullptr;
        m_shop.reset();
    }

    // ---- Item History & Bookings

    void itemHistoryShowsTheItem_data() {
        // byEnter chooses between Return in the code box and a click on Show. The codes cover
        // items with and without photos, history lines, bookings and jewellery.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("photo, history and a booking, Show") << "12" << false;
        QTest::newRow("photo, history and a booking, Enter") << "12" << true;
        QTest::newRow("returned and cancelled lines") << "15" << true;
        QTest::newRow("flagged photo missing") << "120" << false;
        QTest::newRow("photo file not flagged") << "21" << true;
        QTest::newRow("jewellery with a waiting line") << "5001" << false;
        QTest::newRow("handed over, not back") << "30" << true;
    }
    // Show, or Enter in the code box, fills the boxes, the photo and both
    // grids with what the logic returns for the code.
    void itemHistoryShowsTheItem() {
        QFETCH(QString, code);
        QFETCH(bool, byEnter);
        ItemHistoryWindow& w = history();
        QCOMPARE(w.windowTitle(), QStringLiteral("Report: Item History & Bookings"));
        QCOMPARE(w.objectName(), QStringLiteral("frmReport_Dress_History_Bookings"));
        // Show is the default button, so Return anywhere in the window can press it.
        QVERIFY(w.cmdShow()->isDefault());
        QCOMPARE(w.imgPhoto()->toolTip(), QStringLiteral("Double click to Enlarge"));
        QCOMPARE(w.txtDress_Code()->maximum(), 9999);
        QCOMPARE(w.sprHisotry()->rowCount(), 0);
        QCOMPARE(w.sprBooking()->rowCount(), 0);
        // The code box has focus as soon as the window opens.
        QCOMPARE(QApplication::focusWidget(), w.txtDress_Code());

        typeCode(w.txtDress_Code(), code);
        if (byEnter) {
            QTest::keyClick(w.txtDress_Code(), Qt::Key_Return);
        } else {
            QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        }
        // The expected result is computed from the logic for the same code. Requiring a real item
        // keeps the test from passing by comparing two empty results.
        const ItemHistory h = itemHistory(ctx(), code.toLongLong());
        QVERIFY(h.itemId > 0);
        QCOMPARE(w.itemId(), h.itemId);
        QCOMPARE(w.photoPath(), h.photo);
        QCOMPARE(w.lblOrder_Count()->text(), h.orderCountText());
        QCOMPARE(w.lblEarnings()->text(), h.earningsText());
        compareRows(*w.sprHisotry(), h.history);
        // A failed QCOMPARE inside compareRows returns only from the helper, so the test stops
        // here itself to avoid a cascade of further failures.
        if (QTest::currentTestFailed()) return;
        compareRows(*w.sprBooking(), h.bookings);
        if (QTest::currentTestFailed()) return;
        QVERIFY(w.cmdShow()->isEnabled());
        // A known code raises no dialog at all.
        QVERIFY(m_dialogs.shown.isEmpty());

        // F9: the item's calendar.
        QTest::keyClick(&w, Qt::Key_F9);
        // The calendar opened by F9 is a child of the report window, so findChild finds it; it
        // must show the same item's month.
        auto* calendar = w.findChild<ItemCalendarWindow*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->calItem()->month().itemId, h.itemId);
        calendar->close();
    }

    // A barcode scanner types a label's digits at once and then Enter: Item
    // History shows the item, All Items marks its row, as typed digits do.
    void aScannedLabelWorksLikeTypedDigits() {
        // Keys go to whatever widget has focus, as a scanner's keystrokes would.
        ItemHistoryWindow& h = history();
        QCOMPARE(QApplication::focusWidget(), h.txtDress_Code());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.itemId(), itemHistory(ctx(), 5001).itemId);
        QVERIFY(m_dialogs.shown.isEmpty());
        // Label after label: each scan shows its item.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("120"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.itemId(), itemHistory(ctx(), 120).itemId);
        QVERIFY(m_dialogs.shown.isEmpty());

        AllItemsWindow& w = items();
        // Show ends with "Completed.", so that answer is queued before the click.
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        Grid* g = w.sprDress();
        w.txtDress_Code()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("120"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // searchColumn looks down the code column and returns a grid row above 0 when the code is
        // found.
        const int row120 = g->searchColumn(col(all_items::kCode), 0, QStringLiteral("120"));
        QVERIFY(row120 > 0);
        QVERIFY(rowIs(*g, row120, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row120));
        QCOMPARE(g->activeRow(), row120);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const int row5001 = g->searchColumn(col(all_items::kCode), 0, QStringLiteral("5001"));
        QVERIFY(row5001 > 0);
        QVERIFY(rowIs(*g, row5001, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row5001));
    }

    // The export buttons write what the windows show: the item's three blocks,
    // and the items with their total, the same files as the command line's.
    void exportsWhatTheWindowsShow() {
        QTemporaryDir out;
        // A file that cannot be opened reads as "(missing)" rather than as empty contents.
        const auto readAll = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
        };
        // The expected files are the command line's output for the same fixture, found through a
        // directory given at build time.
        const QString expectedDir = QStringLiteral(KESTRANO_REPORT_EXPECTED_DIR "/");

        ItemHistoryWindow& h = history();
        // CSV export stays disabled until an item is shown.
        QVERIFY(!h.cmdCsv()->isEnabled());
        typeCode(h.txtDress_Code(), QStringLiteral("12"));
        QTest::keyClick(h.txtDress_Code(), Qt::Key_Return);
        QVERIFY(h.cmdCsv()->isEnabled());
        const QString historyFile = out.filePath(QStringLiteral("history.csv"));
        // The scripted save dialog answers with this path.
        m_dialogs.file(historyFile);
        QTest::mouseClick(h.cmdCsv(), Qt::LeftButton);
        QCOMPARE(readAll(historyFile),
                 readAll(expectedDir + QStringLiteral("item_history_12.csv")));
        // Typing a new code clears the shown item, which disables export again.
        typeCode(h.txtDress_Code(), QStringLiteral("1"));
        QVERIFY(!h.cmdCsv()->isEnabled());

        AllItemsWindow& w = items();
        w.cboType()->setFocus();
        // From [Both], two Down presses select Jewellery: the order is [Both], Dress, Jewellery.
        QTest::keyClick(w.cboType(), Qt::Key_Down);
        QTest::keyClick(w.cboType(), Qt::Key_Down);
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("Jewellery"));
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        const QString itemsFile = out.filePath(QStringLiteral("items.csv"));
        m_dialogs.file(itemsFile);
        QTest::mouseClick(w.cmdCsv(), Qt::LeftButton);
        QCOMPARE(readAll(itemsFile),
                 readAll(expectedDir + QStringLiteral("all_items_jewellery.csv")));
    }

    // The PDF each window saves begins with the title block kestrano-admin
    // writes for the same report: the shop, the report, the item or the type.
    void savedPdfsCarryTheTitleBlock() {
        ShopDetails shop = defaultShopDetails();
        shop.name = QStringLiteral("Lakshmi Rentals");
        // The shop name written for profile 1 in the general database becomes the first line of
        // each PDF's title block.
        writeShopDetails(ctx().generalDb(), 1, shop, 1);
        QTemporaryDir out;
        // Only the first three text runs of the PDF are compared: shop, report, and item or type.
        // A file that cannot be read gives an empty list.
        const auto titleBlock = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? test::pdfTexts(f.readAll()).mid(0, 3)
                                               : QStringList();
        };
        // Items on the third title line are joined by a middle dot with three spaces on each side.
        const QString dot = QStringLiteral("   \u00B7   ");

        ItemHistoryWindow& h = history();
        typeCode(h.txtDress_Code(), QStringLiteral("12"));
        QTest::keyClick(h.txtDress_Code(), Qt::Key_Return);
        const QString historyFile = out.filePath(QStringLiteral("history.pdf"));
        m_dialogs.file(historyFile);
        QTest::mouseClick(h.cmdPdf(), Qt::LeftButton);
        QCOMPARE(titleBlock(historyFile),
                 (QStringList{QStringLiteral("Lakshmi Rentals"),
                              QStringLiteral("Item History & Bookings"),
                              QStringLiteral("Item: Dress Code 12, Red Lehenga") + dot +
                                  QStringLiteral("Year: 2024-25")}));

        AllItemsWindow& w = items();
        w.cboType()->setFocus();
        QTest::keyClick(w.cboType(), Qt::Key_Down);
        QTest::keyClick(w.cboType(), Qt::Key_Down);
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        const QString itemsFile = out.filePath(QStringLiteral("items.pdf"));
        m_dialogs.file(itemsFile);
        QTest::mouseClick(w.cmdPdf(), Qt::LeftButton);
        QCOMPARE(titleBlock(itemsFile),
                 (QStringList{
                     QStringLiteral("Lakshmi Rentals"), QStringLiteral("All Items Info"),
                     QStringLiteral("Year: 2024-25") + dot + QStringLiteral("Type: Jewellery")}));
    }

    void itemHistoryRefusesAnUnknownCode_data() {
        // 9998 is within the box's maximum of 9999 but no item has that code.
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("no such item") << "9998";
    }
    // An unknown code leaves everything empty, says so with the critical
    // icon and puts the operator back in the code box.
    void itemHistoryRefusesAnUnknownCode() {
        QFETCH(QString, code);
        ItemHistoryWindow& w = history();
        // Showing item 12 first proves that the refusal empties filled boxes and grids, not boxes
        // that were already empty.
        typeCode(w.txtDress_Code(), QStringLiteral("12"));
        QTest::keyClick(w.txtDress_Code(), Qt::Key_Return);
        QVERIFY(w.sprHisotry()->rowCount() > 0);

        typeCode(w.txtDress_Code(), code);
        // Focus is moved to Show first, so the focus found on the code box afterwards is put there
        // by the window.
        w.cmdShow()->setFocus();
        // The critical message is scripted with the exact text the window must show.
        m_dialogs.failure(kInvalidDressCode);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(ShownDialog::Critical), QStringList{kInvalidDressCode});
        QCOMPARE(QApplication::focusWidget(), w.txtDress_Code());
        QCOMPARE(w.itemId(), 0);
        QVERIFY(w.photoPath().isEmpty());
        QVERIFY(w.lblOrder_Count()->text().isEmpty());
        QVERIFY(w.lblEarnings()->text().isEmpty());
        QCOMPARE(w.sprHisotry()->rowCount(), 0);
        QCOMPARE(w.sprBooking()->rowCount(), 0);
        QVERIFY(w.cmdShow()->isEnabled());
    }

    // A key typed in the code box empties the boxes, the photo and both
    // grids at once; the photo, a real picture, enlarges on a double-click.
    void itemHistoryTypingClearsAndThePhotoEnlarges() {
        savePicture(itemPhotoPath(ctx(), 1, 1), Qt::red);
        ItemHistoryWindow& w = history();
        // Before any item is shown the photo box has no picture, so a double-click must open no
        // viewer.
        QTest::mouseDClick(w.imgPhoto(), Qt::LeftButton);  // no photo yet: nothing
        QVERIFY(!w.findChild<PictureViewer*>());

        typeCode(w.txtDress_Code(), QStringLiteral("12"));
        // The keypad Enter key works like Return.
        QTest::keyClick(w.txtDress_Code(), Qt::Key_Enter);
        QVERIFY(w.sprHisotry()->rowCount() > 0);
        QVERIFY(w.sprBooking()->rowCount() > 0);
        QVERIFY(!w.lblOrder_Count()->text().isEmpty());
        QVERIFY(!w.lblEarnings()->text().isEmpty());
        QCOMPARE(w.photoPath(), itemPhotoPath(ctx(), 1, 1));
        const QPixmap shown = w.imgPhoto()->picture();
        QVERIFY(!shown.isNull());
        // Fitted whole into the box.
        QVERIFY(shown.width() <= w.imgPhoto()->contentsRect().width());
        QVERIFY(shown.height() <= w.imgPhoto()->contentsRect().height());
        // Sampling the centre of the grabbed label proves the red picture was actually painted:
        // strong red and little green. The colour's name is printed on failure.
        const QImage drawn = w.imgPhoto()->grab().toImage();
        const QColor middle = drawn.pixelColor(drawn.rect().center());
        QVERIFY2(middle.red() > 200 && middle.green() < 60, qPrintable(middle.name()));

        QTest::mouseDClick(w.imgPhoto(), Qt::LeftButton);
        // QPointer turns null if the viewer deletes itself on close, so the check after Escape and
        // the delete both stay valid.
        QPointer<PictureViewer> viewer = w.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), itemPhotoPath(ctx(), 1, 1));
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer || !viewer->isVisible());
        delete viewer;

        w.txtDress_Code()->setFocus();
        // End then 3 appends a digit, making "123"; that single key must clear the item, both
        // grids, the labels and the photo.
        QTest::keyClick(w.txtDress_Code(), Qt::Key_End);
        QTest::keyClick(w.txtDress_Code(), Qt::Key_3);
        QCOMPARE(w.txtDress_Code()->text(), QStringLiteral("123"));
        QCOMPARE(w.itemId(), 0);
        QCOMPARE(w.sprHisotry()->rowCount(), 0);
        QCOMPARE(w.sprBooking()->rowCount(), 0);
        QVERIFY(w.lblOrder_Count()->text().isEmpty());
        QVERIFY(w.lblEarnings()->text().isEmpty());
        QVERIFY(w.photoPath().isEmpty());
        QVERIFY(w.imgPhoto()->picture().isNull());
        // With the photo cleared, a double-click again opens nothing.
        QTest::mouseDClick(w.imgPhoto(), Qt::LeftButton);
        QVERIFY(!w.findChild<PictureViewer*>());
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // A click in either grid highlights its row there.
    void itemHistoryRowsHighlight() {
        ItemHistoryWindow& w = history();
        typeCode(w.txtDress_Code(), QStringLiteral("12"));
        QTest::keyClick(w.txtDress_Code(), Qt::Key_Return);
        for (Grid* g : {w.sprHisotry(), w.sprBooking()}) {
            QVERIFY(g->rowCount() > 0);
            // The last row is clicked; that whole row turns pink and every other cell stays white.
            clickCell(g, 1, g->rowCount());
            QVERIFY(rowIs(*g, g->rowCount(), kPink));
            QVERIFY(allCellsAre(*g, kWhite, g->rowCount()));
        }
    }

    // ---- All Items Info

    void allItemsListsEveryItem_data() {
        // typeSteps is the number of Down presses from [Both]: 0 is [Both], 1 Dress, 2 Jewellery.
        QTest::addColumn<int>("typeSteps");
        QTest::newRow("both") << 0;
        QTest::newRow("dress") << 1;
        QTest::newRow("jewellery") << 2;
    }
    // Without pictures the whole list comes at once, never asking: the
    // logic's rows, stars where there is a photo, and the total row; then
    // "Completed.".
    void allItemsListsEveryItem() {
        QFETCH(int, typeSteps);
        // Fifty items make a list longer than 25 rows, yet without pictures no question is asked.
        addManyItems();
        AllItemsWindow& w = items();
        QCOMPARE(w.windowTitle(), QStringLiteral("Report: All Items Info"));
        QCOMPARE(w.objectName(), QStringLiteral("frmReport_All_Dressess_Info"));
        QCOMPARE(w.lblLast_Dress_Code()->text(), QStringLiteral("(Last Dress Code)"));
        QCOMPARE(w.cboType()->selectedText(), QStringLiteral("[Both]"));
        QVERIFY(!w.chkShow_Dress_Image()->isChecked());
        QVERIFY(!w.PrBar()->isVisible());
        QCOMPARE(w.sprDress()->rowCount(), 0);
        w.cboType()->setFocus();
        for (int i = 0; i < typeSteps; ++i) QTest::keyClick(w.cboType(), Qt::Key_Down);

        bool barShown = false;
        // Records the progress bar's visibility at the moment the dialog appears, which shows
        // whether the bar was hidden before "Completed.".
        m_dialogs.onShow = [&](const ShownDialog&) { barShown = w.PrBar()->isVisible(); };
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QVERIFY(!barShown);  // gone before "Completed."
        QVERIFY(!w.PrBar()->isVisible());

        // The expected table comes from the logic with the window's own filter, whose type must
        // match the entry chosen.
        const ReportTable t = allItems(ctx(), w.filter());
        QCOMPARE(w.filter().type, (QStringList{QStringLiteral("[Both]"), QStringLiteral("Dress"),
                                               QStringLiteral("Jewellery")}[typeSteps]));
        Grid* g = w.sprDress();
        QCOMPARE(g->rowCount(), int(t.rows.size()));
        for (int r = 1; r <= g->rowCount(); ++r) {
            const ReportRow& row = t.rows[r - 1];
            for (int c = 1; c <= g->columnCount(); ++c) {
                // The picture column is skipped here and checked by kind just below.
                if (c == col(all_items::kPic)) continue;
                const ReportCell& cell = t.cell(r - 1, c - 1);
                // The next booking's cell holds the bare date its editor reads.
                QCOMPARE(g->text(c, r), c == col(all_items::kNextBooking) && cell.date.isValid()
                                            ? cell.date.toString(kAllItemsDateFormat)
                                            : cell.text);
            }
            // Each grid row carries its table row's item data.
            QCOMPARE(g->rowItemData(r), row.itemData);
            // A star only where there is a photo to open behind it.
            if (photoThere(row)) {
                QCOMPARE(g->cellKind(col(all_items::kPic), r), CellKind::Button);
                QCOMPARE(g->cellType(col(all_items::kPic), r).picturePath,
                         AllItemsWindow::kStarPicture);
            } else {
                QCOMPARE(g->cellKind(col(all_items::kPic), r), CellKind::StaticText);
                QVERIFY(g->text(col(all_items::kPic), r).isEmpty());
            }
            // Without pictures every row, the total included, is text height.
            QVERIFY(rowFits(*g, r, false));
            // The vertical header is zero-based. Data rows are numbered by their grid row (1, 2,
            // ...), and a non-data row such as the total has a blank header.
            QCOMPARE(g->model()->headerData(r - 1, Qt::Vertical).toString(),
                     row.kind == ReportRow::Kind::Data ? QString::number(r) : QString());
            // A negative cell colour means none was set, which counts as black, as does a grid
            // cell with no foreground.
            const QColor status = g->foreColor(col(all_items::kStatus), r);
            QCOMPARE(status.isValid() ? status.rgb() & 0xFFFFFF : rgb::kBlack,
                     quint32(t.cell(r - 1, all_items::kStatus).color >= 0
                                 ? t.cell(r - 1, all_items::kStatus).color
                                 : rgb::kBlack));
            QVERIFY(g->isLocked(col(all_items::kCode), r));
            QVERIFY(g->isLocked(col(all_items::kStatus), r));
        }
        // The grid's last row is the total, labelled in the measurements column.
        QCOMPARE(g->text(col(all_items::kMeasurements), g->rowCount()), QStringLiteral("Total"));
        // The label names the last data row's code, so the total row is left out: t.rows.size() -
        // 1 rows.
        QCOMPARE(w.lblLast_Dress_Code()->text(), lastCodeText(t, int(t.rows.size()) - 1));
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Completed.")});

        // A change of type or of "Show Item Image" empties the list.
        for (int step = 0; step < 2; ++step) {
            m_dialogs.information(QStringLiteral("Completed."));
            QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
            QVERIFY(g->rowCount() > 0);
            if (step == 0) {
                w.cboType()->setFocus();
                QTest::keyClick(w.cboType(), typeSteps == 0 ? Qt::Key_Down : Qt::Key_Up);
            } else {
                QTest::mouseClick(w.chkShow_Dress_Image(), Qt::LeftButton);
            }
            QCOMPARE(g->rowCount(), 0);
            QVERIFY(w.lblLast_Dress_Code()->text().isEmpty());
        }
    }

    void allItemsWithPicturesAsks_data() {
        // answers are the replies to the questions in order; rows is how many data rows stay
        // listed; end is the closing message.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("end");
        // Answering No at the first question leaves 25 of the 50 rows.
        QTest::newRow("No after 25")
            << QList<bool>{false} << 25 << QStringLiteral("Stopped after 25 of 50 items.");
        // Nothing was left when the second question came.
        QTest::newRow("Yes after 25, No after 50")
            << QList<bool>{true, false} << 50 << QStringLiteral("Completed.");
        QTest::newRow("Yes to both")
            << QList<bool>{true, true} << 50 << QStringLiteral("Completed.");
    }
    // With pictures the list stops after every 25 rows to ask; No keeps the
    // rows shown and adds the total over them, and the end says the list
    // was stopped.
    void allItemsWithPicturesAsks() {
        QFETCH(QList<bool>, answers);
        QFETCH(int, rows);
        QFETCH(QString, end);
        addManyItems();
        AllItemsWindow& w = items();
        QTest::mouseClick(w.chkShow_Dress_Image(), Qt::LeftButton);
        QVERIFY(w.chkShow_Dress_Image()->isChecked());
        // The logic's rows without a total: 40 added items plus the fixture's, 50 in all.
        const ReportTable t = allItemsRows(ctx(), w.filter());
        QCOMPARE(t.rows.size(), 50);

        Grid* g = w.sprDress();
        QStringList atQuestion;
        // At each question this records the grid's row count, the progress bar's state and value,
        // and the last-code label. That shows the grid is filled up to the question and the label
        // is kept current.
        m_dialogs.onShow = [&](const ShownDialog& d) {
            if (d.kind != ShownDialog::Question) return;
            atQuestion << QStringLiteral("%1 rows, bar %2 at %3, %4")
                              .arg(g->rowCount())
                              .arg(w.PrBar()->isVisible() ? QStringLiteral("shown")
                                                          : QStringLiteral("hidden"))
                              .arg(w.PrBar()->value())
                              .arg(w.lblLast_Dress_Code()->text());
        };
        // Answers are queued in the order the questions will come.
        for (bool yes : answers) {
            if (yes) {
                m_dialogs.yes();
            } else {
                m_dialogs.no();
            }
        }
        m_dialogs.information(end);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(ShownDialog::Information), QStringList{end});

        QStringList questions;
        QStringList expected;
        // Question i comes after 25 * i rows, with the bar at the same value and no total yet. For
        // i = 2 that is "50 rows, bar shown at 50, " followed by the label for row 50's code.
        for (int i = 1; i <= answers.size(); ++i) {
            questions << QStringLiteral("Do you want to Continue?");
            expected << QStringLiteral("%1 rows, bar shown at %1, ").arg(25 * i) +
                            lastCodeText(t, 25 * i);
        }
        QCOMPARE(m_dialogs.texts(ShownDialog::Question), questions);
        QCOMPARE(atQuestion, expected);
        // One more row than the data rows: the total added after them.
        QCOMPARE(g->rowCount(), rows + 1);
        for (int r = 1; r <= rows; ++r) {
            QCOMPARE(g->text(col(all_items::kCode), r), t.cell(r - 1, all_items::kCode).text);
            QCOMPARE(g->rowItemData(r), t.rows[r - 1].itemData);
            const bool picture = photoThere(t.rows[r - 1]);
            if (picture) {
                // With pictures the photo cell is a picture cell holding the row's file; without
                // pictures it is a star button, as checked in allItemsListsEveryItem.
                QCOMPARE(g->cellKind(col(all_items::kPic), r), CellKind::Picture);
                QCOMPARE(g->picturePath(col(all_items::kPic), r),
                         t.cell(r - 1, all_items::kPic).picture);
            } else {
                QCOMPARE(g->cellKind(col(all_items::kPic), r), CellKind::StaticText);
            }
            QVERIFY(rowFits(*g, r, picture));
        }
        QVERIFY(rowFits(*g, rows + 1, false));
        // headerData is zero-based, so index rows is the total row, which has no number.
        QVERIFY(g->model()->headerData(rows, Qt::Vertical).toString().isEmpty());
        // The total covers only the rows listed, so after No at 25 it sums 25 rows, not 50.
        const ReportRow total = allItemsTotalRow(t, rows);
        for (int c = 1; c <= g->columnCount(); ++c)
            QCOMPARE(g->text(c, rows + 1), total.cells[c - 1].text);
        // Once stopped, the label still names the last listed row.
        QCOMPARE(w.lblLast_Dress_Code()->text(), lastCodeText(t, rows));
        QVERIFY(!w.PrBar()->isVisible());
        QVERIFY(w.cmdShow()->isEnabled());
    }

    // A list that failed says it is not complete, never "Completed.".
    void allItemsFailureIsNotCompleted() {
        AllItemsWindow& w = items();
        // Renaming this table makes the list fail while it is being built.
        db().exec(QStringLiteral("ALTER TABLE Dress_OBR_Details RENAME TO Dress_OBR_Old"));
        // The failure message comes first, then the not-completed message.
        m_dialogs.failure().information(AllItemsWindow::kNotCompleted);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        // The first dialog's text must name Fill_Fields.
        QVERIFY(m_dialogs.texts().first().contains(QStringLiteral("Fill_Fields")));
        QCOMPARE(m_dialogs.texts(ShownDialog::Information),
                 QStringList{QStringLiteral("Not completed: the list stopped at an error.")});
        QVERIFY(w.cmdShow()->isEnabled());
    }

    // An item whose next booking has passed shows that date in red, and a
    // file of the list says "(overdue)" beside it.
    void allItemsOverdueNextBooking() {
        AllItemsWindow& w = items();
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        Grid* g = w.sprDress();
        // The fixture's waiting lines are all in 2024.
        const int row = g->searchColumn(col(all_items::kCode), 0, QStringLiteral("5001"));
        QVERIFY(row > 0);
        QCOMPARE(g->text(col(all_items::kNextBooking), row), QStringLiteral("20-06-2024"));
        QCOMPARE(g->foreColor(col(all_items::kNextBooking), row), QColor(Qt::red));
        // The caption splits over two lines with CR LF.
        QCOMPARE(g->text(col(all_items::kNextBooking), 0), QStringLiteral("Next\r\nBooking"));
        // The logic's table, from which files of the list are written, keeps the "(overdue)" note
        // that the grid cell leaves out. Table row row - 1 matches grid row row.
        const ReportTable shown = allItems(ctx(), w.filter());
        const int at = row - 1;
        QCOMPARE(shown.cell(at, all_items::kNextBooking).text,
                 QStringLiteral("20-06-2024 (overdue)"));
    }

    // Each code typed marks its row light cyan and makes it active; a code
    // not listed leaves every cell white; a click then highlights as usual.
    void allItemsJumpMarksTheCode() {
        AllItemsWindow& w = items();
        // A code typed before anything is listed marks nothing once the list is shown.
        typeCode(w.txtDress_Code(), QStringLiteral("15"));  // nothing listed yet
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        Grid* g = w.sprDress();
        QVERIFY(g->rowCount() > 0);
        QVERIFY(allCellsAre(*g, kWhite));

        const auto rowOf = [g](const QString& code) {
            return g->searchColumn(col(all_items::kCode), 0, code);
        };
        // Jump marks the code typed earlier and makes its code cell the active cell.
        QTest::mouseClick(w.cmdJump(), Qt::LeftButton);
        const int row15 = rowOf(QStringLiteral("15"));
        QVERIFY(row15 > 0);
        QVERIFY(rowIs(*g, row15, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row15));
        QCOMPARE(g->activeRow(), row15);
        QCOMPARE(g->activeCol(), col(all_items::kCode));

        // Typing alone marks the row, with no Jump needed.
        typeCode(w.txtDress_Code(), QStringLiteral("12"));
        const int row12 = rowOf(QStringLiteral("12"));
        QVERIFY(rowIs(*g, row12, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row12));
        // Each key moves the mark to the code the box now holds.
        QTest::keyClick(w.txtDress_Code(), Qt::Key_0);  // 120
        const int row120 = rowOf(QStringLiteral("120"));
        QVERIFY(row120 > 0 && row120 != row12);
        QVERIFY(rowIs(*g, row120, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row120));
        QCOMPARE(g->activeRow(), row120);

        // A code not listed clears every mark.
        QTest::keyClick(w.txtDress_Code(), Qt::Key_7);  // 1207: not listed
        QVERIFY(allCellsAre(*g, kWhite));

        typeCode(w.txtDress_Code(), QStringLiteral("5020"));
        const int row5020 = rowOf(QStringLiteral("5020"));
        QVERIFY(rowIs(*g, row5020, kCyan));
        // The clicked row is any row other than 5020's, so the click must replace the cyan mark
        // with pink.
        const int clicked = row5020 == 1 ? 2 : 1;
        clickCell(g, col(all_items::kStatus), clicked);
        QVERIFY(rowIs(*g, clicked, kPink));
        QVERIFY(allCellsAre(*g, kWhite, clicked));

        // Jump marks the code box's row again.
        QTest::mouseClick(w.cmdJump(), Qt::LeftButton);
        QVERIFY(rowIs(*g, row5020, kCyan));
        QVERIFY(allCellsAre(*g, kWhite, row5020));
    }

    // A star opens the item's photo at a click, a picture at a double-click;
    // an item without a photo opens nothing.
    void allItemsPhotosOpen() {
        // A blue picture for item 1, the item with code 12.
        savePicture(itemPhotoPath(ctx(), 1, 1), Qt::blue);
        AllItemsWindow& w = items();
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        Grid* g = w.sprDress();
        const int row12 = g->searchColumn(col(all_items::kCode), 0, QStringLiteral("12"));
        const int row15 = g->searchColumn(col(all_items::kCode), 0, QStringLiteral("15"));
        QVERIFY(row12 > 0 && row15 > 0);

        // Neither a click nor a double-click on a row without a photo file opens a viewer.
        clickCell(g, col(all_items::kPic), row15);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                           g->cellRect(col(all_items::kPic), row15).center());
        QVERIFY(!w.findChild<PictureViewer*>());
        // In star mode a single click opens the viewer.
        clickCell(g, col(all_items::kPic), row12);
        QPointer<PictureViewer> viewer = w.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), itemPhotoPath(ctx(), 1, 1));
        delete viewer;

        // Turning pictures on requires showing the list again; a single click on a picture cell
        // then opens nothing, and a double-click does.
        QTest::mouseClick(w.chkShow_Dress_Image(), Qt::LeftButton);
        m_dialogs.information(QStringLiteral("Completed."));
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
        QCOMPARE(g->cellKind(col(all_items::kPic), row12), CellKind::Picture);
        clickCell(g, col(all_items::kPic), row12);
        QVERIFY(!w.findChild<PictureViewer*>());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                           g->cellRect(col(all_items::kPic), row12).center());
        viewer = w.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), itemPhotoPath(ctx(), 1, 1));
        delete viewer;
        // The picture is drawn into its cell.
        g->setActiveCell(col(all_items::kCode), row15);
        const QImage drawn = g->viewport()->grab().toImage();
        const QColor pic = drawn.pixelColor(g->cellRect(col(all_items::kPic), row12).center());
        QVERIFY2(pic.blue() > 200 && pic.red() < 60, qPrintable(pic.name()));
    }

    // ---- both

    void openedFromTheMainWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("windowName");
        QTest::newRow("item history") << "Report: Item History & Bookings"
                                      << "frmReport_Dress_History_Bookings";
        QTest::newRow("all items") << "Report: All Items Info"
                                   << "frmReport_All_Dressess_Info";
    }
    // The commands open the windows empty inside a 1366 x 768 screen's
    // frame, their grids whole; they can be maximised.
    void openedFromTheMainWindow() {
        QFETCH(QString, command);
        QFETCH(QString, windowName);
        // A real main window with every report window registered, sized to fit a 1366 x 768 screen
        // once its frame is taken off.
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        registerWindows(*m_main, ctx(), m_dialogs);
        m_main->resize(1366, 740);
        m_main->load();
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

        // The command's name is also the window's title, through which it is found again once
        // open.
        m_main->RunCommand(command);
        ChildWindow* report = m_main->FindOpenWindow(command);
        QVERIFY(report);
        QCOMPARE(report->windowName(), windowName);
        // A newly opened report starts with an empty grid.
        QCOMPARE(qobject_cast<ReportGridWindow*>(report)->grid()->rowCount(), 0);
        QMdiSubWindow* sub = report->subWindow();
        // The sub-window can be maximised and resized: its minimum and maximum sizes differ.
        QVERIFY(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(sub->minimumSize() != sub->maximumSize());
        const QSize area = m_main->mdiArea()->viewport()->size();
        // The window must open inside the MDI area's viewport. On failure its size and the area's
        // are printed.
        QVERIFY2(sub->width() <= area.width() && sub->height() <= area.height(),
                 qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(area.width())
                                .arg(area.height())));
        QHash<Grid*, QSize> normal;
        for (Grid* g : report->findChildren<Grid*>()) {
            // A horizontal scroll maximum of 0 means every column fits without scrolling. Each
            // grid's normal size is stored to compare after maximising.
            QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
            normal.insert(g, g->size());
        }
        // Maximised, the grids take the room: all of them taller, and wider
        // together.
        sub->showMaximized();
        // QTRY_COMPARE waits for the maximised size to settle to the whole area.
        QTRY_COMPARE(sub->size(), area);
        int widthBefore = 0;
        int widthNow = 0;
        for (auto it = normal.cbegin(); it != normal.cend(); ++it) {
            // Each grid must grow taller, and their widths must add up to more than before.
            QVERIFY(it.key()->height() > it.value().height());
            widthBefore += it.value().width();
            widthNow += it.key()->width();
        }
        QVERIFY(widthNow > widthBefore);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestItemReportWindows)
#include "tst_item_report_windows.moc"
