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

using namespace kestrano;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrano"));
    QApplication::setApplicationVersion(programVersion());
    QApplication::setWindowIcon(programIcon());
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
