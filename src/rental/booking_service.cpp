#include "rental/booking_service.h"

#include "core/context.h"
#include "rental/earnings.h"
#include "store/helpers.h"

#include <QDateTime>
#include <QSet>

namespace kestrano {

namespace {

constexpr int kNoCurrentRecord = 3021;

QDate dateOf(const QVariant& stored) {
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

// " AND <column> NOT IN (?, ...)" for the items left as they are.
QString notIn(const QString& column, const QSet<qint64>& ids, QVariantList& values) {
    if (ids.isEmpty()) return {};
    QStringList marks;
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

BookingService::BookingService(Context& ctx, QString formName)
    : m_ctx(ctx),
      m_formName(std::move(formName)),
      m_returnMode(m_formName.compare(kReturnForm, Qt::CaseInsensitive) == 0) {}

QString BookingService::tableName() const {
    return m_returnMode ? QStringLiteral("Dress_Return") : QStringLiteral("Dress_Booking");
}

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
        sql += QStringLiteral(
            " AND (B.ID = ? OR B.CustomerName LIKE ? ESCAPE '\\' OR B.MobileNo_1 LIKE ? ESCAPE '\\'"
            " OR B.MobileNo_2 LIKE ? ESCAPE '\\' OR B.Place LIKE ? ESCAPE '\\')");
        values << leadingNumber(text) << prefix << prefix << prefix << prefix;
    }
    sql += QStringLiteral(" ORDER BY D.EntryDate, D.ID");
    QVector<BookingListRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& r) {
            rows.append(BookingListRow{r.at(0).toLongLong(), r.at(2).toLongLong(), dateOf(r.at(1)),
                                       r.at(3).toString(), r.at(4).toString()});
            return true;
        });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("Fill_List"), e, sql);
        rows.clear();
    }
    return rows;
}

BookingItemRow BookingService::rowOf(const QVector<QVariant>& r, bool selected,
                                     bool returned) const {
    BookingItemRow row;
    row.selected = selected;
    row.itemId = r.at(0).toLongLong();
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

QVector<BookingItemRow> BookingService::readRows(
    const QString& sql, const QVariantList& values,
    const std::function<bool(const QVector<QVariant>&)>& ticked, const QString& procedure) const {
    QVector<BookingItemRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& r) {
            const bool returned = !m_returnMode && r.at(13).toLongLong() > 0;
            rows.append(rowOf(r, ticked(r), returned));
            return true;
        });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, procedure, e, sql);
    }
    return rows;
}

std::optional<BookingEntry> BookingService::FillFields(qint64 entryId) const {
    const QString person = m_returnMode ? QStringLiteral("ReturnBy") : QStringLiteral("DeliveryTo");
    const QString sql =
        QStringLiteral("SELECT DR.ID, DR.EntryDate, DR.OrderID, DR.PayMode, DR.") + person +
        QStringLiteral(", B.CustomerName, B.MobileNo_1, B.MobileNo_2, B.Address, B.Place FROM ") +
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
    } catch (const DbError& ex) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("FillFields"), ex, sql);
        return std::nullopt;
    }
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

PendingOrder BookingService::FillOrder(qint64 orderId) const {
    PendingOrder pending;
    const QString condition =
        m_returnMode ? QStringLiteral("IsBooked = 1 AND (IsReturned = 0 OR IsReturned IS NULL)")
                     : QStringLiteral("(IsBooked = 0 OR IsBooked IS NULL)");
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE ") + condition +
                  QStringLiteral(" AND ParentID = ? AND YourProfileID = ?");
    try {
        const qint64 count =
            m_ctx.yearDb().scalar(sql, {orderId, m_ctx.CurrentProfileID}).toLongLong();
        if (count == 0) {
            pending.refusal = CheckFailure{m_returnMode ? QStringLiteral("No Pending Return.")
                                                        : QStringLiteral("No Pending Booking."),
                                           booking_fields::OrderNo};
            return pending;
        }
        sql = QStringLiteral(
            "SELECT CustomerName, MobileNo_1, MobileNo_2, Address, Place FROM Dress_Order "
            "WHERE ID = ?");
        const RecordSet rs = m_ctx.yearDb().query(sql, {orderId});
        if (!rs.isEmpty()) {
            auto text = [&](int column) { return rs.value(0, column).toString(); };
            pending.customer = OrderCustomer{text(0), text(1), text(2), text(3), text(4)};
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("FillBooking"), e, sql);
        pending.refusal = CheckFailure{};
        return pending;
    }
    pending.rows = FillBooking_Details(orderId);
    return pending;
}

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
        row.charges = 0;
        row.refund = 0;
        row.returned = false;
    }
    return rows;
}

qint64 BookingService::nextEntryNumber() const {
    return Get_New_ID(m_ctx, QStringLiteral("ID"), tableName());
}

BookingEntry BookingService::newEntry(const QDate& entryDate) const {
    BookingEntry e;
    e.id = nextEntryNumber();
    e.entryDate = entryDate;
    e.payMode = QStringLiteral("UPI");
    return e;
}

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
    int ticked = 0;
    const QString sql = QStringLiteral("SELECT Status, BookingID FROM Master WHERE ID = ?");
    for (int r = 1; r <= entry.rows.size(); ++r) {
        const BookingItemRow& row = entry.rows.at(r - 1);
        if (!row.selected) continue;
        ++ticked;
        if (m_returnMode || row.returned) continue;
        // Read now, not when the window opened: another window may have handed
        // the item over meanwhile.
        try {
            const RecordSet rs = m_ctx.yearDb().query(sql, {row.itemId});
            if (rs.isEmpty()) continue;
            const bool booked = rs.value(0, 0).toString().compare(QStringLiteral("Booked"),
                                                                  Qt::CaseInsensitive) == 0;
            const bool byThisEntry = !isNew && rs.value(0, 1).toLongLong() == entry.id;
            if (booked && !byThisEntry) {
                return CheckFailure{QStringLiteral("Dress already Delivered, but not Returned."),
                                    booking_fields::Grid, r, Code};
            }
        } catch (const DbError& e) {
            m_ctx.ErrorReport(m_formName, QStringLiteral("ValidateEntry"), e, sql);
            return CheckFailure{QString(), booking_fields::Grid, r, Code};
        }
    }
    if (ticked == 0) {
        return CheckFailure{QStringLiteral("Minimum One Dress should be Selected."),
                            booking_fields::Grid};
    }
    return std::nullopt;
}

QString BookingService::saveQuestion() const {
    return QStringLiteral("Save ") + m_formName + QStringLiteral(" Details?");
}

bool BookingService::SaveFields(BookingEntry& entry, bool isNew) {
    if (!isNew && !m_ctx.CurrentUserIsAdmin) return false;
    // The refund is always the deposit less what is still due and the charges.
    QVector<BookingItemRow> rows = entry.rows;
    for (BookingItemRow& row : rows) {
        row.refund = m_returnMode ? refundOf(row) : 0;
        if (!m_returnMode) row.charges = 0;
    }
    const BookingTotals totals = RecomputeTotals(rows);
    const QString stamp = now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
        if (isNew) {
            sql = QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM ") + table;
            id = db.scalar(sql).toLongLong();
            if (m_returnMode) {
                sql = QStringLiteral(
                    "INSERT INTO Dress_Return (YourProfileID, ID, EntryDate, OrderID, PayMode,"
                    " ReturnBy, Total_Charges, Total_Refund, CreatedUserID, ModUserID, ModDate)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                db.exec(sql, {profile, id, entry.entryDate, entry.orderId, entry.payMode,
                              entry.person, totals.charges, totals.refund, m_ctx.CurrentUserID,
                              m_ctx.CurrentUserID, stamp});
            } else {
                sql = QStringLiteral(
                    "INSERT INTO Dress_Booking (YourProfileID, ID, EntryDate, OrderID, PayMode,"
                    " DeliveryTo, Total_Deposit, CreatedUserID, ModUserID, ModDate)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                db.exec(sql,
                        {profile, id, entry.entryDate, entry.orderId, entry.payMode, entry.person,
                         totals.deposit, m_ctx.CurrentUserID, m_ctx.CurrentUserID, stamp});
            }
        } else {
            QVariantList values{entry.entryDate, entry.orderId, entry.payMode, entry.person};
            if (m_returnMode) {
                sql = QStringLiteral(
                    "UPDATE Dress_Return SET EntryDate = ?, OrderID = ?, PayMode = ?, ReturnBy = ?,"
                    " Total_Charges = ?, Total_Refund = ?, ModUserID = ?, ModDate = ? WHERE ID = "
                    "?");
                values << totals.charges << totals.refund;
            } else {
                sql = QStringLiteral(
                    "UPDATE Dress_Booking SET EntryDate = ?, OrderID = ?, PayMode = ?,"
                    " DeliveryTo = ?, Total_Deposit = ?, ModUserID = ?, ModDate = ? WHERE ID = ?");
                values << totals.deposit;
            }
            values << m_ctx.CurrentUserID << stamp << id;
            if (db.exec(sql, values) == 0) {
                throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
            }
        }

        procedure = QStringLiteral("SaveFields_Details");
        // A Booking's items that have come back since stay as they are.
        QSet<qint64> keep;
        for (const BookingItemRow& row : rows) {
            if (row.returned) keep.insert(row.itemId);
        }
        if (!m_returnMode && !isNew) {
            sql = QStringLiteral(
                "SELECT DressID FROM Dress_OBR_Details WHERE BookingID = ? AND IsReturned = 1");
            db.forEachRow(sql, {id}, [&](const QVector<QVariant>& r) {
                keep.insert(r.at(0).toLongLong());
                return true;
            });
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
            values = {m_returnMode ? QStringLiteral("Booked") : QStringLiteral("Available"), id};
            sql = QStringLiteral("UPDATE Master SET Status = ?, ") + idColumn +
                  QStringLiteral(" = 0 WHERE ") + idColumn + QStringLiteral(" = ?") +
                  notIn(QStringLiteral("ID"), keep, values);
            db.exec(sql, values);
        }
        for (const BookingItemRow& row : rows) {
            if (row.itemId < 1) continue;
            if (row.selected && !keep.contains(row.itemId)) {
                if (m_returnMode) {
                    // Only what is out with the customer can come back.
                    sql = QStringLiteral(
                        "UPDATE Dress_OBR_Details SET IsReturned = 1, ReturnID = ?,"
                        " Return_EntryDate = ?, Return_Charges = ?, Return_Refund = ?"
                        " WHERE ParentID = ? AND DressID = ? AND IsBooked = 1");
                    if (db.exec(sql, {id, entry.entryDate, row.charges, row.refund, entry.orderId,
                                      row.itemId}) == 0) {
                        throw DbError(kNoCurrentRecord,
                                      QStringLiteral("Item %1 of order %2 is not handed over.")
                                          .arg(row.itemCode)
                                          .arg(entry.orderId),
                                      sql);
                    }
                    // The item's own state follows only while this hand-over is its
                    // latest: once it is out again with another customer, an edit of
                    // an old return must not call it back.
                    sql = QStringLiteral(
                        "UPDATE Master SET Status = 'Returned', ReturnID = ? WHERE ID = ? AND "
                        "BookingID = (SELECT MAX(BookingID) FROM Dress_OBR_Details WHERE "
                        "ParentID = ? AND DressID = ?)");
                    db.exec(sql, {id, row.itemId, entry.orderId, row.itemId});
                } else {
                    sql = QStringLiteral(
                        "UPDATE Dress_OBR_Details SET IsBooked = 1, BookingID = ?,"
                        " Booking_EntryDate = ?, Booking_Deposit = ?"
                        " WHERE ParentID = ? AND DressID = ?");
                    db.exec(sql, {id, entry.entryDate, row.deposit, entry.orderId, row.itemId});
                    // Out again: the return it last came back with is history.
                    sql = QStringLiteral(
                        "UPDATE Master SET Status = 'Booked', BookingID = ?, ReturnID = 0 WHERE "
                        "ID = ?");
                    db.exec(sql, {id, row.itemId});
                }
            }
            sql = QStringLiteral("Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID");
            Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, entry.orderId,
                                                                      row.itemId);
        }
        procedure = QStringLiteral("SaveFields");
        Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, entry.orderId, 0);
        tx.commit();
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, procedure, e, e.statement().isEmpty() ? sql : e.statement());
        return false;
    }
    entry.id = id;
    entry.rows = rows;
    return true;
}

CheckResult BookingService::checkDelete(qint64 /*entryId*/, qint64 orderId) const {
    if (!m_ctx.CurrentUserIsAdmin) return CheckFailure{};
    if (m_returnMode) return std::nullopt;
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsReturned = 1 AND "
        "YourProfileID = ?");
    try {
        if (m_ctx.yearDb().scalar(sql, {orderId, m_ctx.CurrentProfileID}).toLongLong() > 0) {
            return CheckFailure{QStringLiteral("Booking already Returned, So NO DELETE.")};
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("cmdDelete_Click"), e, sql);
        return CheckFailure{};
    }
    return std::nullopt;
}

QString BookingService::deleteQuestion() const {
    return QStringLiteral("Delete Booking?");
}

bool BookingService::deleteEntry(qint64 entryId, qint64 orderId) {
    if (!m_ctx.CurrentUserIsAdmin) return false;
    const qint64 profile = m_ctx.CurrentProfileID;
    const QString idColumn =
        m_returnMode ? QStringLiteral("ReturnID") : QStringLiteral("BookingID");
    QString sql;
    try {
        Database& db = m_ctx.yearDb();
        Transaction tx(db);
        if (!m_returnMode) {
            // Checked again under the write lock: a return may have come meanwhile.
            sql = QStringLiteral(
                "SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ? AND IsReturned = 1");
            if (db.scalar(sql, {orderId}).toLongLong() > 0) {
                throw DbError(kNoCurrentRecord,
                              QStringLiteral("Booking already Returned, So NO DELETE."));
            }
        }
        sql = QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(" WHERE ID = ?");
        if (db.exec(sql, {entryId}) == 0) {
            throw DbError(kNoCurrentRecord, QStringLiteral("No current record."));
        }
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
            sql = QStringLiteral(
                "UPDATE Master SET Status = 'Booked', ReturnID = 0 WHERE ReturnID = ?");
        } else {
            sql = QStringLiteral(
                "UPDATE Dress_OBR_Details SET IsBooked = 0, BookingID = 0, Booking_EntryDate = "
                "NULL,"
                " Booking_Deposit = 0 WHERE BookingID = ?");
            db.exec(sql, {entryId});
            sql = QStringLiteral(
                "UPDATE Master SET Status = 'Available', BookingID = 0 WHERE BookingID = ?");
        }
        db.exec(sql, {entryId});
        sql = QStringLiteral("Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID");
        for (qint64 item : items) {
            if (item > 0) {
                Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, orderId,
                                                                          item);
            }
        }
        Update_Earnings_AND_BalanceCollected_Of_Dress_AND_OrderID(db, profile, orderId, 0);
        tx.commit();
        return true;
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("cmdDelete_Click"), e,
                          e.statement().isEmpty() ? sql : e.statement());
        return false;
    }
}

}  // namespace kestrano
