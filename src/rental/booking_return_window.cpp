/*
 * Runs the window where rental items of an order are handed over (Booking) or brought back
 * (Return); isReturnMode picks the mode, which changes captions, the typed column and the visible
 * totals. Typing an order number and pressing Enter calls FillOrder, which loads the order's
 * customer and pending item rows from m_service into the RowTable behind the grid. The operator
 * ticks rows and types a deposit (Booking) or charges (Return) on them. Each change of the rows
 * recomputes the totals. Saving, deleting and rereading go through m_service with the entry read
 * back from the widgets. m_busy is set while the window fills itself, so key handling ignores
 * those changes, and pathCell keeps Tab and Enter on the Select and amount columns of rows that
 * can take them.
 */
#include "rental/booking_return_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "core/years.h"
#include "masters/photo_cells.h"
#include "shell/grid.h"
#include "shell/grid_rows.h"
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

// The maximum length of the Delivery To / Return By field.
constexpr int kPersonLimit = 98;
const QColor kReturnedColor(255, 0, 0);
// Figures carried over from the order (and, at a Return, from the Booking).
const QColor kCarriedColor(255, 0, 255);
// The height of every item row in twips; GridRows is given the same value, so both agree on the
// row size.
constexpr int kRowHeight = 850;
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A plain number without grouping or currency, as the grid cells and total labels show it.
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

// The window is built in a fixed sequence: header, grid, totals, person field and list panel. Then
// the tab order and key handling are set, and finally the list is filled, the entry cleared and
// the viewing state set.
BookingReturnWindow::BookingReturnWindow(Context& ctx, Dialogs& dialogs, const QString& formName,
                                         QWidget* parent)
    // One name for both modes: the unsaved-entry guard passes over the other.
    : RentalWindow(ctx, dialogs, QStringLiteral("frmDress_Booking"), QStringLiteral("O.No."),
                   parent),
      m_service(ctx, formName),
      m_catalogue(ItemCatalogue::load(ctx, formName)),
      m_details(new QWidget(this)),
      m_orderNo(new NumberBox(m_details)),
      m_dateCaption(new QLabel(m_details)),
      m_entryDate(new DatePicker(m_details)),
      m_paymode(new ListCombo(m_details)),
      m_personCaption(new QLabel(this)),
      m_person(new QLineEdit(this)) {
    setWindowTitle(formName);
    // This one flag chooses the date caption, the typed column, the refund derivation, the colours
    // of the totals and the person field's caption.
    const bool returns = isReturnMode();

    // The header.
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_orderNo->setObjectName(booking_fields::OrderNo);
    m_orderNo->setRange(0, 999999999);
    m_dateCaption->setText(returns ? QStringLiteral("Return Date")
                                   : QStringLiteral("Booking Date"));
    m_entryDate->setObjectName(QStringLiteral("dtpEntryDate"));
    m_entryDate->setClock(&ctx.clock);
    m_paymode->setObjectName(QStringLiteral("cboPaymode"));
    m_paymode->clear();
    m_paymode->addItems(LoadPaymodes());
    // Five read-only customer labels, filled from the order. Index 3 is the address, which alone
    // wraps over two lines.
    const char* const customerNames[] = {"lblCustomerName", "lblMobileNo_1", "lblMobileNo_2",
                                         "lblAddress", "lblPlace"};
    const QString plain = QStringLiteral("color: black; background-color: white;");
    for (int i = 0; i < 5; ++i) {
        m_customer[i] = valueLabel(plain, m_details);
        m_customer[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_customer[i]->setObjectName(QString::fromLatin1(customerNames[i]));
        m_customer[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QLabel* address = m_customer[3];
    address->setWordWrap(true);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Widths are given in widths of 'M' and heights in the order-number box's height, so they
    // follow the window's font.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int line = m_orderNo->sizeHint().height();
    m_number->setMinimumWidth(em * 4);
    m_orderNo->setMinimumWidth(em * 6);
    fitDate(m_entryDate);
    for (QLabel* label : m_customer) label->setMinimumHeight(line);
    // Two lines of text plus 4 pixels, matching the two grid rows the address spans in the header.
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
    // Kept hidden until showCustomer has a carried-from text to show.
    m_carried = new QLabel(m_details);
    m_carried->setObjectName(QStringLiteral("lblCarried"));
    m_carried->setStyleSheet(QStringLiteral("color: #a0007a; font-weight: bold;"));
    m_carried->hide();
    header->addWidget(m_carried, 4, 0, 1, 8);
    // Only the value columns stretch; the caption columns keep their natural width.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 1);

    // The items.
    m_grid->setObjectName(booking_fields::Grid);
    m_rows = new RowTable<BookingItemRow>(rowColumns(), this);
    // Rows already returned are locked against editing, and pathCell passes over them.
    m_rows->setRowLocked([](const BookingItemRow& r) { return r.returned; });
    if (returns) {
        // A ticked row's refund follows its charges; an unticked one keeps
        // the refund it shows, and the totals leave it out.
        m_rows->setDerived([](BookingItemRow& r) {
            if (r.selected) r.refund = refundOf(r);
        });
    }
    // Connects the grid to m_rows, with rows drawn at kRowHeight.
    new GridRows(m_grid, m_rows, kRowHeight);
    SetupGrids();
    // Each change to the rows, including ticks and typed amounts, refreshes the totals.
    connect(m_rows, &RowTableBase::changed, this, &BookingReturnWindow::RecomputeTotals);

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
        // Rent, Discount, Received and Balance are always magenta, because they come from the
        // order. Deposit is magenta only at a Return, where it was taken at the Booking; Charges
        // and Refund are always blue.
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
        // Charges and Refund have no meaning at a Booking, so their totals and captions are
        // hidden.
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

    // The search panel: today's entries.
    const QDate today = m_ctx.clock.today();
    // The list starts with today's entries as both search dates.
    Grid* list = makeListPanel(today, today)->grid();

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
    // Each widget is chained to the next, giving the typing order listed above.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_grid, &Grid::keyDown, this, &BookingReturnWindow::onGridKey);
    // Row 0 of the grid is the header, so grid row n shows m_rows entry n-1.
    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col == Pic && row >= 1) {
            ViewRowPhoto(m_ctx, *m_grid, row, m_rows->at(row - 1).itemId);
        }
    });
    m_grid->installEventFilter(this);
    // A changed order number never shows another order's items.
    connect(m_orderNo, &QLineEdit::textEdited, this, [this] {
        if (isEditing() && IsNewEntry()) clearEntry(true);
    });

    installEntryKeys();
    // Enter in the order-number box loads the order's pending items.
    EntryKeys::keepEnter(m_orderNo);
    m_orderNo->installEventFilter(this);
    // The list is filled first, so the viewing state starts with the list ready to focus.
    Fill_List();
    clearEntry(false);
    SetViewingState();
}

QSize BookingReturnWindow::sizeHint() const {
    // The window asks for at least 1250×600, or more if the base class wants more.
    return EntryWindow::sizeHint().expandedTo(QSize(1250, 600));
}

// The only column the operator types into: Charges at a Return, Deposit at a Booking. Editing,
// keyboard movement and the number cell type all follow it.
int BookingReturnWindow::amountColumn() const {
    return isReturnMode() ? Charges : Deposit;
}

// ---------------------------------------------------------------- the grid

QVector<RowTable<BookingItemRow>::Column> BookingReturnWindow::rowColumns() const {
    using Row = BookingItemRow;
    using Column = RowTable<Row>::Column;
    // Columns are numbered from 1 in booking_columns and stored at index c-1. Pic has no text
    // getter, because its cell is a photo set by addedRows.
    const bool returns = isReturnMode();
    auto figure = [](qint64 Row::*field) {
        return Column{{}, [field](const Row& r) { return amount(r.*field); }};
    };
    // Shown at a Return only.
    auto returnFigure = [returns](qint64 Row::*field) {
        return Column{
            {}, [field, returns](const Row& r) { return returns ? amount(r.*field) : QString(); }};
    };
    auto typed = [](qint64 Row::*field) {
        return [field](Row& r, const QString& t) { r.*field = t.toLongLong(); };
    };
    QVector<Column> columns(Count);
    columns[Select - 1] = {
        {},
        [](const Row& r) { return r.selected ? QStringLiteral("1") : QStringLiteral("0"); },
        [](Row& r, const QString& t) { r.selected = t == QStringLiteral("1"); }};
    columns[ItemID - 1] = figure(&Row::itemId);
    columns[Code - 1] = {{}, [](const Row& r) { return r.itemCode; }};
    columns[BookingDate - 1] = {{}, [](const Row& r) { return dateText(r.bookingDate); }};
    columns[ReturnDate - 1] = {{}, [](const Row& r) { return dateText(r.returnDate); }};
    columns[Rent - 1] = figure(&Row::rent);
    columns[Discount - 1] = figure(&Row::discount);
    columns[Received - 1] = figure(&Row::received);
    columns[Balance - 1] = figure(&Row::balance);
    columns[Deposit - 1] = figure(&Row::deposit);
    columns[Charges - 1] = returnFigure(&Row::charges);
    columns[Refund - 1] = returnFigure(&Row::refund);
    columns[Measurement - 1] = {{}, [](const Row& r) { return r.measurement; }};
    // What the operator types: the deposit taken, or the charges.
    columns[amountColumn() - 1].take = typed(returns ? &Row::charges : &Row::deposit);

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
    // A returned row is red throughout; otherwise the carried figures are magenta.
    const int lastCarried = returns ? Deposit : Balance;
    for (int c = 1; c <= Count; ++c) {
        columns[c - 1].caption = captions[c - 1];
        const bool carried = c >= Rent && c <= lastCarried;
        columns[c - 1].color = [carried](const Row& r) {
            return r.returned ? kReturnedColor : carried ? kCarriedColor : QColor();
        };
    }
    return columns;
}

void BookingReturnWindow::SetupGrids() {
    const bool returns = isReturnMode();
    Grid& g = *m_grid;
    // Widths in twips, one per column, where 0 hides the column. Dress ID is always hidden,
    // Charges and Refund are hidden at a Booking, and Measurement is hidden at a Return.
    setItemColumnWidths({400, 0, 900, 900, 1300, 1300, 800, 800, 800, 800, 1000, returns ? 1000 : 0,
                         returns ? 1000 : 0, returns ? 0 : 1500});
    // The header row is shorter than the item rows.
    g.setRowHeightTwips(0, 520);
    g.setRowHeightTwips(-1, kRowHeight);
    g.setCellType(CellRange::column(Select), CellType::checkBox());
    for (int c : {Select, BookingDate, ReturnDate})
        g.setAlignment(CellRange::column(c), Qt::AlignHCenter);
    for (int c = Rent; c <= Refund; ++c) g.setAlignment(CellRange::column(c), Qt::AlignRight);
    // The typed amount is a whole number from 0 to 99999.
    g.setCellType(CellRange::column(amountColumn()), CellType::number(0, 99999));
    // The photos answer a double-click whether the rest may be changed or not.
    g.setLocked(CellRange::column(Pic), false);
    g.setWordWrap(false);
}

// Replaces all rows and then sets the photo cells from the first row.
void BookingReturnWindow::showRows(const QVector<BookingItemRow>& rows) {
    m_rows->setRows(rows);
    addedRows(0);
}

void BookingReturnWindow::addedRows(int first) {
    // Photo cells are set only from `first` onward, so rows appended later do not redo the earlier
    // ones. Grid row r+1 shows m_rows entry r.
    for (int r = first; r < m_rows->size(); ++r) {
        setRowPhotoCell(m_ctx, m_dialogs, *m_grid, Pic, r + 1, m_catalogue.records(),
                        m_rows->at(r).itemId, m_service.formName());
    }
    // Editability is taken from the window state, not from the caller.
    m_rows->setEditable(isEditing());
}

void BookingReturnWindow::RecomputeTotals() {
    const BookingTotals t = kestrano::RecomputeTotals(m_rows->rows());
    const qint64 values[kTotals] = {t.rent,    t.discount, t.received, t.balance,
                                    t.deposit, t.charges,  t.refund};
    // When no row counts toward the totals, t.any is false and the labels go blank instead of
    // showing zeros.
    for (int i = 0; i < kTotals; ++i) m_totals[i]->setText(t.any ? amount(values[i]) : QString());
}

// ------------------------------------------------------------ the keyboard

QPair<int, int> BookingReturnWindow::pathCell(int col, int row, bool backwards) const {
    // The path visits only the Select and amount columns. Going forward: a column before Select
    // goes to Select, Select goes to the amount column, and the amount column goes to Select of
    // the next row. Going backward mirrors this. Locked cells are skipped, and so is the amount
    // cell of an unticked row: from (Select, 2) with row 2 unticked, the path goes to (Select, 3).
    // Leaving the grid gives {0, 0}. The row changes at least every second step, so the loop ends.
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
        if (col == amountCol && !m_rows->at(row - 1).selected) continue;
        return {col, row};
    }
}

void BookingReturnWindow::onGridKey(int key, Qt::KeyboardModifiers modifiers) {
    // While the window fills itself, or when not editing, keys are left to the grid.
    if (!isEditing() || m_busy) return;
    // Tab together with Ctrl or Alt is not treated as movement; Shift+Tab arrives as Key_Backtab.
    const bool tab = key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    const bool backtab = key == Qt::Key_Backtab;
    if (!isEnter(key) && !tab && !backtab) return;
    const int row = m_grid->activeRow();
    // No active item row, as on the header, means nothing to move from.
    if (row < 1) return;
    const QPair<int, int> next = pathCell(m_grid->activeCol(), row, backtab);
    // Going past the start of the path goes back to Paymode, first moving to Select to close an
    // open edit. Going past its end leaves the items for the person field.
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
            // Shift+Tab starts past the last column of the last row, so the first backward step
            // lands on that row's amount cell, or on its Select cell when the amount cell is
            // unavailable. Tab starts before column 1 of row 1, landing on Select of row 1.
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
        // Only a bare Enter, from either keyboard, is taken. In a new entry with a positive
        // number, it loads that order; otherwise it moves focus on like Tab. Either way, the key
        // is consumed.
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
    QVector<ListRow> rows;
    // The search uses the two dates and the text box together; each result becomes a list row with
    // its ID, order, date, customer and first mobile.
    const QVector<BookingListRow> entries =
        m_service.Fill_List(m_searchFrom->date(), m_searchTo->date(), m_list->searchBox()->text());
    for (const BookingListRow& e : entries)
        rows.append({e.id, e.orderId, e.entryDate, e.customerName, e.mobileNo1});
    setListRows(rows);
}

void BookingReturnWindow::showRow(int row) {
    const qint64 id = m_list->idOfRow(row);
    // An ID of 0 or below, such as an empty list row, shows nothing.
    if (id <= 0) return;
    // The form is cleared before reading, so a failed read leaves it empty instead of showing the
    // previous entry.
    clearEntry(false);
    SetViewingState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<BookingEntry> entry = m_service.FillFields(id);
    QApplication::restoreOverrideCursor();
    if (!entry) return;
    showEntry(*entry);
    // The list row is remembered so that editing and rereading can keep it.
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
        // A refusal with an empty message shows no box here; the focus returns to the number
        // either way.
        if (!pending.refusal->message.isEmpty()) m_dialogs.fail(pending.refusal->message);
        if (m_orderNo->isEnabled()) m_orderNo->setFocus(Qt::OtherFocusReason);
        return;
    }
    {
        // m_busy is set while the customer and rows are filled and is restored at the end of the
        // block; m_orderId is set only after the rows are shown.
        QScopedValueRollback<bool> busy(m_busy, true);
        showCustomer(pending.customer, orderId);
        showRows(pending.rows);
        m_orderId = orderId;
    }
    // The cursor goes to the first cell on the path; if no row can be reached, the focus stays
    // where it was.
    const QPair<int, int> first = pathCell(0, 1, false);
    if (first.second > 0) goToCell(first.first, first.second);
}

void BookingReturnWindow::showCustomer(const OrderCustomer& customer, qint64 orderId) {
    // The carried-from line shows only when carriedOrigin gives text for this order.
    const QString origin = carriedOrigin(orderId, customer.carriedFromYear);
    m_carried->setText(origin);
    m_carried->setVisible(!origin.isEmpty());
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
    // A pay mode not in the list gives index -1, which leaves no pay mode selected.
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
    m_person->setText(entry.person);
    m_person->setCursorPosition(0);
    showCustomer(entry.customer, entry.orderId);
    showRows(entry.rows);
}

// The entry is read back entirely from the widgets and m_rows. During an edit, this includes the
// pending rows appended below the entry's own rows; m_service decides what to keep.
BookingEntry BookingReturnWindow::readEntry() const {
    BookingEntry e;
    e.id = m_id;
    e.orderId = m_orderId;
    e.entryDate = m_entryDate->date();
    e.payMode = m_paymode->selectedText();
    e.person = m_person->text();
    e.customer = OrderCustomer{m_customer[0]->text(), m_customer[1]->text(), m_customer[2]->text(),
                               m_customer[3]->text(), m_customer[4]->text()};
    e.rows = m_rows->rows();
    return e;
}

// With keepHeader, the entry's ID, number, date, order-number text and pay mode stay. Everything
// taken from the order is always cleared, including m_orderId.
void BookingReturnWindow::clearEntry(bool keepHeader) {
    QScopedValueRollback<bool> busy(m_busy, true);
    if (!keepHeader) {
        m_id = 0;
        m_shownRow = 0;
        m_number->clear();
        m_entryDate->setDate(m_ctx.clock.today());
        m_orderNo->clear();
        m_paymode->setSelectedIndex(-1);
    }
    m_orderId = 0;
    for (QLabel* label : m_customer) label->clear();
    m_carried->clear();
    m_carried->hide();
    m_person->clear();
    m_rows->setRows({});
    for (QLabel* label : m_totals) label->clear();
}

void BookingReturnWindow::closeEvent(QCloseEvent* event) {
    EntryWindow::closeEvent(event);
    // Scratch report data for this form is emptied only when the close was accepted.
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
    // The rows follow the window's editing state, not the `enabled` argument.
    m_rows->setEditable(isEditing());
}

// ------------------------------------------------------------ the buttons

void BookingReturnWindow::startNewEntry() {
    const BookingEntry entry = m_service.newEntry(m_ctx.clock.today());
    m_id = entry.id;
    // An ID of 0 or less from newEntry leaves the number blank.
    m_number->setText(entry.id > 0 ? amount(entry.id) : QString());
    m_entryDate->setDate(entry.entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
}

void BookingReturnWindow::startEditEntry() {
    // Read again: an item may have come back since the entry was shown.
    const int listRow = m_shownRow;
    const std::optional<BookingEntry> entry = m_service.FillFields(m_id);
    // An entry deleted meanwhile leaves the window viewing an empty form, with the list refreshed.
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
        // Pending rows go after the entry's own rows; addedRows(first) sets photo cells only for
        // the appended rows.
        const int first = m_rows->size();
        for (const BookingItemRow& item : pending) m_rows->append(item);
        addedRows(first);
    }
    // An entry's order cannot change.
    m_orderNo->setEnabled(false);
}

void BookingReturnWindow::focusFirstField() {
    // Not editing puts the focus on the list. In an empty grid, it goes to the order number or,
    // when that box is disabled, to the person field. A new entry returns to the active cell, or
    // to Select of row 1. An existing entry goes to the Code column of the last row.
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
        // A failure that names a valid cell goes to that cell. Otherwise it goes to Select of the
        // active row, or of row 1 when the active row is out of range.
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
    // Focus goes back to Save.
    cmdNewSave()->setFocus();
}

CheckResult BookingReturnWindow::ValidateEntry() {
    // The totals are refreshed first, so the labels match the rows being checked.
    RecomputeTotals();
    return m_service.ValidateEntry(readEntry(), IsNewEntry());
}

bool BookingReturnWindow::saveEntry() {
    BookingEntry entry = readEntry();
    // A refusal is shown here. Any other failure only returns false. After a successful save, the
    // list is updated with the entry's date, customer name and first mobile number.
    const SaveResult saved = m_service.SaveFields(entry, IsNewEntry());
    if (saved.isRefused()) showRefusal(saved.refusal);
    if (!saved) return false;
    listSaved(entry.entryDate, entry.customer.name, entry.customer.mobileNo1);
    return true;
}

bool BookingReturnWindow::deleteEntry() {
    // The delete needs both the entry's ID and its order's ID.
    const SaveResult deleted = m_service.deleteEntry(m_id, m_orderId);
    if (deleted.isRefused()) showRefusal(deleted.refusal);
    if (!deleted) return false;
    Fill_List();
    return true;
}

void BookingReturnWindow::readAgain() {
    // The service rereads using the widgets' entry and the new-entry flag; no result means the
    // entry is gone, and the form is then emptied as after a failed edit.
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
