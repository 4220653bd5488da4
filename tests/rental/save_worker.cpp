// A second program saving in the same shop, through the services the windows
// use, for the tests of saves made at the same moment.
//
//   save_worker script SHOP      commands on standard input, one answer line each:
//       order CUSTOMER ITEM FROM TO RENT   a new order of one item, checked
//       booking ORDER ITEM DEPOSIT         a new Booking of one item of an order, checked
//       save                               saves what was checked last
//     answers: "valid", "saved ID", "refused MESSAGE", "failed"
//   save_worker stress SHOP SEED MILLISECONDS TAG
//       random orders, Bookings, Returns, edits and deletes of its own entries
//       on the shop's catalogue until the time is up; then checks that every
//       save it was told was done is stored and nothing it was refused is.
//       Prints its counts; exit 0 when everything is as told, 3 otherwise.
//   save_worker check SHOP
//       the shop's invariants; exit 0 when none is broken, 3 otherwise.
//
// The database password comes from KESTRANO_DB_PASSWORD.
#include "core/context.h"
#include "core/error_report.h"
#include "rental/booking_service.h"
#include "rental/order_service.h"

#include "support/shop_invariants.h"
#include "support/test_shop.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <variant>

using namespace kestrano;

namespace {

// std::endl flushes after each line, so a parent reading answers line by line gets each one as
// soon as it is written.
void say(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

// Each error goes to stderr and is counted. main turns a non-zero count into exit code 5 when the
// mode itself returned 0.
class StderrReporter : public ErrorReporter {
  public:
    void showError(const QString& text) override {
        std::cerr << text.toStdString() << std::endl;
        ++count;
    }
    int count = 0;
};

// Turns a save outcome into one answer line. The ID is passed in separately and read from the
// entry after the save.
QString answer(const SaveResult& result, qint64 id) {
    if (result.isSaved()) return QStringLiteral("saved ") + QString::number(id);
    if (result.isRefused()) return QStringLiteral("refused ") + result.refusal.message;
    return QStringLiteral("failed");
}

// ------------------------------------------------------------------ script

int runScript(Context& ctx) {
    OrderService orders(ctx);
    BookingService bookings(ctx, BookingService::kBookingForm);
    // Holds whatever the last order or booking command checked. The next save uses it and then
    // clears it, so a second save in a row answers "failed nothing checked".
    std::variant<std::monostate, OrderEntry, BookingEntry> checked;
    std::string line;
    while (std::getline(std::cin, line)) {
        // Words are split on single spaces, with empty parts skipped, so no argument can contain a
        // space. For example, "order Asha 11 2025-03-01 2025-03-03 1500" gives six words.
        const QStringList words =
            QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        const QString command = words.first();
        if (command == QStringLiteral("order") && words.size() == 6) {
            // The booking date also serves as the entry date. The one item goes into the first row
            // of the new entry, and its ID and code both come from the same word.
            OrderEntry e = orders.newEntry(QDate::fromString(words[3], Qt::ISODate));
            e.customerName = words[1];
            e.mobileNo1 = QStringLiteral("98470 12345");
            OrderItemRow& row = e.rows.first();
            row.itemId = words[2].toLongLong();
            row.itemCode = words[2];
            row.bookingDate = QDate::fromString(words[3], Qt::ISODate);
            row.returnDate = QDate::fromString(words[4], Qt::ISODate);
            row.rent = words[5].toLongLong();
            // A CheckResult that tests true is a refusal and carries a message; an empty one means
            // valid. The entry is stored in checked even when refused, so a later save still
            // passes it to SaveFields.
            const CheckResult refused = orders.ValidateEntry(e, true);
            say(refused ? QStringLiteral("refused ") + refused->message : QStringLiteral("valid"));
            checked = e;
        } else if (command == QStringLiteral("booking") && words.size() == 4) {
            // The entry date is fixed at 2025-03-10. Only rows of the filled order whose item
            // matches the given ID are ticked, each with the given deposit. If no row matches,
            // nothing is selected.
            BookingEntry e = bookings.newEntry(QDate(2025, 3, 10));
            const PendingOrder pending = bookings.FillOrder(words[1].toLongLong());
            e.orderId = words[1].toLongLong();
            e.customer = pending.customer;
            e.rows = pending.rows;
            e.person = QStringLiteral("worker");
            for (BookingItemRow& r : e.rows) {
                if (r.itemId != words[2].toLongLong()) continue;
                r.selected = true;
                r.deposit = words[3].toLongLong();
            }
            const CheckResult refused = bookings.ValidateEntry(e, true);
            say(refused ? QStringLiteral("refused ") + refused->message : QStringLiteral("valid"));
            checked = e;
        } else if (command == QStringLiteral("save")) {
            if (auto* order = std::get_if<OrderEntry>(&checked)) {
                // true is passed for a new entry; the stress code passes false when it saves an
                // edited entry it loaded.
                const SaveResult r = orders.SaveFields(*order, true);
                say(answer(r, order->id));
            } else if (auto* booking = std::get_if<BookingEntry>(&checked)) {
                const SaveResult r = bookings.SaveFields(*booking, true);
                say(answer(r, booking->id));
            } else {
                say(QStringLiteral("failed nothing checked"));
            }
            checked = std::monostate{};
        } else {
            say(QStringLiteral("failed unknown command"));
        }
    }
    // Always 0: problems are reported as answer lines, and main still looks at the reporter's
    // count.
    return 0;
}

// ------------------------------------------------------------------ stress

// What this program believes it stored, entry by entry; nobody else touches
// its orders, so the file must end up holding exactly this.
struct ModelRow {
    // Mirrors the columns that verify reads back. An ID of 0 means no Booking or Return, with
    // deposit or charges 0 to match.
    qint64 item = 0;
    QDate from;
    QDate to;
    qint64 rent = 0;
    bool cancelled = false;
    qint64 bookingId = 0;
    qint64 deposit = 0;
    qint64 returnId = 0;
    qint64 charges = 0;
};

struct ModelOrder {
    QString customer;
    QVector<ModelRow> rows;

    // Returns the first row of the item, or nullptr. newOrder and editOrder never add an item that
    // the order already holds, so each item has at most one row.
    ModelRow* row(qint64 item) {
        for (ModelRow& r : rows)
            if (r.item == item) return &r;
        return nullptr;
    }
};

// For a Booking or Return: the order it belongs to and the person marker last saved with it.
// verify checks these against OrderID and DeliveryTo or ReturnBy.
struct ModelEntry {
    qint64 order = 0;
    QString person;
};

class Stress {
  public:
    Stress(Context& ctx, quint32 seed, QString tag)
        : m_ctx(ctx),
          m_orders(ctx),
          m_bookings(ctx, BookingService::kBookingForm),
          m_returns(ctx, BookingService::kReturnForm),
          m_random(seed),
          m_tag(std::move(tag)) {
        // Loads every Master ID in ID order. All random item choices draw from this list.
        ctx.yearDb().forEachRow(QStringLiteral("SELECT ID FROM Master ORDER BY ID"), {},
                                [&](const QVector<QVariant>& r) {
                                    m_items << r.at(0).toLongLong();
                                    return true;
                                });
    }

    // A step already started runs to its end, so a run can last a little longer than the time
    // asked for.
    void run(qint64 milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) step();
    }

    int verify();
    // QMap keeps its keys sorted, so the output reads like "booking.saved=3 order.refused=1
    // order.saved=9".
    QString counts() const {
        QStringList parts;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            parts << it.key() + QLatin1Char('=') + QString::number(it.value());
        return parts.join(QLatin1Char(' '));
    }

  private:
    // pick(n) is uniform over 0..n-1. chance(30) is true for 30 of the 100 values of pick(100).
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }
    // The operator answers "Save?" a moment after the checks: the window
    // another program may save in.
    bool asked() {
        // Sleeps 0 to 4999 microseconds and always returns true, so it can sit after the check in
        // an && without changing which saves happen.
        QThread::usleep(static_cast<unsigned long>(pick(5000)));
        return true;
    }
    // Tag plus a running serial, such as "A-1", "A-2". These let verify find by name the orders
    // and entries that were refused, provided each worker has its own tag.
    QString marker() { return m_tag + QLatin1Char('-') + QString::number(++m_serial); }
    void count(const QString& what, const SaveResult& r) {
        m_counts[what + (r.isSaved()     ? QStringLiteral(".saved")
                         : r.isRefused() ? QStringLiteral(".refused")
                                         : QStringLiteral(".failed"))]++;
    }

    // Out of 100: 30 new orders, 10 order edits, 4 order deletes, 20 Bookings, 16 Returns, 6
    // Booking edits, 3 Booking deletes, 6 Return edits and 5 Return deletes.
    void step() {
        const int p = pick(100);
        if (p < 30) return newOrder();
        if (p < 40) return editOrder();
        if (p < 44) return deleteOrder();
        if (p < 64) return handOver();
        if (p < 80) return takeBack();
        if (p < 86) return editEntry(false);
        if (p < 89) return deleteEntry(false);
        if (p < 95) return editEntry(true);
        return deleteEntry(true);
    }

    OrderItemRow randomRow(qint64 item) {
        OrderItemRow row;
        row.itemId = item;
        row.itemCode = QString::number(item);
        // The booking falls 0 to 23 days after kFirstDay and the return 1 to 3 days later. Rent
        // runs from 100 to 2000 in steps of 100.
        row.bookingDate = kFirstDay.addDays(pick(24));
        // Never a same-day rental: any two rows of an item that share a day collide.
        row.returnDate = row.bookingDate.addDays(1 + pick(3));
        row.rent = 100 * (1 + pick(20));
        return row;
    }

    // Booking, deposit, Return and charges stay 0, because a new or edited order row carries none
    // of them.
    static ModelRow modelRow(const OrderItemRow& row) {
        return ModelRow{row.itemId, row.bookingDate, row.returnDate, row.rent, row.cancelled};
    }

    void newOrder() {
        // The entry is dated five days before kFirstDay. One to three items are drawn and repeats
        // are skipped, so an order can get fewer rows than drawn. The empty row added last never
        // reaches the model, which keeps only rows with an item ID above 0.
        OrderEntry e = m_orders.newEntry(kFirstDay.addDays(-5));
        e.customerName = marker();
        e.mobileNo1 = QStringLiteral("98470 12345");
        e.rows.clear();
        QSet<qint64> used;
        for (int n = 1 + pick(3); n > 0; --n) {
            const qint64 item = m_items.at(pick(int(m_items.size())));
            if (used.contains(item)) continue;
            used.insert(item);
            e.rows << randomRow(item);
        }
        e.rows << OrderItemRow{};
        // Starting as a refusal means a failed check counts as refused and records the customer
        // marker. verify then requires that no order under that name was stored.
        SaveResult r = SaveResult::refused(CheckFailure{QStringLiteral("checked")});
        if (!m_orders.ValidateEntry(e, true) && asked()) r = m_orders.SaveFields(e, true);
        count(QStringLiteral("order"), r);
        if (!r.isSaved()) {
            if (r.isRefused()) m_refusedCustomers << e.customerName;
            return;
        }
        // The model is keyed by the ID the entry holds after the save.
        ModelOrder& o = m_model[e.id];
        o.customer = e.customerName;
        for (const OrderItemRow& row : e.rows)
            if (row.itemId > 0) o.rows << modelRow(row);
    }

    // One of this program's orders that has a row of the given kind.
    qint64 ownOrder(const std::function<bool(const ModelRow&)>& wanted) {
        // Collects each order that has at least one row meeting the condition, then picks one at
        // random. It returns 0 when there is none, which callers take as nothing to do.
        QVector<qint64> ids;
        for (auto it = m_model.cbegin(); it != m_model.cend(); ++it) {
            for (const ModelRow& row : it.value().rows) {
                if (wanted(row)) {
                    ids << it.key();
                    break;
                }
            }
        }
        return ids.isEmpty() ? 0 : ids.at(pick(int(ids.size())));
    }

    // pending: a row neither handed over nor cancelled. out: a row handed over and not yet
    // returned.
    static bool pending(const ModelRow& r) { return r.bookingId == 0 && !r.cancelled; }
    static bool out(const ModelRow& r) { return r.bookingId > 0 && r.returnId == 0; }

    void editOrder() {
        const qint64 id = ownOrder(pending);
        if (id == 0) return;
        std::optional<OrderEntry> e = m_orders.FillFields(id);
        if (!e) return;
        QVector<int> open;
        // Collects the rows still open in the loaded order. One of them gets a new rent, and a
        // quarter of the time it is also cancelled. Thirty percent of the time, an item the order
        // lacks is added.
        for (int i = 0; i < e->rows.size(); ++i)
            if (!e->rows[i].handedOver() && !e->rows[i].cancelled) open << i;
        OrderItemRow& changed = e->rows[open.at(pick(int(open.size())))];
        changed.rent = 100 * (1 + pick(20));
        if (chance(25)) changed.cancelled = true;
        if (chance(30)) {
            const qint64 item = m_items.at(pick(int(m_items.size())));
            bool there = false;
            for (const OrderItemRow& row : e->rows) there = there || row.itemId == item;
            if (!there) e->rows << randomRow(item);
        }
        SaveResult r = SaveResult::refused(CheckFailure{QStringLiteral("checked")});
        if (!m_orders.ValidateEntry(*e, false) && asked()) r = m_orders.SaveFields(*e, false);
        count(QStringLiteral("order-edit"), r);
        if (!r.isSaved()) return;
        ModelOrder& o = m_model[id];
        QVector<ModelRow> rows;
        for (const OrderItemRow& row : e->rows) {
            if (row.itemId < 1) continue;
            // A handed-over row keeps its model values, Booking and Return included. Every other
            // row is rebuilt from the saved form with its Booking fields at 0.
            rows << (row.handedOver() ? *o.row(row.itemId) : modelRow(row));
        }
        o.rows = rows;
    }

    void deleteOrder() {
        // Only orders with no row carrying a Booking ID can be deleted. The ID is remembered so
        // that verify can require the order and all its rows to be gone.
        QVector<qint64> ids;
        for (auto it = m_model.cbegin(); it != m_model.cend(); ++it) {
            bool any = false;
            for (const ModelRow& row : it.value().rows) any = any || row.bookingId > 0;
            if (!any) ids << it.key();
        }
        if (ids.isEmpty()) return;
        const qint64 id = ids.at(pick(int(ids.size())));
        const SaveResult r = m_orders.deleteOrder(id);
        count(QStringLiteral("order-delete"), r);
        if (!r.isSaved()) return;
        m_model.remove(id);
        m_deletedOrders << id;
    }

    // Each row is ticked with a chance of 60 in 100. Returns get charges from 0 to 450 in steps of
    // 50 and a refund from refundOf; Bookings get a deposit from 0 to 2000 in steps of 500. If
    // nothing was ticked, the first row is ticked so the entry has a selection, and its deposit
    // stays as loaded.
    void tickSome(QVector<BookingItemRow>& rows, bool returns) {
        bool any = false;
        for (BookingItemRow& row : rows) {
            if (!chance(60)) continue;
            row.selected = any = true;
            if (returns) {
                row.charges = 50 * pick(10);
                row.refund = refundOf(row);
            } else {
                row.deposit = 500 * pick(5);
            }
        }
        if (!any && !rows.isEmpty()) {
            rows.first().selected = true;
            if (returns) rows.first().refund = refundOf(rows.first());
        }
    }

    void handOver() { newEntry(false); }
    void takeBack() { newEntry(true); }

    void newEntry(bool returns) {
        // A Return needs an order with a row out, and a Booking needs one with a pending row. If
        // FillOrder refuses, no entry is tried and nothing is counted.
        const qint64 order = ownOrder(returns ? out : pending);
        if (order == 0) return;
        BookingService& s = returns ? m_returns : m_bookings;
        BookingEntry e = s.newEntry(kFirstDay.addDays(pick(20)));
        const PendingOrder p = s.FillOrder(order);
        if (p.refusal) return;
        e.orderId = order;
        e.customer = p.customer;
        e.rows = p.rows;
        e.person = marker();
        tickSome(e.rows, returns);
        SaveResult r = SaveResult::refused(CheckFailure{QStringLiteral("checked")});
        if (!s.ValidateEntry(e, true) && asked()) r = s.SaveFields(e, true);
        count(returns ? QStringLiteral("return") : QStringLiteral("booking"), r);
        if (!r.isSaved()) {
            if (r.isRefused()) m_refusedPersons << e.person;
            return;
        }
        (returns ? m_returnEntries : m_bookingEntries)[e.id] = ModelEntry{order, e.person};
        apply(e, returns);
    }

    // What a saved entry did to its order's rows.
    void apply(const BookingEntry& e, bool returns) {
        ModelOrder& o = m_model[e.orderId];
        for (ModelRow& row : o.rows) {
            // A Booking's rows that have come back stay as they are.
            if (!returns && row.returnId > 0) continue;
            qint64& id = returns ? row.returnId : row.bookingId;
            if (id == e.id) {
                id = 0;
                (returns ? row.charges : row.deposit) = 0;
            }
        }
        for (const BookingItemRow& row : e.rows) {
            if (!row.selected || row.returned) continue;
            ModelRow* m = o.row(row.itemId);
            if (returns) {
                m->returnId = e.id;
                m->charges = row.charges;
            } else {
                m->bookingId = e.id;
                m->deposit = row.deposit;
            }
        }
    }

    // The entry is loaded and the rows FillBooking_Details gives for its order are appended. Each
    // row not marked returned has an even chance to change: a ticked row is unticked 40% of the
    // time, and otherwise the row is ticked with a new deposit or charges. A new person marker
    // lets verify confirm which save is stored.
    void editEntry(bool returns) {
        QMap<qint64, ModelEntry>& entries = returns ? m_returnEntries : m_bookingEntries;
        if (entries.isEmpty()) return;
        const qint64 id = entries.keys().at(pick(int(entries.size())));
        BookingService& s = returns ? m_returns : m_bookings;
        std::optional<BookingEntry> e = s.FillFields(id);
        if (!e) return;
        e->rows += s.FillBooking_Details(e->orderId);
        e->person = marker();
        for (BookingItemRow& row : e->rows) {
            if (row.returned || !chance(50)) continue;
            if (row.selected && chance(40)) {
                row.selected = false;
            } else {
                row.selected = true;
                if (returns) {
                    row.charges = 50 * pick(10);
                    row.refund = refundOf(row);
                } else {
                    row.deposit = 500 * pick(5);
                }
            }
        }
        SaveResult r = SaveResult::refused(CheckFailure{QStringLiteral("checked")});
        if (!s.ValidateEntry(*e, false) && asked()) r = s.SaveFields(*e, false);
        count(returns ? QStringLiteral("return-edit") : QStringLiteral("booking-edit"), r);
        if (!r.isSaved()) {
            if (r.isRefused()) m_refusedPersons << e->person;
            return;
        }
        // The entry keeps its order; only the person moves on to the new marker.
        entries[id].person = e->person;
        apply(*e, returns);
    }

    void deleteEntry(bool returns) {
        QMap<qint64, ModelEntry>& entries = returns ? m_returnEntries : m_bookingEntries;
        if (entries.isEmpty()) return;
        const qint64 id = entries.keys().at(pick(int(entries.size())));
        const ModelEntry entry = entries.value(id);
        BookingService& s = returns ? m_returns : m_bookings;
        // Deletes use no check and no pause. On success the entry is dropped from the model, and
        // its ID is kept so verify can require it gone.
        const SaveResult r = s.deleteEntry(id, entry.order);
        count(returns ? QStringLiteral("return-delete") : QStringLiteral("booking-delete"), r);
        if (!r.isSaved()) return;
        entries.remove(id);
        (returns ? m_deletedReturns : m_deletedBookings) << id;
        for (ModelRow& row : m_model[entry.order].rows) {
            // The chained assignment sets both the ID and the amount to 0.
            if (returns && row.returnId == id) row.returnId = row.charges = 0;
            if (!returns && row.bookingId == id) row.bookingId = row.deposit = 0;
        }
    }

    Context& m_ctx;
    OrderService m_orders;
    BookingService m_bookings;
    BookingService m_returns;
    std::mt19937 m_random;
    QString m_tag;
    int m_serial = 0;
    QVector<qint64> m_items;
    QMap<qint64, ModelOrder> m_model;
    QMap<qint64, ModelEntry> m_bookingEntries;
    QMap<qint64, ModelEntry> m_returnEntries;
    QVector<qint64> m_deletedOrders, m_deletedBookings, m_deletedReturns;
    QStringList m_refusedCustomers, m_refusedPersons;
    QMap<QString, int> m_counts;

    // Every generated date is counted from this day.
    static inline const QDate kFirstDay = QDate(2025, 1, 10);
};

// Compares the shop with the model. Each mismatch is printed to stderr with the tag and counted,
// and the count is returned.
int Stress::verify() {
    Database& db = m_ctx.yearDb();
    int wrong = 0;
    auto mismatch = [&](const QString& what) {
        std::cerr << m_tag.toStdString() << ": " << what.toStdString() << std::endl;
        ++wrong;
    };
    auto scalar = [&](const QString& sql, const QVariantList& values) {
        return db.scalar(sql, values).toLongLong();
    };
    for (auto it = m_model.cbegin(); it != m_model.cend(); ++it) {
        const qint64 id = it.key();
        // If the customer differs, the order's rows are not compared.
        if (db.scalar(QStringLiteral("SELECT CustomerName FROM Dress_Order WHERE ID = ?"), {id})
                .toString() != it.value().customer) {
            mismatch(QStringLiteral("order %1 is not %2's").arg(id).arg(it.value().customer));
            continue;
        }
        const RecordSet rs = db.query(
            QStringLiteral("SELECT DressID, Booking_Date, Return_Date, Rent_Demand, IsCancelled,"
                           " BookingID, Booking_Deposit, ReturnID, Return_Charges FROM"
                           " Dress_OBR_Details WHERE ParentID = ?"),
            {id});
        // A different row count skips the row-by-row comparison for that order.
        if (rs.recordCount() != it.value().rows.size()) {
            mismatch(QStringLiteral("order %1 has %2 rows, not %3")
                         .arg(id)
                         .arg(rs.recordCount())
                         .arg(it.value().rows.size()));
            continue;
        }
        for (int r = 0; r < rs.recordCount(); ++r) {
            ModelOrder o = it.value();
            const ModelRow* m = o.row(rs.value(r, 0).toLongLong());
            if (!m) {
                mismatch(QStringLiteral("order %1 holds item %2")
                             .arg(id)
                             .arg(rs.value(r, 0).toString()));
                continue;
            }
            // Listed in the SELECT's column order, with dates as ISO strings and cancelled as 1 or
            // 0.
            const QVector<QVariant> expected{m->item,
                                             m->from.toString(Qt::ISODate),
                                             m->to.toString(Qt::ISODate),
                                             m->rent,
                                             m->cancelled ? 1 : 0,
                                             m->bookingId,
                                             m->deposit,
                                             m->returnId,
                                             m->charges};
            QVector<QVariant> stored = rs.row(r);
            // A value that comes back invalid is read as 0, matching the model's 0 for no Booking
            // or Return.
            for (QVariant& v : stored) v = v.isValid() ? v : QVariant(0);
            QStringList a, b;
            // Both sides are compared as strings joined with '|', so a mismatch prints like
            // "11|2025-01-12|2025-01-14|500|0|7|1000|0|0".
            for (int c = 0; c < expected.size(); ++c) {
                a << expected[c].toString();
                b << stored[c].toString();
            }
            if (a != b) {
                mismatch(QStringLiteral("order %1 row: expected %2, stored %3")
                             .arg(id)
                             .arg(a.join(QLatin1Char('|')), b.join(QLatin1Char('|'))));
            }
        }
    }
    for (qint64 id : m_deletedOrders) {
        // A deleted order must leave neither its order record nor any item row behind.
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE ID = ?"), {id}) +
                scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID = ?"),
                       {id}) >
            0) {
            mismatch(QStringLiteral("deleted order %1 is still there").arg(id));
        }
    }
    for (const QString& customer : m_refusedCustomers) {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE CustomerName = ?"),
                   {customer}) > 0) {
            mismatch(QStringLiteral("refused order of %1 was stored").arg(customer));
        }
    }
    for (const QString& person : m_refusedPersons) {
        // One query adds the count of Bookings delivered to the marker and the count of Returns
        // made by it; both must be zero.
        if (scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Dress_Booking WHERE DeliveryTo ="
                                  " ?) + (SELECT COUNT(*) FROM Dress_Return WHERE ReturnBy = ?)"),
                   {person, person}) > 0) {
            mismatch(QStringLiteral("refused entry of %1 was stored").arg(person));
        }
    }
    for (bool returns : {false, true}) {
        const QString table =
            returns ? QStringLiteral("Dress_Return") : QStringLiteral("Dress_Booking");
        const QString person = returns ? QStringLiteral("ReturnBy") : QStringLiteral("DeliveryTo");
        const QMap<qint64, ModelEntry>& entries = returns ? m_returnEntries : m_bookingEntries;
        // Every entry still in the model must exist with its order and its last person. Every
        // deleted one must be absent from its table.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const RecordSet rs =
                db.query(QStringLiteral("SELECT OrderID, ") + person + QStringLiteral(" FROM ") +
                             table + QStringLiteral(" WHERE ID = ?"),
                         {it.key()});
            if (rs.isEmpty() || rs.value(0, 0).toLongLong() != it.value().order ||
                rs.value(0, 1).toString() != it.value().person) {
                mismatch(QStringLiteral("%1 %2 is not as saved").arg(table).arg(it.key()));
            }
        }
        for (qint64 id : returns ? m_deletedReturns : m_deletedBookings) {
            if (scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                           QStringLiteral(" WHERE ID = ?"),
                       {id}) > 0) {
                mismatch(QStringLiteral("deleted %1 %2 is still there").arg(table).arg(id));
            }
        }
    }
    return wrong;
}

// Runs for the given time, verifies, and prints the tag with the counts. It returns 3 if anything
// failed to match.
int runStress(Context& ctx, quint32 seed, qint64 milliseconds, const QString& tag) {
    Stress stress(ctx, seed, tag);
    stress.run(milliseconds);
    const int wrong = stress.verify();
    say(tag + QStringLiteral(" ") + stress.counts());
    return wrong == 0 ? 0 : 3;
}

// Prints each broken invariant on its own line, and returns 3 if there is any.
int runCheck(Context& ctx) {
    const QStringList breaches = test::shopInvariantBreaches(ctx.yearDb());
    for (const QString& b : breaches) say(b);
    return breaches.isEmpty() ? 0 : 3;
}

}  // namespace

// The arguments are the mode and then the shop folder. Exit codes are 2 for usage, lock or setup
// failures and for an unknown mode, 4 for a DbError, the mode's own code otherwise, and 5 as
// described at the end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::cerr << "usage: save_worker script|stress|check SHOP ..." << std::endl;
        return 2;
    }
    const QString password = qEnvironmentVariable("KESTRANO_DB_PASSWORD");
    // The year it opens is remembered in settings: never in the real user's.
    test::isolateSettings();
    StderrReporter reporter;
    Context ctx(args.at(2), password, &reporter);
    // It works on the shop as the window program does.
    if (ctx.shopLock.lockShared() != ShopLock::Result::Taken) {
        std::cerr << ctx.shopLock.errorString().toStdString() << std::endl;
        return 2;
    }
    if (!Set_Basic_Values(ctx)) return 2;
    // Acts as user 1 with admin rights, with the IDs and Photos folders taken from the shop.
    ctx.CurrentUserID = 1;
    ctx.CurrentUserIsAdmin = true;
    ctx.IDsFolder = ctx.folder(QStringLiteral("IDs"));
    ctx.PhotosFolder = ctx.folder(QStringLiteral("Photos"));
    // Stays 2 when the mode is unknown, or when stress is not given exactly a seed, a time and a
    // tag.
    int code = 2;
    try {
        if (args.at(1) == QStringLiteral("script")) {
            code = runScript(ctx);
        } else if (args.at(1) == QStringLiteral("stress") && args.size() == 6) {
            // Qt's number conversions give 0 for text that is not a number, so a bad seed or time
            // becomes 0.
            code = runStress(ctx, args.at(3).toUInt(), args.at(4).toLongLong(), args.at(5));
        } else if (args.at(1) == QStringLiteral("check")) {
            code = runCheck(ctx);
        }
    } catch (const DbError& e) {
        std::cerr << e.what() << std::endl;
        return 4;
    }
    // A failure reported by a service counts against the run.
    return code == 0 && reporter.count > 0 ? 5 : code;
}
