/*
 * Shows an ImportResult as a read-only table, one line per file row, with a one-sentence summary
 * of the counts above it. The same dialog serves as the preview after a check, where Import
 * accepts it and a checkbox appears when rows are refused, and as the report after a write, where
 * only Close is offered. leavesRefusedOut reports whether that checkbox is ticked.
 */
#include "masters/item_import_window.h"

#include "shell/row_table.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// written picks the Outcome wording to match the result; only Outcome and Reason turn red, and
// only for refused rows.
QVector<RowTable<ImportRow>::Column> importColumns(bool written) {
    using Column = RowTable<ImportRow>::Column;
    auto column = [](const char* caption, std::function<QString(const ImportRow&)> text,
                     bool refusedInRed = false) {
        Column c;
        c.caption = QLatin1String(caption);
        c.text = std::move(text);
        if (refusedInRed) {
            // An invalid QColor for other rows leaves them in the table's default colour.
            c.color = [](const ImportRow& r) {
                return r.outcome == ImportRow::Outcome::Refused ? QColor(Qt::red) : QColor();
            };
        }
        return c;
    };
    return {
        column("Line", [](const ImportRow& r) { return QString::number(r.line); }),
        column("Type", [](const ImportRow& r) { return r.type; }),
        column("Code", [](const ImportRow& r) { return r.code; }),
        column("Name", [](const ImportRow& r) { return r.name; }),
        column(
            "Outcome", [written](const ImportRow& r) { return outcomeText(r.outcome, written); },
            true),
        column(
            "Reason", [](const ImportRow& r) { return r.reason; }, true),
    };
}

}  // namespace

ItemImportDialog::ItemImportDialog(const QString& file, const ImportResult& result, Mode mode,
                                   QWidget* parent)
    : QDialog(parent),
      m_result(result),
      m_rows(new RowTable<ImportRow>(importColumns(result.written()), this)),
      m_table(new QTableView(this)),
      m_summary(new QLabel(this)) {
    setObjectName(QStringLiteral("frmItemImport"));
    setWindowTitle(QStringLiteral("Import Items - ") + QFileInfo(file).fileName());
    m_rows->setRows(result.rows);
    m_table->setObjectName(QStringLiteral("grdImport"));
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->resizeColumnsToContents();
    // A long name would push the reasons out of sight.
    m_table->setColumnWidth(3, std::min(m_table->columnWidth(3), 280));

    const bool preview = mode == Mode::Preview;
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    // Three wordings: a preview; a written result; and any other status, where nothing was kept.
    // Example: "Checked, nothing imported yet: 3 to add, 1 refused."
    m_summary->setText((preview            ? QStringLiteral("Checked, nothing imported yet: %1.")
                        : result.written() ? QStringLiteral("Imported: %1.")
                                           : QStringLiteral("Nothing imported: %1."))
                           .arg(result.counts()));

    auto* buttons = new QDialogButtonBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    const bool anyRefused = result.count(ImportRow::Outcome::Refused) > 0;
    if (preview) {
        if (anyRefused) {
            // The checkbox exists only when some row is refused, which is why leaveOutRefused can
            // be null.
            m_leaveOut = new QCheckBox(
                QStringLiteral("&Leave out the refused rows and import the others"), this);
            m_leaveOut->setObjectName(QStringLiteral("chkLeaveOut"));
            layout->addWidget(m_leaveOut);
            connect(m_leaveOut, &QCheckBox::toggled, this, &ItemImportDialog::updateImportButton);
        }
        m_import = buttons->addButton(QStringLiteral("&Import"), QDialogButtonBox::AcceptRole);
        m_import->setObjectName(QStringLiteral("cmdImport"));
        buttons->addButton(QDialogButtonBox::Cancel);
        // Sets the Import button's first state; afterwards it runs on each toggle of the checkbox.
        updateImportButton();
    } else {
        buttons->addButton(QDialogButtonBox::Close);
    }
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_table->setFocus();
    // Selects the first row only when there is one, since selectRow(0) on an empty table has
    // nothing to select.
    if (!m_result.rows.isEmpty()) m_table->selectRow(0);
    resize(900, 480);
}

bool ItemImportDialog::leavesRefusedOut() const {
    // False when there is no checkbox, i.e. when no row was refused.
    return m_leaveOut && m_leaveOut->isChecked();
}

// Only connected and called in preview mode, where m_import exists.
void ItemImportDialog::updateImportButton() {
    const bool anyToWrite =
        m_result.count(ImportRow::Outcome::Added) + m_result.count(ImportRow::Outcome::Updated) > 0;
    const bool anyRefused = m_result.count(ImportRow::Outcome::Refused) > 0;
    // Example: 2 to add and 1 refused keep Import disabled until the checkbox is ticked; 0 to add
    // keeps it disabled whatever the checkbox says.
    m_import->setEnabled(anyToWrite && (!anyRefused || leavesRefusedOut()));
    // The button is the default only while it is enabled.
    m_import->setDefault(m_import->isEnabled());
}

}  // namespace kestrano
