#pragma once

#include "reports/orders_accounts.h"
#include "reports/report_grid_window.h"

class QLabel;

namespace kestrano {

class ListCombo;
class NumberBox;

// Every order of the year with its sums and the state of its items, one row
// each, coloured by that state as the legend under the grid explains. It
// opens listing every order.
class OrdersAccountsWindow : public ReportGridWindow {
    Q_OBJECT
  public:
    OrdersAccountsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    ListCombo* cboType() const { return m_type; }
    ListCombo* cboPaymode() const { return m_paymode; }
    NumberBox* txtOrderNo_From() const { return m_from; }
    NumberBox* txtOrderNo_To() const { return m_to; }
    Grid* sprAccounts() const { return grid(); }
    QLabel* lblPending_Booking() const { return m_legend[0]; }
    QLabel* lblPending_Booking_And_Return() const { return m_legend[1]; }
    QLabel* lblPending_Return() const { return m_legend[2]; }
    QLabel* lblReturned_All_Dress() const { return m_legend[3]; }

    static inline const QString kFromAfterTo =
        QStringLiteral("From Order No. should not be greater than To Order No.");

    // The filters on screen.
    OrdersAccountsFilter filter() const;

  protected:
    // A range whose first order comes after its last is refused; a box at 0
    // sets no bound.
    bool canFill() override;
    void fill() override;

  private:
    ListCombo* m_type;
    ListCombo* m_paymode;
    NumberBox* m_from;
    NumberBox* m_to;
    QLabel* m_legend[4];
};

}  // namespace kestrano
