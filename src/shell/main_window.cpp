/*
 * Runs the main frame: an MDI area whose child windows are opened, found and guarded here, with a
 * toolbar, menus and shortcuts built from the commands() table and dispatched through RunCommand.
 * Windows come from per-command factories; backup, restore, new year and settings come from
 * callbacks handed in, and a missing one makes its command do nothing. The caller builds the
 * frame, registers these, calls load(), and calls showUser() once a user is known. While one child
 * holds an unsaved entry, activating another brings the holder back, and the frame refuses to
 * close over open children.
 */
#include "shell/main_window.h"

#include "core/commands.h"
#include "core/context.h"
#include "core/dialogs.h"
#include "core/window_positions.h"
#include "shell/about_window.h"
#include "shell/child_window.h"
#include "shell/icons.h"
#include "shell/keyboard.h"
#include "store/schema_updates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kestrano {

namespace {

// The frame's client area, painting the background picture stretched when set.
class FrameArea : public QMdiArea {
  public:
    using QMdiArea::QMdiArea;
    // A null pixmap makes paintEvent fall back to the area's own background; the update makes the
    // change show at once.
    void setPicture(const QPixmap& picture) {
        m_picture = picture;
        viewport()->update();
    }

  protected:
    // The picture is stretched to the whole viewport without keeping its proportions, and the base
    // painting is skipped.
    void paintEvent(QPaintEvent* event) override {
        if (m_picture.isNull()) {
            QMdiArea::paintEvent(event);
            return;
        }
        QPainter p(viewport());
        p.drawPixmap(viewport()->rect(), m_picture);
    }

  private:
    QPixmap m_picture;
};

const QString kNoPermission = QStringLiteral("You don't have permission.");

}  // namespace

// The toolbar is built before the status bar; buildToolbar ends with showRights, which needs the
// actions and buttons it has just filled in.
MainWindow::MainWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_dialogs(dialogs), m_mdi(new FrameArea(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setCentralWidget(m_mdi);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A maximised window does not make the next one maximised: closing the
    // bill's preview leaves the order window as it was.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::onSubWindowActivated);
    buildToolbar();
    buildWindowKeys();
    buildStatusBar();
}

void MainWindow::buildToolbar() {
    auto* bar = addToolBar(QStringLiteral("tbrMain"));
    bar->setObjectName(QStringLiteral("tbrMain"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    // Menus are found by the caption of the OpenMenu command that made them, so a menu item must
    // come after its menu in commands(); otherwise it has no owner menu and the lookup below skips
    // it.
    QHash<QString, QMenu*> menus;
    for (const Command& c : commands()) {
        QAction* action = nullptr;
        // A command with no key gets no action and no shortcut; it can still get a toolbar button,
        // as a menu opener does.
        if (!c.key.isEmpty()) {
            // A lone "&" in a menu text would underline the next letter.
            QString text = c.caption;
            // For example a caption "Save & Close" becomes "Save && Close", which the menu shows
            // with one ampersand.
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // A menu item belongs to its menu, as QMenu::addAction() would have it.
            QObject* owner = menus.value(c.menu, nullptr);
            // When the menu already exists the action is deleted with it; otherwise the main
            // window owns it.
            action = new QAction(text, owner ? owner : this);
            action->setObjectName(c.caption);
            if (!c.icon.isEmpty()) action->setIcon(namedIcon(c.key));
            // An empty shortcut text gives an empty sequence, so the action has no key.
            action->setShortcut(QKeySequence(c.shortcut, QKeySequence::PortableText));
            // Wherever the focus is, an open code list included; never past a
            // modal window.
            action->setShortcutContext(Qt::ApplicationShortcut);
            // Any open list is closed first so the command's window can take the keyboard.
            connect(action, &QAction::triggered, this, [this, key = c.key] {
                closeOpenList();
                RunCommand(key);
            });
            // Added to the main window so that its shortcut works even when the action sits in no
            // menu and on no button.
            addAction(action);
            m_actions.insert(c.key, action);
        }
        // Commands kept off the toolbar are reachable only by their shortcut.
        if (!c.onToolbar) continue;
        if (!c.menu.isEmpty()) {
            QMenu* menu = menus.value(c.menu);
            if (!menu) continue;
            if (c.separatorBefore) menu->addSeparator();
            menu->addAction(action);
            continue;
        }
        auto* button = new QToolButton(bar);
        button->setText(underlinedCaption(c));
        button->setObjectName(c.caption);
        button->setIcon(namedIcon(c.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // For example a caption "Save" with Ctrl+S gives the tooltip "Save (Ctrl+S)"; without a
        // shortcut the tooltip is just the caption.
        button->setToolTip(action && !action->shortcut().isEmpty()
                               ? c.caption + QStringLiteral(" (") +
                                     action->shortcut().toString(QKeySequence::NativeText) +
                                     QLatin1Char(')')
                               : c.caption);
        if (c.action == CommandAction::OpenMenu) {
            // The button itself issues nothing; only its menu items do.
            auto* menu = new QMenu(button);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            // Later commands name this caption as their menu to be placed in it.
            menus.insert(c.caption, menu);
        } else if (action) {
            // The button triggers the same action as the shortcut, so both take the one path
            // through closeOpenList and RunCommand.
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
        }
        bar->addWidget(button);
        m_buttons.insert(c.caption, button);
    }
    // Enter on a focused button presses it, as Space does.
    (new EntryKeys(this))->install(bar);
    // At this point it hides or shows admin-only commands for whatever user the context holds;
    // showUser applies the rights again once a user has logged in.
    showRights();
}

// Ctrl+F4 is each child window's own, from its frame's menu: it closes the
// window through its close, so that an unsaved entry still holds it.
void MainWindow::buildWindowKeys() {
    // Pairs a key sequence with the MDI area method to call, through a pointer to a member
    // function.
    struct Key {
        QKeySequence keys;
        void (QMdiArea::*act)();
    };
    const Key keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), &QMdiArea::activateNextSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), &QMdiArea::activatePreviousSubWindow},
    };
    for (const Key& k : keys) {
        auto* action = new QAction(this);
        action->setShortcut(k.keys);
        // Application-wide, like the command keys, so the keys work whichever child has the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, act = k.act] {
            closeOpenList();
            (m_mdi->*act)();
        });
        addAction(action);
    }
}

// Only the one active popup is closed; with none open nothing happens.
void MainWindow::closeOpenList() {
    // A list left open would keep the keyboard from the window a key brings
    // to the front.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

void MainWindow::buildStatusBar() {
    // Placeholder texts until showUser and load replace them.
    m_userPanel = new QLabel(QStringLiteral("User"), this);
    m_userPanel->setObjectName(QStringLiteral("userPanel"));
    m_modulePanel = new QLabel(QStringLiteral("Module"), this);
    m_modulePanel->setObjectName(QStringLiteral("modulePanel"));
    statusBar()->addWidget(m_userPanel);
    // A stretch of 1 lets the module panel take the rest of the bar's width.
    statusBar()->addWidget(m_modulePanel, 1);
}

void MainWindow::load() {
    Update_Database_Changes(m_ctx);
    m_ctx.CurrentProfileID = 1;
    GetComputerName(m_ctx);
    showYear();
    statusBar()->setFont(QFont(QStringLiteral("Sylfaen"), 12));
    m_modulePanel->clear();
    const QString picture = m_ctx.folder(QStringLiteral("Misc/MainPic.jpg"));
    // Emptied first, so that when the picture is turned off or its file is gone a picture from an
    // earlier load is dropped and the plain background shows.
    m_background = QPixmap();
    if (m_ctx.ShowBackgroundPicture && QFile::exists(picture)) m_background.load(picture);
    // The cast relies on m_mdi always being made as a FrameArea in the constructor.
    static_cast<FrameArea*>(m_mdi)->setPicture(m_background);
    // The settings loader runs last, after the database updates, the title and the background.
    if (m_loadSettings) m_loadSettings();
}

// Only a command that opens a window can have a factory; any other name is warned about and
// ignored.
void MainWindow::setWindowFactory(const QString& command, WindowFactory factory) {
    const Command* c = findCommand(command);
    if (!c || c->action != CommandAction::OpenWindow) {
        qWarning("No command opens a window by the name %s", qUtf8Printable(command));
        return;
    }
    m_factories.insert(command, std::move(factory));
}

void MainWindow::setSettingsLoader(std::function<void()> loadSettings) {
    m_loadSettings = std::move(loadSettings);
}

// The callback reports whether a new year was opened; the title is refreshed only when it returns
// true.
void MainWindow::setNewYearAction(std::function<bool()> openNewYear) {
    m_newYear = std::move(openNewYear);
}

// For example a YearLabel of "2023-24" gives the title "KESTRANO: 2023-24".
void MainWindow::showYear() {
    setWindowTitle(QStringLiteral("KESTRANO") + QStringLiteral(": ") + m_ctx.YearLabel);
}

void MainWindow::setBackupActions(std::function<void()> backup, std::function<void()> restore,
                                  std::function<void()> autoBackup) {
    m_backup = std::move(backup);
    m_restore = std::move(restore);
    m_autoBackup = std::move(autoBackup);
}

// Null for a caption that has no toolbar button.
QToolButton* MainWindow::toolButton(const QString& caption) const {
    return m_buttons.value(caption);
}

// Null for a command without a key, since those get no action.
QAction* MainWindow::commandAction(const QString& command) const {
    return m_actions.value(command);
}

void MainWindow::showUser() {
    m_userPanel->setText(QStringLiteral("User: ") + m_ctx.CurrentUserName);
    showRights();
}

// Only admin-only commands are touched; every other command stays as it was built.
void MainWindow::showRights() {
    // Hidden rather than disabled: nobody is shown what they may not use.
    // A hidden action's key does nothing either.
    for (const Command& c : commands()) {
        if (!c.adminOnly) continue;
        if (QAction* action = m_actions.value(c.key)) action->setVisible(m_ctx.CurrentUserIsAdmin);
        if (QToolButton* button = m_buttons.value(c.caption))
            button->setVisible(m_ctx.CurrentUserIsAdmin);
    }
}

QString MainWindow::userPanelText() const {
    return m_userPanel->text();
}

// In creation order, leaving out sub-windows whose widget is not a ChildWindow; callers that name
// open windows therefore name the one opened first.
QList<ChildWindow*> MainWindow::childWindows() const {
    QList<ChildWindow*> out;
    const auto subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* sub : subs) {
        if (auto* child = qobject_cast<ChildWindow*>(sub->widget())) out << child;
    }
    return out;
}

// The comparison is case-insensitive: "sales" finds a window titled "Sales".
ChildWindow* MainWindow::FindOpenWindow(const QString& caption) const {
    const QString wanted = caption.toUpper();
    for (ChildWindow* child : childWindows()) {
        if (child->windowTitle().toUpper() == wanted) return child;
    }
    return nullptr;
}

// Only the first open window is named; the operator closes them one at a time.
bool MainWindow::AreOtherWindowsClosed() {
    const QList<ChildWindow*> open = childWindows();
    if (open.isEmpty()) return true;
    m_dialogs.fail(QStringLiteral("Please Close ") + open.first()->windowTitle() +
                   QLatin1Char('.'));
    return false;
}

// True means the command must stop: the user is not an admin and has been told so.
bool MainWindow::refuseWithoutPermission() {
    if (m_ctx.CurrentUserIsAdmin) return false;
    m_dialogs.fail(kNoPermission);
    return true;
}

// A window already open is brought forward instead of a second one being made; without a factory,
// or when the factory returns null, nothing happens.
void MainWindow::showChild(const QString& command) {
    // A command's window has the command as caption.
    ChildWindow* child = FindOpenWindow(command);
    if (!child) {
        const WindowFactory factory = m_factories.value(command);
        if (!factory) return;
        child = factory(command);
        if (!child) return;
    }
    showWindow(child);
}

void MainWindow::showWindow(ChildWindow* child) {
    // A child with no sub-window has not been placed in the MDI area yet.
    QMdiSubWindow* sub = child->subWindow();
    const bool opening = !sub;
    if (opening) {
        sub = m_mdi->addSubWindow(child);
        // Closing the frame deletes the sub-window along with the child inside it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(child->testAttribute(Qt::WA_SetWindowIcon)
                               ? child->windowIcon()
                               : namedIcon(child->windowTitle()));
        // A fixed frame keeps only the title, system menu and close button, and its size is locked
        // after adjustSize.
        if (child->hasFixedFrame()) {
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        }
        sub->adjustSize();
        if (child->hasFixedFrame()) sub->setFixedSize(sub->size());
        // The window reopens where its title's position was saved, pulled inside the viewport when
        // the child asks for that.
        QPoint at = LoadWindowPosition(child->windowTitle());
        if (child->keepsInsideMainWindow()) {
            at = KeepInsideMainWindow(QRect(at, sub->size()), m_mdi->viewport()->size());
        }
        sub->move(at);
    }
    m_lastOpened = child;
    // Maximised only on first opening, so bringing back an open window keeps the size the operator
    // gave it.
    if (opening && child->opensMaximised()) {
        sub->showMaximized();
    } else {
        sub->show();
    }
    sub->raise();
    m_mdi->setActiveSubWindow(sub);
    // The focus is given only when the sub-window really became the active one.
    if (m_mdi->activeSubWindow() == sub) child->takeFocus();
}

// All child windows must be closed before the financial year is checked; a failed check with an
// empty message is refused silently.
bool MainWindow::readyToCopyTheYear() {
    if (!AreOtherWindowsClosed()) return false;
    QString message;
    if (!Check_FinancialYear(m_ctx, &message)) {
        if (!message.isEmpty()) m_dialogs.fail(message);
        return false;
    }
    return true;
}

void MainWindow::RunCommand(const QString& command) {
    const Command* c = findCommand(command);
    if (!c) return;
    // Admin-only commands are refused before any action runs.
    if (c->adminOnly && refuseWithoutPermission()) return;
    switch (c->action) {
        case CommandAction::OpenWindow:
            showChild(command);
            break;
        case CommandAction::About: {
            AboutWindow about(this);
            about.exec();
            break;
        }
        case CommandAction::ArrangeWindows:
            m_mdi->cascadeSubWindows();
            break;
        case CommandAction::Backup:
            if (readyToCopyTheYear() && m_backup) m_backup();
            break;
        case CommandAction::Restore:
            if (readyToCopyTheYear() && m_restore) m_restore();
            break;
        case CommandAction::NewYear:
            // The windows hold the year they opened on.
            if (AreOtherWindowsClosed() && m_newYear && m_newYear()) showYear();
            break;
        case CommandAction::Exit:
            // Asked only when no child window is open; closeFromCode then lets closeEvent through.
            if (!AreOtherWindowsClosed()) return;
            if (m_dialogs.ask(QStringLiteral("Do you want to Exit from ") +
                              QStringLiteral("KESTRANO") + QLatin1Char('?'))) {
                closeFromCode();
            }
            break;
        case CommandAction::OpenMenu:
            break;
    }
}

// Skips the active window and any other window with the same windowName, and returns the first, in
// creation order, that is editing.
ChildWindow* MainWindow::windowHoldingAnEntry(const ChildWindow* active) const {
    for (ChildWindow* other : childWindows()) {
        if (other == active || other->windowName() == active->windowName()) continue;
        if (other->isEditing()) return other;
    }
    return nullptr;
}

void MainWindow::onSubWindowActivated(QMdiSubWindow* sub) {
    // A null sub-window comes when no window is active; m_guarding stops the guard's own
    // activation of the holder from running the guard again.
    if (!sub || m_guarding) return;
    auto* active = qobject_cast<ChildWindow*>(sub->widget());
    if (!active) return;
    if (!windowHoldingAnEntry(active)) {
        active->takeFocus();
        return;
    }
    // Sent back once the command that activated the window has finished: a
    // message box shown in the middle of it would be followed by that
    // command's own activation, and the operator would be told again.
    if (m_guardPending) return;
    // Several activations within one command give only one deferred check.
    m_guardPending = true;
    QTimer::singleShot(0, this, [this] {
        m_guardPending = false;
        // The active window is read again, since it may have changed before the timer ran.
        QMdiSubWindow* now = m_mdi->activeSubWindow();
        auto* shown = now ? qobject_cast<ChildWindow*>(now->widget()) : nullptr;
        ChildWindow* holder = shown ? windowHoldingAnEntry(shown) : nullptr;
        if (!holder) return;
        m_guarding = true;
        // The guard style only decides whether the message ends with a full stop.
        const bool withStop = shown->guardStyle() == ChildWindow::GuardStyle::BringOtherToFront;
        m_dialogs.fail(QStringLiteral("Please Save or Cancel Changes in ") + holder->windowTitle() +
                       (withStop ? QStringLiteral(".") : QString()));
        QMdiSubWindow* holderSub = holder->subWindow();
        // A minimised holder is restored so the operator can see the entry to save or cancel.
        if (holderSub->isMinimized()) holderSub->showNormal();
        holderSub->raise();
        m_mdi->setActiveSubWindow(holderSub);
        holder->takeFocus();
        m_guarding = false;
    });
}

void MainWindow::closeFromCode() {
    // The flag holds only for the duration of close(), so that closeEvent can tell this close from
    // the operator's.
    m_closingFromCode = true;
    close();
    m_closingFromCode = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close from the title bar or the keyboard is refused while any child is open.
    if (!m_closingFromCode && !childWindows().isEmpty()) {
        m_dialogs.fail(QStringLiteral("Please Close ") + childWindows().first()->windowTitle() +
                       QLatin1Char('.'));
        event->ignore();
        return;
    }
    event->accept();
    // The automatic backup runs only after the close is accepted, when it is turned on and a user
    // is logged in.
    if (m_ctx.IsAutoBackup && m_ctx.CurrentUserID > 0 && m_autoBackup) m_autoBackup();
}

}  // namespace kestrano
