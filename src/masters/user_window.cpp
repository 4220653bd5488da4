#include "masters/user_window.h"

#include "shell/context.h"
#include "shell/dialogs.h"
#include "shell/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {
enum ListColumn { ColID = 1, ColName, ListColumnCount = ColName };
}  // namespace

UserWindow::UserWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : EntryWindow(ctx, dialogs, QStringLiteral("frmUser"), parent),
      m_listFrame(new QGroupBox(this)),
      m_details(new QGroupBox(this)),
      m_search(new QLineEdit(m_listFrame)),
      m_searchButton(new QToolButton(m_listFrame)),
      m_list(new Grid(m_listFrame)),
      m_name(new QLineEdit(m_details)),
      m_password(new QLineEdit(m_details)),
      m_retype(new QLineEdit(m_details)),
      m_admin(new QCheckBox(QStringLiteral("Admin"), m_details)) {
    setWindowTitle(QStringLiteral("User"));
    m_listFrame->setObjectName(QStringLiteral("fraList"));
    m_search->setObjectName(QStringLiteral("txtSearch_Name"));
    m_search->setMaxLength(48);
    m_search->setToolTip(QStringLiteral("Press 'Enter' key for Search"));
    m_searchButton->setObjectName(QStringLiteral("cmdSearch"));
    m_searchButton->setText(QStringLiteral("..."));
    m_searchButton->setToolTip(QStringLiteral("Search"));
    m_list->setObjectName(QStringLiteral("sprList"));
    m_list->setColumnCount(ListColumnCount);
    m_list->setText(ColID, 0, QStringLiteral("ID"));
    m_list->setText(ColName, 0, QStringLiteral("Name"));
    m_list->setColumnWidthTwips(ColID, 0);
    m_list->setColumnWidthTwips(ColName, 3000);
    m_list->setLocked(CellRange::all(), true);
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Name:"), m_listFrame));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchButton);
    auto* listLayout = new QVBoxLayout(m_listFrame);
    listLayout->addLayout(searchRow);
    listLayout->addWidget(m_list, 1);

    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_name->setObjectName(QStringLiteral("txtName"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_retype->setObjectName(QStringLiteral("txtRetype"));
    for (QLineEdit* box : {m_name, m_password, m_retype}) box->setMaxLength(48);
    m_password->setEchoMode(QLineEdit::Password);
    m_retype->setEchoMode(QLineEdit::Password);
    m_admin->setObjectName(QStringLiteral("chkIsAdmin"));
    m_admin->setVisible(false);  // carried and saved, never shown
    auto* form = new QFormLayout(m_details);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Retype Password:"), m_retype);
    form->addRow(QString(), m_admin);

    auto* top = new QHBoxLayout;
    top->addWidget(m_listFrame);
    top->addWidget(m_details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttonRow());
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_retype);
    setTabOrder(m_retype, cmdNewSave());

    connect(m_searchButton, &QToolButton::clicked, this, [this] {
        m_searchButton->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Fill_List();
        QApplication::restoreOverrideCursor();
        m_searchButton->setEnabled(true);
    });
    connect(m_list, &Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (col > 0 && row > 0) showRow(row);
    });
    connect(m_list, &Grid::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->activeRow() > 0) {
            showRow(m_list->activeRow());
        }
    });

    installEntryKeys();
    ClearEntry();
    SetViewingState();
    Fill_List();
}

void UserWindow::Fill_List() {
    const QVector<UserListRow> rows = listUsers(m_ctx, m_search->text());
    m_list->setRowCount(0);
    m_list->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_list->setText(ColID, i + 1, QString::number(rows[i].id));
        m_list->setText(ColName, i + 1, rows[i].name);
    }
}

void UserWindow::showRow(int row) {
    if (row <= 0 || row > m_list->rowCount()) return;
    ClearEntry();
    SetViewingState();
    const std::optional<UserDetails> user = loadUser(m_ctx, m_list->text(ColID, row).toLongLong());
    if (!user) return;
    m_id = user->id;
    m_shownRow = row;
    m_shownIsAdminUser = user->isProtected;
    m_name->setText(user->name);
    m_admin->setChecked(user->isAdmin);
    entryShown(true, !user->isProtected);
}

void UserWindow::ClearEntry() {
    m_id = 0;
    m_shownRow = 0;
    m_shownIsAdminUser = false;
    m_name->clear();
    m_password->clear();
    m_retype->clear();
    m_admin->setChecked(false);
    m_name->setEnabled(true);
}

void UserWindow::setListEnabled(bool enabled) {
    m_listFrame->setEnabled(enabled);
}

void UserWindow::setDetailsEnabled(bool enabled) {
    m_details->setEnabled(enabled);
}

void UserWindow::startEditEntry() {
    // "Admin" keeps its name and its administrator flag.
    m_name->setEnabled(!m_shownIsAdminUser);
    if (m_shownIsAdminUser) m_admin->setChecked(true);
    m_admin->setEnabled(!m_shownIsAdminUser);
}

CheckResult UserWindow::ValidateEntry() {
    UserEntry entry;
    entry.id = m_id;
    entry.name = m_name->text();
    entry.password = m_password->text();
    entry.retype = m_retype->text();
    entry.isAdmin = m_admin->isChecked();
    const CheckResult result = validateUser(m_ctx, entry);
    m_name->setText(entry.name);
    m_password->setText(entry.password);
    m_retype->setText(entry.retype);
    m_admin->setChecked(entry.isAdmin);
    return result;
}

bool UserWindow::saveEntry() {
    UserEntry entry;
    entry.id = m_id;
    entry.name = m_name->text();
    entry.password = m_password->text();
    entry.retype = m_retype->text();
    entry.isAdmin = m_admin->isChecked();
    const bool isNew = entry.isNew();
    if (!saveUser(m_ctx, entry)) return false;
    if (isNew || m_shownRow <= 0) {
        Fill_List();
    } else {
        m_list->setText(ColName, m_shownRow, entry.name);  // renamed in place
    }
    return true;
}

bool UserWindow::confirmAndDelete() {
    if (!deleteUser(m_ctx, m_dialogs, m_id)) return false;
    Fill_List();
    return true;
}

void UserWindow::focusFirstField() {
    if (m_name->isEnabled()) {
        m_name->setFocus();
    } else {
        m_password->setFocus();
    }
}

void UserWindow::focusList() {
    m_list->setFocus();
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
