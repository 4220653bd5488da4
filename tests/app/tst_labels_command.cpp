// `kestrano-admin labels`: the labels PDF of the chosen items, drawn by the
// same function as the Item Labels window's, and its refusals.
#include "maintenance/shop_details.h"
#include "masters/item_labels.h"
#include "reports/label_print.h"

#include "support/admin_process.h"
#include "support/barcode_reader.h"
#include "support/pdf_text.h"
#include "support/test_shop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrano;
using test::TestShop;

// One shop, built once in initTestCase with three items, serves every test, and every admin run
// writes into the same temporary home, so each test removes the output file before its run.
class TestLabelsCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Serves as the admin program's home through AdminEnvironment and holds labels.pdf, so the
    // runs write nowhere else.
    QTemporaryDir m_home;

    struct Run {
        // Starts at -1 so a Run that was never filled in cannot pass for a clean exit of 0.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Every call puts the shop's folder and the labels command before the given arguments, so the
    // data rows list only the labels options; the database password goes through the
    // AdminEnvironment.
    Run admin(const QStringList& args) {
        const test::AdminRun run = test::runAdmin(
            test::AdminEnvironment(m_home.path()).withDbPassword(TestShop::kDbPassword),
            QStringList{QStringLiteral("--folder"), m_shop->folder(), QStringLiteral("labels")} +
                args);
        return {run.exitCode, run.outText(), run.err};
    }

    QString output() const { return m_home.filePath(QStringLiteral("labels.pdf")); }

    // A missing or unreadable file gives an empty array, so the caller's "%PDF-" check fails
    // instead of the test stopping on an error.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        QVERIFY(m_home.isValid());
        m_shop = std::make_unique<TestShop>();
        // All three items are active, with codes 3, 4 and 5001, added on 1 May, 1 June and 2 June
        // 2024; the rows below follow from these, e.g. --since 2024-06-02 keeps only 5001, so that
        // date bound is inclusive.
        const QString sql = QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, IsActive, "
            "CreatedDate) VALUES (1, ?, ?, ?, ?, ?, 1, ?)");
        Database& db = m_shop->context().yearDb();
        db.exec(sql, {1, QStringLiteral("Dress"), 3, QStringLiteral("Red Lehenga"), 2500,
                      QDate(2024, 5, 1)});
        db.exec(sql, {2, QStringLiteral("Dress"), 4, QStringLiteral("Blue Gown"), 1500,
                      QDate(2024, 6, 1)});
        db.exec(sql, {3, QStringLiteral("Jewellery"), 5001, QStringLiteral("Kundan Set"), 800,
                      QDate(2024, 6, 2)});
    }
    void cleanupTestCase() { m_shop.reset(); }

    // What is written is what the window's function draws for the same
    // items, and its codes read back.
    void theChosenItemsLabelsAreWritten_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("barcode");
        // With no options every active item is written in code order, on 3x8 with Code 128; the
        // replay below gets these defaults by leaving LabelChoice and LabelLayout as constructed.
        QTest::newRow("every item, the default layout")
            << QStringList{}
            << QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5001")}
            << QStringLiteral("3x8") << int(BarcodeKind::Code128);
        QTest::newRow("dresses as QR on 4 x 10")
            << QStringList{QStringLiteral("--type"),    QStringLiteral("dress"),
                           QStringLiteral("--layout"),  QStringLiteral("4x10"),
                           QStringLiteral("--barcode"), QStringLiteral("qr")}
            << QStringList{QStringLiteral("3"), QStringLiteral("4")} << QStringLiteral("4x10")
            << int(BarcodeKind::Qr);
        // The range includes both ends: 4 and 5001 are kept and 3 is left out.
        QTest::newRow("a range on the roll")
            << QStringList{QStringLiteral("--codes"),  QStringLiteral("4-5001"),
                           QStringLiteral("--layout"), QStringLiteral("roll"),
                           QStringLiteral("--width"),  QStringLiteral("60"),
                           QStringLiteral("--height"), QStringLiteral("30")}
            << QStringList{QStringLiteral("4"), QStringLiteral("5001")} << QStringLiteral("roll")
            << int(BarcodeKind::Code128);
        // --top and --left only move the labels on the page, so the expected codes depend on
        // --since alone; -3 shows a negative offset is accepted.
        QTest::newRow("added since")
            << QStringList{QStringLiteral("--since"), QStringLiteral("2024-06-02"),
                           QStringLiteral("--top"),   QStringLiteral("4.5"),
                           QStringLiteral("--left"),  QStringLiteral("-3")}
            << QStringList{QStringLiteral("5001")} << QStringLiteral("3x8")
            << int(BarcodeKind::Code128);
    }
    void theChosenItemsLabelsAreWritten() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, codes);
        QFETCH(QString, layout);
        QFETCH(int, barcode);
        // A file left by an earlier row would let the PDF checks pass even if this run wrote
        // nothing.
        QFile::remove(output());
        const Run run = admin(args + QStringList{QStringLiteral("-o"), output()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The count in the message must match the expected codes, e.g. "3 labels are in" for the
        // first row.
        QVERIFY(run.out.contains(QStringLiteral("%1 labels are in").arg(codes.size())));
        const QByteArray pdf = bytes(output());
        QVERIFY(pdf.startsWith("%PDF-"));

        LabelChoice choice;
        LabelLayout drawn;
        QVERIFY(labelKindFromName(layout, &drawn.kind));
        // Replays the options, taken in flag-value pairs, onto a LabelChoice and a LabelLayout;
        // --layout and --barcode are skipped because the layout and barcode columns already give
        // them. Each row's arguments are whole pairs, so stepping by two never reads a value as a
        // flag.
        for (int i = 0; i + 1 < args.size(); i += 2) {
            const qreal mm = args.at(i + 1).toDouble();
            if (args.at(i) == QStringLiteral("--top")) drawn.topMm = mm;
            if (args.at(i) == QStringLiteral("--left")) drawn.leftMm = mm;
            if (args.at(i) == QStringLiteral("--width")) drawn.rollWidthMm = mm;
            if (args.at(i) == QStringLiteral("--height")) drawn.rollHeightMm = mm;
            if (args.at(i) == QStringLiteral("--type")) choice.type = labelItemType(args.at(i + 1));
            if (args.at(i) == QStringLiteral("--codes"))
                QVERIFY(parseCodeRange(args.at(i + 1), &choice.codeFrom, &choice.codeTo));
            if (args.at(i) == QStringLiteral("--since"))
                choice.addedSince = QDate::fromString(args.at(i + 1), Qt::ISODate);
        }
        const QVector<LabelItem> items = *loadLabelItems(m_shop->context(), choice);
        const QByteArray same =
            labelsPdf(items, drawn, BarcodeKind(barcode), defaultShopDetails().currency, nullptr);
        QVERIFY(!same.isEmpty());
        // Only the text extracted from the two PDFs is compared, not their bytes.
        QCOMPARE(test::pdfTexts(pdf), test::pdfTexts(same));

        // Reading barcodes needs a barcode reader and pdftoppm to render the pages; without either
        // the test is skipped here, after the text comparison has already passed.
        if (!test::canReadBarcodes()) QSKIP(test::kNoBarcodeReader);
        // Renders at 300 dots per inch, the resolution px assumes below.
        const QList<QImage> pages = test::pdfPages(pdf, 300);
        if (pages.isEmpty()) {
            QSKIP("pdftoppm (poppler-utils) is not installed: the PDF's pages cannot be read");
        }
        // A page holds labelCells(drawn).size() labels, so the page count rounds codes over cells
        // up: with 3 codes and, say, 24 cells, (3 - 1) / 24 + 1 = 1 page; 25 codes would need 2.
        QCOMPARE(pages.size(), (codes.size() - 1) / labelCells(drawn).size() + 1);
        QStringList read;
        const QVector<QRectF> cells = labelCells(drawn);
        for (int i = 0; i < codes.size(); ++i) {
            // Label i sits in cell i % cells.size() on page i / cells.size(), so each page fills
            // before the next.
            const QRectF cell = cells.at(i % cells.size());
            // Cells are in millimetres; 300 / 25.4 gives about 11.8 pixels per mm, so a 60 mm roll
            // label is about 709 px wide.
            const qreal px = 300 / 25.4;
            read << test::readBarcodes(
                pages.at(i / cells.size())
                    .copy(QRectF(cell.topLeft() * px, cell.size() * px).toAlignedRect()));
        }
        // Order matters: each cell must read back as the code at the same position.
        QCOMPARE(read, codes);
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("complaint");
        // Each argument error exits with 12; the complaint is matched as a part of stderr, not the
        // whole of it.
        QTest::newRow("unknown type")
            << QStringList{QStringLiteral("--type"), QStringLiteral("Others")} << 12
            << QStringLiteral("the type must be Dress or Jewellery.");
        QTest::newRow("backward range")
            << QStringList{QStringLiteral("--codes"), QStringLiteral("9-3")} << 12
            << QStringLiteral("the codes must be given as FROM-TO");
        QTest::newRow("no date") << QStringList{QStringLiteral("--since"),
                                                QStringLiteral("1/6/2024")}
                                 << 12 << QStringLiteral("the date must be given as YYYY-MM-DD.");
        QTest::newRow("unknown layout")
            << QStringList{QStringLiteral("--layout"), QStringLiteral("2x7")} << 12
            << QStringLiteral("the layout must be 3x8, 4x10 or roll.");
        QTest::newRow("unknown barcode")
            << QStringList{QStringLiteral("--barcode"), QStringLiteral("ean13")} << 12
            << QStringLiteral("the barcode must be code128 or qr.");
        QTest::newRow("offset too far")
            << QStringList{QStringLiteral("--top"), QStringLiteral("25")} << 12
            << QStringLiteral("The top and left offsets must be from -20 to 20 mm.");
        // For a width that is not a number the complaint need only name the option.
        QTest::newRow("a size not a number")
            << QStringList{QStringLiteral("--layout"), QStringLiteral("roll"),
                           QStringLiteral("--width"), QStringLiteral("wide")}
            << 12 << QStringLiteral("--width");
        QTest::newRow("roll too small")
            << QStringList{QStringLiteral("--layout"), QStringLiteral("roll"),
                           QStringLiteral("--height"), QStringLiteral("10")}
            << 12 << QStringLiteral("A roll label's width and height must be from 15 to 150 mm.");
        // 100-200 is a well-formed range but holds none of the codes 3, 4 and 5001, so the run
        // ends with 21.
        QTest::newRow("no item chosen")
            << QStringList{QStringLiteral("--codes"), QStringLiteral("100-200")} << 21
            << QStringLiteral("no active item is chosen; no labels were written.");
        // A path below /proc cannot be created, so the write itself fails with 13; this row brings
        // its own -o, which stops the test from adding the shared one.
        QTest::newRow("folder for a file")
            << QStringList{QStringLiteral("-o"), QStringLiteral("/proc/no/such/labels.pdf")} << 13
            << QStringLiteral("the labels were not written");
    }
    void refusalsWriteNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, complaint);
        QFile::remove(output());
        // Rows without their own -o get the shared output path, so their refusals come with a
        // writable destination given.
        if (!args.contains(QStringLiteral("-o"))) args << QStringLiteral("-o") << output();
        const Run run = admin(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        // The removal before the run makes this prove the refused run created no file.
        QVERIFY(!QFile::exists(output()));
    }

    // Without -o the command refuses with 12 and names --output, though every other option is left
    // at its default.
    void theFileMustBeNamed() {
        const Run run = admin({});
        QCOMPARE(run.exitCode, 12);
        QVERIFY2(run.err.contains(QStringLiteral("--output")), qPrintable(run.err));
    }

    // The manual page is made from the help: every option is in it.
    void theHelpNamesEveryOption() {
        const Run run = admin({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        for (const char* option : {"--type", "--codes", "--since", "--layout", "--barcode", "--top",
                                   "--left", "--width", "--height", "--output"}) {
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
        }
    }
};

QTEST_MAIN(TestLabelsCommand)
#include "tst_labels_command.moc"
