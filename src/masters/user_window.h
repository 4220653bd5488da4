/*
 * Declares UserWindow, an EntryWindow with a fixed frame whose guard style is BringOtherToFront.
 * Accessors named after the controls' object names hand out its boxes, list and hint. The save and
 * delete questions come from user_service.h, and the delete refusal comes from checkUserDelete for
 * the shown ID.
 */
#pragma once

#include "masters/user_service.h"
#include "shell/entry_window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrano {

class Grid;
class SearchList;

// Administrators list, add, change and delete the people who may log in.
class UserWindow : public EntryWindow {
    Q_OBJECT
  public:
    UserWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    GuardStyle guardStyle() const override { return GuardStyle::BringOtherToFront; }
    bool hasFixedFrame() const override { return true; }

    QLineEdit* txtSearch_Name() const;
    QToolButton* cmdSearch() const;
    Grid* sprList() const;
    QLineEdit* txtName() const { return m_name; }
    QLineEdit* txtPassword() const { return m_password; }
    QLineEdit* txtRetype() const { return m_retype; }
    QCheckBox* chkIsAdmin() const { return m_admin; }
    // Shown on Edit beside the empty password boxes.
    QLabel* lblKeepPassword() const { return m_keepPassword; }
    qint64 shownId() const { return m_id; }

    void Fill_List();
    void showRow(int row);

  protected:
    void ClearEntry() override;
    void setListEnabled(bool enabled) override;
    void setDetailsEnabled(bool enabled) override;
    CheckResult ValidateEntry() override;
    QString saveQuestion() const override { return kSaveUserQuestion; }
    bool saveEntry() override;
    QString deleteQuestion() const override { return kDeleteUserQuestion; }
    CheckResult deleteRefusal() override { return checkUserDelete(m_ctx, m_id); }
    bool deleteEntry() override;
    void startEditEntry() override;
    void focusFirstField() override;
    void focusList() override;
    void focusCheckFailure(const CheckFailure& failure) override;
    QString unloadGuardMessage() const override {
        return QStringLiteral("Save or Cancel the Entry.");
    }

  private:
    UserEntry readEntry() const;

    // 0 while no user is shown, which makes readEntry produce an entry for a new user.
    qint64 m_id = 0;
    // The list row of the shown user; 0 when none, and saveEntry then refills the whole list
    // instead of renaming a cell.
    int m_shownRow = 0;
    // Set from loadUser's isProtected and cleared by ClearEntry.
    bool m_shownIsAdminUser = false;
    SearchList* m_list;
    QGroupBox* m_details;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_retype;
    QCheckBox* m_admin;
    QLabel* m_keepPassword;
};

}  // namespace kestrano
