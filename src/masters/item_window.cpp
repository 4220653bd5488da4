/*
 * ItemWindow is the entry window for one item type. It shows a search list, the detail boxes, two
 * photo boxes and the base class's button row, plus an Import button for operators allowed to
 * import. All data goes through its ItemService: Fill_List fills the list, showRow loads an item
 * with FillFields, and readEntry gathers the boxes into an ItemEntry for checking, saving or
 * deleting. m_id holds the shown item's ID and is 0 when none is shown. The import runs in a fixed
 * order: read the file, check with progress, preview, confirm with counts, then write.
 */
#include "masters/item_window.h"

#include "core/context.h"
#include "core/dialogs.h"
#include "masters/item_import.h"
#include "masters/item_import_window.h"
#include "masters/photo_box.h"
#include "rental/item_calendar_window.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"
#include "shell/search_list.h"
#include "store/helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// "1 item", "2 items".
QString countOf(int n, const char* one, const char* more) {
    // Only 1 takes the singular form, so 0 gives "0 items".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : more);
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

ItemWindow::ItemWindow(Context& ctx, Dialogs& dialogs, const QString& formName, QWidget* parent)
    : EntryWindow(ctx, dialogs, QStringLiteral("frmItem"), parent),
      m_service(ctx, formName),
      m_list(new SearchList(QStringLiteral("Code/Name:"), QStringLiteral("sprName"),
                            {{QStringLiteral("Code"), 1000}, {QStringLiteral("Name"), 2000}},
                            this)),
      m_details(new QGroupBox(this)),
      m_code(new NumberBox(m_details)),
      m_name(new QLineEdit(m_details)),
      m_rent(new NumberBox(m_details)),
      m_deposit(new NumberBox(m_details)),
      m_color(new QLineEdit(m_details)),
      m_size(new QLineEdit(m_details)),
      m_status(new QLabel(m_details)),
      m_active(new QCheckBox(QStringLiteral("Active"), m_details)),
      m_remarks(new QPlainTextEdit(m_details)),
      m_photo1(new PhotoBox(ctx, dialogs, QStringLiteral("Photo"), this)),
      m_photo2(new PhotoBox(ctx, dialogs, QStringLiteral("Photo"), this)) {
    // The window title is the form name, so it reads "Dress" or "Jewellery" as given.
    setWindowTitle(formName);
    const QString icon = m_service.windowIconPath();
    // An empty path leaves the default icon in place.
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    // Enter in the search box runs the search.
    EntryKeys::keepEnter(m_list->searchBox());

    // The details.
    m_details->setObjectName(QStringLiteral("fraDetails"));
    m_code->setObjectName(QStringLiteral("txtCode"));
    // The box cannot go past the last code. 0 is allowed, since the service rejects it with a
    // message.
    m_code->setRange(0, int(ItemService::kLastCode));
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMaxLength(ItemService::kNameLength);
    m_rent->setObjectName(QStringLiteral("txtRent_Amount"));
    // The limit matches kMaxAmount, so the service's amount check only matters for entries coming
    // from elsewhere.
    m_rent->setRange(0, int(ItemService::kMaxAmount));
    m_deposit->setObjectName(QStringLiteral("txtDeposit_Amount"));
    m_deposit->setRange(0, int(ItemService::kMaxAmount));
    // Enter in the deposit box does not move on.
    EntryKeys::keepEnter(m_deposit);
    m_color->setObjectName(QStringLiteral("txtColor"));
    m_color->setMaxLength(ItemService::kColorLength);
    m_size->setObjectName(QStringLiteral("txtSize"));
    m_size->setMaxLength(ItemService::kSizeLength);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAutoFillBackground(true);
    m_status->setStyleSheet(QStringLiteral("color: blue; background-color: rgb(224, 224, 224);"));
    // The status label matches a line edit's height so that its form row lines up with the others.
    m_status->setFixedHeight(m_name->sizeHint().height());
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_active->setObjectName(QStringLiteral("chkIsActive"));
    // The checkbox stays hidden but is still shown into, read back and saved; startNewEntry ticks
    // it.
    m_active->setVisible(false);
    m_remarks->setObjectName(QStringLiteral("txtRemarks"));
    // Tab leaves the box instead of inserting a tab character.
    m_remarks->setTabChangesFocus(true);
    m_remarks->setFixedHeight(70);
    // The filter handles the double Enter and trims trailing breaks when the box loses focus.
    m_remarks->installEventFilter(this);
    // The second photo box is hidden, yet it is still loaded, read and saved like the first.
    m_photo2->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(boldLabel(QStringLiteral("Code:"), m_details), m_code);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Rent Rs."), m_rent);
    form->addRow(QStringLiteral("Deposit Rs.:"), m_deposit);
    form->addRow(QStringLiteral("Color:"), m_color);
    form->addRow(QStringLiteral("Size:"), m_size);
    form->addRow(QStringLiteral("Status"), m_status);
    form->addRow(QStringLiteral("Remarks:"), m_remarks);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_details->setLayout(form);
    // The minimum width is the width of 26 'M' characters in the box's font.
    m_details->setMinimumWidth(m_details->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 26);
    m_details->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Extra room goes to the list and the photo; the fields keep their height.
    // The photos sit beside the details so that Zoom works while viewing.
    auto* top = new QHBoxLayout;
    // Stretch goes 3 to the list, 2 to each photo and 0 to the details.
    top->addWidget(m_list, 3);
    top->addWidget(m_details, 0, Qt::AlignTop);
    top->addWidget(m_photo1, 2);
    top->addWidget(m_photo2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttonRow());
    if (ItemImport::canImport(ctx)) {
        m_import = new QPushButton(QStringLiteral("&Import\u2026"), this);
        m_import->setObjectName(QStringLiteral("cmdImport"));
        m_import->setAutoDefault(false);
        // count() - 1 places Import just before the last widget of the button row.
        buttonRow()->insertWidget(buttonRow()->count() - 1, m_import);
        connect(m_import, &QPushButton::clicked, this, &ItemWindow::importItems);
    }
    setTabOrder(m_code, m_name);
    setTabOrder(m_name, m_rent);
    setTabOrder(m_rent, m_deposit);
    setTabOrder(m_deposit, m_color);
    setTabOrder(m_color, m_size);
    setTabOrder(m_size, m_remarks);
    // The tab order runs through the fields and ends on the New/Save button.
    setTabOrder(m_remarks, cmdNewSave());

    connect(m_list->searchButton(), &QToolButton::clicked, this, &ItemWindow::Fill_List);
    // The search runs both from the button and from Return.
    connect(m_list->searchBox(), &QLineEdit::returnPressed, this, &ItemWindow::Fill_List);
    // The next label scanned, or code typed, replaces the one searched for
    // instead of running on from it.
    connect(m_list->searchBox(), &QLineEdit::returnPressed, m_list->searchBox(),
            &QLineEdit::selectAll);
    // Any edit to the search text clears the shown item and returns to viewing, so the details
    // never show an item the new search may not list.
    connect(m_list->searchBox(), &QLineEdit::textChanged, this, [this] {
        ClearEntry();
        SetViewingState();
    });
    connect(m_list, &SearchList::rowChosen, this, &ItemWindow::showRow);
    // This also cuts pasted text. Setting the text emits textChanged again, but by then the text
    // is within 250 characters, so the loop stops after one round.
    connect(m_remarks, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_remarks->toPlainText();
        if (text.size() > ItemService::kRemarksLength) {
            m_remarks->setPlainText(text.left(ItemService::kRemarksLength));
            m_remarks->moveCursor(QTextCursor::End);
        }
    });

    // The calendar gets 0 for a new entry, otherwise m_id, and a caption such as "Code 1234" built
    // from the code box.
    addItemCalendarKey(
        m_ctx, this, [this] { return IsNewEntry() ? 0 : m_id; },
        [this] { return QStringLiteral("Code %1").arg(m_code->text()); });
    installEntryKeys();
    ClearEntry();
    SetViewingState();
    // The first fill uses the empty search box, so every item of the type is listed.
    Fill_List();
}

QLineEdit* ItemWindow::txtSearch_Name() const {
    return m_list->searchBox();
}
QToolButton* ItemWindow::cmdSearch() const {
    return m_list->searchButton();
}
Grid* ItemWindow::sprName() const {
    return m_list->grid();
}

void ItemWindow::Fill_List() {
    QList<QPair<qint64, QStringList>> rows;
    for (const ItemListRow& item : m_service.Fill_List(m_list->searchBox()->text())) {
        // Each row keeps the item's ID as its key and shows the code and name.
        rows.append({item.id, {QString::number(item.code), item.name}});
    }
    m_list->setRows(rows);
}

void ItemWindow::showRow(int row) {
    const qint64 id = m_list->idOfRow(row);
    // A row without a positive ID is ignored, and the shown item is left as it is.
    if (id <= 0) return;
    // The details are cleared before loading, so a failed load leaves them empty.
    ClearEntry();
    SetViewingState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<ItemEntry> entry = m_service.FillFields(id);
    QApplication::restoreOverrideCursor();
    if (!entry) return;
    showEntry(*entry);
    const bool admin = ItemService::canEdit(m_ctx);
    // Both flags come from canEdit, so a non-administrator gets false for each.
    entryShown(admin, admin);
}

QSize ItemWindow::sizeHint() const {
    // The window is never suggested smaller than 1020 by 560.
    return EntryWindow::sizeHint().expandedTo(QSize(1020, 560));
}

void ItemWindow::showEntry(const ItemEntry& entry) {
    // Keeping the ID makes a later save update this row instead of adding a new one.
    m_id = entry.id;
    m_code->setValue(int(entry.code));
    m_name->setText(entry.name);
    m_rent->setValue(int(entry.rentAmount));
    m_deposit->setValue(int(entry.depositAmount));
    m_color->setText(entry.color);
    m_size->setText(entry.size);
    m_status->setText(entry.status);
    m_active->setChecked(entry.isActive);
    m_remarks->setPlainText(entry.remarks);
    m_photo1->loadStored(entry.photo1.hasPicture, entry.photo1.storedPath);
    m_photo2->loadStored(entry.photo2.hasPicture, entry.photo2.storedPath);
    // A long value shows from its start.
    for (QLineEdit* box : detailBoxes()) box->setCursorPosition(0);
}

ItemEntry ItemWindow::readEntry() const {
    ItemEntry entry;
    entry.id = m_id;
    // An empty box reads as 0. That is allowed for the amounts but fails the code check.
    entry.code = m_code->value().value_or(0);
    entry.name = m_name->text();
    entry.rentAmount = m_rent->value().value_or(0);
    entry.depositAmount = m_deposit->value().value_or(0);
    entry.color = m_color->text();
    entry.size = m_size->text();
    // The status is read back, but SaveFields never writes it.
    entry.status = m_status->text();
    entry.isActive = m_active->isChecked();
    entry.remarks = m_remarks->toPlainText();
    entry.photo1 = m_photo1->slot();
    entry.photo2 = m_photo2->slot();
    return entry;
}

void ItemWindow::ClearEntry() {
    m_id = 0;
    // The number boxes are set to no value, not 0, so they show empty.
    for (NumberBox* box : {m_code, m_rent, m_deposit}) box->setValue(std::nullopt);
    for (QLineEdit* box : {m_name, m_color, m_size}) box->clear();
    m_status->clear();
    m_remarks->clear();
    m_active->setChecked(false);
    m_photo1->reset();
    m_photo2->reset();
    // The Enter memory is cleared, so an Enter typed before the clear cannot pair with the next
    // one.
    m_remarksKeys.reset();
}

void ItemWindow::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
    // Not while an entry is being typed.
    if (m_import) m_import->setEnabled(enabled);
}
void ItemWindow::setDetailsEnabled(bool enabled) {
    // While viewing, the values stay in plain, readable text.
    for (QLineEdit* box : detailBoxes()) box->setReadOnly(!enabled);
    m_remarks->setReadOnly(!enabled);
    m_photo1->setEditable(enabled);
    m_photo2->setEditable(enabled);
}

QList<QLineEdit*> ItemWindow::detailBoxes() const {
    // NumberBox entries appear in this list of line edits, so read-only mode and cursor placement
    // treat them like the text boxes.
    return {m_code, m_name, m_rent, m_deposit, m_color, m_size};
}

CheckResult ItemWindow::ValidateEntry() {
    ItemEntry entry = readEntry();
    // The service trims the copy read from the boxes, not the boxes themselves, so the texts are
    // written back below.
    const CheckResult result = m_service.ValidateEntry(entry);
    // The trimmed texts go back into the boxes whatever the outcome.
    m_name->setText(entry.name);
    m_color->setText(entry.color);
    m_size->setText(entry.size);
    // The remarks are reset only when they changed, because setPlainText moves the cursor and
    // emits textChanged.
    if (m_remarks->toPlainText() != entry.remarks) m_remarks->setPlainText(entry.remarks);
    return result;
}

bool ItemWindow::saveEntry() {
    ItemEntry entry = readEntry();
    const SaveResult saved = m_service.SaveFields(entry, IsNewEntry());
    // A refusal is shown here. A failure without a refusal was either reported already or came
    // from a non-administrator.
    if (saved.isRefused()) showRefusal(saved.refusal);
    if (!saved) return false;
    Fill_List();
    return true;
}

bool ItemWindow::deleteEntry() {
    // Uses the shown item's ID. deleteItem repeats the admin and usage checks itself.
    const SaveResult deleted = m_service.deleteItem(m_id);
    if (deleted.isRefused()) showRefusal(deleted.refusal);
    if (!deleted) return false;
    Fill_List();
    return true;
}

void ItemWindow::importItems() {
    const QString file =
        m_dialogs.openFile(QStringLiteral("Import Items"), QDir::homePath(),
                           QStringLiteral("Catalogue Files (*.csv *.xlsx);;All Files (*)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) return;
    ItemImport importer(m_ctx);
    const QString refusal = importer.read(file);
    if (!refusal.isEmpty()) {
        m_dialogs.fail(refusal);
        return;
    }
    const ImportResult preview = importStep(importer, false, false);
    // Only a fully checked file goes on to the preview; other statuses have already been reported
    // or were stopped.
    if (preview.status != ImportResult::Status::Checked) return;  // stopped, or reported

    ItemImportDialog dialog(file, preview, ItemImportDialog::Mode::Preview, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const bool leaveOut = dialog.leavesRefusedOut();
    const int added = preview.count(ImportRow::Outcome::Added);
    const int updated = preview.count(ImportRow::Outcome::Updated);
    // With 3 to add and 2 to update, this reads "Import 5 items: 3 to add, 2 to update?". When
    // refused rows are left out and there is 1, " The 1 refused row is left out." is appended.
    QString question = QStringLiteral("Import %1: %2 to add, %3 to update?")
                           .arg(countOf(added + updated, "item", "items"))
                           .arg(added)
                           .arg(updated);
    if (leaveOut) {
        question += QStringLiteral(" The %1 left out.")
                        .arg(countOf(preview.count(ImportRow::Outcome::Refused), "refused row is",
                                     "refused rows are"));
    }
    if (!m_dialogs.ask(question)) return;

    // The write pass reads the same importer and honours the preview dialog's choice to leave
    // refused rows out.
    const ImportResult done = importStep(importer, true, leaveOut);
    switch (done.status) {
        case ImportResult::Status::Imported:
            Fill_List();
            m_dialogs.inform(QStringLiteral("Items imported: %1.").arg(done.counts()));
            break;
        case ImportResult::Status::Refused:
            // The data file changed since the preview: another program's items.
            m_dialogs.fail(QStringLiteral("Nothing was imported: %1.").arg(done.counts()));
            break;
        case ImportResult::Status::Stopped:
            m_dialogs.inform(QStringLiteral("The import was stopped; nothing was imported."));
            return;
        default:
            return;  // reported
    }
    // What the operator was not shown yet: rows refused since the preview, photos not copied.
    if (done.count(ImportRow::Outcome::Refused) != preview.count(ImportRow::Outcome::Refused) ||
        done.photosNotCopied > 0) {
        ItemImportDialog(file, done, ItemImportDialog::Mode::Result, this).exec();
    }
}

// The progress range is 0 to the importer's row count, and the dialog appears only after 400 ms.
// Pressing Stop makes onProgress return false.
ImportResult ItemWindow::importStep(ItemImport& importer, bool writing, bool leaveOut) {
    // A big file takes a while: the progress shows, and Stop ends it with nothing kept.
    QProgressDialog progress(
        writing ? QStringLiteral("Importing the rows...") : QStringLiteral("Checking the rows..."),
        QStringLiteral("&Stop"), 0, importer.rowCount(), this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    importer.onProgress = [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    };
    ImportResult result = writing ? importer.write(leaveOut) : importer.check();
    // The callback captures the local dialog, so it is cleared before that dialog goes out of
    // scope.
    importer.onProgress = nullptr;
    return result;
}

void ItemWindow::readAgain() {
    // Only an item deleted meanwhile asks for it: nothing is left to edit.
    if (IsNewEntry() || m_service.FillFields(m_id)) return;
    ClearEntry();
    SetViewingState();
    Fill_List();
}

void ItemWindow::startNewEntry() {
    // Ticking Active here matches ItemService::newEntry.
    m_active->setChecked(true);
}

void ItemWindow::focusFirstField() {
    m_code->setFocus();
}

void ItemWindow::focusList() {
    m_list->grid()->setFocus();
}

void ItemWindow::focusCheckFailure(const CheckFailure& failure) {
    // An item gone meanwhile has left nothing to correct.
    if (!isEditing()) {
        focusList();
        return;
    }
    // The failure's field is a box's object name, such as "txtRent_Amount". An empty or unknown
    // name falls back to the code box.
    auto* box = m_details->findChild<QWidget*>(failure.field);
    if (!box) box = m_code;
    box->setFocus();
    // Only line edits have their text selected; the remarks box just gets the focus.
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
}

void ItemWindow::afterUnloadRefused() {
    cmdNewSave()->setFocus();
}

bool ItemWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_remarks) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter becomes '\r' whatever text the key carries. Keys with no text, such as arrows
            // or Shift, pass an empty character, which breaks an Enter pair.
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const QChar typed =
                enter ? QChar(u'\r') : (key->text().isEmpty() ? QChar() : key->text().at(0));
            if (m_remarksKeys.typed(typed)) {
                // The second Enter in a row moves on to Save; leaving trims the break.
                cmdNewSave()->setFocus();
                // Consuming the second Enter keeps it from adding a second line break. The first
                // Enter's break is then removed by the focus-out trim.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const QString trimmed = TrimTrailingBreaks(m_remarks->toPlainText());
            if (trimmed != m_remarks->toPlainText()) m_remarks->setPlainText(trimmed);
        }
    }
    // Every event, handled here or not, still reaches the base class filter unless it was consumed
    // above.
    return EntryWindow::eventFilter(watched, event);
}

}  // namespace kestrano
