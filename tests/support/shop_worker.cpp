// A second program on a test shop, started by tests as its own process.
//
//   shop_worker FOLDER PASSWORD
//       starts as the window program does (the shop lock taken shared, the
//       data files opened), then saves orders through the order service one
//       after another until it is killed or finds its data file replaced
//   shop_worker FOLDER PASSWORD shared|exclusive
//       only holds the shop lock so until its standard input closes
//   shop_worker FOLDER PASSWORD year-file
//       holds the current year's data file in the middle of a save until its
//       standard input closes, without the shop lock, as a program that knows
//       nothing of it would
//
// It prints "ready" once at work, "saved N" for each order the service
// reports saved, "failed" for each save reported failed, "replaced" once when
// its data file was found replaced (it then ends), and "refused" with the
// reason when it could not start (exit code 3).
#include "core/context.h"
#include "core/shop_lock.h"
#include "core/start_check.h"
#include "rental/order_service.h"
#include "support/test_shop.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace kestrano;

namespace {

void tell(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class StderrReporter : public ErrorReporter {
  public:
    void showError(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
};

void waitForInputToClose() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int hold(const QString& folder, const QString& mode) {
    ShopLock lock(folder);
    const ShopLock::Result result =
        mode == QStringLiteral("exclusive") ? lock.lockExclusive() : lock.lockShared();
    if (result != ShopLock::Result::Taken) {
        tell(QStringLiteral("refused ") + lock.errorString());
        return 3;
    }
    tell(QStringLiteral("ready"));
    waitForInputToClose();
    return 0;
}

int holdYearFile(const QString& folder, const QString& password) {
    StderrReporter reporter;
    Context ctx(folder, password, &reporter);
    try {
        if (!Set_Basic_Values(ctx)) return 3;
        Database& year = ctx.yearDb();
        year.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        tell(QStringLiteral("ready"));
        waitForInputToClose();
        year.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        tell(QStringLiteral("refused ") + e.description());
        return 3;
    }
    return 0;
}

// The n-th order: every order holds its own days of an item, so that none
// is refused as a double booking; the item is made when missing.
OrderEntry anOrder(Database& year, int n) {
    const qint64 item = 1 + n / 60;
    year.exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) SELECT 1, ?,"
                             " 'Dress', ?, 'Worker dress' WHERE NOT EXISTS (SELECT 1 FROM Master"
                             " WHERE ID = ?)"),
              {item, item * 10, item});
    OrderItemRow row;
    row.itemId = item;
    row.itemCode = QString::number(item * 10);
    row.bookingDate = QDate(2024, 6, 10).addDays(3 * (n % 60));
    row.returnDate = row.bookingDate.addDays(2);
    row.rent = 1000;
    row.received = 100;
    OrderEntry entry;
    entry.entryDate = QDate(2024, 6, 1);
    entry.customerName = QStringLiteral("Meera Nair");
    entry.mobileNo1 = QStringLiteral("9847012345");
    entry.payMode = QStringLiteral("UPI");
    entry.rows = {row};
    return entry;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) return 2;
    const QString folder = args.at(1);
    if (args.size() == 4 && args.at(3) == QStringLiteral("year-file")) {
        return holdYearFile(folder, args.at(2));
    }
    if (args.size() == 4) return hold(folder, args.at(3));

    // The year it opens is remembered in settings: never in the real user's.
    test::isolateSettings();
    StderrReporter reporter;
    Context ctx(folder, args.at(2), &reporter);
    bool replaced = false;
    ctx.setDataFileReplacedHandler([&replaced](const DbError&) { replaced = true; });
    const StartCheck check = openDataFilesAtStart(ctx);
    if (!check.problem.isEmpty()) {
        tell(QStringLiteral("refused ") + QString(check.problem).replace(QLatin1Char('\r'), u' '));
        return 3;
    }
    ctx.CurrentUserID = 1;
    ctx.CurrentUserIsAdmin = true;
    ctx.IDsFolder = ctx.folder(QStringLiteral("IDs"));
    ctx.clock.set(QDate(2024, 6, 1));
    OrderService orders(ctx);
    tell(QStringLiteral("ready"));
    for (int n = 0; !replaced; ++n) {
        OrderEntry entry;
        try {
            entry = anOrder(ctx.yearDb(), n);
        } catch (const DbError& e) {
            ctx.ErrorReport(QStringLiteral("shop_worker"), QStringLiteral("anOrder"), e);
            if (!replaced) tell(QStringLiteral("failed"));
            QThread::msleep(5);
            continue;
        }
        if (orders.SaveFields(entry, true)) {
            tell(QStringLiteral("saved %1").arg(entry.id));
        } else if (!replaced) {
            tell(QStringLiteral("failed"));
        }
        // Room for the others between saves, as an operator would leave.
        QThread::msleep(5);
    }
    tell(QStringLiteral("replaced"));
    return 0;
}
