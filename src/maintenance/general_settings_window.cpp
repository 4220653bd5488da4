/*
 * A child window that shows the shop's details, the automatic-backup settings and the cleaning
 * days read-only until Edit, then saves them together through Save_General_Settings. The
 * constructor builds the form, loads the stored details and cleaning days into m_stored and
 * m_storedCleaning, and shows them; the backup settings are read from the context. Edit/Save and
 * Close/Cancel switch between the two modes: Cancel shows the stored values again, while a
 * successful Save replaces the stored copies and closes. The logo is held as PNG bytes in
 * m_logoBytes, which showLogo draws.
 */
#include "maintenance/general_settings_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "maintenance/general_settings.h"
#include "maintenance/shop_logo.h"
#include "shell/inputs.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrano {

namespace {
// The stored backup type is matched against this list by its text, so the entries must keep these
// exact spellings.
const QStringList kTypes = {QStringLiteral("Date"), QStringLiteral("Day"),
                            QStringLiteral("Day with Time")};
const QString kNoLogo = QStringLiteral("No logo");

// A box of a few lines in which Tab moves on and Enter starts a new line.
QPlainTextEdit* linesBox(QWidget* parent, int lines) {
    auto* box = new QPlainTextEdit(parent);
    // Without this, Tab would be typed into the text instead of moving focus.
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics fm(box->font());
    // The height fits the given number of lines plus the frame and the document margin on both
    // sides: with a line spacing of 16, a frame of 1 and a margin of 4, three lines give 48 + 2 +
    // 8 = 58 pixels.
    box->setFixedHeight(fm.lineSpacing() * lines + 2 * box->frameWidth() +
                        int(box->document()->documentMargin() * 2));
    return box;
}
}  // namespace

GeneralSettingsWindow::GeneralSettingsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmGeneralSettings"), parent),
      m_shop(new QGroupBox(QStringLiteral("Shop (printed on bills and reports)"), this)),
      m_name(new QLineEdit(m_shop)),
      m_tagline(new QLineEdit(m_shop)),
      m_address(linesBox(m_shop, 3)),
      m_phones(new QLineEdit(m_shop)),
      m_email(new QLineEdit(m_shop)),
      m_taxId(new QLineEdit(m_shop)),
      m_currency(new QLineEdit(m_shop)),
      m_upiId(new QLineEdit(m_shop)),
      m_upiName(new QLineEdit(m_shop)),
      m_terms(linesBox(m_shop, 5)),
      m_logo(new QLabel(m_shop)),
      m_chooseLogo(new QPushButton(QStringLiteral("Choose L&ogo\u2026"), m_shop)),
      m_removeLogo(new QPushButton(QStringLiteral("Remo&ve Logo"), m_shop)),
      m_details(new QGroupBox(QStringLiteral("Backup"), this)),
      m_auto(new QCheckBox(QStringLiteral("Auto Backup"), m_details)),
      m_type(new ListCombo(m_details)),
      m_cleaning(new QGroupBox(QStringLiteral("Cleaning Days after Return"), this)),
      m_dressCleaning(new NumberBox(m_cleaning)),
      m_jewelleryCleaning(new NumberBox(m_cleaning)),
      m_editSave(new QPushButton(kEditCaption, this)),
      m_closeCancel(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(QStringLiteral("General Settings"));
    m_shop->setObjectName(QStringLiteral("fraShop"));
    // Object names double as field names, so focusField can find the widget that a failed check
    // names.
    m_name->setObjectName(shop_fields::Name);
    m_tagline->setObjectName(shop_fields::Tagline);
    m_address->setObjectName(shop_fields::Address);
    m_phones->setObjectName(shop_fields::Phones);
    m_email->setObjectName(shop_fields::Email);
    m_taxId->setObjectName(shop_fields::TaxId);
    m_currency->setObjectName(shop_fields::Currency);
    m_upiId->setObjectName(shop_fields::UpiId);
    m_upiName->setObjectName(shop_fields::UpiName);
    m_terms->setObjectName(shop_fields::Terms);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_chooseLogo->setObjectName(shop_fields::Logo);
    m_removeLogo->setObjectName(QStringLiteral("cmdRemoveLogo"));
    // The same limits as shop_limits, so typing stops at them.
    m_name->setMaxLength(shop_limits::kName);
    m_tagline->setMaxLength(shop_limits::kTagline);
    m_phones->setMaxLength(shop_limits::kPhones);
    m_email->setMaxLength(shop_limits::kEmail);
    m_taxId->setMaxLength(shop_limits::kTaxId);
    m_currency->setMaxLength(shop_limits::kCurrency);
    m_upiId->setMaxLength(shop_limits::kUpiId);
    m_upiName->setMaxLength(shop_limits::kUpiName);
    m_upiId->setPlaceholderText(QStringLiteral("name@bank"));
    m_upiId->setToolTip(
        QStringLiteral("Where customers pay by UPI: bills with a balance due show a QR code "
                       "for it. Leave it empty for none."));
    m_upiName->setToolTip(QStringLiteral("The name UPI apps show; the shop's name when empty."));

    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_auto->setObjectName(QStringLiteral("chkIsAutoBackup"));
    m_auto->setLayoutDirection(Qt::RightToLeft);  // its label on the left
    m_type->setObjectName(QStringLiteral("cboBackupType"));
    m_type->addItems(kTypes);
    m_cleaning->setObjectName(QStringLiteral("fraCleaning"));
    m_dressCleaning->setObjectName(general_fields::DressCleaning);
    m_jewelleryCleaning->setObjectName(general_fields::JewelleryCleaning);
    for (NumberBox* box : {m_dressCleaning, m_jewelleryCleaning}) {
        // The range 0 to kMax is the same one Save_General_Settings checks.
        box->setRange(0, CleaningDays::kMax);
        box->setAlignment(Qt::AlignRight);
    }
    m_editSave->setObjectName(QStringLiteral("cmdEditSave"));
    m_closeCancel->setObjectName(QStringLiteral("cmdCloseCancel"));
    for (QPushButton* b : {m_editSave, m_closeCancel, m_chooseLogo, m_removeLogo}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    // Sizes follow the width of M in the window's font, so the form grows with the font: the logo
    // label is 12 by 6 of those widths.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_logo->setFixedSize(em * 12, em * 6);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    m_currency->setMaximumWidth(em * 5);
    m_dressCleaning->setMaximumWidth(em * 4);
    m_jewelleryCleaning->setMaximumWidth(em * 4);

    // The shop's details: labels with their keys on the left, the logo on the right.
    auto* shop = new QGridLayout(m_shop);
    shop->setHorizontalSpacing(8);
    shop->setVerticalSpacing(6);
    int row = 0;
    // Each call puts a label with its mnemonic buddy in column 0 and the input in column 1 of the
    // next row. The two multi-line boxes get top-aligned labels, so their caption sits at the
    // first line.
    const auto add = [&](const QString& caption, QWidget* input, int span = 1) {
        auto* label = new QLabel(caption, m_shop);
        label->setBuddy(input);
        shop->addWidget(label, row, 0,
                        input == m_address || input == m_terms ? Qt::AlignTop | Qt::AlignLeft
                                                               : Qt::AlignVCenter | Qt::AlignLeft);
        shop->addWidget(input, row, 1, 1, span);
        ++row;
    };
    add(QStringLiteral("Shop &Name:"), m_name);
    add(QStringLiteral("Tag&line:"), m_tagline);
    add(QStringLiteral("&Address:"), m_address);
    add(QStringLiteral("&Phones:"), m_phones);
    add(QStringLiteral("E-&mail:"), m_email);
    add(QStringLiteral("Ta&x Reg. No.:"), m_taxId);
    add(QStringLiteral("C&urrency:"), m_currency);
    // The logo column runs beside the rows above; the UPI details and the
    // terms take the whole width below it.
    const int logoRows = row;
    {
        auto* label = new QLabel(QStringLiteral("UP&I ID:"), m_shop);
        label->setBuddy(m_upiId);
        shop->addWidget(label, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
        auto* line = new QHBoxLayout;
        line->addWidget(m_upiId, 1);
        line->addSpacing(12);
        auto* payee = new QLabel(QStringLiteral("Pa&yee:"), m_shop);
        payee->setBuddy(m_upiName);
        line->addWidget(payee);
        line->addWidget(m_upiName, 1);
        shop->addLayout(line, row, 1, 1, 2);
        ++row;
    }
    add(QStringLiteral("Te&rms:"), m_terms, 2);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(m_logo, 0, Qt::AlignHCenter);
    logoColumn->addWidget(m_chooseLogo);
    logoColumn->addWidget(m_removeLogo);
    logoColumn->addStretch();
    // Spans the first logoRows rows (seven, from Shop Name to Currency) in column 2; the UPI row
    // and Terms span columns 1 and 2 below it.
    shop->addLayout(logoColumn, 0, 2, logoRows, 1);
    shop->setColumnMinimumWidth(1, em * 26);
    shop->setColumnStretch(1, 1);

    auto* backup = new QHBoxLayout(m_details);
    backup->addWidget(m_auto);
    backup->addSpacing(24);
    auto* typeLabel = new QLabel(QStringLiteral("Backup Type:"), m_details);
    typeLabel->setObjectName(QStringLiteral("Label6"));
    backup->addWidget(typeLabel);
    backup->addWidget(m_type);
    backup->addStretch();
    // Fourteen widths of M, enough room for the longest type, Day with Time.
    m_type->setMinimumWidth(m_type->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 14);

    // The days an item waits after it comes back, per item type.
    auto* cleaning = new QHBoxLayout(m_cleaning);
    for (const auto& [caption, box] :
         {std::pair{QStringLiteral("&Dress:"), m_dressCleaning},
          std::pair{QStringLiteral("Je&wellery:"), m_jewelleryCleaning}}) {
        auto* label = new QLabel(caption, m_cleaning);
        label->setBuddy(box);
        cleaning->addWidget(label);
        cleaning->addWidget(box);
        cleaning->addSpacing(12);
    }
    cleaning->addStretch();

    auto* settings = new QHBoxLayout;
    settings->addWidget(m_details, 1);
    settings->addWidget(m_cleaning, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_editSave);
    buttons->addWidget(m_closeCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_shop);
    layout->addLayout(settings);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setContentsMargins(14, 12, 14, 12);
    // SetFixedSize keeps the window at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The keyboard follows the form: the details, the logo's buttons, the
    // backup, the cleaning days, then Edit/Save and Close/Cancel.
    const QList<QWidget*> order{m_name,     m_tagline,    m_address,       m_phones,
                                m_email,    m_taxId,      m_currency,      m_upiId,
                                m_upiName,  m_terms,      m_chooseLogo,    m_removeLogo,
                                m_auto,     m_type,       m_dressCleaning, m_jewelleryCleaning,
                                m_editSave, m_closeCancel};
    // Chains each widget to the next in the list, giving the keyboard order described above.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_editSave, &QPushButton::clicked, this, &GeneralSettingsWindow::onEditSave);
    connect(m_closeCancel, &QPushButton::clicked, this, &GeneralSettingsWindow::onCloseCancel);
    connect(m_chooseLogo, &QPushButton::clicked, this, &GeneralSettingsWindow::chooseLogo);
    // Clearing the bytes changes only the window until Save; Cancel brings the stored logo back.
    connect(m_removeLogo, &QPushButton::clicked, this, [this] {
        m_logoBytes.clear();
        showLogo();
        // Focus moves to Choose Logo because showLogo has just disabled this button.
        m_chooseLogo->setFocus(Qt::OtherFocusReason);
    });
    // Escape presses Close/Cancel, so it cancels an edit or closes the window; the shortcut's
    // context keeps it to this window and its children.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_closeCancel, &QPushButton::click);
    installEntryKeys();

    // Missing stored details or cleaning days show the defaults instead.
    m_stored = loadShopDetails(m_ctx).value_or(defaultShopDetails());
    m_storedCleaning = loadCleaningDays(m_ctx).value_or(CleaningDays{});
    showStoredValues();
    // The window opens read-only, with Edit and Close as the button captions.
    setEditing(false);
}

// While editing, focus starts at the first detail; otherwise it rests on Edit.
void GeneralSettingsWindow::placeFocus() {
    if (m_editing) {
        m_name->setFocus(Qt::OtherFocusReason);
    } else {
        m_editSave->setFocus(Qt::OtherFocusReason);
    }
}

void GeneralSettingsWindow::showStoredValues() {
    m_name->setText(m_stored.name);
    m_tagline->setText(m_stored.tagline);
    m_address->setPlainText(m_stored.address);
    m_phones->setText(m_stored.phones);
    m_email->setText(m_stored.email);
    m_taxId->setText(m_stored.taxId);
    m_currency->setText(m_stored.currency);
    m_upiId->setText(m_stored.upiId);
    m_upiName->setText(m_stored.upiName);
    m_terms->setPlainText(m_stored.terms);
    m_logoBytes = m_stored.logo;
    showLogo();
    m_auto->setChecked(m_ctx.IsAutoBackup);
    // A stored type the list does not know shows as "Date" and stays in force.
    const int index = kTypes.indexOf(m_ctx.BackupType);
    m_type->setSelectedIndex(index >= 0 ? index : 0);
    m_dressCleaning->setValue(m_storedCleaning.dress);
    m_jewelleryCleaning->setValue(m_storedCleaning.jewellery);
}

void GeneralSettingsWindow::showLogo() {
    QPixmap picture;
    // Bytes that do not load as PNG show as No logo, the same as none, yet Remove stays enabled
    // because the bytes are not empty.
    if (!m_logoBytes.isEmpty()) picture.loadFromData(m_logoBytes, "PNG");
    if (picture.isNull()) {
        m_logo->setPixmap(QPixmap());
        m_logo->setText(kNoLogo);
    } else {
        // Scaled to 8 pixels less than the label each way, keeping the aspect ratio, so the
        // picture stays inside the frame.
        m_logo->setPixmap(picture.scaled(m_logo->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
    }
    // Remove is offered only while editing and only when there are bytes to remove.
    m_removeLogo->setEnabled(m_editing && !m_logoBytes.isEmpty());
}

// Builds the details from the boxes as typed, with the logo bytes of this session; onEditSave
// checks them before any save.
ShopDetails GeneralSettingsWindow::enteredDetails() const {
    ShopDetails d;
    d.name = m_name->text();
    d.tagline = m_tagline->text();
    d.address = m_address->toPlainText();
    d.phones = m_phones->text();
    d.email = m_email->text();
    d.taxId = m_taxId->text();
    d.currency = m_currency->text();
    d.upiId = m_upiId->text();
    d.upiName = m_upiName->text();
    d.terms = m_terms->toPlainText();
    d.logo = m_logoBytes;
    return d;
}

CleaningDays GeneralSettingsWindow::enteredCleaningDays() const {
    // An empty box needs no cleaning.
    return {m_dressCleaning->value().value_or(0), m_jewelleryCleaning->value().value_or(0)};
}

void GeneralSettingsWindow::setEditing(bool editing) {
    m_editing = editing;
    m_shop->setEnabled(editing);
    m_details->setEnabled(editing);
    m_cleaning->setEnabled(editing);
    // The same rule as in showLogo, since switching modes does not redraw the logo.
    m_removeLogo->setEnabled(editing && !m_logoBytes.isEmpty());
    m_editSave->setText(editing ? kSaveCaption : kEditCaption);
    m_closeCancel->setText(editing ? kCancelCaption : kCloseCaption);
}

void GeneralSettingsWindow::focusField(const QString& name) {
    // Does nothing when no child carries that name.
    if (auto* w = findChild<QWidget*>(name)) w->setFocus(Qt::OtherFocusReason);
}

void GeneralSettingsWindow::chooseLogo() {
    // Opens in the Misc folder; a declined dialog keeps the current logo.
    const QString path =
        m_dialogs.openFile(kLogoTitle, m_ctx.folder(QStringLiteral("Misc")), kLogoFilter);
    if (path.isEmpty()) return;
    QString error;
    const QByteArray logo = logoFromFile(path, &error);
    // An empty result means the file was refused, with the reason in error; the current logo
    // stays.
    if (logo.isEmpty()) {
        m_dialogs.fail(error);
        m_chooseLogo->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_logoBytes = logo;
    showLogo();
    m_chooseLogo->setFocus(Qt::OtherFocusReason);
}

// In read-only mode the button only switches to editing. While editing it checks the details, then
// the backup type, asks for confirmation, and only then touches the context.
void GeneralSettingsWindow::onEditSave() {
    if (!isEditing()) {
        setEditing(true);
        placeFocus();
        return;
    }
    ShopDetails details = enteredDetails();
    if (const CheckResult failed = validateShopDetails(details)) {
        m_dialogs.fail(failed->message);
        focusField(failed->field);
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
    // Update_General_Settings writes the row from these context fields, so they must be set before
    // the save; the previous values are kept above to put back.
    m_ctx.IsAutoBackup = m_auto->isChecked();
    m_ctx.BackupType = m_type->selectedText();
    const CleaningDays cleaning = enteredCleaningDays();
    const SaveResult saved = Save_General_Settings(m_ctx, details, cleaning);
    if (!saved) {
        // Not stored: the settings in force stay, and the window keeps what was chosen.
        m_ctx.IsAutoBackup = previousAuto;
        m_ctx.BackupType = previousType;
        // A failed write has already been reported, so only a refusal needs a message and focus
        // here.
        if (saved.isRefused()) {
            m_dialogs.fail(saved.refusal.message);
            focusField(saved.refusal.field);
        }
        return;
    }
    // The saved values become the stored copies, so showStoredValues shows them the next time.
    m_stored = details;
    m_storedCleaning = cleaning;
    setEditing(false);
    closeWindow();
}

void GeneralSettingsWindow::onCloseCancel() {
    // Cancel drops the edits by showing the stored values again; the context's backup settings are
    // changed only by a successful save.
    if (isEditing()) {
        setEditing(false);
        showStoredValues();
        placeFocus();
        return;
    }
    closeWindow();
}

}  // namespace kestrano
