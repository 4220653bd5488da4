#include "alerts/alerts_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "masters/photo_cells.h"
#include "shell/grid.h"
#include "shell/inputs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrano {

namespace {

const QStringList kTypes = {QStringLiteral("[Both]"), QStringLiteral("Dress"),
                            QStringLiteral("Jewellery")};

}  // namespace

AlertsWindow::AlertsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmAlerts"), kAlertsCaption, parent),
      m_date(new DatePicker(this)),
      m_type(new ListCombo(this)),
      m_alertType(new ListCombo(this)),
      m_searchOn(new ListCombo(this)),
      m_search(new QLineEdit(this)) {
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_type->setObjectName(QStringLiteral("cboType"));
    m_alertType->setObjectName(QStringLiteral("cboAlertType"));
    m_searchOn->setObjectName(QStringLiteral("cboSearchOn"));
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setMaxLength(kSearchLimit);
    grid()->setObjectName(QStringLiteral("sprAlerts"));

    m_date->setClock(&m_ctx.clock);
    m_date->setDate(m_ctx.clock.today());
    m_type->addItems(kTypes);
    m_type->setSelectedIndex(0);
    m_alertType->addItems({kAlertBooking, kAlertReturn});
    const QString pending = m_ctx.PendingAlertKind;
    m_alertType->setSelectedIndex(
        pending.isEmpty() ? 0 : m_alertType->findText(pending, Qt::MatchFixedString));
    m_searchOn->addItems(kAlertSearchOn);
    m_searchOn->setSelectedIndex(0);

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                            m_date->sizeHint().height() + 12);
    m_type->setMinimumWidth(em * 7);
    m_alertType->setMinimumWidth(em * 9);
    m_searchOn->setMinimumWidth(em * 9);
    m_search->setMinimumWidth(em * 10);

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(8);
    filters->setVerticalSpacing(2);
    // Alt+Y takes the keyboard to the kind of alert.
    const QList<QPair<const char*, QWidget*>> captioned = {{"Date", m_date},
                                                           {"Type", m_type},
                                                           {"Alert T&ype", m_alertType},
                                                           {"Search On", m_searchOn},
                                                           {"", m_search}};
    for (int i = 0; i < captioned.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(captioned[i].first), this);
        label->setBuddy(captioned[i].second);
        filters->addWidget(label, 0, i);
        filters->addWidget(captioned[i].second, 1, i);
    }
    filters->setColumnStretch(4, 1);
    filters->addWidget(cmdShow(), 1, 5);
    filters->addWidget(cmdClose(), 1, 6);

    // Columns before the first fill, so the window has its size whatever
    // the fill finds.
    AlertsFilter none = filter();
    none.alertType.clear();
    setColumns(alertsReport(m_ctx, none).columns);
    showDateCaption();
    // A header and about seven item rows with their photos.
    buildLayout(filters, {m_date, m_type, m_alertType, m_searchOn, m_search},
                (kHeaderTwips + 7 * kPictureRowTwips) / Grid::kTwipsPerPixel + 4);

    connect(grid(), &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col != Pic || row < 1) return;
        const qint64 itemId = grid()->text(ItemID, row).toLongLong();
        if (itemId > 0) ViewRowPhoto(m_ctx, *grid(), row, itemId);
    });
    connect(m_date, &DatePicker::dateChanged, this, &AlertsWindow::clearGrid);
    connect(m_type, &ListCombo::selectionChanged, this, &AlertsWindow::clearGrid);
    connect(m_alertType, &ListCombo::selectionChanged, this, [this] {
        clearGrid();
        showDateCaption();
    });
    connect(m_searchOn, &ListCombo::selectionChanged, this, &AlertsWindow::clearGrid);
    connect(m_search, &QLineEdit::textChanged, this, &AlertsWindow::clearGrid);

    Show();
}

AlertsFilter AlertsWindow::filter() const {
    AlertsFilter f;
    f.date = m_date->date();
    f.type = m_type->selectedText();
    f.alertType = m_alertType->selectedText();
    f.searchOn = m_searchOn->selectedText();
    f.searchText = m_search->text().trimmed();
    return f;
}

void AlertsWindow::showDateCaption() {
    if (grid()->columnCount() >= DueDate)
        grid()->setText(DueDate, 0, alertDateCaption(m_alertType->selectedText()));
}

bool AlertsWindow::canFill() {
    const QString trimmed = m_search->text().trimmed();
    if (trimmed != m_search->text()) m_search->setText(trimmed);
    if (m_alertType->selectedIndex() < 0) {
        m_dialogs.fail(QStringLiteral("Please select Alert Type."));
        m_alertType->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void AlertsWindow::fill() {
    showTable(alertsReport(m_ctx, filter()), true);
    // The rows come in due order already; an overdue date carries its mark,
    // which a header sort would read as text.
    grid()->setColumnSortable(DueDate, false);
}

}  // namespace kestrano
