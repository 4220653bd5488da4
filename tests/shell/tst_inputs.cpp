/*
 * Tests the number box, the date picker and the list combo by showing each one, typing into it
 * with synthetic keys and counting its signals with QSignalSpy. Each test also installs
 * EnterWatcher as an event filter on the widget to check that Enter is still passed on to the
 * widget, so a window-wide Enter-as-Tab filter would see it. The number box must keep whole
 * numbers within its range, the date picker must allow no date and refuse half-typed dates, and
 * the list combo must start and stay with nothing selected until a choice is made.
 */
#include "shell/inputs.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace kestrano;

namespace {

// What the windows' shared Enter-as-Tab filter will see.
class EnterWatcher : public QObject {
  public:
    // Count of Return or Enter presses seen so far.
    int enters = 0;
    // Installed on the widget, the filter sees each event before the widget does; returning false
    // always passes the event on unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) ++enters;
        }
        return false;
    }
};

}  // namespace

class TestInputs : public QObject {
    Q_OBJECT

  private slots:
    void numberBoxTakesWholeNumbersOrNothing() {
        NumberBox box;
        box.setRange(0, 9999);
        box.show();
        QSignalSpy changed(&box, &NumberBox::valueChanged);
        QSignalSpy keys(&box, &NumberBox::keyPressed);
        EnterWatcher watcher;
        box.installEventFilter(&watcher);
        QCOMPARE(box.value(), std::nullopt);
        // Nine keys go in: only the digits 1, 2, 3 and 4 are taken, while x, the minus sign and 5,
        // 6, 7 (which would pass 9999) are refused. That gives four value changes, yet keyPressed
        // fires for all nine keys.
        QTest::keyClicks(&box, QStringLiteral("1x2-34567"));
        QCOMPARE(box.text(), QStringLiteral("1234"));  // no letters, no sign, not past 9999
        QCOMPARE(box.value(), 1234);
        QCOMPARE(changed.size(), 4);
        QCOMPARE(keys.size(), 9);
        QTest::keyClick(&box, Qt::Key_Return);
        // The Return key reaches keyPressed as the character '\r', and the filter counts it once.
        QCOMPARE(keys.last().at(0).value<QChar>(), QChar(u'\r'));
        QCOMPARE(watcher.enters, 1);
        box.setValue(std::nullopt);
        QCOMPARE(box.text(), QString());
        // Clearing to no value is a change of its own, which makes five.
        QCOMPARE(changed.size(), 5);
        // A value set from code is clamped: 123456 becomes 9999, and narrowing the range to 5..99
        // pulls 9999 down to 99.
        box.setValue(123456);
        QCOMPARE(box.value(), 9999);
        box.setRange(5, 99);
        QCOMPARE(box.value(), 99);
    }

    void numberBoxRaisesAValueBelowItsMinimumWhenLeft() {
        NumberBox box;
        box.setRange(10, 500);
        box.show();
        // A value below the minimum may stand while it is being typed; leaving with Return raises
        // 7 to 10.
        QTest::keyClicks(&box, QStringLiteral("7"));
        QCOMPARE(box.text(), QStringLiteral("7"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), QStringLiteral("10"));
    }

    void datePickerMayHoldNoDate() {
        DatePicker picker;
        picker.show();
        QSignalSpy changed(&picker, &DatePicker::dateChanged);
        QSignalSpy downs(&picker, &DatePicker::keyDown);
        EnterWatcher watcher;
        picker.installEventFilter(&watcher);
        // A new picker holds no date at all, not today's date.
        QVERIFY(!picker.date().isValid());
        picker.setDate(QDate(2024, 4, 1));
        // Dates are shown as dd/MM/yyyy with leading zeros.
        QCOMPARE(picker.text(), QStringLiteral("01/04/2024"));
        QCOMPARE(changed.size(), 1);
        picker.setDate(QDate());
        QVERIFY(!picker.date().isValid());
        QCOMPARE(picker.text(), QString());
        QCOMPARE(changed.size(), 2);

        // The letters x, a and b are dropped, leaving "3/11/202". The year is still three digits,
        // so there is no date yet and no signal.
        QTest::keyClicks(&picker, QStringLiteral("3x/11a/b202"));  // letters refused
        QVERIFY(!picker.date().isValid());  // not a whole date yet
        // The fifth year digit completes "3/11/2025", which gives 3 November 2025 and the third
        // change.
        QTest::keyClicks(&picker, QStringLiteral("5"));
        QCOMPARE(picker.date(), QDate(2025, 11, 3));
        QCOMPARE(changed.size(), 3);
        QTest::keyClick(&picker, Qt::Key_Return);
        // Return rewrites the text in full form with leading zeros and reports the key through
        // keyDown.
        QCOMPARE(picker.text(), QStringLiteral("03/11/2025"));
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(watcher.enters, 1);

        // Unfinished text is refused where it is typed, with the date kept.
        QSignalSpy refused(&picker, &DatePicker::refused);
        // Backspace leaves "03/11/202". The last whole date stays in force and no change is
        // signalled.
        QTest::keyClick(&picker, Qt::Key_Backspace);
        QCOMPARE(picker.date(), QDate(2025, 11, 3));
        QTest::keyClick(&picker, Qt::Key_Return);
        // Return on the unfinished text emits refused once; the text is left as typed and the date
        // is kept.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(picker.text(), QStringLiteral("03/11/202"));
        QCOMPARE(picker.date(), QDate(2025, 11, 3));
        // parse refuses a day the month lacks and a year before 1900.
        QVERIFY(!DatePicker::parse(QStringLiteral("31/02/2024")).isValid());
        QVERIFY(!DatePicker::parse(QStringLiteral("1/1/1899")).isValid());
    }

    void datePickerCalendarPicksADate() {
        DatePicker picker;
        picker.show();
        QSignalSpy changed(&picker, &DatePicker::dateChanged);
        // Alt+Down opens the calendar popup; QTRY_VERIFY keeps checking until it shows or the wait
        // times out.
        QTest::keyClick(&picker, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(picker.calendar());
        QTRY_VERIFY(picker.calendar()->isVisible());
        picker.calendar()->setSelectedDate(QDate(2024, 12, 25));
        // Return goes to the calendar's focus widget when it has one, so it reaches the child that
        // handles keys, and the calendar itself otherwise.
        QTest::keyClick(
            picker.calendar()->focusWidget() ? picker.calendar()->focusWidget() : picker.calendar(),
            Qt::Key_Return);
        QCOMPARE(picker.date(), QDate(2024, 12, 25));
        QVERIFY(!picker.calendar()->isVisible());
        // Choosing from the calendar sets the date, closes the popup and signals exactly once.
        QCOMPARE(changed.size(), 1);
    }

    void listComboStartsWithNothingSelected() {
        ListCombo combo;
        combo.show();
        QSignalSpy changed(&combo, &ListCombo::selectionChanged);
        QSignalSpy downs(&combo, &ListCombo::keyDown);
        EnterWatcher watcher;
        combo.installEventFilter(&watcher);
        for (const char16_t* mode : {u"Cash", u"Card", u"UPI"})
            combo.addItem(QString::fromUtf16(mode));
        // Adding items selects nothing and emits nothing.
        QCOMPARE(combo.selectedIndex(), -1);
        QCOMPARE(combo.selectedText(), QString());
        QCOMPARE(changed.size(), 0);
        combo.setSelectedIndex(2);
        QCOMPARE(combo.selectedText(), QStringLiteral("UPI"));
        QCOMPARE(changed.size(), 1);
        // Up from index 2 selects index 1 and signals a change.
        QTest::keyClick(&combo, Qt::Key_Up);
        QCOMPARE(combo.selectedText(), QStringLiteral("Card"));
        QCOMPARE(changed.size(), 2);
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(downs.last().at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(watcher.enters, 1);
        combo.setSelectedIndex(-1);
        QCOMPARE(combo.selectedText(), QString());
        combo.clear();
        combo.addItem(QStringLiteral("[All]"));
        // After clear, a newly added first item is still not selected.
        QCOMPARE(combo.selectedIndex(), -1);
    }
};

QTEST_MAIN(TestInputs)
#include "tst_inputs.moc"
