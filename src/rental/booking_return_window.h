#pragma once

#include "rental/booking_service.h"
#include "rental/order_service.h"
#include "rental/rental_window.h"
#include "shell/row_table.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrano {

class DatePicker;
class Grid;
class ListCombo;
class NumberBox;
class SearchList;

// The hand-over of an order's items with the deposits taken ("Dress Booking"),
// or their coming back with the charges and the refunds ("Dress Return"): one
// class, the form name sets the mode. Both modes share one window name, so an
// unsaved entry in one does not keep the operator out of the other.
class BookingReturnWindow : public RentalWindow {
    Q_OBJECT
  public:
    BookingReturnWindow(Context& ctx, Dialogs& dialogs, const QString& formName,
                        QWidget* parent = nullptr);

    QSize sizeHint() const override;

    bool isReturnMode() const { return m_service.isReturnMode(); }

    // Header
    NumberBox* txtOrderNo() const { return m_orderNo; }
    DatePicker* dtpEntryDate() const { return m_entryDate; }
    ListCombo* cboPaymode() const { return m_paymode; }
    QLabel* lblCustomerName() const { return m_customer[0]; }
    QLabel* lblMobileNo_1() const { return m_customer[1]; }
    QLabel* lblMobileNo_2() const { return m_customer[2]; }
    QLabel* lblAddress() const { return m_customer[3]; }
    QLabel* lblPlace() const { return m_customer[4]; }
    QLabel* lblEntryDateCaption() const { return m_dateCaption; }
    // Where an order carried in from an earlier year was taken; hidden otherwise.
    QLabel* lblCarried() const { return m_carried; }
    // Delivery To / Return By
    QLineEdit* txtPerson() const { return m_person; }
    QLabel* lblPersonCaption() const { return m_personCaption; }
    // Rent, Discount, Received, Balance, Deposit, Charges, Refund.
    static constexpr int kTotals = 7;
    QLabel* totalLabel(int i) const { return m_totals[i]; }
    QLabel* totalCaption(int i) const { return m_totalCaptions[i]; }

    qint64 shownId() const { return m_id; }

    void Fill_List() override;
    void showRow(int row) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void ClearEntry() override { clearEntry(false); }
    void setListEnabled(bool enabled) override;
    void setDetailsEnabled(bool enabled) override;
    CheckResult ValidateEntry() override;
    QString saveQuestion() const override { return m_service.saveQuestion(); }
    bool saveEntry() override;
    QString deleteQuestion() const override { return m_service.deleteQuestion(); }
    CheckResult deleteRefusal() override { return m_service.checkDelete(m_id, m_orderId); }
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
    // The column the operator types into: Deposit, or Charges in Return mode.
    int amountColumn() const;
    QVector<RowTable<BookingItemRow>::Column> rowColumns() const;
    void SetupGrids();
    void showRows(const QVector<BookingItemRow>& rows);
    // Photos for the rows from first on; the new rows take the window's state.
    void addedRows(int first);
    // keepHeader: only what came with the order goes (the order number is
    // being typed again).
    void clearEntry(bool keepHeader);
    void RecomputeTotals();
    // Enter in the order-number box.
    void FillOrder();

    void readAgain() override;
    void showEntry(const BookingEntry& entry);
    void showCustomer(const OrderCustomer& customer, qint64 orderId);
    BookingEntry readEntry() const;

    // The keyboard path through the items: Select, then the amount of a
    // ticked row, then the next row's Select.
    void onGridKey(int key, Qt::KeyboardModifiers modifiers);
    // The next cell of the path; {0, 0} past either end.
    QPair<int, int> pathCell(int col, int row, bool backwards) const;
    // Done with the items: on to the person's name.
    void leaveItems();

    BookingService m_service;
    ItemCatalogue m_catalogue;  // the items' photo flags, as the window opened
    RowTable<BookingItemRow>* m_rows = nullptr;
    qint64 m_id = 0;       // the shown or new entry's number; 0 when none
    qint64 m_orderId = 0;  // the order whose items the grid shows; 0 when none
    bool m_busy = false;   // a grid handler runs: its own changes start no other

    QWidget* m_details;
    NumberBox* m_orderNo;
    QLabel* m_dateCaption;
    DatePicker* m_entryDate;
    ListCombo* m_paymode;
    QLabel* m_carried;
    QLabel* m_customer[5];
    QLabel* m_totals[kTotals];
    QLabel* m_totalCaptions[kTotals];
    QLabel* m_personCaption;
    QLineEdit* m_person;
};

}  // namespace kestrano
