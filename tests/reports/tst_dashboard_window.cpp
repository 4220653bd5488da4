// The dashboard window in the real main window, offscreen, on the hand-made
// fixture year: who may open it, and saving its charts from the keyboard.
#include "app/window_registry.h"
#include "core/settings.h"
#include "reports/dashboard_window.h"
#include "shell/main_window.h"

#include "support/pdf_text.h"
#include "support/report_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

class TestDashboardWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Each test queues its expected answers here before the action that asks for them. Cleanup
    // fails the test, listing the texts shown, if any queued answer went unused.
    ScriptedDialogs m_dialogs;
    // Stays null until frame builds it; cleanup closes the window and resets this.
    std::unique_ptr<MainWindow> m_main;

    Context& ctx() { return m_shop->context(); }

    // Sets the user fields on the shared context first, then builds, registers windows, loads and
    // shows. User 1 stands for the administrator and user 2 for staff. Each call replaces any
    // earlier m_main.
    MainWindow& frame(bool admin) {
        ctx().reporter = &m_dialogs;
        ctx().CurrentUserID = admin ? 1 : 2;
        ctx().CurrentUserIsAdmin = admin;
        ctx().CurrentUserName = admin ? QStringLiteral("ADMIN") : QStringLiteral("Staff");
        m_main = std::make_unique<MainWindow>(ctx(), m_dialogs);
        registerWindows(*m_main, ctx(), m_dialogs);
        m_main->resize(1366, 740);
        m_main->load();
        m_main->showUser();
        m_main->show();
        // The wait's result is ignored. If the window never becomes active, the key presses that
        // follow fail the later focus and window checks instead.
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        return *m_main;
    }

    // Finds the action by object name inside the Reports tool button's menu. Returns nullptr when
    // that button has no menu or no such action.
    QAction* menuEntry() {
        QMenu* reports = m_main->toolButton(QStringLiteral("Reports"))->menu();
        return reports ? reports->findChild<QAction*>(kDashboardCaption) : nullptr;
    }

    // Ctrl+5 goes to whatever has focus, or to the main window when nothing has it. The result is
    // null whenever the key was refused, because no window with the dashboard caption is then
    // open.
    DashboardWindow* openByKey() {
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget()
                                                       : m_main.get(),
                           QKeySequence(QStringLiteral("Ctrl+5")));
        return qobject_cast<DashboardWindow*>(m_main->FindOpenWindow(kDashboardCaption));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Tab until the widget has the focus; false when a whole round of the
    // window's widgets passes without it.
    static bool tabTo(QWidget* target) {
        // Each Tab goes to the widget that has the focus at that moment, so every press moves on
        // from where the last one left it.
        for (int i = 0; i < 20 && focused() != target; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
        return focused() == target;
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        m_shop = std::make_unique<TestShop>();
        test::fillReportFixture(*m_shop);
    }
    // Dropping the stored WinPosition keeps a position saved by an earlier test from moving the
    // next window.
    void init() {
        m_dialogs.clear();
        appSettings()->remove(QStringLiteral("WinPosition"));
    }
    void cleanup() {
        // Unused answers are checked before any window closes. Then the subwindows are closed,
        // IsAutoBackup is cleared before closeFromCode, and the frame is destroyed.
        QVERIFY2(m_dialogs.allAnswered(), qPrintable(m_dialogs.texts().join(u'\n')));
        if (m_main) {
            m_main->mdiArea()->closeAllSubWindows();
            ctx().IsAutoBackup = false;
            m_main->closeFromCode();
            m_main.reset();
        }
    }
    void cleanupTestCase() { m_shop.reset(); }

    // An administrator opens it from its key and the Reports menu has it;
    // the months chart shows the year's months, April first, a bar set per type.
    void opensForAnAdministrator() {
        frame(true);
        QVERIFY(menuEntry() && menuEntry()->isVisible());
        DashboardWindow* w = openByKey();
        QVERIFY(w);
        // No dialog was shown, so opening was not refused.
        QCOMPARE(m_dialogs.shown.size(), 0);
        QChart* chart = w->chartView(DashboardWindow::MonthsPage)->chart();
        // The months chart has one horizontal category axis with twelve months, April to March, so
        // June sits at index 2 (Apr 0, May 1, Jun 2).
        const auto axes = chart->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        const QStringList months = static_cast<QBarCategoryAxis*>(axes.first())->categories();
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.first(), QStringLiteral("Apr"));
        QCOMPARE(months.last(), QStringLiteral("Mar"));
        auto* series = qobject_cast<QStackedBarSeries*>(chart->series().first());
        QVERIFY(series);
        QStringList sets;
        for (QBarSet* s : series->barSets()) sets << s->label();
        QCOMPARE(sets.join(u','), QStringLiteral("Dress,Jewellery"));
        // 4600 is the same figure as the June Dress Sub Total earnings in the general accounts
        // test.
        QCOMPARE(series->barSets().at(0)->at(2), 4600.0);  // June's dress earnings

        // Alt+S and a key down split it by paymode: no "Other" here either.
        QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(focused(), w->cboSplit());
        QTest::keyClick(focused(), Qt::Key_Down);
        // The series is read again from the chart after the split changes, not taken from the
        // earlier pointer.
        series = qobject_cast<QStackedBarSeries*>(
            w->chartView(DashboardWindow::MonthsPage)->chart()->series().first());
        sets.clear();
        for (QBarSet* s : series->barSets()) sets << s->label();
        QCOMPARE(sets.join(u','), QStringLiteral("Cash,UPI,Card"));
    }

    // Staff do not see it, and its key and command are refused.
    void refusedToStaff() {
        // For staff the action exists but is hidden, and Ctrl+5 opens nothing. RunCommand must
        // show the queued permission failure, which cleanup then checks was answered.
        frame(false);
        QVERIFY(menuEntry());
        QVERIFY(!menuEntry()->isVisible());
        QVERIFY(!openByKey());
        m_dialogs.failure(QStringLiteral("You don't have permission."));
        m_main->RunCommand(kDashboardCaption);
        QVERIFY(m_main->childWindows().isEmpty());
    }

    // page is both the count of Ctrl+PageDown presses from the first tab and the expected tab
    // index, so the enum values must match the tab order. title is the chart's title with its
    // commas still in.
    void saveByKeyboard_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("months as PNG")
            << int(DashboardWindow::MonthsPage) << QStringLiteral("cmdPng")
            << QStringLiteral("Earnings by month, 2024-25, by item type");
        QTest::newRow("items as PDF") << int(DashboardWindow::ItemsPage)
                                      << QStringLiteral("cmdPdf")
                                      << QStringLiteral("Top 10 earners, 2024-25");
        QTest::newRow("weekdays as PDF")
            << int(DashboardWindow::WeekdaysPage) << QStringLiteral("cmdPdf")
            << QStringLiteral("Orders taken by weekday, 2024-25 (9 orders)");
    }
    // Ctrl+PageDown to the page, Tab to the button, Space: the file names the
    // chart and holds it.
    void saveByKeyboard() {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QString, title);
        frame(true);
        DashboardWindow* w = openByKey();
        QVERIFY(w);
        for (int i = 0; i < page; ++i)
            QTest::keyClick(focused(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w->pages()->currentIndex(), page);
        auto* target = w->findChild<QPushButton*>(button);
        QVERIFY(tabTo(target));

        const bool png = button == QStringLiteral("cmdPng");
        // The path is given without a suffix, and the file is expected under the suffix that
        // belongs to the button.
        const QString path = m_shop->folder() + QStringLiteral("/Reports/chart");  // no suffix typed
        const QString written = path + (png ? QStringLiteral(".png") : QStringLiteral(".pdf"));
        // An old file is removed so that a stale one cannot pass the test.
        QFile::remove(written);
        m_dialogs.file(path);
        QTest::keyClick(target, Qt::Key_Space);
        QCOMPARE(m_dialogs.shown.size(), 1);
        // title.remove changes title itself. For example, "Top 10 earners, 2024-25" is proposed as
        // "Dashboard - Top 10 earners 2024-25.pdf".
        QCOMPARE(m_dialogs.shown.first().proposedName,
                 QStringLiteral("Dashboard - ") + title.remove(u',') +
                     (png ? QStringLiteral(".png") : QStringLiteral(".pdf")));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (png) {
            const QImage image = QImage::fromData(bytes, "PNG");
            // Only the months row saves as PNG, so the months view is used here. The image is
            // saved at twice the view's size.
            QCOMPARE(image.size(), w->chartView(DashboardWindow::MonthsPage)->size() * 2);
            // The bars are in it, in their set's colour.
            const QRgb bar = static_cast<QStackedBarSeries*>(
                                 w->chartView(DashboardWindow::MonthsPage)->chart()->series().first())
                                 ->barSets()
                                 .first()
                                 ->color()
                                 .rgb();
            // Counts the pixels that exactly match the first bar set's colour; more than 100 of
            // them shows the bars were drawn.
            int barPixels = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) barPixels += image.pixel(x, y) == bar;
            }
            QVERIFY(barPixels > 100);
        } else {
            // The PDF is checked by its header, then its extracted text must contain the page's
            // chart title.
            QVERIFY(bytes.startsWith("%PDF"));
            const QString text = test::pdfText(bytes);
            QVERIFY2(text.contains(w->chartView(DashboardWindow::Page(page))->chart()->title()),
                     qPrintable(text));
        }
    }
};

QTEST_MAIN(TestDashboardWindow)
#include "tst_dashboard_window.moc"
