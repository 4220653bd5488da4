/*
 * Shows the dashboard figures as three chart pages, each with a view in m_views: money by month, a
 * chosen list of items, and orders by weekday. The page on view can be saved as PNG or PDF. The
 * constructor computes the figures once, under a wait cursor, then builds the tabs and controls
 * and draws all three charts. After that, each combo box redraws only its own page's chart from
 * the same stored figures, through setChart, which swaps in the new chart and deletes the old one.
 * The save buttons take the file name from the current page's chart title and render that page's
 * view.
 */
#include "reports/dashboard_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "reports/report_grid_window.h"
#include "shell/save_path.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kestrano {

namespace {

// Fixed colours, so that a type or paymode looks the same on every chart and
// in print.
const QColor kTypeColours[kTypeCount] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x8a, 0x1a),
                                         QColor(0x8c, 0x8c, 0x8c)};
// Indexed by DashboardPaymode, as kTypeColours is by DashboardType; both must keep the enums'
// sizes.
const QColor kPaymodeColours[kPaymodeCount] = {QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                                               QColor(0xd6, 0x27, 0x28), QColor(0x8c, 0x8c, 0x8c)};
// The one colour for the single-series charts, the items and the weekdays.
const QColor kItemColour(0x1f, 0x77, 0xb4);

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont font = chart->titleFont();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    chart->setTitleFont(font);
    // Without animation, a chart rendered for saving right after a redraw is already in its final
    // shape.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Axis and bar figures grouped as the shop reads rupees: 1,50,00,000.
    chart->setLocale(QLocale(QLocale::English, QLocale::India));
    chart->setLocalizeNumbers(true);
    return chart;
}

// A value axis from the lowest to the highest of the values (0 included),
// with whole-number labels.
QValueAxis* valueAxis(const QString& title, double low, double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // At least four steps, so that the whole-number labels of a near-empty
    // year do not repeat.
    axis->setRange(std::min(0.0, low), std::max(high, 4.0));
    // Nice numbers may widen the range to round steps, so the axis can reach past the highest bar.
    axis->applyNiceNumbers();
    return axis;
}

// With Indian digit grouping: 12,15,22,750.
QString grouped(qint64 amount) {
    // The same Indian grouping the charts use, for totals put into titles.
    return QLocale(QLocale::English, QLocale::India).toString(amount);
}

// An item as the item charts name it: type, code and name, then how many
// days it was out.
QString itemLabel(const DashboardFigures& f, const DashboardItem& item) {
    // An item with no type, whose item row has no Master row, is named only by its id. Days out 45
    // of 90 so far reads "45 days out (50%)".
    QString label = item.type.isEmpty()
                        ? QStringLiteral("(item %1)").arg(item.id)
                        : QStringLiteral("%1 %2 %3").arg(item.type).arg(item.code).arg(item.name);
    return label + QStringLiteral("  \u2013 %1 days out (%2%)")
                       .arg(item.daysOut)
                       .arg(QString::number(f.utilisation(item), 'f', 0));
}

bool writePng(QChartView* view, const QString& path, QString* error) {
    // Twice the view's size in pixels with a pixel ratio of 2: the chart lays out at the view's
    // size but is drawn at double resolution.
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage's pixels are uninitialised; the white fill gives the saved chart a white
    // background.
    image.fill(Qt::white);
    {
        // The painter ends with this scope, before the image is saved, so the drawing is finished
        // when it is written.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter);
    }
    // QSaveFile replaces the target only on commit, so a failed save leaves any existing file
    // untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// One A4 landscape page with the chart as drawn, scaled to fit; the PDF keeps
// its lines and texts as such.
bool writePdf(QChartView* view, const QString& path, const QString& title, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        // The writer and painter end with this scope, before commit, so the PDF is complete when
        // the file is committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Kestrano"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setResolution(300);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *error = QStringLiteral("The PDF could not be drawn.");
            return false;
        }
        // Draws the whole view into the page inside the margins, keeping its aspect ratio.
        view->render(&painter, QRectF(painter.viewport()), QRect(), Qt::KeepAspectRatio);
        painter.end();
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

DashboardWindow::DashboardWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmDashboard"), parent),
      m_pages(new QTabWidget(this)),
      m_figure(new QComboBox(this)),
      m_split(new QComboBox(this)),
      m_items(new QComboBox(this)),
      m_png(new QPushButton(QStringLiteral("P&NG\u2026"), this)),
      m_pdf(new QPushButton(QStringLiteral("PD&F\u2026"), this)),
      m_close(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(kDashboardCaption);
    {
        // The year's rows are read in the constructor, so the window opens only once the figures
        // are ready. The scope guard restores the cursor even if reading throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_figures = dashboardFigures(ctx);
    }

    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_figure->setObjectName(QStringLiteral("cboFigure"));
    m_split->setObjectName(QStringLiteral("cboSplit"));
    m_items->setObjectName(QStringLiteral("cboItems"));
    m_png->setObjectName(QStringLiteral("cmdPng"));
    m_pdf->setObjectName(QStringLiteral("cmdPdf"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_figure->addItems({QStringLiteral("Earnings"), QStringLiteral("Money received")});
    m_split->addItems({QStringLiteral("Item type"), QStringLiteral("Paymode")});
    m_items->addItems({QStringLiteral("Top %1 earners").arg(kListedItems),
                       QStringLiteral("Bottom %1 earners").arg(kListedItems),
                       QStringLiteral("Most days out"), QStringLiteral("Fewest days out")});

    // Setting the buddy makes the label's mnemonic move focus to its combo box.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // Each view is stored at m_views[which]. The save buttons index m_views with the current tab
    // index, so the tabs must be added in Page order.
    const auto page = [this](QLayout* filters, Page which) {
        auto* w = new QWidget(m_pages);
        auto* layout = new QVBoxLayout(w);
        m_views[which] = new QChartView(w);
        m_views[which]->setObjectName(QStringLiteral("chart%1").arg(int(which)));
        m_views[which]->setRenderHint(QPainter::Antialiasing);
        m_views[which]->setMinimumSize(640, 360);
        if (filters) layout->addLayout(filters);
        layout->addWidget(m_views[which], 1);
        return w;
    };
    auto* monthFilters = new QHBoxLayout;
    monthFilters->addWidget(label(QStringLiteral("Fi&gure"), m_figure));
    monthFilters->addWidget(m_figure);
    monthFilters->addSpacing(16);
    monthFilters->addWidget(label(QStringLiteral("&Split by"), m_split));
    monthFilters->addWidget(m_split);
    monthFilters->addStretch(1);
    auto* itemFilters = new QHBoxLayout;
    itemFilters->addWidget(label(QStringLiteral("Sh&ow"), m_items));
    itemFilters->addWidget(m_items);
    itemFilters->addStretch(1);
    m_pages->addTab(page(monthFilters, MonthsPage), QStringLiteral("&Months"));
    m_pages->addTab(page(itemFilters, ItemsPage), QStringLiteral("&Items"));
    m_pages->addTab(page(nullptr, WeekdaysPage), QStringLiteral("Wee&kdays"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Save the chart as"), this));
    buttons->addWidget(m_png);
    buttons->addWidget(m_pdf);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    for (QPushButton* b : {m_png, m_pdf, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // The tabs, then the open page's choices, then the buttons: the chart
    // itself takes no keys.
    for (QChartView* v : m_views) v->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_pages, m_figure);
    setTabOrder(m_figure, m_split);
    setTabOrder(m_split, m_items);
    setTabOrder(m_items, m_png);
    setTabOrder(m_png, m_pdf);
    setTabOrder(m_pdf, m_close);

    // Both month choices redraw the months chart; the items choice redraws only the items chart.
    connect(m_figure, &QComboBox::currentIndexChanged, this, &DashboardWindow::drawMonths);
    connect(m_split, &QComboBox::currentIndexChanged, this, &DashboardWindow::drawMonths);
    connect(m_items, &QComboBox::currentIndexChanged, this, &DashboardWindow::drawItems);
    connect(m_png, &QPushButton::clicked, this, &DashboardWindow::savePng);
    connect(m_pdf, &QPushButton::clicked, this, &DashboardWindow::savePdf);
    connect(m_close, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Escape clicks Close, but only while focus is inside this window.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_close, &QPushButton::click);
    // The next and the previous page from wherever the keyboard is, a list
    // included (which would take PageUp and PageDown itself).
    for (const auto& [key, step] :
         {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto* turn = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        turn->setContext(Qt::WidgetWithChildrenShortcut);
        connect(turn, &QShortcut::activated, this, [this, step = step] {
            // Adding PageCount keeps the index from going negative: PageUp on the first page gives
            // (0 - 1 + PageCount) % PageCount, the last page.
            m_pages->setCurrentIndex((m_pages->currentIndex() + step + PageCount) % PageCount);
        });
    }
    installEntryKeys();

    // All three charts are drawn once here; from then on only a combo box change redraws one.
    drawMonths();
    drawItems();
    drawWeekdays();
    resize(1100, 640);
}

void DashboardWindow::setChart(Page page, QChart* chart) {
    // QChartView gives up ownership of its previous chart when a new one is set, so the old one is
    // deleted here. This happens after the swap, so the view never holds a deleted chart.
    QChart* old = m_views[page]->chart();
    m_views[page]->setChart(chart);
    delete old;
}

void DashboardWindow::drawMonths() {
    // The combo indices are compared with the EarningsFigure and ByType values, so the order of
    // the items in addItems must match those enums.
    const bool earnings = m_figure->currentIndex() == EarningsFigure;
    const bool byType = m_split->currentIndex() == ByType;
    const int parts = byType ? int(kTypeCount) : int(kPaymodeCount);
    auto* chart =
        newChart(QStringLiteral("%1 by month, %2, by %3")
                     .arg(m_figure->currentText(), m_ctx.YearLabel,
                          byType ? QStringLiteral("item type") : QStringLiteral("paymode")));
    auto* series = new QStackedBarSeries;
    // Per month, positive and negative values are summed apart, so the axis spans the highest
    // stack above zero and the lowest one below it.
    QVector<double> high(m_figures.months.size()), low(m_figures.months.size());
    for (int p = 0; p < parts; ++p) {
        auto* set = new QBarSet(byType ? dashboardTypeName(p) : dashboardPaymodeName(p));
        set->setColor(byType ? kTypeColours[p] : kPaymodeColours[p]);
        bool any = false;
        for (int m = 0; m < m_figures.months.size(); ++m) {
            const DashboardMonth& month = m_figures.months.at(m);
            const MoneySums s = byType ? month.ofType(p) : month.ofPaymode(p);
            const qint64 value = earnings ? s.earnings : s.received();
            any = any || value != 0;
            (value >= 0 ? high : low)[m] += double(value);
            *set << double(value);
        }
        // The "Other" part shows only when something falls into it.
        const bool other = byType ? p == kOtherType : p == kOtherPay;
        if (any || !other) {
            series->append(set);
        } else {
            // A set never appended has no owner, so it is deleted here.
            delete set;
        }
    }
    chart->addSeries(series);
    QStringList months;
    for (const DashboardMonth& m : m_figures.months)
        months << QLocale::c().monthName(m.first.month(), QLocale::ShortFormat);
    auto* x = new QBarCategoryAxis;
    x->append(months);
    x->setTitleText(QStringLiteral("Month (%1)").arg(m_ctx.YearLabel));
    // A year with no months leaves both ends at zero rather than dereferencing an empty range.
    const double top = high.isEmpty() ? 0 : *std::max_element(high.cbegin(), high.cend());
    const double bottom = low.isEmpty() ? 0 : *std::min_element(low.cbegin(), low.cend());
    const MoneySums total = m_figures.total();
    QValueAxis* y = valueAxis(QStringLiteral("Rupees (year: %1)")
                                  .arg(grouped(earnings ? total.earnings : total.received())),
                              bottom, top);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    setChart(MonthsPage, chart);
}

void DashboardWindow::drawItems() {
    const int list = m_items->currentIndex();
    const bool byDays = list == MostDaysOut || list == FewestDaysOut;
    // A copy: m_figures.items stays in earnings order for the next redraw.
    QVector<DashboardItem> items = m_figures.items;  // highest earner first
    if (byDays) {
        // The stable sort keeps earnings order among equal days out, so ties show the higher
        // earner first.
        std::stable_sort(
            items.begin(), items.end(),
            [](const DashboardItem& a, const DashboardItem& b) { return a.daysOut > b.daysOut; });
    }
    const bool bottom = list == BottomEarners || list == FewestDaysOut;
    // Reversing makes the bottom lists the top lists read from the other end, ties included,
    // before cutting to kListedItems.
    if (bottom) std::reverse(items.begin(), items.end());
    // At most kListedItems rows; fewer when the year has fewer items.
    items.resize(std::min<qsizetype>(items.size(), kListedItems));
    auto* chart = newChart(QStringLiteral("%1, %2").arg(m_items->currentText(), m_ctx.YearLabel));
    chart->legend()->hide();
    auto* series = new QHorizontalBarSeries;
    auto* set = new QBarSet(byDays ? QStringLiteral("Days out") : QStringLiteral("Earnings"));
    set->setColor(kItemColour);
    set->setLabelColor(Qt::black);  // beside the bar, on the chart's white
    QStringList names;
    double high = 0, lowest = 0;
    // The category axis runs upwards: the first of the list goes on top.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const double value = byDays ? double(it->daysOut) : double(it->earnings);
        *set << value;
        high = std::max(high, value);
        // lowest starts at 0 and drops only for negative earnings, so the axis reaches below zero
        // only then.
        lowest = std::min(lowest, value);
        names << itemLabel(m_figures, *it);
    }
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    QValueAxis* x =
        valueAxis(byDays ? QStringLiteral("Days out of %1 so far").arg(m_figures.daysSoFar)
                         : QStringLiteral("Earnings (rupees)"),
                  lowest, high * 1.1);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
    setChart(ItemsPage, chart);
}

void DashboardWindow::drawWeekdays() {
    qint64 total = 0;
    for (qint64 n : m_figures.ordersByWeekday) total += n;
    auto* chart = newChart(QStringLiteral("Orders taken by weekday, %1 (%2 orders)")
                               .arg(m_ctx.YearLabel, grouped(total)));
    chart->legend()->hide();
    auto* series = new QBarSeries;
    auto* set = new QBarSet(QStringLiteral("Orders"));
    set->setColor(kItemColour);
    set->setLabelColor(Qt::black);  // beside the bar, on the chart's white
    QStringList days;
    double high = 0;
    for (int d = 0; d < 7; ++d) {
        *set << double(m_figures.ordersByWeekday[d]);
        high = std::max(high, double(m_figures.ordersByWeekday[d]));
        // Index 0 is Monday, matching ordersByWeekday, and dayName(1) is Monday.
        days << QLocale::c().dayName(d + 1, QLocale::ShortFormat);
    }
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(days);
    x->setTitleText(QStringLiteral("Weekday of the order"));
    // The same extra tenth above the highest bar keeps its label inside the chart.
    QValueAxis* y = valueAxis(QStringLiteral("Orders"), 0, high * 1.1);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    setChart(WeekdaysPage, chart);
}

QString DashboardWindow::proposedFileName() const {
    QString name = kDashboardCaption + QStringLiteral(" - ") +
                   m_views[m_pages->currentIndex()]->chart()->title();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|,")) name.remove(c);
    return name.simplified();
}

void DashboardWindow::savePng() {
    const QString path = askSavePath(m_dialogs, QStringLiteral("Save the chart as PNG"),
                                     m_ctx.folder(QStringLiteral("Reports")),
                                     proposedFileName() + QStringLiteral(".png"),
                                     QStringLiteral("PNG Pictures (*.png)"), QStringLiteral("png"));
    // An empty path ends the save without any message.
    if (path.isEmpty()) return;
    QString error;
    if (!writePng(m_views[m_pages->currentIndex()], path, &error)) {
        m_dialogs.fail(QStringLiteral("The chart could not be saved as ") +
                       QDir::toNativeSeparators(path) + QStringLiteral(":\n") + error);
    }
}

void DashboardWindow::savePdf() {
    const QString path = askSavePath(m_dialogs, QStringLiteral("Save the chart as PDF"),
                                     m_ctx.folder(QStringLiteral("Reports")),
                                     proposedFileName() + QStringLiteral(".pdf"),
                                     QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    // The view of the current tab, which relies on tab indices equalling the Page values.
    QChartView* view = m_views[m_pages->currentIndex()];
    QString error;
    // The PDF carries the chart's own title as its document title.
    if (!writePdf(view, path, view->chart()->title(), &error)) {
        m_dialogs.fail(QStringLiteral("The chart could not be saved as ") +
                       QDir::toNativeSeparators(path) + QStringLiteral(":\n") + error);
    }
}

}  // namespace kestrano
