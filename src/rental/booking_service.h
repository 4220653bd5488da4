#pragma once

#include "core/check_result.h"
#include "rental/order_service.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace kestrano {

struct Context;

// One row of the Booking or Return search list.
struct BookingListRow {
    qint64 id = 0;  // the entry's number
    qint64 orderId = 0;
    QDate entryDate;
    QString customerName;
    QString mobileNo1;
};

// One item of an order as the Booking and Return grid holds it.
struct BookingItemRow {
    bool selected = false;  // ticked: part of this Booking or Return
    qint64 itemId = 0;
    QString itemCode;
    QDate bookingDate;
    QDate returnDate;
    qint64 rent = 0;
    qint64 discount = 0;
    qint64 received = 0;
    qint64 balance = 0;  // the order's rent balance of the item
    qint64 deposit = 0;  // typed at a Booking; shown at a Return
    qint64 charges = 0;  // typed at a Return
    qint64 refund = 0;   // a Return's: deposit - balance - charges
    QString measurement;
    // Booking mode: the item this Booking handed over has come back since; the
    // row stays as it is.
    bool returned = false;
};

// The customer of the order, as the window shows it.
struct OrderCustomer {
    QString name;
    QString mobileNo1;
    QString mobileNo2;
    QString address;
    QString place;
    int carriedFromYear = 0;  // the year the order was taken in, when carried into this one
};

// A Booking (hand-over) or Return as the window shows and saves it.
struct BookingEntry {
    qint64 id = 0;  // the entry's number; for a new entry the number shown at New
    qint64 orderId = 0;
    QDate entryDate;
    QString payMode;
    QString person;  // Delivery To / Return By
    OrderCustomer customer;
    QVector<BookingItemRow> rows;
};

// The seven totals under the grid: over the ticked rows.
struct BookingTotals {
    bool any = false;  // false: no row is ticked and the totals stay empty
    qint64 rent = 0;
    qint64 discount = 0;
    qint64 received = 0;
    qint64 balance = 0;
    qint64 deposit = 0;
    qint64 charges = 0;
    qint64 refund = 0;
};
BookingTotals RecomputeTotals(const QVector<BookingItemRow>& rows);

// The refund of a returned item: the deposit less the rent still due and the
// charges; it may be negative.
inline qint64 refundOf(const BookingItemRow& row) {
    return row.deposit - row.balance - row.charges;
}

// Columns of the Booking and Return grid, counted from 1.
namespace booking_columns {
constexpr int Select = 1;
constexpr int ItemID = 2;
constexpr int Code = 3;
constexpr int Pic = 4;
constexpr int BookingDate = 5;
constexpr int ReturnDate = 6;
constexpr int Rent = 7;
constexpr int Discount = 8;
constexpr int Received = 9;
constexpr int Balance = 10;
constexpr int Deposit = 11;
constexpr int Charges = 12;
constexpr int Refund = 13;
constexpr int Measurement = 14;
constexpr int Count = 14;
}  // namespace booking_columns

// Fields a failed check puts the focus into; a grid cell is named by row and column.
namespace booking_fields {
inline const QString OrderNo = QStringLiteral("txtOrderNo");
inline const QString EntryDate = QStringLiteral("dtpEntryDate");
inline const QString Grid = QStringLiteral("sprDress");
}  // namespace booking_fields

// The items an order has pending for a new entry.
struct PendingOrder {
    CheckResult refusal;  // "No Pending Booking." / "No Pending Return."
    OrderCustomer customer;
    QVector<BookingItemRow> rows;  // unticked
};

// What the Booking and Return windows do. The form name ("Dress Booking" or
// "Dress Return") sets the mode, the header table and the label of the
// reports of failures.
class BookingService {
  public:
    static inline const QString kBookingForm = QStringLiteral("Dress Booking");
    static inline const QString kReturnForm = QStringLiteral("Dress Return");

    BookingService(Context& ctx, QString formName);

    const QString& formName() const { return m_formName; }
    bool isReturnMode() const { return m_returnMode; }
    QString tableName() const;  // Dress_Booking or Dress_Return

    // Entries from `from` to `to` (an invalid date: no limit) of orders whose
    // number is the text's leading number, or whose customer name, mobile
    // numbers or place begin with the trimmed text; by entry date and number.
    QVector<BookingListRow> Fill_List(const QDate& from, const QDate& to,
                                      const QString& searchText) const;

    // A saved entry with its customer and its own rows, ticked.
    std::optional<BookingEntry> FillFields(qint64 entryId) const;

    // An order's items pending for this mode (not handed over, not cancelled;
    // or handed over and not back), for a new entry.
    PendingOrder FillOrder(qint64 orderId) const;
    // The order's pending items, unticked, to go below an edited entry's rows.
    QVector<BookingItemRow> FillBooking_Details(qint64 orderId) const;

    qint64 nextEntryNumber() const;  // 0 after a reported failure
    // A new entry: today's date, paymode "UPI", the next number.
    BookingEntry newEntry(const QDate& entryDate) const;

    // The checks of Save, in their order. Also checks the entry against what
    // the data file holds now: the entry and its order still exist, every
    // ticked row is still pending (Booking: not cancelled, not handed over by
    // another entry, its item not out with another customer; Return: still
    // out, with the deposit and balance the window shows), the entry's rows in
    // the file are those the window shows, and an own Return row unticked has
    // not gone out again since.
    CheckResult ValidateEntry(const BookingEntry& entry, bool isNew) const;
    QString saveQuestion() const;  // "Save Dress Booking Details?"

    // Writes the entry in one transaction, after every check of ValidateEntry
    // has passed again under the write lock: the header (a new entry takes a
    // number never given before, stored back into the entry), then what this
    // entry did before is undone and the ticked rows are written, the items'
    // status kept in step, then the header's totals from the stored rows and
    // the earnings. A Booking's items that have come back are left as they
    // are. Refunds come from the stored deposit and balance. Each row update
    // must touch its row, or nothing is saved.
    SaveResult SaveFields(BookingEntry& entry, bool isNew);

    // After a refusal of SaveFields: the entry as the data file holds it now
    // (a new entry: the order's pending items), with the ticks, deposits and
    // charges the operator typed for rows that are still there. Nothing when
    // the entry is gone.
    std::optional<BookingEntry> reread(const BookingEntry& typed, bool isNew) const;

    // Refusal before the delete questions: a Booking of an order any item of
    // which has come back; a Return one of whose items has gone out again
    // since.
    CheckResult checkDelete(qint64 entryId, qint64 orderId) const;
    QString deleteQuestion() const;  // "Delete Booking?" in both modes
    // Deletes the entry and gives its items back their previous state, in one
    // transaction, after the refusals of checkDelete are checked again under
    // the write lock.
    SaveResult deleteEntry(qint64 entryId, qint64 orderId);

  private:
    // The checks against the data file; throws DbError.
    CheckResult checkAgainstFile(const BookingEntry& entry, bool isNew) const;
    // The first hand-over of the item after the given one, which keeps a
    // return of the earlier one from being undone; throws DbError.
    CheckResult newerHandOver(qint64 itemId, qint64 bookingId, const QString& code) const;
    CheckResult returnUndoRefusal(qint64 returnId) const;

    BookingItemRow rowOf(const QVector<QVariant>& record, bool selected, bool returned) const;
    QVector<BookingItemRow> readRows(const QString& sql, const QVariantList& values,
                                     const std::function<bool(const QVector<QVariant>&)>& ticked,
                                     const QString& procedure) const;

    Context& m_ctx;
    QString m_formName;
    bool m_returnMode;
};

}  // namespace kestrano
