// The order window's work on a generated big shop (9,999 items, a year of
// 20,000 orders with their hand-overs and returns): saving an order, one
// availability check, the search list of a month, showing an order; the
// Booking and Return windows' work: saving a Booking and a Return of five
// items, loading an order's pending items, a month's list; and the generation
// of the big shop itself; a returning customer looked up by mobile number
// over two years.
//
// Run: build/bench/bench_orders
// The shop is generated once per run into a temporary folder; with
// KESTRANO_BENCH_SHOP=FOLDER it is generated there the first time and reused
// afterwards. With KESTRANO_BENCH_SERVER=<libpq connection string> a new
// shop is made in that database instead (see bench_shop.h), and everything
// runs on the server; opening the next year, which the program leaves to the
// server's keeper there, is skipped.

#include "bench_shop.h"

#include "core/context.h"
#include "core/data_files.h"
#include "core/error_report.h"
#include "core/years.h"
#include "maintenance/new_year.h"
#include "maintenance/shop_generator.h"
#include "rental/availability.h"
#include "rental/booking_service.h"
#include "rental/customer_history.h"
#include "rental/item_calendar.h"
#include "rental/order_service.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/schema_updates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace kestrano;

namespace {

using bench::BenchShop;

// The big shop with what the benchmarks pick from: its orders and items.
class BigShop {
  public:
    static BigShop& get() {
        static BigShop shop;
        return shop;
    }

    Context* ctx() { return BenchShop::get().ctx(); }
    QStringList& errors() { return BenchShop::get().errors(); }
    const QString& failure() const { return BenchShop::get().failure; }

    QDate yearStart;
    qint64 orderCount = 0;
    std::vector<qint64> itemIds;

  private:
    BigShop() {
        Context* c = ctx();
        if (!c) return;
        yearStart = BenchShop::get().yearStart;
        Database& db = c->yearDb();
        orderCount = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toLongLong();
        const RecordSet items =
            db.query(QStringLiteral("SELECT ID FROM Master WHERE IsActive = 1 ORDER BY ID"));
        for (int r = 0; r < items.recordCount(); ++r)
            itemIds.push_back(items.value(r, 0).toLongLong());
    }
};

// The big shop, or the benchmark skipped with the reason.
Context* shopOrSkip(benchmark::State& state) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) state.SkipWithError(qPrintable(shop.failure()));
    return shop.ctx();
}

void failOnReports(benchmark::State& state) {
    QStringList& errors = BigShop::get().errors();
    if (!errors.isEmpty()) state.SkipWithError(qPrintable(errors.first()));
    errors.clear();
}

// Five items free for the days, among the rented ones around them, and not
// out with a customer.
std::vector<qint64> freeItems(Context& ctx, const QDate& booking, const QDate& back,
                              std::uint64_t seed) {
    BigShop& shop = BigShop::get();
    std::mt19937_64 dice(seed);
    std::vector<qint64> free;
    while (free.size() < 5) {
        const qint64 id = shop.itemIds[dice() % shop.itemIds.size()];
        const bool out =
            ctx.yearDb()
                .scalar(QStringLiteral("SELECT Status = 'Booked' FROM Master WHERE ID = ?"), {id})
                .toBool();
        if (!out && std::find(free.begin(), free.end(), id) == free.end() &&
            Is_Booking_Date_Vacant(ctx, id, 0, booking, back).vacant)
            free.push_back(id);
    }
    return free;
}

OrderEntry orderOf(OrderService& service, const QDate& orderDate, const QDate& booking,
                   const QDate& back, const std::vector<qint64>& items) {
    OrderEntry entry = service.newEntry(orderDate);
    entry.rows.clear();
    entry.customerName = QStringLiteral("Lakshmi Iyer");
    entry.mobileNo1 = QStringLiteral("9840012345");
    entry.place = QStringLiteral("Mylapore");
    entry.address = QStringLiteral("12, Temple Street");
    for (const qint64 id : items) {
        OrderItemRow row;
        row.itemId = id;
        row.bookingDate = booking;
        row.returnDate = back;
        row.rent = 2500;
        row.discount = 250;
        row.received = 1000;
        entry.rows.append(row);
    }
    return entry;
}

// Validate and save a new order of five items, as the Save button does; the
// order is deleted again outside the timing, so every run sees the same shop.
void BM_SaveOrderOfFiveItems(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BigShop& shop = BigShop::get();
    OrderService service(*ctx);
    const QDate orderDate = shop.yearStart.addDays(200);
    const QDate booking = orderDate.addDays(20);
    const QDate back = booking.addDays(2);
    const OrderEntry entry =
        orderOf(service, orderDate, booking, back, freeItems(*ctx, booking, back, 11));
    for (auto _ : state) {
        OrderEntry e = entry;
        if (const CheckResult check = service.ValidateEntry(e, true)) {
            state.SkipWithError(qPrintable(check->message));
            break;
        }
        if (!service.SaveFields(e, true)) break;
        state.PauseTiming();
        service.deleteOrder(e.id);
        state.ResumeTiming();
    }
    failOnReports(state);
}
BENCHMARK(BM_SaveOrderOfFiveItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// One row's availability check: the item's rows around the days.
void BM_AvailabilityCheck(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BigShop& shop = BigShop::get();
    std::mt19937_64 dice(5);
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 id = shop.itemIds[dice() % shop.itemIds.size()];
        const QDate from = shop.yearStart.addDays(qint64(dice() % 360));
        const Vacancy v = Is_Booking_Date_Vacant(*ctx, id, 0, from, from.addDays(3));
        if (!v.vacant) ++held;
    }
    state.counters["held"] = double(held) / double(state.iterations());
    failOnReports(state);
}
BENCHMARK(BM_AvailabilityCheck)->Unit(benchmark::kMicrosecond);

// One month of an item's calendar, with two cleaning days after each rental.
void BM_ItemMonth(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BigShop& shop = BigShop::get();
    std::mt19937_64 dice(6);
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 id = shop.itemIds[dice() % shop.itemIds.size()];
        const QDate month = shop.yearStart.addMonths(qint64(dice() % 12));
        const std::optional<ItemMonth> m = itemMonth(*ctx, id, month, 2);
        if (m) {
            for (const CalendarDay& d : m->days) held += d.state != CalendarState::Free ? 1 : 0;
        }
    }
    state.counters["days held"] = double(held) / double(state.iterations());
    failOnReports(state);
}
BENCHMARK(BM_ItemMonth)->Unit(benchmark::kMicrosecond);

// The search list of one month, with no search text and with a name.
void BM_FillListOfAMonth(benchmark::State& state, const QString& text) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BigShop& shop = BigShop::get();
    OrderService service(*ctx);
    const QDate from = shop.yearStart.addMonths(7);  // November, a wedding month
    const QDate to = from.addMonths(1).addDays(-1);
    qint64 rows = 0;
    for (auto _ : state) {
        const QVector<OrderListRow> list = service.Fill_List(from, to, text);
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["rows"] = double(rows);
    failOnReports(state);
}
BENCHMARK_CAPTURE(BM_FillListOfAMonth, all, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillListOfAMonth, name, QStringLiteral("Priya"))
    ->Unit(benchmark::kMillisecond);

// Showing an order: its header and item rows.
void BM_FillFields(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BigShop& shop = BigShop::get();
    OrderService service(*ctx);
    std::mt19937_64 dice(3);
    for (auto _ : state) {
        const auto order = service.FillFields(1 + qint64(dice() % quint64(shop.orderCount)));
        benchmark::DoNotOptimize(order.has_value());
    }
    failOnReports(state);
}
BENCHMARK(BM_FillFields)->Unit(benchmark::kMicrosecond);

// What the order window reads when it opens: every item's code.
void BM_ItemCatalogueLoad(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    for (auto _ : state) {
        const ItemCatalogue catalogue = ItemCatalogue::load(*ctx);
        benchmark::DoNotOptimize(catalogue.codeList().size());
    }
    failOnReports(state);
}
BENCHMARK(BM_ItemCatalogueLoad)->Unit(benchmark::kMillisecond);

// The day's figures under the order window, on a busy day.
void BM_TodaysAccounts(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    OrderService service(*ctx);
    const QDate day = BigShop::get().yearStart.addMonths(7).addDays(10);
    for (auto _ : state) benchmark::DoNotOptimize(service.Fill_Todays_Accounts(day).rentReceived);
    failOnReports(state);
}
BENCHMARK(BM_TodaysAccounts)->Unit(benchmark::kMicrosecond);

// An order of five items saved for the Booking and Return benchmarks, and
// deleted with whatever was entered for it when they end.
class BenchOrder {
  public:
    BenchOrder(Context& ctx, std::uint64_t seed) : m_ctx(ctx), m_orders(ctx) {
        const QDate orderDate = BigShop::get().yearStart.addDays(210);
        booking = orderDate.addDays(15);
        back = booking.addDays(2);
        OrderEntry e =
            orderOf(m_orders, orderDate, booking, back, freeItems(ctx, booking, back, seed));
        if (!m_orders.ValidateEntry(e, true) && m_orders.SaveFields(e, true)) id = e.id;
    }
    ~BenchOrder() {
        if (id == 0) return;
        for (const auto& [form, table] :
             {std::pair{BookingService::kReturnForm, "Dress_Return"},
              std::pair{BookingService::kBookingForm, "Dress_Booking"}}) {
            BookingService service(m_ctx, form);
            const RecordSet rs =
                m_ctx.yearDb().query(QStringLiteral("SELECT ID FROM ") + QLatin1String(table) +
                                         QStringLiteral(" WHERE OrderID = ?"),
                                     {id});
            for (int r = 0; r < rs.recordCount(); ++r)
                service.deleteEntry(rs.value(r, 0).toLongLong(), id);
        }
        m_orders.deleteOrder(id);
    }

    // A new entry of the mode for the order, every pending item ticked.
    BookingEntry entry(BookingService& service, const QDate& day) const {
        BookingEntry e = service.newEntry(day);
        const PendingOrder pending = service.FillOrder(id);
        e.orderId = id;
        e.customer = pending.customer;
        e.rows = pending.rows;
        e.person = e.customer.name;
        for (BookingItemRow& row : e.rows) {
            row.selected = true;
            row.deposit = service.isReturnMode() ? row.deposit : 5000;
            row.charges = service.isReturnMode() ? 200 : 0;
            row.refund = service.isReturnMode() ? refundOf(row) : 0;
        }
        return e;
    }

    qint64 id = 0;
    QDate booking;
    QDate back;

  private:
    Context& m_ctx;
    OrderService m_orders;
};

// Validate and save a Booking (or a Return) of an order's five items, as the
// Save button does, the earnings included; the entry is deleted again
// outside the timing.
void BM_SaveEntryOfFiveItems(benchmark::State& state, const QString& form) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BenchOrder order(*ctx, form == BookingService::kBookingForm ? 21 : 23);
    if (order.id == 0) {
        state.SkipWithError("the order was not saved");
        return;
    }
    BookingService service(*ctx, form);
    if (service.isReturnMode()) {  // what comes back went out first
        BookingService handOver(*ctx, BookingService::kBookingForm);
        BookingEntry out = order.entry(handOver, order.booking);
        if (handOver.ValidateEntry(out, true) || !handOver.SaveFields(out, true)) {
            state.SkipWithError("the hand-over was not saved");
            return;
        }
    }
    const QDate day = service.isReturnMode() ? order.back : order.booking;
    const BookingEntry entry = order.entry(service, day);
    if (entry.rows.size() != 5) {
        state.SkipWithError("the order has not five pending items");
        return;
    }
    for (auto _ : state) {
        BookingEntry e = entry;
        if (const CheckResult check = service.ValidateEntry(e, true)) {
            state.SkipWithError(qPrintable(check->message));
            break;
        }
        if (!service.SaveFields(e, true)) break;
        state.PauseTiming();
        service.deleteEntry(e.id, order.id);
        state.ResumeTiming();
    }
    failOnReports(state);
}
BENCHMARK_CAPTURE(BM_SaveEntryOfFiveItems, booking, BookingService::kBookingForm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveEntryOfFiveItems, return, BookingService::kReturnForm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Loading an order's pending items when its number is typed: orders with
// items not yet handed over (or not yet back).
void BM_FillOrder(benchmark::State& state, const QString& form) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BookingService service(*ctx, form);
    const RecordSet rs = ctx->yearDb().query(
        service.isReturnMode()
            ? QStringLiteral("SELECT DISTINCT ParentID FROM Dress_OBR_Details"
                             " WHERE IsBooked = 1 AND COALESCE(IsReturned, 0) = 0")
            : QStringLiteral("SELECT DISTINCT ParentID FROM Dress_OBR_Details"
                             " WHERE COALESCE(IsBooked, 0) = 0 AND COALESCE(IsCancelled, 0) = 0"));
    if (rs.isEmpty()) {
        state.SkipWithError("no order has pending items");
        return;
    }
    std::mt19937_64 dice(7);
    qint64 rows = 0;
    for (auto _ : state) {
        const PendingOrder pending =
            service.FillOrder(rs.value(int(dice() % quint64(rs.recordCount())), 0).toLongLong());
        rows += pending.rows.size();
    }
    state.counters["orders"] = double(rs.recordCount());
    state.counters["rows"] = double(rows) / double(state.iterations());
    failOnReports(state);
}
BENCHMARK_CAPTURE(BM_FillOrder, booking, BookingService::kBookingForm)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillOrder, return, BookingService::kReturnForm)->Unit(benchmark::kMicrosecond);

// The Booking and Return search lists of one month, with no search text.
void BM_EntryListOfAMonth(benchmark::State& state, const QString& form) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    BookingService service(*ctx, form);
    const QDate from = BigShop::get().yearStart.addMonths(7);  // November, a wedding month
    const QDate to = from.addMonths(1).addDays(-1);
    qint64 rows = 0;
    for (auto _ : state) {
        const QVector<BookingListRow> list = service.Fill_List(from, to, QString());
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["rows"] = double(rows);
    failOnReports(state);
}
BENCHMARK_CAPTURE(BM_EntryListOfAMonth, booking, BookingService::kBookingForm)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EntryListOfAMonth, return, BookingService::kReturnForm)
    ->Unit(benchmark::kMillisecond);

// A database of its own on the big shop's server, for a shop made from
// nothing; dropped again with whatever is still connected to it.
class ScratchDatabase {
  public:
    explicit ScratchDatabase(const QString& server)
        : m_name(QStringLiteral("kestrano_bench_%1").arg(QCoreApplication::applicationPid())) {
        m_server = Database::connect(server, {});
        m_server->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(m_name) +
                       QStringLiteral(" WITH (FORCE)"));
        m_server->exec(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(m_name));
        // A later dbname in a connection string wins over the first.
        connection = server + QStringLiteral(" dbname=") + m_name;
    }
    ~ScratchDatabase() {
        try {
            m_server->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(m_name) +
                           QStringLiteral(" WITH (FORCE)"));
        } catch (const DbError& e) {
            fprintf(stderr, "%s was not dropped: %s\n", qPrintable(m_name),
                    qPrintable(e.description()));
        }
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    QString connection;

  private:
    QString m_name;
    std::unique_ptr<Database> m_server;
};

// The big shop made from nothing: a new shop and `generate` with its defaults;
// on a server, in a new database beside the big shop's.
void BM_GenerateBigShop(benchmark::State& state) {
    const QString server = bench::benchShopServer();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ScratchDatabase> scratch;
        try {
            if (!server.isEmpty()) scratch = std::make_unique<ScratchDatabase>(server);
        } catch (const DbError& e) {
            state.SkipWithError(
                qPrintable(QStringLiteral("no database for a new shop: ") + e.description()));
            break;
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shop"));
        bench::makeShop(folder, bench::benchYear(), scratch ? scratch->connection : QString());
        RecordingErrorReporter errors;
        auto ctx = bench::adminContext(folder, &errors);
        state.ResumeTiming();
        std::map<QString, double> seconds;
        const GeneratorOutcome made = bench::generateBigShop(*ctx, &seconds);
        if (made.result != GeneratorOutcome::Result::Done) {
            state.SkipWithError(qPrintable(made.message));
            break;
        }
        for (const auto& [step, s] : seconds) state.counters[step.toStdString() + " s"] = s;
        state.counters["items"] = made.items;
        state.counters["orders"] = made.orders;
        state.counters["rows"] = made.rows;
        state.counters["bookings"] = made.bookings;
        state.counters["returns"] = made.returns;
        state.PauseTiming();
        const double bytes =
            scratch ? ctx->yearDb()
                          .scalar(QStringLiteral("SELECT pg_database_size(current_database())"))
                          .toDouble()
                    : double(QFileInfo(ctx->YearDataFile).size());
        state.counters["MB"] = bytes / (1024.0 * 1024.0);
        ctx.reset();  // disconnected before its database goes
        scratch.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateBigShop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A server shop's next year opened on the big shop itself, its backup
// included, and taken away again after each time: schema, listing and backup.
void openNextYearOnServer(benchmark::State& state, Context& big) {
    const int next = big.OpeningYear.toInt() + 1;
    for (auto _ : state) {
        state.PauseTiming();
        RecordingErrorReporter errors;
        const auto ctx = bench::adminContext(big.ProgramFolder, &errors);
        state.ResumeTiming();
        const NewYearOutcome outcome = openNextYear(*ctx);
        state.PauseTiming();
        if (!outcome.opened) {
            state.SkipWithError(qPrintable(outcome.message));
            break;
        }
        state.counters["items"] = double(outcome.items);
        state.counters["carried orders"] = double(outcome.carriedOrders);
        auto db = Database::connect(big.files.server(), serverSchemaOf(big.GeneralDataFile));
        Transaction tx(*db);
        db->exec(QStringLiteral("DROP SCHEMA ") +
                 quoteIdentifier(serverSchemaOf(yearDataFile(big.ProgramFolder, next))) +
                 QStringLiteral(" CASCADE"));
        db->exec(QStringLiteral("DELETE FROM FinancialYear WHERE OpeningYear = ?"), {next});
        tx.commit();
        QFile::remove(outcome.generalBackup);
        state.ResumeTiming();
    }
}

// The big shop's next year opened, backups included, on a copy of its files.
void BM_OpenNextYear(benchmark::State& state) {
    Context* big = shopOrSkip(state);
    if (!big) return;
    if (big->files.onServer()) {
        openNextYearOnServer(state, *big);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shop"));
        QDir().mkpath(dataFolder(folder));
        QFile::copy(big->GeneralDataFile, generalDataFile(folder));
        QFile::copy(big->YearDataFile, yearDataFile(folder, big->OpeningYear));
        RecordingErrorReporter errors;
        const auto ctx = bench::adminContext(folder, &errors);
        state.ResumeTiming();
        const NewYearOutcome outcome = openNextYear(*ctx);
        if (!outcome.opened) {
            state.SkipWithError(qPrintable(outcome.message));
            break;
        }
        state.counters["items"] = double(outcome.items);
        state.counters["carried orders"] = double(outcome.carriedOrders);
    }
}
BENCHMARK(BM_OpenNextYear)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// A copy of the current year's schema on the server as the year before, its
// tables made as a new year's are and filled from the current one's.
void copyYearOnServer(Context& ctx, int earlier) {
    const QString from = serverSchemaOf(ctx.YearDataFile);
    const QString to = serverSchemaOf(yearDataFile(ctx.ProgramFolder, earlier));
    auto db = Database::connect(ctx.files.server(), {});
    Transaction tx(*db);
    db->exec(QStringLiteral("CREATE SCHEMA ") + quoteIdentifier(to));
    db->exec(QStringLiteral("SET LOCAL search_path = ") + quoteIdentifier(to) +
             QStringLiteral(", public"));
    createYearSchema(*db);
    const Database& current = ctx.yearDb();
    for (const QString& table : db->tables()) {
        QStringList columns = current.columns(table);
        for (QString& c : columns) c = quoteIdentifier(c);
        db->exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
                     .arg(quoteIdentifier(to), quoteIdentifier(table),
                          columns.join(QStringLiteral(", ")), quoteIdentifier(from)));
    }
    db->exec(QStringLiteral("UPDATE YearCode SET OpeningYear = ?, ClosingYear = ?"),
             {earlier, earlier + 1});
    tx.commit();
    // Its figures for the planner now, not when the server's autovacuum
    // comes round to it: without them its lookups take a poor plan.
    db->exec(QStringLiteral("SET search_path = ") + quoteIdentifier(to) +
             QStringLiteral(", public"));
    for (const QString& table : db->tables())
        db->exec(QStringLiteral("ANALYZE ") + quoteIdentifier(table));
}

// A returning customer's history, as leaving the order window's Mobile No.-1
// looks it up: one query per year file, over the current year and an earlier
// one as big (a copy of it, added to the shop's years once).
void BM_CustomerHistory(benchmark::State& state) {
    Context* ctx = shopOrSkip(state);
    if (!ctx) return;
    // As at the program's start: a shop generated before has its indexes added.
    updateYearDataFile(*ctx, ctx->YearDataFile);
    const int earlier = ctx->OpeningYear.toInt() - 1;
    const QString earlierFile = yearDataFile(ctx->ProgramFolder, earlier);
    const bool made =
        ctx->files.onServer()
            ? ctx->yearDb()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = ?"),
                              {serverSchemaOf(earlierFile)})
                      .toLongLong() > 0
            : QFileInfo::exists(earlierFile);
    if (!made) {
        try {
            if (ctx->files.onServer()) {
                copyYearOnServer(*ctx, earlier);
            } else if (!QFile::copy(ctx->YearDataFile, earlierFile)) {
                state.SkipWithError("the earlier year could not be made");
                return;
            }
        } catch (const DbError& e) {
            state.SkipWithError(qPrintable(QStringLiteral("the earlier year could not be made: ") +
                                           e.description()));
            return;
        }
        ctx->generalDb().exec(
            QStringLiteral("INSERT INTO FinancialYear (YearCode, OpeningYear) VALUES (?, ?)"),
            {yearLabel(earlier), earlier});
    }
    QStringList mobiles;
    ctx->yearDb().forEachRow(
        QStringLiteral("SELECT MobileNo_1 FROM Dress_Order ORDER BY ID % 97, ID LIMIT 200"), {},
        [&](const QVector<QVariant>& r) {
            mobiles << r.at(0).toString();
            return true;
        });
    customerHistory(*ctx, mobiles.first());  // the earlier file opened and brought up to date
    qsizetype next = 0;
    qint64 orders = 0;
    for (auto _ : state) {
        const CustomerHistory h = customerHistory(*ctx, mobiles.at(next++ % mobiles.size()));
        orders += h.orders.size();
    }
    state.counters["orders"] = double(orders) / double(state.iterations());
    failOnReports(state);
}
BENCHMARK(BM_CustomerHistory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The user's own settings stay untouched.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
