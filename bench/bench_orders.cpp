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
// afterwards.

#include "core/context.h"
#include "core/error_report.h"
#include "core/years.h"
#include "maintenance/general_settings.h"
#include "maintenance/new_year.h"
#include "maintenance/shop_generator.h"
#include "maintenance/shop_setup.h"
#include "rental/availability.h"
#include "rental/booking_service.h"
#include "rental/customer_history.h"
#include "rental/order_service.h"
#include "store/database.h"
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

const QString kDbPassword = QStringLiteral("bench-db-pw");

// A whole financial year gone by, so that orders fill all of it.
int benchYear() {
    return financialYearOf(QDate::currentDate()) - 1;
}

void makeShop(const QString& folder, int year) {
    ShopSetup setup;
    setup.folder = folder;
    setup.openingYear = year;
    setup.databasePassword = kDbPassword;
    setup.adminPassword = QStringLiteral("bench admin");
    createShop(setup);
}

// A context as the program has it after an Admin's log-in.
std::unique_ptr<Context> adminContext(const QString& folder, ErrorReporter* reporter) {
    auto ctx = std::make_unique<Context>(folder, kDbPassword, reporter);
    if (!Set_Basic_Values(*ctx)) return nullptr;
    Set_General_Settings(*ctx);
    ctx->CurrentUserID = 1;
    ctx->CurrentUserName = QStringLiteral("Admin");
    ctx->CurrentUserIsAdmin = true;
    return ctx;
}

// With `seconds`, the time each step took, by the step's name.
GeneratorOutcome generateBigShop(Context& ctx, std::map<QString, double>* seconds = nullptr) {
    GeneratorOptions options;  // the big shop: 9,999 items, 20,000 orders
    options.today = ctx.clock.today();
    ShopGenerator generator(ctx, options);
    QElapsedTimer timer;
    timer.start();
    double stepStart = 0;
    if (seconds) {
        generator.onProgress = [&](const GeneratorProgress& p) {
            if (p.done < p.total) return;
            const double now = double(timer.elapsed()) / 1000.0;
            (*seconds)[p.step] = now - stepStart;
            stepStart = now;
        };
    }
    return generator.run();
}

class BigShop {
  public:
    static BigShop& get() {
        static BigShop shop;
        return shop;
    }

    Context* ctx() { return m_ctx.get(); }
    QStringList& errors() { return m_errors.shown; }
    QString failure;

    QDate yearStart;
    qint64 orderCount = 0;
    std::vector<qint64> itemIds;

  private:
    BigShop() {
        QString folder = qEnvironmentVariable("KESTRANO_BENCH_SHOP");
        if (folder.isEmpty()) {
            m_temp = std::make_unique<QTemporaryDir>();
            folder = m_temp->filePath(QStringLiteral("shop"));
        }
        try {
            if (!QFileInfo::exists(generalDataFile(folder))) makeShop(folder, benchYear());
        } catch (const DbError& e) {
            failure = e.description();
            return;
        }
        m_ctx = adminContext(folder, &m_errors);
        if (!m_ctx) {
            failure = QStringLiteral("no financial year in ") + folder;
            return;
        }
        Database& db = m_ctx->yearDb();
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toLongLong() == 0) {
            QElapsedTimer timer;
            timer.start();
            const GeneratorOutcome made = generateBigShop(*m_ctx);
            if (made.result != GeneratorOutcome::Result::Done) {
                failure = made.message;
                return;
            }
            fprintf(stderr,
                    "Generated %d items, %d orders (%d rows), %d Bookings and %d Returns in %s in "
                    "%.1f s\n",
                    made.items, made.orders, made.rows, made.bookings, made.returns,
                    qPrintable(folder), double(timer.elapsed()) / 1000.0);
        }
        yearStart = QDate(m_ctx->OpeningYear.toInt(), 4, 1);
        orderCount = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toLongLong();
        const RecordSet items =
            db.query(QStringLiteral("SELECT ID FROM Master WHERE IsActive = 1 ORDER BY ID"));
        for (int r = 0; r < items.recordCount(); ++r)
            itemIds.push_back(items.value(r, 0).toLongLong());
    }

    std::unique_ptr<QTemporaryDir> m_temp;
    RecordingErrorReporter m_errors;
    std::unique_ptr<Context> m_ctx;
};

// The big shop, or the benchmark skipped with the reason.
Context* shopOrSkip(benchmark::State& state) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) state.SkipWithError(qPrintable(shop.failure));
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

// The big shop made from nothing: a new shop and `generate` with its defaults.
void BM_GenerateBigShop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shop"));
        makeShop(folder, benchYear());
        RecordingErrorReporter errors;
        const auto ctx = adminContext(folder, &errors);
        state.ResumeTiming();
        std::map<QString, double> seconds;
        const GeneratorOutcome made = generateBigShop(*ctx, &seconds);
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
        state.counters["MB"] = double(QFileInfo(ctx->YearDataFile).size()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateBigShop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The big shop's next year opened, backups included, on a copy of its files.
void BM_OpenNextYear(benchmark::State& state) {
    Context* big = shopOrSkip(state);
    if (!big) return;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shop"));
        QDir().mkpath(dataFolder(folder));
        QFile::copy(big->GeneralDataFile, generalDataFile(folder));
        QFile::copy(big->YearDataFile, yearDataFile(folder, big->OpeningYear));
        RecordingErrorReporter errors;
        const auto ctx = adminContext(folder, &errors);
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
    if (!QFileInfo::exists(earlierFile)) {
        if (!QFile::copy(ctx->YearDataFile, earlierFile)) {
            state.SkipWithError("the earlier year could not be made");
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
