#pragma once

#include <QMainWindow>

class QMdiArea;

namespace kestrano {

struct Context;

// The multiple-document frame every window of the program opens in.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(Context& ctx, QWidget* parent = nullptr);

    // Finishes the start-up: schema updates, computer name, general settings,
    // caption. Runs once, before the window is shown.
    void load();

    QMdiArea* mdiArea() const { return m_mdi; }

  private:
    Context& m_ctx;
    QMdiArea* m_mdi;
};

}  // namespace kestrano
