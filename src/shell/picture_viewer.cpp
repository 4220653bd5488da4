/*
 * Shows one picture file full screen, scaled to fit and centred on black, and closes it on Esc,
 * Enter, Return, Space or any mouse press. open() loads the file first and builds a viewer only
 * when the load worked. The widget deletes itself when closed, so the pointer open() returns is
 * good only until then.
 */
#include "shell/picture_viewer.h"

#include <QKeyEvent>
#include <QPainter>

namespace kestrano {

PictureViewer* PictureViewer::open(const QString& path, QWidget* parent) {
    const QPixmap picture(path);
    // An unreadable or missing file gives no window at all, so callers must check for null.
    if (picture.isNull()) return nullptr;
    auto* viewer = new PictureViewer(path, picture, parent);
    viewer->showFullScreen();
    viewer->activateWindow();
    viewer->setFocus();
    return viewer;
}

PictureViewer::PictureViewer(const QString& path, const QPixmap& picture, QWidget* parent)
    : QWidget(parent, Qt::Window), m_path(path), m_picture(picture) {
    setObjectName(QStringLiteral("PictureViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(path);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
bool closesViewer(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Space;
}
}  // namespace

bool PictureViewer::event(QEvent* event) {
    // The owner window's Esc shortcut (its Close button) must not see these keys.
    if (event->type() == QEvent::ShortcutOverride &&
        closesViewer(static_cast<QKeyEvent*>(event)->key())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PictureViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // A 4000x3000 picture on a 1920x1080 screen becomes 1440x1080 (1080/3000 = 0.36), centred with
    // black bars of 240 pixels at left and right.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_picture);
}

void PictureViewer::keyPressEvent(QKeyEvent* event) {
    if (closesViewer(event->key())) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureViewer::mousePressEvent(QMouseEvent*) {
    close();
}

}  // namespace kestrano
