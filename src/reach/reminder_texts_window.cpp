/*
 * Builds the window that edits the reminder settings: a country code and two message texts. It
 * opens with the stored settings, or with the defaults when loadReminderSettings gives nothing.
 * Defaults only refills the boxes, and nothing is written until Save. Save validates, asks, calls
 * saveReminderSettings and closes only after a successful save. A failed check or a refusal shows
 * its message and focuses the child whose object name the failure carries, which is why the boxes
 * take their object names from reminder_fields.
 */
#include "reach/reminder_texts_window.h"

#include "core/dialogs.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {

// Tab moves on; Enter starts a new line of the message.
QPlainTextEdit* messageBox(QWidget* parent, const QString& name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics fm(box->font());
    // Five lines of the box's font, plus the frame and the document margin on both sides: with a
    // 16-pixel line spacing, a 1-pixel frame and a 4-pixel margin, that is 80 + 2 + 8 = 90 pixels.
    box->setFixedHeight(fm.lineSpacing() * 5 + 2 * box->frameWidth() +
                        int(box->document()->documentMargin() * 2));
    box->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('M')) * 40);
    return box;
}

}  // namespace

ReminderTextsWindow::ReminderTextsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent)
    : ChildWindow(ctx, dialogs, QStringLiteral("frmReminderTexts"), parent),
      m_code(new QLineEdit(this)),
      m_booking(messageBox(this, reminder_fields::BookingMessage)),
      m_return(messageBox(this, reminder_fields::ReturnMessage)),
      m_save(new QPushButton(kSaveCaption, this)),
      m_defaults(new QPushButton(QStringLiteral("De&faults"), this)),
      m_close(new QPushButton(kCloseCaption, this)) {
    setWindowTitle(kReminderTextsCaption);
    m_code->setObjectName(reminder_fields::CountryCode);
    m_code->setMaxLength(5);
    // Wide enough for five zeros, the longest code the box takes, plus 16 pixels.
    m_code->setMaximumWidth(m_code->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_defaults->setObjectName(QStringLiteral("cmdDefaults"));
    m_close->setObjectName(QStringLiteral("cmdClose"));

    auto* form = new QGridLayout;
    // Each label is the buddy of its box, so its & mnemonic moves the focus into that box.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label("Country Co&de", m_code), 0, 0);
    form->addWidget(m_code, 0, 1, Qt::AlignLeft);
    form->addWidget(label("Pick-&up Message", m_booking), 1, 0, Qt::AlignTop);
    form->addWidget(m_booking, 1, 1);
    form->addWidget(label("&Return Message", m_return), 2, 0, Qt::AlignTop);
    form->addWidget(m_return, 2, 1);
    // The placeholders are listed in one line, separated by spaces, and wrap when the window is
    // narrow.
    auto* help = new QLabel(QStringLiteral("Filled in for each customer: ") +
                                reminderPlaceholders().join(QStringLiteral(" ")),
                            this);
    help->setWordWrap(true);
    form->addWidget(help, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_defaults);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    setTabOrder(m_code, m_booking);
    setTabOrder(m_booking, m_return);
    setTabOrder(m_return, m_save);
    setTabOrder(m_save, m_defaults);
    setTabOrder(m_defaults, m_close);
    installEntryKeys();

    connect(m_save, &QPushButton::clicked, this, &ReminderTextsWindow::save);
    connect(m_defaults, &QPushButton::clicked, this, [this] {
        // Refills the boxes only; the defaults are stored when Save is used.
        showSettings(defaultReminderSettings());
        m_booking->setFocus(Qt::OtherFocusReason);
    });
    connect(m_close, &QPushButton::clicked, this, &ReminderTextsWindow::closeWindow);

    showSettings(loadReminderSettings(m_ctx).value_or(defaultReminderSettings()));
}

void ReminderTextsWindow::showSettings(const ReminderSettings& s) {
    m_code->setText(s.countryCode);
    m_booking->setPlainText(s.bookingMessage);
    m_return->setPlainText(s.returnMessage);
}

ReminderSettings ReminderTextsWindow::entered() const {
    return {m_code->text(), m_booking->toPlainText(), m_return->toPlainText()};
}

void ReminderTextsWindow::save() {
    ReminderSettings s = entered();
    // A set CheckResult means failure; when its field is empty or matches no child, the focus
    // stays where it is.
    if (const CheckResult failed = validateReminderSettings(s)) {
        m_dialogs.fail(failed->message);
        if (auto* w = findChild<QWidget*>(failed->field)) w->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_dialogs.ask(QStringLiteral("Save Reminder Texts?"))) return;
    const SaveResult saved = saveReminderSettings(m_ctx, s);
    if (saved.isRefused()) {
        m_dialogs.fail(saved.refusal.message);
        if (auto* w = findChild<QWidget*>(saved.refusal.field)) w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A false result that is no refusal shows no message here and keeps the window open.
    if (!saved) return;
    closeWindow();
}

}  // namespace kestrano
