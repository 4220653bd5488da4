#pragma once

#include <QObject>

class QWidget;

namespace kestrano {

// The entry windows' keyboard: Enter moves on like Tab (multi-line boxes keep
// Enter for line breaks, and an enabled default button still takes it), and a
// text or number box selects its whole text when it gets the focus.
class EntryKeys : public QObject {
    Q_OBJECT
  public:
    explicit EntryKeys(QObject* parent = nullptr) : QObject(parent) {}

    // Installs the filter on every input below root (call after building it).
    void install(QWidget* root);
    // Moves the focus on from w, as Tab would.
    static void moveOn(QWidget* w);
    // An input whose Enter does something else (a search box runs its search):
    // it keeps select-on-entry but Enter is left to it.
    static void keepEnter(QWidget* w);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kestrano
