// The export buttons under a report grid, driven as the operator drives
// them, offscreen, on a real shop's data file.
#include "alerts/alerts_window.h"
#include "maintenance/shop_details.h"
#include "reports/general_accounts_window.h"
#include "reports/orders_accounts_window.h"
#include "reports/report_export.h"
#include "shell/grid.h"
#include "shell/inputs.h"

#include "support/pdf_text.h"
#include "support/report_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kestrano;
using test::ScriptedDialogs;
using test::ShownDialog;
using test::TestShop;

namespace {

// The four export buttons, always in the order CSV, Excel, PDF, print; the tests check them as one
// group.
QList<QPushButton*> exportButtons(ReportGridWindow& w) {
    return {w.cmdCsv(), w.cmdExcel(), w.cmdPdf(), w.cmdPrint()};
}

// The grid's rows as CSV lines, in the order shown: the shown columns' texts.
QStringList gridLines(const Grid& g) {
    // Row 0 holds the captions, so data rows run from 1 to rowCount. text() counts columns from 1,
    // while isColumnHidden counts from 0, hence c - 1. A field that holds a comma or a quote is
    // quoted with its quotes doubled, so Ravi, Hubli becomes "Ravi, Hubli".
    QStringList lines;
    for (int r = 1; r <= g.rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c <= g.columnCount(); ++c) {
            if (g.isColumnHidden(c - 1)) continue;
            QString text = g.text(c, r);
            if (text.contains(u',') || text.contains(u'"'))
                text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            fields << text;
        }
        lines << fields.join(u',');
    }
    return lines;
}

// Returns an empty list when the file cannot be opened. The empty piece after the final newline is
// dropped, so the line count equals the number of rows written.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Drives the real report windows against a new fixture shop for each test. Dialog answers are
// queued in m_dialogs before each click, and cleanup fails if any queued answer was never used.
class TestReportExportButtons : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Holds the answers queued for the next dialogs and, in shown, a record of each dialog that
    // appeared.
    ScriptedDialogs m_dialogs;
    // One output folder shared by all tests, so each test writes under names of its own.
    QTemporaryDir m_out;

    Context& ctx() { return m_shop->context(); }

    // Builds the window on the shop's context and the scripted dialogs, then shows it. The result
    // of the wait is ignored, so a window that never becomes active does not fail the test at this
    // point.
    template <typename W>
    std::unique_ptr<W> open() {
        auto w = std::make_unique<W>(ctx(), m_dialogs);
        w->show();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        return w;
    }
    // cellRect(col, 0) is the header cell of that column; the click lands at its centre on the
    // header's viewport, as a mouse would.
    static void clickHeader(Grid* g, int col) {
        const QRect at = g->cellRect(col, 0);
        QVERIFY(at.isValid());
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, at.center());
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // The shop is created first because ctx() reads it. Messages go to the scripted dialogs, the
    // current user is set to 1 as an admin, and the fixture year is filled last.
    void init() {
        m_shop = std::make_unique<TestShop>();
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        m_dialogs.clear();
        test::fillReportFixture(*m_shop);
    }
    // The shop is reset here so that the next init starts on a new one.
    void cleanup() {
        QVERIFY2(m_dialogs.allAnswered(), "a scripted answer was not used");
        m_shop.reset();
    }

    // The CSV holds the grid's rows, in the order the operator sorted them.
    void csvHoldsTheGridsRows_data() {
        // The number of clicks on the Earnings header: 0 keeps the report's order, 1 sorts, and 2
        // sorts the other way.
        QTest::addColumn<int>("sortClicks");
        QTest::newRow("report order") << 0;
        QTest::newRow("sorted by earnings") << 1;
        QTest::newRow("sorted back the other way") << 2;
    }
    // The Earnings column is found by its caption in row 0, not by a fixed position.
    void csvHoldsTheGridsRows() {
        QFETCH(int, sortClicks);
        auto w = open<OrdersAccountsWindow>();
        Grid* g = w->sprAccounts();
        QVERIFY(g->rowCount() >= 3);
        int earnings = 0;
        for (int c = 1; c <= g->columnCount(); ++c) {
            if (g->text(c, 0) == QStringLiteral("Earnings")) earnings = c;
        }
        QVERIFY(earnings > 0);
        const QStringList before = gridLines(*g);
        for (int i = 0; i < sortClicks; ++i) clickHeader(g, earnings);
        // Both one and two clicks must give an order different from the report's own, which proves
        // the sort took effect.
        if (sortClicks > 0) QVERIFY(gridLines(*g) != before);

        for (QPushButton* b : exportButtons(*w)) QVERIFY(b->isEnabled());
        const QString file = m_out.filePath(QStringLiteral("orders%1").arg(sortClicks));
        m_dialogs.file(file);
        QTest::mouseClick(w->cmdCsv(), Qt::LeftButton);
        QCOMPARE(m_dialogs.shown.size(), 1);
        const ShownDialog& asked = m_dialogs.shown.first();
        QCOMPARE(asked.kind, ShownDialog::SaveFile);
        QCOMPARE(asked.proposedName, QStringLiteral("Report Orders Accounts.csv"));
        QCOMPARE(asked.filter, QStringLiteral("CSV Files (*.csv)"));

        const QStringList lines = fileLines(file + QStringLiteral(".csv"));
        QCOMPARE(lines.mid(1), gridLines(*g));
        QVERIFY(lines.value(0).contains(QStringLiteral("Earnings")));
    }

    // An existing file is replaced only when the operator says so; a file
    // that cannot be written is reported.
    void anExistingFileIsAskedAboutAndAFailureShown() {
        // The file already exists. With the answer no, it must still hold "old"; with yes, it must
        // hold the grid's rows.
        auto w = open<OrdersAccountsWindow>();
        const QString file = m_out.filePath(QStringLiteral("kept.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\n");
        }
        // The file dialog is answered with the existing file, and the question that follows with
        // no.
        m_dialogs.file(file).no();
        QTest::mouseClick(w->cmdCsv(), Qt::LeftButton);
        QCOMPARE(fileLines(file), QStringList{QStringLiteral("old")});
        m_dialogs.file(file).yes();
        QTest::mouseClick(w->cmdCsv(), Qt::LeftButton);
        QCOMPARE(fileLines(file).mid(1), gridLines(*w->sprAccounts()));

        const QString missing = m_out.filePath(QStringLiteral("no/such/folder/x.pdf"));
        // The path lies under folders that do not exist. The last dialog shown must name the file,
        // and nothing may be created.
        m_dialogs.file(missing).failure();
        QTest::mouseClick(w->cmdPdf(), Qt::LeftButton);
        QVERIFY(m_dialogs.shown.last().text.contains(QStringLiteral("x.pdf")));
        QVERIFY(!QFile::exists(missing));

        // Cancelling the file dialog writes nothing and says nothing.
        m_dialogs.cancelFile();
        // Nothing is checked after this click; cleanup's allAnswered check proves that the cancel
        // answer was used.
        QTest::mouseClick(w->cmdExcel(), Qt::LeftButton);
    }

    // The PDF begins with the title block kestrano-admin writes for the same
    // report: the shop, the report, and the filters on screen.
    void pdfCarriesTheTitleBlock() {
        // The shop's name is written before the window opens, so the title block can show it.
        ShopDetails shop = defaultShopDetails();
        shop.name = QStringLiteral("Lakshmi Rentals");
        writeShopDetails(ctx().generalDb(), 1, shop, 1);
        auto w = open<OrdersAccountsWindow>();
        w->txtOrderNo_From()->setFocus();
        // Only a lower bound is typed, so the details line reads "Order No.: from 2" where the
        // admin process, given both bounds, writes "2 to 6".
        QTest::keyClicks(w->txtOrderNo_From(), QStringLiteral("2"));
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        const QString file = m_out.filePath(QStringLiteral("orders.pdf"));
        m_dialogs.file(file);
        QTest::mouseClick(w->cmdPdf(), Qt::LeftButton);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList texts = test::pdfTexts(f.readAll());
        QCOMPARE(texts.mid(0, 3),
                 (QStringList{QStringLiteral("Lakshmi Rentals"), QStringLiteral("Orders Accounts"),
                              QStringLiteral("Year: 2024-25   \u00B7   Order No.: from 2   "
                                             "\u00B7   Type: Both   \u00B7   Paymode: All")}));
        QVERIFY(texts.value(3).startsWith(QStringLiteral("Printed on ")));
    }

    // Nothing to export: the buttons are off, and come back with the rows.
    void buttonsAreDisabledOnAnEmptyGrid() {
        auto w = open<OrdersAccountsWindow>();
        Grid* g = w->sprAccounts();
        QVERIFY(g->rowCount() > 0);
        // A filter change empties the grid.
        w->txtOrderNo_From()->setFocus();
        // Typing alone empties the grid, before Show is pressed, and all four buttons turn off.
        QTest::keyClicks(w->txtOrderNo_From(), QStringLiteral("9999"));
        QCOMPARE(g->rowCount(), 0);
        for (QPushButton* b : exportButtons(*w)) QVERIFY(!b->isEnabled());
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        QCOMPARE(g->rowCount(), 0);
        for (QPushButton* b : exportButtons(*w)) QVERIFY(!b->isEnabled());
        // Selecting all first makes "1" replace "9999" rather than be appended to it.
        w->txtOrderNo_From()->selectAll();
        QTest::keyClicks(w->txtOrderNo_From(), QStringLiteral("1"));
        QTest::mouseClick(w->cmdShow(), Qt::LeftButton);
        QVERIFY(g->rowCount() > 0);
        for (QPushButton* b : exportButtons(*w)) QVERIFY(b->isEnabled());
    }

    // The print preview opens on the report's pages.
    void printOpensThePreview() {
        auto w = open<OrdersAccountsWindow>();
        bool seen = false;
        // The timer is queued before the click. The preview is modal, so its own event loop runs
        // the timer, which finds the preview as the active modal widget and rejects it so that the
        // click returns. If no preview opens, the timer has not run by the QVERIFY below, and seen
        // stays false.
        QTimer::singleShot(0, this, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            seen = preview != nullptr;
            if (preview) preview->reject();
        });
        QTest::mouseClick(w->cmdPrint(), Qt::LeftButton);
        QVERIFY(seen);
    }

    // Every report window keeps its buttons within a 1366 x 768 screen and
    // within the window itself.
    void buttonsFitEveryWindow() {
        // The frame must be at most 1366 wide and at most 700 high. Each button must be visible,
        // lie wholly inside the window in the window's coordinates, and be at least as wide as its
        // size hint.
        const auto check = [](ReportGridWindow& w) {
            const QSize size = w.frameGeometry().size();
            QVERIFY2(size.width() <= 1366 && size.height() <= 700, qPrintable(w.windowTitle()));
            for (QPushButton* b : exportButtons(w)) {
                QVERIFY(b->isVisible());
                const QRect at(b->mapTo(&w, QPoint(0, 0)), b->size());
                QVERIFY2(w.rect().contains(at), qPrintable(w.windowTitle()));
                QVERIFY(b->width() >= b->sizeHint().width());
            }
        };
        // Each window is a temporary that is destroyed once its check returns.
        check(*open<OrdersAccountsWindow>());
        check(*open<GeneralAccountsWindow>());
        check(*open<AlertsWindow>());
    }
};

// QTEST_MAIN creates a full widget application, which the windows need.
QTEST_MAIN(TestReportExportButtons)
#include "tst_report_export_buttons.moc"
