/*
 * Turns the report windows' shared frame into widgets and drives the fill and export around a
 * subclass's fill(). The constructor makes every button and the grid up front and wires them; a
 * subclass calls buildLayout once its filter inputs exist. Show() empties the grid, asks
 * canFill(), opens a ReadingYear for the chosen year, and calls fill(), which hands its
 * ReportTable to showTable(). showTable() remembers that table in m_shown; shownTable() maps it
 * back to the grid's current row order for the CSV, Excel, PDF and print paths. The grid model's
 * insert, remove and reset signals keep the export buttons enabled only while rows exist.
 */
#include "reports/report_grid_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "core/years.h"
#include "reports/report_export.h"
#include "reports/report_print.h"
#include "shell/grid.h"
#include "shell/save_path.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace kestrano {

namespace {

// Left and any value not listed fall through to the switch and end as AlignLeft.
Qt::Alignment alignmentOf(ReportAlign align) {
    switch (align) {
        case ReportAlign::Centre:
            return Qt::AlignHCenter;
        case ReportAlign::Right:
            return Qt::AlignRight;
        case ReportAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

// Number cells accept nine digits either way. A date cell's separator comes from its own text: a
// hyphen anywhere in it picks '-', otherwise '/'. Text and unknown kinds become static text.
CellType cellTypeOf(const ReportCell& cell) {
    switch (cell.kind) {
        case ReportCellKind::Number:
            return CellType::number(-999999999, 999999999);
        case ReportCellKind::Date:
            return CellType::date(cell.text.contains(u'-') ? u'-' : u'/');
        case ReportCellKind::Picture:
            return CellType::picture();
        case ReportCellKind::Text:
            break;
    }
    return CellType::staticText();
}

// A row with fewer cells than the grid has columns reads as blank past its end. For example, a
// label row with one cell in a five-column table gives this shared empty cell for columns 1 to 4,
// instead of indexing out of range.
const ReportCell& cellOf(const ReportRow& row, int col) {
    static const ReportCell empty;
    return col < row.cells.size() ? row.cells[col] : empty;
}

}  // namespace

ReportGridWindow::ReportGridWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                                   const QString& caption, QWidget* parent)
    : ChildWindow(ctx, dialogs, windowName, parent),
      m_grid(new Grid(this)),
      m_show(new QPushButton(kShowCaption, this)),
      m_close(new QPushButton(kCloseCaption, this)),
      m_csv(new QPushButton(QStringLiteral("CSV\u2026"), this)),
      m_excel(new QPushButton(QStringLiteral("Excel\u2026"), this)),
      m_pdf(new QPushButton(QStringLiteral("PDF\u2026"), this)),
      m_print(new QPushButton(QStringLiteral("&Print\u2026"), this)) {
    // The plain caption is kept apart from the title, because the year choice rebuilds the title
    // from it, with or without the read-only suffix.
    setWindowTitle(caption);
    m_caption = caption;
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, kBackground);
    setPalette(ground);

    m_show->setObjectName(QStringLiteral("cmdShow"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {m_show, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(m_show, &QPushButton::clicked, this, &ReportGridWindow::Show);
    connect(m_close, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Esc counts only while the focus is inside this window. It goes through the Close button, so
    // it takes the same closeWindow path as a click.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_close, &QPushButton::click);

    m_grid->setClock(&ctx.clock);
    prepareGrid(*m_grid);
    // The clicked column is ignored; only the row decides what is highlighted, and a header click
    // (row 0) just clears the highlight.
    connect(m_grid, &Grid::cellClicked, this,
            [this](int, int row) { Highlight_Row(*m_grid, row); });

    m_csv->setObjectName(QStringLiteral("cmdCsv"));
    m_excel->setObjectName(QStringLiteral("cmdExcel"));
    m_pdf->setObjectName(QStringLiteral("cmdPdf"));
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    for (QPushButton* b : {m_csv, m_excel, m_pdf, m_print}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(m_csv, &QPushButton::clicked, this, &ReportGridWindow::exportCsv);
    connect(m_excel, &QPushButton::clicked, this, &ReportGridWindow::exportExcel);
    connect(m_pdf, &QPushButton::clicked, this, &ReportGridWindow::exportPdf);
    connect(m_print, &QPushButton::clicked, this, &ReportGridWindow::printReport);
    // The export buttons follow the model on every insert, removal and reset. The call below sets
    // their first state, which is disabled because the grid starts empty.
    GridModel* model = m_grid->gridModel();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReportGridWindow::updateExportButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ReportGridWindow::updateExportButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &ReportGridWindow::updateExportButtons);
    updateExportButtons();
}

void ReportGridWindow::buildLayout(QLayout* filters, const QList<QWidget*>& inputs,
                                   int gridHeightPixels, QWidget* underGrid) {
    // Only the grid's height is taken from the caller; its width stays what setUpColumns asked
    // for.
    m_grid->setPreferredSize(QSize(m_grid->preferredSize().width(), gridHeightPixels));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    // What is under the grid shares its row with the export buttons.
    auto* under = new QHBoxLayout;
    under->setSpacing(6);
    // The year list appears only when the window offers past years and financialYears could be
    // read.
    if (offersPastYears()) addYearChoice(under);
    if (underGrid) under->addWidget(underGrid, 1);
    // With no widget under the grid, a stretch pushes the export buttons to the right. With one,
    // its own stretch factor of 1 does that and the extra stretch is 0.
    under->addStretch(underGrid ? 0 : 1);
    for (QPushButton* b : {m_csv, m_excel, m_pdf, m_print}) under->addWidget(b);
    layout->addLayout(under);
    // A window without filter inputs gives its first focus to Show.
    m_firstInput = inputs.isEmpty() ? static_cast<QWidget*>(m_show) : inputs.first();
    QList<QWidget*> order = inputs;
    if (m_year) order << m_year;
    order << m_show << m_close << m_grid << m_csv << m_excel << m_pdf << m_print;
    // Tab order is chained pairwise. With inputs A and B and a year list, the order runs A, B,
    // year, Show, Close, grid, CSV, Excel, PDF, Print.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    installEntryKeys();
}

void ReportGridWindow::placeFocus() {
    // When the first filter is disabled, focus falls back to the base window's choice.
    if (m_firstInput && m_firstInput->isEnabled()) {
        m_firstInput->setFocus(Qt::OtherFocusReason);
    } else {
        ChildWindow::placeFocus();
    }
}

void ReportGridWindow::Show() {
    // The grid is emptied before canFill, so a refused or failed fill never leaves the previous
    // figures under the new filters.
    clearGrid();
    if (!canFill()) return;
    m_filling = true;
    m_show->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard runs on every way out, including the early return below and an exception from
    // fill(). It gives back the cursor, Show and m_filling in one place.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        m_show->setEnabled(true);
        m_filling = false;
    });
    // Nothing runs between these lines but the fill, so no save can meet the
    // context while it reads the past year.
    std::optional<ReadingYear> past;
    try {
        // past is declared after the guard, so it is destroyed first. The reading year therefore
        // lasts exactly through fill() and is closed before Show is re-enabled. A DbError while
        // opening it is reported and leaves the grid empty.
        past.emplace(m_ctx, m_readYear);
    } catch (const DbError& e) {
        m_ctx.ErrorReport(QStringLiteral("ReportGridWindow"), QStringLiteral("Show"), e);
        return;
    }
    fill();
}

void ReportGridWindow::addYearChoice(QHBoxLayout* row) {
    QVector<int> years;
    try {
        years = financialYears(m_ctx);
    } catch (const DbError&) {
        // Without the list the report reads the current year, as it always could.
        return;
    }
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cboYear"));
    // Years are listed in the reverse of the order financialYears returns them. Each item's data
    // is the year number, which the handler below reads back.
    for (auto it = years.crbegin(); it != years.crend(); ++it) {
        m_year->addItem(yearLabel(*it), *it);
    }
    // The entry matching the context's OpeningYear is selected. If none matches, findData gives -1
    // and nothing is selected. The index is set before the connect below, so this first selection
    // raises no yearChanged.
    m_year->setCurrentIndex(m_year->findData(m_ctx.OpeningYear.toInt()));
    auto* label = new QLabel(QStringLiteral("&Year:"), this);
    label->setBuddy(m_year);
    row->addWidget(label);
    row->addWidget(m_year);
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        const int year = m_year->currentData().toInt();
        // Choosing the entry equal to OpeningYear sets 0, the current year; any other choice reads
        // that year. The title then gains " (label, read only)" and loses it again on return to
        // the current year.
        m_readYear = QString::number(year) == m_ctx.OpeningYear ? 0 : year;
        clearGrid();
        setWindowTitle(m_readYear == 0
                           ? m_caption
                           : m_caption +
                                 QStringLiteral(" (%1, read only)").arg(yearLabel(m_readYear)));
        yearChanged();
    });
}

void ReportGridWindow::clearGrid() {
    // Setting the row count to 0 makes the model signal the change, which disables the export
    // buttons. Resetting m_shown keeps shownTable and export from handing out the old table.
    m_grid->setRowCount(0);
    m_shown = {};
}

void ReportGridWindow::Highlight_Row(Grid& grid, int row) {
    // The whole grid is whitened first, so only one row is ever highlighted at a time.
    grid.setBackColor(CellRange::all(), kWhite);
    if (row > 0) grid.setBackColor(CellRange::row(row), kHighlight);
}

void ReportGridWindow::prepareGrid(Grid& g) {
    g.setWordWrap(false);
    g.setRowHeightTwips(0, kHeaderTwips);
    // Every row is as tall as the grid's text plus 8 pixels, converted to twips; the header row
    // keeps kHeaderTwips.
    g.setRowHeightTwips(-1, (g.fontMetrics().height() + 8) * Grid::kTwipsPerPixel);
    // Room for the row numbers of a long report, so the grid keeps its width.
    const int digits = g.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    // The numbers column fits five zeros plus 12 pixels, so row numbers up to 99999 never widen it
    // as rows are added.
    g.verticalHeader()->setFixedWidth(digits + 12);
}

double ReportGridWindow::fontScale(const Grid& g) {
    // The widths were laid out for a font whose digits are 6 pixels wide;
    // they grow with the grid's own font, so that numbers and dates keep
    // their room.
    return qBound(1.0, g.fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) / 60.0, 1.5);
}

void ReportGridWindow::setUpColumns(Grid& g, const QVector<ReportColumn>& columns, double scale,
                                    int captionRoom) {
    // Grid columns are counted from 1 here, and row 0 holds the captions.
    g.setRowCount(0);
    g.setColumnCount(int(columns.size()));
    const QFontMetrics font = g.horizontalHeader()->fontMetrics();
    // The width the grid asks for starts with the row numbers, both frames, a scrollbar and 2
    // pixels, and gains each visible column.
    int width = g.verticalHeader()->width() + 2 * g.frameWidth() +
                g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 1; c <= columns.size(); ++c) {
        const ReportColumn& column = columns[c - 1];
        g.setText(c, 0, column.caption);
        int textWidth = 0;
        // Of a two-line caption, the wider line decides.
        for (const QString& line : column.caption.split(QStringLiteral("\r\n")))
            textWidth = qMax(textWidth, font.horizontalAdvance(line));
        // A hidden column gets width 0. Otherwise the larger of two values wins: the scaled layout
        // width, or the caption plus captionRoom in pixels. For example, 1200 twips at scale 1.25
        // gives 1500 twips; a 40-pixel caption asks for 72 pixels' worth of twips.
        const int twips = column.hidden() ? 0
                                          : qMax(qRound(column.widthTwips * scale),
                                                 (textWidth + captionRoom) * Grid::kTwipsPerPixel);
        g.setColumnWidthTwips(c, twips);
        g.setAlignment(CellRange::column(c), alignmentOf(column.align));
        if (!column.hidden()) width += g.columnWidth(c - 1);
    }
    // Every report row is read-only; a photo cell still answers a double-click.
    // Every cell has its white ground from the start, as after a highlight
    // is cleared, so the active cell shows only its frame.
    g.setLocked(CellRange::all(), true);
    g.setBackColor(CellRange::all(), kWhite);
    g.setPreferredSize(QSize(width, g.preferredSize().height()));
}

void ReportGridWindow::setColumns(const QVector<ReportColumn>& columns) {
    // The columns are stored so showTable can tell whether a table brings different ones.
    m_columns = columns;
    setUpColumns(*m_grid, columns, fontScale(*m_grid));
}

void ReportGridWindow::showTable(const ReportTable& table, bool sortable) {
    Grid& g = *m_grid;
    // Columns count as the same when caption, width and alignment agree in order. A table with no
    // columns keeps the current ones.
    bool sameColumns = table.columns.size() == m_columns.size();
    for (int c = 0; sameColumns && c < table.columns.size(); ++c) {
        sameColumns = table.columns[c].caption == m_columns[c].caption &&
                      table.columns[c].widthTwips == m_columns[c].widthTwips &&
                      table.columns[c].align == m_columns[c].align;
    }
    if (!table.columns.isEmpty() && !sameColumns) setColumns(table.columns);
    // Sorting is off while rows go in, so the rows keep the table's order.
    g.setHeaderSorting(false);
    g.setRowCount(0);
    const int cols = g.columnCount();
    const int rows = int(table.rows.size());

    // Each column takes the kind its first data row has; other cells are set
    // one by one (a label row's empty cells, a "-" or a blank for no date).
    std::vector<ReportCellKind> columnKind(cols, ReportCellKind::Text);
    std::vector<CellType> columnType(cols, CellType::staticText());
    // Only the first Data row is read, and the loop breaks after it. Its picture cells leave their
    // column as static text. Without any Data row, every column stays static text.
    for (const ReportRow& row : table.rows) {
        if (row.kind != ReportRow::Kind::Data) continue;
        for (int c = 0; c < cols; ++c) {
            const ReportCell& cell = cellOf(row, c);
            if (cell.kind == ReportCellKind::Picture) continue;
            columnKind[c] = cell.kind;
            columnType[c] = cellTypeOf(cell);
        }
        break;
    }
    for (int c = 0; c < cols; ++c) g.setCellType(CellRange::column(c + 1), columnType[c]);

    g.setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        const ReportRow& row = table.rows[r - 1];
        // A row colour other than black tints the whole row; a cell colour below 0 means the cell
        // has none of its own.
        if (row.color != rgb::kBlack)
            g.setForeColor(CellRange::row(r), QColor::fromRgb(QRgb(row.color)));
        for (int c = 1; c <= cols; ++c) {
            const ReportCell& cell = cellOf(row, c - 1);
            if (cell.color >= 0)
                g.setForeColor(CellRange::cell(c, r), QColor::fromRgb(QRgb(cell.color)));
            if (cell.kind == ReportCellKind::Picture) {
                // An empty picture cell only gets the picture type. A cell with a picture also
                // makes its row kPictureRowTwips tall.
                if (cell.picture.isEmpty()) {
                    g.setCellType(CellRange::cell(c, r), CellType::picture());
                } else {
                    g.setPicture(c, r, cell.picture);
                    g.setRowHeightTwips(r, kPictureRowTwips);
                }
                continue;
            }
            // Dates are always rechecked, because each date's separator comes from its own text. A
            // cell's type is set only when it differs from its column's type.
            if (cell.kind != columnKind[c - 1] || cell.kind == ReportCellKind::Date) {
                const CellType type = cellTypeOf(cell);
                if (type != columnType[c - 1]) g.setCellType(CellRange::cell(c, r), type);
            }
            // Empty text is never written, so such cells stay blank under their type.
            if (!cell.text.isEmpty()) g.setText(c, r, cell.text);
        }
        g.setRowItemData(r, row.itemData);
        // Label, caption and total rows are left unnumbered.
        if (row.kind != ReportRow::Kind::Data) g.setRowNumbered(r, false);
    }

    int footer = 0;
    while (footer < rows && table.rows[rows - 1 - footer].kind == ReportRow::Kind::Total) ++footer;
    g.setSortFooterRows(footer);
    g.setHeaderSorting(sortable);
    for (int c = 1; c <= cols; ++c) g.setColumnSortable(c, sortable);
    m_shown = table;
}

// ---------------------------------------------------------------- export

namespace {

// Ending each cell with these ASCII separator control characters stops neighbouring cells from
// running together in a key. Without them, "ab" then "c" would build the same key as "a" then
// "bc".
constexpr QChar kCellEnd = u'\x1e';
constexpr QChar kPathEnd = u'\x1f';

}  // namespace

bool ReportGridWindow::hasExportRows() const {
    return m_grid->rowCount() > 0;
}

void ReportGridWindow::updateExportButtons() {
    const bool on = hasExportRows();
    for (QPushButton* b : {m_csv, m_excel, m_pdf, m_print}) b->setEnabled(on);
}

QVector<ReportTable> ReportGridWindow::exportBlocks() const {
    // One block: the shown table in the grid's current order.
    if (m_grid->rowCount() == 0) return {};
    return {shownTable()};
}

ReportTable ReportGridWindow::shownTable() const {
    const Grid& g = *m_grid;
    const int rows = int(m_shown.rows.size());
    // Until the operator sorts, the grid has the report's own order.
    if (rows < 2 || g.rowCount() != rows || g.horizontalHeader()->sortIndicatorSection() < 0)
        return m_shown;

    // A sort moved whole rows: find each grid row's table row by what its
    // cells hold. Rows alike in every cell are interchangeable.
    const int cols = g.columnCount();
    QHash<QString, QList<int>> rowsByKey;
    rowsByKey.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QString key;
        for (int c = 0; c < cols; ++c) {
            const ReportCell& cell = m_shown.cell(r, c);
            if (cell.kind == ReportCellKind::Picture) {
                // Both sides build the same shape of key, picture path, then kPathEnd, then text,
                // then kCellEnd. A picture cell contributes its path with empty text, and any
                // other cell empty path with its text.
                key += cell.picture + kPathEnd + kCellEnd;
            } else {
                key += kPathEnd + cell.text + kCellEnd;
            }
        }
        rowsByKey[key].append(r);
    }
    ReportTable sorted = m_shown;
    sorted.rows.clear();
    sorted.rows.reserve(rows);
    for (int r = 1; r <= rows; ++r) {
        QString key;
        for (int c = 1; c <= cols; ++c)
            key += g.picturePath(c, r) + kPathEnd + g.text(c, r) + kCellEnd;
        auto it = rowsByKey.find(key);
        // A row the window changed after showing it: keep the report's order.
        if (it == rowsByKey.end() || it->isEmpty()) return m_shown;
        // Identical rows share one list. takeFirst hands out their table rows in table order, each
        // at most once.
        sorted.rows.append(m_shown.rows[it->takeFirst()]);
    }
    return sorted;
}

QString ReportGridWindow::proposedFileName() const {
    QString name = windowTitle();
    // The characters Windows forbids in file names are dropped, and runs of spaces are collapsed.
    // For example, "Stock A/B" becomes "Stock AB"; a title left empty becomes "Report".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|")) name.remove(c);
    name = name.simplified();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

void ReportGridWindow::exportCsv() {
    exportFile(FileKind::Csv);
}

void ReportGridWindow::exportExcel() {
    exportFile(FileKind::Excel);
}

void ReportGridWindow::exportPdf() {
    exportFile(FileKind::Pdf);
}

void ReportGridWindow::exportFile(FileKind kind) {
    struct Kind {
        const char* title;
        const char* filter;
        const char* suffix;
    };
    // Indexed by FileKind's value, so this table's order must stay Csv, Excel, Pdf.
    static const Kind kinds[] = {
        {"Save as CSV", "CSV Files (*.csv)", "csv"},
        {"Save as Excel Workbook", "Excel Workbooks (*.xlsx)", "xlsx"},
        {"Save as PDF", "PDF Files (*.pdf)", "pdf"},
    };
    const Kind& k = kinds[int(kind)];
    const QVector<ReportTable> blocks = exportBlocks();
    if (blocks.isEmpty()) return;
    const QString suffix = QString::fromLatin1(k.suffix);
    const QString path = askSavePath(
        m_dialogs, QString::fromLatin1(k.title), m_ctx.folder(QStringLiteral("Reports")),
        proposedFileName() + u'.' + suffix, QString::fromLatin1(k.filter), suffix);
    // An empty path means the operator cancelled the save dialog.
    if (path.isEmpty()) return;
    QString error;
    bool written = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        switch (kind) {
            case FileKind::Csv:
                written = writeCsvFile(path, blocks, &error);
                break;
            case FileKind::Excel:
                written = writeXlsxFile(path, blocks, &error);
                break;
            case FileKind::Pdf:
                // Only the PDF writer is given the context clock's current time.
                written = writePdfFile(path, blocks, &error, m_ctx.clock.now());
                break;
        }
    }
    if (!written) {
        m_dialogs.fail(QStringLiteral("The report could not be saved as ") +
                       QDir::toNativeSeparators(path) + QStringLiteral(":\n") + error);
    }
}

void ReportGridWindow::printReport() {
    const QVector<ReportTable> blocks = exportBlocks();
    if (blocks.isEmpty()) return;
    // Page setup is done on the printer before the preview opens.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(proposedFileName());
    prepareReportPage(printer, blocks);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgPrintPreview"));
    preview.setWindowTitle(windowTitle());
    QString error;
    // The preview may repaint several times, and each pass can overwrite error. Only the last
    // failure is shown, after the preview closes. The lambda refers to local variables, which stay
    // in scope until exec returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* device) {
        QString why;
        if (!paintReport(*device, blocks, &why, m_ctx.clock.now())) error = why;
    });
    preview.exec();
    if (!error.isEmpty())
        m_dialogs.fail(QStringLiteral("The report could not be printed:\n") + error);
}

}  // namespace kestrano
