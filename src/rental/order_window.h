#pragma once

#include "masters/item_service.h"
#include "rental/order_service.h"
#include "shell/entry_window.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kestrano {

class DatePicker;
class Grid;
class ListCombo;
class PhotoBox;
class SearchList;

// What customers order: the customer, the paymode, the identity proof and one
// grid row per item with its dates and amounts; a list of the orders entered
// in a date range beside it, and the day's figures below.
class OrderWindow : public EntryWindow {
    Q_OBJECT
  public:
    // Shows the bill of a saved order.
    using PrintBill = std::function<void(qint64 orderId)>;

    OrderWindow(Context& ctx, Dialogs& dialogs, PrintBill printBill, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Header
    QLabel* lblID() const { return m_number; }
    DatePicker* dtpEntryDate() const { return m_entryDate; }
    QLineEdit* txtCustomerName() const { return m_customerName; }
    QLineEdit* txtMobileNo_1() const { return m_mobile1; }
    QLineEdit* txtMobileNo_2() const { return m_mobile2; }
    ListCombo* cboPaymode() const { return m_paymode; }
    QPlainTextEdit* txtAddress() const { return m_address; }
    QLineEdit* txtPlace() const { return m_place; }
    QLineEdit* txtRemarks() const { return m_remarks; }
    PhotoBox* idProof() const { return m_idProof; }
    // Items
    Grid* sprDress() const { return m_grid; }
    // Totals: Rent, Discount, Received, Balance; today: rent received,
    // deposits collected, refunds.
    QLabel* totalLabel(int i) const { return m_totals[i]; }
    QLabel* todayLabel(int i) const { return m_today[i]; }
    // Search
    DatePicker* dtpSearchFromDate() const { return m_searchFrom; }
    DatePicker* dtpSearchToDate() const { return m_searchTo; }
    QLineEdit* txtSearch_Name() const;
    QToolButton* cmdSearch() const;
    Grid* sprSearchList() const;
    QPushButton* cmdPrint() const { return m_print; }

    qint64 shownId() const { return m_id; }

    void Fill_List();
    void Fill_Todays_Accounts();
    // Shows the order of a list row, as a double-click or Enter on it does.
    void showRow(int row);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Today's figures follow saves made in other windows and programs: read
    // again whenever the window comes to the front, and now and then.
    bool event(QEvent* event) override;
    void ClearEntry() override;
    void setListEnabled(bool enabled) override;
    void setDetailsEnabled(bool enabled) override;
    CheckResult ValidateEntry() override;
    QString saveQuestion() const override { return m_service.saveQuestion(); }
    bool saveEntry() override;
    QString deleteQuestion() const override { return m_service.deleteQuestion(); }
    CheckResult deleteRefusal() override { return m_service.checkDelete(m_id); }
    bool deleteEntry() override;
    void startNewEntry() override;
    void startEditEntry() override;
    void focusFirstField() override;
    void focusList() override;
    void focusCheckFailure(const CheckFailure& failure) override;
    QString unloadGuardMessage() const override {
        return QStringLiteral("Save or Cancel the Record.");
    }
    void afterUnloadRefused() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetupGrids();
    void Add_Row_Details(int row, const OrderItemRow& item);
    void RecomputeRow(int row);
    void RecomputeTotals();
    void ResetSearch();
    void Search();

    void showEntry(const OrderEntry& entry);
    void showRows(const QVector<OrderItemRow>& rows);
    void readAgain() override;
    void reloadCatalogue();
    OrderEntry readEntry() const;
    QVector<OrderItemRow> readRows() const;
    bool isHandedOver(int row) const;
    void applyGridLocks();
    // The code cell of a row changed; committed: the operator is done with it.
    void codeChanged(int row, bool committed);
    void setPickedPhoto(int row, qint64 itemId);
    void removeRow(int row);

    // The keyboard path through the items: Item Code, the dates, the amounts,
    // the measurement, then the next row's Item Code.
    void onGridKey(int key, Qt::KeyboardModifiers modifiers);
    // The next unlocked cell of the path; {0, 0} past either end.
    QPair<int, int> pathCell(int col, int row, bool backwards) const;
    void goToCell(int col, int row);
    // Done with the items: on to what the order still lacks, else to Save.
    void leaveItems();
    void print();

    OrderService m_service;
    ItemCatalogue m_catalogue;
    PrintBill m_printBill;
    RemarksKeys m_addressKeys;
    qint64 m_id = 0;
    int m_shownRow = 0;   // the list row of the shown order; 0 when none
    bool m_busy = false;  // a grid handler runs: its own changes start no other

    QWidget* m_details;
    QLabel* m_number;
    DatePicker* m_entryDate;
    QLineEdit* m_customerName;
    QLineEdit* m_mobile1;
    QLineEdit* m_mobile2;
    ListCombo* m_paymode;
    QPlainTextEdit* m_address;
    QLineEdit* m_place;
    QLineEdit* m_remarks;
    PhotoBox* m_idProof;
    Grid* m_grid;
    QLabel* m_totals[4];
    QLabel* m_today[3];
    SearchList* m_list;
    DatePicker* m_searchFrom;
    DatePicker* m_searchTo;
    QPushButton* m_print;
};

}  // namespace kestrano
