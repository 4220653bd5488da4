/*
 * Builds the Orders Accounts window: type and paymode lists and two order-number boxes sit above
 * the grid, with a colour legend below it. Any change to a filter clears the grid, so the rows on
 * screen always belong to the filters shown. Before a fill, canFill refuses a reversed range. fill
 * then asks ordersAccounts for the table using filter() and selects the last row. The constructor
 * calls Show only after the lists have their first entries selected.
 */
#include "reports/orders_accounts_window.h"

#include "core/dialogs.h"
#include "shell/grid.h"
#include "shell/inputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrano {

namespace {

// The column made active after a fill, which scrolls to the last row.
constexpr int kActiveColumn = 1;
constexpr int kGridHeight = 400;
// Order numbers are at most five digits.
constexpr int kOrderNoLimit = 99999;

}  // namespace

OrdersAccountsWindow::OrdersAccountsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmReport_Orders_Accounts"),
                       kOrdersAccountsCaption, parent),
      m_type(new ListCombo(this)),
      m_paymode(new ListCombo(this)),
      m_from(new NumberBox(this)),
      m_to(new NumberBox(this)) {
    // The object names match the accessors in the header.
    m_type->setObjectName(QStringLiteral("cboType"));
    m_paymode->setObjectName(QStringLiteral("cboPaymode"));
    m_from->setObjectName(QStringLiteral("txtOrderNo_From"));
    m_to->setObjectName(QStringLiteral("txtOrderNo_To"));
    grid()->setObjectName(QStringLiteral("sprAccounts"));

    // The widths scale with the font's 'M' width.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_type->setMinimumWidth(em * 7);
    m_paymode->setMinimumWidth(em * 5);
    for (NumberBox* box : {m_from, m_to}) {
        // 0 is allowed because it means no bound, and each box starts at 0.
        box->setRange(0, kOrderNoLimit);
        box->setValue(0);
        box->setFixedWidth(em * 5);
    }

    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("Type"), this));
    filters->addWidget(m_type);
    filters->addWidget(new QLabel(QStringLiteral("Paymode"), this));
    filters->addWidget(m_paymode);
    filters->addSpacing(em);
    filters->addWidget(new QLabel(QStringLiteral("Order No."), this));
    filters->addWidget(new QLabel(QStringLiteral("From"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("To"), this));
    filters->addWidget(m_to);
    filters->addStretch(1);
    filters->addWidget(cmdShow());
    filters->addWidget(cmdClose());

    // What a row's colour says about its order.
    struct Legend {
        const char* name;
        const char* text;
        quint32 color;
    };
    // The colours are those orderStateColor gives: black when none is handed over, magenta when
    // some are, red when all are, blue when all are back.
    const Legend legends[4] = {
        {"lblPending_Booking", "Pending Booking", rgb::kBlack},
        {"lblPending_Booking_And_Return", "Pending Booking & Return", rgb::kMagenta},
        {"lblPending_Return", "Pending Return", rgb::kRed},
        {"lblReturned_All_Dress", "Returned All Dress", rgb::kBlue},
    };
    auto* legendRow = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legendRow);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(em * 2);
    // m_legend has one label per entry of legends, both four long.
    for (int i = 0; i < 4; ++i) {
        m_legend[i] = new QLabel(QString::fromLatin1(legends[i].text), legendRow);
        m_legend[i]->setObjectName(QString::fromLatin1(legends[i].name));
        QPalette colour = m_legend[i]->palette();
        // WindowText is the label's text colour.
        colour.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(legends[i].color)));
        m_legend[i]->setPalette(colour);
        QFont bold = m_legend[i]->font();
        bold.setBold(true);
        m_legend[i]->setFont(bold);
        legendLayout->addWidget(m_legend[i]);
    }
    legendLayout->addStretch(1);
    buildLayout(filters, {m_type, m_paymode, m_from, m_to}, kGridHeight, legendRow);

    // Index 0, "[Both]" and "[All]", is the entry the filters treat as no filter.
    m_type->addItems(
        {QStringLiteral("[Both]"), QStringLiteral("Dress"), QStringLiteral("Jewellery")});
    m_type->setSelectedIndex(0);
    m_paymode->addItems({QStringLiteral("[All]"), QStringLiteral("Cash"), QStringLiteral("UPI"),
                         QStringLiteral("Card")});
    m_paymode->setSelectedIndex(0);

    // The connections are made after the first selection, so setting up the lists and boxes does
    // not trigger clearGrid.
    connect(m_type, &ListCombo::selectionChanged, this, &OrdersAccountsWindow::clearGrid);
    connect(m_paymode, &ListCombo::selectionChanged, this, &OrdersAccountsWindow::clearGrid);
    connect(m_from, &NumberBox::valueChanged, this, &OrdersAccountsWindow::clearGrid);
    connect(m_to, &NumberBox::valueChanged, this, &OrdersAccountsWindow::clearGrid);

    Show();
}

OrdersAccountsFilter OrdersAccountsWindow::filter() const {
    OrdersAccountsFilter f;
    f.type = m_type->selectedText();
    f.paymode = m_paymode->selectedText();
    // An empty box gives 0, which means no bound.
    f.orderFrom = m_from->value().value_or(0);
    f.orderTo = m_to->value().value_or(0);
    return f;
}

bool OrdersAccountsWindow::canFill() {
    const OrdersAccountsFilter f = filter();
    // A range is refused only when both bounds are set and From is greater than To. Examples: 50
    // to 20 is refused; 0 to 20 and 20 to 20 pass.
    if (f.orderFrom <= 0 || f.orderTo <= 0 || f.orderFrom <= f.orderTo) return true;
    m_dialogs.fail(kFromAfterTo);
    // Focuses and selects the From box so the user can retype it at once.
    m_from->setFocus(Qt::OtherFocusReason);
    m_from->selectAll();
    return false;
}

void OrdersAccountsWindow::fill() {
    showTable(ordersAccounts(m_ctx, filter()), true);
    Grid& g = *grid();
    // Skipped when the table has no rows.
    if (g.rowCount() > 0) g.setActiveCell(kActiveColumn, g.rowCount());
}

}  // namespace kestrano
