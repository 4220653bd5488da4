/*
 * Window for printing item labels. The Items group builds a LabelChoice, the Paper group a
 * LabelLayout and a barcode kind, and a line below shows how many labels and sheets the choice
 * gives. Print Preview, Print and Save as PDF each go through request to check the inputs and
 * itemsToPrint to load the items, then paint or export them. Failures go to the Dialogs fail
 * message. The count line is worked out again, with a database read, whenever the type, codes,
 * date or layout change.
 */
#include "masters/item_labels_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "maintenance/shop_details.h"
#include "masters/item_service.h"
#include "reports/report_export.h"
#include "shell/inputs.h"
#include "shell/save_path.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// One decimal with a step of 0.5, shown with an " mm" suffix.
QDoubleSpinBox* millimetres(QWidget* parent, const QString& name, qreal low, qreal high,
                            qreal value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

}  // namespace

ItemLabelsWindow::ItemLabelsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmItemLabels"), parent),
      m_type(new QComboBox(this)),
      m_codes(new QLineEdit(this)),
      m_since(new DatePicker(this)),
      m_layout(new QComboBox(this)),
      m_barcode(new QComboBox(this)),
      m_top(millimetres(this, QStringLiteral("txtTop"), -LabelLayout::kMaxOffsetMm,
                        LabelLayout::kMaxOffsetMm, 0)),
      m_left(millimetres(this, QStringLiteral("txtLeft"), -LabelLayout::kMaxOffsetMm,
                         LabelLayout::kMaxOffsetMm, 0)),
      m_width(millimetres(this, QStringLiteral("txtWidth"), LabelLayout::kMinRollMm,
                          LabelLayout::kMaxRollMm, LabelLayout().rollWidthMm)),
      m_height(millimetres(this, QStringLiteral("txtHeight"), LabelLayout::kMinRollMm,
                           LabelLayout::kMaxRollMm, LabelLayout().rollHeightMm)),
      m_count(new QLabel(this)),
      m_preview(new QPushButton(QStringLiteral("Print Pre&view"), this)),
      m_print(new QPushButton(QStringLiteral("&Print"), this)),
      m_savePdf(new QPushButton(QStringLiteral("Save as P&DF"), this)),
      m_close(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(kItemLabelsCaption);
    m_type->setObjectName(QStringLiteral("cboType"));
    m_codes->setObjectName(QStringLiteral("txtCodes"));
    m_since->setObjectName(QStringLiteral("dtpSince"));
    m_layout->setObjectName(QStringLiteral("cboLayout"));
    m_barcode->setObjectName(QStringLiteral("cboBarcode"));
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_preview->setObjectName(QStringLiteral("cmdPreview"));
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_savePdf->setObjectName(QStringLiteral("cmdSavePdf"));
    m_close->setObjectName(QStringLiteral("cmdClose"));

    // Empty data for both types becomes an empty LabelChoice type, which adds no type condition to
    // the query.
    m_type->addItem(QStringLiteral("Dress and Jewellery"), QString());
    m_type->addItem(QStringLiteral("Dress"), QStringLiteral("Dress"));
    m_type->addItem(QStringLiteral("Jewellery"), QStringLiteral("Jewellery"));
    m_codes->setPlaceholderText(QStringLiteral("all, one code, or FROM-TO"));
    m_codes->setMaxLength(21);
    m_since->setClock(&m_ctx.clock);
    // The data names are what typedLayout passes to labelKindFromName.
    m_layout->addItem(QStringLiteral("A4 sheet, 3 x 8 labels of 70 x 37 mm"),
                      QStringLiteral("3x8"));
    m_layout->addItem(QStringLiteral("A4 sheet, 4 x 10 labels of 52.5 x 29.7 mm"),
                      QStringLiteral("4x10"));
    m_layout->addItem(QStringLiteral("Roll, one label to a page"), QStringLiteral("roll"));
    // The data is the BarcodeKind as an int, cast back in request.
    m_barcode->addItem(QStringLiteral("Code 128"), int(BarcodeKind::Code128));
    m_barcode->addItem(QStringLiteral("QR code"), int(BarcodeKind::Qr));

    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* items = new QGroupBox(QStringLiteral("Items"), this);
    auto* itemForm = new QFormLayout(items);
    itemForm->addRow(label("Item T&ype", m_type), m_type);
    itemForm->addRow(label("C&odes", m_codes), m_codes);
    itemForm->addRow(label("Added &Since", m_since), m_since);
    auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperForm = new QFormLayout(paper);
    paperForm->addRow(label("&Layout", m_layout), m_layout);
    paperForm->addRow(label("Barcode &Kind", m_barcode), m_barcode);
    paperForm->addRow(label("Top Offs&et", m_top), m_top);
    paperForm->addRow(label("Left O&ffset", m_left), m_left);
    paperForm->addRow(label("Roll &Width", m_width), m_width);
    paperForm->addRow(label("Roll Hei&ght", m_height), m_height);
    // Gives the inputs a minimum width of twenty 'M' widths in the window's font.
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_type, m_codes, m_since, m_layout, m_barcode})
        w->setMinimumWidth(wide);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_preview, m_print, m_savePdf}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    for (QPushButton* b : {m_preview, m_print, m_savePdf, m_close}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(items);
    layout->addWidget(paper);
    layout->addWidget(m_count);
    layout->addLayout(buttons);

    QWidget* order[] = {m_type,  m_codes,  m_since,   m_layout, m_barcode, m_top,  m_left,
                        m_width, m_height, m_preview, m_print,  m_savePdf, m_close};
    // Chains each widget to the next, top to bottom and then along the buttons.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    installEntryKeys();

    connect(m_preview, &QPushButton::clicked, this, &ItemLabelsWindow::printPreview);
    connect(m_print, &QPushButton::clicked, this, &ItemLabelsWindow::print);
    connect(m_savePdf, &QPushButton::clicked, this, &ItemLabelsWindow::saveAsPdf);
    connect(m_close, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Escape and the Print key click the buttons, so they take the same path as a mouse click;
    // they act while focus is in this window.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, m_close, &QPushButton::click);
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    printKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, m_print, &QPushButton::click);

    // Type, codes and date change the count; the layout goes through layoutChanged, which also
    // switches which paper boxes are enabled.
    connect(m_type, &QComboBox::currentIndexChanged, this, &ItemLabelsWindow::showCount);
    connect(m_codes, &QLineEdit::textChanged, this, &ItemLabelsWindow::showCount);
    connect(m_since, &DatePicker::dateChanged, this, &ItemLabelsWindow::showCount);
    connect(m_layout, &QComboBox::currentIndexChanged, this, &ItemLabelsWindow::layoutChanged);

    // By default asks with the print dialog; setPrinterChooser can replace it, and print stops
    // when the chooser returns false.
    m_choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Sets the paper boxes' first state and fills the count line once.
    layoutChanged();
}

ItemLabelsWindow::~ItemLabelsWindow() = default;

void ItemLabelsWindow::setPrinterChooser(std::function<bool(QPrinter&)> choose) {
    m_choosePrinter = std::move(choose);
}

// Empty codes keep 0 and 0, i.e. every code; codes that do not parse make the whole choice
// nothing.
std::optional<LabelChoice> ItemLabelsWindow::typedChoice() const {
    LabelChoice choice;
    choice.type = m_type->currentData().toString();
    if (!m_codes->text().trimmed().isEmpty() &&
        !parseCodeRange(m_codes->text(), &choice.codeFrom, &choice.codeTo)) {
        return std::nullopt;
    }
    choice.addedSince = m_since->date();
    return choice;
}

LabelLayout ItemLabelsWindow::typedLayout() const {
    LabelLayout layout;
    labelKindFromName(m_layout->currentData().toString(), &layout.kind);
    layout.topMm = m_top->value();
    layout.leftMm = m_left->value();
    layout.rollWidthMm = m_width->value();
    layout.rollHeightMm = m_height->value();
    return layout;
}

void ItemLabelsWindow::layoutChanged() {
    // Offsets apply to sheets and the roll size only to rolls, so only the boxes for the chosen
    // kind are enabled.
    const bool roll = typedLayout().kind == LabelLayout::Kind::Roll;
    for (QWidget* w : {m_top, m_left}) w->setEnabled(!roll);
    for (QWidget* w : {m_width, m_height}) w->setEnabled(roll);
    showCount();
}

void ItemLabelsWindow::showCount() {
    const std::optional<LabelChoice> choice = typedChoice();
    if (!choice) {
        m_count->setText(QStringLiteral("Codes: one code, or the first and last as FROM-TO."));
        return;
    }
    // A failed read was reported already by loadLabelItems, so the count line is just cleared.
    const std::optional<QVector<LabelItem>> items = loadLabelItems(m_ctx, *choice);
    if (!items) {
        m_count->clear();
        return;
    }
    const qsizetype n = items->size();
    if (n == 0) {
        m_count->setText(QStringLiteral("No active item is chosen."));
        return;
    }
    const LabelLayout layout = typedLayout();
    const QString labels = n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n);
    if (layout.kind == LabelLayout::Kind::Roll) {
        m_count->setText(labels + QStringLiteral(", one to a page."));
        return;
    }
    // Rounds up: with 24 cells to a sheet, 24 labels give 23/24+1 = 1 sheet and 25 give 24/24+1 =
    // 2.
    const qsizetype sheets = (n - 1) / labelCells(layout).size() + 1;
    m_count->setText(labels + (sheets == 1 ? QStringLiteral(" on 1 sheet.")
                                           : QStringLiteral(" on %1 sheets.").arg(sheets)));
}

std::optional<ItemLabelsWindow::Request> ItemLabelsWindow::request() {
    const auto refuse = [this](const QString& message, QWidget* focus) {
        m_dialogs.fail(message);
        focus->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    };
    // A date typed and not yet taken is taken (or refused) now.
    if (!m_since->commitTyped()) {
        // No message here; focus returns to the date box.
        m_since->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    const std::optional<LabelChoice> choice = typedChoice();
    if (!choice) {
        return refuse(QStringLiteral("Codes: type one code, or the first and last code as "
                                     "FROM-TO (from 1 to %1), or leave it empty for all.")
                          .arg(ItemService::kLastCode),
                      m_codes);
    }
    // Built before the layout check so the check and the chosen focus both use the same layout.
    Request r{*choice, typedLayout(), BarcodeKind(m_barcode->currentData().toInt())};
    if (const QString problem = labelLayoutProblem(r.layout); !problem.isEmpty()) {
        // Focus goes to the first box in use for that kind: the width for a roll, the top offset
        // for a sheet.
        return refuse(problem, r.layout.kind == LabelLayout::Kind::Roll ? m_width : m_top);
    }
    return r;
}

// An empty list is refused here; a failed read comes back as nothing too, after loadLabelItems has
// reported it.
std::optional<QVector<LabelItem>> ItemLabelsWindow::itemsToPrint(const Request& request) {
    std::optional<QVector<LabelItem>> items = loadLabelItems(m_ctx, request.choice);
    if (items && items->isEmpty()) {
        m_dialogs.fail(QStringLiteral("No active item is chosen: there are no labels to print."));
        m_type->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return items;
}

QString ItemLabelsWindow::currency() {
    // Falls back to the default shop details when they cannot be loaded.
    return loadShopDetails(m_ctx).value_or(defaultShopDetails()).currency;
}

void ItemLabelsWindow::printPreview() {
    const std::optional<Request> r = request();
    if (!r) return;
    const std::optional<QVector<LabelItem>> items = itemsToPrint(*r);
    if (!items) return;
    // Read once before the preview, since the preview may ask to repaint several times.
    const QString symbol = currency();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kItemLabelsCaption);
    printer.setPageSize(labelPageSize(r->layout));
    // Zero margins leave placement to the layout's own offsets and cells.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgPrintPreview"));
    preview.setWindowTitle(kItemLabelsCaption);
    QString error;
    // Captured by reference; if a repaint fails, the last failure is kept and shown after the
    // preview closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* device) {
        QString why;
        if (!paintLabels(*device, *items, r->layout, r->barcode, symbol, &why)) error = why;
    });
    preview.exec();
    if (!error.isEmpty())
        m_dialogs.fail(QStringLiteral("The labels could not be shown:\n") + error);
}

void ItemLabelsWindow::print() {
    const std::optional<Request> r = request();
    if (!r) return;
    const std::optional<QVector<LabelItem>> items = itemsToPrint(*r);
    if (!items) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kItemLabelsCaption);
    printer.setPageSize(labelPageSize(r->layout));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // A cancelled printer choice ends quietly.
    if (!m_choosePrinter(printer)) return;
    QString error;
    bool printed = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor however the block is left.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        printed = paintLabels(printer, *items, r->layout, r->barcode, currency(), &error);
    }
    if (!printed) m_dialogs.fail(QStringLiteral("The labels could not be printed:\n") + error);
}

void ItemLabelsWindow::saveAsPdf() {
    const std::optional<Request> r = request();
    if (!r) return;
    const std::optional<QVector<LabelItem>> items = itemsToPrint(*r);
    if (!items) return;
    const QString path =
        askSavePath(m_dialogs, kPdfTitle, m_ctx.folder(QStringLiteral("Reports")),
                    kItemLabelsCaption + QStringLiteral(".pdf"), kPdfFilter, QStringLiteral("pdf"));
    // An empty path means the save was cancelled.
    if (path.isEmpty()) return;
    QString error;
    bool written = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const QByteArray pdf = labelsPdf(*items, r->layout, r->barcode, currency(), &error);
        // Nothing is written when labelsPdf returns no bytes; its error text is then the one
        // shown.
        written = !pdf.isEmpty() && writeWholeFile(path, pdf, &error);
    }
    // The path is shown with the platform's own separators in both messages.
    const QString shown = QDir::toNativeSeparators(path);
    if (!written) {
        m_dialogs.fail(QStringLiteral("The labels could not be saved as ") + shown +
                       QStringLiteral(":\n") + error);
        return;
    }
    m_dialogs.inform(QStringLiteral("The labels were saved as ") + shown + QLatin1Char('.'));
}

}  // namespace kestrano
