#pragma once

#include "shell/grid_model.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QComboBox;

namespace kestrano {

class Clock;
class GridDelegate;

// The spreadsheet grid of every window, as the windows think of it:
// columns and rows counted from 1, row 0 the header whose texts are the column
// captions ("\r\n" in a caption starts its second line). Widths and heights are
// in twips, 15 to a pixel. Cells hold text; a check box holds "1" or "0".
//
// Cell kinds, locks, alignment and colours are set on a CellRange: one cell, a
// row, a column, a block, or the whole grid. Column and whole-grid settings
// also become the defaults that rows added later take, so a window sets a
// column's kind once and then raises the row count.
//
// Locked cells cannot be edited and their buttons and check boxes do nothing.
// Clicks and double-clicks are reported on every cell, locked or not: the
// read-only lists (locked, or all static text) open a record on a double-click,
// and an unlocked photo cell in a locked grid answers as well.
//
// Keys: typing into an unlocked edit, number, date or combo cell starts editing
// it (a double-click too, and F2 outside the main window, where F2 is the
// Order command); a key held with Alt or Ctrl neither starts an edit nor types
// into one, so a button's underlined letter never lands in a cell. Enter ends
// an edit and otherwise does nothing but report keyDown; Space presses a
// button or ticks a check box; Esc while editing restores the text the cell
// had, and otherwise goes on to the window.
// A key that the window answers in its keyDown handler by moving the active
// cell, or by ending or starting an edit, goes no further: the window has
// decided where the key leads.
class Grid : public QTableView {
    Q_OBJECT
  public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    static constexpr int kTwipsPerPixel = 15;

    // ---- size
    int columnCount() const { return m_model->cols(); }
    void setColumnCount(int count);
    int rowCount() const { return m_model->rows(); }
    // Rows added take the column defaults, empty text, item data 0.
    void setRowCount(int count);
    // A width of 0 hides the column.
    void setColumnWidthTwips(int col, int twips);
    int columnWidthTwips(int col) const;
    // Row 0 is the header; row -1 sets every data row and the rows added later.
    void setRowHeightTwips(int row, int twips);
    int rowHeightTwips(int row) const;

    // ---- cells
    // A picture cell has no text (setPicture() gives its picture); a check box
    // reads "1" or "0".
    QString text(int col, int row) const { return m_model->text(col, row); }
    void setText(int col, int row, const QString& text) { m_model->setText(col, row, text); }
    CellType cellType(int col, int row) const { return m_model->cellType(col, row); }
    CellKind cellKind(int col, int row) const { return m_model->cellType(col, row).kind; }
    void setCellType(const CellRange& range, const CellType& type);
    // The clock the date cells' editors read short typed dates by.
    void setClock(const Clock* clock) { m_clock = clock; }
    const Clock* clock() const { return m_clock; }
    bool isLocked(int col, int row) const { return m_model->isLocked(col, row); }
    void setLocked(const CellRange& range, bool locked) { m_model->setLocked(range, locked); }
    Qt::Alignment alignment(int col, int row) const { return m_model->alignment(col, row); }
    void setAlignment(const CellRange& range, Qt::Alignment alignment) {
        m_model->setAlignment(range, alignment);
    }
    // An invalid colour stands for the default (black text, white background).
    QColor foreColor(int col, int row) const { return m_model->foreColor(col, row); }
    void setForeColor(const CellRange& range, const QColor& color) {
        m_model->setForeColor(range, color);
    }
    QColor backColor(int col, int row) const { return m_model->backColor(col, row); }
    void setBackColor(const CellRange& range, const QColor& color) {
        m_model->setBackColor(range, color);
    }
    // The picture of a picture cell (the cell becomes one), stretched to the
    // cell. A file is read only when its cell is first drawn, scaled to the
    // cell, and kept in the pixmap cache.
    void setPicture(int col, int row, const QString& path) { m_model->setPicture(col, row, path); }
    void setPicture(int col, int row, const QPixmap& pixmap) {
        m_model->setPicture(col, row, pixmap);
    }
    QString picturePath(int col, int row) const { return m_model->picturePath(col, row); }

    // Whether the row header shows a number: the entries are counted 1, 2,
    // ... in the order shown; a total or a caption row has none.
    bool isRowNumbered(int row) const { return m_model->isRowNumbered(row); }
    void setRowNumbered(int row, bool numbered) { m_model->setRowNumbered(row, numbered); }

    // The size the grid asks of its window's layout, which may give it more
    // or less (scroll bars then show the rest); the item view's own guess
    // while not set.
    void setPreferredSize(const QSize& size);
    QSize preferredSize() const { return m_preferred; }
    QSize sizeHint() const override;

    // The whole number kept per row (item data).
    int rowItemData(int row) const { return m_model->itemData(row); }
    void setRowItemData(int row, int value) { m_model->setItemData(row, value); }

    // ---- active cell
    // 0 when there is none.
    int activeCol() const;
    int activeRow() const;
    // Makes the cell active and scrolls it into view.
    void setActiveCell(int col, int row);
    // Puts the active cell into edit mode with its text selected; a combo cell
    // also opens its list when asked. Does nothing on a locked or read-only cell.
    void editActiveCell(bool openList = false);
    bool isEditing() const { return state() == EditingState; }

    // Entry grids whose combo cells take typed codes: while a combo cell's
    // list is open, typed keys still go into the cell's text (the list shows
    // the first item that begins with it), and Enter or Tab closes the list
    // and ends the edit as it does with the list closed. The cell then holds
    // the item moved to with the arrow keys, else the text as typed. Off by
    // default: the open list then searches itself and Enter picks from it.
    void setTypingIntoOpenLists(bool on) { m_typingIntoOpenLists = on; }
    bool typingIntoOpenLists() const { return m_typingIntoOpenLists; }

    // ---- rows
    void deleteRows(int row, int count = 1);
    // The first row after afterRow whose text in the column equals the text
    // exactly (case too, unless told otherwise); -1 when none.
    int searchColumn(int col, int afterRow, const QString& text,
                     Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return m_model->search(col, afterRow, text, cs);
    }

    // ---- the report grids' two header options: with the grid-wide
    // option on, a click on the header of a column whose own option is on
    // sorts the rows by that column (again: the other way) and shows an arrow.
    // The last footerRows rows (a total row) stay where they are.
    void setHeaderSorting(bool on);
    bool headerSorting() const { return m_headerSorting; }
    void setColumnSortable(int col, bool on);
    void setSortFooterRows(int rows) { m_footerRows = qMax(0, rows); }
    void sortRows(int col, Qt::SortOrder order);

    // Where a cell is drawn, in viewport coordinates (row 0: in the header's).
    QRect cellRect(int col, int row) const;
    GridModel* gridModel() const { return m_model; }

  signals:
    void cellClicked(int col, int row);  // row 0: the header
    void cellDoubleClicked(int col, int row);
    // The active cell moved, by the operator or by code; emitted after the move.
    void leaveCell(int col, int row, int newCol, int newRow);
    // Every key typed (the character), also into an open editor; not a
    // letter held with Alt.
    void keyPressed(QChar ch);
    // Every key going down, also in an open editor, before the grid acts on it.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A button cell pressed, or a check box ticked or unticked (value already changed).
    void buttonClicked(int col, int row);
    // An item of a combo cell's list was chosen (or typed exactly); the cell
    // already holds its text.
    void comboSelectionChanged(int col, int row);
    // The text of a cell changed while it is edited; the cell already holds it.
    void editTextChanged(int col, int row);
    // Focus came into the grid (or its editors) from outside, or left it.
    void focusGained();
    void focusLost();
    // What was typed into a cell cannot be taken (a date that is no date):
    // the key that would have moved on went no further, and the cell stays in
    // its edit. The window tells the operator.
    void inputRefused(const QString& message);

  protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString&) override {}

  private:
    friend class GridDelegate;
    // From the delegate's editors.
    // True when the window answered the key (see reportKey()).
    bool editorKey(QKeyEvent* event);
    // False when the key would move on from a date editor whose text is no
    // date: inputRefused() has been emitted and the cell stays in its edit.
    bool dateTaken(QKeyEvent* event);
    // Enter or Tab in the open list of a combo editor that takes typing.
    void listKeyEnds(QComboBox* combo, QKeyEvent* event, bool moved);
    void editorOpened(const QModelIndex& index, QWidget* editor);
    void editorTyped(const QModelIndex& index, const QString& text);
    void editorChoseItem(const QModelIndex& index);
    QModelIndex pressedButton() const { return m_pressed; }

    void onFocusChanged(QWidget* old, QWidget* now);
    void onHeaderClicked(int section);
    bool pressCell(const QModelIndex& index);
    // Reports a key; true when the handlers moved the active cell or ended or
    // started an edit.
    bool reportKey(QKeyEvent* event);
    void applyRowHeights();
    static int toPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

    GridModel* m_model;
    GridDelegate* m_delegate;
    const Clock* m_clock = nullptr;
    QPersistentModelIndex m_pressed;
    QPersistentModelIndex m_editIndex;
    QPointer<QWidget> m_editor;
    QString m_editOriginal;
    QString m_lastChosen;  // the combo item last reported in this edit
    bool m_inViewKeyPress = false;
    bool m_focusWithin = false;
    bool m_headerSorting = false;
    bool m_typingIntoOpenLists = false;
    std::vector<bool> m_sortable;
    int m_footerRows = 0;
    int m_sortCol = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_defaultRowTwips = -1;
    QSize m_preferred;
    std::vector<int> m_columnTwips;
};

}  // namespace kestrano
