/*
 * Reads, checks, saves and deletes the entries that hand an order's items over to the customer or
 * take them back, working against the year's data file. The mode is fixed at construction from the
 * form name; it picks the header table, the person column, and which detail flags and ids an entry
 * owns. Item rows live in Dress_OBR_Details, one per item of an order, and an entry owns a row
 * when the row's BookingID, or ReturnID in Return mode, equals the entry's number. FillFields
 * loads a stored entry and FillOrder starts a new one. reread rebuilds either from the file while
 * keeping what the operator ticked and typed. SaveFields and deleteEntry each run inside one
 * transaction, repeat their checks there, then update the item rows, the Master rows' status and
 * the earnings.
 */
#include "rental/booking_service.h"

#include "core/context.h"
#include "rental/earnings.h"
#include "store/helpers.h"
#include "store/new_ids.h"

#include <QDateTime>
#include <QSet>

namespace kestrano {

namespace {

// The error code given to the DbError thrown when an update of the entry's header row touches no
// row.
constexpr int kNoCurrentRecord = 3021;

// Stored dates are read as text, and only the first ten characters are parsed as an ISO day. A
// value carrying a time part therefore still gives its day, and text in any other form gives an
// invalid QDate.
QDate dateOf(const QVariant& stored) {
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

// " AND <column> NOT IN (?, ...)" for the items left as they are.
QString notIn(const QString& column, const QSet<qint64>& ids, QVariantList& values) {
    // An empty set adds no condition at all, so every row of the entry is matched.
    if (ids.isEmpty()) return {};
    QStringList marks;
    // Each id adds one placeholder and its value in the same pass, so the values follow the marks
    // in order. For ids 7 and 9 on DressID this gives " AND DressID NOT IN (?, ?)" and appends 7
    // and 9 in the set's order. The caller's values must already hold every earlier placeholder's
    // value.
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return QStringLiteral(" AND ") + column + QStringLiteral(" NOT IN (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The row columns every loader reads, in the order rowOf takes them.
const QString kRowColumns = QStringLiteral(
    "S.DressID, D.Code, S.Measurments, S.Booking_Date, S.Return_Date, S.Rent_Demand,"
    " S.Rent_Discount, S.Rent_Received, S.Rent_Balance, S.Booking_Deposit, S.Return_Charges,"
    " S.Return_Refund, S.BookingID, S.ReturnID");

}  // namespace

// Only ticked rows count, and any is set as soon as one is ticked, so it stays false for an empty
// list or one with nothing ticked. Two rows with rent 500 and 300, of which only the first is
// ticked, give rent 500 and any true.
BookingTotals RecomputeTotals(const QVector<BookingItemRow>& rows) {
    BookingTotals t;
    for (const BookingItemRow& r : rows) {
        if (!r.selected) continue;
        t.any = true;
        t.rent += r.rent;
        t.discount += r.discount;
        t.received += r.received;
        t.balance += r.balance;
        t.deposit += r.deposit;
        t.charges += r.charges;
        t.refund += r.refund;
    }
    return t;
}

// Only a form name equal to kReturnForm, ignoring case, gives Return mode; any other name gives
// Booking mode, and the mode never changes afterwards.
BookingService::BookingService(Context& ctx, QString formName)
    : m_ctx(ctx),
      m_formName(std::move(formName)),
      m_returnMode(m_formName.compare(kReturnForm, Qt::CaseInsensitive) == 0) {}

QString BookingService::tableName() const {
    return m_returnMode ? QStringLiteral("Dress_Return") : QStringLiteral("Dress_Booking");
}

// Lists the current profile's entries with their order's customer name and first mobile. An
// invalid from or to date leaves that bound off, and blank search text leaves the search off.
QVector<BookingListRow> BookingService::Fill_List(const QDate& from, const QDate& to,
                                                  const QString& searchText) const {
    QString sql =
        QStringLiteral("SELECT D.ID, D.EntryDate, D.OrderID, B.CustomerName, B.MobileNo_1 FROM ") +
        tableName() +
        QStringLiteral(
            " D LEFT OUTER JOIN Dress_Order B ON D.OrderID = B.ID"
            " WHERE D.YourProfileID = ?");
    QVariantList values{m_ctx.CurrentProfileID};
    if (from.isValid()) {
        sql += QStringLiteral(" AND D.EntryDate >= ?");
        values << from;
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND D.EntryDate <= ?");
        values << to;
    }
    const QString text = searchText.trimmed();
    if (!text.isEmpty()) {
        const QString prefix = likeStartsWith(text);
        // Values are appended in the order of the placeholders: the order number first for B.ID,
        // then whatever likeWordStart adds for the name, then the same prefix pattern once for
        // each of the three LIKEs.
        values << leadingNumber(text);
        sql += QStringLiteral(" AND (B.ID = ? OR ") +
               likeWordStart(QStringLiteral("B.CustomerName"), text, values) +
               QStringLiteral(
                   " OR B.MobileNo_1 LIKE ? ESCAPE '\\' OR B.MobileNo_2 LIKE ? ESCAPE '\\'"
                   " OR B.Place LIKE ? ESCAPE '\\')");
        values << prefix << prefix << prefix;
    }
    // Sorted by day and then by number, so entries of one day keep the order of their numbers.
    sql += QStringLiteral(" ORDER BY D.EntryDate, D.ID");
    QVector<BookingListRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& r) {
            rows.append(BookingListRow{r.at(0).toLongLong(), r.at(2).toLongLong(), dateOf(r.at(1)),
                                       r.at(3).toString(), r.at(4).toString()});
            return true;
        });
    } catch (const DbError& e) {
        // After an error the list is emptied rather than shown part read.
        m_ctx.ErrorReport(m_formName, QStringLiteral("Fill_List"), e, sql);
        rows.clear();
    }
    return rows;
}

// Builds one grid row from a record read with kRowColumns, taking the columns by position. Charges
// and refund are read only in Return mode; otherwise they keep what a new BookingItemRow holds.
BookingItemRow BookingService::rowOf(const QVector<QVariant>& r, bool selected,
                                     bool returned) const {
    BookingItemRow row;
    row.selected = selected;
    row.itemId = r.at(0).toLongLong();
    // The code comes from the left-joined Master row: with no such row the column is null and the
    // code is empty, otherwise it is shown as a whole number.
    row.itemCode = r.at(1).isValid() ? QString::number(r.at(1).toLongLong()) : QString();
    row.measurement = r.at(2).toString();
    row.bookingDate = dateOf(r.at(3));
    row.returnDate = dateOf(r.at(4));
    row.rent = r.at(5).toLongLong();
    row.discount = r.at(6).toLongLong();
    row.received = r.at(7).toLongLong();
    row.balance = r.at(8).toLongLong();
    row.deposit = r.at(9).toLongLong();
    if (m_returnMode) {
        row.charges = r.at(10).toLongLong();
        row.refund = r.at(11).toLongLong();
    }
    row.returned = returned;
    return row;
}

// Runs a kRowColumns query and turns each record into a row, and the ticked callback decides each
// row's selected flag. On a database error the fault is reported under the given procedure name
// and the rows read until then are returned.
QVector<BookingItemRow> BookingService::readRows(
    const QString& sql, const QVariantList& values,
    const std::function<bool(const QVector<QVariant>&)>& ticked, const QString& procedure) const {
    QVector<BookingItemRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& r) {
            // A row counts as returned only in Booking mode and only when its ReturnID, the
            // fourteenth column, is above zero; in Return mode it is always false.
            const bool returned = !m_returnMode && r.at(13).toLongLong() > 0;
            rows.append(rowOf(r, ticked(r), returned));
            return true;
        });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, procedure, e, sql);
    }
    return rows;
}

// Loads a stored entry: first the header with its order's customer, then the item rows this entry
// owns, all ticked. Gives nullopt when the number has no header row or the header read fails; a
// failure reading the items is only reported.
std::optional<BookingEntry> BookingService::FillFields(qint64 entryId) const {
    // The person's column differs by mode: ReturnBy for a Return, DeliveryTo for a Booking.
    const QString person = m_returnMode ? QStringLiteral("ReturnBy") : QStringLiteral("DeliveryTo");
    const QString sql =
        QStringLiteral("SELECT DR.ID, DR.EntryDate, DR.OrderID, DR.PayMode, DR.") + person +
        QStringLiteral(
            ", B.CustomerName, B.MobileNo_1, B.MobileNo_2, B.Address, B.Place,"
            " B.CarriedFromYear FROM ") +
        tableName() +
        QStringLiteral(" DR LEFT OUTER JOIN Dress_Order B ON DR.OrderID = B.ID WHERE DR.ID = ?");
    BookingEntry e;
    try {
        const RecordSet rs = m_ctx.yearDb().query(sql, {entryId});
        if (rs.isEmpty()) return std::nullopt;
        auto text = [&](int column) { return rs.value(0, column).toString(); };
        e.id = rs.value(0, 0).toLongLong();
        e.entryDate = dateOf(rs.value(0, 1));
        e.orderId = rs.value(0, 2).toLongLong();
        e.payMode = text(3);
        e.person = text(4);
        e.customer = OrderCustomer{text(5), text(6), text(7), text(8), text(9)};
        // The customer fields come through a left join, so an entry whose order row is gone gets
        // empty texts and a zero year here.
        e.customer.carriedFromYear = rs.value(0, 10).toInt();
    } catch (const DbError& ex) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("FillFields"), ex, sql);
        return std::nullopt;
    }
    // The entry's own rows are those whose ReturnID, or BookingID in Booking mode, equals the
    // entry number; they keep the order's serial order.
    const QString rowsSql =
        QStringLiteral("SELECT ") + kRowColumns +
        QStringLiteral(
            " FROM Dress_OBR_Details S LEFT OUTER JOIN Master D ON "
            "S.DressID = D.ID WHERE S.") +
        (m_returnMode ? QStringLiteral("ReturnID") : QStringLiteral("BookingID")) +
        QStringLiteral(" = ? ORDER BY S.SlNo");
    e.rows = readRows(
        rowsSql, {entryId}, [](const QVector<QVariant>&) { return true; },
        QStringLiteral("FillFields_Details"));
    return e;
}

// Gathers what a new entry for the given order can take: a refusal when nothing is pending,
// otherwise the customer and the pending item rows.
PendingOrder BookingService::FillOrder(qint64 orderId) const {
    PendingOrder pending;
    // Pending means handed over but not back in Return mode, and not yet handed over in Booking
    // mode; a null flag counts as zero.
    const QString condition =
        m_returnMode ? QStringLiteral("IsBooked = 1 AND (IsReturned = 0 OR IsReturned IS NULL)")
                     : QStringLiteral("(IsBooked = 0 OR IsBooked IS NULL)");
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE ") + condition +
                  QStringLiteral(" AND ParentID = ? AND YourProfileID = ?");
    try {
        const qint64 count =
            m_ctx.yearDb().scalar(sql, {orderId, m_ctx.CurrentProfileID}).toLongLong();
        // With no pending row for this order in the current profile, the refusal points at the
        // order-number box and no rows are read.
        if (count == 0) {
            pending.refusal = CheckFailure{m_returnMode ? QStringLiteral("No Pending Return.")
                                                        : QStringLiteral("No Pending Booking."),
                                           booking_fields::OrderNo};
            return pending;
        }
        sql = QStringLiteral(
            "SELECT CustomerName, MobileNo_1, MobileNo_2, Address, Place, CarriedFromYear"
            " FROM Dress_Order "
            "WHERE ID = ?");
        const RecordSet rs = m_ctx.yearDb().query(sql, {orderId});
        // If the order row is missing the customer stays empty, which ValidateEntry later refuses
        // as an empty customer name.
        if (!rs.isEmpty()) {
            auto text = [&](int column) { return rs.value(0, column).toString(); };
            pending.customer = OrderCustomer{text(0), text(1), text(2), text(3), text(4)};
            pending.customer.carriedFromYear = rs.value(0, 5).toInt();
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("FillBooking"), e, sql);
        // The refusal carries no message because the error was reported just above; no rows are
        // read.
        pending.refusal = CheckFailure{};
        return pending;
    }
    pending.rows = FillBooking_Details(orderId);
    return pending;
}

// The pending item rows of an order in serial order, none ticked.
QVector<BookingItemRow> BookingService::FillBooking_Details(qint64 orderId) const {
    // Cancelled items are never offered.
    const QString sql =
        QStringLiteral("SELECT ") + kRowColumns +
        QStringLiteral(
            " FROM Dress_OBR_Details S LEFT OUTER JOIN Master D ON S.DressID = D.ID"
            " WHERE S.ParentID = ? AND ") +
        (m_returnMode
             ? QStringLiteral("S.IsBooked = 1 AND (S.IsReturned = 0 OR S.IsReturned IS NULL)")
             : QStringLiteral("(S.IsBooked = 0 OR S.IsBooked IS NULL)")) +
        QStringLiteral(" AND (S.IsCancelled = 0 OR S.IsCancelled IS NULL) ORDER BY S.SlNo");
    QVector<BookingItemRow> rows = readRows(
        sql, {orderId}, [](const QVector<QVariant>&) { return false; },
        QStringLiteral("FillBooking_Details"));
    // Pending rows come back with nothing of this entry's own.
    for (BookingItemRow& row : rows) {
        // Whatever the file holds in these columns, each offered row starts with zero charges and
        // refund and is never locked as returned.
        row.charges = 0;
        row.refund = 0;
        row.returned = false;
    }
    return rows;
}

// The number a new entry is shown with. SaveFields does not use it: a new entry gets its number
// from takeNewId inside the save's transaction, so the saved number can differ from this one.
// Gives 0 when the read fails.
qint64 BookingService::nextEntryNumber() const {
    try {
        return peekNewId(m_ctx.yearDb(), tableName());
    } catch (const DbError& e) {
        m_ctx.ErrorReport(QStringLiteral("basMain"), QStringLiteral("Get_New_ID"), e);
        return 0;
    }
}

// A blank entry dated entryDate, carrying the next number and UPI as the pay mode.
BookingEntry BookingService::newEntry(const QDate& entryDate) const {
    BookingEntry e;
    e.id = nextEntryNumber();
    e.entryDate = entryDate;
    e.payMode = QStringLiteral("UPI");
    return e;
}

// Checks run in a fixed order and the first failure is returned: an empty customer name, then no
// rows, an invalid date, the file checks, and last at least one ticked row. A success is nullopt.
CheckResult BookingService::ValidateEntry(const BookingEntry& entry, bool isNew) const {
    using namespace booking_columns;
    if (entry.customer.name.trimmed().isEmpty()) {
        return CheckFailure{QStringLiteral("Customer Name should not be empty."),
                            booking_fields::OrderNo};
    }
    if (entry.rows.isEmpty()) {
        return CheckFailure{QStringLiteral("Select any one Dress."), booking_fields::Grid};
    }
    // The date box may be emptied; a hand-over or return without a day would
    // drop out of every list and every day's accounts.
    if (!entry.entryDate.isValid()) {
        return CheckFailure{m_returnMode ? QStringLiteral("Invalid Return Date.")
                                         : QStringLiteral("Invalid Booking Date."),
                            booking_fields::EntryDate};
    }
    try {
        // The file checks come before the ticked count, so a changed file is reported even when
        // nothing is ticked.
        if (const CheckResult changed = checkAgainstFile(entry, isNew)) return changed;
    } catch (const DbError& e) {
        // The error is reported here, so the failure carries no message and only names the grid as
        // its field.
        m_ctx.ErrorReport(m_formName, QStringLiteral("ValidateEntry"), e, e.statement());
        return CheckFailure{QString(), booking_fields::Grid};
    }
    int ticked = 0;
    for (const BookingItemRow& row : entry.rows) {
        if (row.selected) ++ticked;
    }
    if (ticked == 0) {
        return CheckFailure{QStringLiteral("Minimum One Dress should be Selected."),
                            booking_fields::Grid};
    }
    return std::nullopt;
}

namespace {

// What the data file holds of one item row of an order.
struct StoredItemRow {
    // The flags are read as numbers, nonzero being true, so a null flag counts as false.
    bool cancelled = false;
    bool booked = false;
    bool returned = false;
    // The entries that hold the row in each mode; zero when none.
    qint64 bookingId = 0;
    qint64 returnId = 0;
    qint64 deposit = 0;
    qint64 balance = 0;
};

// Appended to the messages of the checks that find the file changed since the window read it.
const QString kReadAgain = QStringLiteral(" The entry has been read again.");

QString codeOf(const BookingItemRow& row) {
    return QStringLiteral("Dress/Jewellery Code ") + row.itemCode.trimmed();
}

QString deletedMeanwhile(const QString& what) {
    return what + QStringLiteral(" has been deleted meanwhile by another window or program.");
}

}  // namespace

// Refuses undoing a return when the item has been handed over again under a later booking number
// in the current profile, on any order; the message names the lowest such booking and its order.
// Gives nullopt when there is none. The failure names no field, so a caller that wants one sets it
// itself.
CheckResult BookingService::newerHandOver(qint64 itemId, qint64 bookingId,
                                          const QString& code) const {
    const RecordSet rs = m_ctx.yearDb().query(
        QStringLiteral("SELECT BookingID, ParentID FROM Dress_OBR_Details WHERE YourProfileID = ?"
                       " AND DressID = ? AND IsBooked = 1 AND BookingID > ? ORDER BY BookingID"
                       " LIMIT 1"),
        {m_ctx.CurrentProfileID, itemId, bookingId});
    if (rs.isEmpty()) return std::nullopt;
    return CheckFailure{code + QStringLiteral(" has been handed over again since (") +
                        kBookingForm + QStringLiteral(" No. ") + rs.value(0, 0).toString() +
                        QStringLiteral(" of Order No. ") + rs.value(0, 1).toString() +
                        QStringLiteral("), so its return cannot be undone.")};
}

// Compares the entry with what the file holds now and refuses a save that would overwrite a change
// made elsewhere since the window read it. Grid failures carry the 1-based grid row and the column
// to mark. Database errors are not caught here and go to the caller.
CheckResult BookingService::checkAgainstFile(const BookingEntry& entry, bool isNew) const {
    using namespace booking_columns;
    Database& db = m_ctx.yearDb();
    auto cell = [](const QString& message, int row, int column) {
        return CheckResult(CheckFailure{message, booking_fields::Grid, row, column, true});
    };
    // For an edit, the header row must still exist; this failure names no field.
    if (!isNew && db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tableName() +
                                QStringLiteral(" WHERE ID = ?"),
                            {entry.id})
                          .toLongLong() == 0) {
        return CheckFailure{
            deletedMeanwhile(m_formName + QStringLiteral(" No. ") + QString::number(entry.id)),
            {},
            0,
            0,
            true};
    }
    const QString order = QStringLiteral("Order No. ") + QString::number(entry.orderId);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE ID = ?"), {entry.orderId})
            .toLongLong() == 0) {
        return CheckFailure{deletedMeanwhile(order), booking_fields::OrderNo, 0, 0, true};
    }
    // Every item row of the order, keyed by item id. If the order holds two rows of one item, the
    // one read last is what is kept.
    QHash<qint64, StoredItemRow> stored;
    db.forEachRow(
        QStringLiteral("SELECT DressID, IsCancelled, IsBooked, IsReturned, BookingID, ReturnID,"
                       " Booking_Deposit, Rent_Balance FROM Dress_OBR_Details WHERE ParentID = ?"),
        {entry.orderId}, [&](const QVector<QVariant>& r) {
            StoredItemRow& s = stored[r.at(0).toLongLong()];
            s.cancelled = r.at(1).toLongLong() != 0;
            s.booked = r.at(2).toLongLong() != 0;
            s.returned = r.at(3).toLongLong() != 0;
            s.bookingId = r.at(4).toLongLong();
            s.returnId = r.at(5).toLongLong();
            s.deposit = r.at(6).toLongLong();
            s.balance = r.at(7).toLongLong();
            return true;
        });
    // A row is the entry's own when its ReturnID, or BookingID in Booking mode, equals the entry
    // number; a new entry owns nothing.
    auto isOwn = [&](const StoredItemRow& s) {
        return !isNew && (m_returnMode ? s.returnId : s.bookingId) == entry.id;
    };
    if (!isNew) {
        // Every row the file holds for this entry must be in the window, ticked
        // or not; otherwise another window changed the entry and this save
        // would undo what it did.
        QSet<qint64> shown;
        for (const BookingItemRow& row : entry.rows) shown.insert(row.itemId);
        for (auto s = stored.cbegin(); s != stored.cend(); ++s) {
            if (isOwn(s.value()) && !shown.contains(s.key())) {
                return CheckFailure{QStringLiteral("This ") + m_formName +
                                        QStringLiteral(" has been changed meanwhile by another "
                                                       "window or program.") +
                                        kReadAgain,
                                    booking_fields::Grid, 0, 0, true};
            }
        }
    }
    // r counts from 1, which is the row number the failures carry; rows without an item id are
    // passed over.
    for (int r = 1; r <= entry.rows.size(); ++r) {
        const BookingItemRow& row = entry.rows.at(r - 1);
        if (row.itemId < 1) continue;
        const auto held = stored.constFind(row.itemId);
        const bool known = held != stored.cend();
        const bool own = known && isOwn(*held);
        if (!row.selected) {
            // An own row unticked is given back its earlier state.
            if (own && m_returnMode) {
                // In a Return, unticking an own row undoes that item's return. That is refused
                // once the item has gone out again after the booking it came back from, and the
                // failure then points at the row's Select cell.
                if (CheckResult newer = newerHandOver(row.itemId, held->bookingId, codeOf(row))) {
                    newer->field = booking_fields::Grid;
                    newer->row = r;
                    newer->column = Select;
                    return newer;
                }
            } else if (own && held->returned && !row.returned) {
                // In Booking mode, unticking an own row undoes its hand-over. It is refused when
                // the file shows the item came back meanwhile while the window still shows it out.
                return cell(codeOf(row) + QStringLiteral(" has come back meanwhile (") +
                                kReturnForm + QStringLiteral(" No. ") +
                                QString::number(held->returnId) + QStringLiteral(").") + kReadAgain,
                            r, Code);
            }
            // An unticked row that is not the entry's own changes nothing in the file, so nothing
            // is checked for it.
            continue;
        }
        // A ticked item that the order no longer has at all.
        if (!known) {
            return cell(codeOf(row) + QStringLiteral(" is no longer on ") + order +
                            QStringLiteral(": the order has been changed meanwhile.") + kReadAgain,
                        r, Code);
        }
        const StoredItemRow& s = *held;
        if (m_returnMode) {
            // In Return mode the item must still be out on some booking and must not already be
            // back under another Return.
            if (!s.booked) {
                return cell(QStringLiteral("The hand-over of ") + codeOf(row) +
                                QStringLiteral(" has been undone meanwhile.") + kReadAgain,
                            r, Code);
            }
            if (s.returned && !own) {
                return cell(codeOf(row) + QStringLiteral(" has come back meanwhile (") +
                                kReturnForm + QStringLiteral(" No. ") +
                                QString::number(s.returnId) + QStringLiteral(").") + kReadAgain,
                            r, Code);
            }
            // The refund the operator was shown must be the one that is saved.
            if (s.deposit != row.deposit || s.balance != row.balance) {
                // The message gives the refund as the file now makes it, deposit less balance less
                // charges: a deposit of 2000, a balance of 500 and charges of 300 give 1200.
                return cell(QStringLiteral("The deposit or the rent balance of ") + codeOf(row) +
                                QStringLiteral(" has been changed meanwhile: its refund is now ") +
                                QString::number(s.deposit - s.balance - row.charges) +
                                QStringLiteral(".") + kReadAgain,
                            r, Charges);
            }
            continue;
        }
        if (row.returned) {
            // Locked in the window; it must still be this Booking's and back.
            if (!(own && s.returned)) {
                return cell(QStringLiteral("The return of ") + codeOf(row) +
                                QStringLiteral(" has been undone meanwhile.") + kReadAgain,
                            r, Code);
            }
            continue;
        }
        // From here on it is Booking mode. The item must not be cancelled, must not have come back
        // under this Booking while the window shows it out, and must not be held by another
        // Booking.
        if (s.cancelled) {
            return cell(codeOf(row) + QStringLiteral(" of ") + order +
                            QStringLiteral(" has been cancelled meanwhile.") + kReadAgain,
                        r, Code);
        }
        if (own && s.returned) {
            return cell(codeOf(row) + QStringLiteral(" has come back meanwhile (") + kReturnForm +
                            QStringLiteral(" No. ") + QString::number(s.returnId) +
                            QStringLiteral(").") + kReadAgain,
                        r, Code);
        }
        if (s.booked && !own) {
            return cell(codeOf(row) + QStringLiteral(" of ") + order +
                            QStringLiteral(" has been handed over meanwhile (") + kBookingForm +
                            QStringLiteral(" No. ") + QString::number(s.bookingId) +
                            QStringLiteral(").") + kReadAgain,
                        r, Code);
        }
        // The item itself may be out with another customer, on another order.
        const qint64 out =
            db.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE YourProfileID = ?"
                                 " AND DressID = ? AND IsBooked = 1 AND (IsReturned = 0 OR"
                                 " IsReturned IS NULL) AND BookingID <> ?"),
                  {m_ctx.CurrentProfileID, row.itemId, isNew ? qint64(0) : entry.id})
                .toLongLong();
        // The count covers every order in the profile and leaves out only this entry's own
        // hand-over; a new entry passes 0.
        if (out > 0) {
            return CheckFailure{QStringLiteral("Dress already Delivered, but not Returned."),
                                booking_fields::Grid, r, Code};
        }
    }
    return std::nullopt;
}

// The form name goes into the question, so it reads right for whichever mode the service is in.
QString BookingService::saveQuestion() const {
    return QStringLiteral("Save ") + m_formName + QStringLiteral(" Details?");
}

// Saves a new or edited entry in one transaction. On success it writes the saved number and the
// recomputed rows back into entry; on a refusal or an error entry is left as it was. Edits need an
// admin, and for anyone else the save fails with no message.
SaveResult BookingService::SaveFields(BookingEntry& entry, bool isNew) {
    if (!isNew && !m_ctx.CurrentUserIsAdmin) return SaveResult::failed();
    QVector<BookingItemRow> rows = entry.rows;
    for (BookingItemRow& row : rows) {
        // The refund is recomputed rather than taken from the window, and a Booking never carries
        // charges or a refund.
        row.refund = m_returnMode ? refundOf(row) : 0;
        if (!m_returnMode) row.charges = 0;
    }
    // The totals of the ticked rows go only into a new header; every header's totals are set again
    // from the stored rows further down.
    const BookingTotals typed = RecomputeTotals(rows);
    // The change stamp comes from the context's clock as year-month-day hours:minutes:seconds
    // text.
    const QString stamp = m_ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qint64 profile = m_ctx.CurrentProfileID;
    const QString table = tableName();
    const QString idColumn =
        m_returnMode ? QStringLiteral("ReturnID") : QStringLiteral("BookingID");
    QString sql;
    QString procedure = QStringLiteral("SaveFields");
    qint64 id = entry.id;
    try {
        Database& db = m_ctx.yearDb();
        Transaction tx(db);
        // Under the write lock every check sees what the file holds now: another
        // window or program may have saved since the operator was asked.
        if (const CheckResult refusal = ValidateEntry(entry, isNew)) throw SaveRefused(*refusal);
        if (isNew) {
            // sql names each step as it goes, so an error report tells which step failed even when
            // the error carries no statement.
            sql = QStringLiteral("takeNewId(") + table + QLatin1Char(')');
            // The number is taken here, under the lock, and may differ from the one the window
            // showed.
            id = takeNewId(db, table);
            if (m_returnMode) {
                sql = QStringLiteral(
                    "INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, OrderID, PayMode,"
                    " ReturnBy, Total_Charges, Total_Refund, CreatedUserID, ModUserID, ModDate)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                db.exec(sql, {profile, id, entry.entryDate, entry.orderId, entry.payMode,
                              entry.person, typed.charges, typed.refund, m_ctx.CurrentUserID,
                              m_ctx.CurrentUserID, stamp});
            } else {
                sql = QStringLiteral(
                    "INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, OrderID, PayMode,"
                    " DeliveryTo, Total_Deposit, CreatedUserID, ModUserID, ModDate)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                db.exec(sql,
                        {profile, id, entry.entryDate, entry.orderId, entry.payMode, entry.person,
                         typed.deposit, m_ctx.CurrentUserID, m_ctx.CurrentUserID, stamp});
            }
        } else {
            sql = QStringLiteral("UPDATE ") + table +
                  QStringLiteral(" SET EntryDate = ?, OrderID = ?, PayMode = ?, ") +
                  (m_returnMode ? QStringLiteral("ReturnBy") : QStringLiteral("DeliveryTo")) +
                  QStringLiteral(" = ?, ModUserID = ?, ModDate = ? WHERE ID = ?");
            // The header row must be updated exactly once; otherwise the save fails as a database
            // error.
            if (db.exec(sql, {entry.entryDate, entry.orderId, entry.payMode, entry.person,
                              m_ctx.CurrentUserID, stamp, id}) != 1) {
                throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }
        }

        procedure = QStringLiteral("SaveFields_Details");
        // A Booking's items that have come back stay as they are; the checks
        // above found them where the window shows them.
        QSet<qint64> keep;
        // keep holds the items the window shows as returned; they are left out of both the reset
        // and the writing below.
        for (const BookingItemRow& row : rows) {
            if (row.returned) keep.insert(row.itemId);
        }
        if (!isNew) {
            // Undo what this entry did before; ticked rows are written again below.
            QVariantList values{id};
            if (m_returnMode) {
                sql = QStringLiteral(
                    "UPDATE Dress_OBR_Details SET IsReturned = 0, ReturnID = 0,"
                    " Return_EntryDate = NULL, Return_Charges = 0, Return_Refund = 0"
                    " WHERE ReturnID = ?");
            } else {
                sql = QStringLiteral(
                    "UPDATE Dress_OBR_Details SET IsBooked = 0, BookingID = 0,"
                    " Booking_EntryDate = NULL, Booking_Deposit = 0 WHERE BookingID = ?");
            }
            sql += notIn(QStringLiteral("DressID"), keep, values);
            db.exec(sql, values);
            // The Master rows this entry last set go back: to Booked when a Return is undone, to
            // Available when a Booking is. The status and the entry number fill the first two
            // placeholders, before the kept ids.
            values = {m_returnMode ? QStringLiteral("Booked") : QStringLiteral("Available"), id};
            sql = QStringLiteral("UPDATE Master SET Status = ?, ") + idColumn +
                  QStringLiteral(" = 0 WHERE ") + idColumn + QStringLiteral(" = ?") +
                  notIn(QStringLiteral("ID"), keep, values);
            db.exec(sql, values);
        }
        // The row statements select by order and item: two rows of one item
        // move together, with the first row's figures.
        QSet<qint64> written;
        // Every row with an item, ticked or not, goes through the earnings update at the end of
        // the loop. Only ticked rows that are neither kept nor already written get written.
        for (const BookingItemRow& row : rows) {
            if (row.itemId < 1) continue;
            if (row.selected && !keep.contains(row.itemId) && !written.contains(row.itemId)) {
                written.insert(row.itemId);
                const auto changedMeanwhile = [&] {
                    return SaveRefused(CheckFailure{
                        codeOf(row) + QStringLiteral(" has been changed meanwhile.") + kReadAgain,
                        booking_fields::Grid, 0, 0, true});
                };
                if (m_returnMode) {
                    // Only what is out with the customer can come back; the
                    // refund comes from the deposit and balance as stored.
                    sql = QStringLiteral(
                        "UPDATE Dress_OBR_Details SET IsReturned = 1, ReturnID = ?,"
                        " Return_EntryDate = ?, Return_Charges = ?,"
                        " Return_Refund = COALESCE(Booking_Deposit, 0) - COALESCE(Rent_Balance, 0)"
                        " - ? WHERE ParentID = ? AND DressID = ? AND IsBooked = 1"
                        " AND (IsReturned = 0 OR IsReturned IS NULL)");
                    // The charges fill two placeholders: the stored charges and the amount taken
                    // off the refund. No matching row means the item is no longer out; for an
                    // edit, the reset above has put this entry's own rows back, so they still
                    // match.
                    if (db.exec(sql, {id, entry.entryDate, row.charges, row.charges, entry.orderId,
                                      row.itemId}) < 1) {
                        throw changedMeanwhile();
                    }
                    // The item's own state follows only while this hand-over is its
                    // latest: once it is out again with another customer, an edit of
                    // an old return must not call it back.
                    sql = QStringLiteral(
                        "UPDATE Master SET Status = 'Returned', ReturnID = ? WHERE ID = ? AND "
                        "BookingID = (SELECT MAX(BookingID) FROM Dress_OBR_Details WHERE "
                        "ParentID = ? AND DressID = ?)");
                    // The subquery takes the highest BookingID this order has for the item, so
                    // Master changes only while its BookingID still equals that number. The row
                    // count is not checked, so a Master row that no longer matches is left alone
                    // and the save goes on.
                    db.exec(sql, {id, row.itemId, entry.orderId, row.itemId});
                } else {
                    sql = QStringLiteral(
                        "UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = ?,"
                        " Booking_EntryDate = ?, Booking_Deposit = ?"
                        " WHERE ParentID = ? AND DressID = ? AND (IsBooked = 0 OR IsBooked IS NULL)"
                        " AND (IsCancelled = 0 OR IsCancelled IS NULL)");
                    // Only a row still pending and not cancelled is taken; no match means the row
                    // was handed over, cancelled or removed meanwhile.
                    if (db.exec(sql, {id, entry.entryDate, row.deposit, entry.orderId,
                                      row.itemId}) < 1) {
                        throw changedMeanwhile();
                    }
                    // Out again: the return it last came back with is history.
                    sql = QStringLiteral(
                        "UPDATE Master SET Status = 'Booked', BookingID = ?, ReturnID = 0 WHERE "
                        "ID = ?");
                    // Exactly one Master row must carry the item; none means it was deleted from
                    // the catalogue, and the save is refused.
                    if (db.exec(sql, {id, row.itemId}) != 1) {
                        throw SaveRefused(CheckFailure{
                            codeOf(row) +
                                QStringLiteral(" is no longer in the catalogue: it has been "
                                               "deleted meanwhile."),
                            booking_fields::Grid});
                    }
                }
            }
            // sql names the routine so a failure inside it is reported under that name.
            sql = QStringLiteral("Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID");
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, entry.orderId,
                                                                      row.itemId);
        }
        procedure = QStringLiteral("SaveFields");
        // The header's totals are those of the entry's rows as stored.
        if (m_returnMode) {
            // COALESCE gives 0 when the entry owns no row.
            sql = QStringLiteral(
                "UPDATE Dress_Return SET"
                " Total_Charges = (SELECT COALESCE(SUM(Return_Charges), 0) FROM Dress_OBR_Details"
                "  WHERE ReturnID = ?),"
                " Total_Refund = (SELECT COALESCE(SUM(Return_Refund), 0) FROM Dress_OBR_Details"
                "  WHERE ReturnID = ?)"
                " WHERE ID = ?");
            if (db.exec(sql, {id, id, id}) != 1) {
                throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }
        } else {
            sql = QStringLiteral(
                "UPDATE Dress_Booking SET Total_Deposit = (SELECT COALESCE(SUM(Booking_Deposit),"
                " 0) FROM Dress_OBR_Details WHERE BookingID = ?) WHERE ID = ?");
            if (db.exec(sql, {id, id}) != 1) {
                throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }
        }
        // Run once more, with item 0, after every item row has been updated.
        Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, entry.orderId, 0);
        tx.commit();
    } catch (const SaveRefused& refused) {
        // A refusal raised inside the transaction comes back to the caller as a refused result
        // with its failure; it is not reported as an error.
        return SaveResult::refused(refused.why());
    } catch (const DbError& e) {
        // The error's own statement is reported when it has one, otherwise the step last named in
        // sql.
        m_ctx.ErrorReport(m_formName, procedure, e, e.statement().isEmpty() ? sql : e.statement());
        return SaveResult::failed();
    }
    // Reached only after the commit, so entry changes only when the save went through.
    entry.id = id;
    entry.rows = rows;
    return SaveResult::saved();
}

// Rebuilds the entry from the file while keeping the operator's choices: rows come from the file,
// then each row matching a typed row by item id takes back its tick and typed amount. The date,
// pay mode and person stay as typed, and only the customer is read again. Gives nullopt when a
// stored entry is gone.
std::optional<BookingEntry> BookingService::reread(const BookingEntry& typed, bool isNew) const {
    BookingEntry current = typed;
    if (isNew) {
        const PendingOrder pending = FillOrder(typed.orderId);
        current.rows = pending.rows;
        // After a refusal the typed customer is kept, and the rows are whatever FillOrder found,
        // possibly none.
        if (!pending.refusal) current.customer = pending.customer;
    } else {
        const std::optional<BookingEntry> stored = FillFields(typed.id);
        if (!stored) return std::nullopt;
        current.customer = stored->customer;
        // An edit shows its own rows followed by the order's still pending ones, so pending items
        // of the order can still be ticked.
        current.rows = stored->rows + FillBooking_Details(stored->orderId);
    }
    QHash<qint64, BookingItemRow> typedRows;
    // If the typed rows hold one item twice, the later row is the one restored.
    for (const BookingItemRow& row : typed.rows) typedRows.insert(row.itemId, row);
    for (BookingItemRow& row : current.rows) {
        const auto was = typedRows.constFind(row.itemId);
        // Returned rows keep the file's state since they are locked, and rows new in the file keep
        // theirs as read.
        if (was == typedRows.cend() || row.returned) continue;
        row.selected = was->selected;
        if (m_returnMode) {
            row.charges = was->charges;
            // The refund is recomputed from the deposit and balance just read, so it follows any
            // change made meanwhile.
            row.refund = refundOf(row);
        } else {
            row.deposit = was->deposit;
        }
    }
    return current;
}

// The check made before asking to delete; deleteEntry repeats it under the lock. Non-admins get a
// refusal with no message, as does a read error, which is reported.
CheckResult BookingService::checkDelete(qint64 entryId, qint64 orderId) const {
    if (!m_ctx.CurrentUserIsAdmin) return CheckFailure{};
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsReturned = 1 AND "
        "YourProfileID = ?");
    try {
        // A Return is undone only while its items have not gone out again.
        if (m_returnMode) return returnUndoRefusal(entryId);
        // A Booking may not be deleted once any item of its order has come back, whichever Booking
        // handed that item over.
        if (m_ctx.yearDb().scalar(sql, {orderId, m_ctx.CurrentProfileID}).toLongLong() > 0) {
            return CheckFailure{QStringLiteral("Booking already Returned, So NO DELETE.")};
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("cmdDelete_Click"), e,
                          e.statement().isEmpty() ? sql : e.statement());
        return CheckFailure{};
    }
    return std::nullopt;
}

// Refuses undoing a Return when any item it took back has been handed over again since the booking
// it came back from; the first such item found decides.
CheckResult BookingService::returnUndoRefusal(qint64 returnId) const {
    const RecordSet rs = m_ctx.yearDb().query(
        QStringLiteral("SELECT S.DressID, S.BookingID, D.Code FROM Dress_OBR_Details S"
                       " LEFT OUTER JOIN Master D ON S.DressID = D.ID WHERE S.ReturnID = ?"),
        {returnId});
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString code = QStringLiteral("Dress/Jewellery Code ") + rs.value(r, 2).toString();
        if (CheckResult newer =
                newerHandOver(rs.value(r, 0).toLongLong(), rs.value(r, 1).toLongLong(), code)) {
            return newer;
        }
    }
    return std::nullopt;
}

// The same question is asked in both modes.
QString BookingService::deleteQuestion() const {
    return QStringLiteral("Delete Booking?");
}

// Deletes an entry in one transaction and puts the item rows and Master rows it set back the way
// they were before it. It needs an admin, and for anyone else it fails with no message.
SaveResult BookingService::deleteEntry(qint64 entryId, qint64 orderId) {
    if (!m_ctx.CurrentUserIsAdmin) return SaveResult::failed();
    const qint64 profile = m_ctx.CurrentProfileID;
    const QString idColumn =
        m_returnMode ? QStringLiteral("ReturnID") : QStringLiteral("BookingID");
    QString sql;
    try {
        Database& db = m_ctx.yearDb();
        Transaction tx(db);
        // Checked again under the write lock: a return or a new hand-over may
        // have come meanwhile.
        if (m_returnMode) {
            // sql names the step so that an error inside the check is reported under that name.
            sql = QStringLiteral("returnUndoRefusal");
            if (CheckResult refusal = returnUndoRefusal(entryId)) throw SaveRefused(*refusal);
        } else {
            sql = QStringLiteral(
                "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsReturned = 1");
            if (db.scalar(sql, {orderId}).toLongLong() > 0) {
                throw SaveRefused(
                    CheckFailure{QStringLiteral("Booking already Returned, So NO DELETE.")});
            }
        }
        sql = QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(" WHERE ID = ?");
        // The header must be deleted exactly once; none means another window or program deleted it
        // first.
        if (db.exec(sql, {entryId}) != 1) {
            throw SaveRefused(CheckFailure{
                deletedMeanwhile(m_formName + QStringLiteral(" No. ") + QString::number(entryId))});
        }
        retireId(db, tableName(), entryId);
        // The items are gathered before the reset below, which sets the id column to 0 and would
        // leave none to find.
        QSet<qint64> items;
        sql = QStringLiteral("SELECT DressID FROM Dress_OBR_Details WHERE ") + idColumn +
              QStringLiteral(" = ?");
        db.forEachRow(sql, {entryId}, [&](const QVector<QVariant>& r) {
            items.insert(r.at(0).toLongLong());
            return true;
        });
        if (m_returnMode) {
            sql = QStringLiteral(
                "UPDATE Dress_OBR_Details SET IsReturned = 0, ReturnID = 0, Return_EntryDate = "
                "NULL,"
                " Return_Charges = 0, Return_Refund = 0 WHERE ReturnID = ?");
            db.exec(sql, {entryId});
            // An item whose return is undone is out again, so Master goes back to Booked for it.
            sql = QStringLiteral(
                "UPDATE Master SET Status = 'Booked', ReturnID = 0 WHERE ReturnID = ?");
        } else {
            sql = QStringLiteral(
                "UPDATE Dress_OBR_Details SET IsBooked = 0, BookingID = 0, Booking_EntryDate = "
                "NULL,"
                " Booking_Deposit = 0 WHERE BookingID = ?");
            db.exec(sql, {entryId});
            // An undone Booking makes the item Available again.
            sql = QStringLiteral(
                "UPDATE Master SET Status = 'Available', BookingID = 0 WHERE BookingID = ?");
        }
        db.exec(sql, {entryId});
        sql = QStringLiteral("Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID");
        // The earnings are brought up to date for every item the entry held, then once more with
        // item 0.
        for (qint64 item : items) {
            if (item > 0) {
                Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, orderId,
                                                                          item);
            }
        }
        Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, orderId, 0);
        tx.commit();
        return SaveResult::saved();
    } catch (const SaveRefused& refused) {
        return SaveResult::refused(refused.why());
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("cmdDelete_Click"), e,
                          e.statement().isEmpty() ? sql : e.statement());
        return SaveResult::failed();
    }
}

}  // namespace kestrano
