#pragma once

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <optional>

class QCalendarWidget;
class QRegularExpressionValidator;

namespace kestrano {

class Clock;

// The input controls of the entry windows. Each is a single focusable widget that gets
// its own key events, so an event filter installed on it (Enter as Tab, select
// on entry) sees every key, Enter included; none of them consumes Enter.

// A whole-number box that may be empty.
// Typing beyond the maximum is refused; a value below the minimum is raised to
// it when editing finishes.
class NumberBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit NumberBox(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // Empty, or the number; nullopt for an empty box.
    std::optional<int> value() const;
    void setValue(std::optional<int> value);
    // text() and setText() give the value as text.

  signals:
    // Every change of the text, typed or set by code.
    void valueChanged();
    // The character of every key typed, '\r' for Enter, before the box acts on it.
    void keyPressed(QChar ch);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_min = -999999999;
    int m_max = 999999999;
};

// A date field "dd/MM/yyyy" with a calendar pop-up that may hold no date
// (a date picker). It takes dates as counter staff type them (see
// core/typed_date.h): a whole "dd/MM/yyyy" date counts at once; any other
// form counts when the operator moves on with Enter or Tab, and the field then
// shows the date it understood. Text that is no date is refused there
// (refused() says why) and the field keeps the focus; leaving it otherwise,
// such text gives way to the date the field held.
class DatePicker : public QLineEdit {
    Q_OBJECT
  public:
    explicit DatePicker(QWidget* parent = nullptr);

    // An invalid QDate when the field holds no date.
    QDate date() const { return m_date; }
    // QDate() empties the field.
    void setDate(const QDate& date);
    // The day short typed dates ("20/12", "20") and the calendar go by: the
    // system's until the window gives the field the shop's clock.
    void setClock(const Clock* clock) { m_clock = clock; }
    QDate today() const;
    // '/' by default; the All Items Info report's date cells use '-'.
    void setSeparator(QChar separator);
    QChar separator() const { return m_separator; }
    QString format() const;

    // Opens the calendar under the field (also Alt+Down, and F4 outside the
    // main window, where F4 is the Return command).
    void showCalendar();
    // Takes what was typed: the date it stands for, or none for an empty
    // field. False, after refused(), for text that is no date.
    bool commitTyped();
    // Without the calendar button and margins, for a grid cell's editor: the
    // whole date stays readable in a narrow column (Alt+Down still opens the
    // calendar).
    void setCompact();
    QCalendarWidget* calendar() const { return m_calendar; }

    // "d/M/yyyy" text with the separator into a date; invalid unless the text
    // is a whole date with a four-digit year from 1900 on.
    static QDate parse(const QString& text, QChar separator = u'/');

  signals:
    // Every change of the date, typed, picked or set by code.
    void dateChanged(const QDate& date);
    // The key code of every key going down, before the field acts on it.
    void keyDown(int key);
    // Typed text that is no date, with what the operator is told.
    void refused(const QString& message);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void onTextEdited(const QString& text);
    void normalise();
    void changeDate(const QDate& date);

    QDate m_date;
    const Clock* m_clock = nullptr;
    QChar m_separator = u'/';
    QRegularExpressionValidator* m_validator = nullptr;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QAction* m_open = nullptr;
};

// A drop-down list. Unlike QComboBox it starts with no
// selection and stays so when items are added.
class ListCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit ListCombo(QWidget* parent = nullptr);

    // clear(), addItem() and setEnabled() are QComboBox's.
    QString selectedText() const;
    int selectedIndex() const { return currentIndex(); }
    // -1 selects nothing.
    void setSelectedIndex(int index) { setCurrentIndex(index); }

  signals:
    // Every change of the selected index, chosen or set by code.
    void selectionChanged(int index);
    void keyPressed(QChar ch);
    void keyDown(int key);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kestrano
