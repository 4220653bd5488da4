/*
 * Runs the program's start-up as a chain of steps driven by signals. start() installs the handler
 * for a replaced data file, opens the data files and shows the splash. The splash's continued
 * signal leads to onSplashContinued, which builds, configures, loads and maximises the main
 * window, then opens the log-in dialog over it. When that dialog finishes, onLoginFinished either
 * closes the main window or shows the user and any items due today, and in both cases emits
 * finished.
 */
#include "shell/startup.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "core/login.h"
#include "core/settings.h"
#include "core/start_check.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestrano {

Startup::Startup(Context& ctx, Dialogs& dialogs, std::function<void(MainWindow&)> configure)
    : m_ctx(ctx), m_dialogs(dialogs), m_configure(std::move(configure)) {}

Startup::~Startup() {
    // The installed handler captures this, so it is cleared here; otherwise a later failed save
    // would call into a destroyed Startup.
    m_ctx.setDataFileReplacedHandler({});
}

bool Startup::start() {
    m_ctx.setDataFileReplacedHandler([this](const DbError& e) {
        m_dialogs.fail(dataFileReplacedMessage(e));
        // Queued: the failed save is still on its way back to its window.
        QMetaObject::invokeMethod(this, &Startup::dataFileReplaced, Qt::QueuedConnection);
    });
    const StartCheck check = openDataFilesAtStart(m_ctx);
    if (!check.problem.isEmpty()) {
        m_dialogs.fail(check.problem);
        // Returning before the splash is made leaves splash() null, and nothing further runs.
        return false;
    }
    if (!check.warning.isEmpty()) m_dialogs.inform(check.warning);
    m_splash = std::make_unique<SplashWindow>();
    connect(m_splash.get(), &SplashWindow::continued, this, &Startup::onSplashContinued);
    m_splash->show();
    m_splash->activateWindow();
    m_splash->setFocus();
    return true;
}

void Startup::onSplashContinued(bool showBackgroundPicture) {
    // Set before the main window is constructed from the same context, so the window can see the
    // operator's choice when it is built.
    m_ctx.ShowBackgroundPicture = showBackgroundPicture;
    m_main = std::make_unique<MainWindow>(m_ctx, m_dialogs);
    // Runs between construction and load(), so anything it registers on the window is already in
    // place when loading starts.
    if (m_configure) m_configure(*m_main);
    m_main->load();
    // Filling the screen first keeps it full even where nothing maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_main->setGeometry(screen->availableGeometry());
    }
    m_main->showMaximized();

    const PrivateSettings prefill;
    m_login = new LoginWindow(m_ctx, m_dialogs,
                              loginPrefillName(m_ctx.ComputerName, prefill.loginPrefillMachines(),
                                               prefill.loginPrefillUserName()),
                              m_main.get());
    // The dialog deletes itself when closed, and the main window is its parent. open() does not
    // block, so this method returns while the log-in is still showing.
    m_login->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_login, &QDialog::finished, this, &Startup::onLoginFinished);
    m_login->open();
}

void Startup::onLoginFinished(int result) {
    // The dialog is already closing and will delete itself, so the pointer is dropped before
    // anything else can use it.
    m_login = nullptr;
    if (result != QDialog::Accepted) {
        // No user logged in: the frame closes without a backup.
        m_main->closeFromCode();
        emit finished(false);
        return;
    }
    m_main->showUser();
    // An unset callback counts as nothing due.
    const QString due = dueTodayMessage ? dueTodayMessage() : QString();
    if (!due.isEmpty()) {
        m_dialogs.inform(due);
        m_main->RunCommand(QStringLiteral("Alerts"));
    }
    emit finished(true);
}

}  // namespace kestrano
