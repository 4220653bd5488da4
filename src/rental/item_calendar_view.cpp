/*
 * Draws one month of an item's calendar as a 7-by-6 grid under a month and weekday header, with
 * each day coloured by its state. The user moves and picks days with keys, mouse and wheel.
 * setSelectedDate is the one way into another month, and it reloads the ItemMonth only when the
 * month changes. Picks work in pairs: the first remembers a start, and the second emits the
 * ordered range and clears it. dayPicked is emitted on every pick.
 */
#include "rental/item_calendar_view.h"

#include "core/context.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kestrano {

namespace {
constexpr int kWeeks = 6;
}  // namespace

ItemCalendarView::ItemCalendarView(Context& ctx, qint64 itemId, int cleaning, const QDate& shown,
                                   QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_itemId(itemId), m_cleaning(cleaning) {
    setObjectName(QStringLiteral("calItem"));
    setFocusPolicy(Qt::StrongFocus);
    // An invalid date opens on today's month.
    setSelectedDate(shown.isValid() ? shown : m_ctx.clock.today());
}

QColor ItemCalendarView::colorOf(CalendarState state) {
    switch (state) {
        case CalendarState::Free:
            return QColor(255, 255, 255);
        case CalendarState::Cleaning:
            return QColor(221, 221, 221);
        case CalendarState::Ordered:
            return QColor(189, 215, 238);
        case CalendarState::DueBack:
            return QColor(255, 204, 153);
        case CalendarState::Out:
            return QColor(244, 176, 176);
    }
    // Reached only for a value outside the enum, and gives an invalid QColor.
    return {};
}

QString ItemCalendarView::captionOf(CalendarState state) {
    switch (state) {
        case CalendarState::Free:
            return QStringLiteral("Free");
        case CalendarState::Cleaning:
            return QStringLiteral("Cleaning");
        case CalendarState::Ordered:
            return QStringLiteral("Ordered");
        case CalendarState::DueBack:
            return QStringLiteral("Due back");
        case CalendarState::Out:
            return QStringLiteral("Out");
    }
    return {};
}

void ItemCalendarView::setSelectedDate(const QDate& date) {
    if (!date.isValid()) return;
    const QDate first(date.year(), date.month(), 1);
    // Within the same month the loaded days are kept and only the selection moves, so arrow keys
    // inside a month run no query.
    if (first != m_month.first) {
        // A month that cannot be read shows free days; the failure was reported.
        m_month = itemMonth(m_ctx, m_itemId, first, m_cleaning).value_or(ItemMonth{});
        // A failed read leaves a default ItemMonth whose first day is invalid, so the month is
        // rebuilt here as free days.
        if (m_month.first != first) {
            m_month = ItemMonth{m_itemId, first, {}};
            for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
                m_month.days.append(CalendarDay{d});
            }
        }
    }
    m_selected = date;
    update();
}

int ItemCalendarView::headerHeight() const {
    // Room for two lines of text, the month name and the weekday names, plus padding.
    return fontMetrics().height() * 2 + 12;
}

QSize ItemCalendarView::sizeHint() const {
    // A cell is wide enough for a "No. 99999" order label, and each of the six weeks is two text
    // lines high.
    const int cell = fontMetrics().horizontalAdvance(QStringLiteral("No. 99999")) + 8;
    return {cell * 7, headerHeight() + kWeeks * (fontMetrics().height() * 2 + 8)};
}

// Example: in a month whose 1st is a Wednesday (dayOfWeek 3), the 1st is at index 2 and the 10th
// at index 11, which is row 1, column 4.
int ItemCalendarView::indexOf(const QDate& date) const {
    // Weeks start on Monday.
    return m_month.first.dayOfWeek() - 1 + int(m_month.first.daysTo(date));
}

// Edges come from rounding double positions, so neighbouring cells share their edges with no gap,
// and the seven widths add up to the whole width.
QRect ItemCalendarView::cellRect(int index) const {
    const int top = headerHeight();
    const double w = width() / 7.0;
    const double h = (height() - top) / double(kWeeks);
    const int col = index % 7;
    const int row = index / 7;
    return QRect(int(col * w), top + int(row * h), int((col + 1) * w) - int(col * w),
                 int((row + 1) * h) - int(row * h));
}

// Only the month's own days are hit; the empty cells before and after them give an invalid date.
QDate ItemCalendarView::dateAt(const QPoint& pos) const {
    for (const CalendarDay& d : m_month.days) {
        if (cellRect(indexOf(d.date)).contains(pos)) return d.date;
    }
    return {};
}

void ItemCalendarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QLocale locale;
    const int line = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(0, 2, width(), line + 4), Qt::AlignCenter,
               locale.standaloneMonthName(m_month.first.month()) + QLatin1Char(' ') +
                   QString::number(m_month.first.year()));
    p.setFont(font());
    // Weekday names take the columns of indexes 0 to 6; dayName(1) is Monday, which matches the
    // Monday-first layout of indexOf.
    for (int c = 0; c < 7; ++c) {
        const QRect r = cellRect(c);
        p.drawText(QRect(r.left(), line + 6, r.width(), line + 4), Qt::AlignCenter,
                   locale.dayName(c + 1, QLocale::ShortFormat));
    }
    const QDate today = m_ctx.clock.today();
    for (const CalendarDay& d : m_month.days) {
        const QRect r = cellRect(indexOf(d.date)).adjusted(1, 1, -1, -1);
        p.fillRect(r, colorOf(d.state));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The pending range start is drawn in blue, today in black inside it, and the focused
        // selection dashed innermost. Each uses a different inset, so all three can show on one
        // cell.
        if (d.date == m_start) {
            p.setPen(QPen(QColor(0, 112, 192), 3));
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
        if (d.date == today) {
            p.setPen(QPen(Qt::black, 2));
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        p.setPen(Qt::black);
        p.setFont(d.date == today ? bold : font());
        p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(d.date.day()));
        p.setFont(font());
        // A cleaning day shows the order whose return it follows.
        if (d.order > 0) {
            p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                       QStringLiteral("No. ") + QString::number(d.order));
        }
        // The selection is drawn only while the view has focus, so keyboard moves are visible only
        // when keys reach it.
        if (d.date == m_selected && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
            p.drawRect(r.adjusted(3, 3, -4, -4));
        }
    }
}

// The selection is set first, so another month can be loaded before the signals go out.
void ItemCalendarView::pick(const QDate& date) {
    setSelectedDate(date);
    emit dayPicked(date);
    if (!m_start.isValid()) {
        m_start = date;
    } else {
        // A second pick earlier than the first still gives an ordered range, and picking the same
        // day twice gives a one-day range.
        const QDate from = std::min(m_start, date);
        const QDate to = std::max(m_start, date);
        m_start = QDate();
        emit rangePicked(from, to);
    }
    update();
}

void ItemCalendarView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            setSelectedDate(m_selected.addDays(-1));
            break;
        case Qt::Key_Right:
            setSelectedDate(m_selected.addDays(1));
            break;
        case Qt::Key_Up:
            setSelectedDate(m_selected.addDays(-7));
            break;
        case Qt::Key_Down:
            setSelectedDate(m_selected.addDays(7));
            break;
        case Qt::Key_PageUp:
            setSelectedDate(m_selected.addMonths(-1));
            break;
        case Qt::Key_PageDown:
            setSelectedDate(m_selected.addMonths(1));
            break;
        case Qt::Key_Home:
            setSelectedDate(m_ctx.clock.today());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            pick(m_selected);
            break;
        default:
            // Other keys go to QWidget and are not accepted here.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ItemCalendarView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // A press outside any day's cell only takes focus.
    const QDate date = dateAt(event->position().toPoint());
    if (date.isValid()) pick(date);
}

void ItemCalendarView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units, and rolling forward (positive) goes back a month. Smaller
    // deltas come to 0 steps and change nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) setSelectedDate(m_selected.addMonths(-steps));
    event->accept();
}

}  // namespace kestrano
