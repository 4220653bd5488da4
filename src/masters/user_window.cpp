/*
 * Builds the users window on EntryWindow: a searchable name list, a details frame with the name,
 * two password boxes, a hidden admin flag and a hint line, and the base class's button row. The
 * overrides are the hooks EntryWindow calls. They map its steps onto user_service: showRow loads a
 * user, ValidateEntry and saveEntry pass the boxes through validateUser and saveUser, and
 * deleteRefusal and deleteEntry go through checkUserDelete and deleteUser. m_id, m_shownRow and
 * m_shownIsAdminUser remember the shown user between those calls and are reset by ClearEntry. The
 * object names given to the controls match the field names that check failures carry.
 */
#include "masters/user_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "shell/grid.h"
#include "shell/search_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrano {

UserWindow::UserWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : EntryWindow(ctx, dialogs, QStringLiteral("frmUser"), parent),
      m_list(new SearchList(QStringLiteral("Name:"), QStringLiteral("sprList"),
                            {{QStringLiteral("Name"), 3000}}, this)),
      m_details(new QGroupBox(this)),
      m_name(new QLineEdit(m_details)),
      m_password(new QLineEdit(m_details)),
      m_retype(new QLineEdit(m_details)),
      m_admin(new QCheckBox(QStringLiteral("Admin"), m_details)),
      m_keepPassword(new QLabel(
          QStringLiteral("Leave both password boxes empty to keep the password."), m_details)) {
    setWindowTitle(QStringLiteral("User"));
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_name->setObjectName(QStringLiteral("txtName"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_retype->setObjectName(QStringLiteral("txtRetype"));
    for (QLineEdit* box : {m_name, m_password, m_retype}) {
        box->setMaxLength(48);
        // Room for a long name without scrolling it out of sight.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    }
    m_keepPassword->setObjectName(QStringLiteral("lblKeepPassword"));
    m_keepPassword->setWordWrap(true);
    m_keepPassword->setStyleSheet(QStringLiteral("color: #555;"));
    // The frame is fixed: the hint's room is kept while it is hidden.
    QSizePolicy hintPolicy = m_keepPassword->sizePolicy();
    hintPolicy.setRetainSizeWhenHidden(true);
    m_keepPassword->setSizePolicy(hintPolicy);
    m_keepPassword->setVisible(false);
    m_password->setEchoMode(QLineEdit::Password);
    m_retype->setEchoMode(QLineEdit::Password);
    m_admin->setObjectName(QStringLiteral("chkIsAdmin"));
    m_admin->setVisible(false);  // carried and saved, never shown
    auto* form = new QFormLayout(m_details);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Retype Password:"), m_retype);
    form->addRow(QString(), m_keepPassword);
    form->addRow(QString(), m_admin);

    auto* top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addWidget(m_details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttonRow());
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_retype);
    // The tab chain ends on the base class's New/Save button.
    setTabOrder(m_retype, cmdNewSave());

    connect(m_list->searchButton(), &QToolButton::clicked, this, [this] {
        // The button stays disabled and the wait cursor shows while the list refills, so a second
        // click cannot start another search during it.
        m_list->searchButton()->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Fill_List();
        QApplication::restoreOverrideCursor();
        m_list->searchButton()->setEnabled(true);
    });
    connect(m_list, &SearchList::rowChosen, this, &UserWindow::showRow);

    // The details start empty and in the viewing state before the first fill of the list.
    installEntryKeys();
    ClearEntry();
    SetViewingState();
    Fill_List();
}

QLineEdit* UserWindow::txtSearch_Name() const {
    return m_list->searchBox();
}
QToolButton* UserWindow::cmdSearch() const {
    return m_list->searchButton();
}
Grid* UserWindow::sprList() const {
    return m_list->grid();
}

void UserWindow::Fill_List() {
    QList<QPair<qint64, QStringList>> rows;
    // The search text is passed as typed; listUsers trims it.
    for (const UserListRow& user : listUsers(m_ctx, m_list->searchBox()->text())) {
        rows.append({user.id, {user.name}});
    }
    m_list->setRows(rows);
}

void UserWindow::showRow(int row) {
    const qint64 id = m_list->idOfRow(row);
    // A row without a positive ID is ignored and leaves the current details as they are.
    if (id <= 0) return;
    // Clearing before loading means a failed load leaves the details empty, not showing the
    // previous user.
    ClearEntry();
    SetViewingState();
    const std::optional<UserDetails> user = loadUser(m_ctx, id);
    if (!user) return;
    m_id = user->id;
    m_shownRow = row;
    // Kept for startEditEntry, which locks the name and the flag of the Admin user.
    m_shownIsAdminUser = user->isProtected;
    m_name->setText(user->name);
    m_admin->setChecked(user->isAdmin);
    // The second argument is false only for the protected Admin user.
    entryShown(true, !user->isProtected);
}

void UserWindow::ClearEntry() {
    m_id = 0;
    // Row 0 means no list row is known, so the next save refills the whole list.
    m_shownRow = 0;
    m_shownIsAdminUser = false;
    m_name->clear();
    m_password->clear();
    m_retype->clear();
    m_admin->setChecked(false);
    // Undoes the lock that startEditEntry puts on the Admin user's name box.
    m_name->setEnabled(true);
    m_keepPassword->setVisible(false);
}

void UserWindow::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
}

void UserWindow::setDetailsEnabled(bool enabled) {
    m_details->setEnabled(enabled);
}

void UserWindow::startEditEntry() {
    // "Admin" keeps its name and its administrator flag.
    m_name->setEnabled(!m_shownIsAdminUser);
    if (m_shownIsAdminUser) m_admin->setChecked(true);
    m_admin->setEnabled(!m_shownIsAdminUser);
    // On Edit the password boxes start empty, and leaving them so keeps the stored password, which
    // the hint tells the operator.
    m_keepPassword->setVisible(true);
}

UserEntry UserWindow::readEntry() const {
    UserEntry entry;
    entry.id = m_id;
    entry.name = m_name->text();
    entry.password = m_password->text();
    entry.retype = m_retype->text();
    entry.isAdmin = m_admin->isChecked();
    return entry;
}

CheckResult UserWindow::ValidateEntry() {
    UserEntry entry = readEntry();
    const CheckResult result = validateUser(m_ctx, entry);
    // The trimmed and forced values are written back even when a check failed, so the boxes show
    // what was checked and what saveEntry will read.
    m_name->setText(entry.name);
    m_password->setText(entry.password);
    m_retype->setText(entry.retype);
    m_admin->setChecked(entry.isAdmin);
    return result;
}

bool UserWindow::saveEntry() {
    UserEntry entry = readEntry();
    // Taken before saveUser, which gives a new entry its ID.
    const bool isNew = entry.isNew();
    if (!saveUser(m_ctx, entry)) return false;
    // A new user needs the list refilled to appear. Otherwise only the shown row's cell gets the
    // saved name, which for the Admin user is its stored name.
    if (isNew || m_shownRow <= 0) {
        Fill_List();
    } else {
        m_list->grid()->setText(2, m_shownRow, entry.name);  // renamed in place
    }
    return true;
}

bool UserWindow::deleteEntry() {
    // A failed delete keeps the user shown; a successful one refills the list.
    if (!deleteUser(m_ctx, m_id)) return false;
    Fill_List();
    return true;
}

void UserWindow::focusFirstField() {
    // The name box is disabled for the Admin user, so the password box takes the focus instead.
    if (m_name->isEnabled()) {
        m_name->setFocus();
    } else {
        m_password->setFocus();
    }
}

void UserWindow::focusList() {
    m_list->grid()->setFocus();
}

void UserWindow::focusCheckFailure(const CheckFailure& failure) {
    if (failure.field == user_fields::Password) {
        m_password->setFocus();
    } else if (failure.field == user_fields::Retype) {
        m_retype->setFocus();
    } else if (failure.field == user_fields::Name && m_name->isEnabled()) {
        m_name->setFocus();
    }
}

}  // namespace kestrano
