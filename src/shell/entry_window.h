#pragma once

#include "core/check_result.h"
#include "shell/child_window.h"

class QPushButton;
class QHBoxLayout;

namespace kestrano {

// The pattern every entry window follows: a list beside a details area, the
// New/Save, Edit/Cancel, Delete and Close buttons whose captions follow the
// window's state, the save and delete questions, and the unload guard.
class EntryWindow : public ChildWindow {
    Q_OBJECT
  public:
    EntryWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                QWidget* parent = nullptr);

    // The window's state; the buttons' captions follow it.
    enum class State { Viewing, Editing };
    State state() const { return m_state; }
    bool isEditing() const override { return m_state == State::Editing; }
    bool IsNewEntry() const { return m_isNewEntry; }

    static inline const QString kAreYouSure = QStringLiteral("Are you sure?");

    QPushButton* cmdNewSave() const { return m_newSave; }
    QPushButton* cmdEditCancel() const { return m_editCancel; }
    QPushButton* cmdDelete() const { return m_delete; }
    QPushButton* cmdClose() const { return m_close; }

    void SetViewingState();
    void SetEditingState();

  protected:
    // The row of the four buttons, for the window's layout.
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // Called once an entry's fields are shown: Edit and Delete become usable.
    void entryShown(bool canEdit, bool canDelete);

    // What each window fills in.
    virtual void ClearEntry() = 0;
    virtual void setListEnabled(bool enabled) = 0;
    virtual void setDetailsEnabled(bool enabled) = 0;
    // A failure with an empty message has been reported already; only the
    // focus moves.
    virtual CheckResult ValidateEntry() = 0;
    virtual QString saveQuestion() const = 0;
    // Writes the entry and refreshes the list; false (after a report) keeps the
    // window in its editing state with what was typed.
    virtual bool saveEntry() = 0;
    // The data file no longer holds what the window shows: show the entry as
    // it is now, keeping what the operator typed that still applies; an
    // entry that is gone leaves the window viewing its list.
    virtual void readAgain() {}
    // A save or delete refused under the write lock: tells the operator,
    // reads the entry again when the refusal asks for it, moves the focus.
    void showRefusal(const CheckFailure& why);
    virtual QString deleteQuestion() const = 0;
    // Why the shown entry may not be deleted, before any question; a refusal
    // with an empty message has been reported already.
    virtual CheckResult deleteRefusal() { return std::nullopt; }
    // Deletes the shown entry and refreshes the list; false (after a report)
    // keeps it.
    virtual bool deleteEntry() { return false; }
    // After New has cleared the entry and entered the editing state.
    virtual void startNewEntry() {}
    // After Edit has entered the editing state, before the focus is placed.
    virtual void startEditEntry() {}
    virtual void focusFirstField() = 0;
    virtual void focusList() = 0;
    virtual void focusCheckFailure(const CheckFailure& failure) = 0;
    virtual QString unloadGuardMessage() const = 0;
    // Called after the unload guard's message, e.g. to focus a button.
    virtual void afterUnloadRefused() {}

    bool canClose() override;
    void placeFocus() override;

  protected slots:
    void onNewSave();
    void onEditCancel();
    void onDelete();

  private:
    QPushButton* m_newSave;
    QPushButton* m_editCancel;
    QPushButton* m_delete;
    QPushButton* m_close;
    QHBoxLayout* m_buttons;
    State m_state = State::Viewing;
    bool m_isNewEntry = false;
};

}  // namespace kestrano
