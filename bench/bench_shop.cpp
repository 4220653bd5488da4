/*
 * Finds or builds the large shop the benchmarks measure, then opens it the way an administrator's
 * log-in would. BenchShop::get makes one instance per run. Its constructor picks the folder from
 * KESTRANO_BENCH_SHOP or a temporary directory. open then either takes the shop already in that
 * folder or calls makeShop, logs in through adminContext, and fills a shop with no orders through
 * generateBigShop. Any failure leaves the reason in failure and a null context, so callers check
 * ctx() before using the shop.
 */
#include "bench_shop.h"

#include "core/data_files.h"
#include "maintenance/general_settings.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/server_address.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace kestrano::bench {

// adminContext opens every shop with this same password, so a data-file shop made by makeShop can
// be reopened by a later run.
const QString kDbPassword = QStringLiteral("bench-db-pw");

int benchYear() {
    return financialYearOf(QDate::currentDate()) - 1;
}

QString benchServer() {
    return qEnvironmentVariable("KESTRANO_BENCH_SERVER").trimmed();
}

QString benchShopServer() {
    const QString server = benchServer();
    // An explicit server setting wins over whatever the folder's server file names. With neither
    // variable set the result is empty, which stands for data files.
    if (!server.isEmpty()) return server;
    const QString folder = qEnvironmentVariable("KESTRANO_BENCH_SHOP");
    return folder.isEmpty() ? QString() : readShopServer(folder);
}

void makeShop(const QString& folder, int year, const QString& server) {
    ShopSetup setup;
    setup.folder = folder;
    setup.openingYear = year;
    setup.adminPassword = QStringLiteral("bench admin");
    // Only a data-file shop gets databasePassword. A server shop leaves it unset and gets its
    // password from the libpq environment, as the error below tells the user.
    if (server.isEmpty()) {
        setup.databasePassword = kDbPassword;
    } else {
        const ServerAddress address = splitServerAddress(server);
        if (!address.ok) {
            // A connection string that splitServerAddress cannot parse stops before anything is
            // created, and the parser's own message is passed on.
            throw DbError(DbError::Kind::Other, 5,
                          QStringLiteral("KESTRANO_BENCH_SERVER cannot be read: ") + address.error);
        }
        // Server.txt would keep it in the clear.
        if (!address.password.isEmpty()) {
            throw DbError(DbError::Kind::Other, 5,
                          QStringLiteral("KESTRANO_BENCH_SERVER holds a password: give it in "
                                         "PGPASSWORD or libpq's password file instead."));
        }
        // Only the parsed connection goes into the setup, and the check above has already made
        // sure it carries no password.
        setup.server = address.connection;
    }
    createShop(setup);
}

std::unique_ptr<Context> adminContext(const QString& folder, ErrorReporter* reporter) {
    // Set_Basic_Values failing gives null, which open reports as a missing financial year. User 1
    // is set as the administrator directly, with no log-in against a user table.
    auto ctx = std::make_unique<Context>(folder, kDbPassword, reporter);
    if (!Set_Basic_Values(*ctx)) return nullptr;
    Set_General_Settings(*ctx);
    ctx->CurrentUserID = 1;
    ctx->CurrentUserName = QStringLiteral("Admin");
    ctx->CurrentUserIsAdmin = true;
    return ctx;
}

GeneratorOutcome generateBigShop(Context& ctx, std::map<QString, double>* seconds) {
    GeneratorOptions options;  // the big shop: 9,999 items, 20,000 orders
    options.today = ctx.clock.today();
    ShopGenerator generator(ctx, options);
    QElapsedTimer timer;
    timer.start();
    double stepStart = 0;
    if (seconds) {
        // Only the final report of each step (done equal to total) is timed, measured from the end
        // of the previous step. For example, steps ending at 2.0 s and 5.5 s record 2.0 and 3.5.
        // The lambda captures timer and stepStart by reference, and both outlive the run() call
        // below.
        generator.onProgress = [&](const GeneratorProgress& p) {
            if (p.done < p.total) return;
            const double now = double(timer.elapsed()) / 1000.0;
            (*seconds)[p.step] = now - stepStart;
            stepStart = now;
        };
    }
    return generator.run();
}

BenchShop& BenchShop::get() {
    // A function-local static is built on the first call and reused afterwards. A failed build is
    // kept as well, together with its failure text.
    static BenchShop shop;
    return shop;
}

BenchShop::BenchShop() {
    folder = qEnvironmentVariable("KESTRANO_BENCH_SHOP");
    if (folder.isEmpty()) {
        // The temporary directory belongs to the instance, so it lasts the whole run. The shop
        // goes in a subfolder that does not exist yet.
        m_temp = std::make_unique<QTemporaryDir>();
        folder = m_temp->filePath(QStringLiteral("shop"));
    }
    // open may already have set m_ctx before failing, for example when generation fails. Dropping
    // it makes ctx() null on every failure.
    if (!open()) m_ctx.reset();
}

bool BenchShop::open() {
    const QString server = benchServer();
    // A server shop is recognised by the folder's server file and a file shop by its general data
    // file. A folder with neither gets a new shop.
    const bool serverShop = !readShopServer(folder).isEmpty();
    const bool fileShop = QFileInfo::exists(generalDataFile(folder));
    // An existing file shop cannot be put on the requested server, so this combination is refused
    // instead of ignoring the server.
    if (fileShop && !server.isEmpty()) {
        failure = QStringLiteral(
                      "KESTRANO_BENCH_SHOP names a shop of data files, and "
                      "KESTRANO_BENCH_SERVER asks for one on a server: ") +
                  folder;
        return false;
    }
    try {
        if (!serverShop && !fileShop) makeShop(folder, benchYear(), server);
    } catch (const DbError& e) {
        failure = e.description();
        // On a server, FileExists means the database already holds a shop, so the message points
        // the user to that shop's folder or to an empty database.
        if (!server.isEmpty() && e.number() == DbError::FileExists) {
            failure += QStringLiteral(
                " Name the folder of the shop made there before in "
                "KESTRANO_BENCH_SHOP, or give an empty database.");
        }
        return false;
    }
    m_ctx = adminContext(folder, &m_errors);
    if (!m_ctx) {
        failure =
            QStringLiteral("no financial year in ") + folder +
            (m_errors.shown.isEmpty() ? QString() : QStringLiteral(": ") + m_errors.shown.first());
        return false;
    }
    try {
        Database& db = m_ctx->yearDb();
        // Only a shop with no orders is generated, so a reused folder keeps its data and later
        // runs skip the long generation.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toLongLong() == 0) {
            QElapsedTimer timer;
            timer.start();
            const GeneratorOutcome made = generateBigShop(*m_ctx);
            if (made.result != GeneratorOutcome::Result::Done) {
                failure = made.message;
                return false;
            }
            fprintf(stderr,
                    "Generated %d items, %d orders (%d rows), %d Bookings and %d Returns in %s "
                    "in %.1f s\n",
                    made.items, made.orders, made.rows, made.bookings, made.returns,
                    qPrintable(db.path()), double(timer.elapsed()) / 1000.0);
        }
    } catch (const DbError& e) {
        failure = e.description();
        return false;
    }
    fprintf(stderr, "The big shop: %s, %s\n", qPrintable(folder),
            qPrintable(m_ctx->yearDb().path()));
    // The financial year runs from 1 April to 31 March. For example, OpeningYear 2023 gives
    // 2023-04-01 to 2024-03-31.
    yearStart = QDate(m_ctx->OpeningYear.toInt(), 4, 1);
    yearEnd = yearStart.addYears(1).addDays(-1);
    return true;
}

}  // namespace kestrano::bench
