/*
 * Runs the two-state entry window. In Viewing the list is usable; in Editing the details are,
 * New/Save saves and Edit/Cancel cancels. Each button handler calls the subclass hooks in a fixed
 * order: clear, switch state, set the new-entry flag, start hook, then focus. Save and delete run
 * only after their checks and the operator's questions pass.
 */
#include "shell/entry_window.h"

#include "core/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

namespace kestrano {

EntryWindow::EntryWindow(Context& ctx, Dialogs& dialogs, const QString& windowName, QWidget* parent)
    : ChildWindow(ctx, dialogs, windowName, parent),
      m_newSave(new QPushButton(kNewCaption, this)),
      m_editCancel(new QPushButton(kEditCaption, this)),
      m_delete(new QPushButton(QStringLiteral("&Delete"), this)),
      m_close(new QPushButton(kCloseCaption, this)),
      m_buttons(new QHBoxLayout) {
    m_newSave->setObjectName(QStringLiteral("cmdNewSave"));
    m_editCancel->setObjectName(QStringLiteral("cmdEditCancel"));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {m_newSave, m_editCancel, m_delete, m_close}) {
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
    }
    connect(m_newSave, &QPushButton::clicked, this, &EntryWindow::onNewSave);
    connect(m_editCancel, &QPushButton::clicked, this, &EntryWindow::onEditCancel);
    connect(m_delete, &QPushButton::clicked, this, &EntryWindow::onDelete);
    connect(m_close, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Close is the window's cancel button.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut fires only while focus is inside this window, so other windows keep their own
    // Escape.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        // SetEditingState() disables Close, so Escape does nothing while an entry is being edited.
        if (m_close->isEnabled()) m_close->click();
    });
}

void EntryWindow::SetViewingState() {
    m_state = State::Viewing;
    setListEnabled(true);
    setDetailsEnabled(false);
    m_newSave->setText(kNewCaption);
    m_newSave->setEnabled(true);
    m_editCancel->setText(kEditCaption);
    m_editCancel->setEnabled(false);
    m_delete->setEnabled(false);
    m_close->setEnabled(true);
}

void EntryWindow::SetEditingState() {
    m_state = State::Editing;
    setListEnabled(false);
    setDetailsEnabled(true);
    m_newSave->setText(kSaveCaption);
    m_newSave->setEnabled(true);
    m_editCancel->setText(kCancelCaption);
    m_editCancel->setEnabled(true);
    m_delete->setEnabled(false);
    // With Close disabled, an edit can only be left through Save or Cancel.
    m_close->setEnabled(false);
}

void EntryWindow::entryShown(bool canEdit, bool canDelete) {
    m_editCancel->setEnabled(canEdit);
    m_delete->setEnabled(canDelete);
}

void EntryWindow::onNewSave() {
    if (!isEditing()) {
        // The entry is cleared first, so startNewEntry() sees empty fields in the editing state
        // and can already read IsNewEntry().
        ClearEntry();
        SetEditingState();
        m_isNewEntry = true;
        startNewEntry();
        focusFirstField();
        return;
    }
    // A CheckResult holding a value means the check refused. The window then stays in its editing
    // state.
    if (const CheckResult failure = ValidateEntry()) {
        showRefusal(*failure);
        return;
    }
    if (!m_dialogs.ask(saveQuestion())) return;
    // A failed save keeps the state, the typed fields and m_isNewEntry, so the operator can
    // correct the entry and save again.
    if (!saveEntry()) return;
    ClearEntry();
    SetViewingState();
    m_isNewEntry = false;
    focusList();
}

void EntryWindow::showRefusal(const CheckFailure& why) {
    // An empty message: the check reported its failure itself.
    if (!why.message.isEmpty()) m_dialogs.fail(why.message);
    // The entry is read again before the focus moves, so focusCheckFailure() works on the
    // refreshed fields.
    if (why.readAgain) readAgain();
    focusCheckFailure(why);
}

void EntryWindow::onEditCancel() {
    if (!isEditing()) {
        SetEditingState();
        m_isNewEntry = false;
        startEditEntry();
        focusFirstField();
        return;
    }
    ClearEntry();
    SetViewingState();
    m_isNewEntry = false;
    focusList();
}

void EntryWindow::onDelete() {
    if (const CheckResult refusal = deleteRefusal()) {
        if (!refusal->message.isEmpty()) m_dialogs.fail(refusal->message);
        return;
    }
    // Two confirmations are asked for, and a no to either ends the delete with nothing changed.
    if (!m_dialogs.ask(deleteQuestion(), true)) return;
    if (!m_dialogs.ask(kAreYouSure, true)) return;
    if (!deleteEntry()) return;
    ClearEntry();
    SetViewingState();
    focusList();
}

void EntryWindow::placeFocus() {
    if (isEditing()) {
        focusFirstField();
    } else {
        focusList();
    }
}

bool EntryWindow::canClose() {
    if (!isEditing()) return true;
    m_dialogs.fail(unloadGuardMessage());
    afterUnloadRefused();
    return false;
}

}  // namespace kestrano
