// Dates as counter staff type them, day first, read against a fixed today.
#include "core/typed_date.h"

#include <QTest>

using namespace kestrano;

class TestTypedDate : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs the typed text with the date it should read as, or with an invalid date plus
    // the empty flag that tells a blank entry from a refused one; rows without a year or month
    // take them from the today given in the test, 16 November 2026.
    void readsWhatClerksType_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");  // invalid: refused (or empty for "")
        QTest::addColumn<bool>("empty");
        // A default-constructed QDate is invalid, so every row that expects no date shares this
        // one.
        const QDate none;
        QTest::newRow("slashes") << "20/12/2026" << QDate(2026, 12, 20) << false;
        QTest::newRow("single digits") << "5/1/2027" << QDate(2027, 1, 5) << false;
        QTest::newRow("eight digits") << "20122026" << QDate(2026, 12, 20) << false;
        // Six digits read as day, month and a two-digit year: "201226" gives day 20, month 12 and
        // year 2026.
        QTest::newRow("six digits, short year") << "201226" << QDate(2026, 12, 20) << false;
        QTest::newRow("hyphens, short year") << "20-12-26" << QDate(2026, 12, 20) << false;
        QTest::newRow("dots") << "20.12.2026" << QDate(2026, 12, 20) << false;
        QTest::newRow("blanks around") << "  20 12 2026 " << QDate(2026, 12, 20) << false;
        QTest::newRow("day and month: this year") << "20/12" << QDate(2026, 12, 20) << false;
        QTest::newRow("four digits: this year") << "0503" << QDate(2026, 3, 5) << false;
        // Only the day was typed, so month and year come from today: "20" becomes 20 November
        // 2026.
        QTest::newRow("day: this month") << "20" << QDate(2026, 11, 20) << false;
        QTest::newRow("one digit: this month") << "7" << QDate(2026, 11, 7) << false;
        QTest::newRow("leap day") << "29/02/2028" << QDate(2028, 2, 29) << false;
        QTest::newRow("empty") << "" << none << true;
        QTest::newRow("blank") << "   " << none << true;
        QTest::newRow("no such day") << "31/02/2027" << none << false;
        QTest::newRow("not a leap year") << "29/02/2027" << none << false;
        QTest::newRow("day 32") << "32" << none << false;
        // Day comes first, so 13 lands in the month place and the entry is refused rather than
        // read month-first.
        QTest::newRow("month 13") << "01/13/2026" << none << false;
        QTest::newRow("day 0") << "00/12/2026" << none << false;
        QTest::newRow("seven digits") << "2012202" << none << false;
        QTest::newRow("three-digit year") << "20/12/202" << none << false;
        QTest::newRow("before 1900") << "20/12/1899" << none << false;
        QTest::newRow("four parts") << "1/2/3/4" << none << false;
        QTest::newRow("two separators") << "20//12" << none << false;
        QTest::newRow("ends in a separator") << "20/12/" << none << false;
        QTest::newRow("letters") << "20 Dec" << none << false;
        QTest::newRow("year first") << "2026-12-20" << none << false;
    }
    void readsWhatClerksType() {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QFETCH(bool, empty);
        const TypedDate read = readTypedDate(typed, QDate(2026, 11, 16));
        QCOMPARE(read.isEmpty(), empty);
        // Exactly one of the three states holds for a row: empty for blank input, a date when a
        // valid one is expected, otherwise impossible.
        QCOMPARE(read.isDate(), expected.isValid());
        QCOMPARE(read.isImpossible(), !empty && !expected.isValid());
        // The date is compared only where one is expected; refused and blank readings leave it
        // unchecked.
        if (expected.isValid()) QCOMPARE(read.date, expected);
    }

    void theRefusalQuotesWhatWasTyped() {
        // The blanks around the entry do not appear in the quoted text.
        const QString message = impossibleDateMessage(QStringLiteral(" 31/02/2027 "));
        QVERIFY(message.startsWith(QStringLiteral("\"31/02/2027\" is not a date.")));
    }
};

QTEST_GUILESS_MAIN(TestTypedDate)
#include "tst_typed_date.moc"
