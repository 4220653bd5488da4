/*
 * Gives every working window the same closing and focus behaviour. A window hosted in a
 * QMdiSubWindow closes through that frame. Focus goes to the first tab-reachable child unless the
 * window already holds it. On a close that canClose() allows, the frame's position is saved.
 * Subclasses change the behaviour through canClose() and placeFocus().
 */
#include "shell/child_window.h"

#include "core/dialogs.h"
#include "shell/grid.h"
#include "shell/inputs.h"

#include "core/window_positions.h"
#include "shell/keyboard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

namespace kestrano {

ChildWindow::ChildWindow(Context& ctx, Dialogs& dialogs, const QString& windowName, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_dialogs(dialogs) {
    setObjectName(windowName);
}

QMdiSubWindow* ChildWindow::subWindow() const {
    // This is null when the window is not hosted in an MDI frame.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildWindow::closeWindow() {
    // Closing the frame removes it together with this widget; a window with no frame closes
    // itself.
    if (QMdiSubWindow* sub = subWindow()) {
        sub->close();
    } else {
        close();
    }
}

void ChildWindow::takeFocus() {
    const QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) return;
    placeFocus();
}

void ChildWindow::placeFocus() {
    QWidget* w = nextInFocusChain();
    // The walk goes once around the focus chain and stops when it comes back to this window. A
    // window with no focusable child therefore gets the focus itself.
    while (w && w != this) {
        if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
    setFocus(Qt::OtherFocusReason);
}

void ChildWindow::installEntryKeys() {
    // The filter object is created on the first call and reused by later calls.
    if (!m_keys) m_keys = new EntryKeys(this);
    m_keys->install(this);
    // Typed dates that are no date are refused where they are typed.
    auto tell = [this](const QString& message) { m_dialogs.fail(message); };
    for (DatePicker* picker : findChildren<DatePicker*>()) {
        connect(picker, &DatePicker::refused, this, tell);
    }
    for (Grid* grid : findChildren<Grid*>()) {
        connect(grid, &Grid::inputRefused, this, tell);
    }
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (!canClose()) {
        event->ignore();
        return;
    }
    // The position is saved only after canClose() has allowed the close, and only for a window
    // inside an MDI frame.
    if (QMdiSubWindow* sub = subWindow()) SaveWindowPosition(windowTitle(), sub->pos());
    event->accept();
}

}  // namespace kestrano
