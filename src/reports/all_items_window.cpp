/*
 * Shows the All Items report in a grid, with a type filter, a box to show item photos and a code
 * box to jump to an item's row. fill reads the rows, writes them all at once, or in steps with a
 * question between them when photos are shown, then appends a total over the rows written and
 * keeps a copy in m_written for export. Changing the type or the photo box clears the grid and
 * that copy, so export never offers rows read under other conditions. Add_Row maps the report's
 * columns, counted from 0, onto the grid's, counted from 1, through col.
 */
#include "reports/all_items_window.h"

#include "core/dialogs.h"
#include "masters/photo_cells.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestrano {

namespace {

constexpr int kCodeLimit = 9999;
constexpr int kAmountLimit = 999999999;
// A header and six item rows with their pictures.
constexpr int kGridTwips = ReportGridWindow::kHeaderTwips + 6 * ReportGridWindow::kPictureRowTwips;
// The four extra pixels are added after converting the twips to pixels.
constexpr int kGridHeight = kGridTwips / Grid::kTwipsPerPixel + 4;

// Grid columns, from 1.
constexpr int col(int allItemsColumn) {
    return allItemsColumn + 1;
}

}  // namespace

AllItemsWindow::AllItemsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmReport_All_Dressess_Info"),
                       kAllItemsCaption, parent),
      m_type(new ListCombo(this)),
      m_showImages(new QCheckBox(QStringLiteral("Show Item Image"), this)),
      m_lastCode(new QLabel(kLastCodeCaption, this)),
      m_code(new NumberBox(this)),
      m_jump(new QPushButton(QStringLiteral("Jump"), this)),
      m_progress(new QProgressBar(this)) {
    m_type->setObjectName(QStringLiteral("cboType"));
    m_showImages->setObjectName(QStringLiteral("chkShow_Dress_Image"));
    m_lastCode->setObjectName(QStringLiteral("lblLast_Dress_Code"));
    m_code->setObjectName(QStringLiteral("txtDress_Code"));
    m_jump->setObjectName(QStringLiteral("cmdJump"));
    m_progress->setObjectName(QStringLiteral("PrBar"));
    grid()->setObjectName(QStringLiteral("sprDress"));

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_type->addItems(
        {QStringLiteral("[Both]"), QStringLiteral("Dress"), QStringLiteral("Jewellery")});
    m_type->setSelectedIndex(0);
    m_type->setMinimumWidth(em * 7);
    m_code->setRange(0, kCodeLimit);
    m_code->setFixedWidth(em * 5);
    m_jump->setAutoDefault(false);
    m_lastCode->setMinimumWidth(em * 10);
    // The bar keeps its place while hidden, so the window keeps its size.
    QSizePolicy keep = m_progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keep);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(fontMetrics().height());
    m_progress->hide();

    Grid& g = *grid();
    // The type "-" is passed only to obtain the table's columns; the rows it reads are dropped.
    setColumns(allItemsRows(m_ctx, AllItemsFilter{QStringLiteral("-")}).columns);
    using namespace all_items;
    // Code and order count accept 0 up to 999999999, while earnings may also go that far below
    // zero.
    for (int c : {kCode, kOrderCount})
        g.setCellType(CellRange::column(col(c)), CellType::number(0, kAmountLimit));
    g.setCellType(CellRange::column(col(kEarnings)), CellType::number(-kAmountLimit, kAmountLimit));

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(8);
    filters->setVerticalSpacing(4);
    filters->addWidget(new QLabel(QStringLiteral("Type:"), this), 0, 0);
    filters->addWidget(m_type, 0, 1);
    filters->addWidget(m_showImages, 0, 2, 1, 2);
    filters->addWidget(m_lastCode, 0, 4, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Item Code"), this), 1, 0);
    filters->addWidget(m_code, 1, 1, Qt::AlignLeft);
    filters->addWidget(m_jump, 1, 2);
    filters->setColumnStretch(4, 1);
    filters->addWidget(cmdShow(), 1, 5);
    filters->addWidget(cmdClose(), 1, 6);
    buildLayout(filters, {m_type, m_showImages, m_code, m_jump}, kGridHeight, m_progress);

    // Any change of conditions empties the grid, leaving nothing to export until Show is pressed
    // again.
    connect(m_type, &ListCombo::selectionChanged, this, &AllItemsWindow::clearList);
    connect(m_showImages, &QCheckBox::clicked, this, &AllItemsWindow::clearList);
    // The jump follows the code as it is typed, not only on Enter or the Jump button.
    connect(m_code, &NumberBox::valueChanged, this, &AllItemsWindow::Jump);
    // Enter leaves the focus in the code box, the code selected: label after
    // label scanned (or code after code typed) each marks its own row.
    EntryKeys::keepEnter(m_code);
    connect(m_code, &NumberBox::keyPressed, this, [this](QChar ch) {
        if (ch == u'\r') m_code->selectAll();
    });
    connect(m_jump, &QPushButton::clicked, this, &AllItemsWindow::Jump);
    connect(&g, &Grid::buttonClicked, this, [this](int c, int row) {
        if (c == col(kPic)) viewPhoto(row);
    });
    // Star cells are buttons handled by buttonClicked, so a double-click on one would otherwise
    // open the photo twice.
    connect(&g, &Grid::cellDoubleClicked, this, [this](int c, int row) {
        // A star answers its own click.
        if (c == col(kPic) && grid()->cellKind(c, row) != CellKind::Button) viewPhoto(row);
    });
}

// Only the type is set; the day stays invalid, so the report uses the shop's clock.
AllItemsFilter AllItemsWindow::filter() const {
    AllItemsFilter f;
    f.type = m_type->selectedText();
    return f;
}

void AllItemsWindow::clearList() {
    m_written = {};
    clearGrid();
    m_lastCode->clear();
}

void AllItemsWindow::fill() {
    m_lastCode->clear();
    const bool images = m_showImages->isChecked();
    const ReportTable table = allItemsRows(m_ctx, filter());
    const int count = int(table.rows.size());
    Grid& g = *grid();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty list still gets a
    // maximum of 1.
    m_progress->setRange(0, qMax(1, count));
    m_progress->setValue(0);
    m_progress->show();

    int written = 0;
    // Called only with until above written, so written-1 is the last row just added and the label
    // names its code.
    const auto writeUntil = [&](int until) {
        g.setRowCount(until);
        for (; written < until; ++written) Add_Row(written + 1, table.rows[written]);
        m_lastCode->setText(QStringLiteral("Last Dress Code: ") +
                            table.cell(written - 1, all_items::kCode).text);
        m_progress->setValue(written);
    };
    if (!images) {
        if (count > 0) writeUntil(count);
    } else {
        // Pictures take long to show: the operator may stop after each step.
        while (written < count) {
            // With N rows per question and 2N+3 rows, two steps of N each ask to go on; the third
            // writes 3, and since written is no multiple of N the loop ends without asking.
            writeUntil(qMin(written + kRowsPerQuestion, count));
            if (written % kRowsPerQuestion != 0) break;
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const bool more = m_dialogs.ask(kContinueQuestion);
            QApplication::restoreOverrideCursor();
            if (!more) break;
        }
    }
    m_written.title = table.title;
    m_written.heading = table.heading;
    m_written.columns = table.columns;
    // The export copy holds only the rows the operator let through, with a total over those same
    // rows.
    m_written.rows = table.rows.mid(0, written);
    if (written > 0) {
        // The total goes on the grid row after the last written one.
        g.setRowCount(written + 1);
        m_written.rows << allItemsTotalRow(table, written);
        Add_Row(written + 1, m_written.rows.last());
    }
    updateExportButtons();
    m_progress->setValue(0);
    m_progress->hide();
    // A failed read outranks a stop by the operator, which outranks a full list.
    if (!table.complete) {
        m_dialogs.inform(kNotCompleted);
    } else if (written < count) {
        m_dialogs.inform(stoppedText(written, count));
    } else {
        m_dialogs.inform(kCompleted);
    }
}

QVector<ReportTable> AllItemsWindow::exportBlocks() const {
    // Nothing is offered for export once the grid is cleared, even before m_written would show it.
    if (grid()->rowCount() == 0 || m_written.rows.isEmpty()) return {};
    return {m_written};
}

void AllItemsWindow::Add_Row(int row, const ReportRow& item) {
    using namespace all_items;
    Grid& g = *grid();
    for (int c : {kId, kCode, kOrderCount, kStatus, kMeasurements, kEarnings})
        g.setText(col(c), row, item.cells[c].text);
    // A negative colour means none, leaving the grid's own colour.
    if (item.cells[kStatus].color >= 0)
        g.setForeColor(CellRange::cell(col(kStatus), row),
                       QColor::fromRgb(QRgb(item.cells[kStatus].color)));

    // The next booking may be edited in place; only the grid changes. So the
    // cell holds the bare date its editor reads, and an overdue one shows by
    // its colour alone.
    const ReportCell& next = item.cells[kNextBooking];
    // Only a valid Date cell is written and unlocked for editing; any other leaves the grid cell
    // blank.
    if (next.kind == ReportCellKind::Date && next.date.isValid()) {
        const CellRange cell = CellRange::cell(col(kNextBooking), row);
        g.setCellType(cell, CellType::date(u'-'));
        g.setLocked(cell, false);
        g.setText(col(kNextBooking), row, next.date.toString(kAllItemsDateFormat));
        if (next.color >= 0) g.setForeColor(cell, QColor::fromRgb(QRgb(next.color)));
    }

    // An item flagged as having a photo whose file is not there shows
    // nothing: a star would open no picture.
    const QString photo = item.itemData == 1 ? item.cells[kPic].picture : QString();
    // When the photo box is off, the star opens the picture on demand, so rows are not made taller
    // for pictures not shown.
    if (!photo.isEmpty() && QFileInfo::exists(photo)) {
        // The grid reads a picture only when its cell is first drawn.
        if (m_showImages->isChecked()) {
            g.setPicture(col(kPic), row, photo);
            g.setRowHeightTwips(row, kPictureRowTwips);
        } else {
            const CellRange cell = CellRange::cell(col(kPic), row);
            g.setCellType(cell, CellType::button(QString(), kStarPicture));
            g.setLocked(cell, false);
        }
    }
    g.setRowItemData(row, item.itemData);
    // The total row carries no row number.
    if (item.kind != ReportRow::Kind::Data) g.setRowNumbered(row, false);
}

void AllItemsWindow::viewPhoto(int row) {
    // The total row's ID reads 0, so nothing opens for it.
    if (row < 1 || row > grid()->rowCount()) return;
    const qint64 itemId = grid()->text(col(all_items::kId), row).toLongLong();
    if (itemId > 0) ViewRowPhoto(m_ctx, *grid(), row, itemId);
}

void AllItemsWindow::Jump() {
    Grid& g = *grid();
    // The highlight call comes before any check, so it runs even when the code is empty or not
    // found.
    Highlight_Row(g, 0);
    // An empty box reads as 0 and ends the jump.
    const int code = m_code->value().value_or(0);
    if (g.rowCount() == 0 || code <= 0) return;
    // The code is matched as text in the code column, e.g. typing 42 looks for "42"; a row below 1
    // means no match.
    const int row = g.searchColumn(col(all_items::kCode), 0, QString::number(code));
    if (row < 1) return;
    g.setActiveCell(col(all_items::kCode), row);
    // The found row is made active and coloured with kJumpColor.
    g.setBackColor(CellRange::row(row), kJumpColor);
}

}  // namespace kestrano
