#pragma once

#include <QPixmap>
#include <QWidget>

namespace kestrano {

// A picture shown full screen inside the program; Esc, Enter or a click
// closes it. No outside program is started.
class PictureViewer : public QWidget {
    Q_OBJECT
  public:
    // Opens a viewer on the file without waiting; nothing when it is no picture.
    static PictureViewer* open(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    PictureViewer(const QString& path, const QPixmap& picture, QWidget* parent);
    QString m_path;
    QPixmap m_picture;
};

}  // namespace kestrano
