/*
 * Mirrors a row table into a grid and carries the operator's edits back into the table. The
 * constructor copies the headers into the grid's caption row and connects the table's reset,
 * insert, remove and data signals to writeAll() and writeRows(); it connects the grid's typing and
 * data changes to take(). While the grid is being written, m_writing is set so that the grid's own
 * change signals are not taken back as edits. While take() pushes a cell into the table,
 * m_typedCol and m_typedRow name that cell, so any rewrite the table triggers leaves its text
 * alone.
 */
#include "shell/grid_rows.h"

#include "shell/grid.h"
#include "shell/row_table.h"

#include <QScopedValueRollback>

namespace kestrano {

GridRows::GridRows(Grid* grid, RowTableBase* table, int rowHeightTwips)
    : QObject(grid), m_grid(grid), m_table(table), m_rowHeight(rowHeightTwips) {
    // The grid only grows here, so columns the window adds beyond the table's stay.
    if (m_grid->columnCount() < m_table->columnCount())
        m_grid->setColumnCount(m_table->columnCount());
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_grid->setText(c + 1, 0, m_table->headerData(c, Qt::Horizontal).toString());

    connect(m_table, &QAbstractItemModel::modelReset, this, &GridRows::writeAll);
    connect(m_table, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Only rows appended at the end are added one by one: with 5 grid rows and rows 5
                // to 6 inserted, the grid grows to 7 and grid rows 6 and 7 are written; an insert
                // anywhere else shifts rows, so everything is rewritten.
                if (first != m_grid->rowCount()) {
                    writeAll();
                    return;
                }
                {
                    QScopedValueRollback<bool> writing(m_writing, true);
                    m_grid->setRowCount(last + 1);
                }
                writeRows(first, last);
            });
    connect(m_table, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                QScopedValueRollback<bool> writing(m_writing, true);
                // Table rows first..last are grid rows first+1 onward: removing table rows 2 to 4
                // deletes 3 grid rows starting at grid row 3.
                m_grid->deleteRows(first + 1, last - first + 1);
            });
    connect(m_table, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // The changed columns are ignored and whole rows are rewritten; writeRows compares
                // each value before writing, so unchanged cells cost only the comparison.
                writeRows(from.row(), to.row());
            });

    // Typing, a pick from a list, a ticked box, an ended edit.
    connect(m_grid, &Grid::editTextChanged, this, &GridRows::take);
    connect(m_grid->gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // Skips the changes this object makes to the grid itself.
                if (m_writing) return;
                for (int r = from.row(); r <= to.row(); ++r)
                    for (int c = from.column(); c <= to.column(); ++c) take(c + 1, r + 1);
            });
}

// Only cells inside the table, editable there, and whose text differs from the table's edit value
// are written; an edit ended without a change calls nothing.
void GridRows::take(int col, int row) {
    if (m_writing || row < 1 || row > m_table->rowCount() || col < 1 ||
        col > m_table->columnCount())
        return;
    const QModelIndex index = m_table->index(row - 1, col - 1);
    const QString text = m_grid->text(col, row);
    if (!(m_table->flags(index) & Qt::ItemIsEditable) ||
        m_table->data(index, Qt::EditRole).toString() == text)
        return;
    // setData may make the table emit dataChanged, which calls writeRows; these values make it
    // skip this cell's text.
    QScopedValueRollback<int> typedCol(m_typedCol, col);
    QScopedValueRollback<int> typedRow(m_typedRow, row);
    m_table->setData(index, text, Qt::EditRole);
}

void GridRows::writeAll() {
    {
        QScopedValueRollback<bool> writing(m_writing, true);
        // Emptying the grid before resizing it means every row is made again rather than kept.
        m_grid->setRowCount(0);
        m_grid->setRowCount(m_table->rowCount());
    }
    writeRows(0, m_table->rowCount() - 1);
}

void GridRows::writeRows(int first, int last) {
    QScopedValueRollback<bool> writing(m_writing, true);
    // The range is clamped to the table; with an empty table last is -1 and nothing is written.
    first = qMax(0, first);
    last = qMin(last, m_table->rowCount() - 1);
    for (int r = first; r <= last; ++r) {
        const int row = r + 1;
        if (m_grid->rowHeightTwips(row) != m_rowHeight) m_grid->setRowHeightTwips(row, m_rowHeight);
        for (int c = 0; c < m_table->columnCount(); ++c) {
            if (!m_table->isDrawn(c)) continue;
            const int col = c + 1;
            const QModelIndex index = m_table->index(r, c);
            // No kind from the table leaves the grid cell's kind as the window set it.
            const std::optional<CellType> kind = m_table->cellKind(r, c);
            if (kind && m_grid->cellType(col, row) != *kind)
                m_grid->setCellType(CellRange::cell(col, row), *kind);
            const bool locked = !(m_table->flags(index) & Qt::ItemIsEditable);
            if (m_grid->isLocked(col, row) != locked)
                m_grid->setLocked(CellRange::cell(col, row), locked);
            // A table giving no colour yields an invalid QColor, which the grid takes as its
            // default colour.
            const QColor color = m_table->data(index, Qt::ForegroundRole).value<QColor>();
            if (m_grid->foreColor(col, row) != color)
                m_grid->setForeColor(CellRange::cell(col, row), color);
            // Only the text of the typed cell is skipped; its kind, lock and colour are still
            // written.
            if (col == m_typedCol && row == m_typedRow) continue;
            const QString text = m_table->data(index, Qt::DisplayRole).toString();
            if (m_grid->text(col, row) != text) m_grid->setText(col, row, text);
        }
    }
}

}  // namespace kestrano
