#pragma once

#include <QWidget>

class QCheckBox;
class QTimer;

namespace kestrano {

// Shown for a few seconds at start; goes on after 5 seconds, on a double-click
// or on Enter, telling whether the main window shows its background picture.
class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);

    QCheckBox* chkShowBackPic() const { return m_check; }
    QTimer* timer() const { return m_timer; }

  signals:
    void continued(bool showBackgroundPicture);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void goOn();

    QCheckBox* m_check;
    QTimer* m_timer;
    bool m_done = false;
};

}  // namespace kestrano
