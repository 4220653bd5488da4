#pragma once

#include "masters/item_import.h"
#include "masters/item_service.h"
#include "shell/entry_window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kestrano {

class Grid;
class NumberBox;
class SearchList;
class PhotoBox;

// The catalogue of one item type ("Dress" or "Jewellery"): a searchable list
// beside the details of one item with its photo.
class ItemWindow : public EntryWindow {
    Q_OBJECT
  public:
    ItemWindow(Context& ctx, Dialogs& dialogs, const QString& formName, QWidget* parent = nullptr);

    const QString& FormName() const { return m_service.formName(); }
    ItemService& service() { return m_service; }

    QLineEdit* txtSearch_Name() const;
    QToolButton* cmdSearch() const;
    Grid* sprName() const;
    NumberBox* txtCode() const { return m_code; }
    QLineEdit* txtName() const { return m_name; }
    NumberBox* txtRent_Amount() const { return m_rent; }
    NumberBox* txtDeposit_Amount() const { return m_deposit; }
    QLineEdit* txtColor() const { return m_color; }
    QLineEdit* txtSize() const { return m_size; }
    QLabel* lblStatus() const { return m_status; }
    QPlainTextEdit* txtRemarks() const { return m_remarks; }
    PhotoBox* photo1() const { return m_photo1; }
    // Administrators only; null for others.
    QPushButton* cmdImport() const { return m_import; }
    qint64 shownId() const { return m_id; }

    QSize sizeHint() const override;

    void Fill_List();
    // Shows the item of a list row (as a double-click or Enter on it does).
    void showRow(int row);
    // Asks for a catalogue file, shows what importing it does, row by row,
    // and imports it when the operator says so.
    void importItems();

  protected:
    void ClearEntry() override;
    void setListEnabled(bool enabled) override;
    void setDetailsEnabled(bool enabled) override;
    CheckResult ValidateEntry() override;
    QString saveQuestion() const override { return m_service.saveQuestion(); }
    void readAgain() override;
    bool saveEntry() override;
    QString deleteQuestion() const override { return m_service.deleteQuestion(); }
    CheckResult deleteRefusal() override { return m_service.checkDelete(m_id); }
    bool deleteEntry() override;
    void startNewEntry() override;
    void focusFirstField() override;
    void focusList() override;
    void focusCheckFailure(const CheckFailure& failure) override;
    QString unloadGuardMessage() const override {
        return QStringLiteral("Save or Cancel the Record");
    }
    void afterUnloadRefused() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Checks or writes the rows, with a progress for a big file.
    ImportResult importStep(ItemImport& importer, bool writing, bool leaveOut);
    ItemEntry readEntry() const;
    QList<QLineEdit*> detailBoxes() const;
    void showEntry(const ItemEntry& entry);

    ItemService m_service;
    RemarksKeys m_remarksKeys;
    qint64 m_id = 0;
    SearchList* m_list;
    QGroupBox* m_details;
    NumberBox* m_code;
    QLineEdit* m_name;
    NumberBox* m_rent;
    NumberBox* m_deposit;
    QLineEdit* m_color;
    QLineEdit* m_size;
    QLabel* m_status;
    QCheckBox* m_active;
    QPlainTextEdit* m_remarks;
    PhotoBox* m_photo1;
    PhotoBox* m_photo2;
    QPushButton* m_import = nullptr;
};

}  // namespace kestrano
