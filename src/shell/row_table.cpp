/*
 * Sends one changed() signal for every reset, insert, remove or cell change. When editability
 * flips, every cell is repainted, because each cell's editable flag depends on it.
 */
#include "shell/row_table.h"

namespace kestrano {

RowTableBase::RowTableBase(QObject* parent) : QAbstractTableModel(parent) {
    connect(this, &QAbstractItemModel::modelReset, this, &RowTableBase::changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, &RowTableBase::changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RowTableBase::changed);
    connect(this, &QAbstractItemModel::dataChanged, this, &RowTableBase::changed);
}

void RowTableBase::setEditable(bool editable) {
    if (m_editable == editable) return;
    m_editable = editable;
    // An empty table has no corner index to name, so nothing is emitted.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace kestrano
