#pragma once

#include "masters/photo_store.h"

#include <QWidget>

class QToolButton;

namespace kestrano {

struct Context;
class Dialogs;

// One picture place of a window: the picture stretched to the box, and the
// Browse, Clear and Zoom buttons.
class PhotoBox : public QWidget {
    Q_OBJECT
  public:
    PhotoBox(Context& ctx, Dialogs& dialogs, const QString& caption, QWidget* parent = nullptr);

    const PhotoSlot& slot() const { return m_slot; }
    void reset();
    void loadStored(bool flag, const QString& path);

    // The picture as shown; a null pixmap for none.
    QPixmap shownPicture() const;
    // Browse and Clear work while the owner edits; Zoom always.
    void setEditable(bool editable);
    // A double-click on the picture enlarges it as Zoom does; the picture
    // carries the tool tip that says so.
    void setDoubleClickEnlarges(const QString& toolTip);
    // The picture's least size; a header with little room asks for less.
    void setPictureMinimumSize(const QSize& size);
    QWidget* pictureArea() const { return m_picture; }
    QToolButton* browseButton() const { return m_browse; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* zoomButton() const { return m_zoom; }

    void BrowsePhoto();
    void ClearPhoto();
    void ViewPhoto();

  private:
    void showSlot();

    Context& m_ctx;
    Dialogs& m_dialogs;
    PhotoSlot m_slot;
    QWidget* m_picture;
    QToolButton* m_browse;
    QToolButton* m_clear;
    QToolButton* m_zoom;
};

}  // namespace kestrano
