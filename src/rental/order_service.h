#pragma once

#include "core/check_result.h"
#include "masters/photo_store.h"
#include "store/database.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;

// The paymodes of the entry windows, in their order.
QStringList LoadPaymodes(bool includeAll = false);

// Every item of the profile, dresses and jewellery, read once when the order
// window opens: what a typed or picked code stands for, and the codes offered
// in the code cells.
class ItemCatalogue {
  public:
    // Reports a failure under the window's label ("LoadItemCodes") and is then empty.
    static ItemCatalogue load(Context& ctx, const QString& label = QStringLiteral("Dress Order"));

    // The Master rows (ID, Code, Type, Name, IsPhoto_1, ...), for the photo cells.
    const RecordSet& records() const { return m_records; }
    // The item ID of the first item with the code; 0 when there is none.
    qint64 idOfCode(qint64 code) const { return m_idByCode.value(code, 0); }
    // The codes in ascending order, joined by tab characters (a code cell's list).
    const QString& codeList() const { return m_codeList; }

  private:
    RecordSet m_records;
    QHash<qint64, qint64> m_idByCode;
    QString m_codeList;
};

// Empties the reports' scratch table, as the entry windows do when they close.
// A read-only file is left alone; a failure is reported under the window's label.
void emptyReportScratch(Context& ctx, const QString& label);

// One row of the order search list.
struct OrderListRow {
    qint64 id = 0;
    QDate entryDate;
    QString customerName;
    QString mobileNo1;
};

// One item row of an order, as the grid holds it.
struct OrderItemRow {
    qint64 itemId = 0;  // Master.ID; 0 when the row holds no item
    QString itemCode;   // the code as shown
    QDate bookingDate;  // invalid when the cell holds no date
    QDate returnDate;
    qint64 rent = 0;
    qint64 discount = 0;
    qint64 received = 0;
    QString measurement;
    qint64 bookingId = 0;    // the hand-over that took the row; 1 or more: handed over
    bool cancelled = false;  // stored as cancelled, or ticked in the Cancel cell

    qint64 balance() const { return rent - discount - received; }
    bool handedOver() const { return bookingId >= 1; }
};

// A phone number as the shop takes it: 10 to 15 digits, with spaces between
// them and a leading + allowed, nothing else.
bool isMobileNumber(const QString& text);

// The four totals under the grid: over the rows that hold an item, cancelled
// rows included.
struct OrderTotals {
    qint64 rent = 0;
    qint64 discount = 0;
    qint64 received = 0;
    qint64 balance = 0;
};
OrderTotals RecomputeTotals(const QVector<OrderItemRow>& rows);

// An order as the window shows and saves it.
struct OrderEntry {
    qint64 id = 0;  // the order number; for a new order the number shown at New
    QDate entryDate;
    QString customerName;
    QString mobileNo1;
    QString mobileNo2;
    QString payMode;  // empty when none is selected
    QString address;
    QString place;
    QString remarks;
    PhotoSlot idProof;
    QVector<OrderItemRow> rows;  // in grid order
    int carriedFromYear = 0;     // the year it was taken in, when carried into this one
};

// The three figures of the day under the order window's totals.
struct TodaysAccounts {
    bool any = false;  // false: nothing happened today, the labels stay empty
    qint64 rentReceived = 0;
    qint64 depositCollected = 0;
    qint64 refund = 0;
};

// Names of the fields a failed check puts the focus into; a grid cell is
// named by its row and column instead.
namespace order_fields {
inline const QString CustomerName = QStringLiteral("txtCustomerName");
inline const QString MobileNo1 = QStringLiteral("txtMobileNo_1");
inline const QString MobileNo2 = QStringLiteral("txtMobileNo_2");
inline const QString Paymode = QStringLiteral("cboPaymode");
inline const QString EntryDate = QStringLiteral("dtpEntryDate");
inline const QString Grid = QStringLiteral("sprDress");
}  // namespace order_fields

// Columns of the order grid, counted from 1.
namespace order_columns {
constexpr int ItemID = 1;
constexpr int Code = 2;
constexpr int Pic = 3;
constexpr int BookingDate = 4;
constexpr int ReturnDate = 5;
constexpr int Rent = 6;
constexpr int Discount = 7;
constexpr int Received = 8;
constexpr int Balance = 9;
constexpr int Measurement = 10;
constexpr int Remove = 11;
constexpr int Cancel = 12;
constexpr int Count = 12;
}  // namespace order_columns

// What the order window does with orders. Failures are reported under
// "Dress Order" with the procedure's name and statement.
class OrderService {
  public:
    static inline const QString kFormName = QStringLiteral("Dress Order");
    static constexpr int kMaxBookingDays = 200;  // from the order date to a booking
    static constexpr int kMaxReturnDays = 7;     // from a booking to its return

    explicit OrderService(Context& ctx);

    // Orders entered from `from` to `to` (an invalid date: no limit), whose
    // number is the search text's leading number or whose customer name, mobile
    // numbers or place begin with the trimmed text (matched literally), by
    // entry date and number.
    QVector<OrderListRow> Fill_List(const QDate& from, const QDate& to,
                                    const QString& searchText) const;

    // The order with its item rows in line order; nothing when there is none
    // or after a reported failure.
    std::optional<OrderEntry> FillFields(qint64 orderId) const;

    // The number a new order will take (the greatest plus one); 0 after a
    // reported failure.
    qint64 nextOrderNumber() const;
    // A new order: today's date, paymode "UPI", the next number, one empty row.
    OrderEntry newEntry(const QDate& orderDate) const;

    // The checks of Save, in their order, with the availability of every row.
    // Trims the texts in the entry as the window shows them afterwards. The
    // focus of a failure is a field (order_fields) or a grid cell. Also checks
    // the entry against what the data file holds now: the order still exists,
    // every item still exists, and each row is handed over or cancelled in the
    // file exactly when the window shows it so. The mobile numbers must be
    // numbers; once an item is handed over the Order Date and Paymode stay.
    CheckResult ValidateEntry(OrderEntry& entry, bool isNew) const;
    QString saveQuestion() const;  // "Save Dress Order Details?"

    // Writes the order in one transaction, after every check of ValidateEntry
    // has passed again under the write lock: the header (a new order takes a
    // number never given before, stored back into the entry), its rows, the
    // header's totals summed from the stored rows, and the earnings. Rows
    // handed over stay as they are stored; the others are written again,
    // numbered from 1. The identity-proof picture is stored after the commit;
    // its failure is reported and the order stays saved. Nothing is written
    // unless the result is saved.
    SaveResult SaveFields(OrderEntry& entry, bool isNew);

    // After a refusal of SaveFields: the order as the data file holds it now
    // with what the operator typed that still applies (the header, and every
    // row not handed over or cancelled meanwhile). A new order comes back as
    // typed. Nothing when the order is gone.
    std::optional<OrderEntry> reread(const OrderEntry& typed, bool isNew) const;

    // Refusal before the delete questions: an item of the order handed over.
    CheckResult checkDelete(qint64 orderId) const;
    QString deleteQuestion() const;  // "Delete Booking?"
    // Deletes the order and its rows in one transaction, after checking again
    // under the write lock that none of its items is handed over; the
    // identity-proof file stays.
    SaveResult deleteOrder(qint64 orderId);

    // Rent received on orders entered that day, deposits collected at that
    // day's hand-overs, deposits refunded at that day's returns.
    TodaysAccounts Fill_Todays_Accounts(const QDate& day) const;

    void emptyReportScratch() { kestrano::emptyReportScratch(m_ctx, kFormName); }

  private:
    // What the data file holds of an order being saved: whether it exists,
    // its rows' hand-over and cancel state by item, and which of the entry's
    // items still exist. Throws DbError.
    struct StoredRow {
        qint64 bookingId = 0;
        bool cancelled = false;
        qint64 rent = 0;
        qint64 discount = 0;
        qint64 received = 0;
    };
    struct StoredOrder {
        bool exists = false;
        int carriedFromYear = 0;
        QDate entryDate;
        QString payMode;
        QHash<qint64, StoredRow> rows;
        QSet<qint64> items;

        bool anyHandedOver() const {
            for (const StoredRow& r : rows)
                if (r.bookingId >= 1) return true;
            return false;
        }
    };
    StoredOrder readStoredOrder(const OrderEntry& entry, bool isNew) const;
    // A row of an order carried in from an earlier year: no new item, and
    // its rent figures as they came.
    static CheckResult carriedRowKept(const OrderItemRow& row, int r, const StoredRow* held,
                                      int carriedFromYear);

    Context& m_ctx;
};

}  // namespace kestrano
