#include "shell/keyboard.h"

#include "shell/inputs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace kestrano {

namespace {

const char* const kKeepEnter = "kestranoKeepEnter";

bool isInput(QObject* o) {
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o) ||
           qobject_cast<QCheckBox*>(o) || qobject_cast<QAbstractSpinBox*>(o);
}

// Push and tool buttons; a check box is an input that Enter moves on from.
bool isButton(QObject* o) {
    return qobject_cast<QPushButton*>(o) || qobject_cast<QToolButton*>(o);
}

// An enabled default button of the window takes Enter, as a dialog's does.
bool defaultButtonTakesEnter(QWidget* w) {
    const auto buttons = w->window()->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->isDefault() && b->isEnabled() && b->isVisible()) return true;
    }
    return false;
}

}  // namespace

void EntryKeys::install(QWidget* root) {
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // A combo's own line edit is reached through the combo.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (isInput(w) || isButton(w) || qobject_cast<QPlainTextEdit*>(w))
            w->installEventFilter(this);
    }
}

bool EntryKeys::movedIn(const QFocusEvent* event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

bool EntryKeys::isCommandLetter(const QKeyEvent* event) {
    return (event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() &&
           event->text().at(0).isPrint();
}

void EntryKeys::keepEnter(QWidget* w) {
    w->setProperty(kKeepEnter, true);
}

void EntryKeys::moveOn(QWidget* w) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
}

bool EntryKeys::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCommandLetter(key)) return true;
        // A box of lines keeps Enter for its line breaks.
        if (qobject_cast<QPlainTextEdit*>(w)) return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && isButton(w)) {
            if (button->isEnabled()) button->click();
            return true;
        }
        // A date is judged before the focus moves on; text that is no date
        // keeps the focus (the field has said why).
        if (auto* picker = qobject_cast<DatePicker*>(w); picker && !picker->commitTyped()) {
            return true;
        }
        if (w->property(kKeepEnter).toBool()) return false;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view()->isVisible()) {
            return false;  // Enter picks from the open list
        }
        if (qobject_cast<QDialog*>(w->window()) && defaultButtonTakesEnter(w)) return false;
        moveOn(w);
        return true;
    }
    if (event->type() == QEvent::FocusIn && movedIn(static_cast<QFocusEvent*>(event))) {
        // A box of lines too: what is typed replaces what it holds.
        if (auto* lines = qobject_cast<QPlainTextEdit*>(w)) lines->selectAll();
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) {
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
                QTimer::singleShot(0, spin, [spin] { spin->selectAll(); });
            } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) {
                edit = combo->lineEdit();
            }
        }
        // After the click that gave the focus has placed the cursor.
        if (edit) QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return false;
}

}  // namespace kestrano
