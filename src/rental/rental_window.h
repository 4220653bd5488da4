#pragma once

#include "shell/entry_window.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrano {

class DatePicker;
class Grid;
class SearchList;

// What the Order window and the Booking/Return window share: the entry's
// number, the items grid, and the list of entries beside them with its date
// range and search.
class RentalWindow : public EntryWindow {
    Q_OBJECT
  public:
    QLabel* lblID() const { return m_number; }
    Grid* sprDress() const { return m_grid; }
    DatePicker* dtpSearchFromDate() const { return m_searchFrom; }
    DatePicker* dtpSearchToDate() const { return m_searchTo; }
    QLineEdit* txtSearch_Name() const;
    QToolButton* cmdSearch() const;
    Grid* sprSearchList() const;

    virtual void Fill_List() = 0;
    // Shows the entry of a list row, as a double-click or Enter on it does.
    virtual void showRow(int row) = 0;

  protected:
    // numberCaption heads the list's number column.
    RentalWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                 const QString& numberCaption, QWidget* parent);

    // A row of the list.
    struct ListRow {
        qint64 id = 0;
        qint64 number = 0;
        QDate date;
        QString customer;
        QString mobile;
    };
    void setListRows(const QVector<ListRow>& rows);
    // After a save: the list shows the saved entry (its row, or the list read again).
    void listSaved(const QDate& date, const QString& customer, const QString& mobile);

    // The list panel with its dates, from and to as given; any later change of
    // its conditions empties it. Call once the window's own parts are made.
    SearchList* makeListPanel(const QDate& from, const QDate& to);
    // Lists the entries again; afterSearch() follows.
    void Search();
    virtual void afterSearch() {}
    void ResetSearch();

    // The item columns' widths in twips (0 hides one), at least as wide as
    // their captions; the grid keeps them and more room goes to the list.
    void setItemColumnWidths(const QVector<int>& twips);
    // Into a cell of the items, editing it (a combo's list open when asked).
    void goToCell(int col, int row, bool openList = false);
    // A sunken box for a figure.
    QLabel* valueLabel(const QString& style, QWidget* parent);
    // Wide enough for a date and its button.
    static void fitDate(DatePicker* box);

    Grid* m_grid;
    QLabel* m_number;
    SearchList* m_list;
    DatePicker* m_searchFrom;
    DatePicker* m_searchTo;
    int m_shownRow = 0;  // the list row of the shown entry; 0 when none
};

}  // namespace kestrano
