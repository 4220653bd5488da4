#pragma once

#include "shell/child_window.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kestrano {

class ListCombo;

// Administrators switch the automatic backup at exit on or off and choose how
// its file is named.
class GeneralSettingsWindow : public ChildWindow {
    Q_OBJECT
  public:
    GeneralSettingsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    bool isEditing() const override { return m_editing; }
    GuardStyle guardStyle() const override { return GuardStyle::BringOtherToFront; }
    bool keepsInsideMainWindow() const override { return false; }
    bool hasFixedFrame() const override { return true; }

    QCheckBox* chkIsAutoBackup() const { return m_auto; }
    ListCombo* cboBackupType() const { return m_type; }
    QPushButton* cmdEditSave() const { return m_editSave; }
    QPushButton* cmdCloseCancel() const { return m_closeCancel; }

  protected:
    void placeFocus() override;

  private:
    void showStoredValues();
    void setEditing(bool editing);
    void onEditSave();
    void onCloseCancel();

    QGroupBox* m_details;
    QCheckBox* m_auto;
    ListCombo* m_type;
    QPushButton* m_editSave;
    QPushButton* m_closeCancel;
    bool m_editing = false;
};

}  // namespace kestrano
