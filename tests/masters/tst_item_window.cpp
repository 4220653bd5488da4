// The item window driven as the shop's operator would, offscreen.
#include "masters/item_import_window.h"
#include "masters/item_service.h"
#include "masters/item_window.h"
#include "masters/photo_box.h"
#include "rental/item_calendar_view.h"
#include "rental/item_calendar_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/picture_viewer.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

// Drives the item window offscreen through its own buttons, keys and boxes, as an operator would,
// and checks the results in the shop's year database, its photo files and the dialogs the window
// raised. Each test gets a new TestShop in init. window() points the context at the scripted
// dialogs and opens the window in a mode such as "Dress" or "Jewellery". Before each action that
// asks something, the test queues the answers: a file, yes, no or an expected failure. cleanup
// then requires that every queued answer was used. Helpers add Master rows with SQL, type into
// boxes, find a list row by its code and open it with Enter, and poll for the modal import dialog.
class TestItemWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Answers each message box and file chooser the window raises, taking answers from a queue
    // filled before the action that asks; what was shown is kept in shown for the checks.
    ScriptedDialogs m_dialogs;
    // Kept as a member so cleanup can cancel an edit still open before destroying the window; a
    // second call to window() destroys the first window.
    std::unique_ptr<ItemWindow> m_window;

    // Valid only between init and cleanup, while m_shop exists.
    Context& ctx() { return m_shop->context(); }

    // Sets the reporter, the user (1 as administrator, 2 otherwise), the admin flag and the Photos
    // and IDs folders before the window is built, so it is constructed with them. It then shows
    // and activates the window so that the focus checks see real focus; the wait's result is
    // ignored. The reference returned is owned by m_window.
    ItemWindow& window(const QString& mode, bool admin = true) {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = admin ? 1 : 2;
        ctx().CurrentUserIsAdmin = admin;
        ctx().PhotosFolder = m_shop->folder() + QStringLiteral("/Photos");
        ctx().IDsFolder = m_shop->folder() + QStringLiteral("/IDs");
        m_window = std::make_unique<ItemWindow>(ctx(), m_dialogs, mode);
        m_window->show();
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        return *m_window;
    }

    // Writes a Master row straight to the year database, skipping the window's checks, with status
    // Available and no photo. Every test that seeds rows does so before opening the window, so the
    // window's list already holds them.
    void addItem(qint64 id, const QString& type, int code, const QString& name) {
        ctx().yearDb().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, "
                           "Status, IsPhoto_1) VALUES (1, ?, ?, ?, ?, 'Available', 0)"),
            {id, type, code, name});
    }

    // Focus comes first so the keys go where an operator's would. Selecting a line edit's text
    // first makes the keys replace what is there: a box holding "0" given "2500" ends as "2500",
    // not "02500". A plain text box is not selected, so the keys are added to it.
    static void type(QWidget* box, const QString& text) {
        box->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
        QTest::keyClicks(box, text);
    }

    // Writes a 30 by 40 red JPG into the shop's samples folder and returns its path, so a file
    // chooser can be answered with a real picture; the result of the save is not checked.
    QString samplePicture(const QString& name) {
        const QString path = m_shop->folder() + QStringLiteral("/samples/") + name;
        QImage image(QSize(30, 40), QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "JPG");
        return path;
    }

    // Acts on the import's dialog once it is up and waiting for the operator.
    void whenImportDialogShows(std::function<void(ItemImportDialog*)> act) {
        // The import dialog runs modally inside the click or key that opens it, so the test cannot
        // act until that call runs the event loop; the timer checks every 10 ms for an active
        // modal ItemImportDialog and does nothing until one is up.
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, act = std::move(act)] {
            auto* dialog = qobject_cast<ItemImportDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Stopped before act runs: act itself processes events (waits and key clicks), and a
            // timer still running would call it again for the same dialog.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        });
        poll->start();
    }

    // List rows count from 1, and column 2 holds the code as text, so "12" does not match "120".
    // After a search for "12" that lists codes 3 and 12, rowOfCode(12) is 2. Returns -1 when the
    // code is not listed, which tests use to show an item left the list.
    int rowOfCode(int code) {
        Grid* list = m_window->sprName();
        for (int r = 1; r <= list->rowCount(); ++r) {
            if (list->text(2, r) == QString::number(code)) return r;
        }
        return -1;
    }

    // Opens an item the way the operator does: makes its code cell active, focuses the list and
    // presses Enter, then checks that the form shows that code.
    void show(int code) {
        const int row = rowOfCode(code);
        QVERIFY(row > 0);
        m_window->sprName()->setActiveCell(2, row);
        m_window->sprName()->setFocus();
        QTest::keyClick(m_window->sprName(), Qt::Key_Return);
        QCOMPARE(m_window->txtCode()->text(), QString::number(code));
    }

  private slots:
    // Runs once, before the first test.
    void initTestCase() { test::isolateSettings(); }
    // Each test gets its own TestShop, made here and dropped in cleanup. Clearing the dialogs
    // stops answers left over from a failed test from reaching the next.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_dialogs.clear();
    }
    // Order matters. Answers are checked first. An edit still open is cancelled, because the
    // window refuses to close while editing (closingDuringAnEditIsRefused). The window is
    // destroyed before the shop, because it was built on the shop's context.
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        if (m_window && m_window->isEditing()) m_window->cmdEditCancel()->click();
        m_window.reset();
        m_shop.reset();
    }

    void addAnItemWithItsPhoto() {
        ItemWindow& w = window(QStringLiteral("Dress"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Dress"));
        // New starts an edit and puts the focus in the code box.
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.txtCode());
        QTest::keyClicks(w.txtCode(), QStringLiteral("12"));
        QTest::keyClick(w.txtCode(), Qt::Key_Return);  // Enter moves on
        QCOMPARE(QApplication::focusWidget(), w.txtName());
        // Typed with leading and trailing spaces; the saved name is checked trimmed below.
        QTest::keyClicks(w.txtName(), QStringLiteral("  D'Souza Gown  "));
        type(w.txtRent_Amount(), QStringLiteral("2500"));
        type(w.txtDeposit_Amount(), QStringLiteral("6000"));
        type(w.txtColor(), QStringLiteral("Red"));
        type(w.txtSize(), QStringLiteral("M"));
        // Focused directly rather than through type(), because the remarks box is a plain text box
        // that type() does not select.
        w.txtRemarks()->setFocus();
        QTest::keyClicks(w.txtRemarks(), QStringLiteral("zari"));
        QTest::keyClick(w.txtRemarks(), Qt::Key_Return);
        QTest::keyClick(w.txtRemarks(), Qt::Key_Return);  // twice: on to Save
        QCOMPARE(QApplication::focusWidget(), w.cmdNewSave());
        // The two Enters moved the focus on and left no line breaks in the remarks.
        QCOMPARE(w.txtRemarks()->toPlainText(), QStringLiteral("zari"));

        // The queued file is taken by the chooser that Browse opens; the chooser is expected to
        // open in the samples folder.
        m_dialogs.file(samplePicture(QStringLiteral("gown.jpg")));
        QTest::mouseClick(w.photo1()->browseButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.shown.last().text, QStringLiteral("Open File"));
        QCOMPARE(m_dialogs.shown.last().folder, m_shop->folder() + QStringLiteral("/samples"));
        QVERIFY(!w.photo1()->shownPicture().isNull());

        // One yes for the save question; exactly one question must have been asked.
        m_dialogs.yes();
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(test::ShownDialog::Question),
                 QStringList{QStringLiteral("Save Dress Details?")});
        // After saving, the form is out of Edit and empty, and the new code is in the list.
        QVERIFY(!w.isEditing());
        QVERIFY(w.txtCode()->text().isEmpty());
        QVERIFY(rowOfCode(12) > 0);
        const RecordSet rs = ctx().yearDb().query(
            QStringLiteral("SELECT ID, Type, Name, Rent_Amount, Deposit_Amount, IsPhoto_1, "
                           "IsActive, Remarks FROM Master"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("Type")).toString(), QStringLiteral("Dress"));
        QCOMPARE(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("D'Souza Gown"));
        QCOMPARE(rs.value(0, QStringLiteral("Rent_Amount")).toInt(), 2500);
        QCOMPARE(rs.value(0, QStringLiteral("IsPhoto_1")).toInt(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("IsActive")).toInt(), 1);
        // Column 0 is ID, the first column selected. The stored photo is named from it: ID 7 gives
        // Photos/7_1.jpg.
        const qint64 id = rs.value(0, 0).toLongLong();
        const QString stored = m_shop->folder() + QStringLiteral("/Photos/%1_1.jpg").arg(id);
        QVERIFY(QFile::exists(stored));

        // Shown again: the photo comes from the stored file; zoom opens the viewer.
        show(12);
        QVERIFY(w.lblStatus()->text().isEmpty());  // bookings and returns set it, not the catalogue
        QVERIFY(!w.photo1()->shownPicture().isNull());
        QVERIFY(w.cmdEditCancel()->isEnabled() && w.cmdDelete()->isEnabled());
        // While an item is only being viewed, a picture cannot be chosen, but zoom still works.
        QVERIFY(!w.photo1()->browseButton()->isEnabled());
        QVERIFY(w.photo1()->zoomButton()->isEnabled());  // a look while viewing
        QTest::mouseClick(w.photo1()->zoomButton(), Qt::LeftButton);
        // QPointer because the viewer may be deleted on Esc; the check after Esc accepts a viewer
        // that is gone or hidden.
        QPointer<PictureViewer> viewer = w.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), stored);
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer || !viewer->isVisible());
        QVERIFY(w.isVisible());  // Esc closed the picture, not the window

        // Clearing the photo and saving removes the file and the flag.
        QTest::mouseClick(w.cmdEditCancel(), Qt::LeftButton);
        w.photo1()->ClearPhoto();
        m_dialogs.yes();
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QVERIFY(!QFile::exists(stored));
        QCOMPARE(ctx().yearDb().scalar(QStringLiteral("SELECT IsPhoto_1 FROM Master")).toInt(), 0);
    }

    // One row per refusal, each with the failure the window must show: 5001 is above the Dress
    // range, 5000 is below the Jewellery start, an empty code is invalid, and 7 is the Dress code
    // the test seeds.
    void codeChecksKeepWhatWasTyped_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("dress 5001") << QStringLiteral("Dress") << QStringLiteral("5001")
                                    << QStringLiteral("Dress Code should be Within 5001.");
        QTest::newRow("jewellery 5000") << QStringLiteral("Jewellery") << QStringLiteral("5000")
                                        << QStringLiteral("Jewellery Code should Start from 5001.");
        QTest::newRow("empty code")
            << QStringLiteral("Dress") << QString() << QStringLiteral("Invalid Dress Code.");
        QTest::newRow("duplicate") << QStringLiteral("Dress") << QStringLiteral("7")
                                   << QStringLiteral("Dress Code already used.");
    }
    // A refused Save must keep the edit open with what was typed: the focus goes back to the code
    // box, the name survives, and only the seeded row is in Master.
    void codeChecksKeepWhatWasTyped() {
        QFETCH(QString, mode);
        QFETCH(QString, code);
        QFETCH(QString, message);
        addItem(1, QStringLiteral("Dress"), 7, QStringLiteral("Existing"));
        ItemWindow& w = window(mode);
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QTest::keyClicks(w.txtCode(), code);
        type(w.txtName(), QStringLiteral("Kept name"));
        // The queued failure carries the message this row expects.
        m_dialogs.failure(message);
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.txtCode());
        QVERIFY(w.isEditing());
        QCOMPARE(w.txtName()->text(), QStringLiteral("Kept name"));
        QCOMPARE(ctx().yearDb().scalar(QStringLiteral("SELECT count(*) FROM Master")).toInt(), 1);
    }

    // A user who is not an administrator may add items but not edit or delete them. The second
    // item is saved with only its code typed, and the count of Jewellery rows rises to 2.
    void nonAdministratorAddsButNeverChanges() {
        addItem(1, QStringLiteral("Jewellery"), 5001, QStringLiteral("Nath"));
        ItemWindow& w = window(QStringLiteral("Jewellery"), false);
        show(5001);
        QVERIFY(!w.cmdEditCancel()->isEnabled());
        QVERIFY(!w.cmdDelete()->isEnabled());
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QTest::keyClicks(w.txtCode(), QStringLiteral("5002"));
        m_dialogs.yes();
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QCOMPARE(ctx()
                     .yearDb()
                     .scalar(QStringLiteral("SELECT count(*) FROM Master WHERE Type = 'Jewellery'"))
                     .toInt(),
                 2);
    }

    // Code 3 (ID 1) is tied to an order through Dress_OBR_Details, and the delete is refused. Code
    // 4 (ID 2) is free, and an empty file Photos/2_1.jpg is made so that deleting it can be seen
    // removing its photo.
    void anItemInAnOrderCannotBeDeleted() {
        addItem(1, QStringLiteral("Dress"), 3, QStringLiteral("Booked gown"));
        addItem(2, QStringLiteral("Dress"), 4, QStringLiteral("Free gown"));
        ctx().yearDb().exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, DressID) VALUES (1, 1, 1)"));
        QFile photo(m_shop->folder() + QStringLiteral("/Photos/2_1.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.close();
        ItemWindow& w = window(QStringLiteral("Dress"));
        show(3);
        m_dialogs.failure(QStringLiteral("Dress Code 3 is used in Order No. 1."));
        QTest::mouseClick(w.cmdDelete(), Qt::LeftButton);
        QVERIFY(rowOfCode(3) > 0);

        // The clear empties the record of shown dialogs, so texts() below sees only the two delete
        // questions.
        m_dialogs.clear();
        show(4);
        // Deletion asks twice. A no to "Are you sure?" keeps the item; two yeses delete it, remove
        // its photo and disable Edit and Delete, leaving one row in Master.
        m_dialogs.yes().no();
        QTest::mouseClick(w.cmdDelete(), Qt::LeftButton);
        QCOMPARE(m_dialogs.texts(), (QStringList{QStringLiteral("Delete Dress Details?"),
                                                 QStringLiteral("Are you sure?")}));
        QVERIFY(rowOfCode(4) > 0);
        m_dialogs.yes().yes();
        QTest::mouseClick(w.cmdDelete(), Qt::LeftButton);
        QCOMPARE(rowOfCode(4), -1);
        QVERIFY(!photo.exists());
        QVERIFY(!w.cmdDelete()->isEnabled() && !w.cmdEditCancel()->isEnabled());
        QCOMPARE(ctx().yearDb().scalar(QStringLiteral("SELECT count(*) FROM Master")).toInt(), 1);
    }

    // An item in Edit is deleted by another program: Save says so and the
    // window goes back to its list, without the item; an item an order took
    // meanwhile is not deleted.
    void anItemChangedByAnotherProgramIsToldAndReadAgain() {
        // A second Context on the same folder, with its own reporter, plays another program.
        // Set_Basic_Values must succeed before it is used.
        addItem(1, QStringLiteral("Dress"), 3, QStringLiteral("Silk gown"));
        addItem(2, QStringLiteral("Dress"), 4, QStringLiteral("Free gown"));
        ItemWindow& w = window(QStringLiteral("Dress"));
        RecordingErrorReporter otherErrors;
        Context otherProgram(m_shop->folder(), TestShop::kDbPassword, &otherErrors);
        QVERIFY(Set_Basic_Values(otherProgram));
        otherProgram.CurrentUserIsAdmin = true;
        otherProgram.PhotosFolder = ctx().PhotosFolder;

        show(3);
        QTest::mouseClick(w.cmdEditCancel(), Qt::LeftButton);
        type(w.txtName(), QStringLiteral("Silk gown, red"));
        // Item ID 1 (code 3) is deleted by the other program while this window is editing it; the
        // yes answers the save question, and the failure is what Save must then report.
        QVERIFY(ItemService(otherProgram, QStringLiteral("Dress")).deleteItem(1));
        m_dialogs.yes().failure(QStringLiteral(
            "Dress Code 3 has been deleted meanwhile by another window or program."));
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        // Save left Edit, dropped code 3 from the list and emptied the form.
        QVERIFY(!w.isEditing());
        QCOMPARE(rowOfCode(3), -1);
        QVERIFY(w.txtCode()->text().isEmpty());

        show(4);
        // While "Are you sure?" is open, an order takes the item.
        m_dialogs.onShow = [&](const test::ShownDialog& d) {
            if (d.text != EntryWindow::kAreYouSure) return;
            otherProgram.yearDb().exec(
                QStringLiteral("INSERT INTO Dress_OBR_Details "
                               "(YourProfileID, ParentID, DressID) VALUES "
                               "(1, 1, 2)"));
        };
        // Three answers: yes, yes, then the refusal naming the order.
        m_dialogs.yes().yes().failure(QStringLiteral("Dress Code 4 is used in Order No. 1."));
        QTest::mouseClick(w.cmdDelete(), Qt::LeftButton);
        // Reset before the test returns, because the hook holds a reference to otherProgram, which
        // lives on this test's stack.
        m_dialogs.onShow = nullptr;
        QVERIFY(rowOfCode(4) > 0);
        // The other program itself reported no errors.
        QVERIFY(otherErrors.shown.isEmpty());
    }

    // The whole item from the keyboard: Enter moves on, Enter twice in the
    // remarks reaches Save, and Enter on Save saves.
    void anItemIsEnteredWithoutTheMouse() {
        ItemWindow& w = window(QStringLiteral("Dress"));
        // Enter on New starts the edit, just as a click does.
        w.cmdNewSave()->setFocus();
        QTest::keyClick(w.cmdNewSave(), Qt::Key_Return);
        QVERIFY(w.isEditing());
        QCOMPARE(QApplication::focusWidget(), w.txtCode());
        const QStringList typed{QStringLiteral("21"), QStringLiteral("Velvet gown"),
                                QStringLiteral("900"), QStringLiteral("2000")};
        // Each value goes to whatever has the focus, so a wrong Enter order would put a value in
        // the wrong box, and the row check below would fail.
        for (const QString& text : typed) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        // Enter stays in the deposit box; Tab goes on.
        QCOMPARE(QApplication::focusWidget(), w.txtDeposit_Amount());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Wine"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("M"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.txtRemarks());
        QTest::keyClicks(w.txtRemarks(), QStringLiteral("dry clean"));
        QTest::keyClick(w.txtRemarks(), Qt::Key_Return);
        QTest::keyClick(w.txtRemarks(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.cmdNewSave());
        m_dialogs.yes();
        QTest::keyClick(w.cmdNewSave(), Qt::Key_Return);
        QVERIFY(!w.isEditing());
        const RecordSet rs = ctx().yearDb().query(
            QStringLiteral("SELECT Code, Name, Rent_Amount, Deposit_Amount, Color, Size, Remarks "
                           "FROM Master"));
        QCOMPARE(rs.recordCount(), 1);
        // The values are compared in the order the query selects them.
        QCOMPARE(rs.row(0), (QVector<QVariant>{21, QStringLiteral("Velvet gown"), 900, 2000,
                                               QStringLiteral("Wine"), QStringLiteral("M"),
                                               QStringLiteral("dry clean")}));
    }

    // A shown item is plain, readable text that cannot be changed, and a long
    // value shows from its start.
    void aShownItemIsReadOnlyAndReadable() {
        addItem(1, QStringLiteral("Dress"), 5, QStringLiteral("Bridal Lehenga with a long name"));
        ctx().yearDb().exec(QStringLiteral(
            "UPDATE Master SET Color = 'Deep maroon with golden zari border and mirror work'"));
        ItemWindow& w = window(QStringLiteral("Dress"));
        w.resize(700, 400);
        show(5);
        // The cast gives the braced list a single element type, as deducing initializer_list
        // requires.
        for (QLineEdit* box : {static_cast<QLineEdit*>(w.txtCode()), w.txtName(), w.txtColor()}) {
            // Shown values are read-only yet enabled, so they read as plain text rather than
            // greyed, and each starts at its first character.
            QVERIFY(box->isEnabled());
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->cursorPosition(), 0);
        }
        QVERIFY(w.txtRemarks()->isReadOnly());
        w.txtName()->setFocus();
        // Typing into a shown item changes nothing; Edit makes the name and remarks writable.
        QTest::keyClicks(w.txtName(), QStringLiteral("xyz"));
        QCOMPARE(w.txtName()->text(), QStringLiteral("Bridal Lehenga with a long name"));
        QTest::mouseClick(w.cmdEditCancel(), Qt::LeftButton);
        QVERIFY(!w.txtName()->isReadOnly() && !w.txtRemarks()->isReadOnly());
    }

    // F9 shows the shown item's calendar from today's month; with no item
    // shown it does nothing.
    void f9ShowsTheItemsCalendar() {
        addItem(1, QStringLiteral("Dress"), 5, QStringLiteral("Bridal Lehenga"));
        ItemWindow& w = window(QStringLiteral("Dress"));
        // With no item shown, F9 opens no calendar.
        QTest::keyClick(&w, Qt::Key_F9);
        QVERIFY(!w.findChild<ItemCalendarWindow*>());
        show(5);
        QTest::keyClick(&w, Qt::Key_F9);
        auto* calendar = w.findChild<ItemCalendarWindow*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->windowTitle(), QStringLiteral("Item Calendar - Code 5"));
        // ItemId 1 is the ID of the item with code 5, and the calendar opens on TestShop::kToday.
        QCOMPARE(calendar->calItem()->month().itemId, 1LL);
        QCOMPARE(calendar->calItem()->selectedDate(), TestShop::kToday);
        calendar->close();
        // Retried, because the calendar leaves the window's children only after events have run.
        QTRY_VERIFY(!w.findChild<ItemCalendarWindow*>());
    }

    // The focus coming back from a dialog (the picture chooser) leaves the
    // remarks as they were: one key must not replace them.
    void focusComingBackDoesNotSelectTheRemarks() {
        ItemWindow& w = window(QStringLiteral("Dress"));
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        // Tab reason, as if the operator had tabbed in; the end of the test checks that this
        // reason selects the text.
        w.txtRemarks()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.txtRemarks(), QStringLiteral("handle with care"));
        QVERIFY(!w.txtRemarks()->textCursor().hasSelection());
        // A separate top-level widget takes the activation as a dialog would. When the window is
        // active again, focus returns to the remarks without selecting them, so the next key adds
        // to the text instead of replacing it.
        QWidget dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.close();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.txtRemarks());
        QVERIFY(!w.txtRemarks()->textCursor().hasSelection());
        // Moving into the box still selects it.
        w.txtSize()->setFocus(Qt::TabFocusReason);
        w.txtRemarks()->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.txtRemarks()->textCursor().selectedText(), QStringLiteral("handle with care"));
    }

    // Three Dress items and one Jewellery item. The Dress window lists only the three Dress items.
    void searchByCodeOrName() {
        addItem(1, QStringLiteral("Dress"), 12, QStringLiteral("Saree"));
        addItem(2, QStringLiteral("Dress"), 3, QStringLiteral("12 pleat skirt"));
        addItem(3, QStringLiteral("Dress"), 4, QStringLiteral("Red gown"));
        addItem(4, QStringLiteral("Jewellery"), 5012, QStringLiteral("12 stone set"));
        ItemWindow& w = window(QStringLiteral("Dress"));
        QCOMPARE(w.sprName()->rowCount(), 3);
        // "12" matches code 12 and the name "12 pleat skirt" (code 3), listed 3 before 12. The
        // Jewellery "12 stone set" stays out.
        type(w.txtSearch_Name(), QStringLiteral("12"));
        QTest::keyClick(w.txtSearch_Name(), Qt::Key_Return);
        QCOMPARE(w.sprName()->rowCount(), 2);
        QCOMPARE(w.sprName()->text(2, 1), QStringLiteral("3"));
        QCOMPARE(w.sprName()->text(2, 2), QStringLiteral("12"));
        // A name is found by any of its words.
        type(w.txtSearch_Name(), QStringLiteral("gown"));
        QTest::keyClick(w.txtSearch_Name(), Qt::Key_Return);
        QCOMPARE(w.sprName()->rowCount(), 1);
        QCOMPARE(w.sprName()->text(2, 1), QStringLiteral("4"));
        // An empty search through the button lists all three again.
        w.txtSearch_Name()->clear();
        QTest::mouseClick(w.cmdSearch(), Qt::LeftButton);
        QCOMPARE(w.sprName()->rowCount(), 3);
    }

    // A barcode scanner types a label's digits at once and then Enter: the
    // search finds the item as typed digits do.
    void aScannedLabelSearchesLikeTypedDigits() {
        // Codes 12 and 120. The digits "120" list only item 120, not 12.
        addItem(1, QStringLiteral("Dress"), 12, QStringLiteral("Saree"));
        addItem(2, QStringLiteral("Dress"), 120, QStringLiteral("Red gown"));
        ItemWindow& w = window(QStringLiteral("Dress"));
        w.txtSearch_Name()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("120"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.sprName()->rowCount(), 1);
        QCOMPARE(w.sprName()->text(2, 1), QStringLiteral("120"));
        // The next label scanned replaces the one searched for.
        QCOMPARE(QApplication::focusWidget(), w.txtSearch_Name());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.sprName()->text(2, 1), QStringLiteral("12"));
    }

    void closingDuringAnEditIsRefused() {
        ItemWindow& w = window(QStringLiteral("Dress"));
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        // Closing while editing is refused with this message, and the focus goes to Save.
        m_dialogs.failure(QStringLiteral("Save or Cancel the Record"));
        QVERIFY(!w.close());
        QCOMPARE(QApplication::focusWidget(), w.cmdNewSave());
        QVERIFY(w.isVisible());
    }

    void jewelleryIconOnlyWhenTheFileIsThere() {
        // No Misc/Jewellery.ico yet, so the window has no icon.
        QCOMPARE(window(QStringLiteral("Jewellery")).windowIcon().isNull(), true);
        // The first window is destroyed before the icon file is written and a new one is opened.
        m_window.reset();
        QImage icon(QSize(16, 16), QImage::Format_ARGB32);
        icon.fill(Qt::yellow);
        QVERIFY(icon.save(m_shop->folder() + QStringLiteral("/Misc/Jewellery.ico"), "ICO"));
        QVERIFY(!window(QStringLiteral("Jewellery")).windowIcon().isNull());
    }

    // Alt+I, a file, the preview of every row, the question, the import.
    void importFromTheKeyboard() {
        ItemWindow& w = window(QStringLiteral("Jewellery"));
        const QString file = m_shop->folder() + QStringLiteral("/samples/items.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // One valid Jewellery row and one Dress row with code 0. The Dress row must be refused,
        // even in the Jewellery window.
        csv.write("Type,Code,Name,Rent\nJewellery,5040,Nath,300\nDress,0,No code,1\n");
        csv.close();

        // Preview cells, joined by "|", for each row of the dialog's table: file line, type, code,
        // name, state and message.
        QStringList preview;
        // Starts true, so only the dialog can make the check below pass by turning Import off.
        bool importOffered = true;
        whenImportDialogShows([&](ItemImportDialog* dialog) {
            // A failed check must not leave the dialog waiting.
            auto closeOnFailure = qScopeGuard([dialog] { dialog->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            const QAbstractItemModel* rows = dialog->table()->model();
            for (int r = 0; r < rows->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < rows->columnCount(); ++c) {
                    cells << rows->index(r, c).data().toString();
                }
                preview << cells.join(u'|');
            }
            // Read before the refused rows are left out, when Import must still be off.
            importOffered = dialog->importButton()->isEnabled();
            // Import only once the refused rows are to be left out.
            QTest::keyClick(dialog->table(), Qt::Key_Tab);
            QCOMPARE(dialog->focusWidget(), dialog->leaveOutRefused());
            QTest::keyClick(dialog->leaveOutRefused(), Qt::Key_Space);
            QVERIFY(dialog->leaveOutRefused()->isChecked());
            QVERIFY(dialog->importButton()->isDefault());
            closeOnFailure.dismiss();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        // Answered in order: the file chooser, the import question, then the summary.
        m_dialogs.file(file).yes().information(
            QStringLiteral("Items imported: 1 added, 1 refused."));
        QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
        // The button's letter presses it a moment later, as a click would look.
        QTRY_COMPARE(m_dialogs.texts(test::ShownDialog::Information).size(), 1);

        // The first dialog shown is the file chooser titled "Import Items".
        QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("Import Items"));
        QCOMPARE(preview, (QStringList{QStringLiteral("2|Jewellery|5040|Nath|to add|"),
                                       QStringLiteral("3|Dress|0|No code|refused|Invalid Dress "
                                                      "Code.")}));
        QVERIFY(!importOffered);
        // The question counts what will be written and what is left out.
        QCOMPARE(m_dialogs.texts(test::ShownDialog::Question),
                 QStringList{QStringLiteral(
                     "Import 1 item: 1 to add, 0 to update? The 1 refused row is left out.")});
        QVERIFY(rowOfCode(5040) > 0);
    }

    // Leaving the preview writes nothing; a file with a wrong header says so once.
    void nothingIsImportedWithoutTheOperator() {
        ItemWindow& w = window(QStringLiteral("Dress"));
        const QString file = m_shop->folder() + QStringLiteral("/samples/items.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // A valid file, so the preview opens, and Esc must then leave without writing.
        csv.write("Type,Code,Name\nDress,41,Gown\n");
        csv.close();
        bool escaped = false;
        whenImportDialogShows([&escaped](ItemImportDialog* dialog) {
            // A failed check must not leave the dialog waiting.
            auto closeOnFailure = qScopeGuard([dialog] { dialog->reject(); });
            // The key goes to the dialog itself: a busy machine may be slow
            // to make it the active window, which the key does not need.
            (void)QTest::qWaitForWindowActive(dialog, 30000);
            QTest::keyClick(dialog, Qt::Key_Escape);
            // True only if Esc hid the dialog.
            escaped = !dialog->isVisible();
        });
        // Only the file is queued. Leaving the preview must ask no further question, and code 41
        // must not be written.
        m_dialogs.file(file);
        w.cmdImport()->click();
        QVERIFY(escaped);
        QVERIFY(m_dialogs.allAnswered());
        QCOMPARE(rowOfCode(41), -1);

        // Rewritten with an unknown "Kind" column. The queued failure has no text, and the message
        // shown must name the column.
        QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write("Kind,Code,Name\nDress,41,Gown\n");
        csv.close();
        m_dialogs.file(file).failure();
        w.cmdImport()->click();
        QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("an unknown column \"Kind\"")));
    }

    void importIsForAdministratorsAndNotWhileEditing() {
        // Without administrator rights the window has no Import button at all.
        QVERIFY(!window(QStringLiteral("Dress"), false).cmdImport());
        ItemWindow& w = window(QStringLiteral("Dress"));
        // Import is off while an item is being edited and back on after Cancel.
        QVERIFY(w.cmdImport()->isEnabled());
        QTest::mouseClick(w.cmdNewSave(), Qt::LeftButton);
        QVERIFY(!w.cmdImport()->isEnabled());
        QTest::mouseClick(w.cmdEditCancel(), Qt::LeftButton);
        QVERIFY(w.cmdImport()->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot, calling init
// before and cleanup after each test.
QTEST_MAIN(TestItemWindow)
#include "tst_item_window.moc"
