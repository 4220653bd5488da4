/*
 * Shows one picture slot with its Browse, Clear and Zoom buttons. The slot's state lives in a
 * PhotoSlot and the drawing in a private PictureArea. Every change goes to the slot first (reset,
 * loadStored, choose, clearPicture, pictureFailed) and then through showSlot, which loads the
 * slot's shown file into the area, so what is drawn always follows the slot. A file that will not
 * load as a pixmap is marked failed, so the slot stops claiming a picture. Zoom, and a
 * double-click once it is enabled, open the shown file in the picture viewer.
 */
#include "masters/photo_box.h"

#include "core/dialogs.h"
#include "shell/picture_viewer.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <functional>

namespace kestrano {

namespace {

// The number and text an unreadable picture is reported with.
constexpr int kInvalidPicture = 481;

// The picture stretched to the box, drawn in full colour even while the
// owner's details are locked.
class PictureArea : public QFrame {
  public:
    explicit PictureArea(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::Box); }
    void setPicture(const QPixmap& picture) {
        m_picture = picture;
        update();
    }
    const QPixmap& picture() const { return m_picture; }
    // Set by PhotoBox::setDoubleClickEnlarges; while it is empty, double-clicks get the frame's
    // usual handling.
    std::function<void()> doubleClicked;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Only a left double-click runs the callback; other buttons fall through to QFrame.
        if (doubleClicked && event->button() == Qt::LeftButton) {
            doubleClicked();
            return;
        }
        QFrame::mouseDoubleClickEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        // With no picture only the frame is drawn, so an empty slot shows an empty box.
        if (m_picture.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fitted whole, never distorted, however the box is sized.
        const QSize fitted = m_picture.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
        // For example, a 400x300 picture in a 180x240 content area scales to 180x135 and is
        // centred, leaving about 52 pixels above and below.
        QRect target(QPoint(), fitted);
        target.moveCenter(contentsRect().center());
        p.drawPixmap(target, m_picture);
    }

  private:
    QPixmap m_picture;
};

}  // namespace

PhotoBox::PhotoBox(Context& ctx, Dialogs& dialogs, const QString& caption, QWidget* parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_dialogs(dialogs),
      m_picture(new PictureArea(this)),
      m_browse(new QToolButton(this)),
      m_clear(new QToolButton(this)),
      m_zoom(new QToolButton(this)) {
    // The layout puts the caption across the three columns, the stretching picture below it, and
    // the three buttons side by side under the picture.
    auto* title = new QLabel(caption, this);
    // The object names let findChild and style sheets reach the parts by name.
    m_picture->setObjectName(QStringLiteral("imgPhoto"));
    m_picture->setMinimumSize(180, 240);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Browse"));
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    m_clear->setText(QStringLiteral("X"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_zoom->setText(QStringLiteral("Zoom"));
    m_zoom->setToolTip(QStringLiteral("Zoom the Picture"));
    m_zoom->setObjectName(QStringLiteral("cmdZoom"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(m_picture, 1, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->addWidget(m_browse, 2, 0);
    grid->addWidget(m_clear, 2, 1);
    grid->addWidget(m_zoom, 2, 2);
    // Each button goes straight to its public action, so code can also call those actions
    // directly.
    connect(m_browse, &QToolButton::clicked, this, &PhotoBox::BrowsePhoto);
    connect(m_clear, &QToolButton::clicked, this, &PhotoBox::ClearPhoto);
    connect(m_zoom, &QToolButton::clicked, this, &PhotoBox::ViewPhoto);
}

void PhotoBox::showSlot() {
    const QString file = m_slot.shownFile();
    // m_picture is always created as a PictureArea in the constructor, and the casts here rely on
    // that; an empty shown file clears the drawn picture.
    static_cast<PictureArea*>(m_picture)->setPicture(file.isEmpty() ? QPixmap() : QPixmap(file));
}

QPixmap PhotoBox::shownPicture() const {
    return static_cast<PictureArea*>(m_picture)->picture();
}

void PhotoBox::setEditable(bool editable) {
    // Zoom is left alone, so a locked window can still enlarge its picture.
    m_browse->setEnabled(editable);
    m_clear->setEnabled(editable);
}

void PhotoBox::setDoubleClickEnlarges(const QString& toolTip) {
    m_picture->setToolTip(toolTip);
    // The lambda captures this; the area is a child of the box and is destroyed with it.
    static_cast<PictureArea*>(m_picture)->doubleClicked = [this] { ViewPhoto(); };
}

void PhotoBox::setPictureMinimumSize(const QSize& size) {
    m_picture->setMinimumSize(size);
}

void PhotoBox::reset() {
    m_slot.reset();
    showSlot();
}

void PhotoBox::loadStored(bool flag, const QString& path) {
    m_slot.loadStored(flag, path);
    // A stored file that exists but is not a readable picture is treated as no picture, so it is
    // neither shown nor zoomed.
    if (m_slot.hasPicture && QPixmap(path).isNull()) m_slot.pictureFailed();
    showSlot();
}

void PhotoBox::BrowsePhoto() {
    const QString file = m_dialogs.openFile(kBrowseTitle, browseFolder(m_ctx), kBrowseFilter);
    // An empty name means the dialog was cancelled, and the slot stays as it was.
    if (file.isEmpty()) return;
    m_slot.choose(file);
    // The chosen file stays recorded even when it fails; pictureFailed only drops hasPicture, so
    // nothing is shown.
    if (QPixmap(m_slot.chosenFile).isNull()) {
        m_slot.pictureFailed();
        m_dialogs.fail(pictureErrorText(kInvalidPicture, QStringLiteral("Invalid picture")));
    }
    showSlot();
}

void PhotoBox::ClearPhoto() {
    m_slot.clearPicture();
    showSlot();
}

void PhotoBox::ViewPhoto() {
    const QString file = m_slot.shownFile();
    // With no picture shown, Zoom does nothing.
    if (!file.isEmpty()) PictureViewer::open(file, window());
}

}  // namespace kestrano
