// The Item Labels window driven from the keyboard offscreen: the items and
// paper chosen in its boxes, the count it shows, and the labels it saves,
// prints and previews, read back as a scanner would read them.
#include "masters/item_labels_window.h"

#include "core/commands.h"
#include "core/context.h"
#include "shell/inputs.h"
#include "store/database.h"
#include "support/barcode_reader.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

namespace {

// Splits on single spaces: "1 2 5001 7" gives four strings, already in the text order that codesIn
// sorts to, so 5001 comes before 7.
QStringList codeList(const char* codes) {
    return QString::fromLatin1(codes).split(u' ');
}

}  // namespace

// The window is reset in cleanup before the shop, so it goes before the context it was built on.
// Cleanup also checks that every scripted dialog was answered and that no error was shown.
class TestItemLabelsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Supplies the window's dialog answers from a script set up before each action, and is cleared
    // in init.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ItemLabelsWindow> m_window;
    // Holds the PDFs the tests write; it is made once and checked valid in initTestCase.
    QTemporaryDir m_out;

    Context& ctx() { return m_shop->context(); }

    // Each call builds a new window, replacing any earlier one, then shows and activates it and
    // gives it the focus so the keys that follow reach its first box. The result of the wait is
    // ignored; the focus checks that follow fail if the window never became active.
    ItemLabelsWindow& window() {
        m_window = std::make_unique<ItemLabelsWindow>(ctx(), m_dialogs);
        m_window->show();
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        m_window->takeFocus();
        return *m_window;
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Each press goes to whichever widget has the focus at that moment, so after a press moves the
    // focus, the next one reaches the new widget.
    static void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(focus(), k);
    }
    // A button's letter presses it a moment later, as a click would look.
    void alt(Qt::Key k) {
        // Alt with a letter presses the button whose text underlines that letter.
        QTest::keyClick(focus(), k, Qt::AltModifier);
        // Waits up to 30 seconds until no button of the window is held down, so results are read
        // only after the press has run its action.
        QVERIFY(QTest::qWaitFor(
            [this] {
                const auto buttons = m_window->findChildren<QAbstractButton*>();
                return std::none_of(buttons.cbegin(), buttons.cend(),
                                    [](const QAbstractButton* b) { return b->isDown(); });
            },
            30000));
    }

    // The codes on every page of a PDF, sorted.
    static QStringList codesIn(const QString& path) {
        QFile f(path);
        // A file that will not open gives the single entry "<no file>", so the comparison fails
        // and shows why, instead of showing an empty list.
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
        QStringList codes;
        // Every barcode found on each rendered page is added, and sorting afterwards makes the
        // result independent of the order of the pages.
        for (const QImage& page : test::pdfPages(f.readAll(), 300))
            codes << test::readBarcodes(page);
        codes.sort();
        return codes;
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        QVERIFY(m_out.isValid());
    }
    void init() {
        m_dialogs.clear();
        m_shop = std::make_unique<TestShop>();
        // A clerk, not an administrator: labelling new stock is counter work.
        ctx().CurrentUserID = 2;
        ctx().CurrentUserIsAdmin = false;
        // The profile is fixed at 1 in the text; the other seven values are bound in order: ID,
        // type, code, name, rent, active flag, added day.
        const QString sql = QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, IsActive, "
            "CreatedDate) VALUES (1, ?, ?, ?, ?, ?, ?, ?)");
        Database& db = ctx().yearDb();
        const QString dress = QStringLiteral("Dress");
        // Active dresses 1, 2 and 7 and jewellery 5001; dress 8 is inactive. Added: 1 in May, 2 on
        // June 1, 5001 on June 2, and 7 and 8 on June 3.
        db.exec(sql, {1, dress, 1, QStringLiteral("Red Lehenga"), 2500, 1, QDate(2024, 5, 1)});
        db.exec(sql, {2, dress, 2, QStringLiteral("Blue Gown"), 1500, 1, QDate(2024, 6, 1)});
        db.exec(sql, {3, dress, 7, QStringLiteral("Sherwani"), 1800, 1, QDate(2024, 6, 3)});
        db.exec(sql, {4, dress, 8, QStringLiteral("Old Saree"), 500, 0, QDate(2024, 6, 3)});
        db.exec(sql, {5, QStringLiteral("Jewellery"), 5001, QStringLiteral("Kundan Set"), 800, 1,
                      QDate(2024, 6, 2)});
    }
    void cleanup() {
        // An unanswered scripted dialog fails the test, which lists the scripted texts.
        QVERIFY2(m_dialogs.allAnswered(), qPrintable(m_dialogs.texts().join(u'\n')));
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_window.reset();
        m_shop.reset();
    }

    // Staff see the window in the Others menu as administrators do.
    void everyoneMayPrintLabels() {
        // The command is looked up by the window's caption; a missing one fails before its fields
        // are read.
        const Command* command = findCommand(kItemLabelsCaption);
        QVERIFY(command);
        QVERIFY(!command->adminOnly);
        QCOMPARE(command->menu, QStringLiteral("Others"));
    }

    // Every underlined letter of the window is its own, and none is one the
    // main window's toolbar answers.
    void lettersDoNotClash() {
        ItemLabelsWindow& w = window();
        QString taken;
        // Letters already taken: the upper-cased underline of each command that has an underline
        // letter and no menu.
        for (const Command& c : commands()) {
            if (!c.underline.isNull() && c.menu.isEmpty()) taken += c.underline.toUpper();
        }
        QStringList texts;
        for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
        for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) texts << b->text();
        // Captures the character after an & when it is not itself an &; only the first match in
        // each label or button text is checked.
        static const QRegularExpression letter(QStringLiteral("&([^&])"));
        QString seen;
        for (const QString& text : texts) {
            const QRegularExpressionMatch m = letter.match(text);
            if (!m.hasMatch()) continue;
            const QChar c = m.captured(1).at(0).toUpper();
            QVERIFY2(!seen.contains(c), qPrintable(text));
            QVERIFY2(!taken.contains(c), qPrintable(text));
            seen += c;
        }
        // Labels and buttons must carry exactly 13 distinct underlined letters between them.
        QCOMPARE(seen.size(), 13);
    }

    // Chosen by keys alone: Enter moves on box by box, the arrows pick from
    // the lists; the count follows; Save as PDF writes the labels of exactly
    // those items, and their codes read back.
    void chosenByKeysAndSaved_data() {
        // Counts of Down presses in the type, layout and barcode lists; codes and since are typed
        // as text; firstSize is the object name expected to hold the focus after the barcode list;
        // read holds the sorted codes scanned back from the PDF.
        QTest::addColumn<int>("typeDowns");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("layoutDowns");
        QTest::addColumn<int>("barcodeDowns");
        QTest::addColumn<QString>("firstSize");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("read");
        // With nothing chosen, the four active items are drawn; the inactive 8 is not.
        QTest::newRow("every active item")
            << 0 << QString() << QString() << 0 << 0 << QStringLiteral("txtTop")
            << QStringLiteral("4 labels on 1 sheet.") << codeList("1 2 5001 7");
        // One Down picks dresses, and codes 2-8 keep 2 and 7, since 8 is inactive; one Down each
        // also moves the layout and barcode lists.
        QTest::newRow("dresses 2 to 8 as QR on 4 x 10")
            << 1 << QStringLiteral("2-8") << QString() << 1 << 1 << QStringLiteral("txtTop")
            << QStringLiteral("2 labels on 1 sheet.") << codeList("2 7");
        // Two Downs reach jewellery, and since 01/06/2024 keeps 5001, added June 2; two layout
        // Downs give a paper whose first size box is txtWidth and whose count reads one to a page.
        QTest::newRow("jewellery added since, on the roll")
            << 2 << QString() << QStringLiteral("01/06/2024") << 2 << 0
            << QStringLiteral("txtWidth") << QStringLiteral("1 label, one to a page.")
            << codeList("5001");
        // A two-digit year with unpadded day and month is accepted in the since box; only code 7
        // is chosen, and it is kept.
        QTest::newRow("one code, added since a short date")
            << 0 << QStringLiteral("7") << QStringLiteral("2/6/24") << 0 << 0
            << QStringLiteral("txtTop") << QStringLiteral("1 label on 1 sheet.") << codeList("7");
    }
    void chosenByKeysAndSaved() {
        QFETCH(int, typeDowns);
        QFETCH(QString, codes);
        QFETCH(QString, since);
        QFETCH(int, layoutDowns);
        QFETCH(int, barcodeDowns);
        QFETCH(QString, firstSize);
        QFETCH(QString, count);
        QFETCH(QStringList, read);
        ItemLabelsWindow& w = window();
        // The type list has the focus first, and each Return moves on one box: codes, since date,
        // layout, barcode, then the first size box of the chosen paper.
        QCOMPARE(focus(), w.cboType());
        key(Qt::Key_Down, typeDowns);
        key(Qt::Key_Return);
        QCOMPARE(focus(), w.txtCodes());
        QTest::keyClicks(focus(), codes);
        key(Qt::Key_Return);
        QCOMPARE(focus(), w.dtpSince());
        QTest::keyClicks(focus(), since);
        key(Qt::Key_Return);
        QCOMPARE(focus(), w.cboLayout());
        key(Qt::Key_Down, layoutDowns);
        key(Qt::Key_Return);
        key(Qt::Key_Down, barcodeDowns);
        key(Qt::Key_Return);
        // Only the sizes of the chosen paper take the focus.
        QCOMPARE(focus()->objectName(), firstSize);
        QCOMPARE(w.lblCount()->text(), count);

        // The file dialog is answered with the path without an extension, and the message expects
        // .pdf added to it; any older file is removed first so a stale PDF cannot pass.
        const QString path = m_out.filePath(QStringLiteral("labels"));
        QFile::remove(path + QStringLiteral(".pdf"));
        m_dialogs.file(path).information(QStringLiteral("The labels were saved as ") + path +
                                         QStringLiteral(".pdf."));
        // Alt+D presses Save as PDF; the first dialog shown must carry the PDF title.
        alt(Qt::Key_D);
        QCOMPARE(m_dialogs.shown.first().text, ItemLabelsWindow::kPdfTitle);
        // Without a barcode reader the test stops here, once the save itself has been checked.
        if (!test::canReadBarcodes()) QSKIP(test::kNoBarcodeReader);
        QCOMPARE(codesIn(path + QStringLiteral(".pdf")), read);
    }

    // What cannot be printed is refused with the reason, the focus on the
    // box to put right, and nothing is drawn.
    void refusals_data() {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A backwards range blames the codes box, and the focus goes there.
        QTest::newRow("a range backwards")
            << QStringLiteral("9-3") << QString()
            << QStringLiteral(
                   "Codes: type one code, or the first and last code as FROM-TO "
                   "(from 1 to 9999), or leave it empty for all.")
            << QStringLiteral("txtCodes");
        // A valid range that matches nothing, an inactive code on its own, or a since date after
        // every addition all give the same message, with the focus back on the type list.
        QTest::newRow("no item in the range")
            << QStringLiteral("100-200") << QString()
            << QStringLiteral("No active item is chosen: there are no labels to print.")
            << QStringLiteral("cboType");
        QTest::newRow("only an item no longer active")
            << QStringLiteral("8") << QString()
            << QStringLiteral("No active item is chosen: there are no labels to print.")
            << QStringLiteral("cboType");
        QTest::newRow("nothing added since")
            << QString() << QStringLiteral("01/07/2024")
            << QStringLiteral("No active item is chosen: there are no labels to print.")
            << QStringLiteral("cboType");
    }
    void refusals() {
        QFETCH(QString, codes);
        QFETCH(QString, since);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ItemLabelsWindow& w = window();
        bool chosen = false;
        // The chooser records whether it was called; it must not be, because the refusal comes
        // before any printer is chosen.
        w.setPrinterChooser([&chosen](QPrinter&) { return chosen = true; });
        w.txtCodes()->setFocus();
        // this->focus() is written out because the fetched QString named focus hides the static
        // focus() helper.
        QTest::keyClicks(this->focus(), codes);
        key(Qt::Key_Return);
        QTest::keyClicks(this->focus(), since);
        key(Qt::Key_Return);
        // The expected failure message is put into the script; cleanup fails the test if it is
        // never shown.
        m_dialogs.failure(message);
        alt(Qt::Key_P);
        QVERIFY(!chosen);
        QCOMPARE(this->focus()->objectName(), focus);
    }

    // Print draws on the printer the operator chose; a cancelled choice
    // prints nothing.
    void printsOnTheChosenPrinter() {
        ItemLabelsWindow& w = window();
        const QString path = m_out.filePath(QStringLiteral("printed.pdf"));
        QFile::remove(path);
        bool cancel = true;
        // The chooser turns the printer into a PDF writer at path and returns whether to go on, so
        // nothing may be written while cancel is true.
        w.setPrinterChooser([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return !cancel;
        });
        w.txtCodes()->setFocus();
        QTest::keyClicks(focus(), QStringLiteral("1-5001"));
        // Ctrl+P is sent while the choice is cancelled, and no file may appear.
        QTest::keyClick(focus(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!QFile::exists(path));
        cancel = false;
        // Alt+P then prints; codes 1-5001 keep all four active items.
        alt(Qt::Key_P);
        QVERIFY(QFile::exists(path));
        if (!test::canReadBarcodes()) QSKIP(test::kNoBarcodeReader);
        QCOMPARE(codesIn(path), codeList("1 2 5001 7"));
    }

    // The preview shows a roll's labels a page each.
    void previewShowsThePages() {
        ItemLabelsWindow& w = window();
        w.cboLayout()->setFocus();
        // Two Downs in the layout list pick the paper printed one label to a page, so the four
        // active items give four pages.
        key(Qt::Key_Down, 2);
        int pages = -1;
        // Looks for the dialog until it opens, then reads and shuts it.
        QTimer poll;
        // The preview opens as a modal dialog, so it is found, read and rejected from this timer
        // while it is open; pages stays -1 if no dialog or preview widget turns up.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            if (preview) pages = preview->pageCount();
            dialog->reject();
        });
        poll.start(20);
        alt(Qt::Key_V);
        QCOMPARE(pages, 4);
    }
};

// A full application, because the window, its dialogs and the printing need widgets.
QTEST_MAIN(TestItemLabelsWindow)
#include "tst_item_labels_window.moc"
