// The order window's work on a generated big shop (9,999 items, a year of
// 20,000 orders): saving an order, one availability check, the search list of
// a month, showing an order, and the generation of the big shop itself.
//
// Run: build/bench/bench_orders
// The shop is generated once per run into a temporary folder; with
// KESTRANO_BENCH_SHOP=FOLDER it is generated there the first time and reused
// afterwards.

#include "core/context.h"
#include "core/error_report.h"
#include "maintenance/general_settings.h"
#include "maintenance/shop_generator.h"
#include "maintenance/shop_setup.h"
#include "rental/availability.h"
#include "rental/order_service.h"
#include "store/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

GeneratorOutcome generateBigShop(Context& ctx) {
    GeneratorOptions options;  // the big shop: 9,999 items, 20,000 orders
    options.today = QDate::currentDate();
    ShopGenerator generator(ctx, options);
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
            if (!QFileInfo::exists(generalDataFilePath(folder))) makeShop(folder, benchYear());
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
            fprintf(stderr, "Generated %d items and %d orders (%d rows) in %s in %.1f s\n",
                    made.items, made.orders, made.rows, qPrintable(folder),
                    double(timer.elapsed()) / 1000.0);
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
    std::mt19937_64 dice(11);

    // Five items free for the days, among the rented ones around them.
    std::vector<qint64> free;
    while (free.size() < 5) {
        const qint64 id = shop.itemIds[dice() % shop.itemIds.size()];
        if (std::find(free.begin(), free.end(), id) == free.end() &&
            Is_Booking_Date_Vacant(*ctx, id, 0, booking, back).vacant)
            free.push_back(id);
    }
    OrderEntry entry = service.newEntry(orderDate);
    entry.rows.clear();
    entry.customerName = QStringLiteral("Lakshmi Iyer");
    entry.mobileNo1 = QStringLiteral("9840012345");
    entry.place = QStringLiteral("Mylapore");
    entry.address = QStringLiteral("12, Temple Street");
    for (const qint64 id : free) {
        OrderItemRow row;
        row.itemId = id;
        row.bookingDate = booking;
        row.returnDate = back;
        row.rent = 2500;
        row.discount = 250;
        row.received = 1000;
        entry.rows.append(row);
    }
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
        const GeneratorOutcome made = generateBigShop(*ctx);
        if (made.result != GeneratorOutcome::Result::Done) {
            state.SkipWithError(qPrintable(made.message));
            break;
        }
        state.counters["items"] = made.items;
        state.counters["orders"] = made.orders;
        state.counters["rows"] = made.rows;
        state.PauseTiming();
        state.counters["MB"] = double(QFileInfo(ctx->YearDataFile).size()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateBigShop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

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
