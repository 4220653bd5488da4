/*
 * Shows a frameless start-up card centred on the primary screen, with a "Show Background Picture"
 * check box, and hands over to the program through continued(show). goOn() runs from a five-second
 * single-shot timer, a double-click, or Enter/Return on the window or on the focused check box.
 * m_done lets only the first of these emit, and then the window closes.
 */
#include "shell/splash_window.h"

#include "core/window_positions.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace kestrano {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_check(new QCheckBox(QStringLiteral("Show Background Picture"), this)),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(twipsToPixels(8970), twipsToPixels(3675));
    m_check->setObjectName(QStringLiteral("chkShowBackPic"));
    m_check->setChecked(true);
    m_check->move(16, height() - 36);
    m_check->setStyleSheet(QStringLiteral("color: white;"));
    // The filter lets Enter on the focused check box continue the start-up, while other keys pass
    // on to the check box as usual.
    m_check->installEventFilter(this);
    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::goOn);
    m_timer->start();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void SplashWindow::goOn() {
    if (m_done) return;
    m_done = true;
    // Stopping the timer here means that an early Enter or double-click is not followed by a
    // timeout.
    m_timer->stop();
    const bool show = m_check->isChecked();
    // The main window appears before the splash goes, so the program never
    // has no window at all.
    emit continued(show);
    close();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(92, 20, 48));
    g.setColorAt(1, QColor(28, 12, 40));
    p.fillRect(rect(), g);
    p.setPen(QColor(212, 160, 23));
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    // Cutting 60 pixels off the bottom puts the title 30 pixels above centre, and cutting 50 off
    // the top below puts the subtitle 25 pixels under it.
    p.drawText(rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, QStringLiteral("KESTRANO"));
    QFont sub = font();
    sub.setPointSize(11);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(0, 50, 0, 0), Qt::AlignCenter,
               QStringLiteral("Dress and jewellery rental"));
}

void SplashWindow::mouseDoubleClickEvent(QMouseEvent*) {
    goOn();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        goOn();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_check && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goOn();
            // The event is consumed, so the check box itself never gets this Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrano
