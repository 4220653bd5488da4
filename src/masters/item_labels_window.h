#pragma once

#include "masters/item_labels.h"
#include "reports/barcode.h"
#include "reports/label_print.h"
#include "shell/child_window.h"

#include <functional>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace kestrano {

class DatePicker;

inline const QString kItemLabelsCaption = QStringLiteral("Item Labels");

// Labels for the chosen items, on A4 sheets or a roll printer: a print
// preview, the printer, or a PDF file. Anyone who rents out items may print
// them; a clerk labels new stock as it comes in.
class ItemLabelsWindow : public ChildWindow {
    Q_OBJECT
  public:
    static inline const QString kPdfTitle = QStringLiteral("Save Labels as PDF");
    static inline const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf)");

    ItemLabelsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);
    ~ItemLabelsWindow() override;

    // What the boxes ask for; nothing, after telling the operator, when a
    // box holds what cannot be printed.
    struct Request {
        LabelChoice choice;
        LabelLayout layout;
        BarcodeKind barcode = BarcodeKind::Code128;
    };
    std::optional<Request> request();

    // Asks for the printer (a print dialog unless replaced, as tests do).
    void setPrinterChooser(std::function<bool(QPrinter&)> choose);

    void printPreview();
    void print();
    void saveAsPdf();

    QComboBox* cboType() const { return m_type; }
    QLineEdit* txtCodes() const { return m_codes; }
    DatePicker* dtpSince() const { return m_since; }
    QComboBox* cboLayout() const { return m_layout; }
    QComboBox* cboBarcode() const { return m_barcode; }
    QDoubleSpinBox* txtTop() const { return m_top; }
    QDoubleSpinBox* txtLeft() const { return m_left; }
    QDoubleSpinBox* txtWidth() const { return m_width; }
    QDoubleSpinBox* txtHeight() const { return m_height; }
    QLabel* lblCount() const { return m_count; }
    QPushButton* cmdPreview() const { return m_preview; }
    QPushButton* cmdPrint() const { return m_print; }
    QPushButton* cmdSavePdf() const { return m_savePdf; }
    QPushButton* cmdClose() const { return m_close; }

  private:
    // The boxes' values as they stand, without telling the operator.
    std::optional<LabelChoice> typedChoice() const;
    LabelLayout typedLayout() const;
    // The chosen items of a valid request; nothing after telling why not.
    std::optional<QVector<LabelItem>> itemsToPrint(const Request& request);
    void layoutChanged();
    void showCount();
    QString currency();

    std::function<bool(QPrinter&)> m_choosePrinter;
    QComboBox* m_type;
    QLineEdit* m_codes;
    DatePicker* m_since;
    QComboBox* m_layout;
    QComboBox* m_barcode;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QLabel* m_count;
    QPushButton* m_preview;
    QPushButton* m_print;
    QPushButton* m_savePdf;
    QPushButton* m_close;
};

}  // namespace kestrano
