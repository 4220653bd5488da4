/*
 * Shows the Alerts report in a grid under its filters and lets the clerk send or copy a reminder
 * to the customer of the selected row. Every filter change clears the grid. fill turns
 * alertsReport's table into grid rows and, when the alert type has a reminder kind, adds a
 * Reminded column read through remindersSent. remind builds a reminder for the active row's order
 * using all the listed rows, asks before repeating one, and opens WhatsApp or copies the text. It
 * then records the reminder and refreshes the label and the Reminded cells. exportBlocks strips
 * the Reminded column, so exports carry only the report's own columns.
 */
#include "alerts/alerts_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "masters/photo_cells.h"
#include "reach/reminders.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "store/database.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace kestrano {

namespace {

const QStringList kTypes = {QStringLiteral("[Both]"), QStringLiteral("Dress"),
                            QStringLiteral("Jewellery")};
const QString kRemindedPrefix = QStringLiteral("Reminded ");
constexpr int kRemindedTwips = 2300;

}  // namespace

AlertsWindow::AlertsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmAlerts"), kAlertsCaption, parent),
      m_date(new DatePicker(this)),
      m_type(new ListCombo(this)),
      m_alertType(new ListCombo(this)),
      m_searchOn(new ListCombo(this)),
      m_search(new QLineEdit(this)),
      m_today(new QPushButton(QStringLiteral("Tod&ay"), this)),
      m_tomorrow(new QPushButton(QStringLiteral("To&morrow"), this)),
      m_whatsApp(new QPushButton(QStringLiteral("&WhatsApp"), this)),
      m_copy(new QPushButton(QStringLiteral("C&opy Message"), this)),
      m_reminded(new QLabel(this)),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_type->setObjectName(QStringLiteral("cboType"));
    m_alertType->setObjectName(QStringLiteral("cboAlertType"));
    m_searchOn->setObjectName(QStringLiteral("cboSearchOn"));
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setMaxLength(kSearchLimit);
    grid()->setObjectName(QStringLiteral("sprAlerts"));
    m_today->setObjectName(QStringLiteral("cmdToday"));
    m_tomorrow->setObjectName(QStringLiteral("cmdTomorrow"));
    m_whatsApp->setObjectName(QStringLiteral("cmdWhatsApp"));
    m_copy->setObjectName(QStringLiteral("cmdCopy"));
    m_reminded->setObjectName(QStringLiteral("lblReminded"));

    m_date->setClock(&m_ctx.clock);
    m_date->setDate(m_ctx.clock.today());
    m_type->addItems(kTypes);
    m_type->setSelectedIndex(0);
    m_alertType->addItems({kAlertBooking, kAlertReturn});
    const QString pending = m_ctx.PendingAlertKind;
    // A pending alert kind selects the matching type, compared case-insensitively. A name that
    // matches neither passes findText's -1, which canFill later meets as no selection.
    m_alertType->setSelectedIndex(
        pending.isEmpty() ? 0 : m_alertType->findText(pending, Qt::MatchFixedString));
    m_searchOn->addItems(kAlertSearchOn);
    m_searchOn->setSelectedIndex(0);

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // The picker fits a date pattern in its own font, plus its height for the drop-down button,
    // plus a margin.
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
    // Each caption sits on row 0 above its widget on row 1. The buddy sends a caption's & letter
    // to its widget. The search box's caption is empty.
    for (int i = 0; i < captioned.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(captioned[i].first), this);
        label->setBuddy(captioned[i].second);
        filters->addWidget(label, 0, i);
        filters->addWidget(captioned[i].second, 1, i);
    }
    // Column 4, the search box, takes any extra width, which pushes Show and Close to the right.
    filters->setColumnStretch(4, 1);
    filters->addWidget(cmdShow(), 1, 5);
    filters->addWidget(cmdClose(), 1, 6);

    // The day buttons and the reminder ones share the row under the grid
    // with the export buttons, so the window keeps its height.
    auto* reminders = new QWidget(this);
    auto* remindersRow = new QHBoxLayout(reminders);
    remindersRow->setContentsMargins(0, 0, 0, 0);
    remindersRow->setSpacing(6);
    remindersRow->addWidget(m_today);
    remindersRow->addWidget(m_tomorrow);
    remindersRow->addSpacing(12);
    remindersRow->addWidget(m_whatsApp);
    remindersRow->addWidget(m_copy);
    remindersRow->addWidget(m_reminded, 1);

    // Columns before the first fill, so the window has its size whatever
    // the fill finds.
    AlertsFilter none = filter();
    // An empty alertType makes alertsReport return only its headings. The Reminded column is then
    // added by hand, as fill adds it for a type with a reminder kind.
    none.alertType.clear();
    QVector<ReportColumn> columns = alertsReport(m_ctx, none).columns;
    columns << ReportColumn{kRemindedCaption, kRemindedTwips, ReportAlign::Left};
    setColumns(columns);
    // The headings above carry the Booking caption, since an empty type is not Return. This call
    // relabels the column for a preselected Return type.
    showDateCaption();
    // A header and about seven item rows with their photos.
    buildLayout(filters, {m_date, m_type, m_alertType, m_searchOn, m_search},
                (kHeaderTwips + 7 * kPictureRowTwips) / Grid::kTwipsPerPixel + 4, reminders);
    // Enter still goes through the filters to Show; the day buttons and the
    // reminder ones are reached by their letters, or by Tab after the grid.
    setTabOrder(grid(), m_whatsApp);
    setTabOrder(m_whatsApp, m_copy);
    setTabOrder(cmdPrint(), m_today);
    setTabOrder(m_today, m_tomorrow);

    // Row 0 is the header. A row whose ID cell is empty reads as 0 and opens no photo.
    connect(grid(), &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col != Pic || row < 1) return;
        const qint64 itemId = grid()->text(ItemID, row).toLongLong();
        if (itemId > 0) ViewRowPhoto(m_ctx, *grid(), row, itemId);
    });
    // Each filter change clears the grid, so it never shows rows that differ from the inputs. A
    // change of alert type also relabels the due-date column.
    connect(m_date, &DatePicker::dateChanged, this, &AlertsWindow::clearGrid);
    connect(m_type, &ListCombo::selectionChanged, this, &AlertsWindow::clearGrid);
    connect(m_alertType, &ListCombo::selectionChanged, this, [this] {
        clearGrid();
        showDateCaption();
    });
    connect(m_searchOn, &ListCombo::selectionChanged, this, &AlertsWindow::clearGrid);
    connect(m_today, &QPushButton::clicked, this, [this] { showDay(0); });
    connect(m_tomorrow, &QPushButton::clicked, this, [this] { showDay(1); });
    connect(m_whatsApp, &QPushButton::clicked, this, [this] { remind(true); });
    connect(m_copy, &QPushButton::clicked, this, [this] { remind(false); });
    // Leaving a cell refreshes the Reminded label from the grid's active row.
    connect(grid(), &Grid::leaveCell, this, [this] { showReminded(); });
    connect(m_search, &QLineEdit::textChanged, this, &AlertsWindow::clearGrid);

    // The window opens already filled for today's date and the preselected alert type.
    Show();
}

AlertsFilter AlertsWindow::filter() const {
    AlertsFilter f;
    f.date = m_date->date();
    f.type = m_type->selectedText();
    f.alertType = m_alertType->selectedText();
    f.searchOn = m_searchOn->selectedText();
    // The text is trimmed here, as AlertsFilter expects of its caller.
    f.searchText = m_search->text().trimmed();
    return f;
}

void AlertsWindow::showDateCaption() {
    // Before the columns are set, the grid may have fewer columns than DueDate. The check keeps
    // setText off a column that does not exist.
    if (grid()->columnCount() >= DueDate)
        grid()->setText(DueDate, 0, alertDateCaption(m_alertType->selectedText()));
}

bool AlertsWindow::canFill() {
    const QString trimmed = m_search->text().trimmed();
    // setText fires textChanged, which clears the grid, so the text is written back only when
    // trimming changed it.
    if (trimmed != m_search->text()) m_search->setText(trimmed);
    if (m_alertType->selectedIndex() < 0) {
        m_dialogs.fail(QStringLiteral("Please select Alert Type."));
        m_alertType->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void AlertsWindow::fill() {
    ReportTable table = alertsReport(m_ctx, filter());
    // Only a type that reminderKindOf maps gets the Reminded column. If reading past reminders
    // fails, the error is reported and the column is still added with every cell empty.
    if (const std::optional<ReminderKind> kind = reminderKindOf(m_alertType->selectedText())) {
        QList<qint64> orders;
        for (const ReportRow& row : table.rows)
            orders << row.cells.value(OrderNo - 1).text.toLongLong();
        QHash<qint64, QString> sent;
        try {
            sent = remindersSent(m_ctx.yearDb(), m_ctx.CurrentProfileID, *kind, orders);
        } catch (const DbError& e) {
            m_ctx.ErrorReport(kAlertsCaption, QStringLiteral("Show_Reminded"), e);
        }
        table.columns << ReportColumn{kRemindedCaption, kRemindedTwips, ReportAlign::Left};
        for (ReportRow& row : table.rows)
            row.cells << ReportCell::plain(
                sent.value(row.cells.value(OrderNo - 1).text.toLongLong()));
    }
    showTable(table, true);
    // The rows come in due order already; an overdue date carries its mark,
    // which a header sort would read as text.
    grid()->setColumnSortable(DueDate, false);
    showReminded();
}

void AlertsWindow::markReminded(const QList<qint64>& orders, const QString& sent) {
    // The Reminded column is found by its header caption, because only some alert types have it.
    int column = -1;
    for (int c = 1; c <= grid()->columnCount(); ++c)
        if (grid()->text(c, 0) == kRemindedCaption) column = c;
    // An empty sent text leaves the cells as they are.
    if (column < 0 || sent.isEmpty()) return;
    // Every row of a covered order is marked, because one order can have several item rows.
    for (int r = 1; r <= grid()->rowCount(); ++r)
        if (orders.contains(grid()->text(OrderNo, r).toLongLong()))
            grid()->setText(column, r, sent);
}

QVector<ReportTable> AlertsWindow::exportBlocks() const {
    QVector<ReportTable> blocks = ReportGridWindow::exportBlocks();
    for (ReportTable& table : blocks) {
        // Only a table whose last column is Reminded is trimmed. The size check keeps a row that
        // lacks the Reminded cell from losing a real cell.
        if (table.columns.isEmpty() || table.columns.last().caption != kRemindedCaption) continue;
        table.columns.removeLast();
        for (ReportRow& row : table.rows)
            if (row.cells.size() > table.columns.size()) row.cells.removeLast();
    }
    return blocks;
}

void AlertsWindow::showDay(int daysFromToday) {
    // dateChanged clears the grid, then Show fills it for the new day.
    m_date->setDate(m_ctx.clock.today().addDays(daysFromToday));
    Show();
    // The clerk goes on down the list: WhatsApp or Copy on each customer.
    if (grid()->rowCount() > 0) {
        // The first row's Customer cell becomes active, ready for WhatsApp or Copy.
        grid()->setActiveCell(Customer, 1);
        grid()->setFocus(Qt::OtherFocusReason);
    }
}

void AlertsWindow::showReminded() {
    m_reminded->clear();
    const int row = grid()->activeRow();
    const std::optional<ReminderKind> kind = reminderKindOf(m_alertType->selectedText());
    // The header row, a row past the end, or a type without reminders leaves the label empty.
    if (row < 1 || row > grid()->rowCount() || !kind) return;
    try {
        const qint64 order = grid()->text(OrderNo, row).toLongLong();
        // Only this order is asked for. value() gives an empty string when no reminder was sent.
        const QString sent =
            remindersSent(m_ctx.yearDb(), m_ctx.CurrentProfileID, *kind, {order}).value(order);
        if (!sent.isEmpty()) m_reminded->setText(kRemindedPrefix + sent);
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kAlertsCaption, QStringLiteral("Show_Reminded"), e);
    }
}

void AlertsWindow::remind(bool whatsApp) {
    const int row = grid()->activeRow();
    const std::optional<ReminderKind> kind = reminderKindOf(m_alertType->selectedText());
    if (row < 1 || row > grid()->rowCount() || !kind) {
        m_dialogs.fail(QStringLiteral("Select the customer's row first."));
        // With rows present but none active, the first customer cell is selected so the next click
        // has a row.
        if (grid()->rowCount() > 0 && row < 1) grid()->setActiveCell(Customer, 1);
        grid()->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qint64 order = grid()->text(OrderNo, row).toLongLong();
    QList<QPair<qint64, QString>> listed;
    // Every listed order and its mobile number go to reminderForOrder. The reminder's orderIds
    // then names each order it covers.
    for (int r = 1; r <= grid()->rowCount(); ++r)
        listed.append({grid()->text(OrderNo, r).toLongLong(), grid()->text(Mobile, r)});
    std::optional<Reminder> reminder;
    QHash<qint64, QString> sent;
    try {
        reminder = reminderForOrder(m_ctx, *kind, m_date->date(), order, listed);
        if (reminder) {
            // Past reminders are read for every covered order, not only the selected one.
            sent = remindersSent(m_ctx.yearDb(), m_ctx.CurrentProfileID, *kind, reminder->orderIds);
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kAlertsCaption, QStringLiteral("Remind"), e);
        return;
    }
    if (!reminder) {
        m_dialogs.fail(QStringLiteral("Order No. %1 has nothing due any more.").arg(order));
        return;
    }
    if (const QString refusal = reminderRefusal(*reminder); !refusal.isEmpty()) {
        m_dialogs.fail(refusal);
        return;
    }
    // One confirmation covers all orders. The first order already reminded raises the question,
    // and a Yes skips checking the rest.
    for (const qint64 id : reminder->orderIds) {
        if (!sent.contains(id)) continue;
        if (!m_dialogs.ask(QStringLiteral("Order No. %1 was reminded %2. Remind again?")
                               .arg(QString::number(id), sent.value(id)),
                           true))
            return;
        break;
    }
    if (whatsApp) {
        // With StrictMode, a malformed link gives an invalid URL, and the open then fails instead
        // of the link being repaired.
        if (!m_openUrl(QUrl(reminder->link, QUrl::StrictMode))) {
            m_dialogs.fail(QStringLiteral("WhatsApp could not be opened."));
            return;
        }
    } else {
        QGuiApplication::clipboard()->setText(reminder->message);
    }
    // The reminder is recorded only after the message has gone out by WhatsApp or by the
    // clipboard. A refusal from the save is shown.
    const SaveResult saved = recordReminder(m_ctx, *reminder);
    if (saved.isRefused()) m_dialogs.fail(saved.refusal.message);
    showReminded();
    // After showReminded, the label holds the new sent text after its prefix, and that text is
    // copied into every covered row. An empty label gives an empty string, and markReminded then
    // changes nothing.
    if (saved) markReminded(reminder->orderIds, m_reminded->text().mid(kRemindedPrefix.size()));
}

}  // namespace kestrano
