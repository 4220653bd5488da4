/*
 * Declares the modal About dialog, which is built entirely in its constructor.
 */
#pragma once

#include <QDialog>

namespace kestrano {

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

}  // namespace kestrano
