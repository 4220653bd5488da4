#pragma once

#include <QGroupBox>

class QLayout;
class QLineEdit;
class QVBoxLayout;
class QToolButton;

namespace kestrano {

class Grid;

// The list area of an entry window: a search box with its "..." button over a
// read-only grid whose first, hidden column holds each row's ID.
class SearchList : public QGroupBox {
    Q_OBJECT
  public:
    struct Column {
        QString header;
        int widthTwips;
    };

    // The columns after the hidden ID column.
    SearchList(const QString& searchCaption, const QString& gridName, const QList<Column>& columns,
               QWidget* parent = nullptr);

    // More conditions of the search (the order list's dates), above the
    // search box.
    void addAboveSearch(QLayout* row);

    QLineEdit* searchBox() const { return m_search; }
    QToolButton* searchButton() const { return m_button; }
    Grid* grid() const { return m_grid; }

    // Replaces the rows: each holds its ID and the texts of the other columns.
    void setRows(const QList<QPair<qint64, QStringList>>& rows);
    qint64 idOfRow(int row) const;

  signals:
    // A double-click on a row, or Enter on the active row.
    void rowChosen(int row);

  private:
    QLineEdit* m_search;
    QToolButton* m_button;
    Grid* m_grid;
    QVBoxLayout* m_layout;
    int m_aboveSearch = 0;
};

}  // namespace kestrano
