#pragma once

// The big shop the benchmarks work on (9,999 items, a year of 20,000 orders
// with their hand-overs and returns), in data files or on a server.
//
// The shop's folder is KESTRANO_BENCH_SHOP, or a temporary one. A folder that
// holds a shop already is taken as it is (a server shop when it names its
// server in Server.txt). Otherwise a new shop is made there: in data files,
// or, with KESTRANO_BENCH_SERVER=<libpq connection string>, as schemas of
// that database (which must hold no shop yet); a shop with no orders is
// filled by the generator.

#include "core/context.h"
#include "core/error_report.h"
#include "maintenance/shop_generator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace kestrano::bench {

// The data files' password of the shops the benchmarks make.
extern const QString kDbPassword;

// A whole financial year gone by, so that orders fill all of it.
int benchYear();

// KESTRANO_BENCH_SERVER: the database a new big shop is made in; empty for
// data files.
QString benchServer();

// The server the benchmarks work on: KESTRANO_BENCH_SERVER, or the one the
// KESTRANO_BENCH_SHOP folder names; empty for data files.
QString benchShopServer();

// A new shop in folder: data files, or schemas of the database at server.
// Throws DbError.
void makeShop(const QString& folder, int year, const QString& server = {});

// A context as the program has it after an Admin's log-in; null when the
// shop has no financial year.
std::unique_ptr<Context> adminContext(const QString& folder, ErrorReporter* reporter);

// The generator with its defaults (the big shop). With `seconds`, the time
// each step took, by the step's name.
GeneratorOutcome generateBigShop(Context& ctx, std::map<QString, double>* seconds = nullptr);

class BenchShop {
  public:
    // Made (and generated) at its first use, once per run.
    static BenchShop& get();

    Context* ctx() { return m_ctx.get(); }
    QStringList& errors() { return m_errors.shown; }
    bool onServer() const { return m_ctx && m_ctx->files.onServer(); }
    // The libpq connection string of a server shop.
    QString server() const { return m_ctx ? m_ctx->files.server() : QString(); }

    QString failure;  // why there is no shop
    QString folder;
    QDate yearStart;
    QDate yearEnd;

  private:
    BenchShop();
    bool open();

    std::unique_ptr<QTemporaryDir> m_temp;
    RecordingErrorReporter m_errors;
    std::unique_ptr<Context> m_ctx;
};

}  // namespace kestrano::bench
