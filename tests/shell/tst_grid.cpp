/*
 * Exercises the Grid widget through its public calls and through simulated mouse and key input,
 * checking text, cell kinds, locking, colours, sizes, sorting, search and the signals it emits.
 * Grid addresses cells as (column, row) from 1, with row 0 as the header, while the Qt view and
 * model under it count from 0, so grid column c is model column c - 1 and grid row r is model row
 * r - 1. Most cases build the reduced order grid with setUpOrderGrid and then drive it with the
 * helpers below, which send input to the widget that holds the focus so that keys follow the grid
 * into an open editor. Interactive cases use Window so the grid sits in an active top-level window
 * beside a second widget that can take the focus.
 */
#include "shell/grid.h"
#include "shell/inputs.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kestrano;

namespace {

// Fixed colours that are set on ranges and read back with backColor or foreColor; they only need
// to match by value.
const QColor kWhite(255, 255, 255);
const QColor kPink(249, 219, 242);
const QColor kCyan(192, 255, 255);
const QColor kRed(255, 0, 0);

// A window holding a grid and a text box to take the focus away.
struct Window {
    // The grid and the text box are created with this widget as parent, so it owns them and
    // deletes them with itself.
    QWidget widget;
    Grid* grid;
    // Moving the focus here ends an open grid edit and makes the grid emit focusLost.
    QLineEdit* other;

    // The window is shown and activated before any input is sent, because the key helpers aim at
    // QApplication::focusWidget, which needs an active window; a failed wait only warns, so the
    // case still runs.
    Window() {
        auto* layout = new QVBoxLayout(&widget);
        grid = new Grid(&widget);
        other = new QLineEdit(&widget);
        layout->addWidget(grid);
        layout->addWidget(other);
        widget.resize(900, 600);
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget)) qWarning("window not active");
    }
};

// Keys go where an operator's keys go: to the widget with the focus, which is
// the grid's editor once one is open.
void typeKeys(const QString& text) {
    // Each character is sent on its own to whichever widget has the focus at that moment: the
    // first key goes to the grid and opens the editor, and the later keys then reach that editor
    // instead of the grid.
    for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// Sends one key, with optional modifiers, to the current focus widget, so Return, Tab or Escape
// reach the editor while one is open and the grid otherwise.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Clicks the centre of the cell's rectangle in viewport coordinates; col and row are grid numbers,
// from 1, as cellRect takes them.
void click(Grid& g, int col, int row) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(col, row).center());
}

// Press, release, then the double-click (QTest's widget double-click alone
// sends only the last of these).
void doubleClick(Grid& g, int col, int row) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(col, row).center());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(col, row).center());
}

void clickHeader(Grid& g, int col) {
    // Clicks the header's viewport at the centre of the rectangle cellRect gives for row 0 of the
    // column, which the grid reports as a click on (col, 0).
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      g.cellRect(col, 0).center());
}

// Turns the arguments of one emission into ints, the last emission when i is negative, so signals
// carrying (column, row) or (oldCol, oldRow, newCol, newRow) can be compared with a QList<int>.
QList<int> args(const QSignalSpy& spy, qsizetype i = -1) {
    QList<int> out;
    for (const QVariant& v : spy.at(i < 0 ? spy.size() - 1 : i)) out << v.toInt();
    return out;
}

// The order window's item grid, reduced: ID, code combo, number,
// date, text, remove button, cancel check box, photo.
void setUpOrderGrid(Grid& g) {
    // Eight grid columns, numbered 1 to 8; row 0 holds the captions set below.
    g.setColumnCount(8);
    // The captions keep the CRLF line break as given; the model's header data gives it back as a
    // plain newline.
    const QStringList captions{QStringLiteral("Dress ID"),   QStringLiteral("Item Code"),
                               QStringLiteral("Rent"),       QStringLiteral("Booking\r\nDate"),
                               QStringLiteral("Measurment"), QStringLiteral("Remove"),
                               QStringLiteral("Cancel"),     QStringLiteral("Pic")};
    for (int c = 1; c <= 8; ++c) {
        g.setText(c, 0, captions[c - 1]);
        // Column 1, the ID, gets width 0, which hides model column 0; the others get 1200 twips,
        // which is 80 pixels at 15 twips per pixel.
        g.setColumnWidthTwips(c, c == 1 ? 0 : 1200);
    }
    // Header row height of 520 twips, which the header shows as 35 pixels.
    g.setRowHeightTwips(0, 520);
    // Types are set on whole columns before any row exists, so the three rows made by
    // setRowCount(3) below, and rows added later, take them. The combo's items are the
    // tab-separated codes 5, 12, 120 and 4999, in that order.
    g.setCellType(CellRange::column(2), CellType::combo(QStringLiteral("5\t12\t120\t4999")));
    g.setCellType(CellRange::column(3), CellType::number(0, 99999));
    g.setCellType(CellRange::column(4), CellType::date());
    // editText(5) limits the cell text to five characters.
    g.setCellType(CellRange::column(5), CellType::editText(5));
    g.setCellType(CellRange::column(6), CellType::button(QStringLiteral("x")));
    g.setCellType(CellRange::column(7), CellType::checkBox());
    g.setCellType(CellRange::column(8), CellType::picture());
    g.setAlignment(CellRange::column(7), Qt::AlignHCenter);
    g.setRowCount(3);
}

}  // namespace

// Each private slot is one case, and each case builds its own Grid, so no state carries over
// between cases.
class TestGrid : public QObject {
    Q_OBJECT

  private slots:
    void modelStaysConsistent() {
        Grid g;
        // The tester is attached before any setup, so each model signal the calls below emit, from
        // resets, row and column inserts and removals, data changes and the sort, is checked as it
        // comes; a bad one fails the case through QtTest.
        QAbstractItemModelTester tester(g.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        setUpOrderGrid(g);
        g.setRowCount(50);
        // Rows 1 to 50 get 49 down to 0 in the number column, so the ascending sort has every row
        // to move.
        for (int r = 1; r <= 50; ++r) g.setText(3, r, QString::number(50 - r));
        g.setLocked(CellRange::all(), true);
        g.setBackColor(CellRange::row(4), kPink);
        g.deleteRows(10, 5);
        g.setHeaderSorting(true);
        g.sortRows(3, Qt::AscendingOrder);
        // Growing to 10 columns, shrinking to 4 and then dropping all rows covers inserts and
        // removals on both axes.
        g.setColumnCount(10);
        g.setColumnCount(4);
        g.setRowCount(0);
        QCOMPARE(g.rowCount(), 0);
    }

    void sizesAreInTwipsAndRowZeroIsTheHeader() {
        Grid g;
        setUpOrderGrid(g);
        QCOMPARE(g.columnCount(), 8);
        QCOMPARE(g.rowCount(), 3);
        QVERIFY(g.isColumnHidden(0));
        // columnWidth and rowHeight are QTableView calls on model indices, so columnWidth(1) is
        // grid column 2, and 1200 / 15 = 80 pixels; the twips getters take grid numbers, so
        // columnWidthTwips(1) is the hidden ID column.
        QCOMPARE(g.columnWidth(1), 80);  // 1200 twips
        QCOMPARE(g.columnWidthTwips(1), 0);
        QCOMPARE(g.horizontalHeader()->height(), 35);  // 520 twips
        g.setRowHeightTwips(2, 850);
        // rowHeight(1) is model row 1, grid row 2: 850 / 15 = 56.7, rounded to 57 pixels.
        QCOMPARE(g.rowHeight(1), 57);
        QCOMPARE(g.rowHeightTwips(2), 850);
        // text() returns the caption exactly as set, CRLF included, while headerData for model
        // column 3, which is grid column 4, has only the newline.
        QCOMPARE(g.text(4, 0), QStringLiteral("Booking\r\nDate"));
        QCOMPARE(g.model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Booking\nDate"));
        // Setting row-0 text later updates the header data as well.
        g.setText(4, 0, QStringLiteral("Return\r\nDate"));
        QCOMPARE(g.model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Return\nDate"));
        // A non-zero width shows the ID column again.
        g.setColumnWidthTwips(1, 600);
        QVERIFY(!g.isColumnHidden(0));
    }

    void newRowsTakeTheColumnDefaults() {
        Grid g;
        setUpOrderGrid(g);
        g.setLocked(CellRange::column(3), true);
        g.setForeColor(CellRange::column(3), kRed);
        g.setRowCount(5);
        // Rows 4 and 5 did not exist when the column types, locks and colours were set, yet they
        // take all of them.
        QCOMPARE(g.cellKind(2, 5), CellKind::Combo);
        QCOMPARE(g.cellKind(7, 5), CellKind::CheckBox);
        // An unticked check box cell reads "0"; a ticked one reads "1".
        QCOMPARE(g.text(7, 5), QStringLiteral("0"));
        QVERIFY(g.isLocked(3, 5));
        QCOMPARE(g.foreColor(3, 5), kRed);
        QCOMPARE(g.alignment(7, 5), Qt::AlignHCenter);
        QCOMPARE(g.alignment(3, 5), Qt::AlignRight);  // numbers by default
        // A new row's item data starts at 0.
        QCOMPARE(g.rowItemData(5), 0);
        // A cell of its own, then the whole grid locked (SetViewingState): later rows too.
        g.setCellType(CellRange::cell(6, 2), CellType::staticText());
        g.setText(6, 2, QStringLiteral("-"));
        QCOMPARE(g.cellKind(6, 2), CellKind::StaticText);
        // The override at (6, 2) leaves the rest of column 6 as buttons.
        QCOMPARE(g.cellKind(6, 3), CellKind::Button);
        g.setLocked(CellRange::all(), true);
        g.setRowCount(6);
        QVERIFY(g.isLocked(5, 6));
        g.setLocked(CellRange::all(), false);
        g.setLocked(CellRange::row(2), true);  // a handed-over row
        QVERIFY(g.isLocked(1, 2) && g.isLocked(8, 2));
        QVERIFY(!g.isLocked(1, 3));
        // block(2, 4, 3, 5) covers columns 2 to 3 and rows 4 to 5: (2, 4) and (3, 5) are inside
        // it, while (4, 4) and (2, 6) are not.
        g.setLocked(CellRange::block(2, 4, 3, 5), true);
        QVERIFY(g.isLocked(2, 4) && g.isLocked(3, 5) && !g.isLocked(4, 4) && !g.isLocked(2, 6));
    }

    // Highlight_Row: every cell white, then the row pale pink, also
    // over a colour a report gave a cell (the jump mark of the items report).
    void aWholeGridColourCoversEveryCell() {
        Grid g;
        g.setColumnCount(3);
        g.setRowCount(4);
        // Row 2 is cyan first; the whole-grid colour then replaces it, and a later row colour sits
        // on top of the white.
        g.setBackColor(CellRange::row(2), kCyan);
        g.setBackColor(CellRange::all(), kWhite);
        g.setBackColor(CellRange::row(3), kPink);
        for (int c = 1; c <= 3; ++c) {
            QCOMPARE(g.backColor(c, 2), kWhite);
            QCOMPARE(g.backColor(c, 3), kPink);
        }
        // Model index (2, 0) is grid cell (1, 3), and its BackgroundRole brush carries the same
        // pink.
        QCOMPARE(g.model()->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), kPink);
    }

    void typingIntoAnEditCellEditsItAndReportsEachChange() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QSignalSpy changed(&g, &Grid::editTextChanged);
        QSignalSpy keys(&g, &Grid::keyPressed);
        QSignalSpy downs(&g, &Grid::keyDown);
        // The click only makes (5, 1) active; the first typed key opens the editor.
        click(g, 5, 1);
        QCOMPARE(g.activeCol(), 5);
        typeKeys(QStringLiteral("abcdefg"));
        QVERIFY(g.isEditing());
        QCOMPARE(g.text(5, 1), QStringLiteral("abcde"));  // at most 5 characters
        // Only the five accepted characters change the text, each emitting editTextChanged with
        // (column, row); "f" and "g" are refused and add no change.
        QCOMPARE(changed.size(), 5);
        QCOMPARE(args(changed), (QList<int>{5, 1}));
        QCOMPARE(keys.size(), 7);  // each key reported once, also the one that opened the editor
        QCOMPARE(keys.at(0).at(0).value<QChar>(), QChar(u'a'));
        press(Qt::Key_Return);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(5, 1), QStringLiteral("abcde"));
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(g.activeRow(), 1);  // Enter does not move on by itself
        // Typing replaces the text the cell had.
        typeKeys(QStringLiteral("xy"));
        // Tab commits "xy" and moves the active cell one column right, to the button column 6.
        press(Qt::Key_Tab);
        QCOMPARE(g.text(5, 1), QStringLiteral("xy"));
        QCOMPARE(g.activeCol(), 6);
    }

    void escapeRestoresTheTextTheCellHad() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        g.setText(3, 1, QStringLiteral("1000"));
        QSignalSpy changed(&g, &Grid::editTextChanged);
        click(g, 3, 1);
        // Each accepted digit emits a change, and text() already gives the uncommitted edit text.
        typeKeys(QStringLiteral("25"));
        QCOMPARE(g.text(3, 1), QStringLiteral("25"));
        press(Qt::Key_Escape);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(3, 1), QStringLiteral("1000"));
        QCOMPARE(changed.size(), 3);  // "2", "25", and back to "1000"
    }

    void numberCellsTakeWholeNumbersWithinTheirRange() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        click(g, 3, 2);
        // Trace: 1 and 2 are accepted, a is refused, 3 is accepted, - is refused, 4 and 5 give
        // 12345, and 6 would make 123456, past 99999, so it and the digits after it are refused.
        typeKeys(QStringLiteral("12a3-456789"));
        QCOMPARE(g.text(3, 2), QStringLiteral("12345"));  // letters, sign and past 99999 refused
        press(Qt::Key_Return);
        QCOMPARE(g.text(3, 2), QStringLiteral("12345"));
        // editActiveCell opens the editor on the current text with all of it selected, so Delete
        // clears it and Return commits an empty string.
        g.editActiveCell();
        press(Qt::Key_Delete);  // all selected: empty
        press(Qt::Key_Return);
        QCOMPARE(g.text(3, 2), QString());
    }

    void dateCellsHoldDayMonthYearOrNothing() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        click(g, 4, 1);
        // Day and month are padded to two digits when the edit is committed.
        typeKeys(QStringLiteral("5/6/2024"));
        press(Qt::Key_Return);
        QCOMPARE(g.text(4, 1), QStringLiteral("05/06/2024"));
        // Digits alone, as clerks type them.
        g.editActiveCell();
        // Eight digits are read as day, month and year: 20122026 becomes 20/12/2026.
        typeKeys(QStringLiteral("20122026"));
        press(Qt::Key_Return);
        QCOMPARE(g.text(4, 1), QStringLiteral("20/12/2026"));
        // A day the month does not have is refused in the cell, which stays in
        // its edit; Esc gives back the date it had.
        QSignalSpy refused(&g, &Grid::inputRefused);
        g.editActiveCell();
        // February 2027 has 28 days, so 31/02/2027 makes the Return emit inputRefused once and the
        // editor stays open.
        typeKeys(QStringLiteral("31/02/2027"));
        press(Qt::Key_Return);
        QCOMPARE(refused.size(), 1);
        QVERIFY(g.isEditing());
        press(Qt::Key_Escape);
        QCOMPARE(g.text(4, 1), QStringLiteral("20/12/2026"));
        g.editActiveCell();
        // With all the text selected, one Backspace empties it, and an empty date is committed as
        // an empty string.
        press(Qt::Key_Backspace);
        press(Qt::Key_Return);
        QCOMPARE(g.text(4, 1), QString());
    }

    void aComboCellReportsTheItemChosen() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QSignalSpy chosen(&g, &Grid::comboSelectionChanged);
        g.setFocus();
        g.setActiveCell(2, 1);
        g.editActiveCell(true);  // opens the code list, as entering an order row does
        // The combo editor is created as a child of the viewport; findChild returns the first one
        // it finds.
        auto* combo = g.viewport()->findChild<QComboBox*>();
        QVERIFY(combo);
        // QTRY_VERIFY polls until the list is shown.
        QTRY_VERIFY(combo->view()->isVisible());
        // End moves to the last item, 4999, and Return chooses it, so comboSelectionChanged is
        // emitted once with (2, 1).
        QTest::keyClick(combo->view(), Qt::Key_End);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(args(chosen), (QList<int>{2, 1}));
        QCOMPARE(g.text(2, 1), QStringLiteral("4999"));
        QTRY_VERIFY(!combo->view()->isVisible());
        // The offscreen platform leaves no window active after a pop-up.
        w.widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));

        // Typing a code of the list exactly and pressing Enter chooses it too;
        // a code that is not in the list stays as typed and chooses nothing.
        click(g, 2, 2);
        // 12 is one of the list codes, so Enter commits it and reports a choice; 13 below is not,
        // and the count stays at 2.
        typeKeys(QStringLiteral("12"));
        press(Qt::Key_Return);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(2, 2), QStringLiteral("12"));
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(args(chosen), (QList<int>{2, 2}));
        click(g, 2, 3);
        typeKeys(QStringLiteral("13"));
        press(Qt::Key_Return);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(2, 3), QStringLiteral("13"));
        QCOMPARE(chosen.size(), 2);
        // Stepping through the closed list with the arrow keys chooses too.
        g.editActiveCell();
        // From 13, which is not in the list, Down goes to the first item, 5, and the next Down
        // goes to 12; each step is reported as a choice.
        press(Qt::Key_Down);
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(g.text(2, 3), QStringLiteral("5"));
        press(Qt::Key_Down);
        QCOMPARE(chosen.size(), 4);
        QCOMPARE(g.text(2, 3), QStringLiteral("12"));
    }

    void buttonsAndCheckBoxesAnswerUnlessLocked() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QSignalSpy pressed(&g, &Grid::buttonClicked);
        QSignalSpy clicked(&g, &Grid::cellClicked);
        // Clicking a button cell emits both buttonClicked and cellClicked with (6, 2).
        click(g, 6, 2);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(args(pressed), (QList<int>{6, 2}));
        QCOMPARE(args(clicked), (QList<int>{6, 2}));
        // A check box click toggles the cell and is also reported through buttonClicked.
        click(g, 7, 2);
        QCOMPARE(g.text(7, 2), QStringLiteral("1"));  // already ticked when reported
        QCOMPARE(args(pressed), (QList<int>{7, 2}));
        // Space on the active check box toggles it back and is the third buttonClicked.
        press(Qt::Key_Space);
        QCOMPARE(g.text(7, 2), QStringLiteral("0"));
        QCOMPARE(pressed.size(), 3);
        // With row 2 locked, neither the button nor the box answers and the count stays at 3, yet
        // both clicks still emit cellClicked.
        g.setLocked(CellRange::row(2), true);
        click(g, 6, 2);
        click(g, 7, 2);
        press(Qt::Key_Space);
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(g.text(7, 2), QStringLiteral("0"));
        QCOMPARE(clicked.size(), 4);  // clicks are reported on locked cells too
    }

    void lockedCellsAreNotEditedButReportDoubleClicks() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        g.setLocked(CellRange::all(), true);
        // Unlocking column 8 after locking everything leaves only the photo column editable.
        g.setLocked(CellRange::column(8), false);  // the photo cells stay open
        QSignalSpy doubles(&g, &Grid::cellDoubleClicked);
        click(g, 5, 1);
        // Typing into a locked cell opens no editor and leaves the cell empty.
        typeKeys(QStringLiteral("ab"));
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(5, 1), QString());
        doubleClick(g, 5, 1);  // a read-only list opens its record on this
        QVERIFY(!g.isEditing());
        QCOMPARE(args(doubles), (QList<int>{5, 1}));
        doubleClick(g, 8, 3);
        QCOMPARE(args(doubles), (QList<int>{8, 3}));
        // Once unlocked, a double-click on an edit cell both opens the editor and is still
        // reported.
        g.setLocked(CellRange::all(), false);
        doubleClick(g, 5, 2);
        QVERIFY(g.isEditing());
        QCOMPARE(args(doubles), (QList<int>{5, 2}));
        QCOMPARE(doubles.size(), 3);
    }

    void keysAndMovesAreReported() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QSignalSpy downs(&g, &Grid::keyDown);
        QSignalSpy moves(&g, &Grid::leaveCell);
        click(g, 2, 1);
        // leaveCell carries (oldCol, oldRow, newCol, newRow); with no active cell before the first
        // click, the old cell is (0, 0).
        QCOMPARE(args(moves), (QList<int>{0, 0, 2, 1}));
        // Return outside an edit is reported through keyDown and neither opens an editor nor moves
        // the active cell.
        press(Qt::Key_Return);
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Return));
        QVERIFY(!g.isEditing());
        QCOMPARE(g.activeCol(), 2);
        // Tab moves one column right and Down one row down; each move emits leaveCell.
        press(Qt::Key_Tab);
        QCOMPARE(args(moves), (QList<int>{2, 1, 3, 1}));
        press(Qt::Key_Down);
        QCOMPARE(args(moves), (QList<int>{3, 1, 3, 2}));
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Down));
        // setActiveCell called from code emits leaveCell just as a key or a click does.
        g.setActiveCell(5, 3);
        QCOMPARE(args(moves), (QList<int>{3, 2, 5, 3}));
        QCOMPARE(g.activeCol(), 5);
        QCOMPARE(g.activeRow(), 3);
    }

    void theEditTextOfEnterInAComboCellIsCommittedBeforeTheWindowMoves() {
        // As in the order grid: Enter in column 2 moves the active cell to column 4.
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        // The handler moves the active cell from inside the keyDown emission; the case checks that
        // the text typed into the combo editor is committed to (2, 1) before that move.
        connect(&g, &Grid::keyDown, &g, [&g](int key) {
            if ((key == Qt::Key_Return) && g.activeCol() == 2) g.setActiveCell(4, g.activeRow());
        });
        click(g, 2, 1);
        typeKeys(QStringLiteral("120"));
        press(Qt::Key_Return);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(2, 1), QStringLiteral("120"));
        QCOMPARE(g.activeCol(), 4);
    }

    void theCodeListCanOpenWhenTheActiveCellEntersItsColumn() {
        // As the order grid opens the code list of a new row.
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        // Opening the editor from inside leaveCell is the path the order grid takes; Backtab from
        // column 3 moves left to column 2 and triggers it.
        connect(&g, &Grid::leaveCell, &g, [&g](int, int, int newCol, int) {
            if (newCol == 2) g.editActiveCell(true);
        });
        click(g, 3, 1);
        press(Qt::Key_Backtab);
        QCOMPARE(g.activeCol(), 2);
        QVERIFY(g.isEditing());
        auto* combo = g.viewport()->findChild<QComboBox*>();
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        // Escape on the open list closes it.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
    }

    // The order grid moves the active cell itself on Enter and Tab and opens
    // the next cell: the key must neither end that new edit nor be reported
    // twice, and the view must not move once more.
    void aKeyTheWindowAnswersGoesNoFurther() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        // Enter or Tab in the date column moves to column 5 and opens its editor; Tab in the
        // number column jumps to column 5 without an edit; Enter in the combo column moves to
        // column 3 only.
        connect(&g, &Grid::keyDown, &g, [&g](int key) {
            const bool enter = key == Qt::Key_Return;
            if ((enter || key == Qt::Key_Tab) && g.activeCol() == 4) {
                g.setActiveCell(5, g.activeRow());
                g.editActiveCell();
            } else if (key == Qt::Key_Tab && g.activeCol() == 3) {
                g.setActiveCell(5, g.activeRow());
            } else if (enter && g.activeCol() == 2) {
                g.setActiveCell(3, g.activeRow());  // moves only, opens nothing
            }
        });
        QSignalSpy downs(&g, &Grid::keyDown);
        // Counts the Return presses that reached keyDown, so a Return reported twice would show up
        // here.
        auto returns = [&downs] {
            int n = 0;
            for (const QList<QVariant>& d : downs) n += d.at(0).toInt() == Qt::Key_Return;
            return n;
        };
        click(g, 4, 1);
        typeKeys(QStringLiteral("5/6/2024"));
        // The date is committed before keyDown is emitted, the handler moves to column 5 and opens
        // an editor there, and that same Return is counted once and does not close the new editor.
        press(Qt::Key_Return);
        QCOMPARE(returns(), 1);
        QCOMPARE(g.text(4, 1), QStringLiteral("05/06/2024"));
        QCOMPARE(g.activeCol(), 5);
        QVERIFY(g.isEditing());  // the new edit stays open
        typeKeys(QStringLiteral("ab"));
        press(Qt::Key_Return);  // not answered: ends the edit where it is
        QCOMPARE(returns(), 2);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(5, 1), QStringLiteral("ab"));
        QCOMPARE(g.activeCol(), 5);

        // Enter in the combo column commits 12 and the handler's move to column 3 leaves no edit
        // open.
        click(g, 2, 2);
        typeKeys(QStringLiteral("12"));
        press(Qt::Key_Return);  // the move closes the combo editor
        QCOMPARE(returns(), 3);
        QCOMPARE(g.text(2, 2), QStringLiteral("12"));
        QCOMPARE(g.activeCol(), 3);
        QVERIFY(!g.isEditing());

        press(Qt::Key_Tab);  // outside an edit: the view does not move on by itself
        // Tab in column 3 lands on the handler's column 5 and the view adds no step of its own to
        // column 4.
        QCOMPARE(g.activeCol(), 5);
        QCOMPARE(g.activeRow(), 2);
        click(g, 4, 3);
        typeKeys(QStringLiteral("1/1/2025"));
        press(Qt::Key_Tab);  // inside an edit: neither does the editor
        QCOMPARE(g.text(4, 3), QStringLiteral("01/01/2025"));
        // Tab in column 4 is answered: the date is committed, and the handler's move to column 5
        // and its new edit stand, with no extra move by the editor.
        QCOMPARE(g.activeCol(), 5);
        QVERIFY(g.isEditing());
    }

    // With typing into open lists on (the order grid), a code can be typed
    // while the list is open, also one the list does not hold, and Enter takes
    // the typed text, or the item moved to with the arrow keys.
    void typedCodesGoIntoTheCellWhileItsListIsOpen() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        g.setRowCount(5);
        // With this on, typed keys go into the cell text while the list is open instead of only
        // moving within the list.
        g.setTypingIntoOpenLists(true);
        QSignalSpy chosen(&g, &Grid::comboSelectionChanged);
        QSignalSpy downs(&g, &Grid::keyDown);
        // Reactivates the window, flushes deferred deletions so that findChild cannot return an
        // editor left over from the previous row, opens the code list of the given row and waits
        // for it; on failure it returns nullptr, so the QVERIFY that follows fails.
        auto openList = [&](int row) -> QComboBox* {
            w.widget.activateWindow();  // none is active after a pop-up offscreen
            if (!QTest::qWaitForWindowActive(&w.widget)) return nullptr;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // old editors
            g.setFocus();
            g.setActiveCell(2, row);
            g.editActiveCell(true);
            auto* combo = g.viewport()->findChild<QComboBox*>();
            if (combo && !QTest::qWaitFor([combo] { return combo->view()->isVisible(); }))
                return nullptr;
            return combo;
        };

        // QPointer turns null once the combo is deleted, which the check after Enter allows for.
        QPointer<QComboBox> combo = openList(1);
        QVERIFY(combo);
        // 134 and then Backspace leave 13 in the cell while the list stays open.
        typeKeys(QStringLiteral("134"));
        press(Qt::Key_Backspace);
        QCOMPARE(g.text(2, 1), QStringLiteral("13"));
        QVERIFY(combo->view()->isVisible());
        QVERIFY(!combo->view()->currentIndex().isValid());  // no code begins with 13
        press(Qt::Key_Return);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(2, 1), QStringLiteral("13"));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(downs.size(), 1);  // only Enter: the typed keys went to the cell
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Return));
        QTRY_VERIFY(!combo || !combo->view()->isVisible());

        combo = openList(2);
        QVERIFY(combo);
        typeKeys(QStringLiteral("12"));
        // The list's current item follows the typed text to 12.
        QCOMPARE(combo->view()->currentIndex().data().toString(), QStringLiteral("12"));
        press(Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(args(chosen), (QList<int>{2, 2}));
        QCOMPARE(g.text(2, 2), QStringLiteral("12"));
        QVERIFY(!g.isEditing());

        combo = openList(3);
        QVERIFY(combo);
        typeKeys(QStringLiteral("1"));
        press(Qt::Key_Down);  // from 12, the first code beginning with 1, to 120
        press(Qt::Key_Return);
        QCOMPARE(g.text(2, 3), QStringLiteral("120"));
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(args(chosen), (QList<int>{2, 3}));

        // Enter on an open list with nothing typed chooses nothing.
        combo = openList(4);
        QVERIFY(combo);
        press(Qt::Key_Return);
        QCOMPARE(g.text(2, 4), QString());
        QCOMPARE(chosen.size(), 2);

        // Tab ends the edit as well, and goes on to the next cell.
        combo = openList(5);
        QVERIFY(combo);
        // Tab commits 5, reports it as a choice because it is a list code, and moves to column 3.
        typeKeys(QStringLiteral("5"));
        press(Qt::Key_Tab);
        QCOMPARE(g.text(2, 5), QStringLiteral("5"));
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(g.activeCol(), 3);
    }

    void escapeOutsideAnEditGoesOnToTheWindow() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        // Counts the Escape presses that reach the top-level widget and returns false so they go
        // on as before.
        struct EscapeWatcher : QObject {
            int escapes = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                    ++escapes;
                return false;
            }
        } watcher;
        w.widget.installEventFilter(&watcher);
        click(g, 5, 1);
        typeKeys(QStringLiteral("a"));
        press(Qt::Key_Escape);  // ends the edit only
        QCOMPARE(watcher.escapes, 0);
        // With no edit open, the grid does not consume Escape, and it reaches the window, where
        // the filter sees it.
        press(Qt::Key_Escape);
        QCOMPARE(watcher.escapes, 1);
    }

    void headerClicksAreRowZero() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QSignalSpy clicked(&g, &Grid::cellClicked);
        QSignalSpy moves(&g, &Grid::leaveCell);
        // A header click is reported as row 0 of grid column 3, moves no active cell and adds no
        // row.
        clickHeader(g, 3);
        QCOMPARE(args(clicked), (QList<int>{3, 0}));
        QCOMPARE(moves.size(), 0);  // the active cell stays
        QCOMPARE(g.rowCount(), 3);
    }

    void theActiveCellIsScrolledIntoView() {
        Window w;
        Grid& g = *w.grid;
        g.setColumnCount(3);
        // Row -1 sets the height of all rows, including the 2000 made next: 850 twips gives 57
        // pixels, also on row 1500.
        g.setRowHeightTwips(-1, 850);
        g.setRowCount(2000);
        // Making a far row active scrolls the view until the cell's rectangle meets the viewport.
        g.setActiveCell(2, 1900);
        QCOMPARE(g.activeRow(), 1900);
        QVERIFY(g.viewport()->rect().intersects(g.cellRect(2, 1900)));
        QCOMPARE(g.rowHeight(1500), 57);
    }

    void rowsKeepTheirItemDataWhenRowsAboveGo() {
        Grid g;
        g.setColumnCount(2);
        g.setRowCount(4);
        for (int r = 1; r <= 4; ++r) {
            g.setText(1, r, QString::number(r));
            // Item data 10, 20, 30 and 40 on rows 1 to 4.
            g.setRowItemData(r, r * 10);
        }
        // Deleting row 2 moves rows 3 and 4 up together with their item data, so the new row 2 has
        // text 3 and data 30.
        g.deleteRows(2);
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.text(1, 2), QStringLiteral("3"));
        QCOMPARE(g.rowItemData(2), 30);
        // A row added back starts with empty text and item data 0.
        g.setRowCount(4);
        QCOMPARE(g.rowItemData(4), 0);
        QCOMPARE(g.text(1, 4), QString());
    }

    void searchFindsAnExactTextBelowARow() {
        Grid g;
        g.setColumnCount(2);
        g.setRowCount(5);
        const QStringList codes{QStringLiteral("15"), QStringLiteral("150"), QStringLiteral("Red"),
                                QStringLiteral("15"), QStringLiteral("red")};
        for (int r = 1; r <= 5; ++r) g.setText(2, r, codes[r - 1]);
        // searchColumn(col, after, text) looks at the rows below after and returns the first whose
        // text equals text, or -1. From 0, 15 is row 1; from 1, 150 is not equal, so row 4 is
        // found; from 4, no rows are left.
        QCOMPARE(g.searchColumn(2, 0, QStringLiteral("15")), 1);
        QCOMPARE(g.searchColumn(2, 1, QStringLiteral("15")), 4);
        QCOMPARE(g.searchColumn(2, 4, QStringLiteral("15")), -1);
        // 1 is only a prefix of 15 and 150, so no row matches.
        QCOMPARE(g.searchColumn(2, 0, QStringLiteral("1")), -1);
        // Matching is case-sensitive by default, so Red at row 3 is passed over for red at row 5;
        // with Qt::CaseInsensitive, RED finds row 3.
        QCOMPARE(g.searchColumn(2, 0, QStringLiteral("red")), 5);
        QCOMPARE(g.searchColumn(2, 0, QStringLiteral("RED"), Qt::CaseInsensitive), 3);
        // Column 3 lies outside the two-column grid and gives -1.
        QCOMPARE(g.searchColumn(3, 0, QStringLiteral("15")), -1);
    }

    void reportGridsSortOnAHeaderClick() {
        Window w;
        Grid& g = *w.grid;
        g.setColumnCount(2);
        g.setRowCount(5);
        const QStringList amounts{QStringLiteral("900"), QStringLiteral("80"), QStringLiteral(""),
                                  QStringLiteral("1000"), QStringLiteral("1980")};
        for (int r = 1; r <= 5; ++r) {
            g.setText(1, r, amounts[r - 1]);
            g.setText(2, r, QStringLiteral("r%1").arg(r));
            g.setRowItemData(r, r);
        }
        g.setText(2, 5, QStringLiteral("Total"));
        // The last row, the Total row, is kept out of the sort as a footer.
        g.setSortFooterRows(1);
        clickHeader(g, 1);  // options off: nothing moves
        QCOMPARE(g.text(1, 1), QStringLiteral("900"));
        g.setHeaderSorting(true);
        // Sorting needs both the grid option and the column's own flag.
        g.setColumnSortable(1, true);
        // The ascending sort is numeric with the empty cell first: "", 80, 900, 1000, while 1980
        // stays in the footer row; as text, 1000 would sort before 80 and 900.
        clickHeader(g, 1);
        QStringList got;
        for (int r = 1; r <= 5; ++r) got << g.text(1, r);
        QCOMPARE(got, (QStringList{QString(), QStringLiteral("80"), QStringLiteral("900"),
                                   QStringLiteral("1000"), QStringLiteral("1980")}));
        // Item data moves with its row: 80 came from row 2, which had data 2.
        QCOMPARE(g.rowItemData(2), 2);
        QCOMPARE(g.text(2, 5), QStringLiteral("Total"));
        // The header's sort indicator is on section 0, which is grid column 1.
        QCOMPARE(g.horizontalHeader()->sortIndicatorSection(), 0);
        // A second click sorts descending, so 1000 comes first and the footer still holds 1980.
        clickHeader(g, 1);
        QCOMPARE(g.text(1, 1), QStringLiteral("1000"));
        QCOMPARE(g.text(1, 5), QStringLiteral("1980"));
        clickHeader(g, 2);  // not sortable
        QCOMPARE(g.text(1, 1), QStringLiteral("1000"));
        QCOMPARE(g.horizontalHeader()->sortIndicatorSection(), 0);
    }

    void picturesAreDrawnStretched() {
        QTemporaryDir dir;
        // The image file lives in a temporary directory that is removed when dir goes out of
        // scope.
        const QString path = dir.filePath(QStringLiteral("7_1.png"));
        QImage red(400, 300, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        Window w;
        Grid& g = *w.grid;
        g.setColumnCount(2);
        g.setRowHeightTwips(-1, 850);
        // All 20000 rows share one file path; only the cells in view are checked as drawn.
        g.setRowCount(20000);
        for (int r = 1; r <= 20000; ++r) g.setPicture(1, r, path);
        QPixmap blue(10, 10);
        blue.fill(Qt::blue);
        // A pixmap can be given in place of a file path.
        g.setPicture(2, 1, blue);
        // setPicture makes the cell a Picture cell that keeps the path and has no text.
        QCOMPARE(g.cellKind(1, 5), CellKind::Picture);
        QCOMPARE(g.picturePath(1, 5), path);
        QCOMPARE(g.text(1, 5), QString());
        // The 400x300 red image, stretched into its cell, is red at the cell's centre, and the
        // 10x10 blue pixmap is blue at its cell's centre.
        const QImage shot = g.viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(g.cellRect(1, 2).center())), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(g.cellRect(2, 1).center())), QColor(Qt::blue));
        // Back to an empty static cell (a row without a photo).
        g.setCellType(CellRange::cell(1, 2), CellType::staticText());
        QCOMPARE(g.text(1, 2), QString());
        QCOMPARE(g.picturePath(1, 2), QString());
    }

    void focusIsTheGridsWhileItsEditorsHaveIt() {
        Window w;
        Grid& g = *w.grid;
        setUpOrderGrid(g);
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        // The focus starts on the other box, so clicking into the grid counts as a focus gain.
        w.other->setFocus();
        QSignalSpy gained(&g, &Grid::focusGained);
        QSignalSpy lost(&g, &Grid::focusLost);
        click(g, 5, 1);
        QCOMPARE(gained.size(), 1);
        typeKeys(QStringLiteral("ab"));
        // While the grid's editor holds the focus, the grid counts as still focused and emits no
        // focusLost.
        QVERIFY(g.isEditing());
        QCOMPARE(lost.size(), 0);
        // Moving the focus out of the grid ends the edit, commits its text and emits focusLost
        // once.
        w.other->setFocus();
        QCOMPARE(lost.size(), 1);
        QVERIFY(!g.isEditing());
        QCOMPARE(g.text(5, 1), QStringLiteral("ab"));  // committed on leaving
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
