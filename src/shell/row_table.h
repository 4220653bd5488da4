#pragma once

#include "shell/grid_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>

#include <functional>
#include <optional>

namespace kestrano {

// The rows of an entry window's grid as values. What a cell shows, whether it
// can be typed into, its kind and its colour all follow from the row; the grid
// only draws them (see GridRows). Columns count from 0 here, as in Qt.
class RowTableBase : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RowTableBase(QObject* parent = nullptr);

    // Whether the operator may change anything (the window is editing).
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // False for a column the window draws itself (a photo cell).
    virtual bool isDrawn(int column) const = 0;
    // The kind of one cell in a column whose cells differ; nullopt where the
    // column's own kind holds.
    virtual std::optional<CellType> cellKind(int row, int column) const = 0;

  signals:
    // Any row came, went or changed: for figures over all rows.
    void changed();
    // The operator changed a row through one of its cells; the row has been
    // brought up to date.
    void rowEdited(int row, int column);

  private:
    bool m_editable = false;
};

template <class Row>
class RowTable : public RowTableBase {
  public:
    struct Column {
        QString caption;
        // Empty for a column the window draws itself.
        std::function<QString(const Row&)> text;
        // What typing into the cell does to the row; empty: never typed into.
        std::function<void(Row&, const QString&)> take = {};
        // A button: pressed while the row may be changed, its text never taken.
        bool button = false;
        std::function<std::optional<CellType>(const Row&)> kind = {};
        std::function<QColor(const Row&)> color = {};
    };

    explicit RowTable(QVector<Column> columns, QObject* parent = nullptr)
        : RowTableBase(parent), m_columns(std::move(columns)) {}

    // A row whose cells are all locked (an item handed over or returned).
    void setRowLocked(std::function<bool(const Row&)> locked) { m_locked = std::move(locked); }
    // Figures that follow from the others, worked out after every change.
    void setDerived(std::function<void(Row&)> derive) { m_derive = std::move(derive); }

    const QVector<Row>& rows() const { return m_rows; }
    const Row& at(int row) const { return m_rows.at(row); }
    int size() const { return int(m_rows.size()); }

    void setRows(QVector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        for (Row& r : m_rows) derive(r);
        endResetModel();
    }
    void append(Row row) {
        derive(row);
        beginInsertRows({}, size(), size());
        m_rows.append(std::move(row));
        endInsertRows();
    }
    void replace(int row, Row value) {
        if (row < 0 || row >= size()) return;
        derive(value);
        m_rows[row] = std::move(value);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void remove(int row) {
        if (row < 0 || row >= size()) return;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : size();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        const Column& c = m_columns.at(index.column());
        const Row& r = m_rows.at(index.row());
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && c.text) return c.text(r);
        if (role == Qt::ForegroundRole && c.color) {
            const QColor color = c.color(r);
            if (color.isValid()) return color;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < columnCount())
            return m_columns.at(section).caption;
        return RowTableBase::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const Column& c = m_columns.at(index.column());
        if (isEditable() && (c.take || c.button) && !(m_locked && m_locked(m_rows.at(index.row()))))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
        const Column& c = m_columns.at(index.column());
        if (!c.take) return false;
        Row& r = m_rows[index.row()];
        c.take(r, value.toString());
        derive(r);
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        emit rowEdited(index.row(), index.column());
        return true;
    }

    bool isDrawn(int column) const override {
        return column >= 0 && column < columnCount() && bool(m_columns.at(column).text);
    }
    std::optional<CellType> cellKind(int row, int column) const override {
        if (row < 0 || row >= size() || column < 0 || column >= columnCount()) return {};
        const Column& c = m_columns.at(column);
        return c.kind ? c.kind(m_rows.at(row)) : std::nullopt;
    }

  private:
    void derive(Row& row) const {
        if (m_derive) m_derive(row);
    }

    QVector<Column> m_columns;
    QVector<Row> m_rows;
    std::function<bool(const Row&)> m_locked;
    std::function<void(Row&)> m_derive;
};

}  // namespace kestrano
