// Amounts as the bill prints them: Indian digit grouping and the currency.
#include "core/money.h"

#include <QTest>

#include <limits>

using namespace kestrano;

class TestMoney : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives an amount, its grouped digits and its text with the rupee sign. The last
    // three digits form one group and pairs follow, so 12345678 splits as 1|23|45|678, giving
    // "1,23,45,678".
    void groupsTheLastThreeDigitsThenPairs_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("money");
        const auto row = [](const char* name, qint64 amount, const char* grouped,
                            const char* money) {
            QTest::newRow(name) << amount << QString::fromUtf8(grouped) << QString::fromUtf8(money);
        };
        row("zero", 0, "0", "₹0");
        row("three digits", 999, "999", "₹999");
        row("thousand", 1000, "1,000", "₹1,000");
        row("five digits", 12345, "12,345", "₹12,345");
        row("lakh", 100000, "1,00,000", "₹1,00,000");
        row("six digits", 123456, "1,23,456", "₹1,23,456");
        row("eight digits", 12345678, "1,23,45,678", "₹1,23,45,678");
        row("nine digits", 123456789, "12,34,56,789", "₹12,34,56,789");
        row("minus one", -1, "-1", "-₹1");
        row("minus thousand", -1000, "-1,000", "-₹1,000");
        row("minus lakh", -123456, "-1,23,456", "-₹1,23,456");
        // The size of this amount, 9223372036854775808, has no positive qint64, so this row checks
        // that grouping and the sign still come out right at the very bottom of the range.
        row("most negative", std::numeric_limits<qint64>::min(), "-92,23,37,20,36,85,47,75,808",
            "-₹92,23,37,20,36,85,47,75,808");
    }
    void groupsTheLastThreeDigitsThenPairs() {
        QFETCH(qint64, amount);
        QFETCH(QString, grouped);
        QFETCH(QString, money);
        QCOMPARE(indianGrouping(amount), grouped);
        // The minus sign goes before the symbol, as in "-₹1", not between the symbol and the
        // digits.
        QCOMPARE(moneyText(amount, QStringLiteral("\u20B9")), money);
    }

    void theShopsOwnSymbolIsWrittenAsItIs() {
        // The symbol is put in front exactly as given, trailing space included. 250000 groups as
        // 2,50,000, and a negative amount still puts its minus sign first.
        QCOMPARE(moneyText(250000, QStringLiteral("Rs. ")), QStringLiteral("Rs. 2,50,000"));
        QCOMPARE(moneyText(-5, QStringLiteral("Rs.")), QStringLiteral("-Rs.5"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
