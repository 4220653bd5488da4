/*
 * Declares the shop-settings child window, whose widgets callers reach through public accessors
 * that return the window's own widget pointers. Apart from the widgets, it keeps the stored shop
 * details and cleaning days, the logo's bytes and an editing flag. The private const methods
 * enteredDetails and enteredCleaningDays return fresh ShopDetails and CleaningDays values without
 * changing the window, and isEditing reports the flag to ChildWindow.
 */
#pragma once

#include "maintenance/shop_details.h"
#include "rental/cleaning_days.h"
#include "shell/child_window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrano {

class ListCombo;
class NumberBox;

// Administrators set what the bills and printed reports say about the shop
// (its name, address, terms, logo and so on), switch the automatic backup at
// exit on or off, choose how its file is named, and set the cleaning days
// each item type needs between rentals.
class GeneralSettingsWindow : public ChildWindow {
    Q_OBJECT
  public:
    // Caption and name filter for choosing the logo file; the filter follows the Qt file-dialog
    // form "Label (*.ext ...)", so only the listed picture extensions are offered.
    static inline const QString kLogoTitle = QStringLiteral("Choose the Shop's Logo");
    static inline const QString kLogoFilter =
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)");

    // Needs a Context and a Dialogs object from the caller; parent defaults to none.
    GeneralSettingsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    // These four overrides answer ChildWindow's questions with fixed values, except isEditing,
    // which follows m_editing.
    bool isEditing() const override { return m_editing; }
    GuardStyle guardStyle() const override { return GuardStyle::BringOtherToFront; }
    bool keepsInsideMainWindow() const override { return false; }
    bool hasFixedFrame() const override { return true; }

    // Each accessor hands out the widget itself, not a copy, so a caller that reads or sets it
    // acts on the window directly.
    QLineEdit* txtShopName() const { return m_name; }
    QLineEdit* txtTagline() const { return m_tagline; }
    QPlainTextEdit* txtAddress() const { return m_address; }
    QLineEdit* txtPhones() const { return m_phones; }
    QLineEdit* txtEmail() const { return m_email; }
    QLineEdit* txtTaxID() const { return m_taxId; }
    QLineEdit* txtCurrency() const { return m_currency; }
    QLineEdit* txtUpiID() const { return m_upiId; }
    QLineEdit* txtUpiName() const { return m_upiName; }
    QPlainTextEdit* txtTerms() const { return m_terms; }
    QLabel* imgLogo() const { return m_logo; }
    QPushButton* cmdLogo() const { return m_chooseLogo; }
    QPushButton* cmdRemoveLogo() const { return m_removeLogo; }
    QCheckBox* chkIsAutoBackup() const { return m_auto; }
    ListCombo* cboBackupType() const { return m_type; }
    NumberBox* txtDressCleaningDays() const { return m_dressCleaning; }
    NumberBox* txtJewelleryCleaningDays() const { return m_jewelleryCleaning; }
    QPushButton* cmdEditSave() const { return m_editSave; }
    QPushButton* cmdCloseCancel() const { return m_closeCancel; }

  protected:
    void placeFocus() override;

  private:
    void showStoredValues();
    void showLogo();
    // Both are const, so they can only read the widgets and members; they cannot update m_stored
    // or m_storedCleaning.
    ShopDetails enteredDetails() const;
    CleaningDays enteredCleaningDays() const;
    void setEditing(bool editing);
    void onEditSave();
    void onCloseCancel();
    void chooseLogo();
    void focusField(const QString& name);

    QGroupBox* m_shop;
    QLineEdit* m_name;
    QLineEdit* m_tagline;
    QPlainTextEdit* m_address;
    QLineEdit* m_phones;
    QLineEdit* m_email;
    QLineEdit* m_taxId;
    QLineEdit* m_currency;
    QLineEdit* m_upiId;
    QLineEdit* m_upiName;
    QPlainTextEdit* m_terms;
    QLabel* m_logo;
    QPushButton* m_chooseLogo;
    QPushButton* m_removeLogo;
    QGroupBox* m_details;
    QCheckBox* m_auto;
    ListCombo* m_type;
    QGroupBox* m_cleaning;
    NumberBox* m_dressCleaning;
    NumberBox* m_jewelleryCleaning;
    QPushButton* m_editSave;
    QPushButton* m_closeCancel;
    // Plain values held apart from the widgets, of the same types that enteredDetails and
    // enteredCleaningDays return.
    ShopDetails m_stored;
    CleaningDays m_storedCleaning;
    QByteArray m_logoBytes;  // the logo as it stands in the window
    // Starts false, so a new window reports that it is not editing until setEditing changes it.
    bool m_editing = false;
};

}  // namespace kestrano
