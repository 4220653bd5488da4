#pragma once

#include "reports/general_accounts.h"
#include "reports/report_grid_window.h"

class QRadioButton;

namespace kestrano {

class DatePicker;
class ListCombo;

// The money that came in and went out over a range of days, in one of three
// views. It opens on the Overall Summary of the current month.
class GeneralAccountsWindow : public ReportGridWindow {
    Q_OBJECT
  public:
    GeneralAccountsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    DatePicker* dtpFromDate() const { return m_from; }
    DatePicker* dtpToDate() const { return m_to; }
    ListCombo* cboType() const { return m_type; }
    ListCombo* cboPaymode() const { return m_paymode; }
    QRadioButton* optOverallSummary() const { return m_overall; }
    QRadioButton* optDetailed() const { return m_detailed; }
    QRadioButton* optSummarised() const { return m_summarised; }
    Grid* sprAccounts() const { return grid(); }

    static inline const QString kFromAfterTo =
        QStringLiteral("From Date should not be after To Date.");

    // The filters on screen.
    GeneralAccountsFilter filter() const;

  protected:
    // A range whose first day comes after its last is refused.
    bool canFill() override;
    void fill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A past year opens on the whole of it.
    void yearChanged() override;

  private:
    void viewChosen();

    DatePicker* m_from;
    DatePicker* m_to;
    ListCombo* m_type;
    ListCombo* m_paymode;
    QRadioButton* m_overall;
    QRadioButton* m_detailed;
    QRadioButton* m_summarised;
};

}  // namespace kestrano
