#pragma once

#include "masters/item_service.h"
#include "rental/order_service.h"
#include "rental/rental_window.h"
#include "shell/row_table.h"

#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kestrano {

class CustomerHistoryPanel;
class ItemCalendarWindow;
class DatePicker;
class Grid;
class ListCombo;
class PhotoBox;
class SearchList;

// A row of the order's items as the window holds it.
struct OrderLine {
    OrderItemRow item;
    // Cancelled when the order was read: shown as "C", no longer a box.
    bool wasCancelled = false;
    // What a date cell holds when it is no date, kept for the operator.
    QString typedBookingDate;
    QString typedReturnDate;
};

// What customers order: the customer, the paymode, the identity proof and one
// grid row per item with its dates and amounts; a list of the orders entered
// in a date range beside it, and the day's figures below.
class OrderWindow : public RentalWindow {
    Q_OBJECT
  public:
    // Shows the bill of a saved order.
    using PrintBill = std::function<void(qint64 orderId)>;

    OrderWindow(Context& ctx, Dialogs& dialogs, PrintBill printBill, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Header
    DatePicker* dtpEntryDate() const { return m_entryDate; }
    QLineEdit* txtCustomerName() const { return m_customerName; }
    QLineEdit* txtMobileNo_1() const { return m_mobile1; }
    QLineEdit* txtMobileNo_2() const { return m_mobile2; }
    ListCombo* cboPaymode() const { return m_paymode; }
    QPlainTextEdit* txtAddress() const { return m_address; }
    QLineEdit* txtPlace() const { return m_place; }
    QLineEdit* txtRemarks() const { return m_remarks; }
    PhotoBox* idProof() const { return m_idProof; }
    CustomerHistoryPanel* fraCustomerHistory() const { return m_history; }
    // Totals: Rent, Discount, Received, Balance; today: rent received,
    // deposits collected, refunds.
    QLabel* totalLabel(int i) const { return m_totals[i]; }
    QLabel* todayLabel(int i) const { return m_today[i]; }
    QPushButton* cmdPrint() const { return m_print; }

    qint64 shownId() const { return m_id; }
    // The item calendar opened with F9 on a row's Item Code; null when closed.
    ItemCalendarWindow* frmItemCalendar() const;

    void Fill_List() override;
    void Fill_Todays_Accounts();
    void showRow(int row) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Today's figures follow saves made in other windows and programs: read
    // again whenever the window comes to the front, and now and then.
    bool event(QEvent* event) override;
    void afterSearch() override { Fill_Todays_Accounts(); }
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
    QVector<RowTable<OrderLine>::Column> lineColumns();
    void SetupGrids();
    // Puts the item into the row (one past the last adds a row).
    void Add_Row_Details(int row, const OrderItemRow& item);
    void RecomputeTotals();

    void showEntry(const OrderEntry& entry);
    void showRows(const QVector<OrderItemRow>& rows);
    void readAgain() override;
    void reloadCatalogue();
    OrderEntry readEntry() const;
    QVector<OrderItemRow> readRows() const;
    void applyGridLocks();
    // The code cell of a row changed; committed: the operator is done with it.
    void codeChanged(int row, bool committed);
    void setPickedPhoto(int row, qint64 itemId);
    void removeRow(int row);
    // The calendar of the row's item; while the entry is edited, two days
    // picked in it fill the row's Booking and Return Dates as if typed.
    void openCalendar(int row);

    // The keyboard path through the items: Item Code, the dates, the amounts,
    // the measurement, then the next row's Item Code.
    void onGridKey(int key, Qt::KeyboardModifiers modifiers);
    // The next unlocked cell of the path; {0, 0} past either end.
    QPair<int, int> pathCell(int col, int row, bool backwards) const;
    // Done with the items: on to what the order still lacks, else to Save.
    void leaveItems();
    void print();
    // Mobile No.-1 left: the customer's earlier orders beside the entry, and
    // their name, address and place in the boxes still empty (or holding an
    // earlier offer).
    void lookUpCustomer();

    OrderService m_service;
    ItemCatalogue m_catalogue;
    RowTable<OrderLine>* m_rows;
    PrintBill m_printBill;
    RemarksKeys m_addressKeys;
    qint64 m_id = 0;
    bool m_busy = false;  // a grid handler runs: its own changes start no other
    QPointer<ItemCalendarWindow> m_calendar;

    QWidget* m_details;
    DatePicker* m_entryDate;
    QLineEdit* m_customerName;
    QLineEdit* m_mobile1;
    QLineEdit* m_mobile2;
    ListCombo* m_paymode;
    QPlainTextEdit* m_address;
    QLineEdit* m_place;
    QLineEdit* m_remarks;
    PhotoBox* m_idProof;
    QLabel* m_totals[4];
    QLabel* m_carried;  // where an order carried in from an earlier year was taken
    QLabel* m_today[3];
    QPushButton* m_print;
    CustomerHistoryPanel* m_history;
    QString m_historyKey;  // the key the panel shows; empty: nothing looked up
    // What the last look-up put into the name, address and place: a corrected
    // number may replace it, but never what the operator typed.
    QString m_offered[3];
};

}  // namespace kestrano
