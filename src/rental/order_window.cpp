/*
 * Runs the dress order window: a header of customer fields, an item grid, the totals, the day's
 * figures, a search list of orders and a customer history panel. The grid is a RowTable of
 * OrderLine bound to the Grid through GridRows, so cell edits go through the column getters and
 * setters built in lineColumns, and each table change recomputes the totals. Picking a list row
 * reads the order through OrderService::FillFields and shows it with showEntry and showRows.
 * Validation, saving, deleting and rereading after a refusal are passed to OrderService, and the
 * window writes the trimmed texts and stored rows back into its widgets. A shared m_busy flag, set
 * through Busy, keeps the grid's signal handlers from reacting to cells that the window writes
 * itself.
 */
#include "rental/order_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "core/years.h"
#include "masters/photo_box.h"
#include "masters/photo_cells.h"
#include "masters/photo_store.h"
#include "rental/customer_history_panel.h"
#include "rental/item_calendar_view.h"
#include "rental/item_calendar_window.h"
#include "shell/grid.h"
#include "shell/grid_rows.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"
#include "shell/search_list.h"
#include "store/helpers.h"
#include "store/mobile_key.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrano {

namespace {

using namespace order_columns;

// Maximum length of the five single-line header boxes; the constructor applies it to each of them.
constexpr int kTextLimit = 98;
// Shown when Enter or Tab leaves a code cell whose code no catalogue item has.
const QString kInvalidCode = QStringLiteral("Invalid Dress Code.");
// How often today's figures are read again while the window stays in front.
constexpr int kTodayRefreshMs = 30000;
// The address box has no built-in length limit, so the textChanged handler cuts the text to this
// many characters.
constexpr int kAddressLimit = 250;
// Text color of every cell in a row that has been handed over.
const QColor kHandedOverColor(255, 0, 0);
// The same height is passed to GridRows and to setRowHeightTwips for the item rows, so the two
// stay in step.
constexpr int kRowHeight = 850;
// Dates written into the date cells use this format; the column setters read them back through
// DatePicker::parse.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The columns the keyboard goes through, in order.
const QList<int> kPath{Code, BookingDate, ReturnDate, Rent, Discount, Received, Measurement};

// Plain decimal with no grouping; zero shows as "0". The totals only become blank through their
// callers.
QString amount(qint64 value) {
    return QString::number(value);
}

// Runs a grid handler with the handlers held off, so that the cells it writes
// start no further handling.
class Busy {
  public:
    // Remembers the previous value so that nested guards restore correctly. For example, showEntry
    // holds a Busy and calls showRows, which holds another; the inner one restores true, and only
    // the outer one restores false.
    explicit Busy(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Busy() { m_flag = m_was; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    bool& m_flag;
    bool m_was;
};

}  // namespace

// Builds the widgets, lays them out, wires the grid and field signals, then loads the list, clears
// the entry, reads today's figures and enters the viewing state.
OrderWindow::OrderWindow(Context& ctx, Dialogs& dialogs, PrintBill printBill, QWidget* parent)
    : RentalWindow(ctx, dialogs, QStringLiteral("frmDress_Order"), QStringLiteral("No."), parent),
      m_service(ctx),
      m_catalogue(ItemCatalogue::load(ctx)),
      m_rows(nullptr),
      m_printBill(std::move(printBill)),
      m_details(new QWidget(this)),
      m_entryDate(new DatePicker(m_details)),
      m_customerName(new QLineEdit(m_details)),
      m_mobile1(new QLineEdit(m_details)),
      m_mobile2(new QLineEdit(m_details)),
      m_paymode(new ListCombo(m_details)),
      m_address(new QPlainTextEdit(m_details)),
      m_place(new QLineEdit(m_details)),
      m_remarks(new QLineEdit(m_details)),
      m_idProof(new PhotoBox(ctx, dialogs, QStringLiteral("ID Proof:"), this)),
      m_print(new QPushButton(QStringLiteral("&Print"), this)),
      m_history(new CustomerHistoryPanel(this)) {
    setWindowTitle(OrderService::kFormName);

    // The header.
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_entryDate->setObjectName(QStringLiteral("dtpEntryDate"));
    m_entryDate->setClock(&ctx.clock);
    m_customerName->setObjectName(QStringLiteral("txtCustomerName"));
    m_mobile1->setObjectName(QStringLiteral("txtMobileNo_1"));
    m_mobile2->setObjectName(QStringLiteral("txtMobileNo_2"));
    m_place->setObjectName(QStringLiteral("txtPlace"));
    m_remarks->setObjectName(QStringLiteral("txtRemarks"));
    for (QLineEdit* box : {m_customerName, m_mobile1, m_mobile2, m_place, m_remarks}) {
        box->setMaxLength(kTextLimit);
    }
    m_paymode->setObjectName(QStringLiteral("cboPaymode"));
    m_paymode->addItems(LoadPaymodes());
    m_address->setObjectName(QStringLiteral("txtAddress"));
    m_address->setTabChangesFocus(true);
    m_address->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_address->installEventFilter(this);
    m_idProof->setObjectName(QStringLiteral("fraIDProof"));
    m_idProof->setDoubleClickEnlarges(QStringLiteral("Double click to Enlarge"));
    m_idProof->clearButton()->setToolTip(QStringLiteral("Delete"));
    m_idProof->setPictureMinimumSize(QSize(120, 80));

    // The width of an "M" in the window's font, used as a unit for the minimum widths below.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int line = m_customerName->sizeHint().height();
    m_number->setMinimumWidth(em * 5);
    fitDate(m_entryDate);
    m_address->setFixedHeight(line * 2 + 4);
    // Room for a number with its country code, as clerks space it.
    for (QLineEdit* box : {m_mobile1, m_mobile2}) {
        box->setMinimumWidth(
            box->fontMetrics().horizontalAdvance(QStringLiteral("+91 00000 00000")) + 12);
    }

    // Captions go in the even columns and fields in the odd ones. The address spans two rows and
    // three columns at the left.
    auto* header = new QGridLayout(m_details);
    header->setContentsMargins(0, 0, 0, 0);
    header->setVerticalSpacing(4);
    auto caption = [this](const char* text) {
        return new QLabel(QString::fromLatin1(text), m_details);
    };
    header->addWidget(caption("No.:"), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(caption("Order Date:"), 0, 2);
    header->addWidget(m_entryDate, 0, 3);
    header->addWidget(caption("Customer Name:"), 0, 4);
    header->addWidget(m_customerName, 0, 5);
    header->addWidget(caption("Mobile No.-1:"), 1, 0);
    header->addWidget(m_mobile1, 1, 1);
    header->addWidget(caption("Mobile No.-2:"), 1, 2);
    header->addWidget(m_mobile2, 1, 3);
    header->addWidget(caption("Paymode:"), 1, 4);
    header->addWidget(m_paymode, 1, 5);
    header->addWidget(caption("Address:"), 2, 0, Qt::AlignTop);
    header->addWidget(m_address, 2, 1, 2, 3);
    header->addWidget(caption("Place:"), 2, 4);
    header->addWidget(m_place, 2, 5);
    header->addWidget(caption("Remarks:"), 3, 4);
    header->addWidget(m_remarks, 3, 5);
    // Shown only when showEntry finds a non-empty carried-in origin for the order.
    m_carried = new QLabel(m_details);
    m_carried->setObjectName(QStringLiteral("lblCarried"));
    m_carried->setStyleSheet(QStringLiteral("color: #a0007a; font-weight: bold;"));
    m_carried->hide();
    header->addWidget(m_carried, 4, 0, 1, 6);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 2);

    // The items.
    m_grid->setObjectName(QStringLiteral("sprDress"));
    // Handed-over rows are locked through the table, so none of their cells can be edited even
    // while editing.
    m_rows = new RowTable<OrderLine>(lineColumns(), this);
    m_rows->setRowLocked([](const OrderLine& l) { return l.item.handedOver(); });
    new GridRows(m_grid, m_rows, kRowHeight);
    SetupGrids();
    // Each change to the row table, whether typed, added or removed, recomputes the four totals.
    connect(m_rows, &RowTableBase::changed, this, &OrderWindow::RecomputeTotals);

    // The totals and the day's figures.
    auto* figures = new QGridLayout;
    figures->setVerticalSpacing(1);
    const char* const totalCaptions[] = {"Rent", "Discount", "Received", "Balance"};
    const char* const totalNames[] = {"lblTotal_Rent", "lblTotal_Discount", "lblTotal_Received",
                                      "lblTotal_Balance"};
    const QString blue = QStringLiteral("color: blue; background-color: white;");
    figures->addWidget(new QLabel(QStringLiteral("Total:"), this), 1, 0);
    // The label order matches the values array in RecomputeTotals: rent, discount, received,
    // balance.
    for (int i = 0; i < 4; ++i) {
        m_totals[i] = valueLabel(blue, this);
        m_totals[i]->setObjectName(QString::fromLatin1(totalNames[i]));
        figures->addWidget(new QLabel(QString::fromLatin1(totalCaptions[i]), this), 0, i + 1,
                           Qt::AlignHCenter);
        figures->addWidget(m_totals[i], 1, i + 1);
    }
    // Column 5 stays empty as a gap between the totals and the day's figures.
    figures->setColumnMinimumWidth(5, em * 2);
    const char* const todayCaptions[] = {"Rent Received", "Dep.Collected", "Refund"};
    const char* const todayNames[] = {"lblToday_Rent_Received", "lblToday_Dep_Collected",
                                      "lblToday_Refund"};
    figures->addWidget(new QLabel(QStringLiteral("Today"), this), 1, 6);
    for (int i = 0; i < 3; ++i) {
        m_today[i] = valueLabel(blue, this);
        m_today[i]->setObjectName(QString::fromLatin1(todayNames[i]));
        figures->addWidget(new QLabel(QString::fromLatin1(todayCaptions[i]), this), 0, i + 7,
                           Qt::AlignHCenter);
        figures->addWidget(m_today[i], 1, i + 7);
    }
    for (int c : {1, 2, 3, 4, 7, 8, 9}) figures->setColumnStretch(c, 1);

    // The search panel: this month's orders.
    const QDate today = m_ctx.clock.today();
    // The list starts from the first of the current month up to today; on the 17th of a month it
    // covers days 1 to 17.
    Grid* list = makeListPanel(QDate(today.year(), today.month(), 1), today)->grid();

    // The buttons: Print beside the others, before Close.
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_print->setAutoDefault(false);
    buttonRow()->insertWidget(3, m_print);
    // The stretch at the front pushes the buttons to the right edge.
    buttonRow()->insertStretch(0, 1);

    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(m_details, 1);
    headerRow->addWidget(m_idProof);
    auto* left = new QVBoxLayout;
    left->addLayout(headerRow);
    left->addWidget(m_grid, 1);
    left->addLayout(figures);
    left->addLayout(buttonRow());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    // More width goes to the list, for the customers' names.
    auto* right = new QVBoxLayout;
    right->addWidget(m_list, 1);
    right->addWidget(m_history);
    layout->addLayout(right, 1);

    // Typing order: the header, the items, Save; then the other buttons, the
    // photo's and the search panel.
    QList<QWidget*> order{m_entryDate,     m_customerName, m_mobile1, m_mobile2, m_paymode,
                          m_address,       m_place,        m_remarks, m_grid,    cmdNewSave(),
                          cmdEditCancel(), cmdDelete(),    m_print,   cmdClose()};
    order << m_idProof->browseButton() << m_idProof->clearButton() << m_idProof->zoomButton()
          << m_searchFrom << m_searchTo << m_list->searchBox() << m_list->searchButton() << list;
    // Links each widget to the next, so Tab follows the list above from the order date to the
    // search list.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_grid, &Grid::keyDown, this, &OrderWindow::onGridKey);
    // Typing in a code cell only refreshes the row's photo. No new row is added until the code is
    // committed by a pick or by leaving the cell.
    connect(m_grid, &Grid::editTextChanged, this, [this](int col, int row) {
        if (!isEditing() || m_busy) return;
        if (col == Code) codeChanged(row, false);
    });
    connect(m_grid, &Grid::comboSelectionChanged, this, [this](int col, int row) {
        if (isEditing() && !m_busy && col == Code) codeChanged(row, true);
    });
    // The row being left is checked against the grid size, so a row past the grid's end is never
    // handled.
    connect(m_grid, &Grid::leaveCell, this, [this](int oldCol, int oldRow, int, int) {
        if (isEditing() && !m_busy && oldCol == Code && oldRow >= 1 &&
            oldRow <= m_grid->rowCount()) {
            codeChanged(oldRow, true);
        }
    });
    connect(m_grid, &Grid::buttonClicked, this, [this](int col, int row) {
        if (isEditing() && !m_busy && col == Remove) removeRow(row);
    });
    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col == Pic && row >= 1) {
            // Works while viewing too, because SetupGrids leaves the photo column unlocked. Grid
            // rows count from 1 and the table from 0.
            ViewRowPhoto(m_ctx, *m_grid, row, m_rows->at(row - 1).item.itemId);
        }
    });
    // Catches the grid's focus-in so that tabbing into it lands on the last row's code cell.
    m_grid->installEventFilter(this);

    connect(m_print, &QPushButton::clicked, this, &OrderWindow::print);
    // Each finished edit of the first mobile number may fill the customer history and offer the
    // name, address and place.
    connect(m_mobile1, &QLineEdit::editingFinished, this, &OrderWindow::lookUpCustomer);
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_address->toPlainText();
        // For example, pasting 300 characters keeps the first 250. Setting the text fires this
        // handler again, but the shorter text then passes the check, so it does not loop.
        if (text.size() > kAddressLimit) {
            m_address->setPlainText(text.left(kAddressLimit));
            m_address->moveCursor(QTextCursor::End);
        }
    });

    // The entry must be cleared before SetViewingState so that the viewing state starts with empty
    // fields and no rows.
    installEntryKeys();
    Fill_List();
    ClearEntry();
    Fill_Todays_Accounts();
    SetViewingState();
    // Today's figures are also read again whenever the window is activated; the timer covers a
    // window that stays in front.
    auto* refresh = new QTimer(this);
    refresh->setInterval(kTodayRefreshMs);
    connect(refresh, &QTimer::timeout, this, &OrderWindow::Fill_Todays_Accounts);
    refresh->start();
}

QSize OrderWindow::sizeHint() const {
    // Takes the base window's hint, raised to at least 1300 by 600.
    return EntryWindow::sizeHint().expandedTo(QSize(1300, 600));
}

// ---------------------------------------------------------------- the grid

QVector<RowTable<OrderLine>::Column> OrderWindow::lineColumns() {
    using Column = RowTable<OrderLine>::Column;
    // Builds a column that shows an amount and stores typed text with toLongLong, so text that is
    // not a number stores 0.
    auto money = [](qint64 OrderItemRow::*field) {
        return Column{{},
                      [field](const OrderLine& l) { return amount(l.item.*field); },
                      [field](OrderLine& l, const QString& t) { l.item.*field = t.toLongLong(); }};
    };
    // A valid date is shown in kDateFormat. Text that does not parse is kept in the line's typed
    // field and shown as typed, so the operator still sees it while the date itself stays invalid.
    auto date = [](QDate OrderItemRow::*field, QString OrderLine::*typed) {
        return Column{{},
                      [field, typed](const OrderLine& l) {
                          const QDate d = l.item.*field;
                          return d.isValid() ? d.toString(kDateFormat) : l.*typed;
                      },
                      [field, typed](OrderLine& l, const QString& t) {
                          l.item.*field = DatePicker::parse(t);
                          l.*typed = (l.item.*field).isValid() ? QString() : t.trimmed();
                      }};
    };
    // Kept rows: handed over, or cancelled when the order was read.
    auto kept = [](const OrderLine& l) { return l.item.handedOver() || l.wasCancelled; };
    // The column constants count from 1 and the vector from 0, hence the index minus one in each
    // assignment below.
    QVector<Column> columns(Count);
    columns[ItemID - 1] = {{}, [](const OrderLine& l) { return amount(l.item.itemId); }};
    columns[Code - 1] = {
        {},
        [](const OrderLine& l) { return l.item.itemCode; },
        [this](OrderLine& l, const QString& t) {
            l.item.itemCode = t;
            const QString code = t.trimmed();
            // An empty code clears the item. Otherwise the code's leading number is looked up in
            // the catalogue, and an unknown code gives item ID 0.
            l.item.itemId = code.isEmpty() ? 0 : m_catalogue.idOfCode(qint64(leadingNumber(code)));
        }};
    columns[BookingDate - 1] = date(&OrderItemRow::bookingDate, &OrderLine::typedBookingDate);
    columns[ReturnDate - 1] = date(&OrderItemRow::returnDate, &OrderLine::typedReturnDate);
    columns[Rent - 1] = money(&OrderItemRow::rent);
    columns[Discount - 1] = money(&OrderItemRow::discount);
    columns[Received - 1] = money(&OrderItemRow::received);
    columns[Balance - 1] = {{}, [](const OrderLine& l) { return amount(l.item.balance()); }};
    columns[Measurement - 1] = {{},
                                [](const OrderLine& l) { return l.item.measurement; },
                                [](OrderLine& l, const QString& t) { l.item.measurement = t; }};
    // A handed-over row shows a static "-" and cannot be removed; other rows get an "x" button.
    columns[Remove - 1] = {
        {},
        [](const OrderLine& l) { return l.item.handedOver() ? QStringLiteral("-") : QString(); },
        {},
        true,
        [](const OrderLine& l) {
            return l.item.handedOver() ? CellType::staticText()
                                       : CellType::button(QStringLiteral("x"));
        }};
    // Rows handed over, or cancelled when read, show a static "C" for cancelled or "-" otherwise,
    // so a stored cancel cannot be unticked here. Other rows get a check box whose text is "1" or
    // "0", and only "1" sets cancelled.
    columns[Cancel - 1] = {
        {},
        [kept](const OrderLine& l) {
            if (kept(l)) return l.item.cancelled ? QStringLiteral("C") : QStringLiteral("-");
            return l.item.cancelled ? QStringLiteral("1") : QStringLiteral("0");
        },
        [](OrderLine& l, const QString& t) { l.item.cancelled = t == QStringLiteral("1"); },
        false,
        [kept](const OrderLine& l) {
            return kept(l) ? CellType::staticText() : CellType::checkBox();
        }};
    const QStringList captions{QStringLiteral("Dress ID"),
                               QStringLiteral("Item Code"),
                               QStringLiteral("Pic"),
                               QStringLiteral("Booking\r\nDate"),
                               QStringLiteral("Return\r\nDate"),
                               QStringLiteral("Rent"),
                               QStringLiteral("Discount"),
                               QStringLiteral("Rent\r\nReceived"),
                               QStringLiteral("Rent\r\nBalance"),
                               QStringLiteral("Measurment"),
                               QStringLiteral("Remove"),
                               QStringLiteral("Cancel")};
    // Each column gets its caption and the same row color rule.
    for (int c = 0; c < Count; ++c) {
        columns[c].caption = captions[c];
        // A row handed over is red throughout.
        columns[c].color = [](const OrderLine& l) {
            return l.item.handedOver() ? kHandedOverColor : QColor();
        };
    }
    return columns;
}

void OrderWindow::SetupGrids() {
    Grid& g = *m_grid;
    // The Dress ID column has width 0, so the item ID stays in the grid without being seen.
    setItemColumnWidths({0, 900, 900, 1400, 1400, 1000, 1000, 1000, 1000, 1500, 500, 500});
    g.setRowHeightTwips(0, 520);
    g.setRowHeightTwips(-1, kRowHeight);
    // The code cells offer the catalogue's codes as a list; reloadCatalogue replaces this list
    // later.
    g.setCellType(CellRange::column(Code), CellType::combo(m_catalogue.codeList()));
    for (int c : {BookingDate, ReturnDate}) {
        g.setCellType(CellRange::column(c), CellType::date());
        g.setAlignment(CellRange::column(c), Qt::AlignHCenter);
    }
    for (int c : {Rent, Discount, Received}) {
        // Amount cells take whole numbers from 0 to 99999.
        g.setCellType(CellRange::column(c), CellType::number(0, 99999));
    }
    g.setAlignment(CellRange::column(Balance), Qt::AlignRight);
    g.setCellType(CellRange::column(Measurement), CellType::editText(50));
    g.setCellType(CellRange::column(Remove), CellType::button(QStringLiteral("x")));
    g.setCellType(CellRange::column(Cancel), CellType::checkBox());
    for (int c : {Remove, Cancel}) g.setAlignment(CellRange::column(c), Qt::AlignHCenter);
    // The photos answer a double-click whether the rest may be changed or not.
    g.setLocked(CellRange::column(Pic), false);
    g.setTypingIntoOpenLists(true);
    g.setWordWrap(false);
}

// A row past the end is appended, so its number becomes the new size: with 3 rows, asking for row
// 7 appends row 4. Any other row is replaced in place. wasCancelled copies the item's cancel
// state, which decides whether the Cancel cell is a check box.
void OrderWindow::Add_Row_Details(int row, const OrderItemRow& item) {
    OrderLine line;
    line.item = item;
    line.wasCancelled = item.cancelled;
    if (row > m_rows->size()) {
        m_rows->append(line);
        row = m_rows->size();
    } else {
        m_rows->replace(row - 1, line);
    }
    setRowPhotoCell(m_ctx, m_dialogs, *m_grid, Pic, row, m_catalogue.records(), item.itemId,
                    OrderService::kFormName);
}

// The date and paymode lock as soon as any row is handed over, and they unlock again when no
// handed-over row is left.
void OrderWindow::applyGridLocks() {
    m_rows->setEditable(isEditing());
    const QVector<OrderLine>& lines = m_rows->rows();
    const bool anyHandedOver = std::any_of(lines.begin(), lines.end(),
                                           [](const OrderLine& l) { return l.item.handedOver(); });
    // The money of a hand-over is counted on the order's day and paymode.
    m_entryDate->setEnabled(isEditing() && !anyHandedOver);
    m_paymode->setEnabled(isEditing() && !anyHandedOver);
}

// Copies the item part of each line in grid order, including the trailing empty row.
QVector<OrderItemRow> OrderWindow::readRows() const {
    QVector<OrderItemRow> rows;
    rows.reserve(m_rows->size());
    for (const OrderLine& l : m_rows->rows()) rows.append(l.item);
    return rows;
}

// When no row holds an item, for example only the empty last row, the labels are left blank
// instead of showing zeros.
void OrderWindow::RecomputeTotals() {
    const QVector<OrderItemRow> rows = readRows();
    const bool any =
        std::any_of(rows.begin(), rows.end(), [](const OrderItemRow& r) { return r.itemId > 0; });
    const OrderTotals t = kestrano::RecomputeTotals(rows);
    const qint64 values[] = {t.rent, t.discount, t.received, t.balance};
    for (int i = 0; i < 4; ++i) m_totals[i]->setText(any ? amount(values[i]) : QString());
}

// The Busy guard keeps the photo and row writes below from firing the code handlers again. For
// example, committing a code in row 3 of 3 appends an empty row 4, while the same commit in row 2
// of 3 adds nothing.
void OrderWindow::codeChanged(int row, bool committed) {
    Busy busy(m_busy);
    const qint64 itemId = m_rows->at(row - 1).item.itemId;
    setPickedPhoto(row, itemId);
    // An item in the last row gets an empty row below it for the next one.
    if (committed && itemId > 0 && row == m_rows->size()) {
        Add_Row_Details(row + 1, OrderItemRow{});
    }
}

// As the row's photo cell, but a missing file shows no message while the
// operator picks codes.
void OrderWindow::setPickedPhoto(int row, qint64 itemId) {
    // The picture shows only when the catalogue's marker is "1" and the first photo file exists;
    // otherwise the cell becomes empty static text. The marker's number is stored as the row's
    // data either way.
    const QString marker =
        Get_Pictures_Name_Format(m_ctx, m_catalogue.records(), itemId, OrderService::kFormName);
    const QString file = itemPhotoPath(m_ctx, itemId, 1);
    if (marker == QStringLiteral("1") && Is_File_Exists(file)) {
        m_grid->setPicture(Pic, row, file);
    } else {
        m_grid->setCellType(CellRange::cell(Pic, row), CellType::staticText());
        m_grid->setText(Pic, row, QString());
    }
    m_grid->setRowItemData(row, marker.toInt());
}

void OrderWindow::removeRow(int row) {
    // Out-of-range rows and handed-over rows are ignored.
    if (row < 1 || row > m_rows->size() || m_rows->at(row - 1).item.handedOver()) return;
    Busy busy(m_busy);
    // The last row, or the only row, is emptied rather than removed, so the grid always keeps a
    // row to type into. With 3 rows, removing row 3 empties it; removing row 2 deletes it and the
    // old row 3 becomes row 2.
    if (row == m_rows->size() || m_rows->size() == 1) {
        Add_Row_Details(row, OrderItemRow{});
    } else {
        m_rows->remove(row - 1);
    }
}

// ------------------------------------------------------------ the keyboard

QPair<int, int> OrderWindow::pathCell(int col, int row, bool backwards) const {
    // Steps along kPath to the next or previous column, wrapping to the next or previous row and
    // skipping locked cells; it returns {0, 0} past either end of the grid. For example, going
    // forward from Measurement in row 2 leads to Code in row 3, and going backward from Code in
    // row 2 leads to Measurement in row 1. A column that is not on the path, such as Pic, goes
    // forward to BookingDate. Each pass moves the cell, and the row bounds end the loop.
    const int rows = m_grid->rowCount();
    for (;;) {
        int at = -1;  // where col stands on the path, or the path's next column
        if (backwards) {
            for (int i = int(kPath.size()) - 1; i >= 0 && at < 0; --i)
                if (kPath[i] < col) at = i;
            if (at < 0) {
                --row;
                col = kPath.last();
            } else {
                col = kPath[at];
            }
        } else {
            for (int i = 0; i < kPath.size() && at < 0; ++i)
                if (kPath[i] > col) at = i;
            if (at < 0) {
                ++row;
                col = kPath.first();
            } else {
                col = kPath[at];
            }
        }
        if (row < 1 || row > rows) return {0, 0};
        if (!m_grid->isLocked(col, row)) return {col, row};
    }
}

void OrderWindow::onGridKey(int key, Qt::KeyboardModifiers modifiers) {
    // F9 is checked before the editing test, so the calendar also opens while viewing, read-only
    // in that case.
    if (key == Qt::Key_F9 && !m_busy) {
        if (m_grid->activeCol() == Code && m_grid->activeRow() >= 1) {
            openCalendar(m_grid->activeRow());
        }
        return;
    }
    if (!isEditing() || m_busy) return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Tab held with Ctrl or Alt is left to other handling.
    const bool tab = key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    const bool backtab = key == Qt::Key_Backtab;
    if (!enter && !tab && !backtab) return;
    const int col = m_grid->activeCol();
    const int row = m_grid->activeRow();
    if (row < 1) return;
    // A code no item has is refused where it is typed; the cell keeps it.
    if (col == Code && !backtab) {
        const QString code = m_grid->text(Code, row).trimmed();
        if (!code.isEmpty() && m_catalogue.idOfCode(qint64(leadingNumber(code))) == 0) {
            m_dialogs.fail(kInvalidCode);
            goToCell(Code, row, true);
            return;
        }
    }
    const bool last = row == m_grid->rowCount();
    // Enter or Tab on an empty code in the last row leaves the grid instead of stepping to its
    // dates.
    if (!backtab && col == Code && last && m_grid->text(Code, row).trimmed().isEmpty()) {
        leaveItems();
        return;
    }
    QPair<int, int> next = pathCell(col, row, backtab);
    // Moving forward past the last row appends a row only when the current row holds an item, so
    // empty rows do not pile up. The path is then walked again to reach the new row.
    if (next.second == 0 && !backtab && m_rows->at(row - 1).item.itemId > 0) {
        // Past the last row that holds an item: a new row for the next one.
        Add_Row_Details(m_rows->size() + 1, OrderItemRow{});
        next = pathCell(col, row, false);
    }
    // Backtab before the first cell goes back to Remarks; going forward past the end goes to the
    // next header field that still needs input, or to Save.
    if (next.second == 0) {
        if (backtab) {
            m_remarks->setFocus(Qt::BacktabFocusReason);
        } else {
            leaveItems();
        }
        return;
    }
    goToCell(next.first, next.second, next.first == Code);
}

ItemCalendarWindow* OrderWindow::frmItemCalendar() const {
    return m_calendar;
}

// Opens only on a row that holds an item. Any calendar already open is closed first, so there is
// at most one. The calendar starts at the row's booking date, or at today when the row has none.
void OrderWindow::openCalendar(int row) {
    if (row < 1 || row > m_rows->size()) return;
    const OrderItemRow& item = m_rows->at(row - 1).item;
    if (item.itemId < 1) return;
    if (m_calendar) m_calendar->close();
    const bool fills = isEditing() && !item.handedOver();
    const qint64 itemId = item.itemId;
    m_calendar = new ItemCalendarWindow(
        m_ctx, itemId, QStringLiteral("Code ") + item.itemCode.trimmed(),
        item.bookingDate.isValid() ? item.bookingDate : m_ctx.clock.today(),
        fills ? QStringLiteral("Enter on two days: the row's Booking and Return Dates.")
              : QString(),
        this);
    if (fills) {
        // The dates are written as cell text, so they pass through the date column setters like
        // typed dates.
        connect(m_calendar->calItem(), &ItemCalendarView::rangePicked, this,
                [this, row, itemId](const QDate& from, const QDate& to) {
                    // The row may have changed while the calendar was open.
                    if (!isEditing() || row > m_rows->size() ||
                        m_rows->at(row - 1).item.itemId != itemId) {
                        return;
                    }
                    m_grid->setText(BookingDate, row, from.toString(kDateFormat));
                    m_grid->setText(ReturnDate, row, to.toString(kDateFormat));
                    if (m_calendar) m_calendar->close();
                    // Brings focus back from the calendar to this window before moving on to the
                    // row's Rent cell.
                    activateWindow();
                    goToCell(Rent, row);
                });
    }
    m_calendar->show();
    m_calendar->activateWindow();
}

// Focus goes to the first of the customer name and the first mobile number that is still empty,
// and to Save when both are filled.
void OrderWindow::leaveItems() {
    if (m_customerName->text().trimmed().isEmpty()) {
        m_customerName->setFocus(Qt::TabFocusReason);
    } else if (m_mobile1->text().trimmed().isEmpty()) {
        m_mobile1->setFocus(Qt::TabFocusReason);
    } else {
        cmdNewSave()->setFocus(Qt::TabFocusReason);
    }
}

bool OrderWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only Tab and Backtab redirect; a mouse click keeps the cell that was clicked.
    if (watched == m_grid && event->type() == QEvent::FocusIn && isEditing()) {
        // Tabbing into the items starts at the Item Code of the last row.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            m_grid->rowCount() > 0) {
            goToCell(Code, m_grid->rowCount(), true);
        }
    } else if (watched == m_address) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter is passed on as a carriage return and other keys as their first character.
            // Returning true below swallows the key, so the break is never added to the text.
            const QChar typed =
                enter ? QChar(u'\r') : (key->text().isEmpty() ? QChar() : key->text().at(0));
            if (m_addressKeys.typed(typed)) {
                // The second Enter in a row moves on; leaving drops the break.
                m_place->setFocus(Qt::TabFocusReason);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The text is set only when trimming changed it, so leaving an unchanged address fires
            // no textChanged.
            const QString trimmed = TrimTrailingBreaks(m_address->toPlainText());
            if (trimmed != m_address->toPlainText()) m_address->setPlainText(trimmed);
            m_addressKeys.reset();
        }
    }
    return EntryWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------- list and order

void OrderWindow::Fill_List() {
    // The order number is passed twice, as the row's ID and as its shown number.
    QVector<ListRow> rows;
    const QVector<OrderListRow> orders =
        m_service.Fill_List(m_searchFrom->date(), m_searchTo->date(), m_list->searchBox()->text());
    for (const OrderListRow& o : orders)
        rows.append({o.id, o.id, o.entryDate, o.customerName, o.mobileNo1});
    setListRows(rows);
}

void OrderWindow::Fill_Todays_Accounts() {
    // When nothing happened today, all three labels are blank instead of showing zeros.
    const TodaysAccounts t = m_service.Fill_Todays_Accounts(m_ctx.clock.today());
    const qint64 values[] = {t.rentReceived, t.depositCollected, t.refund};
    for (int i = 0; i < 3; ++i) m_today[i]->setText(t.any ? amount(values[i]) : QString());
}

// The entry is cleared before reading, so when the order is gone or the read fails, the window is
// left empty in the viewing state. Edit and Delete availability both follow the admin flag.
void OrderWindow::showRow(int row) {
    const qint64 id = m_list->idOfRow(row);
    if (id <= 0) return;
    ClearEntry();
    SetViewingState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<OrderEntry> entry = m_service.FillFields(id);
    QApplication::restoreOverrideCursor();
    if (!entry) return;
    showEntry(*entry);
    m_shownRow = row;
    entryShown(m_ctx.CurrentUserIsAdmin, m_ctx.CurrentUserIsAdmin);
    m_print->setEnabled(true);
}

void OrderWindow::showEntry(const OrderEntry& entry) {
    // findText gives -1 for a paymode that is not in the list, which leaves no paymode selected.
    Busy busy(m_busy);
    m_id = entry.id;
    m_number->setText(amount(entry.id));
    m_entryDate->setDate(entry.entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
    m_customerName->setText(entry.customerName);
    m_mobile1->setText(entry.mobileNo1);
    m_mobile2->setText(entry.mobileNo2);
    m_address->setPlainText(entry.address);
    m_place->setText(entry.place);
    m_remarks->setText(entry.remarks);
    for (QLineEdit* box : {m_customerName, m_mobile1, m_mobile2, m_place, m_remarks})
        box->setCursorPosition(0);
    m_idProof->loadStored(entry.idProof.hasPicture, entry.idProof.storedPath);
    const QString origin = carriedOrigin(entry.id, entry.carriedFromYear);
    m_carried->setText(origin);
    m_carried->setVisible(!origin.isEmpty());
    showRows(entry.rows);
}

void OrderWindow::showRows(const QVector<OrderItemRow>& rows) {
    Busy busy(m_busy);
    QVector<OrderLine> lines;
    lines.reserve(rows.size());
    // wasCancelled is taken from the stored state, so cancelled rows come up with a static Cancel
    // cell.
    for (const OrderItemRow& item : rows) lines.append(OrderLine{item, item.cancelled, {}, {}});
    m_rows->setRows(lines);
    for (int r = 1; r <= lines.size(); ++r) {
        setRowPhotoCell(m_ctx, m_dialogs, *m_grid, Pic, r, m_catalogue.records(),
                        lines[r - 1].item.itemId, OrderService::kFormName);
    }
    // Runs after the rows are set, so the date and paymode locks see the handed-over rows.
    applyGridLocks();
}

void OrderWindow::reloadCatalogue() {
    // The code list of the combo cells is replaced together with the catalogue, so both stay in
    // step.
    m_catalogue = ItemCatalogue::load(m_ctx);
    m_grid->setCellType(CellRange::column(Code), CellType::combo(m_catalogue.codeList()));
}

// The service merges the typed entry with the stored one. When the order is gone, the window is
// cleared and the list refreshed. Only the date and paymode of the header are set again; the other
// boxes keep what was typed.
void OrderWindow::readAgain() {
    // An item may have been deleted or added meanwhile.
    reloadCatalogue();
    std::optional<OrderEntry> current = m_service.reread(readEntry(), IsNewEntry());
    if (!current) {
        ClearEntry();
        SetViewingState();
        Fill_List();
        return;
    }
    // Codes of rows that were not handed over are looked up again in the new catalogue, so a code
    // whose item was deleted now gives item ID 0.
    for (OrderItemRow& row : current->rows) {
        const QString code = row.itemCode.trimmed();
        if (!row.handedOver() && !code.isEmpty()) {
            row.itemId = m_catalogue.idOfCode(qint64(leadingNumber(code)));
        }
    }
    // The header keeps what was typed (but the day and paymode of an order
    // with an item out); the rows are those that still apply.
    m_entryDate->setDate(current->entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(current->payMode));
    const int listRow = m_shownRow;
    showRows(current->rows);
    m_shownRow = listRow;
    // Keeps an empty row at the end to type into when the last row holds a code or the grid has no
    // rows.
    const int last = m_grid->rowCount();
    if (last == 0 || !m_grid->text(Code, last).trimmed().isEmpty()) {
        Busy busy(m_busy);
        Add_Row_Details(last + 1, OrderItemRow{});
        applyGridLocks();
    }
}

// Texts are taken untrimmed; the service trims them during validation. carriedFromYear stays 0
// here.
OrderEntry OrderWindow::readEntry() const {
    OrderEntry e;
    e.id = m_id;
    e.entryDate = m_entryDate->date();
    e.customerName = m_customerName->text();
    e.mobileNo1 = m_mobile1->text();
    e.mobileNo2 = m_mobile2->text();
    e.payMode = m_paymode->selectedText();
    e.address = m_address->toPlainText();
    e.place = m_place->text();
    e.remarks = m_remarks->text();
    e.idProof = m_idProof->slot();
    e.rows = readRows();
    return e;
}

// Each activation reads today's figures again, since other windows may have recorded hand-overs or
// returns.
bool OrderWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Fill_Todays_Accounts();
    return EntryWindow::event(event);
}

// The report scratch table is emptied only when the base window accepted the close.
void OrderWindow::closeEvent(QCloseEvent* event) {
    EntryWindow::closeEvent(event);
    if (event->isAccepted()) m_service.emptyReportScratch();
}

// m_offered is cleared as well, so the next customer look-up may fill the name, address and place
// again.
void OrderWindow::ClearEntry() {
    Busy busy(m_busy);
    m_id = 0;
    m_shownRow = 0;
    m_number->clear();
    m_entryDate->setDate(m_ctx.clock.today());
    m_paymode->setSelectedIndex(-1);
    for (QLineEdit* box : {m_customerName, m_mobile1, m_mobile2, m_place, m_remarks}) box->clear();
    m_address->clear();
    m_addressKeys.reset();
    m_idProof->reset();
    m_history->clear();
    m_historyKey.clear();
    for (QString& offered : m_offered) offered.clear();
    m_rows->setRows({});
    for (QLabel* label : m_totals) label->clear();
    m_print->setEnabled(false);
}

// Enabling or disabling the list leaves no shown order, so Print is disabled in both cases.
void OrderWindow::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
    // Both states start without a shown order to print.
    m_print->setEnabled(false);
}

// Boxes become read-only rather than disabled; the grid follows the editing state through
// applyGridLocks.
void OrderWindow::setDetailsEnabled(bool enabled) {
    // While viewing, the values stay in plain, readable text.
    for (QLineEdit* box : {m_customerName, m_mobile1, m_mobile2, m_place, m_remarks})
        box->setReadOnly(!enabled);
    m_address->setReadOnly(!enabled);
    m_idProof->setEditable(enabled);
    applyGridLocks();
}

// ------------------------------------------------------------ the buttons

void OrderWindow::startNewEntry() {
    // The service supplies the number, date, paymode and one empty row; the other fields keep
    // whatever ClearEntry left.
    Busy busy(m_busy);
    const OrderEntry entry = m_service.newEntry(m_ctx.clock.today());
    m_id = entry.id;
    m_number->setText(amount(entry.id));
    m_entryDate->setDate(entry.entryDate);
    m_paymode->setSelectedIndex(m_paymode->findText(entry.payMode));
    for (int r = 0; r < entry.rows.size(); ++r) Add_Row_Details(r + 1, entry.rows[r]);
    applyGridLocks();
}

// When the order has been deleted meanwhile, the window goes back to an empty viewing state with a
// refreshed list. Otherwise an empty row is added at the end for a new item.
void OrderWindow::startEditEntry() {
    // Read again: a hand-over may have been recorded since the order was shown.
    const int listRow = m_shownRow;
    const std::optional<OrderEntry> entry = m_service.FillFields(m_id);
    if (!entry) {
        ClearEntry();
        SetViewingState();
        Fill_List();
        return;
    }
    showEntry(*entry);
    m_shownRow = listRow;
    const int last = m_grid->rowCount();
    if (last == 0 || !m_grid->text(Code, last).trimmed().isEmpty()) {
        Busy busy(m_busy);
        Add_Row_Details(last + 1, OrderItemRow{});
    }
}

void OrderWindow::focusFirstField() {
    // While viewing, or when there are no rows, the focus goes to the search list.
    if (!isEditing() || m_grid->rowCount() == 0) {
        focusList();
        return;
    }
    goToCell(Code, m_grid->rowCount(), true);
}

void OrderWindow::focusList() {
    m_list->grid()->setFocus();
}

// Grid failures go to the named cell, or to the grid when the cell is out of range. A field name
// not matched below falls back to the customer name.
void OrderWindow::focusCheckFailure(const CheckFailure& failure) {
    // An entry gone meanwhile has left nothing to correct.
    if (!isEditing()) {
        focusList();
        return;
    }
    if (failure.field == order_fields::Grid) {
        if (failure.row >= 1 && failure.row <= m_grid->rowCount() && failure.column >= 1) {
            goToCell(failure.column, failure.row, failure.column == Code);
        } else {
            m_grid->setFocus();
        }
        return;
    }
    QWidget* target = m_customerName;
    if (failure.field == order_fields::MobileNo1) {
        target = m_mobile1;
    } else if (failure.field == order_fields::MobileNo2) {
        target = m_mobile2;
    } else if (failure.field == order_fields::Paymode) {
        target = m_paymode;
    } else if (failure.field == order_fields::EntryDate) {
        target = m_entryDate;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void OrderWindow::afterUnloadRefused() {
    cmdNewSave()->setFocus();
}

// Totals are brought up to date before the check. The service trims the entry's texts, and they
// are written back whether the check passes or fails.
CheckResult OrderWindow::ValidateEntry() {
    RecomputeTotals();
    OrderEntry entry = readEntry();
    const CheckResult result = m_service.ValidateEntry(entry, IsNewEntry());
    // The trimmed texts go back into the boxes whatever the outcome.
    m_customerName->setText(entry.customerName);
    m_mobile1->setText(entry.mobileNo1);
    m_mobile2->setText(entry.mobileNo2);
    m_place->setText(entry.place);
    m_remarks->setText(entry.remarks);
    // The address is set only when it changed, which avoids a needless textChanged and a cursor
    // jump.
    if (m_address->toPlainText() != entry.address) m_address->setPlainText(entry.address);
    return result;
}

// A refusal is shown to the operator. On success the entry carries the number that the service
// stored, and the list and today's figures are refreshed.
bool OrderWindow::saveEntry() {
    OrderEntry entry = readEntry();
    const SaveResult saved = m_service.SaveFields(entry, IsNewEntry());
    if (saved.isRefused()) showRefusal(saved.refusal);
    if (!saved) return false;
    listSaved(entry.entryDate, entry.customerName, entry.mobileNo1);
    Fill_Todays_Accounts();
    return true;
}

// After a delete, the list and today's figures are read again, since the order's rent no longer
// counts.
bool OrderWindow::deleteEntry() {
    const SaveResult deleted = m_service.deleteOrder(m_id);
    if (deleted.isRefused()) showRefusal(deleted.refusal);
    if (!deleted) return false;
    Fill_List();
    Fill_Todays_Accounts();
    return true;
}

// The number is reduced by mobileKey, so finishing the same number twice looks it up once. An
// empty key clears the panel.
void OrderWindow::lookUpCustomer() {
    if (!isEditing()) return;
    const QString key = mobileKey(m_mobile1->text());
    // Enter and then the focus leaving both finish the edit: one look-up.
    if (key == m_historyKey) return;
    m_historyKey = key;
    if (key.isEmpty()) {
        m_history->clear();
        return;
    }
    const CustomerHistory history = customerHistory(m_ctx, m_mobile1->text());
    m_history->showHistory(history);
    if (!history.known()) return;
    // Into a box still empty or holding the last offer, never over what was typed.
    const auto mayOffer = [](const QString& shown, const QString& offered) {
        return shown.trimmed().isEmpty() || shown == offered;
    };
    if (mayOffer(m_customerName->text(), m_offered[0])) {
        m_customerName->setText(history.customerName);
        m_offered[0] = m_customerName->text();
    }
    if (mayOffer(m_address->toPlainText(), m_offered[1])) {
        m_address->setPlainText(history.address);
        m_offered[1] = m_address->toPlainText();
    }
    if (mayOffer(m_place->text(), m_offered[2])) {
        m_place->setText(history.place);
        m_offered[2] = m_place->text();
    }
}

// Prints only a saved order that is being viewed, and only when a print function was given. The
// button is disabled while printing so it cannot be pressed twice.
void OrderWindow::print() {
    if (m_id <= 0 || isEditing() || !m_printBill) return;
    m_print->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printBill(m_id);
    QApplication::restoreOverrideCursor();
    m_print->setEnabled(true);
}

}  // namespace kestrano
