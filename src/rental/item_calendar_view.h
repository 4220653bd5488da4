#pragma once

#include "rental/item_calendar.h"

#include <QWidget>

namespace kestrano {

// One month of an item, day by day: free, ordered (with the order's number),
// out, due back and cleaning each in its own shade, today framed. The arrows
// move the day, PageUp and PageDown the month (so do the buttons and the
// mouse wheel); Enter, Space or a click picks the day. Two days picked make
// a range (rangePicked), in either order.
class ItemCalendarView : public QWidget {
    Q_OBJECT
  public:
    // cleaning: the item type's days (itemCleaningDays). Each month shown is
    // read when it is shown.
    ItemCalendarView(Context& ctx, qint64 itemId, int cleaning, const QDate& shown,
                     QWidget* parent = nullptr);

    const ItemMonth& month() const { return m_month; }
    QDate selectedDate() const { return m_selected; }
    // The first day of a range being picked; invalid when none.
    QDate pickedStart() const { return m_start; }
    void setSelectedDate(const QDate& date);

    QSize sizeHint() const override;

    // The shade of a state, also for a legend beside the view.
    static QColor colorOf(CalendarState state);
    static QString captionOf(CalendarState state);

  signals:
    void dayPicked(const QDate& date);
    void rangePicked(const QDate& from, const QDate& to);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void pick(const QDate& date);
    QRect cellRect(int index) const;  // index: 0..41 in the six weeks shown
    int indexOf(const QDate& date) const;
    QDate dateAt(const QPoint& pos) const;
    int headerHeight() const;

    Context& m_ctx;
    qint64 m_itemId;
    int m_cleaning;
    ItemMonth m_month;
    QDate m_selected;
    QDate m_start;
};

}  // namespace kestrano
