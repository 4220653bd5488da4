// The frame, the start-up, the log-in and the entry-window conventions,
// driven as an operator would on the offscreen platform.
#include "alerts/due_today.h"
#include "app/window_registry.h"
#include "core/settings.h"
#include "core/single_instance.h"
#include "core/window_positions.h"
#include "maintenance/general_settings_window.h"
#include "masters/item_window.h"
#include "masters/user_window.h"
#include "rental/booking_return_window.h"
#include "rental/order_service.h"
#include "rental/order_window.h"
#include "shell/entry_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "shell/startup.h"
#include "store/passwords.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

// A small entry window with two text boxes, enough to exercise the shared
// behaviour every real window inherits.
class SampleWindow : public EntryWindow {
  public:
    // The window is built list first, then the two fields, then the shared button row.
    // installEntryKeys and SetViewingState come last, so the window opens viewing with the fields
    // disabled, as entryWindowStatesAndFlow expects.
    SampleWindow(Context& ctx, Dialogs& dialogs, const QString& caption, const QString& name,
                 GuardStyle style = GuardStyle::FocusOther)
        : EntryWindow(ctx, dialogs, name), m_style(style) {
        setWindowTitle(caption);
        // The object names match the field names that CheckFailure carries.
        first = new QLineEdit(this);
        first->setObjectName(QStringLiteral("txtFirst"));
        second = new QLineEdit(this);
        second->setObjectName(QStringLiteral("txtSecond"));
        // The list has no object name; it takes the part of a window's record list, which
        // setListEnabled and focusList act on.
        list = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addLayout(buttonRow());
        installEntryKeys();
        SetViewingState();
    }
    // The frame's activation guard reads this; User is built with BringOtherToFront and the other
    // sample windows keep FocusOther.
    GuardStyle guardStyle() const override { return m_style; }

    QLineEdit* first;
    QLineEdit* second;
    QLineEdit* list;
    // Counts calls to saveEntry, so tests can tell whether a save ran.
    int saved = 0;

  protected:
    // Only the detail fields are cleared; the list keeps its text.
    void ClearEntry() override {
        first->clear();
        second->clear();
    }
    void setListEnabled(bool enabled) override { list->setEnabled(enabled); }
    void setDetailsEnabled(bool enabled) override {
        first->setEnabled(enabled);
        second->setEnabled(enabled);
    }
    // An empty first field fails with a message and points at txtFirst. The text "told" fails with
    // an empty message, which the frame must not show as a box, and points at txtSecond.
    // std::nullopt means the entry passes.
    CheckResult ValidateEntry() override {
        if (first->text().isEmpty())
            return CheckFailure{QStringLiteral("First is empty."), QStringLiteral("txtFirst")};
        // A check that told the operator itself (as the availability check does).
        if (first->text() == QStringLiteral("told"))
            return CheckFailure{QString(), QStringLiteral("txtSecond")};
        return std::nullopt;
    }
    QString saveQuestion() const override {
        return QStringLiteral("Save ") + windowTitle() + QLatin1Char('?');
    }
    // Each call adds one to saved and reports success.
    bool saveEntry() override { return ++saved > 0; }
    QString deleteQuestion() const override {
        return QStringLiteral("Delete ") + windowTitle() + QLatin1Char('?');
    }
    bool deleteEntry() override { return true; }
    void focusFirstField() override { first->setFocus(); }
    void focusList() override { list->setFocus(); }
    // Any field other than txtSecond sends the focus to the first field.
    void focusCheckFailure(const CheckFailure& failure) override {
        (failure.field == QStringLiteral("txtSecond") ? second : first)->setFocus();
    }
    QString unloadGuardMessage() const override {
        return QStringLiteral("Save or Cancel the Record");
    }

  private:
    GuardStyle m_style;
};

}  // namespace

class TestShellWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // The same scripted dialogs serve every window. Answers are queued before the action that
    // asks, and cleanup checks that every queued answer was used.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    // These count calls to the automatic and manual backup actions set in frame.
    int m_autoBackups = 0;
    int m_backups = 0;

    Context& ctx() { return m_shop->context(); }

    // A main window as after a log-in, with the sample window behind the item commands.
    MainWindow& frame(bool admin) {
        // Errors reach the scripted dialogs, so a test sees them as shown boxes.
        ctx().reporter = &m_dialogs;
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        m_main->resize(1000, 700);
        // Dress and Jewellery both build a window named "frmItem", one design under two captions;
        // sameWindowDesignIsNotGuarded depends on that.
        for (const QString& command : {QStringLiteral("Dress"), QStringLiteral("Jewellery")}) {
            m_main->setWindowFactory(command, [this, command](const QString&) {
                return new SampleWindow(ctx(), m_dialogs, command, QStringLiteral("frmItem"));
            });
        }
        // User uses a different window name and the BringOtherToFront guard style.
        m_main->setWindowFactory(QStringLiteral("User"), [this](const QString&) {
            return new SampleWindow(ctx(), m_dialogs, QStringLiteral("User"),
                                    QStringLiteral("frmUser"),
                                    ChildWindow::GuardStyle::BringOtherToFront);
        });
        m_main->setWindowFactory(QStringLiteral("Dress Order"), [this](const QString&) {
            return new SampleWindow(ctx(), m_dialogs, QStringLiteral("Dress Order"),
                                    QStringLiteral("frmDress_Order"));
        });
        // The first action counts manual backups and the third counts automatic ones; the second
        // is left empty.
        m_main->setBackupActions([this] { ++m_backups; }, {}, [this] { ++m_autoBackups; });
        m_main->load();
        // User 1 is the administrator and user 2 is not.
        ctx().CurrentUserID = admin ? 1 : 2;
        ctx().CurrentUserIsAdmin = admin;
        m_main->show();
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        return *m_main;
    }

    // Runs the command as the toolbar would and returns the window found under that caption, cast
    // as a SampleWindow.
    SampleWindow* open(const QString& command) {
        m_main->RunCommand(command);
        return static_cast<SampleWindow*>(m_main->FindOpenWindow(command));
    }

  private slots:
    // Runs once, before any test, so the settings the tests write stay apart from any other
    // settings.
    void initTestCase() { test::isolateSettings(); }
    // Each test starts with a fresh shop, an empty dialog script, zeroed counters and no saved
    // window positions left by an earlier test.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_dialogs.clear();
        m_dialogs.onShow = nullptr;
        m_autoBackups = m_backups = 0;
        appSettings()->remove(QStringLiteral("WinPosition"));
    }
    void cleanup() {
        // A leftover answer means a box the test expected never appeared.
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        if (m_main) {
            // Editing windows are cancelled first, because an edit refuses the close box
            // (entryWindowStatesAndFlow) and would show a box that nothing answers.
            for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList()) {
                if (auto* w = qobject_cast<EntryWindow*>(sub->widget()); w && w->isEditing()) {
                    w->cmdEditCancel()->click();
                }
            }
            m_main->mdiArea()->closeAllSubWindows();
            m_main->closeFromCode();
            m_main.reset();
        }
        m_shop.reset();
    }

    // Splash, main window load, log-in: in that order, then the user panel.
    void startUpOrderToTheLogIn() {
        // A stored picture lets the splash default to showing the background picture.
        const QImage picture(QSize(40, 30), QImage::Format_RGB32);
        QVERIFY(picture.save(m_shop->folder() + QStringLiteral("/Misc/MainPic.jpg")));
        RecordingErrorReporter errors;
        ctx().reporter = &m_dialogs;
        Startup startup(ctx(), m_dialogs);
        // An empty message means nothing is due, so no box appears after the log-in.
        startup.dueTodayMessage = [] { return QString(); };
        QSignalSpy finished(&startup, &Startup::finished);
        startup.start();
        SplashWindow* splash = startup.splash();
        QVERIFY(splash->isVisible());
        QVERIFY(splash->chkShowBackPic()->isChecked());
        // The splash moves on by itself after 5000 ms unless a key or click comes first.
        QCOMPARE(splash->timer()->interval(), 5000);
        QVERIFY(splash->timer()->isActive());
        // The main window is created only when the splash is left.
        QVERIFY(!startup.mainWindow());

        // Return leaves the splash at once. The main window loads next and the modal log-in opens
        // over it, with Login disabled while the fields are empty.
        QTest::keyClick(splash, Qt::Key_Return);
        QVERIFY(!splash->isVisible());
        MainWindow* main = startup.mainWindow();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("KESTRANO: 2024-25"));
        QVERIFY(ctx().ShowBackgroundPicture);
        QVERIFY(main->showsBackgroundPicture());
        QCOMPARE(main->userPanelText(), QStringLiteral("User"));
        QVERIFY(!ctx().ComputerName.isEmpty());
        LoginWindow* login = startup.loginWindow();
        QVERIFY(login && login->isVisible() && login->isModal());
        QVERIFY(!login->cmdLogin()->isEnabled());

        // The name is matched without regard to case, and the panel and context hold it in
        // capitals.
        QTest::keyClicks(login->txtName(), QStringLiteral("aDmIn"));
        QTest::keyClicks(login->txtPassword(), TestShop::kAdminPassword);
        QVERIFY(login->cmdLogin()->isEnabled());
        QTest::mouseClick(login->cmdLogin(), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // finished carries true for a completed log-in.
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(main->userPanelText(), QStringLiteral("User: ADMIN"));
        QCOMPARE(ctx().CurrentUserName, QStringLiteral("ADMIN"));
        QCOMPARE(ctx().CurrentUserID, 1);
        QVERIFY(ctx().CurrentUserIsAdmin);
        QVERIFY(m_dialogs.shown.isEmpty());  // nothing due: no message
        main->closeFromCode();
    }

    // Items due today are announced once the user is in.
    void dueTodayMessageAfterTheLogIn() {
        // Two detail rows are dated around TestShop::kToday; the expected message counts one
        // overdue booking and one return due today.
        ctx().yearDb().exec(
            QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, DressID, "
                           "Booking_Date, Return_Date, IsBooked) "
                           "VALUES (1, 1, 1, ?, ?, 0), (1, 1, 2, ?, ?, 1)"),
            {TestShop::kToday.addDays(-1), TestShop::kToday.addDays(2),
             TestShop::kToday.addDays(-3), TestShop::kToday});
        ctx().reporter = &m_dialogs;
        Startup startup(ctx(), m_dialogs);
        startup.dueTodayMessage = [this] { return DueTodayMessage(ctx()); };
        startup.start();
        QTest::keyClick(startup.splash(), Qt::Key_Return);
        // Due items are announced only after the log-in.
        QVERIFY(m_dialogs.shown.isEmpty());  // nothing before the log-in
        // This answers the information box the log-in will show.
        m_dialogs.information();
        LoginWindow* login = startup.loginWindow();
        QTest::keyClicks(login->txtName(), QStringLiteral("admin"));
        QTest::keyClicks(login->txtPassword(), TestShop::kAdminPassword);
        QTest::mouseClick(login->cmdLogin(), Qt::LeftButton);
        // The lines of the message are joined with carriage returns.
        QCOMPARE(
            m_dialogs.texts(),
            QStringList{QStringLiteral("ALERTS LIST\r* Overdue Booking (1)\r* Todays Return (1)")});
        QCOMPARE(m_dialogs.shown.first().kind, ShownDialog::Information);
        // The alert kind is left in the context for the window that handles it.
        QCOMPARE(ctx().PendingAlertKind, QStringLiteral("Dress Return"));
        startup.mainWindow()->closeFromCode();
    }

    // Missing data files are said once, in words the operator can act on, and
    // nothing else opens.
    void aStartWithoutItsDataFilesSaysSoOnceAndEnds() {
        // Removing the year file and building a fresh context makes the start find its data
        // missing.
        QVERIFY(QFile::remove(m_shop->yearFile()));
        Context fresh(m_shop->folder(), TestShop::kDbPassword, &m_dialogs);
        m_dialogs.failure();
        Startup startup(fresh, m_dialogs);
        // start returns false, says once which file is missing, and opens neither the splash nor
        // the main window.
        QVERIFY(!startup.start());
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY(m_dialogs.shown.first().text.contains(m_shop->yearFile()));
        QVERIFY(!startup.splash());
        QVERIFY(!startup.mainWindow());
    }

    // A save that finds its data file replaced under the program (a restore
    // that ignored the shop lock) is said once, with what to do, and the
    // program is asked to end; the next such failure shows nothing more.
    void aReplacedDataFileIsSaidOnceAndEndsTheProgram() {
        ctx().reporter = &m_dialogs;
        Startup startup(ctx(), m_dialogs);
        QSignalSpy ended(&startup, &Startup::dataFileReplaced);
        QVERIFY(startup.start());
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        // std::rename replaces the open data file with a copy under the same path; QFile::rename
        // would refuse because the target exists.
        const QString copy = m_shop->yearFile() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(m_shop->yearFile(), copy));
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                             QFile::encodeName(m_shop->yearFile()).constData()),
                 0);

        m_dialogs.failure();
        OrderService orders(ctx());
        // Both saves fail, but only the first shows a box and the program is asked to end once.
        for (int i = 0; i < 2; ++i) {
            OrderEntry entry = orders.newEntry(QDate(2024, 6, 1));
            entry.customerName = QStringLiteral("Meera Nair");
            entry.mobileNo1 = QStringLiteral("9847012345");
            QVERIFY(!orders.SaveFields(entry, true));
        }
        // wait looks for an emission after this point, so the signal comes later through the event
        // loop.
        QVERIFY(ended.wait());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString said = m_dialogs.shown.first().text;
        QVERIFY2(said.contains(QStringLiteral("replaced")) && said.contains(m_shop->yearFile()) &&
                     said.contains(QStringLiteral("start it again")),
                 qPrintable(said));
    }

    void splashWithoutPictureOnDoubleClick() {
        // Any picture will do; the check box decides whether it is shown.
        QImage(QSize(4, 4), QImage::Format_RGB32)
            .save(m_shop->folder() + QStringLiteral("/Misc/MainPic.jpg"));
        ctx().reporter = &m_dialogs;
        Startup startup(ctx(), m_dialogs);
        startup.start();
        startup.splash()->chkShowBackPic()->setChecked(false);
        // With the box unchecked, a double click leaves the splash and the choice reaches both the
        // context and the main window.
        QTest::mouseDClick(startup.splash(), Qt::LeftButton);
        QVERIFY(startup.mainWindow());
        QVERIFY(!ctx().ShowBackgroundPicture);
        QVERIFY(!startup.mainWindow()->showsBackgroundPicture());
        QTest::mouseClick(startup.loginWindow()->cmdCancel(), Qt::LeftButton);
    }

    void cancelEndsWithoutBackup() {
        ctx().reporter = &m_dialogs;
        int autoBackups = 0;
        // The third argument is called with the main window, here to count automatic backups.
        Startup startup(ctx(), m_dialogs, [&](MainWindow& main) {
            main.setBackupActions({}, {}, [&] { ++autoBackups; });
        });
        QSignalSpy finished(&startup, &Startup::finished);
        startup.start();
        // Enter on the splash's check box also leaves the splash and leads to the log-in.
        QTest::keyClick(startup.splash()->chkShowBackPic(), Qt::Key_Enter);
        QVERIFY(ctx().IsAutoBackup);
        QTest::mouseClick(startup.loginWindow()->cmdCancel(), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // Cancel finishes with false, hides the main window, runs no automatic backup and logs no
        // one in.
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!startup.mainWindow()->isVisible());
        QCOMPARE(autoBackups, 0);
        QCOMPARE(ctx().CurrentUserID, 0);
    }

    void logInRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Each row must be refused: the password in capitals (passwords keep their case), an
        // unknown name, quote characters in both fields, and a name with a trailing blank (names
        // are not trimmed).
        QTest::newRow("password in other case")
            << QStringLiteral("Admin") << TestShop::kAdminPassword.toUpper();
        QTest::newRow("unknown user") << QStringLiteral("Nobody") << TestShop::kAdminPassword;
        QTest::newRow("apostrophe in the name")
            << QStringLiteral("O'Brien") << QStringLiteral("x' OR '1'='1");
        QTest::newRow("name with a blank added")
            << QStringLiteral("Admin ") << TestShop::kAdminPassword;
    }
    void logInRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        ctx().reporter = &m_dialogs;
        LoginWindow login(ctx(), m_dialogs, {});
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QTest::keyClicks(login.txtName(), name);
        QTest::keyClicks(login.txtPassword(), password);
        // This answers the single critical box the refusal shows.
        m_dialogs.failure();
        QTest::mouseClick(login.cmdLogin(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(),
                 QStringList{QStringLiteral("Invalid UserName/Password, try again!")});
        QCOMPARE(m_dialogs.shown.first().kind, ShownDialog::Critical);
        QVERIFY(login.isVisible());
        // The dialog stays open with result 0 while it waits for another try.
        QCOMPARE(login.result(), 0);
        // The name stays; the password is typed again from the start.
        QCOMPARE(login.txtName()->text(), name);
        QVERIFY(login.txtPassword()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), login.txtPassword());
        QVERIFY(!login.cmdLogin()->isEnabled());
        QCOMPARE(ctx().CurrentUserID, 0);
    }

    void logInStartsWhereTheOperatorTypesFirst_data() {
        QTest::addColumn<QString>("prefill");
        QTest::addColumn<QString>("focus");
        // With no name given the cursor starts in the name; with a name filled in it starts in the
        // password.
        QTest::newRow("nothing filled in") << QString() << QStringLiteral("txtName");
        QTest::newRow("name filled in") << QStringLiteral("Staff") << QStringLiteral("txtPassword");
    }
    void logInStartsWhereTheOperatorTypesFirst() {
        QFETCH(QString, prefill);
        QFETCH(QString, focus);
        QWidget frame;
        frame.show();
        // open() shows the log-in window-modal over its parent.
        LoginWindow login(ctx(), m_dialogs, prefill, &frame);
        login.open();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Enter on the focused Cancel button presses Cancel, not the default Login.
        login.cmdCancel()->setFocus();
        // A focused button takes Enter itself; the default button does not.
        QTest::keyClick(login.cmdCancel(), Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(!login.isVisible());
    }

    void logInButtonFollowsTheTyping() {
        LoginWindow login(ctx(), m_dialogs, {});
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // A name of blanks leaves Login disabled even with a password typed.
        QTest::keyClicks(login.txtName(), QStringLiteral("   "));
        QTest::keyClicks(login.txtPassword(), QStringLiteral("pw"));
        QVERIFY(!login.cmdLogin()->isEnabled());  // blanks are no name
        QTest::keyClicks(login.txtName(), QStringLiteral("a"));
        QVERIFY(login.cmdLogin()->isEnabled());
        login.txtPassword()->clear();
        QVERIFY(!login.cmdLogin()->isEnabled());
        // Names are limited to 18 characters and the password is masked.
        QCOMPARE(login.txtName()->maxLength(), 18);
        QCOMPARE(login.txtPassword()->echoMode(), QLineEdit::Password);

        // Enter moves on like Tab while the button is disabled.
        login.txtName()->setFocus();
        // Enter in the name field moves to the password while Login is disabled, because the
        // password is empty.
        QTest::keyClick(login.txtName(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login.txtPassword());
    }

    void logInAsNonAdministratorWithPrefilledName() {
        auto& general = ctx().generalDb();
        // A second, non-administrator user with the password "counter"; the stored value is
        // hashPassword's result, not the plain text.
        general.exec(QStringLiteral("INSERT INTO \"User\" (ID, YourProfileID, Name, Password, "
                                    "IsAdmin) VALUES (2, 1, 'Staff', ?, 0)"),
                     {hashPassword(QStringLiteral("counter"))});
        LoginWindow login(ctx(), m_dialogs, QStringLiteral("Staff"));
        login.show();
        QCOMPARE(login.txtName()->text(), QStringLiteral("Staff"));
        QVERIFY(login.txtPassword()->text().isEmpty());
        QTest::keyClicks(login.txtPassword(), QStringLiteral("counter"));
        // Return in the password field presses the default Login button.
        QTest::keyClick(login.txtPassword(), Qt::Key_Return);  // the default button
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(ctx().CurrentUserName, QStringLiteral("STAFF"));
        QVERIFY(!ctx().CurrentUserIsAdmin);
    }

    void administratorCommandsHiddenFromOthers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("others");
        // The administrator sees seven commands in this order and staff see three. The whole list
        // is compared, so both order and count matter.
        QTest::newRow("administrator") << QStringLiteral("admin") << TestShop::kAdminPassword
                                       << QStringList{QStringLiteral("Arrange Windows"),
                                                      QStringLiteral("Item Labels"),
                                                      QStringLiteral("General Settings"),
                                                      QStringLiteral("Reminder Texts"),
                                                      QStringLiteral("User"),
                                                      QStringLiteral("Backup"),
                                                      QStringLiteral("New Financial Year\u2026")};
        QTest::newRow("staff") << QStringLiteral("Staff") << QStringLiteral("counter")
                               << QStringList{QStringLiteral("Arrange Windows"),
                                              QStringLiteral("Item Labels"),
                                              QStringLiteral("Backup")};
    }
    // What the log-in allows is all the Others menu shows.
    void administratorCommandsHiddenFromOthers() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QStringList, others);
        ctx().generalDb().exec(
            QStringLiteral("INSERT INTO \"User\" (ID, YourProfileID, Name, Password, IsAdmin) "
                           "VALUES (2, 1, 'Staff', ?, 0)"),
            {hashPassword(QStringLiteral("counter"))});
        ctx().reporter = &m_dialogs;
        // Automatic backup is switched off before the start.
        ctx().IsAutoBackup = false;
        Startup startup(ctx(), m_dialogs);
        startup.dueTodayMessage = [] { return QString(); };
        QVERIFY(startup.start());
        QTest::keyClick(startup.splash(), Qt::Key_Return);
        LoginWindow* login = startup.loginWindow();
        QTest::keyClicks(login->txtName(), name);
        QTest::keyClicks(login->txtPassword(), password);
        QTest::mouseClick(login->cmdLogin(), Qt::LeftButton);
        MainWindow* main = startup.mainWindow();
        QStringList shown;
        // Only visible, non-separator actions are gathered, in menu order, by object name.
        for (QAction* a : main->toolButton(QStringLiteral("Others"))->menu()->actions()) {
            if (!a->isSeparator() && a->isVisible()) shown << a->objectName();
        }
        QCOMPARE(shown, others);
        main->closeFromCode();
    }

    void administratorCommandsRefusedToOthers_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("users") << QStringLiteral("User");
        QTest::newRow("settings") << QStringLiteral("General Settings");
        QTest::newRow("restore") << QStringLiteral("Restore");
        QTest::newRow("new year") << QStringLiteral("New Financial Year");
    }
    void administratorCommandsRefusedToOthers() {
        QFETCH(QString, command);
        // frame(false) logs in as user 2, a non-administrator.
        MainWindow& main = frame(false);
        m_dialogs.failure();
        main.RunCommand(command);
        // Each refused command shows one critical box captioned "Kestrano" and opens no window.
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("You don't have permission.")});
        QCOMPARE(m_dialogs.shown.first().kind, ShownDialog::Critical);
        QCOMPARE(m_dialogs.shown.first().caption, QStringLiteral("Kestrano"));
        QVERIFY(main.childWindows().isEmpty());
    }

    void backupIsForEveryoneOnceWindowsAreClosed() {
        MainWindow& main = frame(false);
        open(QStringLiteral("Dress"));
        // While a window is open, Backup names that window and does not run; once all windows are
        // closed it runs, even for a non-administrator.
        m_dialogs.failure(QStringLiteral("Please Close Dress."));
        main.RunCommand(QStringLiteral("Backup"));
        QCOMPARE(m_backups, 0);
        main.mdiArea()->closeAllSubWindows();
        main.RunCommand(QStringLiteral("Backup"));
        QCOMPARE(m_backups, 1);
    }

    void oneWindowPerCaption() {
        MainWindow& main = frame(true);
        SampleWindow* dress = open(QStringLiteral("Dress"));
        QVERIFY(dress);
        // Running the same command again brings back the same window instead of a second one.
        QCOMPARE(open(QStringLiteral("Dress")), dress);
        QCOMPARE(main.childWindows().size(), 1);
        SampleWindow* jewellery = open(QStringLiteral("Jewellery"));
        QVERIFY(jewellery && jewellery != dress);
        QCOMPARE(main.childWindows().size(), 2);
        QCOMPARE(main.mdiArea()->activeSubWindow(), jewellery->subWindow());
        // FindOpenWindow matches the caption whatever its case.
        QCOMPARE(main.FindOpenWindow(QStringLiteral("jewellery")), jewellery);
        // Toolbar buttons issue the same commands.
        QTest::mouseClick(main.toolButton(QStringLiteral("Dress")), Qt::LeftButton);
        QCOMPARE(main.mdiArea()->activeSubWindow(), dress->subWindow());
        QCOMPARE(main.childWindows().size(), 2);
        // Commands without a window yet do nothing.
        main.RunCommand(QStringLiteral("Report: General Accounts"));
        main.RunCommand(QStringLiteral("Nothing"));
        QCOMPARE(main.childWindows().size(), 2);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void exitAndCloseBox() {
        MainWindow& main = frame(true);
        open(QStringLiteral("Dress Order"));
        // One answer serves the Exit command and one the close box; both are refused while Dress
        // Order is open.
        m_dialogs.failure(QStringLiteral("Please Close Dress Order."))
            .failure(QStringLiteral("Please Close Dress Order."));
        main.RunCommand(QStringLiteral("Exit"));
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Please Close Dress Order.")});
        QVERIFY(main.isVisible());
        main.close();  // the close box
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Please Close Dress Order."));
        QVERIFY(main.isVisible());
        // A refused exit runs no automatic backup.
        QCOMPARE(m_autoBackups, 0);

        main.mdiArea()->closeAllSubWindows();
        m_dialogs.clear();
        // No to the exit question keeps the program running; Yes ends it and runs the automatic
        // backup once.
        m_dialogs.no();
        main.RunCommand(QStringLiteral("Exit"));
        QCOMPARE(m_dialogs.texts(),
                 QStringList{QStringLiteral("Do you want to Exit from KESTRANO?")});
        QCOMPARE(m_dialogs.shown.first().kind, ShownDialog::Question);
        QVERIFY(main.isVisible());
        m_dialogs.yes();
        main.RunCommand(QStringLiteral("Exit"));
        QVERIFY(!main.isVisible());
        QCOMPARE(m_autoBackups, 1);  // automatic backup is on and a user is logged in
    }

    void closeBoxWithoutWindowsEndsWithoutAQuestion() {
        MainWindow& main = frame(false);
        // With no windows open the close box ends at once, and with automatic backup off no backup
        // runs.
        ctx().IsAutoBackup = false;
        main.close();
        QVERIFY(!main.isVisible());
        QVERIFY(m_dialogs.shown.isEmpty());
        QCOMPARE(m_autoBackups, 0);
    }

    // The program's own windows and backup behind the commands.
    void realWindowsBehindTheCommands() {
        ctx().reporter = &m_dialogs;
        MainWindow main(ctx(), m_dialogs);
        // The program's real windows are registered in place of the sample ones.
        registerWindows(main, ctx(), m_dialogs);
        main.load();
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        main.RunCommand(QStringLiteral("Dress"));
        main.RunCommand(QStringLiteral("Jewellery"));
        // Dress runs twice, so seven distinct windows are open: Dress, Jewellery, User, General
        // Settings, Dress Order, Dress Booking and Dress Return.
        main.RunCommand(QStringLiteral("Dress"));
        main.RunCommand(QStringLiteral("User"));
        main.RunCommand(QStringLiteral("General Settings"));
        main.RunCommand(QStringLiteral("Dress Order"));
        main.RunCommand(QStringLiteral("Dress Booking"));
        main.RunCommand(QStringLiteral("Dress Return"));
        QVERIFY(qobject_cast<OrderWindow*>(main.FindOpenWindow(QStringLiteral("Dress Order"))));
        // One window class in two modes, under one window name.
        for (const QString& form :
             {QStringLiteral("Dress Booking"), QStringLiteral("Dress Return")}) {
            auto* w = qobject_cast<BookingReturnWindow*>(main.FindOpenWindow(form));
            QVERIFY(w);
            QCOMPARE(w->isReturnMode(), form == QStringLiteral("Dress Return"));
            // Booking and Return are one window class, told apart by its mode, and share the name
            // "frmDress_Booking".
            QCOMPARE(w->windowName(), QStringLiteral("frmDress_Booking"));
        }
        QVERIFY(qobject_cast<ItemWindow*>(main.FindOpenWindow(QStringLiteral("Dress"))));
        QVERIFY(qobject_cast<ItemWindow*>(main.FindOpenWindow(QStringLiteral("Jewellery"))));
        QVERIFY(qobject_cast<UserWindow*>(main.FindOpenWindow(QStringLiteral("User"))));
        QVERIFY(qobject_cast<GeneralSettingsWindow*>(
            main.FindOpenWindow(QStringLiteral("General Settings"))));
        QCOMPARE(main.childWindows().size(), 7);
        QVERIFY(m_dialogs.shown.isEmpty());
        // Fixed frames where there is nothing to gain from more room; every
        // window with its own icon.
        for (const QString& caption :
             {QStringLiteral("User"), QStringLiteral("General Settings")}) {
            const Qt::WindowFlags flags = main.FindOpenWindow(caption)->subWindow()->windowFlags();
            // User and General Settings offer neither minimise nor maximise.
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        }
        QVERIFY(main.FindOpenWindow(QStringLiteral("Dress"))->subWindow()->windowFlags() &
                Qt::WindowMaximizeButtonHint);
        // Icons are told apart by cache key; seven windows must give seven keys.
        QSet<qint64> icons;
        for (ChildWindow* w : main.childWindows()) {
            QVERIFY(!w->subWindow()->windowIcon().isNull());
            icons << w->subWindow()->windowIcon().cacheKey();
        }
        QCOMPARE(icons.size(), 7);
        // The rental windows fit the main window of a 1366 x 768 screen.
        for (const QString& caption :
             {QStringLiteral("Dress Order"), QStringLiteral("Dress Booking"),
              QStringLiteral("Dress Return")}) {
            const QSize size = main.FindOpenWindow(caption)->subWindow()->size();
            // At most 1366 by 650 pixels, so each rental window fits the main window of a 1366 x
            // 768 screen.
            QVERIFY2(size.width() <= 1366 && size.height() <= 650,
                     qPrintable(caption +
                                QStringLiteral(": %1 x %2").arg(size.width()).arg(size.height())));
        }
        // Esc closes General Settings from the keyboard alone.
        main.RunCommand(QStringLiteral("General Settings"));
        // Running the command for a window that is already open moves the keyboard into it.
        QVERIFY(main.FindOpenWindow(QStringLiteral("General Settings"))
                    ->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // QTRY_VERIFY waits for a close that completes later through the event loop.
        QTRY_VERIFY(!main.FindOpenWindow(QStringLiteral("General Settings")));

        main.mdiArea()->closeAllSubWindows();
        QVERIFY(main.childWindows().isEmpty());
        // A cancelled save-file dialog runs no backup and leaves no Temp.MDB in Data.
        m_dialogs.cancelFile();
        main.RunCommand(QStringLiteral("Backup"));
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.first().kind, ShownDialog::SaveFile);
        QVERIFY(!QFile::exists(m_shop->folder() + QStringLiteral("/Data/Temp.MDB")));

        m_dialogs.clear();
        // No to the restore warning ends the restore at its first box.
        m_dialogs.no();
        main.RunCommand(QStringLiteral("Restore"));
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY(m_dialogs.shown.first().text.startsWith(QStringLiteral("Use this option only if")));

        // Exit with the automatic backup on.
        m_dialogs.clear();
        // Yes to the exit question and an answer for the completion box. The backup file is named
        // after TestShop::kToday as yyyyMMdd; for 5 June 2024 that would be 20240605.KBK.
        m_dialogs.yes().information();
        main.RunCommand(QStringLiteral("Exit"));
        QVERIFY(!main.isVisible());
        QCOMPARE(m_dialogs.texts().size(), 2);
        QVERIFY(m_dialogs.texts().last().startsWith(
            QStringLiteral("Auto Data Backup Completed Successfully.\r\nPath: ")));
        QVERIFY(QFile::exists(m_shop->folder() + QStringLiteral("/Backup/") +
                              TestShop::kToday.toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".KBK")));
    }

    void aboutWindow() {
        MainWindow& main = frame(false);
        QString title;
        QString version;
        // Queued before the command, this runs inside the about box's own event loop; it reads the
        // box and closes it with Escape so that RunCommand can return.
        QTimer::singleShot(0, this, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about);
            title = about->windowTitle();
            if (auto* label = about->findChild<QLabel*>(QStringLiteral("lblVersion")))
                version = label->text();
            QTest::keyClick(about, Qt::Key_Escape);
        });
        main.RunCommand(QStringLiteral("About Software"));
        QCOMPARE(title, QStringLiteral("About Software"));
        // The project's version, as CMakeLists.txt gives it.
        QCOMPARE(version, QStringLiteral("Version " KESTRANO_PROJECT_VERSION));
    }

    void activationGuard_data() {
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QString>("activated");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QString>("message");
        // The text comes from the window being edited: User's has no full stop at the end, while
        // Dress Order's and Dress's do.
        QTest::newRow("into the order window")
            << QStringLiteral("User") << QStringLiteral("Dress Order") << true
            << QStringLiteral("Please Save or Cancel Changes in User");
        QTest::newRow("into the users window")
            << QStringLiteral("Dress Order") << QStringLiteral("User") << true
            << QStringLiteral("Please Save or Cancel Changes in Dress Order.");
        // openBefore false means the other window is first opened while the edit is under way.
        QTest::newRow("a window opened during the edit")
            << QStringLiteral("Dress") << QStringLiteral("User") << false
            << QStringLiteral("Please Save or Cancel Changes in Dress.");
        QTest::newRow("the other way round")
            << QStringLiteral("User") << QStringLiteral("Dress") << false
            << QStringLiteral("Please Save or Cancel Changes in User");
    }
    // The operator is told once and finds the window holding the entry in
    // front, with the keyboard in it.
    void activationGuard() {
        QFETCH(QString, editing);
        QFETCH(QString, activated);
        QFETCH(bool, openBefore);
        QFETCH(QString, message);
        MainWindow& main = frame(true);
        if (openBefore) open(activated);
        SampleWindow* busy = open(editing);
        // New enters editing and typing makes the entry real before the other window is activated.
        QTest::mouseClick(busy->cmdNewSave(), Qt::LeftButton);
        QTest::keyClicks(busy->first, QStringLiteral("typed"));
        QVERIFY(busy->isEditing());
        m_dialogs.failure(message);
        main.RunCommand(activated);  // as the toolbar or the menu issues it
        // QTRY_VERIFY waits until the queued answer is used; the pause then lets anything else the
        // command queued run.
        QTRY_VERIFY(m_dialogs.allAnswered());
        QTest::qWait(100);  // whatever else the command set off has happened
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        QCOMPARE(main.mdiArea()->activeSubWindow(), busy->subWindow());
        // The editing window must be both active and last in stacking order, that is, in front.
        QCOMPARE(main.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), busy->subWindow());
        QVERIFY(busy->isAncestorOf(QApplication::focusWidget()));
        // Typing goes on into the entry, not into a hidden field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
        QVERIFY(busy->first->text().contains(QLatin1Char('X')) ||
                busy->second->text().contains(QLatin1Char('X')));

        // Going to the window holding the entry is never refused.
        main.mdiArea()->setActiveSubWindow(busy->subWindow());
        QTest::qWait(50);
        QCOMPARE(m_dialogs.shown.size(), 1);
    }

    // Two windows of one design never hold each other back.
    void sameWindowDesignIsNotGuarded() {
        MainWindow& main = frame(true);
        SampleWindow* dress = open(QStringLiteral("Dress"));
        SampleWindow* jewellery = open(QStringLiteral("Jewellery"));
        // Dress edits while Jewellery is activated; both are "frmItem", so no box appears and the
        // switch goes through.
        QTest::mouseClick(dress->cmdNewSave(), Qt::LeftButton);
        main.mdiArea()->setActiveSubWindow(jewellery->subWindow());
        QVERIFY(m_dialogs.shown.isEmpty());
        QCOMPARE(main.mdiArea()->activeSubWindow(), jewellery->subWindow());
    }

    void entryWindowStatesAndFlow() {
        frame(true);
        SampleWindow* w = open(QStringLiteral("Dress"));
        // While viewing, the buttons read New and Edit, Edit and Delete are disabled, and the
        // fields are locked.
        QCOMPARE(w->cmdNewSave()->text(), QStringLiteral("&New"));
        QCOMPARE(w->cmdEditCancel()->text(), QStringLiteral("&Edit"));
        QVERIFY(!w->cmdEditCancel()->isEnabled());
        QVERIFY(!w->cmdDelete()->isEnabled());
        QVERIFY(!w->first->isEnabled());

        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QCOMPARE(w->cmdNewSave()->text(), QStringLiteral("&Save"));
        QCOMPARE(w->cmdEditCancel()->text(), QStringLiteral("&Cancel"));
        // While editing, Close and Delete are disabled and the list is locked; only the fields are
        // open.
        QVERIFY(!w->cmdClose()->isEnabled() && !w->cmdDelete()->isEnabled());
        QVERIFY(!w->list->isEnabled() && w->first->isEnabled());
        QVERIFY(w->IsNewEntry());

        // A failed check keeps the editing state and what was typed.
        QTest::keyClicks(w->second, QStringLiteral("kept"));
        // The check fails before any save question, keeping the edit and what was typed.
        m_dialogs.failure(QStringLiteral("First is empty."));
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("First is empty.")});
        QVERIFY(w->isEditing());
        QCOMPARE(w->second->text(), QStringLiteral("kept"));

        // No to the question stays; Yes saves and returns to viewing.
        QTest::keyClicks(w->first, QStringLiteral("x"));
        m_dialogs.no();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QVERIFY(w->isEditing());
        m_dialogs.yes();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        // mid(1) skips the check's message. The save question is asked twice: once answered No,
        // then Yes.
        QCOMPARE(m_dialogs.texts().mid(1),
                 (QStringList{QStringLiteral("Save Dress?"), QStringLiteral("Save Dress?")}));
        QCOMPARE(w->saved, 1);
        QVERIFY(!w->isEditing());
        // A successful save returns to viewing and clears the fields.
        QVERIFY(w->first->text().isEmpty());

        // The close box during an edit is refused with the window's message.
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        m_dialogs.clear();
        m_dialogs.failure();
        // Closing the sub-window during an edit is refused with unloadGuardMessage's text.
        w->subWindow()->close();
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Save or Cancel the Record")});
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(!w->isEditing());
    }

    // A check that has told the operator already shows no second, empty box;
    // the focus still goes where the check points.
    void aCheckThatToldTheOperatorShowsNothingMore() {
        frame(true);
        SampleWindow* w = open(QStringLiteral("Dress"));
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QTest::keyClicks(w->first, QStringLiteral("told"));
        // The "told" check returns an empty message, so no box is shown and the focus goes to the
        // second field.
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QVERIFY(m_dialogs.shown.isEmpty());
        QVERIFY(w->isEditing());
        QCOMPARE(QApplication::focusWidget(), w->second);
        QCOMPARE(w->saved, 0);
    }

    void deleteAsksTwiceWithNoAsDefault() {
        frame(true);
        SampleWindow* w = open(QStringLiteral("Dress"));
        // Yes and No are queued together: a disabled Delete shows nothing and uses no answer. Once
        // enabled, Yes answers "Delete Dress?" and No answers "Are you sure?", and both boxes
        // default to No.
        m_dialogs.yes().no();
        QTest::mouseClick(w->cmdDelete(), Qt::LeftButton);  // disabled: nothing shown
        QVERIFY(m_dialogs.shown.isEmpty());
        w->cmdDelete()->setEnabled(true);
        QTest::mouseClick(w->cmdDelete(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(),
                 (QStringList{QStringLiteral("Delete Dress?"), QStringLiteral("Are you sure?")}));
        QVERIFY(m_dialogs.shown.at(0).noByDefault && m_dialogs.shown.at(1).noByDefault);
    }

    void enterMovesOnAndEntrySelectsText() {
        frame(true);
        SampleWindow* w = open(QStringLiteral("Dress"));
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        // The focus reaches the first field after New with a delay, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), w->first);
        QTest::keyClicks(w->first, QStringLiteral("abc"));
        QTest::keyClick(w->first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->second);
        QCOMPARE(w->first->text(), QStringLiteral("abc"));
        w->first->setFocus();
        // Entering a field selects its text, so the next key replaces it.
        QTRY_COMPARE(w->first->selectedText(), QStringLiteral("abc"));
        QTest::keyClicks(w->first, QStringLiteral("z"));
        QCOMPARE(w->first->text(), QStringLiteral("z"));  // typing replaces the selected text
    }

    void windowPositionsPerCaption() {
        MainWindow& main = frame(true);
        SampleWindow* dress = open(QStringLiteral("Dress"));
        // The default position is 200 twips, which at 15 twips per pixel is 13 pixels. Moving to
        // (40, 60) stores 600 and 900 twips (40 x 15, 60 x 15).
        QCOMPARE(dress->subWindow()->pos(), QPoint(13, 13));  // 200 twips
        dress->subWindow()->move(40, 60);
        dress->subWindow()->close();
        {
            auto s = appSettings();
            // The key names are those the positions are stored under.
            QCOMPARE(s->value(QStringLiteral("WinPosition/Dress strings.left")).toString(),
                     QStringLiteral("600"));
            QCOMPARE(s->value(QStringLiteral("WinPosition/Dress Top")).toString(),
                     QStringLiteral("900"));
        }
        QCOMPARE(open(QStringLiteral("Dress"))->subWindow()->pos(), QPoint(40, 60));
        // A caption with nothing stored opens at the default position.
        QCOMPARE(open(QStringLiteral("Jewellery"))->subWindow()->pos(), QPoint(13, 13));

        // Saved far outside: comes back inside the frame's area.
        main.mdiArea()->closeAllSubWindows();
        // A stored position far off the area brings the window back inside: the top clamps to 0
        // and the right edge to the viewport's last column.
        SaveWindowPosition(QStringLiteral("Dress"), QPoint(5000, -300));
        SampleWindow* again = open(QStringLiteral("Dress"));
        const QRect inside = again->subWindow()->geometry();
        QCOMPARE(inside.top(), 0);
        QCOMPARE(inside.right(), main.mdiArea()->viewport()->width() - 1);
    }

    // A window opened from the toolbar takes the keyboard at once: typing,
    // Enter on a button and Esc work without a click. (Alt+N goes through the
    // same focus; synthetic key events do not reach mnemonics.)
    void theKeyboardWorksInAWindowOpenedFromTheToolbar() {
        MainWindow& main = frame(true);
        QTest::mouseClick(main.toolButton(QStringLiteral("Dress")), Qt::LeftButton);
        auto* w = static_cast<SampleWindow*>(main.FindOpenWindow(QStringLiteral("Dress")));
        QVERIFY(w);
        // A window opened from the toolbar puts the cursor in its list; Tab reaches New, and
        // Return presses it and moves into the first field.
        QCOMPARE(QApplication::focusWidget(), w->list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->cmdNewSave());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isEditing());
        QCOMPARE(QApplication::focusWidget(), w->first);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(w->first->text(), QStringLiteral("abc"));
        // Enter on a focused button presses it.
        w->cmdNewSave()->setFocus();
        m_dialogs.no();
        // Enter on the focused Save button asks the save question, and No keeps the edit. Enter on
        // Cancel ends it, and Escape then closes the window.
        QTest::keyClick(w->cmdNewSave(), Qt::Key_Return);
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Save Dress?")});
        w->cmdEditCancel()->setFocus();
        QTest::keyClick(w->cmdEditCancel(), Qt::Key_Enter);
        QVERIFY(!w->isEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(main.childWindows().isEmpty());
    }

    void menuTextsShowTheirAmpersand() {
        MainWindow& main = frame(true);
        QMenu* reports = main.toolButton(QStringLiteral("Reports"))->menu();
        QVERIFY(reports);
        // The action's object name keeps the single ampersand. Its text doubles it so that Qt
        // shows a literal "&" instead of a mnemonic.
        QAction* history = reports->findChild<QAction*>(QStringLiteral("Item History & Bookings"));
        QVERIFY(history);
        QCOMPARE(history->text(), QStringLiteral("Item History && Bookings"));
        bool opened = false;
        // A factory that records the call and returns no window proves that triggering the action
        // runs "Report: Item History & Bookings".
        main.setWindowFactory(QStringLiteral("Report: Item History & Bookings"),
                              [&](const QString&) {
                                  opened = true;
                                  return nullptr;
                              });
        history->trigger();
        QVERIFY(opened);
    }

    void keepInside_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");
        // In an 800 x 600 area, a 100 x 100 window at (750, 580) moves to (800 - 100, 600 - 100) =
        // (700, 500). Negative coordinates become 0, and a window larger than the area goes to (0,
        // 0).
        QTest::newRow("inside stays") << QRect(10, 20, 100, 100) << QPoint(10, 20);
        QTest::newRow("negative") << QRect(-5, -9, 100, 100) << QPoint(0, 0);
        QTest::newRow("beyond right and bottom") << QRect(750, 580, 100, 100) << QPoint(700, 500);
        QTest::newRow("larger than the area") << QRect(50, 50, 900, 700) << QPoint(0, 0);
    }
    void keepInside() {
        QFETCH(QRect, window);
        QFETCH(QPoint, expected);
        QCOMPARE(KeepInsideMainWindow(window, QSize(800, 600)), expected);
    }

    void secondInstanceIsRefused() {
        QTemporaryDir dir;
        // Both instances use the same lock file inside a temporary folder. The first holds the
        // lock for the whole scope, so the second is not first.
        const QString lock = dir.filePath(QStringLiteral("kestrano.lock"));
        SingleInstance first(lock);
        QVERIFY(first.isFirst());
        SingleInstance second(lock);
        QVERIFY(!second.isFirst());
        QCOMPARE(
            SingleInstance::alreadyRunningMessage(),
            QStringLiteral("Kestrano is already running!\rYou can switch to it using Task bar."));
    }
};

QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
