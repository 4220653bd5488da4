#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPixmap>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace kestrano {

struct Context;
class ChildWindow;
class Dialogs;

// The multiple-document frame: toolbar, status bar, the command dispatcher and
// the rules that hold between its child windows.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Creates the child window of a command; the window sets its own caption.
    using WindowFactory = std::function<ChildWindow*(const QString& command)>;

    MainWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    // Finishes the start-up: schema updates, profile, computer name, caption,
    // status bar, background picture, then the settings loader.
    void load();

    // The window of a command that opens one (see core/commands.h), by its
    // key; such a command does nothing until it has one.
    void setWindowFactory(const QString& command, WindowFactory factory);
    // Loads the general settings into the context, last step of load().
    void setSettingsLoader(std::function<void()> loadSettings);
    // The actions of Backup, Restore and the automatic backup at exit.
    void setBackupActions(std::function<void()> backup, std::function<void()> restore,
                          std::function<void()> autoBackup);
    // Opens the next financial year; true when the program now works on it.
    void setNewYearAction(std::function<bool()> openNewYear);

    void RunCommand(const QString& command);
    // Adds a window made elsewhere (it is not yet in the frame), or brings an
    // open one to the front; either way it becomes the active window.
    void showWindow(ChildWindow* child);
    // The open child window whose caption equals the text, ignoring case.
    ChildWindow* FindOpenWindow(const QString& caption) const;
    // False, after telling the operator, while any child window is open.
    bool AreOtherWindowsClosed();

    // After the log-in: the user in the status bar, and only the commands
    // the user may use on the toolbar and its keys.
    void showUser();
    QString userPanelText() const;
    bool showsBackgroundPicture() const { return !m_background.isNull(); }

    QMdiArea* mdiArea() const { return m_mdi; }
    QList<ChildWindow*> childWindows() const;
    ChildWindow* lastOpened() const { return m_lastOpened; }
    QToolButton* toolButton(const QString& caption) const;
    // The action behind a command, by its key: its menu item and its key.
    QAction* commandAction(const QString& command) const;

    // Closes from program code: no open-window check, no question.
    void closeFromCode();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showYear();  // the caption names the year
    void buildToolbar();
    void buildWindowKeys();
    void closeOpenList();
    void buildStatusBar();
    void showRights();
    void showChild(const QString& command);
    // Backup and Restore run alone, and only with a financial year.
    bool readyToCopyTheYear();
    void onSubWindowActivated(QMdiSubWindow* sub);
    // Another window, not of the active one's design, with an unsaved entry.
    ChildWindow* windowHoldingAnEntry(const ChildWindow* active) const;
    bool refuseWithoutPermission();

    Context& m_ctx;
    Dialogs& m_dialogs;
    QMdiArea* m_mdi;
    QLabel* m_userPanel = nullptr;
    QLabel* m_modulePanel = nullptr;
    QHash<QString, WindowFactory> m_factories;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_actions;
    std::function<void()> m_backup;
    std::function<void()> m_restore;
    std::function<void()> m_autoBackup;
    std::function<bool()> m_newYear;
    std::function<void()> m_loadSettings;
    ChildWindow* m_lastOpened = nullptr;
    QPixmap m_background;
    bool m_closingFromCode = false;
    bool m_guarding = false;
    bool m_guardPending = false;
};

}  // namespace kestrano
