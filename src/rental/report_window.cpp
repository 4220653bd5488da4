/*
 * Shows a filled bill, given as HTML, in a print preview and lets the operator print it, save it
 * as PDF, zoom or close the window. The constructor sets the bill's page layout on the window's
 * own printer and wires the buttons and keys. The preview redraws by calling paintBill with m_html
 * each time it asks, so showBill stores the HTML before it refreshes. Printing asks
 * m_choosePrinter for the printer first; openBill renders a bill, reuses the open Report window or
 * makes one, and shows it.
 */
#include "rental/report_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "rental/bill.h"
#include "rental/bill_print.h"
#include "shell/main_window.h"
#include "shell/save_path.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrano {

// m_printer is declared before m_preview, so the printer already exists when the preview is handed
// its pointer.
ReportWindow::ReportWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmReport"), parent),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_title(new QLabel(this)),
      m_preview(new QPrintPreviewWidget(m_printer.get(), this)),
      m_print(new QPushButton(QStringLiteral("&Print"), this)),
      m_savePdf(new QPushButton(QStringLiteral("&Save as PDF"), this)),
      m_zoomIn(new QPushButton(QStringLiteral("Zoom &In"), this)),
      m_zoomOut(new QPushButton(QStringLiteral("Zoom &Out"), this)),
      m_fitPage(new QPushButton(QStringLiteral("&Fit Page"), this)),
      m_fitWidth(new QPushButton(QStringLiteral("Fit &Width"), this)),
      m_close(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(kCaption);
    // The bill's paper goes on the printer that both the preview and printing use, so both lay out
    // the same pages.
    m_printer->setPageLayout(billPageLayout());
    m_printer->setDocName(kCaption);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_preview->setObjectName(QStringLiteral("crViewer"));
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_savePdf->setObjectName(QStringLiteral("cmdSavePdf"));
    m_zoomIn->setObjectName(QStringLiteral("cmdZoomIn"));
    m_zoomOut->setObjectName(QStringLiteral("cmdZoomOut"));
    m_fitPage->setObjectName(QStringLiteral("cmdFitPage"));
    m_fitWidth->setObjectName(QStringLiteral("cmdFitWidth"));
    m_close->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_print, m_savePdf}) buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton* b : {m_zoomIn, m_zoomOut, m_fitPage, m_fitWidth}) buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(m_title, 1);
    buttons->addWidget(m_close);
    for (QPushButton* b : {m_print, m_savePdf, m_zoomIn, m_zoomOut, m_fitPage, m_fitWidth, m_close})
        b->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_preview, 1);
    layout->setContentsMargins(6, 6, 6, 6);

    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->fitInView();
    // The preview asks for pages whenever it refreshes; drawing from m_html means it always shows
    // the bill last given to showBill.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintBill(m_html, *printer); });
    connect(m_print, &QPushButton::clicked, this, &ReportWindow::print);
    connect(m_savePdf, &QPushButton::clicked, this, &ReportWindow::saveAsPdf);
    connect(m_zoomIn, &QPushButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(m_zoomOut, &QPushButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    connect(m_fitPage, &QPushButton::clicked, m_preview, &QPrintPreviewWidget::fitInView);
    connect(m_fitWidth, &QPushButton::clicked, m_preview, &QPrintPreviewWidget::fitToWidth);
    connect(m_close, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    // The keys work only while the focus is inside this window, and each one clicks its button, so
    // a key takes the same path as the button.
    auto shortcut = [this](const QKeySequence& keys, QPushButton* button) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, button, &QPushButton::click);
    };
    shortcut(QKeySequence(Qt::Key_Escape), m_close);
    shortcut(QKeySequence::ZoomIn, m_zoomIn);
    shortcut(QKeySequence::ZoomOut, m_zoomOut);
    shortcut(QKeySequence::Print, m_print);

    // The default chooser is a modal print dialog on the window's printer; accepting it means
    // print.
    m_choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::placeFocus() {
    m_preview->setFocus(Qt::OtherFocusReason);
}

// m_html must be set before updatePreview, or the refreshed preview would draw the bill shown
// before.
void ReportWindow::showBill(const QString& html, qint64 orderNumber) {
    m_html = html;
    m_orderNumber = orderNumber;
    m_title->setText(QStringLiteral("Bill No. ") + QString::number(orderNumber));
    // The document name becomes the print job's name for this bill.
    m_printer->setDocName(billTitle(orderNumber));
    m_preview->updatePreview();
}

QString ReportWindow::proposedPdfName() const {
    return QStringLiteral("Bill_") + QString::number(m_orderNumber) + QStringLiteral(".pdf");
}

void ReportWindow::setPrinterChooser(std::function<bool(QPrinter&)> choose) {
    m_choosePrinter = std::move(choose);
}

void ReportWindow::print() {
    // When the chooser declines, nothing is printed and the preview stays as it was.
    if (!m_choosePrinter(*m_printer)) return;
    paintBill(m_html, *m_printer);
    // The preview follows the paper chosen for printing.
    m_preview->updatePreview();
}

// The PDF is drawn from the HTML alone, apart from the printer, so the paper chosen for printing
// does not change it.
bool ReportWindow::savePdf(const QString& path) {
    const QByteArray pdf = billPdf(m_html, billTitle(m_orderNumber));
    // The path is shown with the platform's separators, e.g. "C:/Reports/Bill_12.pdf" reads
    // "C:\Reports\Bill_12.pdf" on Windows.
    const QString shown = QDir::toNativeSeparators(path);
    if (pdf.isEmpty()) {
        m_dialogs.fail(QStringLiteral("The bill could not be drawn as PDF."));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or short write leaves any file already at the path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        m_dialogs.fail(QStringLiteral("The bill could not be saved as ") + shown +
                       QStringLiteral(":\n") + file.errorString());
        return false;
    }
    m_dialogs.inform(QStringLiteral("The bill was saved as ") + shown + QLatin1Char('.'));
    return true;
}

void ReportWindow::saveAsPdf() {
    const QString folder = m_ctx.folder(QStringLiteral("Reports"));
    // The operator is offered "Bill_<number>.pdf" in the Reports folder; an empty path means the
    // dialog was cancelled.
    const QString path = askSavePath(m_dialogs, kPdfTitle, folder, proposedPdfName(), kPdfFilter,
                                     QStringLiteral("pdf"));
    if (!path.isEmpty()) savePdf(path);
}

void openBill(MainWindow& main, Context& ctx, Dialogs& dialogs, qint64 orderId) {
    // The wait cursor covers only the rendering and is restored before any message, so an error
    // box does not sit under a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BillResult bill = renderBill(ctx, orderId);
    QApplication::restoreOverrideCursor();
    if (!bill.ok()) {
        dialogs.show(*bill.message);
        return;
    }
    // An open window with the Report caption that is not a ReportWindow casts to null, and a new
    // window is made.
    auto* window = qobject_cast<ReportWindow*>(main.FindOpenWindow(ReportWindow::kCaption));
    if (!window) window = new ReportWindow(ctx, dialogs);
    window->showBill(bill.html, bill.orderNumber);
    main.showWindow(window);
}

std::function<void(qint64)> billPrinter(MainWindow& main, Context& ctx, Dialogs& dialogs) {
    // The function holds references to the frame, context and dialogs, so each must outlive it.
    return [&main, &ctx, &dialogs](qint64 orderId) { openBill(main, ctx, dialogs, orderId); };
}

}  // namespace kestrano
