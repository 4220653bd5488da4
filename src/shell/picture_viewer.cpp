#include "shell/picture_viewer.h"

#include <QKeyEvent>
#include <QPainter>

namespace kestrano {

PictureViewer* PictureViewer::open(const QString& path, QWidget* parent) {
    const QPixmap picture(path);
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

void PictureViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_picture);
}

void PictureViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureViewer::mousePressEvent(QMouseEvent*) {
    close();
}

}  // namespace kestrano
