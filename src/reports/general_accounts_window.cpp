/*
 * Shows the general accounts report in a grid, built from a filter read off the date pickers, the
 * type and paymode lists and the three view options. A change of either date, type or paymode
 * clears the grid, and so does choosing a view. The Overall Summary view also resets the type and
 * paymode lists to their first entries and disables them. A change of year moves the dates to that
 * year's April-to-March span, and Enter on a view option moves on as Tab does.
 */
#include "reports/general_accounts_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// The column made active after a fill, which scrolls to the last row.
constexpr int kActiveColumn = 2;
constexpr int kGridHeight = 380;

}  // namespace

GeneralAccountsWindow::GeneralAccountsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmReport_General_Accounts"),
                       kGeneralAccountsCaption, parent),
      m_from(new DatePicker(this)),
      m_to(new DatePicker(this)),
      m_type(new ListCombo(this)),
      m_paymode(new ListCombo(this)),
      m_overall(new QRadioButton(QStringLiteral("&Overall Summary"), this)),
      m_detailed(new QRadioButton(QStringLiteral("&Detailed"), this)),
      m_summarised(new QRadioButton(QStringLiteral("Su&mmarised"), this)) {
    m_from->setObjectName(QStringLiteral("dtpFromDate"));
    m_to->setObjectName(QStringLiteral("dtpToDate"));
    m_type->setObjectName(QStringLiteral("cboType"));
    m_paymode->setObjectName(QStringLiteral("cboPaymode"));
    m_overall->setObjectName(QStringLiteral("optOverallSummary"));
    m_detailed->setObjectName(QStringLiteral("optDetailed"));
    m_summarised->setObjectName(QStringLiteral("optSummarised"));
    grid()->setObjectName(QStringLiteral("sprAccounts"));

    // The group gives one buttonToggled signal for all three options; the handler below acts only
    // on the option turned on, so a switch runs viewChosen once, not again for the option turned
    // off.
    auto* views = new QButtonGroup(this);
    for (QRadioButton* option : {m_overall, m_detailed, m_summarised}) {
        views->addButton(option);
        // Enter moves on from an option as Tab does.
        option->installEventFilter(this);
    }

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // The width of a sample date's text, plus the picker's own height, plus 12 pixels.
    const int dateWidth = m_from->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                          m_from->sizeHint().height() + 12;
    m_from->setMinimumWidth(dateWidth);
    m_to->setMinimumWidth(dateWidth);
    m_type->setMinimumWidth(em * 7);
    m_paymode->setMinimumWidth(em * 5);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("Date:"), this));
    top->addWidget(m_from);
    top->addWidget(m_to);
    top->addSpacing(em);
    top->addWidget(new QLabel(QStringLiteral("Type"), this));
    top->addWidget(m_type);
    top->addWidget(new QLabel(QStringLiteral("Paymode"), this));
    top->addWidget(m_paymode);
    top->addStretch(1);
    top->addWidget(cmdShow());
    top->addWidget(cmdClose());
    auto* options = new QHBoxLayout;
    options->setSpacing(em * 2);
    options->addWidget(m_overall);
    options->addWidget(m_detailed);
    options->addWidget(m_summarised);
    options->addStretch(1);
    auto* filters = new QVBoxLayout;
    filters->setSpacing(4);
    filters->addLayout(top);
    filters->addLayout(options);
    buildLayout(filters, {m_from, m_to, m_type, m_paymode, m_overall, m_detailed, m_summarised},
                kGridHeight);

    // Both pickers read today from the context's clock, and open on the first of the current month
    // through today.
    for (DatePicker* d : {m_from, m_to}) d->setClock(&m_ctx.clock);
    const QDate today = m_ctx.clock.today();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    m_type->addItems(
        {QStringLiteral("[Both]"), QStringLiteral("Dress"), QStringLiteral("Jewellery")});
    m_paymode->addItems({QStringLiteral("[All]"), QStringLiteral("Cash"), QStringLiteral("UPI"),
                         QStringLiteral("Card")});
    // The option is checked before buttonToggled is connected, so viewChosen must be called here
    // to lock the type and paymode lists for the default view.
    m_overall->setChecked(true);
    viewChosen();

    connect(m_from, &DatePicker::dateChanged, this, &GeneralAccountsWindow::clearGrid);
    connect(m_to, &DatePicker::dateChanged, this, &GeneralAccountsWindow::clearGrid);
    connect(m_type, &ListCombo::selectionChanged, this, &GeneralAccountsWindow::clearGrid);
    connect(m_paymode, &ListCombo::selectionChanged, this, &GeneralAccountsWindow::clearGrid);
    connect(views, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked) viewChosen();
    });

    Show();
}

GeneralAccountsFilter GeneralAccountsWindow::filter() const {
    GeneralAccountsFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // Overall Summary is the fallback when neither of the other two options is checked.
    f.view = m_detailed->isChecked()     ? GeneralAccountsFilter::View::Detailed
             : m_summarised->isChecked() ? GeneralAccountsFilter::View::Summarised
                                         : GeneralAccountsFilter::View::OverallSummary;
    f.type = m_type->selectedText();
    f.paymode = m_paymode->selectedText();
    return f;
}

void GeneralAccountsWindow::viewChosen() {
    clearGrid();
    // The Overall Summary covers every type and paymode in its own blocks.
    const bool overall = m_overall->isChecked();
    // Resetting to index 0 selects "[Both]" and "[All]", the entries added first in the
    // constructor.
    if (overall) {
        m_type->setSelectedIndex(0);
        m_paymode->setSelectedIndex(0);
    }
    m_type->setEnabled(!overall);
    m_paymode->setEnabled(!overall);
}

void GeneralAccountsWindow::yearChanged() {
    const int year = readYear();
    const QDate today = m_ctx.clock.today();
    // A year of 0 falls back to the current month up to today; a year Y gives 1 April Y to 31
    // March Y+1, one financial year.
    m_from->setDate(year == 0 ? QDate(today.year(), today.month(), 1) : QDate(year, 4, 1));
    m_to->setDate(year == 0 ? today : QDate(year + 1, 3, 31));
}

bool GeneralAccountsWindow::canFill() {
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // Only a from date after the to date is refused; an invalid date, or equal dates giving a
    // one-day range, passes. On refusal the from date gets focus with its text selected so it can
    // be retyped.
    if (!from.isValid() || !to.isValid() || from <= to) return true;
    m_dialogs.fail(kFromAfterTo);
    m_from->setFocus(Qt::OtherFocusReason);
    m_from->selectAll();
    return false;
}

void GeneralAccountsWindow::fill() {
    const GeneralAccountsFilter f = filter();
    // Only the day-by-day view sorts: the summary's blocks keep their order.
    showTable(generalAccounts(m_ctx, f), f.view == GeneralAccountsFilter::View::Detailed);
    Grid& g = *grid();
    // Skipped when the report has no rows, so an empty grid gets no active cell.
    if (g.rowCount() > 0) g.setActiveCell(kActiveColumn, g.rowCount());
}

bool GeneralAccountsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter move on. Returning true consumes the key
        // so the option does not also act on it; every other event goes to the base class filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EntryKeys::moveOn(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return ReportGridWindow::eventFilter(watched, event);
}

}  // namespace kestrano
