/*
 * Provides three input widgets for forms: a whole-number box, a date field with a pop-up calendar,
 * and a list combo without free typing. NumberBox gives its validator references to its own
 * bounds, so setRange() takes effect at once without replacing the validator. DatePicker holds a
 * date apart from its text: edits move the held date only once they form a whole date. The text is
 * judged by readTypedDate when Tab or Enter is pressed and when focus leaves, and a refused date
 * keeps the focus. Each widget re-emits key presses so that a window can react to them.
 */
#include "shell/inputs.h"

#include "core/clock.h"
#include "core/typed_date.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace kestrano {

namespace {

// Empty, or digits (with a leading minus when negatives are allowed) within the
// range. Above the maximum is refused outright so the operator cannot type it;
// below the minimum is intermediate and raised by fixup().
class WholeNumberValidator : public QValidator {
  public:
    // The references are read at each call, so they must outlive the validator; NumberBox passes
    // its own members.
    WholeNumberValidator(const int& min, const int& max, QObject* parent)
        : QValidator(parent), m_min(min), m_max(max) {}

    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Acceptable;
        // A lone minus is left open only when negatives are allowed.
        if (input == u"-") return m_min < 0 ? Intermediate : Invalid;
        bool ok = false;
        const qlonglong n = input.toLongLong(&ok);
        // toLongLong accepts a leading plus and surrounding spaces, so these are refused here to
        // keep digits only.
        if (!ok || input.startsWith(u'+') || input.contains(u' ')) return Invalid;
        if (n < 0 && m_min >= 0) return Invalid;
        if (n > m_max) return Invalid;
        // With a range of 10 to 99, typing 5 is Intermediate, because 50 may follow, while 150 is
        // Invalid.
        if (n < m_min) return n < 0 ? Invalid : Intermediate;
        return Acceptable;
    }

    void fixup(QString& input) const override {
        bool ok = false;
        const qlonglong n = input.toLongLong(&ok);
        if (!ok) {
            input.clear();
            return;
        }
        // Text below the range is raised to the minimum: 5 becomes 10.
        input = QString::number(std::clamp<qlonglong>(n, m_min, m_max));
    }

  private:
    const int& m_min;
    const int& m_max;
};

}  // namespace

// ---------------------------------------------------------------- NumberBox

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
    // The validator reads m_min and m_max by reference.
    setValidator(new WholeNumberValidator(m_min, m_max, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fires on every text change, including setText from code.
    connect(this, &QLineEdit::textChanged, this, &NumberBox::valueChanged);
}

void NumberBox::setRange(int minimum, int maximum) {
    m_min = minimum;
    // A maximum below the minimum collapses the range to the minimum alone.
    m_max = qMax(minimum, maximum);
    // Text that the new range no longer accepts is clamped into it at once.
    if (!text().isEmpty() && !hasAcceptableInput()) {
        QString t = text();
        validator()->fixup(t);
        setText(t);
    }
}

std::optional<int> NumberBox::value() const {
    bool ok = false;
    const int n = text().toInt(&ok);
    // Empty or non-numeric text gives no value.
    if (!ok) return std::nullopt;
    return n;
}

void NumberBox::setValue(std::optional<int> value) {
    setText(value ? QString::number(qBound(m_min, *value, m_max)) : QString());
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    // Emitted before the line edit handles the key, so handlers see the text as it was.
    if (!event->text().isEmpty()) emit keyPressed(event->text().at(0));
    QLineEdit::keyPressEvent(event);
}

// --------------------------------------------------------------- DatePicker

DatePicker::DatePicker(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    setSeparator(u'/');
    m_open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_open->setToolTip(tr("Calendar (F4)"));
    connect(m_open, &QAction::triggered, this, &DatePicker::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &DatePicker::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &DatePicker::normalise);
}

QString DatePicker::format() const {
    return QStringLiteral("dd") + m_separator + QStringLiteral("MM") + m_separator +
           QStringLiteral("yyyy");
}

// Reads only complete dates: one or two digit day and month and a four digit year from 1900, so
// "5/3/2024" is 5 March 2024. The digit loop refuses the signs that toInt accepts. "31/02/2024"
// yields an invalid QDate.
QDate DatePicker::parse(const QString& text, QChar separator) {
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 3) return {};
    const QString& d = parts[0];
    const QString& m = parts[1];
    const QString& y = parts[2];
    if (d.isEmpty() || d.size() > 2 || m.isEmpty() || m.size() > 2 || y.size() != 4) return {};
    bool okD = false, okM = false, okY = false;
    const int day = d.toInt(&okD);
    const int month = m.toInt(&okM);
    const int year = y.toInt(&okY);
    if (!okD || !okM || !okY || year < 1900) return {};
    for (const QString* part : {&d, &m, &y})
        for (QChar c : *part)
            if (!c.isDigit()) return {};
    return QDate(year, month, day);  // invalid when the day does not exist
}

void DatePicker::setSeparator(QChar separator) {
    m_separator = separator;
    // Digits and separators only, in the shape of a date being typed.
    const QString sep = QRegularExpression::escape(QString(separator));
    if (!m_validator) {
        m_validator = new QRegularExpressionValidator(this);
        setValidator(m_validator);
    }
    // Digits and the separators a clerk may type; the shape is judged when
    // the operator moves on.
    m_validator->setRegularExpression(
        QRegularExpression(QStringLiteral("[0-9/.\\- %1]{0,10}").arg(sep)));
    // Shows the held date again in the new format, or clears the text.
    setText(m_date.isValid() ? m_date.toString(format()) : QString());
}

void DatePicker::setCompact() {
    // Only the button is removed; F4 still opens the calendar.
    if (m_open) {
        removeAction(m_open);
        delete m_open;
        m_open = nullptr;
    }
    setTextMargins(0, 0, 0, 0);
    setFrame(false);
}

QDate DatePicker::today() const {
    // Uses a default Clock when none has been set.
    return m_clock ? m_clock->today() : Clock().today();
}

bool DatePicker::commitTyped() {
    QString typed = text();
    // Typed separators are turned into '/' before the text is read.
    typed.replace(m_separator, QLatin1Char('/'));
    const TypedDate read = readTypedDate(typed, today());
    // A refused date keeps its text, selected for retyping, and returns false so that the caller
    // stops the key.
    if (read.isImpossible()) {
        emit refused(impossibleDateMessage(text()));
        selectAll();
        return false;
    }
    // Text that is neither impossible nor a date clears the held date.
    setDate(read.isDate() ? read.date : QDate());
    return true;
}

void DatePicker::setDate(const QDate& date) {
    const QDate d = date.isValid() ? date : QDate();
    setText(d.isValid() ? d.toString(format()) : QString());
    changeDate(d);
}

void DatePicker::changeDate(const QDate& date) {
    // dateChanged is emitted only when the held date actually changes.
    if (date == m_date) return;
    m_date = date;
    emit dateChanged(m_date);
}

void DatePicker::onTextEdited(const QString& text) {
    if (text.trimmed().isEmpty()) {
        changeDate(QDate());
        return;
    }
    const QDate d = parse(text, m_separator);
    // Partial text leaves the held date as it was; normalise() later puts that date's text back.
    if (d.isValid()) changeDate(d);
}

void DatePicker::normalise() {
    const QString wanted = m_date.isValid() ? m_date.toString(format()) : QString();
    if (text() != wanted) setText(wanted);
}

void DatePicker::showCalendar() {
    // The pop-up is built on first use and kept for later calls.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setMinimumDate(QDate(1900, 1, 1));
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) {
            m_popup->hide();
            setDate(d);
            setFocus();
        });
        // activated covers picking a date with the keyboard or by double-clicking, as clicked
        // covers a single click.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) {
            m_popup->hide();
            setDate(d);
            setFocus();
        });
    }
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : today());
    m_popup->adjustSize();
    // Placed just below the field, in screen coordinates.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

bool DatePicker::event(QEvent* event) {
    // Tab is taken before keyPressEvent: the date is judged before the focus moves.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the Tab so that focus stays on the refused text.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !commitTyped()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    // Every key is reported first, including those that open the calendar.
    emit keyDown(event->key());
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A refused Enter goes no further; an accepted one reaches QLineEdit, which emits
    // returnPressed and editingFinished.
    if (enter && !commitTyped()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // A message or a menu over the field keeps what was typed for the
    // operator to correct; moving elsewhere takes it, or the date held.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        QString typed = text();
        typed.replace(m_separator, QLatin1Char('/'));
        const TypedDate read = readTypedDate(typed, today());
        if (read.isDate()) {
            setDate(read.date);
        } else if (read.isEmpty()) {
            setDate(QDate());
        } else {
            // Unlike Tab or Enter, leaving with an impossible date is not refused: the text
            // returns to the held date.
            normalise();
        }
    }
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- ListCombo

ListCombo::ListCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // With a placeholder QComboBox leaves the index at -1 when the first item
    // is added, as a list control does.
    setPlaceholderText(QStringLiteral(" "));
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, &ListCombo::selectionChanged);
}

QString ListCombo::selectedText() const {
    // With no item chosen the placeholder shows, and an empty string is returned.
    return currentIndex() >= 0 ? currentText() : QString();
}

void ListCombo::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key());
    // keyDown carries every key; keyPressed carries only keys that produce text, as their first
    // character.
    if (!event->text().isEmpty()) emit keyPressed(event->text().at(0));
    QComboBox::keyPressEvent(event);
}

}  // namespace kestrano
