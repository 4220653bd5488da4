#include "maintenance/general_settings_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "maintenance/general_settings.h"
#include "shell/inputs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrano {

namespace {
const QStringList kTypes = {QStringLiteral("Date"), QStringLiteral("Day"),
                            QStringLiteral("Day with Time")};
}  // namespace

GeneralSettingsWindow::GeneralSettingsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmGeneralSettings"), parent),
      m_details(new QGroupBox(this)),
      m_auto(new QCheckBox(QStringLiteral("Auto Backup"), m_details)),
      m_type(new ListCombo(m_details)),
      m_editSave(new QPushButton(kEditCaption, this)),
      m_closeCancel(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(QStringLiteral("General Settings"));
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_auto->setObjectName(QStringLiteral("chkIsAutoBackup"));
    m_auto->setLayoutDirection(Qt::RightToLeft);  // its label on the left
    m_type->setObjectName(QStringLiteral("cboBackupType"));
    m_type->addItems(kTypes);
    m_editSave->setObjectName(QStringLiteral("cmdEditSave"));
    m_closeCancel->setObjectName(QStringLiteral("cmdCloseCancel"));
    for (QPushButton* b : {m_editSave, m_closeCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    auto* grid = new QGridLayout(m_details);
    grid->addWidget(m_auto, 0, 0, 1, 2, Qt::AlignLeft);
    auto* typeLabel = new QLabel(QStringLiteral("Backup Type:"), m_details);
    typeLabel->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->setColumnStretch(1, 1);
    m_details->setMinimumWidth(m_details->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    grid->setVerticalSpacing(12);
    m_type->setMinimumWidth(m_type->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 14);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_editSave);
    buttons->addWidget(m_closeCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_details);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_editSave, &QPushButton::clicked, this, &GeneralSettingsWindow::onEditSave);
    connect(m_closeCancel, &QPushButton::clicked, this, &GeneralSettingsWindow::onCloseCancel);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_closeCancel, &QPushButton::click);
    installEntryKeys();

    showStoredValues();
    setEditing(false);
}

void GeneralSettingsWindow::placeFocus() {
    if (m_editing) {
        m_auto->setFocus(Qt::OtherFocusReason);
    } else {
        m_editSave->setFocus(Qt::OtherFocusReason);
    }
}

void GeneralSettingsWindow::showStoredValues() {
    m_auto->setChecked(m_ctx.IsAutoBackup);
    // A stored type the list does not know shows as "Date" and stays in force.
    const int index = kTypes.indexOf(m_ctx.BackupType);
    m_type->setSelectedIndex(index >= 0 ? index : 0);
}

void GeneralSettingsWindow::setEditing(bool editing) {
    m_editing = editing;
    m_details->setEnabled(editing);
    m_editSave->setText(editing ? kSaveCaption : kEditCaption);
    m_closeCancel->setText(editing ? kCancelCaption : kCloseCaption);
}

void GeneralSettingsWindow::onEditSave() {
    if (!isEditing()) {
        setEditing(true);
        placeFocus();
        return;
    }
    if (m_type->selectedIndex() < 0) {
        m_dialogs.fail(QStringLiteral("Select any one Backup Type."));
        m_type->setFocus();
        return;
    }
    if (!m_dialogs.ask(QStringLiteral("Save General Settings?"))) return;
    const bool previousAuto = m_ctx.IsAutoBackup;
    const QString previousType = m_ctx.BackupType;
    m_ctx.IsAutoBackup = m_auto->isChecked();
    m_ctx.BackupType = m_type->selectedText();
    if (!Update_General_Settings(m_ctx)) {
        // Not stored: the settings in force stay, and the window keeps what was chosen.
        m_ctx.IsAutoBackup = previousAuto;
        m_ctx.BackupType = previousType;
        return;
    }
    setEditing(false);
    closeWindow();
}

void GeneralSettingsWindow::onCloseCancel() {
    if (isEditing()) {
        setEditing(false);
        showStoredValues();
        placeFocus();
        return;
    }
    closeWindow();
}

}  // namespace kestrano
