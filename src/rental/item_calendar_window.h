#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;

namespace kestrano {

struct Context;
class ItemCalendarView;

// An item's calendar in a window of its own, above the window that opened
// it: the month view with a legend of its shades. Esc closes it.
class ItemCalendarWindow : public QWidget {
    Q_OBJECT
  public:
    // caption: how the item is named in the title ("Code 1234"); hint: what
    // picking days does here.
    ItemCalendarWindow(Context& ctx, qint64 itemId, const QString& caption, const QDate& shown,
                       const QString& hint, QWidget* parent);

    ItemCalendarView* calItem() const { return m_view; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ItemCalendarView* m_view;
};

// F9 in `window` shows the calendar of the item itemId() gives (none for 0)
// from today, to look at. The window found by findChild<ItemCalendarWindow*>.
void addItemCalendarKey(Context& ctx, QWidget* window, std::function<qint64()> itemId,
                        std::function<QString()> caption);

}  // namespace kestrano
