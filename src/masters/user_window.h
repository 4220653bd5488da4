#pragma once

#include "masters/user_service.h"
#include "shell/entry_window.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace kestrano {

class Grid;

// Administrators list, add, change and delete the people who may log in.
class UserWindow : public EntryWindow {
    Q_OBJECT
  public:
    UserWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    GuardStyle guardStyle() const override { return GuardStyle::BringOtherToFront; }

    QLineEdit* txtSearch_Name() const { return m_search; }
    QToolButton* cmdSearch() const { return m_searchButton; }
    Grid* sprList() const { return m_list; }
    QLineEdit* txtName() const { return m_name; }
    QLineEdit* txtPassword() const { return m_password; }
    QLineEdit* txtRetype() const { return m_retype; }
    QCheckBox* chkIsAdmin() const { return m_admin; }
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
    bool confirmAndDelete() override;
    void startEditEntry() override;
    void focusFirstField() override;
    void focusList() override;
    void focusCheckFailure(const CheckFailure& failure) override;
    QString unloadGuardMessage() const override {
        return QStringLiteral("Save or Cancel the Entry.");
    }

  private:
    qint64 m_id = 0;
    int m_shownRow = 0;
    bool m_shownIsAdminUser = false;
    QGroupBox* m_listFrame;
    QGroupBox* m_details;
    QLineEdit* m_search;
    QToolButton* m_searchButton;
    Grid* m_list;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_retype;
    QCheckBox* m_admin;
};

}  // namespace kestrano
