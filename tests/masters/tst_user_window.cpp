// The users window and the general settings window, driven offscreen.
#include "maintenance/general_settings_window.h"
#include "maintenance/shop_details.h"
#include "masters/user_window.h"
#include "rental/cleaning_days.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "store/passwords.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

// Drives UserWindow and GeneralSettingsWindow offscreen, with ScriptedDialogs standing in for
// every message box and file dialog. Each test queues the answer a dialog needs before the action
// that raises it, and cleanup fails if a queued answer was never used.
class TestUserWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Holds the queued answers (yes, failure, file) and records each dialog shown, so tests
    // compare texts() and shown afterwards.
    ScriptedDialogs m_dialogs;

    Context& ctx() { return m_shop->context(); }

    // Sends reports to the scripted dialogs and logs in as admin ID 1 before building the window;
    // the window is shown and activated so that the focus checks in the tests can see where focus
    // lands.
    template <typename W>
    std::unique_ptr<W> open() {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        auto w = std::make_unique<W>(ctx(), m_dialogs);
        w->show();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        return w;
    }

    // Grid rows start at 1 and column 2 holds the name; -1 means no row has that name.
    static int rowOf(UserWindow& w, const QString& name) {
        for (int r = 1; r <= w.sprList()->rowCount(); ++r) {
            if (w.sprList()->text(2, r) == name) return r;
        }
        return -1;
    }

    // Selects the user's row with showRow, as picking it in the list would.
    static void show(UserWindow& w, const QString& name) {
        const int row = rowOf(w, name);
        QVERIFY(row > 0);
        w.showRow(row);
    }

    QString storedHash(const QString& name) {
        return ctx()
            .generalDb()
            .scalar(QStringLiteral("SELECT Password FROM \"User\" WHERE Name = ?"), {name})
            .toString();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // Each test gets a fresh shop holding only Admin, and an empty queue of answers.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_dialogs.clear();
    }
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        m_shop.reset();
    }

    // New puts focus in the name box and Return moves it to the password box; the padded " Meena "
    // shows in the list trimmed.
    void addRenameAndDeleteAUser() {
        auto w = open<UserWindow>();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->txtName());
        QTest::keyClicks(w->txtName(), QStringLiteral(" Meena "));
        QTest::keyClick(w->txtName(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtPassword());
        QTest::keyClicks(w->txtPassword(), QStringLiteral("it's mine"));
        QTest::keyClicks(w->txtRetype(), QStringLiteral("it's mine"));
        m_dialogs.yes();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        // Exactly one question is asked on save, and the window leaves its edit afterwards.
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Save User?")});
        QVERIFY(!w->isEditing());
        QVERIFY(rowOf(*w, QStringLiteral("Meena")) > 0);
        QVERIFY(verifyPassword(storedHash(QStringLiteral("Meena")), QStringLiteral("it's mine")));

        // Shown: no stored password ever comes back into the boxes.
        show(*w, QStringLiteral("Meena"));
        QCOMPARE(w->txtName()->text(), QStringLiteral("Meena"));
        QVERIFY(w->txtPassword()->text().isEmpty() && w->txtRetype()->text().isEmpty());
        QVERIFY(w->cmdDelete()->isEnabled());

        // Renamed with both password boxes left empty: the password stays.
        const int row = rowOf(*w, QStringLiteral("Meena"));
        // Outside an edit this button starts Edit; selectAll makes the typed text replace the old
        // name.
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        w->txtName()->selectAll();
        QTest::keyClicks(w->txtName(), QStringLiteral("Meenakshi"));
        m_dialogs.yes();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QCOMPARE(w->sprList()->text(2, row), QStringLiteral("Meenakshi"));
        QVERIFY(
            verifyPassword(storedHash(QStringLiteral("Meenakshi")), QStringLiteral("it's mine")));

        // Clearing the record lets the delete's two questions be compared on their own.
        m_dialogs.clear();
        show(*w, QStringLiteral("Meenakshi"));
        // Two yes answers cover "Delete User?" and then "Are you sure?"; the first one defaults to
        // No.
        m_dialogs.yes().yes();
        QTest::mouseClick(w->cmdDelete(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(),
                 (QStringList{QStringLiteral("Delete User?"), QStringLiteral("Are you sure?")}));
        QVERIFY(m_dialogs.shown.first().noByDefault);
        QCOMPARE(rowOf(*w, QStringLiteral("Meenakshi")), -1);
    }

    // Enter in the search box moves to "...", and Enter there searches, as its
    // tooltip promises.
    void enterSearchesFromTheKeyboard() {
        // A second user is inserted directly, so the list opens with two rows and the search has
        // something to narrow.
        ctx().generalDb().exec(
            QStringLiteral("INSERT INTO \"User\" (ID, YourProfileID, Name, Password, IsAdmin) "
                           "VALUES (2, 1, 'Counter', 'x', 0)"));
        auto w = open<UserWindow>();
        QCOMPARE(w->sprList()->rowCount(), 2);
        w->txtSearch_Name()->setFocus();
        QTest::keyClicks(w->txtSearch_Name(), QStringLiteral("count"));
        QTest::keyClick(w->txtSearch_Name(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->cmdSearch());
        QTest::keyClick(w->cmdSearch(), Qt::Key_Return);
        // "count" in lower case keeps only "Counter" in the list.
        QCOMPARE(w->sprList()->rowCount(), 1);
        QCOMPARE(w->sprList()->text(2, 1), QStringLiteral("Counter"));
    }

    // On Edit the operator is told that empty password boxes keep the password.
    void editSaysThatEmptyPasswordsKeepThePassword() {
        // The keep-password note is shown only while an existing user is being edited: not when it
        // is only shown, not after Cancel, and not for New.
        auto w = open<UserWindow>();
        show(*w, QStringLiteral("Admin"));
        QVERIFY(!w->lblKeepPassword()->isVisible());
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(w->lblKeepPassword()->isVisible());
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(!w->lblKeepPassword()->isVisible());
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QVERIFY(!w->lblKeepPassword()->isVisible());  // a new user needs a password
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
    }

    // The same checks as the service, now seen through the window: the message shown and the
    // widget that gets focus.
    void checksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("retype");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name")
            << QStringLiteral("  ") << QString() << QString()
            << QStringLiteral("Name should not be empty.") << QStringLiteral("txtName");
        QTest::newRow("empty password")
            << QStringLiteral("Ravi") << QString() << QString()
            << QStringLiteral("Password should not be empty.") << QStringLiteral("txtPassword");
        QTest::newRow("retype differs")
            << QStringLiteral("Ravi") << QStringLiteral("abc") << QStringLiteral("ABC")
            << QStringLiteral("Password and Retype Password should be same.")
            << QStringLiteral("txtRetype");
        // Only Admin exists in this shop, so "ADMIN" collides with it.
        QTest::newRow("name in other case")
            << QStringLiteral("ADMIN") << QStringLiteral("abc") << QStringLiteral("abc")
            << QStringLiteral("Name already exists.") << QStringLiteral("txtName");
    }
    void checksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, retype);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto w = open<UserWindow>();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        QTest::keyClicks(w->txtName(), name);
        QTest::keyClicks(w->txtPassword(), password);
        QTest::keyClicks(w->txtRetype(), retype);
        // The refusal is expected as a failure with exactly this text.
        m_dialogs.failure(message);
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        // Focus lands on the widget named by the check's field.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // After a refusal the window stays in its edit and no row is added; Admin stays the only
        // user.
        QVERIFY(w->isEditing());
        QCOMPARE(ctx().generalDb().scalar(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(),
                 1);
        // Cancel leaves the edit before the window is destroyed.
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
    }

    // Admin's row disables Delete, and in Edit the name box is disabled, so focus starts in the
    // password box.
    void adminKeepsItsNameAndCannotBeDeleted() {
        auto w = open<UserWindow>();
        show(*w, QStringLiteral("Admin"));
        QVERIFY(!w->cmdDelete()->isEnabled());
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(!w->txtName()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->txtPassword());
        QTest::keyClicks(w->txtPassword(), QStringLiteral("new pass"));
        QTest::keyClicks(w->txtRetype(), QStringLiteral("new pass"));
        m_dialogs.yes();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        // The query has no WHERE clause; row 0 is Admin because Admin is the only user.
        const RecordSet rs =
            ctx().generalDb().query(QStringLiteral("SELECT Name, IsAdmin, Password FROM \"User\""));
        QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("Admin"));
        QCOMPARE(rs.value(0, 1).toInt(), 1);
        QVERIFY(verifyPassword(rs.value(0, 2).toString(), QStringLiteral("new pass")));
    }

    void theLoggedInUserCannotDeleteHimself() {
        ctx().generalDb().exec(
            QStringLiteral("INSERT INTO \"User\" (ID, YourProfileID, Name, Password, IsAdmin) "
                           "VALUES (2, 1, 'Second', 'x', 1)"));
        auto w = open<UserWindow>();
        // Set after open, which logs in as ID 1, so the shown user is the logged-in one when
        // Delete is pressed.
        ctx().CurrentUserID = 2;
        show(*w, QStringLiteral("Second"));
        m_dialogs.failure(QStringLiteral("You can't delete Logged-In-User."));
        QTest::mouseClick(w->cmdDelete(), Qt::LeftButton);
        QVERIFY(rowOf(*w, QStringLiteral("Second")) > 0);
    }

    // close() returns false while an entry is being edited and shows the message; after Cancel it
    // closes.
    void closingDuringAnEditIsRefused() {
        auto w = open<UserWindow>();
        QTest::mouseClick(w->cmdNewSave(), Qt::LeftButton);
        m_dialogs.failure(QStringLiteral("Save or Cancel the Entry."));
        QVERIFY(!w->close());
        QTest::mouseClick(w->cmdEditCancel(), Qt::LeftButton);
        QVERIFY(w->close());
    }

    // The window reads its values from the context; until Edit, its fields are disabled and the
    // second button reads "&Close".
    void generalSettingsEditSaveAndCancel() {
        ctx().IsAutoBackup = true;
        ctx().BackupType = QStringLiteral("Date");
        auto w = open<GeneralSettingsWindow>();
        QVERIFY(w->chkIsAutoBackup()->isChecked());
        QCOMPARE(w->cboBackupType()->selectedText(), QStringLiteral("Date"));
        QVERIFY(!w->chkIsAutoBackup()->isEnabled());
        QCOMPARE(w->cmdCloseCancel()->text(), QStringLiteral("&Close"));

        // Cancel after a change shows the stored values again.
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        QCOMPARE(w->cmdEditSave()->text(), QStringLiteral("&Save"));
        QCOMPARE(w->cmdCloseCancel()->text(), QStringLiteral("&Cancel"));
        // Unchecking the box and then pressing Cancel puts the stored "checked" back and ends the
        // edit.
        QTest::mouseClick(w->chkIsAutoBackup(), Qt::LeftButton);
        QTest::mouseClick(w->cmdCloseCancel(), Qt::LeftButton);
        QVERIFY(w->chkIsAutoBackup()->isChecked());
        QVERIFY(!w->isEditing());

        // No type chosen is refused; "Day with Time" is stored, and the window closes.
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        // Index -1 leaves no type chosen, which the save refuses while keeping the edit.
        w->cboBackupType()->setSelectedIndex(-1);
        m_dialogs.failure(QStringLiteral("Select any one Backup Type."));
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        QVERIFY(w->isEditing());
        // Index 2 is stored as "Day with Time", as checked below; the click unchecks auto backup,
        // so 0 is stored.
        w->cboBackupType()->setSelectedIndex(2);
        QTest::mouseClick(w->chkIsAutoBackup(), Qt::LeftButton);
        m_dialogs.yes();
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Save General Settings?"));
        // A good save hides the window and updates the context and the single GeneralSettings row.
        QVERIFY(!w->isVisible());
        QCOMPARE(ctx().BackupType, QStringLiteral("Day with Time"));
        QVERIFY(!ctx().IsAutoBackup);
        const RecordSet rs = ctx().generalDb().query(
            QStringLiteral("SELECT IsAutoBackup, BackupType FROM GeneralSettings"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, 0).toInt(), 0);
        QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("Day with Time"));
    }

    // The shop's details typed from the keyboard alone: Enter moves on from
    // a line, Enter in the address starts a new line and Tab leaves it, the
    // logo is picked through the file dialog; Save stores them with the
    // backup settings.
    void shopDetailsAreTypedAndSaved() {
        // A 600 x 200 picture is written to a temporary folder to be picked as the logo.
        QTemporaryDir pictures;
        QImage picture(600, 200, QImage::Format_RGB32);
        picture.fill(QColor(109, 31, 75));
        const QString logoFile = pictures.filePath(QStringLiteral("logo.jpg"));
        QVERIFY(picture.save(logoFile));

        auto w = open<GeneralSettingsWindow>();
        QCOMPARE(w->txtShopName()->text(), defaultShopDetails().name);
        QVERIFY(!w->txtShopName()->isEnabled());
        QCOMPARE(w->imgLogo()->text(), QStringLiteral("No logo"));
        // Focus starts on the Edit button, so Return alone starts the edit.
        QCOMPARE(QApplication::focusWidget(), w->cmdEditSave());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isEditing());
        QCOMPARE(QApplication::focusWidget(), w->txtShopName());
        // What a box holds is selected on entry, so typing replaces it.
        QTRY_COMPARE(w->txtShopName()->selectedText(), defaultShopDetails().name);
        QTest::keyClicks(w->txtShopName(), QStringLiteral("Lakshmi Rentals"));
        QTest::keyClick(w->txtShopName(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtTagline());
        QTRY_COMPARE(w->txtTagline()->selectedText(), defaultShopDetails().tagline);
        QTest::keyClicks(w->txtTagline(), QStringLiteral("Since 1998"));
        QTest::keyClick(w->txtTagline(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtAddress());
        QTest::keyClicks(w->txtAddress(), QStringLiteral("4 Temple Road"));
        // In the address box Return starts a new line instead of moving on; Tab is what leaves it.
        QTest::keyClick(w->txtAddress(), Qt::Key_Return);
        QTest::keyClicks(w->txtAddress(), QStringLiteral("Mysuru"));
        QTest::keyClick(w->txtAddress(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->txtPhones());
        QTest::keyClicks(w->txtPhones(), QStringLiteral("98450 11111"));
        // Moving back into a box of lines selects it too, so typing replaces it.
        QTest::keyClick(w->txtPhones(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w->txtAddress());
        QCOMPARE(w->txtAddress()->textCursor().selection().toPlainText(),
                 QStringLiteral("4 Temple Road\nMysuru"));
        QTest::keyClick(w->txtAddress(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->txtPhones());
        // Alt and a label's letter go to its box.
        QTest::keyClick(w.get(), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->txtTaxID());
        QTest::keyClicks(w->txtTaxID(), QStringLiteral("29AAAAA0000A1Z5"));

        // A button's letter presses it a moment later, as a click would look.
        m_dialogs.file(logoFile);
        QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.last().text, GeneralSettingsWindow::kLogoTitle);
        // Once a picture is loaded the placeholder text is gone and Remove is enabled.
        QVERIFY(w->imgLogo()->text().isEmpty());
        QVERIFY(w->cmdRemoveLogo()->isEnabled());

        m_dialogs.yes();
        // The yes answers the save question; the window then hides, so its visibility is polled.
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Save General Settings?"));
        const ShopDetails stored = readShopDetails(ctx().generalDb(), 1);
        QCOMPARE(stored.name, QStringLiteral("Lakshmi Rentals"));
        QCOMPARE(stored.tagline, QStringLiteral("Since 1998"));
        QCOMPARE(stored.address, QStringLiteral("4 Temple Road\nMysuru"));
        QCOMPARE(stored.phones, QStringLiteral("98450 11111"));
        QCOMPARE(stored.taxId, QStringLiteral("29AAAAA0000A1Z5"));
        QCOMPARE(stored.currency, QStringLiteral("\u20B9"));
        // The 600 x 200 picture comes back as 480 x 160 PNG bytes, keeping its 3:1 shape.
        const QImage logo = QImage::fromData(stored.logo, "PNG");
        QCOMPARE(logo.size(), QSize(480, 160));  // made small, kept as PNG
        // Saving updates the single settings row instead of adding one.
        QCOMPARE(ctx()
                     .generalDb()
                     .scalar(QStringLiteral("SELECT count(*) FROM GeneralSettings"))
                     .toInt(),
                 1);
    }

    // A refused detail keeps the window in its edit with the focus on it; a
    // file that is no picture leaves the logo as it was; Cancel shows what
    // is stored.
    void refusedDetailsAreSaidWhereTheyAre() {
        // The stored details are the defaults plus a 40 x 20 PNG logo, so Cancel must bring that
        // logo back.
        ShopDetails before = defaultShopDetails();
        {
            QImage logo(40, 20, QImage::Format_RGB32);
            logo.fill(Qt::darkRed);
            QBuffer png(&before.logo);
            QVERIFY(png.open(QIODevice::WriteOnly));
            QVERIFY(logo.save(&png, "PNG"));
        }
        writeShopDetails(ctx().generalDb(), 1, before, 1);
        QTemporaryDir folder;
        // The file name ends in .png, but its bytes are plain text.
        const QString notes = folder.filePath(QStringLiteral("notes.png"));
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("no picture");
        }
        auto w = open<GeneralSettingsWindow>();
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        // An e-mail with no @ is refused, and focus goes to the e-mail box while the edit stays
        // open.
        w->txtEmail()->setText(QStringLiteral("owner at lakshmi"));
        m_dialogs.failure(
            QStringLiteral("Enter the E-mail as name@example.com, or leave it empty."));
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        QVERIFY(w->isEditing());
        QCOMPARE(QApplication::focusWidget(), w->txtEmail());

        // The dialog returns the text file and a failure is expected; its message says the file is
        // not a picture, and the logo is left as it was.
        m_dialogs.file(notes).failure();
        QTest::mouseClick(w->cmdLogo(), Qt::LeftButton);
        QVERIFY(m_dialogs.texts().last().contains(QStringLiteral("is not a picture")));
        // Remove clears the logo on screen only; Cancel below shows the stored one again and
        // nothing was written.
        QTest::mouseClick(w->cmdRemoveLogo(), Qt::LeftButton);
        QCOMPARE(w->imgLogo()->text(), QStringLiteral("No logo"));

        QTest::mouseClick(w->cmdCloseCancel(), Qt::LeftButton);
        QVERIFY(!w->isEditing());
        QCOMPARE(w->txtEmail()->text(), QString());
        QVERIFY(w->imgLogo()->text().isEmpty());  // the stored logo again
        QCOMPARE(readShopDetails(ctx().generalDb(), 1), before);
    }

    // The UPI details follow the currency from the keyboard; a UPI ID that
    // is not name@handle is refused with the focus on it, and a good one is
    // stored with the payee name.
    void upiDetailsAreTypedCheckedAndSaved() {
        // Return on the focused Edit button starts the edit; Alt+U reaches the currency box and
        // Return then moves through the UPI ID and the payee name.
        auto w = open<GeneralSettingsWindow>();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isEditing());
        QTest::keyClick(w.get(), Qt::Key_U, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->txtCurrency());
        QTest::keyClick(w->txtCurrency(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtUpiID());
        QTest::keyClicks(w->txtUpiID(), QStringLiteral("lakshmi rentals@okaxis"));
        QTest::keyClick(w->txtUpiID(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtUpiName());
        QTest::keyClicks(w->txtUpiName(), QStringLiteral("Lakshmi Bridal"));
        m_dialogs.failure(
            QStringLiteral("Enter the UPI ID as name@handle: letters, digits, '.', '-' or '_' "
                           "before the @, letters and digits after it. Leave it empty for no "
                           "UPI code on the bills."));
        // The space in the UPI ID is refused; the later keypress means the focus move is polled,
        // and the stored details are still the defaults.
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), w->txtUpiID());
        QVERIFY(w->isEditing());
        QCOMPARE(readShopDetails(ctx().generalDb(), 1), defaultShopDetails());

        // Ctrl+A selects the bad ID so the typed one replaces it.
        QTest::keyClick(w->txtUpiID(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtUpiID(), QStringLiteral("lakshmi.rentals@okaxis"));
        m_dialogs.yes();
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
        const ShopDetails stored = readShopDetails(ctx().generalDb(), 1);
        QCOMPARE(stored.upiId, QStringLiteral("lakshmi.rentals@okaxis"));
        QCOMPARE(stored.upiName, QStringLiteral("Lakshmi Bridal"));

        // A second window reads the saved UPI details back into its boxes.
        auto again = open<GeneralSettingsWindow>();
        QCOMPARE(again->txtUpiID()->text(), QStringLiteral("lakshmi.rentals@okaxis"));
        QCOMPARE(again->txtUpiName()->text(), QStringLiteral("Lakshmi Bridal"));
    }

    // The cleaning days are typed from the keyboard: Alt and the label's
    // letter reach a box, Enter moves on to the next; Save stores them and
    // the window shows them when it opens again.
    void cleaningDaysAreTypedAndSaved() {
        // Both days start at "0" and stay disabled until Edit.
        auto w = open<GeneralSettingsWindow>();
        QCOMPARE(w->txtDressCleaningDays()->text(), QStringLiteral("0"));
        QCOMPARE(w->txtJewelleryCleaningDays()->text(), QStringLiteral("0"));
        QVERIFY(!w->txtDressCleaningDays()->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isEditing());
        QTest::keyClick(w.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->txtDressCleaningDays());
        // Backspace empties the box before the digit is typed.
        QTest::keyClick(w->txtDressCleaningDays(), Qt::Key_Backspace);
        QTest::keyClicks(w->txtDressCleaningDays(), QStringLiteral("2"));
        QTest::keyClick(w->txtDressCleaningDays(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->txtJewelleryCleaningDays());
        QTest::keyClick(w->txtJewelleryCleaningDays(), Qt::Key_Backspace);
        // More than 30 days cannot be typed.
        QTest::keyClicks(w->txtJewelleryCleaningDays(), QStringLiteral("45"));
        QCOMPARE(w->txtJewelleryCleaningDays()->text(), QStringLiteral("4"));
        m_dialogs.yes();
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Save General Settings?"));
        // Both values are stored for profile 1, and a new window shows them.
        QCOMPARE(readCleaningDays(ctx().generalDb(), 1), (CleaningDays{2, 4}));

        auto again = open<GeneralSettingsWindow>();
        QCOMPARE(again->txtDressCleaningDays()->text(), QStringLiteral("2"));
        QCOMPARE(again->txtJewelleryCleaningDays()->text(), QStringLiteral("4"));
    }

    // Should Staff reach the window, the save is refused and nothing stored.
    void staffCannotSaveTheShopsDetails() {
        // The login is changed after open, which logs in as admin, so the window is already up
        // when Staff saves.
        auto w = open<GeneralSettingsWindow>();
        ctx().CurrentUserID = 2;
        ctx().CurrentUserIsAdmin = false;
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        w->txtShopName()->setText(QStringLiteral("Not mine"));
        // The save question is asked and answered yes before the permission refusal, and nothing
        // is written.
        m_dialogs.yes().failure(QStringLiteral("You don't have permission."));
        QTest::mouseClick(w->cmdEditSave(), Qt::LeftButton);
        QVERIFY(w->isEditing());
        QCOMPARE(readShopDetails(ctx().generalDb(), 1), defaultShopDetails());
    }

    // The window fits the main window's frame on a 1366 x 768 screen, below
    // the title bar, toolbar and status bar.
    void theWindowFitsASmallScreen() {
        // The preferred size must stay within 1000 x 560; the failure message prints the actual
        // size.
        auto w = open<GeneralSettingsWindow>();
        const QSize size = w->sizeHint();
        QVERIFY2(size.width() <= 1000 && size.height() <= 560,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // An unknown stored type shows as "Date" in the list, while the context keeps "Weekly" until a
    // save.
    void unknownStoredTypeShowsAsDate() {
        ctx().BackupType = QStringLiteral("Weekly");
        auto w = open<GeneralSettingsWindow>();
        QCOMPARE(w->cboBackupType()->selectedText(), QStringLiteral("Date"));
        QCOMPARE(ctx().BackupType, QStringLiteral("Weekly"));
    }
};

QTEST_MAIN(TestUserWindow)
#include "tst_user_window.moc"
