/*
 * A modal dialog for the user name and password. It holds the Context and Dialogs it is given by
 * reference, so both must outlive it, and it exposes its two boxes and two buttons so that outside
 * code can reach them.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kestrano {

struct Context;
class Dialogs;
class EntryKeys;

// Asks for the user name and password at every start.
class LoginWindow : public QDialog {
    Q_OBJECT
  public:
    LoginWindow(Context& ctx, Dialogs& dialogs, const QString& prefillName,
                QWidget* parent = nullptr);

    QLineEdit* txtName() const { return m_name; }
    QLineEdit* txtPassword() const { return m_password; }
    QPushButton* cmdLogin() const { return m_login; }
    QPushButton* cmdCancel() const { return m_cancel; }

  private:
    void updateLoginButton();
    void onLogin();

    Context& m_ctx;
    Dialogs& m_dialogs;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_cancel;
};

}  // namespace kestrano
