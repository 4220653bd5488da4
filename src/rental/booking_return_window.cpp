#include "rental/booking_return_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "masters/photo_cells.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"
#include "shell/search_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {

using namespace booking_columns;

constexpr int kPersonLimit = 98;
const QColor kReturnedColor(255, 0, 0);
// Figures carried over from the order (and, at a Return, from the Booking).
const QColor kCarriedColor(255, 0, 255);
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kListDateFormat = QStringLiteral("dd-MM-yyyy");

// The search list's columns after its hidden ID column.
constexpr int kListDate = 3;
constexpr int kListCustomer = 4;
constexpr int kListMobile = 5;

QLabel* valueLabel(const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setStyleSheet(style);
    return label;
}

QString amount(qint64 value) {
    return QString::number(value);
}

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

BookingReturnWindow::BookingReturnWindow(Context& ctx, Dialogs& dialogs, const QString& formName,
                                         QWidget* parent)
    // One name for both modes: the unsaved-entry guard passes over the other.
    : EntryWindow(ctx, dialogs, QStringLiteral("frmDress_Booking"), parent),
      m_service(ctx, formName),
      m_catalogue(ItemCatalogue::load(ctx, formName)),
      m_details(new QWidget(this)),
      m_number(new QLabel(m_details)),
      m_orderNo(new NumberBox(m_details)),
      m_dateCaption(new QLabel(m_details)),
      m_entryDate(new DatePicker(m_details)),
      m_paymode(new ListCombo(m_details)),
      m_grid(new Grid(this)),
      m_personCaption(new QLabel(this)),
      m_person(new QLineEdit(this)),
      m_list(new SearchList(QStringLiteral("No./Name/Mobile No./Place:"),
                            QStringLiteral("sprSearchList"),
                            {{QStringLiteral("O.No."), 400},
                             {QStringLiteral("Date"), 1200},
                             {QStringLiteral("Customer"), 1500},
                             {QStringLiteral("Mobile No."), 1100}},
                            this)),
      m_searchFrom(new DatePicker(m_list)),
      m_searchTo(new DatePicker(m_list)) {
    setWindowTitle(formName);
    const bool returns = isReturnMode();

    // The header.
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_number->setObjectName(QStringLiteral("lblID"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFrameShape(QFrame::StyledPanel);
    m_number->setFrameShadow(QFrame::Sunken);
    m_number->setAutoFillBackground(true);
    m_number->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); background-color: white; font-weight: bold;"));
    m_orderNo->setObjectName(booking_fields::OrderNo);
    m_orderNo->setRange(0, 999999999);
    m_dateCaption->setText(returns ? QStringLiteral("Return Date")
                                   : QStringLiteral("Booking Date"));
    m_entryDate->setObjectName(QStringLiteral("dtpEntryDate"));
    m_paymode->setObjectName(QStringLiteral("cboPaymode"));
    m_paymode->clear();
    m_paymode->addItems(LoadPaymodes());
    const char* const customerNames[] = {"lblCustomerName", "lblMobileNo_1", "lblMobileNo_2",
                                         "lblAddress", "lblPlace"};
    const QString plain = QStringLiteral("color: black; background-color: white;");
    for (int i = 0; i < 5; ++i) {
        m_customer[i] = valueLabel(plain, m_details);
        m_customer[i]->setObjectName(QString::fromLatin1(customerNames[i]));
        m_customer[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QLabel* address = m_customer[3];
    address->setWordWrap(true);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int line = m_orderNo->sizeHint().height();
    m_number->setMinimumWidth(em * 4);
    m_orderNo->setMinimumWidth(em * 6);
    m_entryDate->setMinimumWidth(
        m_entryDate->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
        m_entryDate->sizeHint().height() + 12);
    for (QLabel* label : m_customer) label->setMinimumHeight(line);
    address->setFixedHeight(line * 2 + 4);

    auto* header = new QGridLayout(m_details);
    header->setContentsMargins(0, 0, 0, 0);
    header->setVerticalSpacing(4);
    auto caption = [this](const char* text) {
        return new QLabel(QString::fromLatin1(text), m_details);
    };
    header->addWidget(caption("Order No.:"), 0, 0);
    header->addWidget(m_orderNo, 0, 1);
    header->addWidget(m_dateCaption, 0, 2);
    header->addWidget(m_entryDate, 0, 3);
    header->addWidget(caption("Paymode:"), 0, 4);
    header->addWidget(m_paymode, 0, 5);
    header->addWidget(caption("No.:"), 0, 6);
    header->addWidget(m_number, 0, 7);
    header->addWidget(caption("Customer Name:"), 1, 0);
    header->addWidget(m_customer[0], 1, 1, 1, 3);
    header->addWidget(caption("Mobile No.-1:"), 1, 4);
    header->addWidget(m_customer[1], 1, 5, 1, 3);
    header->addWidget(caption("Address:"), 2, 0, Qt::AlignTop);
    header->addWidget(address, 2, 1, 2, 3);
    header->addWidget(caption("Mobile No.-2:"), 2, 4);
    header->addWidget(m_customer[2], 2, 5, 1, 3);
    header->addWidget(caption("Place:"), 3, 4);
    header->addWidget(m_customer[4], 3, 5, 1, 3);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 1);

    // The items.
    m_grid->setObjectName(booking_fields::Grid);
    SetupGrids();

    // The totals: the order's figures in magenta, this entry's in blue.
    const QString magenta = QStringLiteral("color: rgb(255, 0, 255); background-color: white;");
    const QString blue = QStringLiteral("color: rgb(0, 0, 255); background-color: white;");
    const char* const totalCaptions[kTotals] = {"Rent",    "Discount", " Received", " Balance",
                                                "Deposit", "Charges",  "Refund"};
    const char* const totalNames[kTotals] = {
        "lblTotal_Rent",    "lblTotal_Discount", "lblTotal_Received", "lblTotal_Balance",
        "lblTotal_Deposit", "lblTotal_Charges",  "lblTotal_Refund"};
    auto* figures = new QGridLayout;
    figures->setVerticalSpacing(1);
    figures->addWidget(new QLabel(QStringLiteral("Total:"), this), 1, 0);
    for (int i = 0; i < kTotals; ++i) {
        const bool carried = i < 4 || (i == 4 && returns);
        m_totals[i] = valueLabel(carried ? magenta : blue, this);
        m_totals[i]->setAlignment(Qt::AlignCenter);
        m_totals[i]->setObjectName(QString::fromLatin1(totalNames[i]));
        m_totalCaptions[i] = new QLabel(QString::fromLatin1(totalCaptions[i]), this);
        figures->addWidget(m_totalCaptions[i], 0, i + 1, Qt::AlignHCenter);
        figures->addWidget(m_totals[i], 1, i + 1);
        figures->setColumnStretch(i + 1, 1);
    }
    if (!returns) {
        for (int i : {5, 6}) {
            m_totals[i]->hide();
            m_totalCaptions[i]->hide();
        }
    }

    // Who took the items away or brought them back, beside the buttons.
    m_personCaption->setText(returns ? QStringLiteral("Return By") : QStringLiteral("Delivery To"));
    m_person->setObjectName(returns ? QStringLiteral("txtReturnBy")
                                    : QStringLiteral("txtDeliveryTo"));
    m_person->setMaxLength(kPersonLimit);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_personCaption);
    bottom->addWidget(m_person, 1);
    bottom->addSpacing(em);
    bottom->addLayout(buttonRow());

    // The search panel.
    m_searchFrom->setObjectName(QStringLiteral("dtpSearchFromDate"));
    m_searchTo->setObjectName(QStringLiteral("dtpSearchToDate"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From Date"), m_list));
    dates->addWidget(m_searchFrom, 1);
    dates->addWidget(new QLabel(QStringLiteral("To Date"), m_list));
    dates->addWidget(m_searchTo, 1);
    auto* datesCaption = new QHBoxLayout;
    datesCaption->addWidget(new QLabel(QStringLiteral("Entry Date:"), m_list));
    m_list->addAboveSearch(datesCaption);
    m_list->addAboveSearch(dates);
    Grid* list = m_list->grid();
    // The order number's column as wide as its caption and six digits.
    const int captionPixels =
        list->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("O.No.")) + 12;
    const int digitsPixels = list->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    list->setColumnWidthTwips(2, qMax(captionPixels, digitsPixels) * Grid::kTwipsPerPixel);
    list->setAlignment(CellRange::column(2), Qt::AlignHCenter);
    list->setAlignment(CellRange::column(kListDate), Qt::AlignHCenter);
    // Enter in the search box searches, as its tooltip says.
    EntryKeys::keepEnter(m_list->searchBox());

    auto* left = new QVBoxLayout;
    left->addWidget(m_details);
    left->addWidget(m_grid, 1);
    left->addLayout(figures);
    left->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_list, 1);

    // Typing order: the header, the items, the person, Save; then the other
    // buttons and the search panel.
    const QList<QWidget*> order{m_orderNo,
                                m_entryDate,
                                m_paymode,
                                m_grid,
                                m_person,
                                cmdNewSave(),
                                cmdEditCancel(),
                                cmdDelete(),
                                cmdClose(),
                                m_searchFrom,
                                m_searchTo,
                                m_list->searchBox(),
                                m_list->searchButton(),
                                list};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_grid, &Grid::keyDown, this, &BookingReturnWindow::onGridKey);
    connect(m_grid, &Grid::editTextChanged, this, [this](int col, int row) {
        if (isEditing() && !m_busy && col == amountColumn()) RecomputeRow(row);
    });
    connect(m_grid, &Grid::buttonClicked, this, [this](int col, int row) {
        if (isEditing() && !m_busy && col == Select) RecomputeRow(row);
    });
    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col == Pic && row >= 1) {
            ViewRowPhoto(m_ctx, *m_grid, row, m_grid->text(ItemID, row).toLongLong());
        }
    });
    m_grid->installEventFilter(this);
    // A changed order number never shows another order's items.
    connect(m_orderNo, &QLineEdit::textEdited, this, [this] {
        if (isEditing() && IsNewEntry()) clearEntry(true);
    });

    connect(m_list->searchButton(), &QToolButton::clicked, this, &BookingReturnWindow::Search);
    connect(m_list->searchBox(), &QLineEdit::returnPressed, this, &BookingReturnWindow::Search);
    connect(m_list, &SearchList::rowChosen, this, &BookingReturnWindow::showRow);

    const QDate today = QDate::currentDate();
    m_searchFrom->setDate(today);
    m_searchTo->setDate(today);
    // Set after the first dates: any later change empties the list.
    connect(m_list->searchBox(), &QLineEdit::textChanged, this, &BookingReturnWindow::ResetSearch);
    connect(m_searchFrom, &DatePicker::dateChanged, this, &BookingReturnWindow::ResetSearch);
    connect(m_searchTo, &DatePicker::dateChanged, this, &BookingReturnWindow::ResetSearch);

    installEntryKeys();
    // Enter in the order-number box loads the order's pending items.
    EntryKeys::keepEnter(m_orderNo);
    m_orderNo->installEventFilter(this);
    Fill_List();
    clearEntry(false);
    SetViewingState();
}

QSize BookingReturnWindow::sizeHint() const {
    return EntryWindow::sizeHint().expandedTo(QSize(1250, 600));
}

QLineEdit* BookingReturnWindow::txtSearch_Name() const {
    return m_list->searchBox();
}
QToolButton* BookingReturnWindow::cmdSearch() const {
    return m_list->searchButton();
}
Grid* BookingReturnWindow::sprSearchList() const {
    return m_list->grid();
}

int BookingReturnWindow::amountColumn() const {
    return isReturnMode() ? Charges : Deposit;
}

// ---------------------------------------------------------------- the grid

void BookingReturnWindow::SetupGrids() {
    const bool returns = isReturnMode();
    Grid& g = *m_grid;
    g.setColumnCount(Count);
    const QStringList captions{QStringLiteral("Select"),
                               QStringLiteral("Dress ID"),
                               QStringLiteral("Item Code"),
                               QStringLiteral("Pic"),
                               QStringLiteral("Booking\r\nDate"),
                               QStringLiteral("Return\r\nDate"),
                               QStringLiteral("Rent\r\nAmount"),
                               QStringLiteral("Rent\r\nDiscount"),
                               QStringLiteral("Rent\r\nReceived"),
                               QStringLiteral("Rent\r\nBalance"),
                               QStringLiteral("Deposit\r\nAmount"),
                               QStringLiteral("Charges"),
                               QStringLiteral("Refund\r\nAmount"),
                               QStringLiteral("Measurment")};
    const int widths[Count] = {400,
                               0,
                               900,
                               900,
                               1300,
                               1300,
                               800,
                               800,
                               800,
                               800,
                               1000,
                               returns ? 1000 : 0,
                               returns ? 1000 : 0,
                               returns ? 0 : 1500};
    // At least as wide as the caption in the font the grid is drawn with.
    const QFontMetrics font = g.horizontalHeader()->fontMetrics();
    for (int c = 1; c <= Count; ++c) {
        g.setText(c, 0, captions[c - 1]);
        int textWidth = 0;
        for (const QString& part : captions[c - 1].split(QStringLiteral("\r\n")))
            textWidth = qMax(textWidth, font.horizontalAdvance(part));
        const int twips =
            widths[c - 1] == 0 ? 0 : qMax(widths[c - 1], (textWidth + 12) * Grid::kTwipsPerPixel);
        g.setColumnWidthTwips(c, twips);
    }
    g.setRowHeightTwips(0, 520);
    g.setRowHeightTwips(-1, 850);
    g.setCellType(CellRange::column(Select), CellType::checkBox());
    for (int c : {Select, BookingDate, ReturnDate})
        g.setAlignment(CellRange::column(c), Qt::AlignHCenter);
    for (int c = Rent; c <= Refund; ++c) g.setAlignment(CellRange::column(c), Qt::AlignRight);
    // What the operator types: the deposit taken, or the charges.
    g.setCellType(CellRange::column(amountColumn()), CellType::number(0, 99999));
    g.setWordWrap(false);
    // The grid keeps the width of its columns; more room goes to the list.
    int width = g.verticalHeader()->sizeHint().width() + 2 * g.frameWidth() +
                g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 1; c <= Count; ++c) width += g.isColumnHidden(c - 1) ? 0 : g.columnWidth(c - 1);
    g.setMinimumWidth(width);
}

void BookingReturnWindow::Add_Row_Details(int row, const BookingItemRow& item) {
    const bool returns = isReturnMode();
    Grid& g = *m_grid;
    if (g.rowCount() < row) g.setRowCount(row);
    g.setRowHeightTwips(row, 850);
    g.setText(Select, row, item.selected ? QStringLiteral("1") : QStringLiteral("0"));
    g.setText(ItemID, row, amount(item.itemId));
    g.setText(Code, row, item.itemCode);
    g.setText(BookingDate, row, dateText(item.bookingDate));
    g.setText(ReturnDate, row, dateText(item.returnDate));
    g.setText(Rent, row, amount(item.rent));
    g.setText(Discount, row, amount(item.discount));
    g.setText(Received, row, amount(item.received));
    g.setText(Balance, row, amount(item.balance));
    g.setText(Deposit, row, amount(item.deposit));
    g.setText(Charges, row, returns ? amount(item.charges) : QString());
    g.setText(Refund, row, returns ? amount(item.refund) : QString());
    g.setText(Measurement, row, item.measurement);
    // A returned row is red throughout; otherwise the carried figures are magenta.
    const bool returned = !returns && item.returned;
    g.setForeColor(CellRange::row(row), returned ? kReturnedColor : QColor());
    if (!returned) {
        g.setForeColor(CellRange::block(Rent, row, returns ? Deposit : Balance, row),
                       kCarriedColor);
    }
    setRowPhotoCell(m_ctx, m_dialogs, g, Pic, row, m_catalogue.records(), item.itemId,
                    m_service.formName());
}

bool BookingReturnWindow::isTicked(int row) const {
    return m_grid->text(Select, row) == QStringLiteral("1");
}

bool BookingReturnWindow::isReturned(int row) const {
    return m_grid->foreColor(ItemID, row) == kReturnedColor;
}

void BookingReturnWindow::applyGridLocks() {
    if (isEditing()) {
        m_grid->setLocked(CellRange::all(), false);
        for (int r = 1; r <= m_grid->rowCount(); ++r) {
            if (isReturned(r)) m_grid->setLocked(CellRange::row(r), true);
        }
    } else {
        m_grid->setLocked(CellRange::all(), true);
    }
}

QVector<BookingItemRow> BookingReturnWindow::readRows() const {
    const Grid& g = *m_grid;
    const bool returns = isReturnMode();
    QVector<BookingItemRow> rows;
    rows.reserve(g.rowCount());
    for (int r = 1; r <= g.rowCount(); ++r) {
        BookingItemRow item;
        item.selected = isTicked(r);
        item.itemId = g.text(ItemID, r).toLongLong();
        item.itemCode = g.text(Code, r);
        item.bookingDate = DatePicker::parse(g.text(BookingDate, r));
        item.returnDate = DatePicker::parse(g.text(ReturnDate, r));
        item.rent = g.text(Rent, r).toLongLong();
        item.discount = g.text(Discount, r).toLongLong();
        item.received = g.text(Received, r).toLongLong();
        item.balance = g.text(Balance, r).toLongLong();
        item.deposit = g.text(Deposit, r).toLongLong();
        if (returns) {
            item.charges = g.text(Charges, r).toLongLong();
            item.refund = g.text(Refund, r).toLongLong();
        }
        item.measurement = g.text(Measurement, r);
        item.returned = isReturned(r);
        rows.append(item);
    }
    return rows;
}

void BookingReturnWindow::RecomputeRow(int row) {
    QScopedValueRollback<bool> busy(m_busy, true);
    if (isReturnMode() && row >= 1 && row <= m_grid->rowCount() && isTicked(row)) {
        // An unticked row keeps the refund it shows; the totals leave it out.
        m_grid->setText(Refund, row, amount(refundOf(readRows().at(row - 1))));
    }
    RecomputeTotals();
}

void BookingReturnWindow::RecomputeTotals() {
    const BookingTotals t = kestrano::RecomputeTotals(readRows());
    const qint64 values[kTotals] = {t.rent,    t.discount, t.received, t.balance,
                                    t.deposit, t.charges,  t.refund};
    for (int i = 0; i < kTotals; ++i) m_totals[i]->setText(t.any ? amount(values[i]) : QString());
}

// ------------------------------------------------------------ the keyboard

QPair<int, int> BookingReturnWindow::pathCell(int col, int row, bool backwards) const {
    const int amountCol = amountColumn();
    const int rows = m_grid->rowCount();
    for (;;) {
        if (backwards) {
            if (col > amountCol) {
                col = amountCol;
            } else if (col > Select) {
                col = Select;
            } else {
                --row;
                col = amountCol;
            }
        } else {
            if (col < Select) {
                col = Select;
            } else if (col < amountCol) {
                col = amountCol;
            } else {
                ++row;
                col = Select;
            }
        }
        if (row < 1 || row > rows) return {0, 0};
        if (m_grid->isLocked(col, row)) continue;
        // Only a ticked row takes an amount; an unticked one is passed by.
        if (col == amountCol && !isTicked(row)) continue;
        return {col, row};
    }
}

void BookingReturnWindow::onGridKey(int key, Qt::KeyboardModifiers modifiers) {
    if (!isEditing() || m_busy) return;
    const bool tab = key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    const bool backtab = key == Qt::Key_Backtab;
    if (!isEnter(key) && !tab && !backtab) return;
    const int row = m_grid->activeRow();
    if (row < 1) return;
    const QPair<int, int> next = pathCell(m_grid->activeCol(), row, backtab);
    if (next.second == 0) {
        if (backtab) {
            if (m_grid->isEditing()) m_grid->setActiveCell(Select, row);
            m_paymode->setFocus(Qt::BacktabFocusReason);
        } else {
            leaveItems();
        }
        return;
    }
    goToCell(next.first, next.second);
}

void BookingReturnWindow::goToCell(int col, int row) {
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setActiveCell(col, row);
    m_grid->editActiveCell();
}

void BookingReturnWindow::leaveItems() {
    // Moving off the cell ends an open edit with what was typed, and the key
    // goes no further.
    if (m_grid->isEditing()) m_grid->setActiveCell(Select, m_grid->activeRow());
    m_person->setFocus(Qt::TabFocusReason);
}

bool BookingReturnWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::FocusIn && isEditing()) {
        // Tabbing into the items starts at the first row's Select, Shift+Tab at
        // the last cell of the path; an empty grid is passed by.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            const bool back = reason == Qt::BacktabFocusReason;
            const QPair<int, int> cell =
                back ? pathCell(Count + 1, m_grid->rowCount(), true) : pathCell(0, 1, false);
            if (cell.second > 0) {
                goToCell(cell.first, cell.second);
            } else if (back) {
                m_paymode->setFocus(Qt::BacktabFocusReason);
            } else {
                m_person->setFocus(Qt::TabFocusReason);
            }
        }
    } else if (watched == m_orderNo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (isEditing() && IsNewEntry() && m_orderNo->text().toLongLong() > 0) {
                FillOrder();
            } else {
                EntryKeys::moveOn(m_orderNo);
            }
            return true;
        }
    }
    return EntryWindow::eventFilter(watched, event);
}

// ------------------------------------------------------ list and entries

void BookingReturnWindow::Fill_List() {
    QList<QPair<qint64, QStringList>> rows;
    const QVector<BookingListRow> entries =
        m_service.Fill_List(m_searchFrom->date(), m_searchTo->date(), m_list->searchBox()->text());
    for (const BookingListRow& e : entries) {
        rows.append({e.id,
                     {amount(e.orderId), e.entryDate.toString(kListDateFormat), e.customerName,
                      e.mobileNo1}});
    }
    m_list->setRows(rows);
}

void BookingReturnWindow::Search() {
    m_list->searchButton()->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Fill_List();
    QApplication::restoreOverrideCursor();
    m_list->searchButton()->setEnabled(true);
}

void BookingReturnWindow::ResetSearch() {
    m_list->setRows({});
    clearEntry(false);
    SetViewingState();
}

void BookingReturnWindow::showRow(int row) {
    const qint64 id = m_list->idOfRow(row);
    if (id <= 0) return;
    clearEntry(false);
    SetViewingState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<BookingEntry> entry = m_service.FillFields(id);
    QApplication::restoreOverrideCursor();
    if (!entry) return;
    showEntry(*entry);
    m_shownRow = row;
    entryShown(m_ctx.CurrentUserIsAdmin, m_ctx.CurrentUserIsAdmin);
}

void BookingReturnWindow::FillOrder() {
    const qint64 orderId = m_orderNo->text().toLongLong();
    // The order shown already: Enter only goes on to its items, ticks kept.
    if (orderId == m_orderId && m_grid->rowCount() > 0) {
        goToCell(Select, 1);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PendingOrder pending = m_service.FillOrder(orderId);
    QApplication::restoreOverrideCursor();
    if (pending.refusal) {
        if (!pending.refusal->message.isEmpty()) m_dialogs.fail(pending.refusal->message);
        if (m_orderNo->isEnabled()) m_orderNo->setFocus(Qt::OtherFocusReason);
        return;
    }
    {
        QScopedValueRollback<bool> busy(m_busy, true);
        showCustomer(pending.customer);
        m_grid->setRowCount(0);
        for (int r = 0; r < pending.rows.size(); ++r) Add_Row_Details(r + 1, pending.rows[r]);
        m_orderId = orderId;
        applyGridLocks();
    }
    RecomputeTotals();
    const QPair<int, int> first = pathCell(0, 1, false);
    if (first.second > 0) goToCell(first.first, first.second);
}

void BookingReturnWindow::showCustomer(const OrderCustomer& customer) {
    m_customer[0]->setText(customer.name);
    m_customer[1]->setText(customer.mobileNo1);
    m_customer[2]->setText(customer.mobileNo2);
    m_customer[3]->setText(customer.address);
    m_customer[4]->setText(customer.place);
}

void BookingReturnWindow::showEntry(const BookingEntry& entry) {
    QScopedValueRollback<bool> busy(m_busy, true);
    m_id = entry.id;
    m_orderId = entry.orderId;
    m_number->setText(amount(entry.id));
    m_orderNo->setText(amount(entry.orderId));
    m_entryDate->setDate(entry.entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
    m_person->setText(entry.person);
    m_person->setCursorPosition(0);
    showCustomer(entry.customer);
    m_grid->setRowCount(0);
    for (int r = 0; r < entry.rows.size(); ++r) Add_Row_Details(r + 1, entry.rows[r]);
    applyGridLocks();
    // The photos answer a double-click while the rest is read-only.
    if (!isEditing()) m_grid->setLocked(CellRange::column(Pic), false);
    RecomputeTotals();
}

BookingEntry BookingReturnWindow::readEntry() const {
    BookingEntry e;
    e.id = m_id;
    e.orderId = m_orderId;
    e.entryDate = m_entryDate->date();
    e.payMode = m_paymode->selectedText();
    e.person = m_person->text();
    e.customer = OrderCustomer{m_customer[0]->text(), m_customer[1]->text(), m_customer[2]->text(),
                               m_customer[3]->text(), m_customer[4]->text()};
    e.rows = readRows();
    return e;
}

void BookingReturnWindow::clearEntry(bool keepHeader) {
    QScopedValueRollback<bool> busy(m_busy, true);
    if (!keepHeader) {
        m_id = 0;
        m_shownRow = 0;
        m_number->clear();
        m_entryDate->setDate(QDate::currentDate());
        m_orderNo->clear();
        m_paymode->setSelectedIndex(-1);
    }
    m_orderId = 0;
    for (QLabel* label : m_customer) label->clear();
    m_person->clear();
    m_grid->setRowCount(0);
    for (QLabel* label : m_totals) label->clear();
}

void BookingReturnWindow::closeEvent(QCloseEvent* event) {
    EntryWindow::closeEvent(event);
    if (event->isAccepted()) emptyReportScratch(m_ctx, m_service.formName());
}

void BookingReturnWindow::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
}

void BookingReturnWindow::setDetailsEnabled(bool enabled) {
    // While viewing, the values stay in plain, readable text.
    m_orderNo->setEnabled(true);
    m_orderNo->setReadOnly(!enabled);
    m_person->setReadOnly(!enabled);
    m_entryDate->setEnabled(enabled);
    m_paymode->setEnabled(enabled);
    applyGridLocks();
}

// ------------------------------------------------------------ the buttons

void BookingReturnWindow::startNewEntry() {
    const BookingEntry entry = m_service.newEntry(QDate::currentDate());
    m_id = entry.id;
    m_number->setText(entry.id > 0 ? amount(entry.id) : QString());
    m_entryDate->setDate(entry.entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
}

void BookingReturnWindow::startEditEntry() {
    // Read again: an item may have come back since the entry was shown.
    const int listRow = m_shownRow;
    const std::optional<BookingEntry> entry = m_service.FillFields(m_id);
    if (!entry) {
        clearEntry(false);
        SetViewingState();
        Fill_List();
        return;
    }
    showEntry(*entry);
    m_shownRow = listRow;
    {
        // Below the entry's own rows, the order's items still pending, unticked.
        QScopedValueRollback<bool> busy(m_busy, true);
        const QVector<BookingItemRow> pending = m_service.FillBooking_Details(entry->orderId);
        int row = m_grid->rowCount();
        for (const BookingItemRow& item : pending) Add_Row_Details(++row, item);
        applyGridLocks();
    }
    RecomputeTotals();
    // An entry's order cannot change.
    m_orderNo->setEnabled(false);
}

void BookingReturnWindow::focusFirstField() {
    if (!isEditing()) {
        focusList();
        return;
    }
    const int rows = m_grid->rowCount();
    if (rows == 0) {
        if (m_orderNo->isEnabled()) {
            m_orderNo->setFocus(Qt::OtherFocusReason);
        } else {
            m_person->setFocus(Qt::OtherFocusReason);
        }
    } else if (IsNewEntry()) {
        const int row = m_grid->activeRow();
        goToCell(row >= 1 ? m_grid->activeCol() : Select, row >= 1 ? row : 1);
    } else {
        goToCell(Code, rows);
    }
}

void BookingReturnWindow::focusList() {
    m_list->grid()->setFocus();
}

void BookingReturnWindow::focusCheckFailure(const CheckFailure& failure) {
    // An entry gone meanwhile has left nothing to correct.
    if (!isEditing()) {
        focusList();
        return;
    }
    const int rows = m_grid->rowCount();
    if (failure.field == booking_fields::Grid) {
        if (failure.row >= 1 && failure.row <= rows && failure.column >= 1) {
            goToCell(failure.column, failure.row);
        } else if (rows > 0) {
            // Where Space ticks a row.
            const int row = m_grid->activeRow();
            goToCell(Select, row >= 1 && row <= rows ? row : 1);
        } else {
            m_grid->setFocus(Qt::OtherFocusReason);
        }
    } else if (failure.field == booking_fields::EntryDate) {
        m_entryDate->setFocus(Qt::OtherFocusReason);
    } else if (m_orderNo->isEnabled()) {
        m_orderNo->setFocus(Qt::OtherFocusReason);
    }
}

void BookingReturnWindow::afterUnloadRefused() {
    cmdNewSave()->setFocus();
}

CheckResult BookingReturnWindow::ValidateEntry() {
    RecomputeTotals();
    return m_service.ValidateEntry(readEntry(), IsNewEntry());
}

bool BookingReturnWindow::saveEntry() {
    BookingEntry entry = readEntry();
    const SaveResult saved = m_service.SaveFields(entry, IsNewEntry());
    if (saved.isRefused()) showRefusal(saved.refusal);
    if (!saved) return false;
    if (IsNewEntry() || m_shownRow <= 0) {
        Fill_List();
    } else {
        Grid* list = m_list->grid();
        list->setText(kListDate, m_shownRow, entry.entryDate.toString(kListDateFormat));
        list->setText(kListCustomer, m_shownRow, entry.customer.name);
        list->setText(kListMobile, m_shownRow, entry.customer.mobileNo1);
    }
    return true;
}

bool BookingReturnWindow::deleteEntry() {
    const SaveResult deleted = m_service.deleteEntry(m_id, m_orderId);
    if (deleted.isRefused()) showRefusal(deleted.refusal);
    if (!deleted) return false;
    Fill_List();
    return true;
}

void BookingReturnWindow::readAgain() {
    const std::optional<BookingEntry> current = m_service.reread(readEntry(), IsNewEntry());
    if (!current) {
        clearEntry(false);
        SetViewingState();
        Fill_List();
        return;
    }
    const int listRow = m_shownRow;
    showEntry(*current);
    m_shownRow = listRow;
}

}  // namespace kestrano
