// The Report window: an order's bill in a print preview, printed or saved as
// PDF, driven offscreen inside the main window.
#include "rental/bill.h"
#include "rental/bill_print.h"
#include "rental/report_window.h"
#include "shell/child_window.h"
#include "shell/main_window.h"

#include "rental/bill_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace kestrano;
using test::BillFixture;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

// An empty array comes back when the file cannot be opened, so a missing file fails checkPdf at
// its "%PDF-" test and fails the comparison with the old bytes, rather than erroring here.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A PDF of the bill: what a reader needs to open it, and one page for an
// order of a few items.
void checkPdf(const QByteArray& pdf) {
    // On failure the first 16 bytes are printed, so a file of the wrong kind shows what it starts
    // with.
    QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(16).constData());
    // On failure the message is the actual size in bytes.
    QVERIFY2(pdf.size() > 4000, QByteArray::number(pdf.size()).constData());
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // "/Type /Pages" also contains "/Type /Page", so the page-tree node is counted by both calls
    // and subtracting leaves only the leaf pages: one page under one Pages node gives 2 - 1 = 1.
    QCOMPARE(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 1);
}

}  // namespace

// Each test gets a fresh shop with the bill fixture and a new main window from init, and cleanup
// tears both down again.
class TestReportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Answers are queued before the action that raises the dialogs and are used in order; shown
    // records each dialog raised, so shown.at(0) is the first dialog of the test.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }
    QString reports() const { return m_shop->folder() + QStringLiteral("/Reports"); }

    // The reporter and an admin user are set on the context before the main window is built from
    // it; waiting for activation lets key clicks and focus checks reach the window.
    MainWindow& frame() {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        m_main->resize(1000, 700);
        m_main->show();
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        return *m_main;
    }

    // Null when no open window named "Report" exists or it is not a ReportWindow, which the close
    // tests poll for.
    ReportWindow* reportWindow() {
        return qobject_cast<ReportWindow*>(m_main->FindOpenWindow(QStringLiteral("Report")));
    }

    // billPrinter yields a callable that is given the order number; the window it opens is then
    // looked up, not returned.
    ReportWindow* openFixtureBill() {
        billPrinter(*m_main, ctx(), m_dialogs)(BillFixture::kOrder);
        return reportWindow();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // The fixture is inserted into the new shop's year database and the dialog script cleared
    // before the main window exists.
    void init() {
        m_shop = std::make_unique<TestShop>();
        BillFixture::insert(ctx().yearDb());
        m_dialogs.clear();
        frame();
    }
    // Unused scripted answers fail the test here; the main window is destroyed before the shop
    // whose context it was built with.
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        m_main->mdiArea()->closeAllSubWindows();
        m_main->closeFromCode();
        m_main.reset();
        m_shop.reset();
    }

    void theBillOpensMaximisedInThePreview() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frmReport"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Report"));
        QVERIFY(w->subWindow()->isMaximized());
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), w->subWindow());
        QCOMPARE(w->orderNumber(), BillFixture::kOrder);
        // The window must hold exactly what renderBill makes for the same order, unchanged.
        QCOMPARE(w->html(), renderBill(ctx(), BillFixture::kOrder).html);
        // QTRY_COMPARE keeps processing events until the preview reports its one page.
        QTRY_COMPARE(w->preview()->pageCount(), 1);
    }

    void closingTheBillLeavesTheOtherWindowAsItWas_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    // The bill opens maximised over the window it was printed from; closed,
    // that window is as large as it was before.
    void closingTheBillLeavesTheOtherWindowAsItWas() {
        QFETCH(bool, maximised);
        auto* order = new ChildWindow(ctx(), m_dialogs, QStringLiteral("frmDress_Order"));
        order->setWindowTitle(QStringLiteral("Dress Order"));
        order->resize(400, 300);
        m_main->showWindow(order);
        // In the maximised row the order window is maximised through its subwindow, so both
        // starting states are checked.
        if (maximised) order->subWindow()->showMaximized();
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        QVERIFY(w->subWindow()->isMaximized());
        // Escape goes to the preview widget itself; the closing is then waited for, since it may
        // not happen at once.
        QTest::keyClick(w->preview(), Qt::Key_Escape);
        QTRY_VERIFY(!reportWindow());
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), order->subWindow());
        // The order window is restored to exactly the state it had, maximised or not, once the
        // bill is gone.
        QCOMPARE(order->subWindow()->isMaximized(), maximised);
    }

    void savedAsPdfInTheReportsFolder() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        const QString path = QDir(reports()).filePath(QStringLiteral("Bill_42.pdf"));
        // Two answers in order: the save dialog returns the path, then the confirming information
        // message is accepted.
        m_dialogs.file(path).information();
        QTest::mouseClick(w->cmdSavePdf(), Qt::LeftButton);
        QVERIFY(m_dialogs.allAnswered());

        const ShownDialog& asked = m_dialogs.shown.at(0);
        QCOMPARE(asked.kind, ShownDialog::SaveFile);
        // Canonical paths are compared so separator and relative-path differences do not matter.
        QCOMPARE(QDir(asked.folder).canonicalPath(), QDir(reports()).canonicalPath());
        QCOMPARE(asked.proposedName, QStringLiteral("Bill_42.pdf"));
        QVERIFY(asked.filter.contains(QLatin1String("*.pdf")));
        // The message names the file with native separators, so the path is converted before
        // searching.
        QVERIFY2(m_dialogs.shown.at(1).text.contains(QDir::toNativeSeparators(path)),
                 qPrintable(m_dialogs.shown.at(1).text));
        checkPdf(readFile(path));
    }

    void aNameWithoutExtensionGetsPdf() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        // The name is answered without any extension; the file must appear with ".pdf" added.
        m_dialogs.file(QDir(reports()).filePath(QStringLiteral("meena"))).information();
        w->cmdSavePdf()->click();
        checkPdf(readFile(QDir(reports()).filePath(QStringLiteral("meena.pdf"))));
    }

    void anExistingFileIsReplacedOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void anExistingFileIsReplacedOnlyWhenConfirmed() {
        QFETCH(bool, replace);
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        const QString path = QDir(reports()).filePath(QStringLiteral("Bill_42.pdf"));
        {
            // The QFile is scoped so the old bytes are written and the file closed before the save
            // tries to replace it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older bill");
        }
        m_dialogs.file(path);
        // Only the replacing row scripts an information answer; the kept row expects no further
        // dialog, and an unused answer would fail cleanup.
        if (replace) {
            m_dialogs.yes().information();
        } else {
            m_dialogs.no();
        }
        w->cmdSavePdf()->click();
        QVERIFY(m_dialogs.shown.at(1).text.contains(QLatin1String("already exists")));
        // The replace question must default to No.
        QVERIFY(m_dialogs.shown.at(1).noByDefault);
        if (replace) {
            checkPdf(readFile(path));
        } else {
            QCOMPARE(readFile(path), QByteArray("older bill"));
        }
    }

    void cancellingTheFileDialogWritesNothing() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        // The file list is taken before the save so any new file written after the cancel would
        // show as a difference.
        const QStringList before = QDir(reports()).entryList(QDir::Files);
        m_dialogs.cancelFile();
        w->cmdSavePdf()->click();
        QCOMPARE(QDir(reports()).entryList(QDir::Files), before);
    }

    void aFileThatCannotBeWrittenIsTold() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        // The folder does not exist, so writing must fail and a failure message is scripted.
        const QString path = m_shop->folder() + QStringLiteral("/no such folder/Bill_42.pdf");
        m_dialogs.file(path).failure();
        w->cmdSavePdf()->click();
        QVERIFY(m_dialogs.shown.last().text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(!QFile::exists(path));
    }

    void printGoesToTheChosenPrinter() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        const QString path = QDir(reports()).filePath(QStringLiteral("printed.pdf"));
        int asked = 0;
        // The chooser stands in for the print dialog; sending the printer to a PDF file lets the
        // printed output be checked like a saved one, and returning true accepts.
        w->setPrinterChooser([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        QTest::mouseClick(w->cmdPrint(), Qt::LeftButton);
        // The chooser must be asked exactly once per click.
        QCOMPARE(asked, 1);
        checkPdf(readFile(path));
    }

    void aPrintCancelledInTheDialogPrintsNothing() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        bool asked = false;
        w->setPrinterChooser([&](QPrinter& printer) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QDir(reports()).filePath(QStringLiteral("printed.pdf")));
            // Returning false means cancelled: no file may appear even though an output file name
            // was set.
            return false;
        });
        w->cmdPrint()->click();
        QVERIFY(asked);
        QVERIFY(!QFile::exists(QDir(reports()).filePath(QStringLiteral("printed.pdf"))));
    }

    void printingAgainShowsTheNewBillInTheSameWindow() {
        ReportWindow* first = openFixtureBill();
        QVERIFY(first);
        // Printing a second order while the report is open must reuse that window, not add a child
        // window.
        billPrinter(*m_main, ctx(), m_dialogs)(BillFixture::kOtherOrder);
        QCOMPARE(m_main->childWindows().size(), 1);
        QCOMPARE(reportWindow(), first);
        QCOMPARE(first->orderNumber(), BillFixture::kOtherOrder);
        QVERIFY(first->html().contains(QLatin1String("Ravi")));
        QVERIFY(!first->html().contains(QLatin1String("Meena")));
        // The proposed file name follows the newly shown order.
        QCOMPARE(first->proposedPdfName(), QStringLiteral("Bill_43.pdf"));
    }

    void aBillThatCannotBeMadeIsToldAndOpensNothing_data() {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<bool>("removeTemplate");
        QTest::addColumn<QString>("told");
        QTest::newRow("no such order") << qint64(4711) << false << QStringLiteral("4711");
        QTest::newRow("no template")
            << BillFixture::kOrder << true << QStringLiteral("Register_Bill.html");
    }
    void aBillThatCannotBeMadeIsToldAndOpensNothing() {
        QFETCH(qint64, order);
        QFETCH(bool, removeTemplate);
        QFETCH(QString, told);
        // The template file is deleted from the shop folder so rendering fails for a real order.
        if (removeTemplate) QVERIFY(QFile::remove(billTemplatePath(m_shop->folder())));
        // Exactly one failure message is expected for either row.
        m_dialogs.failure();
        openBill(*m_main, ctx(), m_dialogs, order);
        QVERIFY2(m_dialogs.shown.at(0).text.contains(told), qPrintable(m_dialogs.shown.at(0).text));
        QVERIFY(m_main->childWindows().isEmpty());
        // The busy cursor must not be left set on the error path.
        QVERIFY(!QApplication::overrideCursor());
    }

    void escAndCloseCloseTheWindow_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("Close") << false;
    }
    void escAndCloseCloseTheWindow() {
        QFETCH(bool, byEsc);
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        // Focus is waited for inside the report window so the Escape below reaches it.
        QTRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()));
        if (byEsc) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(w->cmdClose(), Qt::LeftButton);
        }
        QTRY_VERIFY(m_main->childWindows().isEmpty());
    }

    // Paper narrower than A4 takes the A4 layout scaled down, not squeezed
    // columns that spill onto more pages.
    void theBillFitsOnePageOfEachPaper_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("A5") << QPageSize::A5;
        QTest::newRow("Letter") << QPageSize::Letter;
    }
    // The bill is painted straight into a PDF writer over an in-memory buffer, with no window,
    // using 8 mm margins on each paper size; checkPdf then demands a single page.
    void theBillFitsOnePageOfEachPaper() {
        QFETCH(QPageSize::PageSizeId, paper);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QByteArray pdf;
        {
            // The buffer and writer go out of scope before the bytes are checked.
            QBuffer buffer(&pdf);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QPdfWriter writer(&buffer);
            writer.setPageLayout(QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                                             QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter));
            paintBill(bill.html, writer);
        }
        checkPdf(pdf);
    }

    void theZoomButtonsZoom() {
        ReportWindow* w = openFixtureBill();
        QVERIFY(w);
        // The page is waited for first so the fit modes have a page to measure.
        QTRY_COMPARE(w->preview()->pageCount(), 1);
        w->cmdFitWidth()->click();
        QCOMPARE(w->preview()->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The fit-to-width factor is the reference: one zoom in must go above it and two zoom outs
        // back below it.
        const qreal width = w->preview()->zoomFactor();
        w->cmdZoomIn()->click();
        QCOMPARE(w->preview()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QVERIFY(w->preview()->zoomFactor() > width);
        w->cmdZoomOut()->click();
        w->cmdZoomOut()->click();
        QVERIFY(w->preview()->zoomFactor() < width);
        w->cmdFitPage()->click();
        QCOMPARE(w->preview()->zoomMode(), QPrintPreviewWidget::FitInView);
    }
};

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
