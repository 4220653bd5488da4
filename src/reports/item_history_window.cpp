/*
 * Shows one item's history: a code box, a photo box, two figure boxes and the HISTORY and BOOKING
 * grids side by side. Show calls canFill, which clears the previous item, and then fill, which
 * asks itemHistory for the code and spreads the result over the boxes and grids. fill also keeps
 * the result in m_shown for export. Any change to the code clears everything, so the window only
 * ever shows the item whose code is in the box. ItemPhotoLabel loads the photo at its box's size,
 * paints it centred, and passes a left double-click to enlargePhoto.
 */
#include "reports/item_history_window.h"

#include "core/dialogs.h"
#include "rental/item_calendar_window.h"

#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"
#include "shell/picture_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// The highest code the code box accepts.
constexpr int kCodeLimit = 9999;
// The photo box, about 990 x 960 twips.
constexpr int kPhotoWidth = 66;
constexpr int kPhotoHeight = 64;
// The grids' height in pixels: the header and about fourteen rows.
constexpr int kGridHeight = 330;

// A read-only figure display: right-aligned like a number, and it needs autoFillBackground for the
// white palette colour to be painted.
QLabel* whiteBox(QWidget* parent, const QString& name, int width) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAutoFillBackground(true);
    QPalette white = box->palette();
    white.setColor(QPalette::Window, Qt::white);
    box->setPalette(white);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(width);
    return box;
}

QLabel* boldCaption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The widths grow with the grid's font as in the other reports, but only as
// far as lets the two grids stand side by side on a 1366-pixel screen.
constexpr int kColumnsPixels = 1080;
constexpr int kNarrowCaptionRoom = 16;

// The columns total 9300 twips for HISTORY plus 5900 for BOOKING, 15200 in all. The fitting scale
// is 1080 × kTwipsPerPixel / 15200, the result is the smaller of that and the font scale, and it
// never goes below 1.
double widthScale(const Grid& g, const QVector<ReportColumn>& history,
                  const QVector<ReportColumn>& bookings) {
    int twips = 0;
    for (const auto* columns : {&history, &bookings}) {
        for (const ReportColumn& c : *columns) twips += c.widthTwips;
    }
    return qMax(1.0, qMin(ReportGridWindow::fontScale(g),
                          kColumnsPixels * double(Grid::kTwipsPerPixel) / twips));
}

}  // namespace

ItemPhotoLabel::ItemPhotoLabel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void ItemPhotoLabel::showFile(const QString& path) {
    // Cleared first, so an empty path or an unreadable file leaves the box empty.
    m_picture = QPixmap();
    if (!path.isEmpty()) {
        // Read at the box's size: a large photo costs no more than the box.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // If the reader cannot tell the image's size, no scaled size is set and the image is read
        // at full size.
        const QSize full = reader.size();
        if (full.isValid())
            reader.setScaledSize(
                full.scaled(contentsRect().size() * devicePixelRatio(), Qt::KeepAspectRatio));
        m_picture = QPixmap::fromImage(reader.read());
    }
    update();
}

void ItemPhotoLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (m_picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixmap is fitted again in logical pixels and centred, so a photo whose shape differs
    // from the box keeps its proportions.
    QRect target(QPoint(), m_picture.size().scaled(contentsRect().size(), Qt::KeepAspectRatio));
    target.moveCenter(contentsRect().center());
    p.drawPixmap(target, m_picture);
}

void ItemPhotoLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double-click with a callback set is taken; all others go on to QLabel.
    if (doubleClicked && event->button() == Qt::LeftButton) {
        doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

ItemHistoryWindow::ItemHistoryWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ReportGridWindow(ctx, dialogs, QStringLiteral("frmReport_Dress_History_Bookings"),
                       kItemHistoryCaption, parent),
      m_code(new NumberBox(this)),
      m_photo(new ItemPhotoLabel(this)),
      m_booking(new Grid(this)) {
    // The box widths are set in multiples of the font's M width, so they grow with the font.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_code->setObjectName(QStringLiteral("txtDress_Code"));
    m_code->setRange(0, kCodeLimit);
    m_code->setFixedWidth(em * 5);
    m_photo->setObjectName(QStringLiteral("imgPhoto"));
    m_photo->setFixedSize(kPhotoWidth, kPhotoHeight);
    m_photo->setToolTip(QStringLiteral("Double click to Enlarge"));
    m_photo->doubleClicked = [this] { enlargePhoto(); };
    m_orderCount = whiteBox(this, QStringLiteral("lblOrder_Count"), em * 5);
    m_earnings = whiteBox(this, QStringLiteral("lblEarnings"), em * 7);
    // The figure boxes take the code box's height, so the whole row lines up.
    for (QLabel* box : {m_orderCount, m_earnings}) box->setFixedHeight(m_code->sizeHint().height());
    grid()->setObjectName(QStringLiteral("sprHisotry"));
    m_booking->setObjectName(QStringLiteral("sprBooking"));
    cmdShow()->setDefault(true);

    // Code 0 never reaches the database, so this gives just the titles and columns for setting up
    // the grids.
    const ItemHistory none = itemHistory(m_ctx, 0);
    // Both grids at one scale, with little room beside the captions, so that
    // they stand side by side.
    setColumns(none.history.columns);
    prepareGrid(*m_booking);
    const double scale = widthScale(*grid(), none.history.columns, none.bookings.columns);
    setUpColumns(*grid(), none.history.columns, scale, kNarrowCaptionRoom);
    setUpColumns(*m_booking, none.bookings.columns, scale, kNarrowCaptionRoom);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("Item Code:"), this));
    filters->addWidget(m_code);
    filters->addWidget(m_photo);
    filters->addSpacing(em);
    filters->addWidget(cmdShow());
    filters->addWidget(cmdClose());
    filters->addStretch(1);
    filters->addWidget(new QLabel(QStringLiteral("Order Count:"), this));
    filters->addWidget(m_orderCount, 0, Qt::AlignVCenter);
    filters->addSpacing(em);
    filters->addWidget(new QLabel(QStringLiteral("Earnings:"), this));
    filters->addWidget(m_earnings, 0, Qt::AlignVCenter);
    buildLayout(filters, {m_code}, kGridHeight);

    // The two grids side by side under their captions, in the frame's grid
    // place; more room goes to both.
    m_booking->setPreferredSize(QSize(m_booking->preferredSize().width(), kGridHeight));
    auto* body = new QHBoxLayout;
    body->setSpacing(8);
    auto* history = new QVBoxLayout;
    history->setSpacing(2);
    history->addWidget(boldCaption(this, none.history.title));
    auto* booking = new QVBoxLayout;
    booking->setSpacing(2);
    booking->addWidget(boldCaption(this, none.bookings.title));
    body->addLayout(history);
    body->addLayout(booking);
    // The main grid is taken out at its index in the frame's layout, and the side-by-side body
    // goes into that same slot with stretch 1. The two grids thus take over the single grid's
    // place and its share of any extra room.
    auto* frame = qobject_cast<QBoxLayout*>(layout());
    const int at = frame->indexOf(grid());
    frame->removeWidget(grid());
    history->addWidget(grid());
    booking->addWidget(m_booking);
    frame->insertLayout(at, body, 1);
    // Tab moves from the history grid on to the booking grid.
    setTabOrder(grid(), m_booking);

    connect(m_booking, &Grid::cellClicked, this,
            [this](int, int row) { Highlight_Row(*m_booking, row); });
    // The lambdas read m_itemId and the code box when the key is used, not now, so the key follows
    // whatever item is shown, or 0 when none is.
    addItemCalendarKey(
        m_ctx, this, [this] { return m_itemId; },
        [this] { return QStringLiteral("Code %1").arg(m_code->text()); });
    // Enter in the code box presses Show, the window's default button; the
    // next label scanned, or code typed, then replaces the code shown.
    EntryKeys::keepEnter(m_code);
    connect(m_code, &NumberBox::keyPressed, this, [this](QChar ch) {
        // Only a carriage return triggers Show; other keys are left to the box.
        if (ch != u'\r') return;
        if (cmdShow()->isEnabled()) cmdShow()->click();
        // Selecting the text lets the next scan or typed code replace it rather than add to it.
        m_code->selectAll();
    });
    // Any edit clears the grids and figures, so a changed code never sits beside the previous
    // item's data.
    connect(m_code, &NumberBox::valueChanged, this, [this] {
        clearGrid();
        clearItem();
    });
}

// m_shown and m_itemId are reset together, so hasExportRows turns false and the export buttons
// update to match.
void ItemHistoryWindow::clearItem() {
    m_itemId = 0;
    m_orderCount->clear();
    m_earnings->clear();
    m_photoPath.clear();
    m_photo->showFile(QString());
    m_booking->setRowCount(0);
    m_shown = {};
    updateExportButtons();
}

bool ItemHistoryWindow::canFill() {
    // Clearing here means a failed or unknown lookup leaves the window empty, not showing the
    // previous item.
    clearItem();
    return true;
}

void ItemHistoryWindow::fill() {
    // An empty code box gives 0, which itemHistory answers with itemId 0 and complete true, so the
    // invalid code message is shown.
    const ItemHistory h = itemHistory(m_ctx, m_code->value().value_or(0));
    if (h.itemId <= 0) {
        // A failure of the look-up has been reported already.
        if (h.complete) {
            m_dialogs.fail(kInvalidDressCode);
            m_code->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    m_itemId = h.itemId;
    m_photoPath = h.photo;
    m_photo->showFile(h.photo);
    m_orderCount->setText(h.orderCountText());
    m_earnings->setText(h.earningsText());
    m_shown = h;
    showTable(h.history, true);
    showBookings(h.bookings);
    updateExportButtons();
}

QVector<ReportTable> ItemHistoryWindow::exportBlocks() const {
    if (m_itemId <= 0) return {};
    // Block 1 is replaced with the grid's table so the export follows any reordering done in the
    // grid. The title is set back from m_shown so the block is still headed HISTORY.
    QVector<ReportTable> blocks = itemHistoryBlocks(m_shown);
    blocks[1] = shownTable();
    blocks[1].title = m_shown.history.title;
    return blocks;
}

void ItemHistoryWindow::showBookings(const ReportTable& table) {
    Grid& g = *m_booking;
    g.setRowCount(int(table.rows.size()));
    // Grid rows and columns start at 1, while the table's start at 0.
    for (int r = 1; r <= g.rowCount(); ++r) {
        for (int c = 1; c <= g.columnCount(); ++c) g.setText(c, r, table.cell(r - 1, c - 1).text);
    }
}

void ItemHistoryWindow::enlargePhoto() {
    if (m_photoPath.isEmpty()) return;
    // The wait cursor stays up while the viewer opens and is restored once open returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PictureViewer::open(m_photoPath, window());
    QApplication::restoreOverrideCursor();
}

}  // namespace kestrano
