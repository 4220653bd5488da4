#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace kestrano {

struct Context;
class Dialogs;
class LoginWindow;
class MainWindow;
class SplashWindow;

// The start-up: the data files and the year, splash, main window, log-in,
// and the due-today message.
class Startup : public QObject {
    Q_OBJECT
  public:
    // configure runs on the new main window before it loads (window factories).
    Startup(Context& ctx, Dialogs& dialogs, std::function<void(MainWindow&)> configure = {});
    ~Startup() override;

    // Takes the shop lock, opens the data files and shows the splash. False,
    // after telling the operator once what to do, when the data files cannot
    // be opened: the program then ends.
    bool start();

    // The message of the items due today, asked right after the log-in.
    std::function<QString()> dueTodayMessage;

    SplashWindow* splash() const { return m_splash.get(); }
    MainWindow* mainWindow() const { return m_main.get(); }
    LoginWindow* loginWindow() const { return m_login; }

  signals:
    void finished(bool loggedIn);
    // A save found the data file replaced on disk (by a restore): the operator
    // has been told, once, and the program must end without writing anything
    // more, the exit backup included.
    void dataFileReplaced();

  private:
    void onSplashContinued(bool showBackgroundPicture);
    void onLoginFinished(int result);

    Context& m_ctx;
    Dialogs& m_dialogs;
    std::function<void(MainWindow&)> m_configure;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
    LoginWindow* m_login = nullptr;
};

}  // namespace kestrano
