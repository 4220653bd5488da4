// Saves made at the same moment, or over a window's copy that another window
// or program has changed since: two real connections to one data file, or two
// real programs, never mocks. Every save checks its rules again under the
// write lock and refuses what the file no longer allows; nothing is half-saved.
#include "core/context.h"
#include "masters/item_service.h"
#include "rental/booking_service.h"
#include "rental/order_service.h"
#include "store/new_ids.h"

#include "support/shop_invariants.h"
#include "support/test_shop.h"

#include <QProcess>
#include <QTest>

#include <memory>

using namespace kestrano;
using test::TestShop;

namespace {

const QDate kOrdered(2025, 3, 1);

// A second program on the same shop, answering one line per command.
class Worker {
  public:
    explicit Worker(const QString& shop) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRANO_DB_PASSWORD"), TestShop::kDbPassword);
        m_process.setProcessEnvironment(env);
        m_process.start(qEnvironmentVariable("KESTRANO_SAVE_WORKER"),
                        {QStringLiteral("script"), shop});
    }
    ~Worker() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }
    void send(const QString& command) {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
    }
    QString answer() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000)) return QStringLiteral("no answer");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QString ask(const QString& command) {
        send(command);
        return answer();
    }

  private:
    QProcess m_process;
};

}  // namespace

class TestConcurrentSaves : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Another window's or program's connection to the same files.
    std::unique_ptr<Context> m_other;
    RecordingErrorReporter m_otherErrors;

    Context& ctx() { return m_shop->context(); }
    Context& other() { return *m_other; }
    Database& year() { return ctx().yearDb(); }

    qint64 count(const QString& sql, const QVariantList& values = {}) {
        return year().scalar(sql, values).toLongLong();
    }

    // An order of the given items from 10 to 12 March (rent 1000, 400
    // received each), saved through the order window's service.
    qint64 addOrder(Context& c, const QString& customer, const QList<qint64>& items,
                    const QDate& from = QDate(2025, 3, 10)) {
        OrderService s(c);
        OrderEntry e = s.newEntry(kOrdered);
        e.customerName = customer;
        e.mobileNo1 = QStringLiteral("98470 12345");
        e.rows.clear();
        for (qint64 item : items) {
            OrderItemRow row;
            row.itemId = item;
            row.itemCode = QString::number(item);
            row.bookingDate = from;
            row.returnDate = from.addDays(2);
            row.rent = 1000;
            row.received = 400;
            e.rows << row;
        }
        const CheckResult refused = s.ValidateEntry(e, true);
        if (refused) qWarning("%s", qPrintable(refused->message));
        if (refused || !s.SaveFields(e, true)) return 0;
        return e.id;
    }

    // A new Booking or Return of an order with the items ticked, as the window
    // holds it before Save.
    BookingEntry entryFor(BookingService& s, qint64 order, const QHash<qint64, qint64>& ticked) {
        BookingEntry e = s.newEntry(QDate(2025, 3, 10));
        const PendingOrder pending = s.FillOrder(order);
        e.orderId = order;
        e.customer = pending.customer;
        e.rows = pending.rows;
        e.person = QStringLiteral("Meera");
        for (BookingItemRow& r : e.rows) {
            if (!ticked.contains(r.itemId)) continue;
            r.selected = true;
            (s.isReturnMode() ? r.charges : r.deposit) = ticked.value(r.itemId);
            r.refund = s.isReturnMode() ? refundOf(r) : 0;
        }
        return e;
    }

    qint64 save(BookingService& s, BookingEntry e) {
        if (const CheckResult refused = s.ValidateEntry(e, true)) {
            qWarning("%s", qPrintable(refused->message));
            return 0;
        }
        return s.SaveFields(e, true) ? e.id : 0;
    }

    BookingEntry edited(BookingService& s, qint64 entry) {
        BookingEntry e = *s.FillFields(entry);
        e.rows += s.FillBooking_Details(e.orderId);
        return e;
    }

    QStringList dump() {
        QStringList lines;
        for (const QString& table :
             {QStringLiteral("Master"), QStringLiteral("Dress_Order"),
              QStringLiteral("Dress_OBR_Details"), QStringLiteral("Dress_Booking"),
              QStringLiteral("Dress_Return")}) {
            const RecordSet rs = year().query(QStringLiteral("SELECT * FROM ") + table +
                                              QStringLiteral(" ORDER BY 1, 2, 3, 4, 5"));
            for (int r = 0; r < rs.recordCount(); ++r) {
                QStringList cells;
                for (const QVariant& v : rs.row(r)) cells << v.toString();
                lines << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    void expectSound() {
        const QStringList breaches = test::shopInvariantBreaches(year());
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        ctx().PhotosFolder = m_shop->folder() + QStringLiteral("/Photos");
        ctx().IDsFolder = m_shop->folder() + QStringLiteral("/IDs");
        // Twelve dresses whose codes are their IDs.
        for (int id = 1; id <= 12; ++id) {
            year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, "
                                       "Status) VALUES (1, ?, 'Dress', ?, ?, 'Available')"),
                        {id, id, QStringLiteral("Dress %1").arg(id)});
        }
        m_otherErrors.shown.clear();
        m_other = std::make_unique<Context>(m_shop->folder(), TestShop::kDbPassword, &m_otherErrors);
        QVERIFY(Set_Basic_Values(*m_other));
        other().CurrentUserID = 1;
        other().CurrentUserIsAdmin = true;
        other().PhotosFolder = ctx().PhotosFolder;
        other().IDsFolder = ctx().IDsFolder;
    }
    void cleanup() {
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        QVERIFY2(m_otherErrors.shown.isEmpty(), qPrintable(m_otherErrors.shown.join(u'\n')));
        m_other.reset();
        m_shop.reset();
    }

    // Two programs check the same item for the same days; both are told it
    // is free; both save at once. One order holds the item, the other is
    // refused with the message the check gives.
    void aDoubleOrderFromTwoProgramsIsRefused() {
        Worker a(m_shop->folder());
        Worker b(m_shop->folder());
        QCOMPARE(a.ask(QStringLiteral("order Anu 1 2025-03-10 2025-03-12 1000")),
                 QStringLiteral("valid"));
        QCOMPARE(b.ask(QStringLiteral("order Bina 1 2025-03-11 2025-03-13 1200")),
                 QStringLiteral("valid"));
        a.send(QStringLiteral("save"));
        b.send(QStringLiteral("save"));
        const QStringList answers{a.answer(), b.answer()};
        const QStringList saved = answers.filter(QRegularExpression(QStringLiteral("^saved ")));
        QCOMPARE(saved.size(), 1);
        const QString winner = saved.first().section(QLatin1Char(' '), 1);
        QVERIFY2(answers.contains(QStringLiteral("refused Already Booking Date fixed for Order No. ") +
                                  winner),
                 qPrintable(answers.join(u'\n')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE DressID = 1")),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")), 1);
        expectSound();
    }

    // Item 9 on two orders for different days; two programs hand it over at
    // the same moment. One Booking takes it; the other is refused.
    void aDoubleHandOverFromTwoProgramsIsRefused() {
        const qint64 first = addOrder(ctx(), QStringLiteral("Anu"), {9});
        const qint64 second = addOrder(ctx(), QStringLiteral("Bina"), {9}, QDate(2025, 3, 20));
        QVERIFY(first > 0 && second > 0);
        Worker a(m_shop->folder());
        Worker b(m_shop->folder());
        QCOMPARE(a.ask(QStringLiteral("booking %1 9 500").arg(first)), QStringLiteral("valid"));
        QCOMPARE(b.ask(QStringLiteral("booking %1 9 700").arg(second)), QStringLiteral("valid"));
        a.send(QStringLiteral("save"));
        b.send(QStringLiteral("save"));
        const QStringList answers{a.answer(), b.answer()};
        const QStringList saved = answers.filter(QRegularExpression(QStringLiteral("^saved ")));
        QCOMPARE(saved.size(), 1);
        QVERIFY2(answers.contains(QStringLiteral("refused Dress already Delivered, but not Returned.")),
                 qPrintable(answers.join(u'\n')));
        const qint64 booking = saved.first().section(QLatin1Char(' '), 1).toLongLong();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE DressID = 9 "
                                      "AND IsBooked = 1")),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT BookingID FROM Master WHERE ID = 9")), booking);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_Booking")), 1);
        expectSound();
    }

    // The Booking window has order 1 (items 3 and 4) ticked; meanwhile the
    // order window changes item 3's row. The Booking is refused and nothing
    // is written; read again, the window keeps item 4 ticked with its deposit.
    void aHandOverOfARowChangedMeanwhileIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("row removed")
            << "remove"
            << "Dress/Jewellery Code 3 is no longer on Order No. 1: the order has been changed "
               "meanwhile. The entry has been read again.";
        QTest::newRow("row cancelled")
            << "cancel"
            << "Dress/Jewellery Code 3 of Order No. 1 has been cancelled meanwhile. The entry has "
               "been read again.";
        QTest::newRow("order deleted")
            << "delete" << "Order No. 1 has been deleted meanwhile by another window or program.";
    }
    void aHandOverOfARowChangedMeanwhileIsRefused() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QCOMPARE(addOrder(ctx(), QStringLiteral("Meera"), {3, 4}), 1);
        BookingService b(ctx(), BookingService::kBookingForm);
        BookingEntry window = entryFor(b, 1, {{3, 500}, {4, 800}});
        QVERIFY(!b.ValidateEntry(window, true));

        OrderService orders(other());
        if (change == QStringLiteral("delete")) {
            QVERIFY(orders.deleteOrder(1));
        } else {
            OrderEntry o = *orders.FillFields(1);
            if (change == QStringLiteral("remove")) o.rows.removeFirst();
            if (change == QStringLiteral("cancel")) o.rows.first().cancelled = true;
            QVERIFY(!orders.ValidateEntry(o, false));
            QVERIFY(orders.SaveFields(o, false));
        }
        const QStringList before = dump();
        const SaveResult saved = b.SaveFields(window, true);
        QVERIFY(saved.isRefused());
        QCOMPARE(saved.refusal.message, message);
        QCOMPARE(dump(), before);
        QCOMPARE(count(QStringLiteral("SELECT COALESCE(Status, '') FROM Master WHERE ID = 3 AND "
                                      "Status = 'Booked'")),
                 0);

        const std::optional<BookingEntry> again = b.reread(window, true);
        QVERIFY(again);
        if (change == QStringLiteral("delete")) {
            QVERIFY(again->rows.isEmpty());
            return;
        }
        QCOMPARE(again->rows.size(), 1);
        QCOMPARE(again->rows.first().itemId, 4);
        QVERIFY(again->rows.first().selected);
        QCOMPARE(again->rows.first().deposit, 800);
        BookingEntry retry = *again;
        QVERIFY(!b.ValidateEntry(retry, true));
        QVERIFY(b.SaveFields(retry, true));
        QCOMPARE(count(QStringLiteral("SELECT Total_Deposit FROM Dress_Booking")), 800);
        expectSound();
    }

    // The Return window shows a deposit of 500; meanwhile the Booking is
    // edited to 2000. The Return is refused and read again: the refund it
    // then saves comes from the stored deposit, and the earnings are the rent.
    void aRefundOverAStaleDepositIsRefused() {
        QCOMPARE(addOrder(ctx(), QStringLiteral("Meera"), {5}), 1);
        BookingService b(ctx(), BookingService::kBookingForm);
        const qint64 booking = save(b, entryFor(b, 1, {{5, 500}}));
        QVERIFY(booking > 0);
        BookingService r(ctx(), BookingService::kReturnForm);
        BookingEntry window = entryFor(r, 1, {{5, 0}});
        QCOMPARE(window.rows.first().refund, 500 - 600);

        BookingService otherBooking(other(), BookingService::kBookingForm);
        BookingEntry edit = edited(otherBooking, booking);
        edit.rows.first().deposit = 2000;
        QVERIFY(!otherBooking.ValidateEntry(edit, false));
        QVERIFY(otherBooking.SaveFields(edit, false));

        const SaveResult stale = r.SaveFields(window, true);
        QVERIFY(stale.isRefused());
        QCOMPARE(stale.refusal.message,
                 QStringLiteral("The deposit or the rent balance of Dress/Jewellery Code 5 has been "
                                "changed meanwhile: its refund is now 1400. The entry has been "
                                "read again."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_Return")), 0);
        BookingEntry again = *r.reread(window, true);
        QCOMPARE(again.rows.first().deposit, 2000);
        QCOMPARE(again.rows.first().refund, 1400);
        QVERIFY(r.SaveFields(again, true));
        QCOMPARE(count(QStringLiteral("SELECT Return_Refund FROM Dress_OBR_Details")), 1400);
        QCOMPARE(count(QStringLiteral("SELECT Total_Refund FROM Dress_Return")), 1400);
        QCOMPARE(count(QStringLiteral("SELECT Total_Earnings FROM Dress_Order")), 1000);
        expectSound();
    }

    // Order 1 handed over and back, then order 2 handed over: the old Return
    // can no longer be undone, by a delete or by unticking its row in an edit,
    // from a window that loaded it before the new hand-over.
    void anOldReturnIsNotUndoneOnceTheItemIsOutAgain_data() {
        QTest::addColumn<bool>("byDelete");
        QTest::newRow("deleted") << true;
        QTest::newRow("row unticked in an edit") << false;
    }
    void anOldReturnIsNotUndoneOnceTheItemIsOutAgain() {
        QFETCH(bool, byDelete);
        QCOMPARE(addOrder(ctx(), QStringLiteral("Anu"), {7}), 1);
        QCOMPARE(addOrder(ctx(), QStringLiteral("Bina"), {7}, QDate(2025, 3, 20)), 2);
        BookingService b(ctx(), BookingService::kBookingForm);
        BookingService r(ctx(), BookingService::kReturnForm);
        QVERIFY(save(b, entryFor(b, 1, {{7, 500}})) > 0);
        const qint64 back = save(r, entryFor(r, 1, {{7, 0}}));
        QVERIFY(back > 0);
        BookingEntry window = edited(r, back);  // loaded before the item goes out again

        BookingService otherBooking(other(), BookingService::kBookingForm);
        const qint64 again = save(otherBooking, entryFor(otherBooking, 2, {{7, 900}}));
        QVERIFY(again > 0);

        const QString message =
            QStringLiteral("Dress/Jewellery Code 7 has been handed over again since (Dress "
                           "Booking No. %1 of Order No. 2), so its return cannot be undone.")
                .arg(again);
        const QStringList before = dump();
        SaveResult undone;
        if (byDelete) {
            undone = r.deleteEntry(back, 1);
        } else {
            window.rows.first().selected = false;
            undone = r.SaveFields(window, false);
        }
        QVERIFY(undone.isRefused());
        QCOMPARE(undone.refusal.message, message);
        QCOMPARE(dump(), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE DressID = 7 "
                                      "AND IsBooked = 1 AND IsReturned = 0")),
                 1);
        expectSound();
    }

    // The order window read its item list before an item was deleted; the
    // order is refused, and the item's number is never given to a new item.
    void anOrderForAnItemDeletedMeanwhileIsRefused() {
        OrderService orders(ctx());
        OrderEntry e = orders.newEntry(kOrdered);
        e.customerName = QStringLiteral("Anu");
        e.mobileNo1 = QStringLiteral("98470 12345");
        OrderItemRow& row = e.rows.first();
        row.itemId = 12;
        row.itemCode = QStringLiteral("12");
        row.bookingDate = QDate(2025, 3, 10);
        row.returnDate = QDate(2025, 3, 11);
        row.rent = 700;
        QVERIFY(!orders.ValidateEntry(e, true));

        ItemService items(other(), QStringLiteral("Dress"));
        QVERIFY(!items.checkDelete(12));
        QVERIFY(items.deleteItem(12));

        const SaveResult saved = orders.SaveFields(e, true);
        QVERIFY(saved.isRefused());
        QCOMPARE(saved.refusal.message,
                 QStringLiteral("Dress/Jewellery Code 12 in Row 1 is no longer in the catalogue: "
                                "it has been deleted meanwhile. The item list has been read "
                                "again."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")), 0);

        // A new item with the same code is a new item: it never inherits the
        // deleted one's number, nor any row that named it.
        ItemEntry dress = items.newEntry();
        dress.code = 12;
        QVERIFY(!items.ValidateEntry(dress));
        QVERIFY(items.SaveFields(dress, true));
        QCOMPARE(dress.id, 13);
        expectSound();
    }

    // The item window found the item unused; meanwhile an order took it. The
    // delete is refused under the write lock and the item stays.
    void anItemTakenMeanwhileIsNotDeleted() {
        ItemService items(ctx(), QStringLiteral("Dress"));
        QVERIFY(!items.checkDelete(6));
        const qint64 order = addOrder(other(), QStringLiteral("Anu"), {6});
        QVERIFY(order > 0);
        const SaveResult deleted = items.deleteItem(6);
        QVERIFY(deleted.isRefused());
        QCOMPARE(deleted.refusal.message,
                 QStringLiteral("Dress Code 6 is used in Order No. %1.").arg(order));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Master WHERE ID = 6")), 1);
    }

    // A number once given is never given again, also after its row was
    // deleted: items, orders, Bookings and Returns.
    void aDeletedNumberIsNeverGivenAgain() {
        QCOMPARE(addOrder(ctx(), QStringLiteral("Anu"), {1}), 1);
        QCOMPARE(addOrder(ctx(), QStringLiteral("Bina"), {2}), 2);
        OrderService orders(ctx());
        QVERIFY(orders.deleteOrder(2));
        QCOMPARE(orders.nextOrderNumber(), 3);
        QCOMPARE(addOrder(other(), QStringLiteral("Chitra"), {2}), 3);

        BookingService b(ctx(), BookingService::kBookingForm);
        BookingService r(ctx(), BookingService::kReturnForm);
        QCOMPARE(save(b, entryFor(b, 1, {{1, 100}})), 1);
        QCOMPARE(save(r, entryFor(r, 1, {{1, 0}})), 1);
        QVERIFY(r.deleteEntry(1, 1));
        QVERIFY(b.deleteEntry(1, 1));
        QCOMPARE(b.nextEntryNumber(), 2);
        QCOMPARE(save(b, entryFor(b, 1, {{1, 100}})), 2);
        QCOMPARE(save(r, entryFor(r, 1, {{1, 0}})), 2);

        ItemService items(ctx(), QStringLiteral("Dress"));
        QVERIFY(items.deleteItem(12));
        ItemEntry dress = items.newEntry();
        dress.code = 40;
        QVERIFY(items.SaveFields(dress, true));
        QCOMPARE(dress.id, 13);
        // Another program counts from the same kept numbers.
        QCOMPARE(peekNewId(other().yearDb(), QStringLiteral("Master")), 14);
        expectSound();
    }

    // An order in Edit; meanwhile one of its items is handed over. The
    // operator cancels that row and changes its rent: the save is refused,
    // the stored row keeps its figures and the header its totals; read
    // again, the row is handed over and locked, the other keeps what was
    // typed.
    void aStaleOrderEditIsRefused() {
        QCOMPARE(addOrder(ctx(), QStringLiteral("Meera"), {10, 11}), 1);
        OrderService orders(ctx());
        OrderEntry window = *orders.FillFields(1);

        BookingService b(other(), BookingService::kBookingForm);
        QVERIFY(save(b, entryFor(b, 1, {{10, 500}})) > 0);

        window.rows[0].cancelled = true;
        window.rows[0].rent = 3000;
        window.rows[1].rent = 1500;
        const QStringList before = dump();
        const SaveResult saved = orders.SaveFields(window, false);
        QVERIFY(saved.isRefused());
        QCOMPARE(saved.refusal.message,
                 QStringLiteral("Dress/Jewellery Code 10 in Row 1 has been handed over meanwhile "
                                "(Booking No. 1). The order has been read again."));
        QCOMPARE(saved.refusal.row, 1);
        QCOMPARE(dump(), before);

        OrderEntry again = *orders.reread(window, false);
        QVERIFY(again.rows[0].handedOver());
        QCOMPARE(again.rows[0].rent, 1000);
        QVERIFY(!again.rows[0].cancelled);
        QCOMPARE(again.rows[1].rent, 1500);
        QVERIFY(!orders.ValidateEntry(again, false));
        QVERIFY(orders.SaveFields(again, false));
        QCOMPARE(count(QStringLiteral("SELECT Total_Rent_Demand FROM Dress_Order")), 2500);
        expectSound();
    }

    // Four programs save random orders, hand-overs, returns, edits and deletes
    // on four items for a few seconds. Each then finds every save it was told
    // was done stored, and nothing it was refused; the shop breaks no rule.
    void fourProgramsSavingAtOnceLeaveTheShopSound() {
        year().exec(QStringLiteral("DELETE FROM Master WHERE ID > 4"));
        QList<QProcess*> workers;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRANO_DB_PASSWORD"), TestShop::kDbPassword);
        for (int n = 1; n <= 4; ++n) {
            auto* p = new QProcess(this);
            p->setProcessEnvironment(env);
            p->start(qEnvironmentVariable("KESTRANO_SAVE_WORKER"),
                     {QStringLiteral("stress"), m_shop->folder(), QString::number(1000 + n),
                      QStringLiteral("4000"), QStringLiteral("P%1").arg(n)});
            workers << p;
        }
        QStringList counts;
        for (QProcess* p : workers) {
            QVERIFY(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            QVERIFY2(p->exitCode() == 0,
                     qPrintable(out + u'\n' + QString::fromUtf8(p->readAllStandardError())));
            counts << out;
            delete p;
        }
        qInfo("%s", qPrintable(counts.join(u'\n')));
        // The run really raced: orders, hand-overs and returns were saved.
        for (const char* kind : {"order.saved", "booking.saved", "return.saved"}) {
            QVERIFY2(counts.join(u' ').contains(QString::fromLatin1(kind)),
                     qPrintable(counts.join(u'\n')));
        }
        // Every program saved into the one shop this program reads: what they
        // were told was saved, less what they deleted, is there.
        QHash<QString, qint64> told;
        for (const QString& line : counts) {
            for (const QString& word : line.split(u' ').mid(1)) {
                told[word.section(u'=', 0, 0)] += word.section(u'=', 1).toLongLong();
            }
        }
        for (const auto& [table, kind] : {std::pair{"Dress_Order", "order"},
                                          {"Dress_Booking", "booking"},
                                          {"Dress_Return", "return"}}) {
            const QString k = QString::fromLatin1(kind);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)),
                     told.value(k + QStringLiteral(".saved")) -
                         told.value(k + QStringLiteral("-delete.saved")));
        }
        expectSound();
    }
};

QTEST_GUILESS_MAIN(TestConcurrentSaves)
#include "tst_concurrent_saves.moc"
