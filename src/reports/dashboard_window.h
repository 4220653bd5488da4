#pragma once

#include "reports/dashboard.h"
#include "shell/child_window.h"

class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace kestrano {

// The administrator's view of the current financial year in charts: money by
// month (earnings or money received, split by item type or paymode), the
// items that earned most and least and how long they were out, and the orders
// taken by weekday. The figures are read once when the window opens; the
// window only draws them. The chart on the open page can be saved as a PNG
// picture or a PDF page.
class DashboardWindow : public ChildWindow {
    Q_OBJECT
  public:
    enum Page { MonthsPage, ItemsPage, WeekdaysPage, PageCount };
    enum Figure { EarningsFigure, ReceivedFigure };
    enum Split { ByType, ByPaymode };
    enum ItemList { TopEarners, BottomEarners, MostDaysOut, FewestDaysOut };
    // How many items the item charts show.
    static constexpr int kListedItems = 10;

    DashboardWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    const DashboardFigures& figures() const { return m_figures; }
    QTabWidget* pages() const { return m_pages; }
    QComboBox* cboFigure() const { return m_figure; }
    QComboBox* cboSplit() const { return m_split; }
    QComboBox* cboItems() const { return m_items; }
    QChartView* chartView(Page page) const { return m_views[page]; }
    QPushButton* cmdPng() const { return m_png; }
    QPushButton* cmdPdf() const { return m_pdf; }
    QPushButton* cmdClose() const { return m_close; }

    bool opensMaximised() const override { return true; }

    // The chart of the open page, as a file the operator names.
    void savePng();
    void savePdf();

  private:
    void drawMonths();
    void drawItems();
    void drawWeekdays();
    void setChart(Page page, QChart* chart);
    QString proposedFileName() const;

    DashboardFigures m_figures;
    QTabWidget* m_pages;
    QComboBox* m_figure;
    QComboBox* m_split;
    QComboBox* m_items;
    QChartView* m_views[PageCount];
    QPushButton* m_png;
    QPushButton* m_pdf;
    QPushButton* m_close;
};

}  // namespace kestrano
