/*
 * Builds and runs the login dialog: the constructor lays out a drawn key picture, the name and
 * password boxes and the Login and Cancel buttons. Every text change re-asks canPressLogin whether
 * Login may be pressed, and EntryKeys gives the dialog Enter-as-Tab. Pressing Login hands both
 * texts to checkLogin, then either accepts the dialog or, on refusal, reports it and empties the
 * password.
 */
#include "shell/login_window.h"

#include "core/dialogs.h"
#include "core/login.h"
#include "shell/keyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace kestrano {

namespace {

// A small key, drawn so that no picture file is needed.
QPixmap keyPicture() {
    // Drawn on a transparent 40 by 40 pixmap: a ring (a filled circle with a white hole painted
    // last), a shaft to its right and two teeth hanging from the shaft.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 2));
    p.setBrush(QColor(222, 178, 60));
    p.drawEllipse(QRectF(3, 12, 16, 16));
    p.drawRect(QRectF(18, 18, 19, 4));
    p.drawRect(QRectF(29, 22, 3, 6));
    p.drawRect(QRectF(34, 22, 3, 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 17, 6, 6));
    return pixmap;
}

}  // namespace

// With CustomizeWindowHint only the title bar hint is asked for, so the frame requests no close
// button; the dialog ends through Login or Cancel.
LoginWindow::LoginWindow(Context& ctx, Dialogs& dialogs, const QString& prefillName,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ctx(ctx),
      m_dialogs(dialogs),
      m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_login(new QPushButton(QStringLiteral("Login"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    auto* key = new QLabel(this);
    key->setObjectName(QStringLiteral("Image1"));
    key->setPixmap(keyPicture());
    auto* nameLabel = new QLabel(QStringLiteral("User Name:"), this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {nameLabel, passwordLabel}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMaxLength(18);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setMaxLength(18);
    m_password->setEchoMode(QLineEdit::Password);
    m_login->setObjectName(QStringLiteral("cmdLogin"));
    // Login is the default button but starts disabled. EntryKeys leaves Enter to a dialog only
    // while it has an enabled default button, so until then Enter moves from the name to the
    // password box, and afterwards Enter presses Login.
    m_login->setDefault(true);
    m_login->setEnabled(false);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(key, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(nameLabel, 0, 1);
    grid->addWidget(m_name, 0, 2);
    grid->addWidget(passwordLabel, 1, 1);
    grid->addWidget(m_password, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_cancel);

    connect(m_name, &QLineEdit::textChanged, this, &LoginWindow::updateLoginButton);
    connect(m_password, &QLineEdit::textChanged, this, &LoginWindow::updateLoginButton);
    connect(m_login, &QPushButton::clicked, this, &LoginWindow::onLogin);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    (new EntryKeys(this))->install(this);

    // Set after the textChanged connections so that a prefilled name updates the button; the
    // direct call below covers an empty prefill, for which nothing changes and no signal comes.
    m_name->setText(prefillName);
    updateLoginButton();
    // The operator types the name first, unless it is filled in already.
    (prefillName.isEmpty() ? m_name : m_password)->setFocus();
}

void LoginWindow::updateLoginButton() {
    m_login->setEnabled(canPressLogin(m_name->text(), m_password->text()));
}

void LoginWindow::onLogin() {
    switch (checkLogin(m_ctx, m_name->text(), m_password->text())) {
        case LoginOutcome::LoggedIn:
            accept();
            return;
        // Clearing the password emits textChanged, so the Login button is judged again before the
        // operator types anew.
        case LoginOutcome::Refused:
            m_dialogs.fail(QStringLiteral("Invalid UserName/Password, try again!"));
            // The name is mostly right; the password is typed again from the start.
            m_password->clear();
            m_password->setFocus();
            return;
        // No message is shown here, both boxes keep their text and the dialog stays open.
        case LoginOutcome::Failed:
            return;
    }
}

}  // namespace kestrano
