#pragma once

#include <QObject>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace kestrano {

// The entry windows' keyboard: Enter moves on like Tab (multi-line boxes keep
// Enter for line breaks, and an enabled default button still takes it), Enter
// on a focused button presses it, a letter held with Alt types nothing, and a
// text or number box selects its whole text when the operator moves into it
// (not when the focus only comes back from a dialog or another window).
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
    // Whether a focus event is the operator moving into a box, rather than the
    // focus coming back when a dialog, a menu or another window let go.
    static bool movedIn(const QFocusEvent* event);
    // A printable key held with Alt: a button's underlined letter, never
    // text. Such a key carries its letter as text, and a box would take it
    // whenever no button of the window answers the letter.
    static bool isCommandLetter(const QKeyEvent* event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kestrano
