// The UPI code on the bill: the link it carries, when a bill has one, and
// the code read back from the printed bill as a phone would read it.
#include "core/upi.h"
#include "maintenance/shop_details.h"
#include "rental/bill.h"
#include "rental/bill_print.h"

#include "rental/bill_fixture.h"
#include "support/barcode_reader.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::BillFixture;
using test::TestShop;

namespace {

// Starts from the default shop details and fixes the shop's name, so a blank UPI name can be seen
// falling back to "Lakshmi Rentals" in the expected links.
ShopDetails withUpi(const QString& id, const QString& name) {
    ShopDetails shop = defaultShopDetails();
    shop.name = QStringLiteral("Lakshmi Rentals");
    shop.upiId = id;
    shop.upiName = name;
    return shop;
}

}  // namespace

class TestBillUpi : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    Context& ctx() { return m_shop->context(); }
    // Stores the details in the general database, where renderBill and billUpiLink's callers find
    // them; a test calls it before rendering, since init only inserts the order.
    void setShop(const ShopDetails& shop) { writeShopDetails(ctx().generalDb(), 1, shop, 1); }
    // Marks every row of the fixture order as paid: received becomes demand minus discount and the
    // balance 0, which is the "nothing due" state that must take the code off the bill.
    void payInFull() {
        ctx().yearDb().exec(
            QStringLiteral("UPDATE Dress_OBR_Details SET Rent_Received = Rent_Demand - "
                           "Rent_Discount, Rent_Balance = 0 WHERE ParentID = ?"),
            {BillFixture::kOrder});
    }
    // The bill's first page as a scanner sees it: the PDF drawn by pdftoppm
    // where it is installed, else the same layout drawn by Qt.
    static QImage printedPage(const BillResult& bill) {
        // An empty list means the PDF could not be rasterised this way; the Qt drawing below then
        // stands in, so the test still reads a page instead of skipping.
        const QList<QImage> pages = test::pdfPages(billPdf(bill.html, billTitle(42)), 200);
        if (!pages.isEmpty()) return pages.first();
        // Logged rather than failed, so a missing tool changes only how the page is drawn, not
        // whether the test passes.
        qInfo("pdftoppm (poppler-utils) is not installed: the bill is drawn by Qt instead");
        return billPageImage(bill.html, 200);
    }

  private slots:
    // Runs once before any test so that no test reads or writes the user's real settings.
    void initTestCase() { test::isolateSettings(); }
    // Each test gets a fresh shop with the fixture order in its year database, so payInFull or a
    // changed UPI ID in one test cannot leak into the next.
    void init() {
        m_shop = std::make_unique<TestShop>();
        BillFixture::insert(ctx().yearDb());
    }
    void cleanup() {
        // Fails the test if anything was reported as an error while it ran, listing every message
        // one per line.
        QVERIFY2(m_shop->errors().shown.isEmpty(),
                 qPrintable(m_shop->errors().shown.join(QLatin1Char('\n'))));
        m_shop.reset();
    }

    // Each row is a worked example of the amount and the escaping: paise become rupees with two
    // decimals, so 230000 gives am=2300.00, 5 gives 0.05 and 1910 gives 19.10, and a blank becomes
    // %20.
    void theLinkEncodesEachValue_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("link");
        QTest::newRow("whole rupees, blanks")
            << QStringLiteral("shop@okbank") << QStringLiteral("Lakshmi Rentals") << qint64(230000)
            << QStringLiteral("Order No. 42")
            << QStringLiteral(
                   "upi://pay?pa=shop@okbank&pn=Lakshmi%20Rentals&am=2300.00&cu=INR"
                   "&tn=Order%20No.%2042");
        QTest::newRow("rupees and paise")
            << QStringLiteral("9845011111@paytm") << QStringLiteral("A") << qint64(123456)
            << QStringLiteral("x")
            << QStringLiteral("upi://pay?pa=9845011111@paytm&pn=A&am=1234.56&cu=INR&tn=x");
        QTest::newRow("paise only, leading zero")
            << QStringLiteral("a@b") << QStringLiteral("A") << qint64(5) << QStringLiteral("x")
            << QStringLiteral("upi://pay?pa=a@b&pn=A&am=0.05&cu=INR&tn=x");
        QTest::newRow("ten paise keeps its zero")
            << QStringLiteral("a@b") << QStringLiteral("A") << qint64(1910) << QStringLiteral("x")
            << QStringLiteral("upi://pay?pa=a@b&pn=A&am=19.10&cu=INR&tn=x");
        QTest::newRow("crores") << QStringLiteral("a@b") << QStringLiteral("A")
                                << qint64(1234567899) << QStringLiteral("x")
                                << QStringLiteral(
                                       "upi://pay?pa=a@b&pn=A&am=12345678.99&cu=INR&tn=x");
        // & = + % # are written as %26 %3D %2B %25 %23, so none of them can be read as a
        // separator; the . - _ @ of the ID stay as they are.
        QTest::newRow("& = + % # in the name cannot end a value")
            << QStringLiteral("a.b-c_d@ybl") << QStringLiteral("Sri & Sons = 100% #1+")
            << qint64(100) << QStringLiteral("Order No. 7")
            << QStringLiteral(
                   "upi://pay?pa=a.b-c_d@ybl&pn=Sri%20%26%20Sons%20%3D%20100%25%20%231%2B"
                   "&am=1.00&cu=INR&tn=Order%20No.%207");
        // Letters outside ASCII are escaped as their UTF-8 bytes, three for each letter in this
        // range, and the blank between the words still becomes %20.
        QTest::newRow("Tamil letters as UTF-8")
            << QStringLiteral("shop@ybl")
            << QStringLiteral(
                   "\u0BB2\u0B9F\u0BCD\u0B9A\u0BC1\u0BAE\u0BBF \u0BB5\u0BBE\u0B9F\u0B95\u0BC8")
            << qint64(50000) << QStringLiteral("Order No. 1")
            << QStringLiteral(
                   "upi://pay?pa=shop@ybl&pn=%E0%AE%B2%E0%AE%9F%E0%AF%8D%E0%AE%9A%E0%AF%81"
                   "%E0%AE%AE%E0%AE%BF%20%E0%AE%B5%E0%AE%BE%E0%AE%9F%E0%AE%95%E0%AF%88"
                   "&am=500.00&cu=INR&tn=Order%20No.%201");
        QTest::newRow("Hindi letters as UTF-8")
            << QStringLiteral("shop@ybl")
            << QStringLiteral(
                   "\u0932\u0915\u094D\u0937\u094D\u092E\u0940 "
                   "\u0935\u0938\u094D\u0924\u094D\u0930")
            << qint64(50000) << QStringLiteral("Order No. 1")
            << QStringLiteral(
                   "upi://pay?pa=shop@ybl&pn=%E0%A4%B2%E0%A4%95%E0%A5%8D%E0%A4%B7%E0%A5%8D"
                   "%E0%A4%AE%E0%A5%80%20%E0%A4%B5%E0%A4%B8%E0%A5%8D%E0%A4%A4%E0%A5%8D"
                   "%E0%A4%B0&am=500.00&cu=INR&tn=Order%20No.%201");
    }
    void theLinkEncodesEachValue() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(qint64, paise);
        QFETCH(QString, note);
        QFETCH(QString, link);
        // Compared as whole strings, so the order of the parameters (pa, pn, am, cu, tn) and the
        // two decimals of am are checked as well as the escaping.
        QCOMPARE(upiPayLink(id, name, paise, note), link);
    }

    // The bill's figure "Balance due" in rupees; nothing when nothing is due
    // or the shop takes no UPI payments.
    void theBillsLinkIsForTheBalanceDue_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // Here the amount is in whole rupees, not paise: a balance of 2300 gives am=2300.00.
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("link");
        QTest::newRow("balance due")
            << QStringLiteral("shop@okbank") << QStringLiteral("Lakshmi") << qint64(2300)
            << QStringLiteral(
                   "upi://pay?pa=shop@okbank&pn=Lakshmi&am=2300.00&cu=INR"
                   "&tn=Order%20No.%2042");
        // With an empty UPI name the payee is the shop's name set by withUpi.
        QTest::newRow("no payee name: the shop's name")
            << QStringLiteral("shop@okbank") << QString() << qint64(1)
            << QStringLiteral(
                   "upi://pay?pa=shop@okbank&pn=Lakshmi%20Rentals&am=1.00&cu=INR"
                   "&tn=Order%20No.%2042");
        // A zero or negative balance, or an empty UPI ID, gives an empty link, which is what keeps
        // the code off the bill.
        QTest::newRow("nothing due")
            << QStringLiteral("shop@okbank") << QStringLiteral("L") << qint64(0) << QString();
        QTest::newRow("overpaid") << QStringLiteral("shop@okbank") << QStringLiteral("L")
                                  << qint64(-500) << QString();
        QTest::newRow("no UPI ID") << QString() << QStringLiteral("L") << qint64(2300) << QString();
    }
    void theBillsLinkIsForTheBalanceDue() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(qint64, balance);
        QFETCH(QString, link);
        // The note carries the order's number ("Order No. 42" in the expected links) and the shop
        // is built fresh for each row.
        QCOMPARE(billUpiLink(withUpi(id, name), BillFixture::kOrder, balance), link);
    }

    // The default layout: the code with what is due and the payee beside it;
    // the link's & written as markup.
    void theDefaultBillShowsTheCodeOnlyWhileSomethingIsDue() {
        // The & in the payee name makes the bill show both escapings at once: %26 inside the link
        // and &amp; in the HTML.
        setShop(withUpi(QStringLiteral("shop@okbank"), QStringLiteral("Lakshmi & Sons")));
        BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        // Inside the img source only the link's own separators become &amp;; the & of the name is
        // already %26 and is not escaped again. 2300.00 is the fixture order's balance.
        QVERIFY2(bill.html.contains(QStringLiteral(
                     "<img src=\"upi://pay?pa=shop@okbank&amp;pn=Lakshmi%20%26%20Sons&amp;"
                     "am=2300.00&amp;cu=INR&amp;tn=Order%20No.%2042\"")),
                 qPrintable(bill.html));
        // The caption beside the code: the payee name HTML-escaped, a middle dot as &#183;, then
        // the UPI ID.
        QVERIFY(bill.html.contains(QStringLiteral("Lakshmi &amp; Sons &#183; shop@okbank")));

        // Once fully paid, neither the link nor the "Pay by UPI" wording may appear anywhere in
        // the HTML.
        payInFull();
        bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QVERIFY(!bill.html.contains(QStringLiteral("upi:")));
        QVERIFY(!bill.html.contains(QStringLiteral("Pay by UPI")));

        // No UPI ID, and Rent_Received reset on every row to undo the full payment, so the missing
        // ID is the case exercised here.
        setShop(withUpi(QString(), QStringLiteral("Lakshmi")));
        ctx().yearDb().exec(QStringLiteral("UPDATE Dress_OBR_Details SET Rent_Received = 0"));
        bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        QVERIFY(!bill.html.contains(QStringLiteral("upi:")));
    }

    // What a customer's phone reads off the printed bill is the link, drawn
    // as shapes rather than a picture so that it prints sharp.
    void theCodeOnThePrintedBillReadsBackAsTheLink() {
        // Without a barcode reader on the machine the printed code cannot be checked at all.
        if (!test::canReadBarcodes()) QSKIP(test::kNoBarcodeReader);
        // A Tamil payee name with an & in it, so both UTF-8 and escaping have to survive printing
        // and scanning.
        const ShopDetails shop =
            withUpi(QStringLiteral("lakshmi.rentals@okaxis"),
                    QStringLiteral("\u0BB2\u0B9F\u0BCD\u0B9A\u0BC1\u0BAE\u0BBF & Sons"));
        setShop(shop);
        BillResult bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        // The PDF must contain no image object: the code is drawn as vector shapes so that it
        // prints sharp.
        QVERIFY(!billPdf(bill.html, billTitle(42)).contains("/Subtype /Image"));
        // Exactly one code is found on the page, and it decodes to the same link billUpiLink gives
        // for the balance of 2300.
        QCOMPARE(test::readBarcodes(printedPage(bill)),
                 QStringList{billUpiLink(shop, BillFixture::kOrder, 2300)});

        payInFull();
        bill = renderBill(ctx(), BillFixture::kOrder);
        QVERIFY(bill.ok());
        // After full payment the page carries no code at all, so the list of decoded codes is
        // empty.
        QCOMPARE(test::readBarcodes(printedPage(bill)), QStringList());
    }
};

QTEST_MAIN(TestBillUpi)
#include "tst_bill_upi.moc"
