// The dashboard on the generated big shop (9,999 items, a year of 20,000
// orders with their hand-overs and returns): its figures alone, as the logic
// reads them, and the whole window (figures and the charts drawn once). At the
// end, whether the year's totals are General Accounts' over the same days.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_dashboard
// KESTRANO_BENCH_SHOP and KESTRANO_BENCH_SERVER as for bench_reports (see
// bench_shop.h).

#include "bench_shop.h"

#include "reports/dashboard.h"
#include "reports/dashboard_window.h"
#include "reports/general_accounts.h"
#include "shell/qt_dialogs.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kestrano;

namespace {

using BigShop = bench::BenchShop;

void BM_DashboardFigures(benchmark::State& state) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) {
        state.SkipWithError(qPrintable(shop.failure));
        return;
    }
    qsizetype items = 0;
    for (auto _ : state) {
        const DashboardFigures f = dashboardFigures(*shop.ctx());
        items = f.items.size();
        benchmark::DoNotOptimize(f.total().earnings);
    }
    if (!shop.errors().isEmpty()) state.SkipWithError(qPrintable(shop.errors().first()));
    state.counters["items"] = double(items);
}

void BM_DashboardWindow(benchmark::State& state) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) {
        state.SkipWithError(qPrintable(shop.failure));
        return;
    }
    QtDialogs dialogs;
    for (auto _ : state) {
        DashboardWindow w(*shop.ctx(), dialogs);
        w.resize(1366, 700);
        w.show();
        QApplication::processEvents();  // laid out and drawn once
    }
    if (!shop.errors().isEmpty()) state.SkipWithError(qPrintable(shop.errors().first()));
}

// The year's money as the dashboard adds it up and as General Accounts'
// Overall Summary gives it (its grand total takes the three paymodes of the
// two types, as the dashboard's named cells do).
void printAgreement() {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) return;
    Context& ctx = *shop.ctx();
    const DashboardFigures f = dashboardFigures(ctx);
    MoneySums named;
    for (const DashboardMonth& m : f.months) {
        for (int t : {kDressType, kJewelleryType}) {
            for (int p : {kCashPay, kUpiPay, kCardPay}) named += m.sums[t][p];
        }
    }
    GeneralAccountsFilter filter;
    filter.from = f.from;
    filter.to = f.to;
    const ReportTable report = generalAccounts(ctx, filter);
    const int grand = int(report.rows.size()) - 1;
    const qint64 earnings = report.cell(grand, 9).value();
    const qint64 received =
        report.cell(grand, 2).value() + report.cell(grand, 4).value() - report.cell(grand, 8).value();
    printf("\nyear %s: earnings %lld (General Accounts %lld), received %lld (%lld): %s\n",
           qPrintable(f.from.toString(Qt::ISODate)), static_cast<long long>(named.earnings),
           static_cast<long long>(earnings), static_cast<long long>(named.received()),
           static_cast<long long>(received),
           named.earnings == earnings && named.received() == received ? "the same" : "DIFFERENT");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The user's own settings stay untouched.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_DashboardFigures", BM_DashboardFigures)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_DashboardWindow", BM_DashboardWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    printAgreement();
    benchmark::Shutdown();
    return 0;
}
