#pragma once

#include "reach/reminders.h"
#include "shell/child_window.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrano {

inline const QString kReminderTextsCaption = QStringLiteral("Reminder Texts");

// The administrator's window for the texts of the reminders sent from the
// Alerts list, and the shop's country code for their numbers. Save asks,
// stores and closes; Defaults puts the English texts back in the boxes.
class ReminderTextsWindow : public ChildWindow {
    Q_OBJECT
  public:
    ReminderTextsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* txtCountryCode() const { return m_code; }
    QPlainTextEdit* txtBookingMessage() const { return m_booking; }
    QPlainTextEdit* txtReturnMessage() const { return m_return; }
    QPushButton* cmdSave() const { return m_save; }
    QPushButton* cmdDefaults() const { return m_defaults; }
    QPushButton* cmdClose() const { return m_close; }

    void save();

  private:
    void showSettings(const ReminderSettings& s);
    ReminderSettings entered() const;

    QLineEdit* m_code;
    QPlainTextEdit* m_booking;
    QPlainTextEdit* m_return;
    QPushButton* m_save;
    QPushButton* m_defaults;
    QPushButton* m_close;
};

}  // namespace kestrano
