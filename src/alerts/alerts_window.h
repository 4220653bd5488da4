#pragma once

#include "alerts/alerts_report.h"
#include "reports/report_grid_window.h"

#include <functional>

class QLabel;
class QLineEdit;
class QUrl;

namespace kestrano {

class DatePicker;
class ListCombo;

// The order items due to be handed over, or to come back, on or before a
// day and not yet: one row per item with its order, customer and photo. It
// opens already filled, on the kind of alert the log-in found due.
class AlertsWindow : public ReportGridWindow {
    Q_OBJECT
  public:
    // Grid columns, from 1.
    enum Column { OrderNo = 1, DueDate, Customer, Mobile, OrderDate, ItemID, ItemCode, Pic };
    // The last column: who reminded the row's customer and when, for the
    // clerks' eyes only; the report's exports leave it out.
    static inline const QString kRemindedCaption = QStringLiteral("Reminded");
    static constexpr int kSearchLimit = 25;

    AlertsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    DatePicker* dtpDate() const { return m_date; }
    ListCombo* cboType() const { return m_type; }
    ListCombo* cboAlertType() const { return m_alertType; }
    ListCombo* cboSearchOn() const { return m_searchOn; }
    QLineEdit* txtSearch() const { return m_search; }
    Grid* sprAlerts() const { return grid(); }
    QPushButton* cmdToday() const { return m_today; }
    QPushButton* cmdTomorrow() const { return m_tomorrow; }
    QPushButton* cmdWhatsApp() const { return m_whatsApp; }
    QPushButton* cmdCopy() const { return m_copy; }
    // Who reminded the customer of the active row, and when; empty when nobody has.
    QLabel* lblReminded() const { return m_reminded; }

    // What opens a WhatsApp link; the desktop's browser unless a test records it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The filters on screen.
    AlertsFilter filter() const;

  protected:
    // What is due is the current year's.
    bool offersPastYears() const override { return false; }
    bool canFill() override;
    void fill() override;
    // The report as it was shown, without the window's Reminded column.
    QVector<ReportTable> exportBlocks() const override;

  private:
    void showDateCaption();
    void showDay(int daysFromToday);
    // The reminder of the active row's customer: opened in WhatsApp or put on
    // the clipboard, then recorded.
    void remind(bool whatsApp);
    void showReminded();
    // Puts who reminded, and when, in the Reminded column of the orders' rows.
    void markReminded(const QList<qint64>& orders, const QString& sent);

    DatePicker* m_date;
    ListCombo* m_type;
    ListCombo* m_alertType;
    ListCombo* m_searchOn;
    QLineEdit* m_search;
    QPushButton* m_today;
    QPushButton* m_tomorrow;
    QPushButton* m_whatsApp;
    QPushButton* m_copy;
    QLabel* m_reminded;
    UrlOpener m_openUrl;
};

}  // namespace kestrano
