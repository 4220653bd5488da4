#pragma once

#include "shell/child_window.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace kestrano {

class MainWindow;

// The "Report" window: the bill in a print preview, to print or to keep as PDF.
class ReportWindow : public ChildWindow {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Report");
    static inline const QString kPdfTitle = QStringLiteral("Save Bill as PDF");
    static inline const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf)");

    ReportWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);
    ~ReportWindow() override;

    bool opensMaximised() const override { return true; }

    // Shows a filled bill in place of the one shown before.
    void showBill(const QString& html, qint64 orderNumber);
    const QString& html() const { return m_html; }
    qint64 orderNumber() const { return m_orderNumber; }
    // "Bill_<number>.pdf"
    QString proposedPdfName() const;

    // Writes the bill as PDF; false after telling the operator why not.
    bool savePdf(const QString& path);
    // Asks for the printer (a print dialog unless replaced, as tests do) and
    // prints on it when the operator confirms.
    void setPrinterChooser(std::function<bool(QPrinter&)> choose);

    QPrintPreviewWidget* preview() const { return m_preview; }
    QPushButton* cmdPrint() const { return m_print; }
    QPushButton* cmdSavePdf() const { return m_savePdf; }
    QPushButton* cmdZoomIn() const { return m_zoomIn; }
    QPushButton* cmdZoomOut() const { return m_zoomOut; }
    QPushButton* cmdFitPage() const { return m_fitPage; }
    QPushButton* cmdFitWidth() const { return m_fitWidth; }
    QPushButton* cmdClose() const { return m_close; }

  protected:
    void placeFocus() override;

  private:
    void print();
    void saveAsPdf();

    std::unique_ptr<QPrinter> m_printer;
    QString m_html;
    qint64 m_orderNumber = 0;
    std::function<bool(QPrinter&)> m_choosePrinter;
    QLabel* m_title;
    QPrintPreviewWidget* m_preview;
    QPushButton* m_print;
    QPushButton* m_savePdf;
    QPushButton* m_zoomIn;
    QPushButton* m_zoomOut;
    QPushButton* m_fitPage;
    QPushButton* m_fitWidth;
    QPushButton* m_close;
};

// Fills the order's bill and shows it in the Report window, opening the
// window or bringing it to the front; a bill that cannot be made is told as
// an error and nothing opens.
void openBill(MainWindow& main, Context& ctx, Dialogs& dialogs, qint64 orderId);

// openBill bound to the frame, for an order window's Print button.
std::function<void(qint64)> billPrinter(MainWindow& main, Context& ctx, Dialogs& dialogs);

}  // namespace kestrano
