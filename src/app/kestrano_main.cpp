#include "alerts/due_today.h"
#include "app/window_registry.h"
#include "core/context.h"
#include "core/data_files.h"
#include "core/settings.h"
#include "core/single_instance.h"
#include "core/version.h"
#include "maintenance/shop_key.h"
#include "shell/icons.h"
#include "shell/main_window.h"
#include "shell/qt_dialogs.h"
#include "shell/startup.h"

#include <QApplication>

#include <cstring>
#include <iostream>

using namespace kestrano;

namespace {

const char* const kHelp =
    "Usage: kestrano [--server URL] [Qt options]\n"
    "The counter program of a dress and jewellery rental shop: orders, hand-overs and\n"
    "returns, alerts, reports and accounts. Log in with a user name and password.\n"
    "\n"
    "Options:\n"
    "  --server URL   Work on the shop kept in this PostgreSQL database (a libpq\n"
    "                 connection string, \"host=... dbname=... user=...\" or\n"
    "                 postgresql://...); a shop folder that holds no shop yet names it\n"
    "                 from then on\n"
    "  -h, --help     Show this help and exit\n"
    "  --version      Show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform NAME and -style NAME, are taken too.\n"
    "\n"
    "Environment:\n"
    "  KESTRANO_HOME         The shop folder (default: the folder the last\n"
    "                        \"kestrano-admin init\" created, else ~/Kestrano)\n"
    "  KESTRANO_DB_PASSWORD  The database password, instead of the one kept for the\n"
    "                        shop on this computer\n"
    "  KESTRANO_SERVER       The shop's PostgreSQL server, for a folder of no data files\n"
    "\n"
    "The shop's data files are created by kestrano-admin (see kestrano-admin init).\n";

// Answered before any window exists, so that they work without a display.
bool answeredOnTerminal(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kHelp;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "kestrano " << programVersion().toStdString() << '\n';
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredOnTerminal(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrano"));
    QApplication::setApplicationVersion(programVersion());
    QApplication::setWindowIcon(programIcon());
    // Ties the windows to the installed desktop entry (its icon and name on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrano.Kestrano"));
    QtDialogs dialogs;

    // A second instance of this user is refused; the first is not disturbed.
    // The shop's data is guarded by the shop lock, taken at start-up.
    const SingleInstance instance(SingleInstance::defaultLockPath());
    if (!instance.isFirst()) {
        dialogs.fail(SingleInstance::alreadyRunningMessage());
        return 1;
    }

    const QString folder = resolveShopFolder();
    // --server URL: this counter works on the shop on that server.
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString server;
        if (args[i] == QLatin1String("--server") && i + 1 < args.size()) {
            server = args[++i];
        } else if (args[i].startsWith(QLatin1String("--server="))) {
            server = args[i].mid(9);
        } else {
            continue;
        }
        const QString refused = useShopServer(folder, server);
        if (!refused.isEmpty()) {
            dialogs.fail(refused);
            return 1;
        }
    }
    Context ctx(folder, databasePasswordFor(folder).password, &dialogs);

    Startup startup(ctx, dialogs, [&](MainWindow& main) { registerWindows(main, ctx, dialogs); });
    startup.dueTodayMessage = [&ctx] { return DueTodayMessage(ctx); };
    // Its data file was replaced under it: whatever it wrote now would be lost.
    QObject::connect(&startup, &Startup::dataFileReplaced, &app, [] { QCoreApplication::exit(1); });
    if (!startup.start()) return 1;
    return app.exec();
}
