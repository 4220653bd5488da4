#pragma once

#include <QDate>
#include <QWidget>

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

  private:
    ItemCalendarView* m_view;
};

}  // namespace kestrano
