/*
 * A group box with a summary label above a fixed-height list of orders, filled from a
 * CustomerHistory. The constructor sets up both widgets and ends in clear(), the same prompt state
 * a caller can return to at any time. showHistory empties the list and rebuilds it on every call.
 * Neither the box nor the list takes keyboard focus.
 */
#include "rental/customer_history_panel.h"

#include "core/years.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrano {

namespace {

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
const QColor kOutColor(255, 0, 0);
// The list's height is fixed to show this many rows under its header; a longer history has to be
// scrolled.
constexpr int kShownRows = 5;

}  // namespace

CustomerHistoryPanel::CustomerHistoryPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Customer History"), parent),
      m_summary(new QLabel(this)),
      m_orders(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("fraCustomerHistory"));
    m_summary->setObjectName(QStringLiteral("lblCustomerHistory"));
    m_summary->setWordWrap(true);
    m_orders->setObjectName(QStringLiteral("lstCustomerOrders"));
    m_orders->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Year"),
                               QStringLiteral("Order Date"), QStringLiteral("Items"),
                               QStringLiteral("Rent Due"), QStringLiteral("Not Ret.")});
    m_orders->setRootIsDecorated(false);
    m_orders->setUniformRowHeights(true);
    m_orders->setSelectionMode(QAbstractItemView::NoSelection);
    m_orders->header()->setStretchLastSection(false);
    m_orders->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Shown beside the entry: Tab and Enter go past it.
    setFocusPolicy(Qt::NoFocus);
    m_orders->setFocusPolicy(Qt::NoFocus);
    // Each row is taken as the font height plus 4 pixels. For example, a 16-pixel font gives 20
    // per row, and a list of header height plus 100 plus 4.
    const int row = m_orders->fontMetrics().height() + 4;
    m_orders->setFixedHeight(m_orders->header()->sizeHint().height() + row * kShownRows + 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_summary);
    layout->addWidget(m_orders);
    // Starts on the prompt text, so the panel is never blank.
    clear();
}

void CustomerHistoryPanel::clear() {
    m_summary->setText(QStringLiteral("Type a Mobile No.-1 to see the customer's earlier orders."));
    m_orders->clear();
}

void CustomerHistoryPanel::showHistory(const CustomerHistory& history) {
    // The list is emptied before either branch, so an unknown number leaves no rows of the
    // customer shown before.
    m_orders->clear();
    if (!history.known()) {
        m_summary->setText(
            QStringLiteral("No earlier order with Mobile No. %1.").arg(history.mobile));
        return;
    }
    const qsizetype count = history.orders.size();
    // The noun follows the count, giving for example "2 orders" but "1 order".
    m_summary->setText(
        QStringLiteral("%1: %2 %3, the last on %4. Items not returned: %5. Rent balance due: %6.")
            .arg(history.customerName)
            .arg(count)
            .arg(count == 1 ? QStringLiteral("order") : QStringLiteral("orders"))
            .arg(history.lastOrderDate.toString(kDateFormat))
            .arg(history.itemsOut)
            .arg(history.balanceDue));
    for (const CustomerOrder& o : history.orders) {
        auto* item = new QTreeWidgetItem(
            m_orders,
            {QString::number(o.id), yearLabel(o.year), o.entryDate.toString(kDateFormat),
             QString::number(o.items), QString::number(o.balanceDue), QString::number(o.itemsOut)});
        // The number columns (No., Items, Rent Due and Not Ret.) are right-aligned, while Year and
        // Order Date stay left.
        for (int c : {0, 3, 4, 5}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Items still with the customer, red as the order grid shows them.
        if (o.itemsOut > 0) {
            // Every column of the row turns red, not only Not Ret.
            for (int c = 0; c < m_orders->columnCount(); ++c) item->setForeground(c, kOutColor);
        }
    }
}

}  // namespace kestrano
