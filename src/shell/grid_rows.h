#pragma once

#include <QObject>

namespace kestrano {

class Grid;
class RowTableBase;

// Shows a table of rows in a grid and takes what the operator types back into
// it: table column c is grid column c + 1, table row r grid row r + 1. The
// grid's texts, cell kinds, locks and colours are written from the table, only
// where they differ; a cell being typed into keeps what is typed. The window
// sets the columns' own kinds, widths and alignment, and draws the columns the
// table leaves to it.
class GridRows : public QObject {
    Q_OBJECT
  public:
    // Create it before the window connects to the grid's signals, so that the
    // table holds a change before the window's handlers see it.
    GridRows(Grid* grid, RowTableBase* table, int rowHeightTwips);

  private:
    void writeAll();
    void writeRows(int first, int last);
    void take(int col, int row);

    Grid* m_grid;
    RowTableBase* m_table;
    int m_rowHeight;
    bool m_writing = false;
    // The grid cell whose typing is being taken; it is not written back.
    int m_typedCol = 0;
    int m_typedRow = 0;
};

}  // namespace kestrano
