/*
 * Shows one item's month calendar in a tool window of its own, and wires F9 in another window to
 * open it. The constructor reads the item's cleaning days, builds the view with them, adds a
 * legend of the five shades plus a line of key help, and gives the view the focus. event() claims
 * Escape before any ancestor's shortcut can take it, and keyPressEvent then closes the window,
 * which deletes itself on close. addItemCalendarKey closes a calendar already open under the
 * window before opening a new one from today.
 */
#include "rental/item_calendar_window.h"

#include "core/context.h"
#include "rental/cleaning_days.h"
#include "rental/item_calendar_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrano {

ItemCalendarWindow::ItemCalendarWindow(Context& ctx, qint64 itemId, const QString& caption,
                                       const QDate& shown, const QString& hint, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      m_view(new ItemCalendarView(ctx, itemId, loadItemCleaningDays(ctx, itemId), shown, this)) {
    setObjectName(QStringLiteral("frmItemCalendar"));
    // close() therefore also destroys the window and its view, so each F9 builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Item Calendar - ") + caption);

    auto* legend = new QHBoxLayout;
    // The legend follows this order, and each shade comes from the view's own colorOf, so legend
    // and calendar cannot disagree.
    for (CalendarState state : {CalendarState::Free, CalendarState::Ordered, CalendarState::Out,
                                CalendarState::DueBack, CalendarState::Cleaning}) {
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(14, 14);
        // Without auto-fill the label would not paint the Window colour set below, and every
        // swatch would show the window's background.
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, ItemCalendarView::colorOf(state));
        swatch->setPalette(pal);
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(ItemCalendarView::captionOf(state), this));
        legend->addSpacing(8);
    }
    legend->addStretch();

    auto* keys =
        new QLabel(QStringLiteral("Arrows: day   PageUp/PageDown: month   Home: today"), this);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the month view all spare height, so the legend and help lines keep
    // their natural size.
    layout->addWidget(m_view, 1);
    layout->addLayout(legend);
    layout->addWidget(keys);
    if (!hint.isEmpty()) layout->addWidget(new QLabel(hint, this));

    // The view needs the focus at once so that arrows, PageUp/PageDown and Enter reach it without
    // a click.
    m_view->setFocus(Qt::OtherFocusReason);
}

// The calendar is a child of the window that opened it: that window's Esc
// shortcut (its Close button) must not take the key from it.
bool ItemCalendarWindow::event(QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver Escape as an ordinary key press here instead of
    // firing the opener's Esc shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ItemCalendarWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window; Escape with any modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void addItemCalendarKey(Context& ctx, QWidget* window, std::function<qint64()> itemId,
                        std::function<QString()> caption) {
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), window);
    // With this context F9 works only while the focus is inside `window` or one of its children.
    f9->setContext(Qt::WidgetWithChildrenShortcut);
    // ctx is captured by reference and must outlive `window`; itemId and caption are copied and
    // called anew at each press.
    QObject::connect(f9, &QShortcut::activated, window, [&ctx, window, itemId, caption] {
        const qint64 id = itemId();
        if (id < 1) return;
        // One calendar at a time per window.
        if (auto* open = window->findChild<ItemCalendarWindow*>()) open->close();
        // The calendar is made a child of `window`, which is what lets findChild above find it on
        // the next press.
        auto* calendar = new ItemCalendarWindow(ctx, id, caption(), ctx.clock.today(), {}, window);
        calendar->show();
        calendar->activateWindow();
    });
}

}  // namespace kestrano
