// The bill: the shop's template filled with an order, and what comes back
// when it cannot be.
#include "maintenance/shop_details.h"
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

// Returns an empty QByteArray when the file cannot be opened, so an absent template compares as
// empty content rather than aborting the test here.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Truncate matters because the shop's default template is longer than most test templates, and
// without it the old tail would stay in the file. The QVERIFY and QCOMPARE macros here return only
// from this helper on failure: the test is marked failed, but the calling test keeps running.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

}  // namespace

// Each test gets a fresh TestShop from init(), so templates written and rows updated by one test
// never reach the next.
class TestBill : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    // Valid only between init() and cleanup(), while m_shop holds a shop.
    Context& ctx() { return m_shop->context(); }
    // Follows the current shop's folder, which is new for each test, so every test reads and
    // writes its own template file.
    QString templatePath() const { return billTemplatePath(m_shop->folder()); }

  private slots:
    // Runs once, before any shop is created, so no TestShop is built while settings are still
    // shared.
    void initTestCase() { test::isolateSettings(); }
    // Every test starts with the fixture's order rows in the year data file, looked up later
    // through BillFixture::kOrder.
    void init() {
        m_shop = std::make_unique<TestShop>();
        BillFixture::insert(ctx().yearDb());
    }
    // Fails the test if any error was shown to the user, with all shown errors joined into the
    // failure text. The shop is reset only after this check, because the errors are read from it.
    void cleanup() {
        QVERIFY2(m_shop->errors().shown.isEmpty(),
                 qPrintable(m_shop->errors().shown.join(QLatin1Char('\n'))));
        m_shop.reset();
    }

    // Also a template written before the shop's details were kept: its
    // amounts stay plain figures.
    void everyTagIsFilledFromTheOrderItsRowsAndTotals() {
        // Overwrites the default template, so the whole output can be compared as one string.
        writeFile(templatePath(), kPlainTemplate);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        // The message is optional, so it is checked before its text is read for the failure
        // output.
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
        // Odd line numbers 1 and 3 get O, and the cancelled third row gets C as well. Totals: rent
        // 2500+800+1500=4800, received 1000+800+500=2300, balance 1300+0+1000=2300, with the
        // discount 200 and 3 items.
        QCOMPARE(bill.html, expected);
    }

    // The shop's details from the general data file, and each amount as the
    // bill prints it: the shop's currency and Indian digit grouping.
    void theShopsDetailsAndAmountsFillTheirTags() {
        // Starts from the defaults, so any field not set below keeps its default value.
        ShopDetails shop = defaultShopDetails();
        shop.name = QStringLiteral("Lakshmi Rentals");
        shop.tagline = QStringLiteral("Since 1998");
        shop.address = QStringLiteral("4 Temple Road\nMysuru");
        shop.phones = QStringLiteral("98450 11111");
        shop.email = QStringLiteral("owner@lakshmi.example");
        shop.taxId = QStringLiteral("29AAAAA0000A1Z5");
        shop.currency = QStringLiteral("Rs.");
        shop.terms = QStringLiteral("Return on time.\nNo refund of rent.");
        shop.logo = QByteArray("\x89PNG\r\n\x1a\nxyz", 11);
        // Stored in the general data file for profile 1, which is the profile the bill reads.
        writeShopDetails(ctx().generalDb(), 1, shop, 1);
        // A seven-digit rent exercises Indian grouping. 1234567 prints as 12,34,567. Its balance
        // is 1234567-200-1000=1233367, shown as 12,33,367. Total rent is 1234567+800+1500=1236867,
        // and total balance is 1233367+0+1000=1234367.
        ctx().yearDb().exec(QStringLiteral(
            "UPDATE Dress_OBR_Details SET Rent_Demand = 1234567 WHERE DressID = 11"));
        // Each shop tag is used once, and the amounts are listed beside the plain figure of the
        // rent, so both forms can be compared on the same row.
        writeFile(
            templatePath(),
            "{{shop_name}}|{{shop_tagline}}|{{#shop_address_lines}}<{{.}}>{{/shop_address_lines}}"
            "|{{shop_phones}}|{{shop_email}}|{{shop_tax_id}}|{{currency}}"
            "|{{#shop_terms_lines}}<{{.}}>{{/shop_terms_lines}}|{{shop_logo}}\n"
            "{{#items}}[{{rent}} {{rent_amount}} {{balance_amount}}]{{/items}}\n"
            "{{total_rent_amount}}|{{total_discount_amount}}|{{total_received_amount}}"
            "|{{total_balance_amount}}");
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY2(bill.ok(), qPrintable(bill.message ? bill.message->text : QString()));
        QCOMPARE(bill.html,
                 QStringLiteral("Lakshmi Rentals|Since 1998|<4 Temple Road><Mysuru>|98450 11111"
                                "|owner@lakshmi.example|29AAAAA0000A1Z5|Rs.|<Return on time.>"
                                "<No refund of rent.>|data:image/png;base64,iVBORw0KGgp4eXo=\n"
                                "[1234567 Rs.12,34,567 Rs.12,33,367][800 Rs.800 Rs.0]"
                                "[1500 Rs.1,500 Rs.1,000]\n"
                                "Rs.12,36,867|Rs.200|Rs.2,300|Rs.12,34,367"));
    }

    void emptyValuesAreLeftOutSoSectionsCanHideThem() {
        // Covers both kinds of empty value: NULL for the second mobile, the address and the place,
        // and an empty string for the remarks.
        ctx().yearDb().exec(QStringLiteral("UPDATE Dress_Order SET MobileNo_2 = NULL, Remarks = '',"
                                           " Address = NULL, Place = NULL WHERE ID = ?"),
                            {BillFixture::kOrder});
        writeFile(templatePath(),
                  "{{mobiles}}|{{#remarks}}R{{/remarks}}{{^remarks}}none{{/remarks}}"
                  "|{{#address_lines}}A{{/address_lines}}|{{#place}}P{{/place}}");
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        // With the second mobile gone, mobiles shows only the first number, with no separator. The
        // remarks section is hidden while its inverted section shows, and the address and place
        // sections print nothing.
        QCOMPARE(bill.html, QStringLiteral("98450 12345|none||"));
    }

    // Rows prefixed with "general:" go to the general data file and the rest to the year data
    // file. Each row's tag shows the changed value in the bill.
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
        // The shop's details, from the general data file.
        QTest::newRow("shop name") << QStringLiteral("general:UPDATE ShopDetails SET ShopName = ?")
                                   << QByteArray("{{shop_name}}");
        QTest::newRow("shop address")
            << QStringLiteral("general:UPDATE ShopDetails SET Address = ?")
            << QByteArray("{{#shop_address_lines}}{{.}}{{/shop_address_lines}}");
        QTest::newRow("currency") << QStringLiteral(
                                         "general:UPDATE ShopDetails SET CurrencySymbol = ?")
                                  << QByteArray("{{#items}}{{rent_amount}}{{/items}}");
    }
    void valuesCannotBecomeMarkup() {
        QFETCH(QString, sql);
        QFETCH(QByteArray, tag);
        const QString general = QStringLiteral("general:");
        // The prefix chooses the data file and is then stripped, so only the SQL itself is
        // executed.
        Database& db = sql.startsWith(general) ? ctx().generalDb() : ctx().yearDb();
        db.exec(sql.mid(sql.startsWith(general) ? general.size() : 0),
                {QStringLiteral("<b>A&B</b> \"q\" 'x'")});
        writeFile(templatePath(), tag);
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        // All five special characters must come out escaped, including the apostrophe as &apos;.
        QVERIFY2(bill.html.contains(
                     QLatin1String("&lt;b&gt;A&amp;B&lt;/b&gt; &quot;q&quot; &apos;x&apos;")),
                 qPrintable(bill.html));
        // The test templates have no markup of their own, so any '<' in the output could only have
        // come from the stored value.
        QVERIFY(!bill.html.contains(QLatin1Char('<')));
    }

    void theDefaultTemplateShowsTheWholeBill() {
        // No template is written, so the default one that the new shop received is rendered.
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
                                  "Kestrano",
                                  "Dress &amp; Jewellery Rentals",
                                  "Items are to be returned on the return date shown",
                                  "\u20B92,500",
                                  "\u20B91,300",
                                  "\u20B94,800",
                                  "\u20B92,300",
                                  "CANCELLED",
                                  "HANDED OVER"}) {
            // The rupee sign is the currency used when the shop has set none. The tagline's
            // ampersand must appear escaped.
            QVERIFY2(bill.html.contains(QString::fromUtf8(shown)), shown);
        }
        // The same dress is also booked by order 43 on this date, and that row must not appear on
        // order 42's bill.
        QVERIFY(!bill.html.contains(QLatin1String("01-08-2024")));  // order 43's row
        // Any "{{" left in the output means a tag of the default template went unfilled.
        QVERIFY2(!bill.html.contains(QLatin1String("{{")), "a tag was left unfilled");
    }

    // A shop made by an earlier version still has that version's default
    // layout: unedited, it gives way to today's, which shows the shop's own
    // details; the same layout edited by the shop is the shop's own and stays.
    void aFormerDefaultLayoutGivesWayUnlessEdited() {
        // The path comes from the KESTRANO_FORMER_BILL macro.
        const QByteArray former = readFile(QStringLiteral(KESTRANO_FORMER_BILL));
        // Guards the check further down: if the file lacked this placeholder, its absence from the
        // bill would prove nothing.
        QVERIFY(former.contains("Shop address, Town"));
        writeFile(templatePath(), former);
        BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY2(bill.ok(), qPrintable(bill.message ? bill.message->text : QString()));
        QVERIFY(!bill.html.contains(QLatin1String("Shop address, Town")));
        QVERIFY(bill.html.contains(QString::fromUtf8("\u20B92,500")));
        // The unedited former layout is replaced on disk as well, not only for this render.
        QCOMPARE(readFile(templatePath()), defaultBillTemplate());

        QByteArray edited = former;
        // One changed placeholder is enough for the layout to count as the shop's own, so it is
        // rendered and left on disk byte for byte.
        edited.replace("Shop address, Town", "4 Temple Road, Mysuru");
        writeFile(templatePath(), edited);
        bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QVERIFY(bill.html.contains(QLatin1String("4 Temple Road, Mysuru")));
        QCOMPARE(readFile(templatePath()), edited);
    }

    void aMissingTemplateIsNamedWithTheWayBack() {
        // The removal must succeed, which shows the shop had a template to lose.
        QVERIFY(QFile::remove(templatePath()));
        const BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(!bill.ok());
        QVERIFY(bill.html.isEmpty());
        QCOMPARE(bill.message->kind, Notice::Kind::Error);
        // The message must give the template's path in native separators, say that it is missing
        // and name kestrano-admin.
        QVERIFY2(bill.message->text.contains(QDir::toNativeSeparators(templatePath())),
                 qPrintable(bill.message->text));
        QVERIFY(bill.message->text.contains(QLatin1String("missing")));
        QVERIFY(bill.message->text.contains(QLatin1String("kestrano-admin")));
    }

    // Each row pairs a broken template with the wording the message must use for its mistake.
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
        // Besides the mistake, the message names the file, so the shop knows which template to
        // correct.
        QVERIFY2(bill.message->text.contains(QDir::toNativeSeparators(templatePath())),
                 qPrintable(bill.message->text));
        QVERIFY2(bill.message->text.contains(mistake), qPrintable(bill.message->text));
    }

    void anOrderThatIsNotThereIsTold() {
        // No order with this number is in the fixture.
        const BillResult bill = renderBill(ctx(), 4711);
        QVERIFY(!bill.ok());
        QVERIFY2(bill.message->text.contains(QLatin1String("4711")),
                 qPrintable(bill.message->text));
    }

    void aFailedReadComesBackAsTheMessageOnly() {
        // Dropping the table makes the read fail. The message is expected to name that table.
        ctx().yearDb().exec(QStringLiteral("DROP TABLE Dress_OBR_Details"));
        // The reporter pointer is kept so that it can be compared with the one in place after the
        // call.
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
        // Proves the built-in template is real content rather than empty, which would also match
        // an empty file.
        QVERIFY2(builtIn.contains("{{#items}}"), "the default template is not built in");
        // A new shop's template file must equal the built-in default byte for byte.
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
        // With replace false the shop's edited layout stays untouched. With true it is overwritten
        // by the default.
        QCOMPARE(readFile(templatePath()), replace ? defaultBillTemplate() : edited);
    }

    void aMissingTemplateIsWrittenAgain() {
        // Removing the whole Reports folder means the writer has to create the folder again, even
        // with replace false.
        QVERIFY(QDir(m_shop->folder() + QStringLiteral("/Reports")).removeRecursively());
        QString error;
        QVERIFY2(writeDefaultBillTemplate(m_shop->folder(), false, &error), qPrintable(error));
        QCOMPARE(readFile(templatePath()), defaultBillTemplate());
        // The rewritten default must render successfully, not only match on disk.
        QVERIFY(renderBill(ctx(), BillFixture::kOrder).ok());
    }
};

// Runs the tests under a non-GUI application object, since no window is needed.
QTEST_GUILESS_MAIN(TestBill)
#include "tst_bill.moc"
