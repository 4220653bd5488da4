// The bill: the shop's template filled with an order, and what comes back
// when it cannot be.
#include "maintenance/shop_setup.h"
#include "rental/bill.h"

#include "rental/bill_fixture.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::BillFixture;
using test::TestShop;

namespace {

// Every tag of the bill in a plain form that a test can compare whole.
const QByteArray kPlainTemplate =
    "{{number}}|{{date}}|{{customer}}|{{mobile1}}|{{mobile2}}|{{mobiles}}|{{place}}|{{paymode}}"
    "|{{remarks}}|{{year}}|{{program}}\n"
    "{{#address_lines}}<{{.}}>{{/address_lines}}\n"
    "{{#items}}[{{line}}|{{code}}|{{name}}|{{type}}|{{booking_date}}|{{return_date}}|{{rent}}"
    "|{{discount}}|{{received}}|{{balance}}|{{measurement}}|{{status}}"
    "|{{#cancelled}}C{{/cancelled}}{{#handed_over}}H{{/handed_over}}{{#odd}}O{{/odd}}]\n"
    "{{/items}}"
    "{{total_rent}}|{{total_discount}}|{{total_received}}|{{total_balance}}|{{item_count}}";

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

}  // namespace

class TestBill : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    Context& ctx() { return m_shop->context(); }
    QString templatePath() const { return billTemplatePath(m_shop->folder()); }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        BillFixture::insert(ctx().yearDb());
    }
    void cleanup() {
        QVERIFY2(m_shop->errors().shown.isEmpty(),
                 qPrintable(m_shop->errors().shown.join(QLatin1Char('\n'))));
        m_shop.reset();
    }

    void everyTagIsFilledFromTheOrderItsRowsAndTotals() {
        writeFile(templatePath(), kPlainTemplate);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY2(bill.ok(), qPrintable(bill.message ? bill.message->text : QString()));
        QCOMPARE(bill.orderNumber, BillFixture::kOrder);
        // Totals count the cancelled row too, as the order window's do; order
        // 43's row of the same dress stays out.
        const QString expected = QStringLiteral(
            "42|10-06-2024|Meena Kumari|98450 12345|080 2345 6789|98450 12345 / 080 2345 6789"
            "|Bengaluru|UPI|Blouse alteration by Friday|2024-25|Kestrano\n"
            "<12, Temple Street><Malleswaram>\n"
            "[1|101|Silk Lehenga Red|Dress|20-06-2024|22-06-2024|2500|200|1000|1300"
            "|Bust 34, waist 28||O]\n"
            "[2|7|Kundan Necklace Set|Jewellery|20-06-2024|21-06-2024|800|0|800|0||Handed over|H]\n"
            "[3|102|Anarkali Gown|Dress|01-07-2024|02-07-2024|1500|0|500|1000||Cancelled|CO]\n"
            "4800|200|2300|2300|3");
        QCOMPARE(bill.html, expected);
    }

    void emptyValuesAreLeftOutSoSectionsCanHideThem() {
        ctx().yearDb().exec(QStringLiteral("UPDATE Dress_Order SET MobileNo_2 = NULL, Remarks = '',"
                                           " Address = NULL, Place = NULL WHERE ID = ?"),
                            {BillFixture::kOrder});
        writeFile(templatePath(),
                  "{{mobiles}}|{{#remarks}}R{{/remarks}}{{^remarks}}none{{/remarks}}"
                  "|{{#address_lines}}A{{/address_lines}}|{{#place}}P{{/place}}");
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QCOMPARE(bill.html, QStringLiteral("98450 12345|none||"));
    }

    void valuesCannotBecomeMarkup_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("tag");
        QTest::newRow("customer") << QStringLiteral("UPDATE Dress_Order SET CustomerName = ?")
                                  << QByteArray("{{customer}}");
        QTest::newRow("remarks") << QStringLiteral("UPDATE Dress_Order SET Remarks = ?")
                                 << QByteArray("{{remarks}}");
        QTest::newRow("item name") << QStringLiteral("UPDATE Master SET Name = ? WHERE ID = 11")
                                   << QByteArray("{{#items}}{{name}}{{/items}}");
        QTest::newRow("measurement")
            << QStringLiteral("UPDATE Dress_OBR_Details SET Measurments = ? WHERE DressID = 11")
            << QByteArray("{{#items}}{{measurement}}{{/items}}");
    }
    void valuesCannotBecomeMarkup() {
        QFETCH(QString, sql);
        QFETCH(QByteArray, tag);
        ctx().yearDb().exec(sql, {QStringLiteral("<b>A&B</b> \"q\" 'x'")});
        writeFile(templatePath(), tag);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QVERIFY2(bill.html.contains(
                     QLatin1String("&lt;b&gt;A&amp;B&lt;/b&gt; &quot;q&quot; &apos;x&apos;")),
                 qPrintable(bill.html));
        QVERIFY(!bill.html.contains(QLatin1Char('<')));
    }

    void theDefaultTemplateShowsTheWholeBill() {
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY2(bill.ok(), qPrintable(bill.message ? bill.message->text : QString()));
        for (const char* shown : {"Meena Kumari",
                                  "98450 12345 / 080 2345 6789",
                                  "12, Temple Street",
                                  "Malleswaram",
                                  "Bengaluru",
                                  "UPI",
                                  "Blouse alteration by Friday",
                                  "10-06-2024",
                                  "Silk Lehenga Red",
                                  "Kundan Necklace Set",
                                  "Anarkali Gown",
                                  "Jewellery",
                                  "Bust 34, waist 28",
                                  "20-06-2024",
                                  "22-06-2024",
                                  "2500",
                                  "1300",
                                  "4800",
                                  "2300",
                                  "CANCELLED",
                                  "HANDED OVER"}) {
            QVERIFY2(bill.html.contains(QLatin1String(shown)), shown);
        }
        QVERIFY(!bill.html.contains(QLatin1String("01-08-2024")));  // order 43's row
        QVERIFY2(!bill.html.contains(QLatin1String("{{")), "a tag was left unfilled");
    }

    void aMissingTemplateIsNamedWithTheWayBack() {
        QVERIFY(QFile::remove(templatePath()));
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(!bill.ok());
        QVERIFY(bill.html.isEmpty());
        QCOMPARE(bill.message->kind, Notice::Kind::Error);
        QVERIFY2(bill.message->text.contains(QDir::toNativeSeparators(templatePath())),
                 qPrintable(bill.message->text));
        QVERIFY(bill.message->text.contains(QLatin1String("missing")));
        QVERIFY(bill.message->text.contains(QLatin1String("kestrano-admin")));
    }

    void aBrokenTemplateIsNamedWithItsMistake_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mistake");
        QTest::newRow("unclosed section")
            << QByteArray("<table>{{#items}}<tr><td>{{name}}</td></tr></table>")
            << QStringLiteral("Unclosed section \"items\"");
        QTest::newRow("unclosed tag")
            << QByteArray("<p>{{customer</p>") << QStringLiteral("Unclosed tag");
        QTest::newRow("section closed twice")
            << QByteArray("{{#items}}{{name}}{{/items}}{{/items}}")
            << QStringLiteral("Unopened section \"items\"");
    }
    void aBrokenTemplateIsNamedWithItsMistake() {
        QFETCH(QByteArray, content);
        QFETCH(QString, mistake);
        writeFile(templatePath(), content);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(!bill.ok());
        QVERIFY(bill.html.isEmpty());
        QVERIFY2(bill.message->text.contains(QDir::toNativeSeparators(templatePath())),
                 qPrintable(bill.message->text));
        QVERIFY2(bill.message->text.contains(mistake), qPrintable(bill.message->text));
    }

    void anOrderThatIsNotThereIsTold() {
        const BillResult bill = renderBill(ctx(), 4711);
        QVERIFY(!bill.ok());
        QVERIFY2(bill.message->text.contains(QLatin1String("4711")),
                 qPrintable(bill.message->text));
    }

    void aFailedReadComesBackAsTheMessageOnly() {
        ctx().yearDb().exec(QStringLiteral("DROP TABLE Dress_OBR_Details"));
        ErrorReporter* reporter = ctx().reporter;
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(!bill.ok());
        QVERIFY2(bill.message->text.contains(QLatin1String("Dress_OBR_Details")),
                 qPrintable(bill.message->text));
        // Nothing reported besides the message, and reports go where they went before.
        QVERIFY(m_shop->errors().shown.isEmpty());
        QCOMPARE(ctx().reporter, reporter);
    }

    void aNewShopGetsTheDefaultTemplate() {
        const QByteArray builtIn = defaultBillTemplate();
        QVERIFY2(builtIn.contains("{{#items}}"), "the default template is not built in");
        QCOMPARE(readFile(templatePath()), builtIn);
    }

    void theDefaultIsWrittenOverAnEditedTemplateOnlyWhenAsked_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void theDefaultIsWrittenOverAnEditedTemplateOnlyWhenAsked() {
        QFETCH(bool, replace);
        const QByteArray edited = "<p>{{customer}}, our own layout</p>";
        writeFile(templatePath(), edited);
        QString error;
        QVERIFY2(writeDefaultBillTemplate(m_shop->folder(), replace, &error), qPrintable(error));
        QCOMPARE(readFile(templatePath()), replace ? defaultBillTemplate() : edited);
    }

    void aMissingTemplateIsWrittenAgain() {
        QVERIFY(QDir(m_shop->folder() + QStringLiteral("/Reports")).removeRecursively());
        QString error;
        QVERIFY2(writeDefaultBillTemplate(m_shop->folder(), false, &error), qPrintable(error));
        QCOMPARE(readFile(templatePath()), defaultBillTemplate());
        QVERIFY(renderBill(ctx(), BillFixture::kOrder).ok());
    }
};

QTEST_GUILESS_MAIN(TestBill)
#include "tst_bill.moc"
