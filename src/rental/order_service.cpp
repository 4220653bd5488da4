/*
 * Reads, checks, saves and deletes rental orders and their item rows in the current year's data
 * file, and supplies the order list, the item code catalogue and a day's takings. ValidateEntry
 * trims and checks a typed entry against what readStoredOrder finds in the file now, refusing any
 * change to rows handed over, cancelled or carried from another year meanwhile. SaveFields runs
 * those checks again inside its transaction, rewrites the header and the rows not handed over,
 * then recomputes totals and earnings. After a refusal, reread merges the typed entry with the
 * stored one. Database errors go to the context's ErrorReport and end as empty results, nullopt or
 * failed results.
 */
#include "rental/order_service.h"

#include "core/context.h"
#include "core/years.h"
#include "rental/availability.h"
#include "rental/cleaning_days.h"
#include "rental/earnings.h"
#include "store/helpers.h"
#include "store/new_ids.h"

#include <QSet>

#include <cmath>

namespace kestrano {

namespace {

// Error code thrown with a DbError whenever an UPDATE meant for a known row touches none, so that
// case is reported as a database error.
constexpr int kNoCurrentRecord = 3021;
const QString kHandedOverRefusal =
    QStringLiteral("Booking already Passed to Delivery, So NO DELETE.");

// Stored values may carry a time after the date; only the first ten characters are parsed as an
// ISO date. Anything else gives an invalid QDate.
QDate dateOf(const QVariant& stored) {
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

// An invalid date is written as SQL NULL rather than as an invalid QVariant date.
QVariant dateOrNull(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant();
}

// Points the failure at one grid cell: r counts rows from 1, column is one of order_columns.
CheckResult cellFailure(const QString& message, int row, int column) {
    return CheckFailure{message, order_fields::Grid, row, column};
}

// The row no longer is what the window shows.
CheckResult changedRow(const QString& message, int row, int column) {
    return CheckFailure{message, order_fields::Grid, row, column, true};
}

// A code " 1234 " in row 3 gives "Dress/Jewellery Code 1234 in Row 3".
QString codeInRow(const OrderItemRow& row, int r) {
    return QStringLiteral("Dress/Jewellery Code ") + row.itemCode.trimmed() +
           QStringLiteral(" in Row ") + QString::number(r);
}

const QString kOrderReadAgain = QStringLiteral(" The order has been read again.");
const QString kMobileRule =
    QStringLiteral("should have 10 to 15 digits (spaces and a leading + may be typed).");
const QString kDayAndPaymodeKept = QStringLiteral(
    "The Order Date and Paymode stay as they are once an item of the order has been handed "
    "over.");

}  // namespace

// ValidateEntry accepts only a paymode found in the list this returns when called without an
// argument; includeAll puts "[All]" first.
QStringList LoadPaymodes(bool includeAll) {
    QStringList modes{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};
    if (includeAll) modes.prepend(QStringLiteral("[All]"));
    return modes;
}

// Reads every Dress and Jewellery master row of the current profile, ordered by Code then ID. Each
// code is mapped to the first ID seen for it, which is the lowest ID of that code. On a database
// error the error is reported and an empty catalogue is returned.
ItemCatalogue ItemCatalogue::load(Context& ctx, const QString& label) {
    ItemCatalogue catalogue;
    const QString sql = QStringLiteral(
        "SELECT * FROM Master WHERE YourProfileID = ? AND (Type = 'Dress' OR Type = 'Jewellery')"
        " ORDER BY Code, ID");
    try {
        catalogue.m_records = ctx.yearDb().query(sql, {ctx.CurrentProfileID});
    } catch (const DbError& e) {
        ctx.ErrorReport(label, QStringLiteral("LoadItemCodes"), e, sql);
        return catalogue;
    }
    const int idColumn = catalogue.m_records.fieldIndex(QStringLiteral("ID"));
    const int codeColumn = catalogue.m_records.fieldIndex(QStringLiteral("Code"));
    QStringList codes;
    for (int r = 0; r < catalogue.m_records.recordCount(); ++r) {
        const QVariant code = catalogue.m_records.value(r, codeColumn);
        // A row with a NULL code has no code to map and is skipped.
        if (!code.isValid()) continue;
        const qint64 number = code.toLongLong();
        if (catalogue.m_idByCode.contains(number)) continue;  // the first item of a code
        catalogue.m_idByCode.insert(number, catalogue.m_records.value(r, idColumn).toLongLong());
        codes << QString::number(number);
    }
    // The code list holds each distinct code once, tab-separated, in the query's ascending order.
    catalogue.m_codeList = codes.join(QLatin1Char('\t'));
    return catalogue;
}

// Clears the Report_Common table. It does nothing when the year's file is open read-only, and an
// error is reported under Form_Unload.
void emptyReportScratch(Context& ctx, const QString& label) {
    const QString sql = QStringLiteral("DELETE FROM Report_Common");
    try {
        Database& db = ctx.yearDb();
        if (!db.isReadOnly()) db.exec(sql);
    } catch (const DbError& e) {
        ctx.ErrorReport(label, QStringLiteral("Form_Unload"), e, sql);
    }
}

// Counts ASCII digits after trimming. Spaces may appear anywhere and '+' only as the first
// character; any other character fails at once. "+1 234 567 8901" has 11 digits and passes,
// "98-765" fails on the dash, and nine digits fail the count.
bool isMobileNumber(const QString& text) {
    const QString t = text.trimmed();
    int digits = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // isDigit alone would accept digits of other scripts; the code-point limit keeps only 0 to
        // 9.
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
        } else if (c != QLatin1Char(' ') && !(c == QLatin1Char('+') && i == 0)) {
            return false;
        }
    }
    return digits >= 10 && digits <= 15;
}

// Rows without an item, such as the blank last line of the grid, add nothing to any total.
OrderTotals RecomputeTotals(const QVector<OrderItemRow>& rows) {
    OrderTotals t;
    for (const OrderItemRow& row : rows) {
        if (row.itemId <= 0) continue;
        t.rent += row.rent;
        t.discount += row.discount;
        t.received += row.received;
        t.balance += row.balance();
    }
    return t;
}

OrderService::OrderService(Context& ctx) : m_ctx(ctx) {}

// An invalid from or to date leaves that bound off. A search text matches the order number taken
// from its start, a word start of the customer name, or the start of either mobile number or the
// place.
QVector<OrderListRow> OrderService::Fill_List(const QDate& from, const QDate& to,
                                              const QString& searchText) const {
    QString sql = QStringLiteral(
        "SELECT ID, EntryDate, CustomerName, MobileNo_1 FROM Dress_Order WHERE YourProfileID = ?");
    QVariantList values{m_ctx.CurrentProfileID};
    if (from.isValid()) {
        sql += QStringLiteral(" AND EntryDate >= ?");
        values << from;
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND EntryDate <= ?");
        values << to;
    }
    const QString text = searchText.trimmed();
    if (!text.isEmpty()) {
        // A text without a leading number looks for order 0, which is none.
        const double number = leadingNumber(text);
        const QString prefix = likeStartsWith(text);
        // The values must follow the order of the ? marks: the ID comes first, then whatever
        // likeWordStart appends for the name, then the three prefixes.
        values << number;
        sql += QStringLiteral(" AND (ID = ? OR ") +
               likeWordStart(QStringLiteral("CustomerName"), text, values) +
               QStringLiteral(
                   " OR MobileNo_1 LIKE ? ESCAPE '\\' OR MobileNo_2 LIKE ? ESCAPE '\\'"
                   " OR Place LIKE ? ESCAPE '\\')");
        values << prefix << prefix << prefix;
    }
    sql += QStringLiteral(" ORDER BY EntryDate, ID");
    QVector<OrderListRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& r) {
            rows.append(OrderListRow{r.at(0).toLongLong(), dateOf(r.at(1)), r.at(2).toString(),
                                     r.at(3).toString()});
            return true;
        });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, QStringLiteral("Fill_List"), e, sql);
        // After an error the caller gets an empty list, not the rows read before the failure.
        rows.clear();
    }
    return rows;
}

// Reads the header, then the item rows in SlNo order. It returns nullopt when the order does not
// exist or a read fails. `procedure` and `sql` follow the step being run, so an error is reported
// under the right name and statement.
std::optional<OrderEntry> OrderService::FillFields(qint64 orderId) const {
    QString sql = QStringLiteral("SELECT * FROM Dress_Order WHERE ID = ?");
    QString procedure = QStringLiteral("FillFields");
    try {
        const RecordSet rs = m_ctx.yearDb().query(sql, {orderId});
        if (rs.isEmpty()) return std::nullopt;
        auto text = [&](const char* name) {
            return FieldValueOrDefault(rs.field(0, QLatin1String(name))).toString();
        };
        OrderEntry e;
        e.id = FieldValueOrDefault(rs.field(0, QStringLiteral("ID"))).toLongLong();
        e.entryDate = dateOf(rs.value(0, QStringLiteral("EntryDate")));
        e.customerName = text("CustomerName");
        e.mobileNo1 = text("MobileNo_1");
        e.mobileNo2 = text("MobileNo_2");
        e.payMode = text("PayMode");
        e.address = text("Address");
        e.place = text("Place");
        e.remarks = text("Remarks");
        e.carriedFromYear =
            FieldValueOrDefault(rs.field(0, QStringLiteral("CarriedFromYear"))).toInt();
        // The ID proof is set from the stored IsPhoto flag and the photo path of this order's
        // number.
        e.idProof.loadStored(
            FieldValueOrDefault(rs.field(0, QStringLiteral("IsPhoto"))).toLongLong() != 0,
            idPhotoPath(m_ctx, e.id));

        procedure = QStringLiteral("FillFields_Details");
        sql = QStringLiteral(
            "SELECT S.DressID, M.Code, S.Measurments, S.Booking_Date, S.Return_Date,"
            " S.Rent_Demand, S.Rent_Discount, S.Rent_Received, S.BookingID, S.IsCancelled"
            " FROM Dress_OBR_Details S LEFT OUTER JOIN Master M ON S.DressID = M.ID"
            " WHERE S.ParentID = ? ORDER BY S.SlNo");
        m_ctx.yearDb().forEachRow(sql, {orderId}, [&](const QVector<QVariant>& r) {
            OrderItemRow row;
            row.itemId = r.at(0).toLongLong();
            // With the LEFT JOIN, a row whose item is gone from Master has a NULL code; the row is
            // kept with an empty code.
            row.itemCode = r.at(1).isValid() ? QString::number(r.at(1).toLongLong()) : QString();
            row.measurement = r.at(2).toString();
            row.bookingDate = dateOf(r.at(3));
            row.returnDate = dateOf(r.at(4));
            row.rent = r.at(5).toLongLong();
            row.discount = r.at(6).toLongLong();
            row.received = r.at(7).toLongLong();
            row.bookingId = r.at(8).toLongLong();
            row.cancelled = r.at(9).toLongLong() != 0;
            e.rows.append(row);
            return true;
        });
        return e;
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, procedure, e, sql);
        return std::nullopt;
    }
}

// SaveFields does not use this number: it takes one with takeNewId and writes that back into the
// entry. A read error is reported and gives 0.
qint64 OrderService::nextOrderNumber() const {
    try {
        return peekNewId(m_ctx.yearDb(), QStringLiteral("Dress_Order"));
    } catch (const DbError& e) {
        m_ctx.ErrorReport(QStringLiteral("basMain"), QStringLiteral("Get_New_ID"), e);
        return 0;
    }
}

// The new entry starts with UPI as paymode and one empty row, so the grid has a line to type the
// first code into.
OrderEntry OrderService::newEntry(const QDate& orderDate) const {
    OrderEntry e;
    e.id = nextOrderNumber();
    e.entryDate = orderDate;
    e.payMode = QStringLiteral("UPI");
    e.rows.append(OrderItemRow{});
    return e;
}

// The text fields are trimmed in place, so the caller's entry changes even when a check fails.
// Header checks run first, then the stored state is read, then each row is checked from the top.
// The first failure is returned, and nullopt means every check passed.
CheckResult OrderService::ValidateEntry(OrderEntry& entry, bool isNew) const {
    entry.customerName = entry.customerName.trimmed();
    entry.mobileNo1 = entry.mobileNo1.trimmed();
    entry.mobileNo2 = entry.mobileNo2.trimmed();
    entry.place = entry.place.trimmed();
    entry.remarks = entry.remarks.trimmed();
    // Line breaks at the end of the address go first, then surrounding spaces.
    entry.address = TrimTrailingBreaks(entry.address).trimmed();

    if (entry.customerName.isEmpty()) {
        return CheckFailure{QStringLiteral("Customer Name should not be Empty."),
                            order_fields::CustomerName};
    }
    if (entry.mobileNo1.isEmpty()) {
        return CheckFailure{QStringLiteral("Mobile No-1 should not be Empty."),
                            order_fields::MobileNo1};
    }
    if (!isMobileNumber(entry.mobileNo1)) {
        return CheckFailure{QStringLiteral("Mobile No-1 ") + kMobileRule, order_fields::MobileNo1};
    }
    if (!entry.mobileNo2.isEmpty() && !isMobileNumber(entry.mobileNo2)) {
        return CheckFailure{QStringLiteral("Mobile No-2 ") + kMobileRule, order_fields::MobileNo2};
    }
    if (!LoadPaymodes().contains(entry.payMode)) {
        return CheckFailure{QStringLiteral("Select Paymode."), order_fields::Paymode};
    }
    // The date box may be emptied; an order without a date would drop out of
    // every list and every day's accounts.
    if (!entry.entryDate.isValid()) {
        return CheckFailure{QStringLiteral("Invalid Order Date."), order_fields::EntryDate};
    }
    if (entry.rows.isEmpty()) {
        return CheckFailure{QStringLiteral("Add any one Dress/Jewellery."), order_fields::Grid};
    }

    // What the data file holds now of the order and its items; the window's
    // copy may be older than another window's or program's save.
    StoredOrder stored;
    try {
        stored = readStoredOrder(entry, isNew);
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, QStringLiteral("ValidateEntry"), e, e.statement());
        // The empty message stands for an error already reported just above.
        return CheckFailure{QString(), order_fields::Grid};
    }
    // For a new order `exists` is never read, so it counts only when editing.
    if (!isNew && !stored.exists) {
        return CheckFailure{QStringLiteral("Order No. ") + QString::number(entry.id) +
                                QStringLiteral(" has been deleted meanwhile by another window or "
                                               "program."),
                            {},
                            0,
                            0,
                            true};
    }
    // The money of a hand-over is counted on the order's day and paymode; a
    // carried order's was counted in the year it was taken.
    if ((stored.anyHandedOver() || stored.carriedFromYear > 0) &&
        (entry.entryDate != stored.entryDate || entry.payMode != stored.payMode)) {
        // Changing either field is refused: for example, a new paymode alone on an order with one
        // row handed over.
        return CheckFailure{kDayAndPaymodeKept, order_fields::EntryDate, 0, 0, true};
    }

    using namespace order_columns;
    // r counts from 1 to match the grid's row numbers in the failures.
    const int last = int(entry.rows.size());
    int counted = 0;
    for (int r = 1; r <= last; ++r) {
        const OrderItemRow& row = entry.rows.at(r - 1);
        // A code typed that no item has: the row is not left out unseen.
        if (row.itemId < 1 && !row.itemCode.trimmed().isEmpty()) {
            return cellFailure(QStringLiteral("Invalid Dress Code."), r, Code);
        }
        // An empty row is allowed only as the last one: with row 1 empty and row 2 filled, the
        // check stops at row 1.
        if (row.itemId < 1) {
            if (r != last) {
                return cellFailure(
                    QStringLiteral("Enter Dress/Jewellery Code in Row - ") + QString::number(r), r,
                    Code);
            }
            continue;
        }
        // Only filled rows are counted; the check after the loop needs at least one.
        ++counted;
        // Stored rows are keyed by item, so a stored row is found by its item, not by its place in
        // the grid.
        const auto held = stored.rows.constFind(row.itemId);
        if (stored.carriedFromYear > 0) {
            if (const CheckResult kept =
                    carriedRowKept(row, r, held != stored.rows.cend() ? &*held : nullptr,
                                   stored.carriedFromYear)) {
                return kept;
            }
        }
        // The file's BookingID of 1 or more marks the row as handed over. The next three checks
        // catch a window copy that is older than the file, in either direction.
        const bool storedOut = held != stored.rows.cend() && held->bookingId >= 1;
        if (storedOut && !row.handedOver()) {
            return changedRow(codeInRow(row, r) +
                                  QStringLiteral(" has been handed over meanwhile (Booking No. ") +
                                  QString::number(held->bookingId) + QStringLiteral(").") +
                                  kOrderReadAgain,
                              r, Code);
        }
        if (row.handedOver() && !storedOut) {
            return changedRow(QStringLiteral("The hand-over of ") + codeInRow(row, r) +
                                  QStringLiteral(" has been undone meanwhile.") + kOrderReadAgain,
                              r, Code);
        }
        // A cancellation stored meanwhile cannot be undone from an older copy; a row cancelled
        // only in the window passes.
        if (held != stored.rows.cend() && held->cancelled && !row.cancelled) {
            return changedRow(codeInRow(row, r) + QStringLiteral(" has been cancelled meanwhile.") +
                                  kOrderReadAgain,
                              r, Code);
        }
        // A handed-over row stays as it is stored; any other needs its item.
        if (!row.handedOver() && !stored.items.contains(row.itemId)) {
            return changedRow(
                codeInRow(row, r) + QStringLiteral(" is no longer in the catalogue: it has been "
                                                   "deleted meanwhile. The item list has been read "
                                                   "again."),
                r, Code);
        }
        if (!row.bookingDate.isValid()) {
            return cellFailure(QStringLiteral("Invalid Booking Date."), r, BookingDate);
        }
        if (!row.returnDate.isValid()) {
            return cellFailure(QStringLiteral("Invalid Return Date."), r, ReturnDate);
        }
        // Both spans are in days: booking 3 days after the order gives 3, and a return on the
        // booking day gives 0, which is allowed.
        const qint64 toBooking = entry.entryDate.daysTo(row.bookingDate);
        const qint64 toReturn = row.bookingDate.daysTo(row.returnDate);
        if (toBooking < 0) {
            return cellFailure(QStringLiteral("Booking Date should be Above Order Date."), r,
                               BookingDate);
        }
        if (toReturn < 0) {
            return cellFailure(QStringLiteral("Return Date should be Above Booking Date."), r,
                               ReturnDate);
        }
        // Both limits are checked only after the order of the dates has passed, so the message
        // names the right limit.
        if (toBooking > kMaxBookingDays) {
            return cellFailure(QStringLiteral("Maximum Booking Days are ") +
                                   QString::number(kMaxBookingDays) + QStringLiteral(" Days."),
                               r, BookingDate);
        }
        if (toReturn > kMaxReturnDays) {
            return cellFailure(QStringLiteral("Maximum Return Days are ") +
                                   QString::number(kMaxReturnDays) + QStringLiteral(" Days."),
                               r, ReturnDate);
        }
        // A new order has no rows of its own yet: no order is left out.
        const Vacancy vacancy = Is_Booking_Date_Vacant(m_ctx, row.itemId, isNew ? 0 : entry.id,
                                                       row.bookingDate, row.returnDate);
        // The vacancy check's own message is shown at the booking date cell.
        if (!vacancy.vacant) return cellFailure(vacancy.message, r, BookingDate);
        if (row.balance() < 0) {
            return cellFailure(QStringLiteral("Invalid Rent Balance."), r, Received);
        }
        // Only later rows are searched, so each duplicate pair is reported once, at the later row:
        // the same item in rows 2 and 5 fails at row 5.
        for (int below = r + 1; below <= last; ++below) {
            if (entry.rows.at(below - 1).itemId == row.itemId) {
                return cellFailure(QStringLiteral("Duplicate Dress/Jewellery Code in Row ") +
                                       QString::number(below),
                                   below, Code);
            }
        }
    }
    // Since empty rows are refused anywhere but last and the list is not empty, this case is a
    // single empty row.
    if (counted == 0) {
        return cellFailure(QStringLiteral("Minimum One Dress/Jewellery should be Present."), 1,
                           Code);
    }
    return std::nullopt;
}

// Rows of an order carried from an earlier year must already be in the file, and their rent,
// discount and received must match it. The first differing column is the one reported.
CheckResult OrderService::carriedRowKept(const OrderItemRow& row, int r, const StoredRow* held,
                                         int carriedFromYear) {
    using namespace order_columns;
    const QString year = yearLabel(carriedFromYear);
    if (!held) {
        return cellFailure(QStringLiteral("This order was carried from %1: take %2 as a new order.")
                               .arg(year, codeInRow(row, r)),
                           r, Code);
    }
    const QString kept =
        QStringLiteral(
            "The rent of an order carried from %1 was counted there and stays as it "
            "is.")
            .arg(year);
    if (row.rent != held->rent) return cellFailure(kept, r, Rent);
    if (row.discount != held->discount) return cellFailure(kept, r, Discount);
    if (row.received != held->received) return cellFailure(kept, r, Received);
    return std::nullopt;
}

QString OrderService::saveQuestion() const {
    return QStringLiteral("Save ") + kFormName + QStringLiteral(" Details?");
}

// For an existing order it reads the header and the rows. Stored rows of one item are merged: the
// highest BookingID, any cancellation, and the money of the last row read. For all orders it then
// collects which of the entry's items still exist in Master as Dress or Jewellery of the profile.
// DbError is left to the caller.
OrderService::StoredOrder OrderService::readStoredOrder(const OrderEntry& entry, bool isNew) const {
    Database& db = m_ctx.yearDb();
    StoredOrder stored;
    if (!isNew) {
        const RecordSet header = db.query(
            QStringLiteral(
                "SELECT EntryDate, PayMode, CarriedFromYear FROM Dress_Order WHERE ID = ?"),
            {entry.id});
        stored.exists = !header.isEmpty();
        if (stored.exists) {
            stored.entryDate = dateOf(header.value(0, 0));
            stored.payMode = header.value(0, 1).toString();
            stored.carriedFromYear = header.value(0, 2).toInt();
        }
        db.forEachRow(QStringLiteral("SELECT DressID, BookingID, IsCancelled, Rent_Demand,"
                                     " Rent_Discount, Rent_Received FROM "
                                     "Dress_OBR_Details WHERE ParentID = ?"),
                      {entry.id}, [&](const QVector<QVariant>& r) {
                          // operator[] creates an empty StoredRow the first time an item is seen.
                          StoredRow& row = stored.rows[r.at(0).toLongLong()];
                          row.bookingId = qMax(row.bookingId, r.at(1).toLongLong());
                          row.cancelled = row.cancelled || r.at(2).toLongLong() != 0;
                          row.rent = r.at(3).toLongLong();
                          row.discount = r.at(4).toLongLong();
                          row.received = r.at(5).toLongLong();
                          return true;
                      });
    }
    // Each filled row adds one ? mark and its item ID after the profile value, matching the
    // query's order.
    QStringList marks;
    QVariantList values{m_ctx.CurrentProfileID};
    for (const OrderItemRow& row : entry.rows) {
        if (row.itemId < 1) continue;
        marks << QStringLiteral("?");
        values << row.itemId;
    }
    // When no row has an item the lookup is skipped, since IN () would have an empty list.
    if (!marks.isEmpty()) {
        db.forEachRow(QStringLiteral("SELECT ID FROM Master WHERE YourProfileID = ? AND"
                                     " (Type = 'Dress' OR Type = 'Jewellery') AND ID IN (") +
                          marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      values, [&](const QVector<QVariant>& r) {
                          stored.items.insert(r.at(0).toLongLong());
                          return true;
                      });
    }
    return stored;
}

// Only an admin may change a stored order; a new order may be saved by anyone. Checks, header,
// rows, totals and earnings run in one transaction, retried once on a conflict. The ID photo is
// saved only after the commit.
SaveResult OrderService::SaveFields(OrderEntry& entry, bool isNew) {
    if (!isNew && !m_ctx.CurrentUserIsAdmin) return SaveResult::failed();
    const QDate modified = m_ctx.clock.today();
    const qint64 profile = m_ctx.CurrentProfileID;
    QString sql;
    QString procedure = QStringLiteral("SaveFields");
    qint64 id = entry.id;
    // A save that lost to another counter's at the same instant (the
    // server's serialization failure or deadlock) is tried once more.
    for (int attempt = 1;; ++attempt) {
        try {
            // id is reset at each attempt, because a failed first attempt of a new order may
            // already have taken a number.
            id = entry.id;
            Database& db = m_ctx.yearDb();
            Transaction tx(db);
            // Under the write lock every check sees what the file holds now: another
            // window or program may have saved since the operator was asked.
            if (const CheckResult refusal = ValidateEntry(entry, isNew))
                throw SaveRefused(*refusal);
            // These totals feed only the INSERT; the header's totals are set again from the stored
            // rows further on.
            const OrderTotals totals = RecomputeTotals(entry.rows);
            if (isNew) {
                // sql holds a label while no statement runs, so an error in takeNewId is reported
                // under that name.
                sql = QStringLiteral("takeNewId(Dress_Order)");
                id = takeNewId(db, QStringLiteral("Dress_Order"));
                sql = QStringLiteral(
                    "INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, CustomerName,"
                    " MobileNo_1, MobileNo_2, Address, Place, PayMode, Total_Rent_Demand,"
                    " Total_Rent_Discount, Total_Rent_Received, Total_Rent_Balance, IsPhoto, "
                    "Remarks,"
                    " CreatedUserID, ModUserID, ModDate)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                // RefNo receives the order number as text.
                db.exec(sql, {profile, id, QString::number(id), entry.entryDate, entry.customerName,
                              entry.mobileNo1, entry.mobileNo2, entry.address, entry.place,
                              entry.payMode, totals.rent, totals.discount, totals.received,
                              totals.balance, entry.idProof.flagToSave() ? 1 : 0, entry.remarks,
                              m_ctx.CurrentUserID, m_ctx.CurrentUserID, modified});
            } else {
                sql = QStringLiteral(
                    "UPDATE Dress_Order SET EntryDate = ?, CustomerName = ?, MobileNo_1 = ?,"
                    " MobileNo_2 = ?, Address = ?, Place = ?, PayMode = ?, IsPhoto = ?, Remarks = "
                    "?,"
                    " ModUserID = ?, ModDate = ? WHERE ID = ?");
                const qint64 changed =
                    db.exec(sql, {entry.entryDate, entry.customerName, entry.mobileNo1,
                                  entry.mobileNo2, entry.address, entry.place, entry.payMode,
                                  entry.idProof.flagToSave() ? 1 : 0, entry.remarks,
                                  m_ctx.CurrentUserID, modified, id});
                // No row changed means the order vanished between the check and the update; this
                // becomes a reported database error.
                if (changed != 1)
                    throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }

            procedure = QStringLiteral("SaveFields_Details");
            // The checks above found the file's handed-over rows where the entry
            // has them; they stay as they are stored.
            sql = QStringLiteral(
                "DELETE FROM Dress_OBR_Details WHERE ParentID = ? AND (BookingID IS NULL OR "
                "BookingID < 1)");
            // Only rows not handed over are deleted; handed-over rows stay and are renumbered in
            // the loop below.
            db.exec(sql, {id});
            const QString insert = QStringLiteral(
                "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, SlNo,"
                " DressID, Measurments, Booking_Date, Return_Date, Rent_Demand, Rent_Discount,"
                " Rent_Received, Rent_Balance, IsCancelled, CleaningDays) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Rows of the item saved under more cleaning days than its type now
            // needs ask only these, so the server's check asks no more than ours.
            const QString fewerDays = QStringLiteral(
                "UPDATE Dress_OBR_Details SET CleaningDays = ? WHERE YourProfileID = ? AND "
                "DressID = ? AND CleaningDays > ?");
            // Every line is numbered in the order the window shows it, kept ones
            // too, so the lines keep their order on screen and on the bill.
            qint64 slNo = 0;
            // Rows new A, handed-over B and new C get SlNo 1, 2 and 3. A and C are inserted, and
            // B's stored line is updated to 2.
            for (const OrderItemRow& row : entry.rows) {
                if (row.itemId <= 0) continue;
                ++slNo;
                if (!row.handedOver()) {
                    const int cleaning = itemCleaningDays(m_ctx, row.itemId);
                    sql = fewerDays;
                    // This lowers CleaningDays of the item's rows in every order of the profile,
                    // and it runs before this order's row is inserted.
                    db.exec(sql, {cleaning, profile, row.itemId, cleaning});
                    sql = insert;
                    db.exec(sql, {profile, id, entry.entryDate, slNo, row.itemId, row.measurement,
                                  dateOrNull(row.bookingDate), dateOrNull(row.returnDate), row.rent,
                                  row.discount, row.received, row.balance(), row.cancelled ? 1 : 0,
                                  cleaning});
                } else {
                    sql = QStringLiteral(
                        "UPDATE Dress_OBR_Details SET SlNo = ? WHERE ParentID = ? AND DressID = ? "
                        "AND "
                        "BookingID >= 1");
                    // A handed-over row that the file no longer holds for this order ends the save
                    // as a database error.
                    if (db.exec(sql, {slNo, id, row.itemId}) < 1) {
                        throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
                    }
                }
                sql = QStringLiteral("Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID");
                Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, id,
                                                                          row.itemId);
            }
            procedure = QStringLiteral("SaveFields");
            // The header's totals are those of the rows as stored, kept rows included.
            sql = QStringLiteral(
                "UPDATE Dress_Order SET"
                " Total_Rent_Demand = (SELECT COALESCE(SUM(Rent_Demand), 0) FROM Dress_OBR_Details"
                "  WHERE ParentID = ?),"
                " Total_Rent_Discount = (SELECT COALESCE(SUM(Rent_Discount), 0) FROM"
                "  Dress_OBR_Details WHERE ParentID = ?),"
                " Total_Rent_Received = (SELECT COALESCE(SUM(Rent_Received), 0) FROM"
                "  Dress_OBR_Details WHERE ParentID = ?),"
                " Total_Rent_Balance = (SELECT COALESCE(SUM(Rent_Balance), 0) FROM "
                "Dress_OBR_Details"
                "  WHERE ParentID = ?)"
                " WHERE ID = ?");
            // The totals are summed from the rows in the file after the rewrite, so kept rows
            // count with their stored amounts.
            if (db.exec(sql, {id, id, id, id, id}) != 1) {
                throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, id, 0);
            tx.commit();
            break;
        } catch (const SaveRefused& refused) {
            return SaveResult::refused(refused.why());
        } catch (const DbError& e) {
            // On the first conflict the whole transaction is run again from the start, checks
            // included.
            if (e.kind() == DbError::Kind::Conflict && attempt == 1) continue;
            // When the second check finds a reason, the refusal is marked to read again; errors of
            // that check are dropped, and the original error is reported below.
            if (e.kind() == DbError::Kind::Constraint) {
                // The server itself refused a row: another counter's save holds
                // the item now. The checks, run again, say so as they always do.
                try {
                    if (CheckResult refusal = ValidateEntry(entry, isNew)) {
                        refusal->readAgain = true;
                        return SaveResult::refused(*refusal);
                    }
                } catch (const DbError&) {
                }
            }
            // Reached only on the second attempt's conflict.
            if (e.kind() == DbError::Kind::Conflict) {
                return SaveResult::refused(CheckFailure{
                    QStringLiteral(
                        "Another counter was saving at the same moment, twice over; this "
                        "order was not saved. Press Save again."),
                    {},
                    0,
                    0,
                    true});
            }
            // The failing statement of the error is preferred; otherwise the label or SQL set last
            // names where it stopped.
            m_ctx.ErrorReport(kFormName, procedure, e,
                              e.statement().isEmpty() ? sql : e.statement());
            return SaveResult::failed();
        }
    }
    // The entry gets its number only after a commit, so a refused or failed new save keeps the
    // number it had.
    entry.id = id;
    // The order stays saved whatever happens to the picture; a failure is
    // reported on its own.
    Save_ID_Photo(m_ctx, id, entry.idProof);
    return SaveResult::saved();
}

// A new order comes back as typed. Otherwise the stored order is read; nullopt means it is gone or
// the read failed. Typed rows are kept unless the file has them handed over or newly cancelled, in
// which case the stored row replaces them. If any stored row is handed over, the date and paymode
// come from the file.
std::optional<OrderEntry> OrderService::reread(const OrderEntry& typed, bool isNew) const {
    if (isNew) return typed;
    const std::optional<OrderEntry> stored = FillFields(typed.id);
    if (!stored) return std::nullopt;
    OrderEntry merged = typed;
    merged.rows.clear();
    bool anyOut = false;
    for (const OrderItemRow& row : stored->rows) anyOut = anyOut || row.handedOver();
    if (anyOut) {
        merged.entryDate = stored->entryDate;
        merged.payMode = stored->payMode;
    }
    QHash<qint64, OrderItemRow> storedRows;
    for (const OrderItemRow& row : stored->rows) storedRows.insert(row.itemId, row);
    QSet<qint64> shown;
    for (OrderItemRow row : typed.rows) {
        if (row.itemId >= 1) {
            shown.insert(row.itemId);
            const auto held = storedRows.constFind(row.itemId);
            if (held != storedRows.cend() &&
                (held->handedOver() || (held->cancelled && !row.cancelled))) {
                row = *held;
            } else {
                // The file does not have this row handed over, so any hand-over number carried by
                // the typed copy is dropped.
                row.bookingId = 0;
            }
        }
        merged.rows.append(row);
    }
    // Rows handed over meanwhile that the operator had removed come back.
    int at = int(merged.rows.size());
    while (at > 0 && merged.rows.at(at - 1).itemId < 1) --at;
    for (const OrderItemRow& row : stored->rows) {
        if (row.handedOver() && !shown.contains(row.itemId)) merged.rows.insert(at++, row);
    }
    return merged;
}

// A non-admin gets a failure with no message. An order with any handed-over row of the profile is
// refused with kHandedOverRefusal, and a read error is reported and refuses too.
CheckResult OrderService::checkDelete(qint64 orderId) const {
    if (!m_ctx.CurrentUserIsAdmin) return CheckFailure{};
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsBooked = 1 AND "
        "YourProfileID = ?");
    try {
        if (m_ctx.yearDb().scalar(sql, {orderId, m_ctx.CurrentProfileID}).toLongLong() > 0) {
            return CheckFailure{kHandedOverRefusal};
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, QStringLiteral("cmdDelete_Click"), e, sql);
        return CheckFailure{};
    }
    return std::nullopt;
}

QString OrderService::deleteQuestion() const {
    return QStringLiteral("Delete Booking?");
}

// Inside one transaction it checks again for handed-over rows, deletes the header, which must
// remove exactly one row, then deletes the item rows and retires the number.
SaveResult OrderService::deleteOrder(qint64 orderId) {
    if (!m_ctx.CurrentUserIsAdmin) return SaveResult::failed();
    QString sql;
    try {
        Database& db = m_ctx.yearDb();
        Transaction tx(db);
        // Checked again under the write lock: a hand-over may have come meanwhile.
        sql = QStringLiteral(
            "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsBooked = 1");
        if (db.scalar(sql, {orderId}).toLongLong() > 0) {
            throw SaveRefused(CheckFailure{kHandedOverRefusal});
        }
        sql = QStringLiteral("DELETE FROM Dress_Order WHERE ID = ?");
        // No header deleted means another save removed the order first; that is a refusal, not an
        // error.
        if (db.exec(sql, {orderId}) != 1) {
            throw SaveRefused(CheckFailure{
                QStringLiteral("Order No. ") + QString::number(orderId) +
                QStringLiteral(" has been deleted meanwhile by another window or program.")});
        }
        sql = QStringLiteral("DELETE FROM Dress_OBR_Details WHERE ParentID = ?");
        db.exec(sql, {orderId});
        sql = QStringLiteral("retireId(Dress_Order)");
        retireId(db, QStringLiteral("Dress_Order"), orderId);
        tx.commit();
        return SaveResult::saved();
    } catch (const SaveRefused& refused) {
        return SaveResult::refused(refused.why());
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, QStringLiteral("cmdDelete_Click"), e, sql);
        return SaveResult::failed();
    }
}

// One query with six subqueries covers the day: items ordered and rent received, hand-overs and
// deposits, returns and refunds. A read error is reported and gives a default TodaysAccounts.
TodaysAccounts OrderService::Fill_Todays_Accounts(const QDate& day) const {
    const QString sql = QStringLiteral(
        "SELECT"
        " (SELECT COUNT(*) FROM Dress_OBR_Details WHERE YourProfileID = ? AND Order_EntryDate = ?),"
        " (SELECT SUM(Rent_Received) FROM Dress_OBR_Details WHERE YourProfileID = ?"
        "  AND Order_EntryDate = ?),"
        " (SELECT COUNT(*) FROM Dress_OBR_Details WHERE YourProfileID = ? AND IsBooked = 1"
        "  AND Booking_EntryDate = ?),"
        " (SELECT SUM(Booking_Deposit) FROM Dress_OBR_Details WHERE YourProfileID = ?"
        "  AND IsBooked = 1 AND Booking_EntryDate = ?),"
        " (SELECT COUNT(*) FROM Dress_OBR_Details WHERE YourProfileID = ? AND IsReturned = 1"
        "  AND Return_EntryDate = ?),"
        " (SELECT SUM(Return_Refund) FROM Dress_OBR_Details WHERE YourProfileID = ?"
        "  AND IsReturned = 1 AND Return_EntryDate = ?)");
    const qint64 p = m_ctx.CurrentProfileID;
    TodaysAccounts t;
    try {
        // The twelve parameters are the profile and the day, once for each subquery, in column
        // order.
        const RecordSet rs =
            m_ctx.yearDb().query(sql, {p, day, p, day, p, day, p, day, p, day, p, day});
        // `any` comes from the three counts in columns 0, 2 and 4: for example, no orders, one
        // hand-over and no returns gives true.
        t.any = rs.value(0, 0).toLongLong() + rs.value(0, 2).toLongLong() +
                    rs.value(0, 4).toLongLong() >
                0;
        // A SUM over no rows is NULL, and a null QVariant converts to 0 here.
        t.rentReceived = rs.value(0, 1).toLongLong();
        t.depositCollected = rs.value(0, 3).toLongLong();
        t.refund = rs.value(0, 5).toLongLong();
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kFormName, QStringLiteral("Fill_Todays_Accounts"), e);
        return {};
    }
    return t;
}

}  // namespace kestrano
