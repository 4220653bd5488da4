/*
 * Shows a QTableView over a GridModel and gives the windows a 1-based column and row interface.
 * Row 0 stands for the header row, and widths and heights are also kept in twips. editorOpened(),
 * editorTyped(), editorChoseItem(), editorKey() and listKeyEnds() track the open editor in
 * m_editor and m_editIndex. Keys, clicks, presses and edits become signals such as keyDown,
 * leaveCell, buttonClicked and comboSelectionChanged. Button and check-box cells are pressed with
 * Space or by a click released on the cell it started on. Header clicks sort when sorting is
 * enabled, and application-wide focus changes become focusGained and focusLost.
 */
#include "shell/grid.h"

#include "shell/inputs.h"

#include "shell/grid_delegate.h"
#include "shell/keyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

namespace kestrano {

namespace {

// Only cells of these kinds react to Space and to a completed click, through pressCell().
bool isPressable(CellKind kind) {
    return kind == CellKind::Button || kind == CellKind::CheckBox;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

Grid::Grid(QWidget* parent)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Single-item selection keeps a header click from selecting a column (and
    // moving the active cell); the delegate draws no selection colour.
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    // AnyKeyPressed lets a typed key open the cell's editor; see m_inViewKeyPress in
    // keyPressEvent().
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);

    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(1);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSortIndicatorShown(false);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    connect(h, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    // Header sections are 0-based, so 1 is added to report the 1-based column, with row 0 for the
    // header.
    connect(h, &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { emit cellDoubleClicked(section + 1, 0); });

    // Fixed: row heights are only ever set by the windows, never measured.
    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(1);
    v->setHighlightSections(false);
    v->setDefaultAlignment(Qt::AlignCenter);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.column() + 1, i.row() + 1); });
    // The connection is application-wide so that focus moving into an editor or pop-up below the
    // grid can be followed. The destructor disconnects it.
    connect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
}

Grid::~Grid() {
    disconnect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
}

// A text cut short by its column shows whole on hover.
bool Grid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    // The room for text is the cell width minus both focus-frame margins and 4 more pixels. For
    // example, a 100-pixel cell with 2-pixel margins leaves 92.
    const int room =
        visualRect(index).width() - 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 4;
    // Both branches return true, so the base view never handles the tooltip itself.
    if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > room) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// ------------------------------------------------------------------ size

void Grid::setColumnCount(int count) {
    m_model->setCols(count);
    // The per-column vectors follow the model's column count. New columns start unsortable, with
    // -1 meaning no width has been set in twips.
    m_sortable.resize(m_model->cols(), false);
    m_columnTwips.resize(m_model->cols(), -1);
}

void Grid::setRowCount(int count) {
    m_model->setRows(count);
}

void Grid::setColumnWidthTwips(int col, int twips) {
    if (col < 1 || col > columnCount()) return;
    // A negative width is stored as 0 and, like 0, hides the column. The stored twips let
    // columnWidthTwips() return exactly what was set rather than a converted pixel width.
    m_columnTwips[col - 1] = qMax(0, twips);
    if (twips <= 0) {
        setColumnHidden(col - 1, true);
    } else {
        setColumnHidden(col - 1, false);
        setColumnWidth(col - 1, toPixels(twips));
    }
}

int Grid::columnWidthTwips(int col) const {
    if (col < 1 || col > columnCount()) return 0;
    if (m_columnTwips[col - 1] >= 0) return m_columnTwips[col - 1];
    // With no width set, the pixel width is converted back, e.g. 50 pixels give 50 *
    // kTwipsPerPixel twips.
    return columnWidth(col - 1) * kTwipsPerPixel;
}

void Grid::setRowHeightTwips(int row, int twips) {
    // The height is at least one pixel, even when the conversion rounds it down to 0.
    const int px = qMax(1, toPixels(twips));
    if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
    } else if (row < 0) {
        // Row -1 sets the default height: every row's own height is reset to -1, so all rows
        // follow the new default section size.
        m_defaultRowTwips = twips;
        for (int r = 1; r <= rowCount(); ++r) m_model->setRowHeightTwips(r, -1);
        verticalHeader()->setDefaultSectionSize(px);
    } else if (row <= rowCount()) {
        m_model->setRowHeightTwips(row, twips);
        // resizeSection() returns at once when the size is already right, so
        // a report that sets every row to the same height pays nothing.
        verticalHeader()->resizeSection(row - 1, px);
    }
}

int Grid::rowHeightTwips(int row) const {
    if (row == 0) return horizontalHeader()->height() * kTwipsPerPixel;
    if (row < 0) {
        return m_defaultRowTwips >= 0 ? m_defaultRowTwips
                                      : verticalHeader()->defaultSectionSize() * kTwipsPerPixel;
    }
    if (row > rowCount()) return 0;
    const int twips = m_model->rowHeightTwips(row);
    // A row with no height of its own reports its current pixel height, converted to twips.
    return twips >= 0 ? twips : rowHeight(row - 1) * kTwipsPerPixel;
}

// After a sort the header's section sizes stay by position, so each is set again from the height
// the model holds for that row number, or from the default.
void Grid::applyRowHeights() {
    const int defaultPx = verticalHeader()->defaultSectionSize();
    for (int r = 1; r <= rowCount(); ++r) {
        const int twips = m_model->rowHeightTwips(r);
        verticalHeader()->resizeSection(r - 1, twips >= 0 ? qMax(1, toPixels(twips)) : defaultPx);
    }
}

void Grid::setPreferredSize(const QSize& size) {
    m_preferred = size;
    updateGeometry();
}

QSize Grid::sizeHint() const {
    // Each dimension falls back on its own, e.g. a preferred size of (400, 0) keeps the view's
    // natural height.
    const QSize own = QTableView::sizeHint();
    return QSize(m_preferred.width() > 0 ? m_preferred.width() : own.width(),
                 m_preferred.height() > 0 ? m_preferred.height() : own.height());
}

// ------------------------------------------------------------------ cells

void Grid::setCellType(const CellRange& range, const CellType& type) {
    m_model->setCellType(range, type);
}

// ------------------------------------------------------------ active cell

int Grid::activeCol() const {
    const QModelIndex i = currentIndex();
    // 0 means there is no active cell.
    return i.isValid() ? i.column() + 1 : 0;
}

int Grid::activeRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void Grid::setActiveCell(int col, int row) {
    // Column 3, row 2 becomes model row 1, column 2. An index outside the model is invalid and is
    // ignored.
    const QModelIndex i = m_model->index(row - 1, col - 1);
    if (!i.isValid()) return;
    setCurrentIndex(i);
    scrollTo(i);
}

void Grid::editActiveCell(bool openList) {
    const QModelIndex i = currentIndex();
    if (!i.isValid() || !(m_model->flags(i) & Qt::ItemIsEditable)) return;
    // An editor already open on this cell is kept, so its text is not reset. edit() may open no
    // editor, hence the check of m_editor that follows.
    if (!isEditing() || m_editIndex != i) edit(i);
    if (!m_editor) return;
    if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) {
        line->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(m_editor.data())) {
        combo->lineEdit()->selectAll();
        if (openList) combo->showPopup();
    }
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    // When there was no previous cell, leaveCell gets column 0 and row 0 as the old position.
    const int oldCol = previous.isValid() ? previous.column() + 1 : 0;
    const int oldRow = previous.isValid() ? previous.row() + 1 : 0;
    emit leaveCell(oldCol, oldRow, current.column() + 1, current.row() + 1);
}

// ------------------------------------------------------------------ rows

void Grid::deleteRows(int row, int count) {
    m_model->removeGridRows(row, count);
}

// ------------------------------------------------------------ sorting

void Grid::setHeaderSorting(bool on) {
    m_headerSorting = on;
    horizontalHeader()->setSortIndicatorShown(on);
    if (!on) {
        m_sortCol = 0;
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

void Grid::setColumnSortable(int col, bool on) {
    if (col >= 1 && col <= columnCount()) m_sortable[col - 1] = on;
}

void Grid::sortRows(int col, Qt::SortOrder order) {
    if (col < 1 || col > columnCount()) return;
    m_model->sortRows(col, order, m_footerRows);
    m_sortCol = col;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(col - 1, order);
    applyRowHeights();
}

void Grid::onHeaderClicked(int section) {
    const int col = section + 1;
    if (m_headerSorting && col <= columnCount() && m_sortable[col - 1]) {
        // A click on the column already sorted ascending sorts it descending. Any other sortable
        // click, including on a column sorted descending, sorts ascending.
        const Qt::SortOrder order = (col == m_sortCol && m_sortOrder == Qt::AscendingOrder)
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sortRows(col, order);
    } else {
        // The header turns its arrow on any click; put it back.
        horizontalHeader()->setSortIndicator(m_sortCol - 1, m_sortOrder);
    }
    // The header click is reported as row 0 whether or not it sorted.
    emit cellClicked(col, 0);
}

QRect Grid::cellRect(int col, int row) const {
    if (col < 1 || col > columnCount()) return {};
    if (row == 0) {
        const QHeaderView* h = horizontalHeader();
        // For row 0 the rectangle is the header section, spanning the header's full height.
        return QRect(h->sectionViewportPosition(col - 1), 0, h->sectionSize(col - 1), h->height());
    }
    return visualRect(m_model->index(row - 1, col - 1));
}

// ------------------------------------------------------------------ keys

void Grid::keyPressEvent(QKeyEvent* event) {
    // A key that an open editor did not take comes here from it: it was
    // reported by editorKey() already.
    QWidget* focus = QApplication::focusWidget();
    const bool fromEditor =
        m_editor && focus && focus != this && (focus == m_editor || m_editor->isAncestorOf(focus));
    // A key is consumed when a keyDown or keyPressed handler moved the active cell or changed the
    // editor; otherwise normal handling goes on.
    if (!fromEditor && reportKey(event)) {
        event->accept();
        return;
    }
    if (isEnter(event->key())) {
        // Ends an edit at once (Qt would wait for the event loop), and
        // otherwise stays put: the window acts on keyDown.
        if (fromEditor && m_editor) {
            QWidget* editor = m_editor;
            // The data is committed before the editor closes with NoHint, so the active cell stays
            // where it is.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        event->accept();
        return;
    }
    if (!fromEditor) {
        const QModelIndex i = currentIndex();
        if (event->key() == Qt::Key_Space && i.isValid() &&
            isPressable(cellKind(i.column() + 1, i.row() + 1))) {
            pressCell(i);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            event->ignore();  // the window's cancel button
            return;
        }
    }
    // This flag is set while the base class handles the key. If that opens an editor, editorKey()
    // does not report the opening key a second time.
    m_inViewKeyPress = true;
    QTableView::keyPressEvent(event);
    m_inViewKeyPress = false;
}

bool Grid::editorKey(QKeyEvent* event) {
    if (m_inViewKeyPress) return false;  // the key that opened the editor, reported already
    // When the date editor refuses the typed text, the key is not reported and true is returned.
    if (!dateTaken(event)) return true;
    return reportKey(event);
}

bool Grid::dateTaken(QKeyEvent* event) {
    auto* picker = qobject_cast<DatePicker*>(m_editor.data());
    const int key = event->key();
    const bool movesOn = isEnter(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Only Enter, Tab and Backtab in an open date editor are checked; every other key counts as
    // taken.
    if (!picker || !movesOn || !m_editIndex.isValid()) return true;
    const QPersistentModelIndex where = m_editIndex;
    const QString typed = picker->text();
    QString message;
    // The connection exists only around commitTyped(). It captures the refusal message so the
    // message can be sent on as inputRefused.
    const QMetaObject::Connection told =
        connect(picker, &DatePicker::refused, this, [&message](const QString& m) { message = m; });
    const bool taken = picker->commitTyped();
    disconnect(told);
    if (taken) return true;
    emit inputRefused(message);
    // A message box takes the focus, and the editor closes with it: the cell
    // is opened again with what was typed.
    if (m_editor != picker && where.isValid()) {
        setActiveCell(where.column() + 1, where.row() + 1);
        editActiveCell();
        if (auto* again = qobject_cast<DatePicker*>(m_editor.data())) {
            again->setText(typed);
            again->selectAll();
        }
    }
    return false;
}

bool Grid::reportKey(QKeyEvent* event) {
    const QPersistentModelIndex before = currentIndex();
    const QPointer<QWidget> editor = m_editor;
    emit keyDown(event->key(), event->modifiers());
    // Command letters raise no keyPressed, and only the first character of the key's text is sent.
    if (!event->text().isEmpty() && !EntryKeys::isCommandLetter(event))
        emit keyPressed(event->text().at(0));
    // The result is true when a handler moved the active cell or opened, closed or replaced the
    // editor. The persistent index and the guarded pointer keep this comparison sound even if rows
    // or the editor went away.
    return QModelIndex(before) != currentIndex() || editor != m_editor;
}

void Grid::listKeyEnds(QComboBox* combo, QKeyEvent* event, bool moved) {
    if (combo != m_editor || !m_editIndex.isValid()) return;
    const QPersistentModelIndex where = m_editIndex;
    const QModelIndex item = combo->view()->currentIndex();
    // When moved is set, the list's highlighted item's text is used instead of the combo's current
    // text.
    const QString text = moved && item.isValid() ? item.data().toString() : combo->currentText();
    combo->hidePopup();
    if (combo->currentText() != text) combo->setEditText(text);
    const int found = combo->findText(text);
    // Text not found in the list stays as edit text and raises no selection report.
    if (found >= 0) {
        if (combo->currentIndex() != found) combo->setCurrentIndex(found);
        editorChoseItem(where);  // reported once, however it was chosen
    }
    // The grid does nothing more if a keyDown handler moved the cell or replaced the editor.
    if (reportKey(event) || m_editor != combo) return;
    // As the key does with the list closed.
    commitData(combo);
    const int key = event->key();
    // Enter closes in place, Backtab moves to the previous cell, and any other key moves to the
    // next.
    closeEditor(combo, isEnter(key)             ? QAbstractItemDelegate::NoHint
                       : key == Qt::Key_Backtab ? QAbstractItemDelegate::EditPreviousItem
                                                : QAbstractItemDelegate::EditNextItem);
}

// ------------------------------------------------------------------ mouse

void Grid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && i.isValid() &&
        isPressable(cellKind(i.column() + 1, i.row() + 1)) &&
        !isLocked(i.column() + 1, i.row() + 1)) {
        // m_pressed remembers the cell held down under the mouse, and that cell is repainted.
        m_pressed = i;
        viewport()->update(visualRect(i));
    }
    QTableView::mousePressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    if (pressed.isValid()) viewport()->update(visualRect(pressed));
    QTableView::mouseReleaseEvent(event);  // reports the click
    // A press counts only when the button is released on the cell where it went down. The base
    // class runs first, so clicked is reported before buttonClicked.
    if (event->button() == Qt::LeftButton && i.isValid() && i == pressed) pressCell(i);
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && i.isValid()) {
        const int col = i.column() + 1;
        const int row = i.row() + 1;
        // Every click of a double-click presses a button or a check box.
        if (isPressable(cellKind(col, row)) && !isLocked(col, row)) m_pressed = i;
        emit cellDoubleClicked(col, row);
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool Grid::pressCell(const QModelIndex& index) {
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (isLocked(col, row)) return false;
    const CellKind kind = cellKind(col, row);
    if (kind == CellKind::CheckBox) {
        // Check boxes hold "1" or "0" as text, and any text other than "1" becomes "1".
        setText(col, row, text(col, row) == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
    } else if (kind != CellKind::Button) {
        return false;
    }
    // Buttons and check boxes both report buttonClicked; for a check box, the text has already
    // been flipped.
    emit buttonClicked(col, row);
    return true;
}

// ------------------------------------------------------------------ editing

void Grid::editorOpened(const QModelIndex& index, QWidget* editor) {
    m_editIndex = index;
    m_editor = editor;
    // The text before editing is kept so that closeEditor() can restore it when the edit is
    // reverted.
    m_editOriginal = text(index.column() + 1, index.row() + 1);
    // This is cleared so the first pick in this editor is reported, even if it matches the
    // previous editor's pick.
    m_lastChosen.clear();
}

void Grid::editorTyped(const QModelIndex& index, const QString& typed) {
    if (!index.isValid()) return;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // Unchanged text raises nothing. A real change also clears m_lastChosen, so picking the same
    // item again afterwards is reported.
    if (text(col, row) == typed) return;
    m_lastChosen.clear();
    m_model->setTypedText(col, row, typed);
    emit editTextChanged(col, row);
}

void Grid::editorChoseItem(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    auto* combo = qobject_cast<QComboBox*>(m_editor.data());
    if (!combo) return;
    // A pick is seen both as an index change and as an activation: report once.
    const QString chosen = combo->currentText();
    if (chosen == m_lastChosen) return;
    m_lastChosen = chosen;
    setText(col, row, chosen);
    emit comboSelectionChanged(col, row);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const QPersistentModelIndex where = m_editIndex;
    const QString original = m_editOriginal;
    // Only a revert of the grid's own tracked editor restores text. The tracking is cleared before
    // the base class closes the editor.
    const bool revert = hint == QAbstractItemDelegate::RevertModelCache && editor == m_editor;
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editIndex = QPersistentModelIndex();
    }
    QTableView::closeEditor(editor, hint);
    if (revert && where.isValid()) {
        const int col = where.column() + 1;
        const int row = where.row() + 1;
        // The original text is always written back, but editTextChanged fires only when the text
        // actually differed.
        const bool changed = text(col, row) != original;
        setText(col, row, original);
        if (changed) emit editTextChanged(col, row);
    }
}

// ------------------------------------------------------------------ focus

void Grid::onFocusChanged(QWidget*, QWidget* now) {
    // Editors and their pop-ups (a combo's list, a calendar) count as the grid.
    bool inside = false;
    // The loop walks up from the newly focused widget. A null widget, meaning focus left the
    // application, counts as outside.
    for (QWidget* w = now; w && !inside; w = w->parentWidget()) inside = w == this;
    // The signals fire only when focus crosses the grid's boundary, not when it moves between
    // widgets inside the grid.
    if (inside == m_focusWithin) return;
    m_focusWithin = inside;
    if (inside)
        emit focusGained();
    else
        emit focusLost();
}

}  // namespace kestrano
