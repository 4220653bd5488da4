/*
 * Base of the rental entry windows: it builds the item grid, the red number label and a search
 * list with From and To date pickers above its search box. makeListPanel lays these out and wires
 * searching, so it is meant to be called once, with the starting dates. Search fills the list
 * through the subclass's Fill_List, then runs the afterSearch hook. Any later change to the search
 * text or either date empties the list and clears the entry, so the shown entry always belongs to
 * the shown list. listSaved keeps the list in step after a save, and the remaining helpers size
 * and style widgets.
 */
#include "rental/rental_window.h"

#include "core/context.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"
#include "shell/search_list.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace kestrano {

namespace {
// The dates in the list use this format both when filled and when updated in place after a save,
// so the two always match.
const QString kListDateFormat = QStringLiteral("dd-MM-yyyy");
// The list's columns after its hidden ID column.
constexpr int kListNumber = 2;
constexpr int kListDate = 3;
constexpr int kListCustomer = 4;
constexpr int kListMobile = 5;
}  // namespace

RentalWindow::RentalWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                           const QString& numberCaption, QWidget* parent)
    : EntryWindow(ctx, dialogs, windowName, parent),
      m_grid(new Grid(this)),
      m_number(new QLabel(this)),
      m_list(new SearchList(QStringLiteral("No./Name/Mobile No./Place:"),
                            QStringLiteral("sprSearchList"),
                            {{numberCaption, 400},
                             {QStringLiteral("Date"), 1200},
                             {QStringLiteral("Customer"), 1500},
                             {QStringLiteral("Mobile No."), 1100}},
                            this)),
      m_searchFrom(new DatePicker(m_list)),
      m_searchTo(new DatePicker(m_list)) {
    m_number->setObjectName(QStringLiteral("lblID"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFrameShape(QFrame::StyledPanel);
    m_number->setFrameShadow(QFrame::Sunken);
    m_number->setAutoFillBackground(true);
    m_number->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); background-color: white; font-weight: bold;"));
    m_searchFrom->setObjectName(QStringLiteral("dtpSearchFromDate"));
    m_searchTo->setObjectName(QStringLiteral("dtpSearchToDate"));
    // The grid and both search pickers read the context's clock, so their idea of today comes from
    // one place.
    m_grid->setClock(&ctx.clock);
    for (DatePicker* d : {m_searchFrom, m_searchTo}) d->setClock(&ctx.clock);
}

QLineEdit* RentalWindow::txtSearch_Name() const {
    return m_list->searchBox();
}
QToolButton* RentalWindow::cmdSearch() const {
    return m_list->searchButton();
}
Grid* RentalWindow::sprSearchList() const {
    return m_list->grid();
}

SearchList* RentalWindow::makeListPanel(const QDate& from, const QDate& to) {
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From Date"), m_list));
    // The stretch of 1 splits the spare width equally between the two pickers, while the captions
    // keep their natural width.
    dates->addWidget(m_searchFrom, 1);
    dates->addWidget(new QLabel(QStringLiteral("To Date"), m_list));
    dates->addWidget(m_searchTo, 1);
    auto* datesCaption = new QHBoxLayout;
    datesCaption->addWidget(new QLabel(QStringLiteral("Entry Date:"), m_list));
    m_list->addAboveSearch(datesCaption);
    m_list->addAboveSearch(dates);
    Grid* list = m_list->grid();
    // The number's column as wide as its caption and six digits.
    const int captionPixels =
        list->horizontalHeader()->fontMetrics().horizontalAdvance(list->text(kListNumber, 0)) + 12;
    const int digitsPixels = list->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    // Takes the wider of the caption and six digits: a 30 px caption against 42 px of digits gives
    // 42 × kTwipsPerPixel twips.
    list->setColumnWidthTwips(kListNumber,
                              qMax(captionPixels, digitsPixels) * Grid::kTwipsPerPixel);
    list->setAlignment(CellRange::column(kListNumber), Qt::AlignHCenter);
    list->setAlignment(CellRange::column(kListDate), Qt::AlignHCenter);
    // Enter in the search box searches, as its tooltip says.
    EntryKeys::keepEnter(m_list->searchBox());

    connect(m_list->searchButton(), &QToolButton::clicked, this, &RentalWindow::Search);
    connect(m_list->searchBox(), &QLineEdit::returnPressed, this, &RentalWindow::Search);
    connect(m_list, &SearchList::rowChosen, this, &RentalWindow::showRow);
    // The dates are set before ResetSearch is connected, so these first values do not clear an
    // entry.
    m_searchFrom->setDate(from);
    m_searchTo->setDate(to);
    // Set after the first dates: any later change empties the list.
    connect(m_list->searchBox(), &QLineEdit::textChanged, this, &RentalWindow::ResetSearch);
    connect(m_searchFrom, &DatePicker::dateChanged, this, &RentalWindow::ResetSearch);
    connect(m_searchTo, &DatePicker::dateChanged, this, &RentalWindow::ResetSearch);
    return m_list;
}

// Each row's id is passed beside its four texts, which follow the visible column order: number,
// date, customer, mobile.
void RentalWindow::setListRows(const QVector<ListRow>& rows) {
    QList<QPair<qint64, QStringList>> texts;
    texts.reserve(rows.size());
    for (const ListRow& r : rows) {
        texts.append(
            {r.id,
             {QString::number(r.number), r.date.toString(kListDateFormat), r.customer, r.mobile}});
    }
    m_list->setRows(texts);
}

void RentalWindow::listSaved(const QDate& date, const QString& customer, const QString& mobile) {
    // A new entry has no row in the list, and a shown row of 0 or less means none is selected, so
    // the whole list is read again. Otherwise only the shown row's date, customer and mobile cells
    // are rewritten, and its number stays.
    if (IsNewEntry() || m_shownRow <= 0) {
        Fill_List();
        return;
    }
    Grid* list = m_list->grid();
    list->setText(kListDate, m_shownRow, date.toString(kListDateFormat));
    list->setText(kListCustomer, m_shownRow, customer);
    list->setText(kListMobile, m_shownRow, mobile);
}

void RentalWindow::Search() {
    // Disabling the button stops a second click from starting another search while this one runs.
    // The wait cursor is restored only after afterSearch has finished too.
    m_list->searchButton()->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Fill_List();
    afterSearch();
    QApplication::restoreOverrideCursor();
    m_list->searchButton()->setEnabled(true);
}

void RentalWindow::ResetSearch() {
    m_list->setRows({});
    ClearEntry();
    SetViewingState();
}

// twips[c - 1] sizes column c, and columns beyond either count keep their width. Multi-line
// captions are measured by their widest line plus 12 px. A wanted width of 0 stays 0, whatever the
// caption. For example, 800 wanted against a 70 px caption gives max(800, 82 × kTwipsPerPixel).
void RentalWindow::setItemColumnWidths(const QVector<int>& twips) {
    Grid& g = *m_grid;
    const QFontMetrics font = g.horizontalHeader()->fontMetrics();
    for (int c = 1; c <= g.columnCount() && c <= twips.size(); ++c) {
        int textWidth = 0;
        for (const QString& part : g.text(c, 0).split(QStringLiteral("\r\n")))
            textWidth = qMax(textWidth, font.horizontalAdvance(part));
        const int wanted = twips[c - 1];
        g.setColumnWidthTwips(
            c, wanted == 0 ? 0 : qMax(wanted, (textWidth + 12) * Grid::kTwipsPerPixel));
    }
    // The minimum width adds the row header, both frame sides, a scroll bar and 2 px to the width
    // of each visible column, so no visible column needs scrolling.
    int width = g.verticalHeader()->sizeHint().width() + 2 * g.frameWidth() +
                g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 1; c <= g.columnCount(); ++c)
        width += g.isColumnHidden(c - 1) ? 0 : g.columnWidth(c - 1);
    g.setMinimumWidth(width);
}

void RentalWindow::goToCell(int col, int row, bool openList) {
    // The grid takes focus first, so the editor that editActiveCell opens is in the focused
    // widget. openList is passed through to it.
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setActiveCell(col, row);
    m_grid->editActiveCell(openList);
}

QLabel* RentalWindow::valueLabel(const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setStyleSheet(style);
    return label;
}

void RentalWindow::fitDate(DatePicker* box) {
    // The width fits a sample date text, plus as many pixels as the box is tall, plus a 12 px
    // margin.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                         box->sizeHint().height() + 12);
}

}  // namespace kestrano
