#include "reports/report_grid_window.h"

#include "shell/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// Pixels beside a caption: the margins and the sort arrow.
constexpr int kCaptionRoom = 32;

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

const ReportCell& cellOf(const ReportRow& row, int col) {
    static const ReportCell empty;
    return col < row.cells.size() ? row.cells[col] : empty;
}

}  // namespace

ReportGridWindow::ReportGridWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                                   const QString& caption, const QString& showCaption,
                                   QWidget* parent)
    : ChildWindow(ctx, dialogs, windowName, parent),
      m_grid(new Grid(this)),
      m_show(new QPushButton(showCaption, this)),
      m_close(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(caption);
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
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_close, &QPushButton::click);

    Grid& g = *m_grid;
    g.setWordWrap(false);
    g.setRowHeightTwips(0, kHeaderTwips);
    // Room for the row numbers of a long report, so the grid keeps its width.
    const int digits = g.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    g.verticalHeader()->setFixedWidth(digits + 12);
    connect(m_grid, &Grid::cellClicked, this,
            [this](int, int row) { Highlight_Row(*m_grid, row); });
}

void ReportGridWindow::buildLayout(QLayout* filters, const QList<QWidget*>& inputs,
                                   int gridHeightPixels, QWidget* underGrid) {
    m_grid->setFixedHeight(gridHeightPixels);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(filters);
    layout->addWidget(m_grid);
    if (underGrid) layout->addWidget(underGrid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_firstInput = inputs.isEmpty() ? static_cast<QWidget*>(m_show) : inputs.first();
    QList<QWidget*> order = inputs;
    order << m_show << m_close << m_grid;
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    installEntryKeys();
}

void ReportGridWindow::placeFocus() {
    if (m_firstInput && m_firstInput->isEnabled()) {
        m_firstInput->setFocus(Qt::OtherFocusReason);
    } else {
        ChildWindow::placeFocus();
    }
}

void ReportGridWindow::Show() {
    clearGrid();
    if (!canFill()) return;
    m_filling = true;
    m_show->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        m_show->setEnabled(true);
        m_filling = false;
    });
    fill();
}

void ReportGridWindow::clearGrid() {
    m_grid->setRowCount(0);
}

void ReportGridWindow::Highlight_Row(Grid& grid, int row) {
    grid.setBackColor(CellRange::all(), kWhite);
    if (row > 0) grid.setBackColor(CellRange::row(row), kHighlight);
}

void ReportGridWindow::setColumns(const QVector<ReportColumn>& columns) {
    m_columns = columns;
    Grid& g = *m_grid;
    g.setRowCount(0);
    g.setColumnCount(int(columns.size()));
    const QFontMetrics font = g.horizontalHeader()->fontMetrics();
    // The widths were laid out for a font whose digits are 6 pixels wide;
    // they grow with the grid's own font, so that numbers and dates keep
    // their room.
    const double scale =
        qBound(1.0, g.fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) / 60.0, 1.5);
    for (int c = 1; c <= columns.size(); ++c) {
        const ReportColumn& column = columns[c - 1];
        g.setText(c, 0, column.caption);
        int textWidth = 0;
        for (const QString& line : column.caption.split(QStringLiteral("\r\n")))
            textWidth = qMax(textWidth, font.horizontalAdvance(line));
        const int twips = column.hidden() ? 0
                                          : qMax(qRound(column.widthTwips * scale),
                                                 (textWidth + kCaptionRoom) * Grid::kTwipsPerPixel);
        g.setColumnWidthTwips(c, twips);
        g.setAlignment(CellRange::column(c), alignmentOf(column.align));
    }
    // Every report row is read-only; a photo cell still answers a double-click.
    // Every cell has its white ground from the start, as after a highlight
    // is cleared, so the active cell shows only its frame.
    g.setLocked(CellRange::all(), true);
    g.setBackColor(CellRange::all(), kWhite);
    fitGridWidth();
}

void ReportGridWindow::fitGridWidth() {
    const Grid& g = *m_grid;
    int width = g.verticalHeader()->width() + 2 * g.frameWidth() +
                g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 1; c <= g.columnCount(); ++c) {
        if (!g.isColumnHidden(c - 1)) width += g.columnWidth(c - 1);
    }
    m_grid->setFixedWidth(width);
}

void ReportGridWindow::showTable(const ReportTable& table, bool sortable) {
    Grid& g = *m_grid;
    bool sameColumns = table.columns.size() == m_columns.size();
    for (int c = 0; sameColumns && c < table.columns.size(); ++c) {
        sameColumns = table.columns[c].caption == m_columns[c].caption &&
                      table.columns[c].widthTwips == m_columns[c].widthTwips &&
                      table.columns[c].align == m_columns[c].align;
    }
    if (!table.columns.isEmpty() && !sameColumns) setColumns(table.columns);
    g.setHeaderSorting(false);
    g.setRowCount(0);
    const int cols = g.columnCount();
    const int rows = int(table.rows.size());

    // Each column takes the kind its first data row has; other cells are set
    // one by one (a label or total row's amounts are text).
    std::vector<ReportCellKind> columnKind(cols, ReportCellKind::Text);
    std::vector<CellType> columnType(cols, CellType::staticText());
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
        if (row.color != rgb::kBlack)
            g.setForeColor(CellRange::row(r), QColor::fromRgb(QRgb(row.color)));
        for (int c = 1; c <= cols; ++c) {
            const ReportCell& cell = cellOf(row, c - 1);
            if (cell.color >= 0)
                g.setForeColor(CellRange::cell(c, r), QColor::fromRgb(QRgb(cell.color)));
            if (cell.kind == ReportCellKind::Picture) {
                if (cell.picture.isEmpty()) {
                    g.setCellType(CellRange::cell(c, r), CellType::picture());
                } else {
                    g.setPicture(c, r, cell.picture);
                }
                continue;
            }
            if (cell.kind != columnKind[c - 1] || cell.kind == ReportCellKind::Date) {
                const CellType type = cellTypeOf(cell);
                if (type != columnType[c - 1]) g.setCellType(CellRange::cell(c, r), type);
            }
            if (!cell.text.isEmpty()) g.setText(c, r, cell.text);
        }
        g.setRowItemData(r, row.itemData);
    }

    int footer = 0;
    while (footer < rows && table.rows[rows - 1 - footer].kind == ReportRow::Kind::Total) ++footer;
    g.setSortFooterRows(footer);
    g.setHeaderSorting(sortable);
    for (int c = 1; c <= cols; ++c) g.setColumnSortable(c, sortable);
}

}  // namespace kestrano
