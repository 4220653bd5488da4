// Item labels: where each label sits on a page of each layout, and the
// printed barcodes read back as a scanner at the counter reads them.
#include "reports/label_print.h"

#include "support/barcode_reader.h"

#include <QPainter>
#include <QTest>

using namespace kestrano;

namespace {

// Builds count items with consecutive codes from firstCode, each named "Silk Lehenga n" with a
// price of 2500 plus its index; items(3, 5001) gives codes 5001, 5002 and 5003 priced 2500, 2501
// and 2502.
QVector<LabelItem> items(int count, qint64 firstCode = 101) {
    QVector<LabelItem> out;
    for (int i = 0; i < count; ++i) {
        out << LabelItem{firstCode + i, QStringLiteral("Silk Lehenga %1").arg(i + 1),
                         QStringLiteral("Dress"), 2500 + i};
    }
    return out;
}

}  // namespace

class TestLabels : public QObject {
    Q_OBJECT

  private slots:
    // Rects are in millimetres. A 3x8 sheet has 70 mm cells, since 3 × 70 = 210. Its eight 37 mm
    // rows fill 296 of the 297 mm, leaving the first row at y 0.5 and the last at 0.5 + 7 × 37 =
    // 259.5. Top and left offsets shift every cell. The 4x10 cells are 210/4 by 297/10. The roll
    // row passes offsets of 5 and still expects its single cell at 0,0 on a 50 × 25 page.
    void eachLayoutPlacesItsLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRectF>("first");
        QTest::addColumn<QRectF>("second");
        QTest::addColumn<QRectF>("last");
        QTest::addColumn<QSizeF>("page");
        QTest::newRow("3x8") << QStringLiteral("3x8") << 0.0 << 0.0 << 24 << QRectF(0, 0.5, 70, 37)
                             << QRectF(70, 0.5, 70, 37) << QRectF(140, 259.5, 70, 37)
                             << QSizeF(210, 297);
        QTest::newRow("3x8 moved down and right")
            << QStringLiteral("3x8") << 2.0 << 1.5 << 24 << QRectF(1.5, 2.5, 70, 37)
            << QRectF(71.5, 2.5, 70, 37) << QRectF(141.5, 261.5, 70, 37) << QSizeF(210, 297);
        QTest::newRow("4x10") << QStringLiteral("4x10") << 0.0 << 0.0 << 40
                              << QRectF(0, 0, 52.5, 29.7) << QRectF(52.5, 0, 52.5, 29.7)
                              << QRectF(157.5, 267.3, 52.5, 29.7) << QSizeF(210, 297);
        QTest::newRow("4x10 moved up and left")
            << QStringLiteral("4x10") << -1.0 << -0.5 << 40 << QRectF(-0.5, -1, 52.5, 29.7)
            << QRectF(52, -1, 52.5, 29.7) << QRectF(157, 266.3, 52.5, 29.7) << QSizeF(210, 297);
        QTest::newRow("roll") << QStringLiteral("roll") << 5.0 << 5.0 << 1 << QRectF(0, 0, 50, 25)
                              << QRectF() << QRectF(0, 0, 50, 25) << QSizeF(50, 25);
    }
    // Each row names a layout, sets its offsets, and checks the cell count, the first, second and
    // last cells, the page size, and that no two cells overlap.
    void eachLayoutPlacesItsLabels() {
        QFETCH(QString, name);
        QFETCH(qreal, top);
        QFETCH(qreal, left);
        QFETCH(int, count);
        QFETCH(QRectF, first);
        QFETCH(QRectF, second);
        QFETCH(QRectF, last);
        QFETCH(QSizeF, page);
        LabelLayout layout;
        QVERIFY(labelKindFromName(name, &layout.kind));
        layout.topMm = top;
        layout.leftMm = left;
        const QVector<QRectF> cells = labelCells(layout);
        QCOMPARE(cells.size(), count);
        // Compares within 1e-9 rather than exactly, because sums such as 9 × 29.7 for the last
        // 4x10 row do not come out as exactly 267.3 in floating point.
        const auto near = [](const QRectF& a, const QRectF& b) {
            return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 &&
                   std::abs(a.width() - b.width()) < 1e-9 &&
                   std::abs(a.height() - b.height()) < 1e-9;
        };
        // On failure the message prints the actual x and y of the cell, so the wrong offset can be
        // seen.
        QVERIFY2(near(cells.first(), first),
                 qPrintable(QStringLiteral("%1,%2").arg(cells.first().x()).arg(cells.first().y())));
        // The roll row has only one cell, so its second rect is never checked.
        if (count > 1) QVERIFY(near(cells.at(1), second));
        QVERIFY2(near(cells.last(), last),
                 qPrintable(QStringLiteral("%1,%2").arg(cells.last().x()).arg(cells.last().y())));
        // Both sizes are rounded to whole millimetres before comparing, so a page of 296.99 mm
        // still matches 297.
        QCOMPARE(labelPageSize(layout).size(QPageSize::Millimeter).toSize(), page.toSize());
        // No two labels of a page overlap.
        for (int i = 0; i < cells.size(); ++i) {
            for (int j = i + 1; j < cells.size(); ++j) {
                // Neighbouring cells share an edge: cell 0 of 3x8 ends at x 70 where cell 1
                // begins. Their intersection is therefore empty, while cells apart give an invalid
                // rect; either passes, and only a real overlap fails.
                QVERIFY(!cells.at(i).intersected(cells.at(j)).isValid() ||
                        cells.at(i).intersected(cells.at(j)).isEmpty());
            }
        }
    }

    // Offsets of ±20 mm are accepted while 20.5 and -21 are refused. A roll width of 15 passes
    // while 10 and 151 are refused. Sheet rows pass a roll width of 50 and roll rows an offset of
    // 0, so each row tests one limit.
    void layoutsOutsideTheirLimitsAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("roll");
        QTest::addColumn<bool>("ok");
        QTest::newRow("offset at the limit") << QStringLiteral("3x8") << 20.0 << 50.0 << true;
        QTest::newRow("offset beyond") << QStringLiteral("4x10") << 20.5 << 50.0 << false;
        QTest::newRow("offset below") << QStringLiteral("3x8") << -21.0 << 50.0 << false;
        QTest::newRow("roll too small") << QStringLiteral("roll") << 0.0 << 10.0 << false;
        QTest::newRow("roll too big") << QStringLiteral("roll") << 0.0 << 151.0 << false;
        QTest::newRow("roll at the limit") << QStringLiteral("roll") << 0.0 << 15.0 << true;
    }
    // The same value goes to both offsets. The layout check and the PDF writer must agree: a
    // refused layout gives an empty PDF and a non-empty error, and an accepted one the reverse.
    void layoutsOutsideTheirLimitsAreRefused() {
        QFETCH(QString, name);
        QFETCH(qreal, offset);
        QFETCH(qreal, roll);
        QFETCH(bool, ok);
        LabelLayout layout;
        QVERIFY(labelKindFromName(name, &layout.kind));
        layout.topMm = offset;
        layout.leftMm = offset;
        layout.rollWidthMm = roll;
        QCOMPARE(labelLayoutProblem(layout).isEmpty(), ok);
        QString error;
        QCOMPARE(labelsPdf(items(1), layout, BarcodeKind::Code128, QStringLiteral("Rs."), &error)
                     .isEmpty(),
                 !ok);
        QCOMPARE(error.isEmpty(), ok);
    }

    // The kind starts as Roll and must still be Roll afterwards, so a refused name leaves the out
    // parameter untouched. "rolls" and "3x10" show that only exact known names are taken.
    void unknownLayoutNamesAreRefused() {
        LabelLayout::Kind kind = LabelLayout::Kind::Roll;
        for (const char* name : {"", "3x10", "a4", "rolls"}) {
            QVERIFY2(!labelKindFromName(QString::fromLatin1(name), &kind), name);
        }
        QCOMPARE(kind, LabelLayout::Kind::Roll);
    }

    // Every label of every page reads back as its item's code, in either
    // kind of barcode; a page holds as many as the layout says. (zbarimg
    // loses its way among a sheet of QR codes, so each label is read on its own.)
    void thePrintedCodesReadBack_data() {
        // Page counts follow from cells per page. 26 labels at 24 per 3x8 sheet give 2 pages, and
        // a roll holds one label per page, so 3 labels give 3. The barcode kind travels as an int
        // and is cast back.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("barcode");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("3x8 Code 128, a page and a bit")
            << QStringLiteral("3x8") << int(BarcodeKind::Code128) << 26 << 2;
        QTest::newRow("4x10 QR") << QStringLiteral("4x10") << int(BarcodeKind::Qr) << 40 << 1;
        QTest::newRow("4x10 Code 128")
            << QStringLiteral("4x10") << int(BarcodeKind::Code128) << 12 << 1;
        QTest::newRow("roll Code 128")
            << QStringLiteral("roll") << int(BarcodeKind::Code128) << 3 << 3;
        QTest::newRow("roll QR") << QStringLiteral("roll") << int(BarcodeKind::Qr) << 2 << 2;
    }
    void thePrintedCodesReadBack() {
        QFETCH(QString, name);
        QFETCH(int, barcode);
        QFETCH(int, count);
        QFETCH(int, pages);
        // The whole test is skipped when no barcode reader is available.
        if (!test::canReadBarcodes()) QSKIP(test::kNoBarcodeReader);
        LabelLayout layout;
        QVERIFY(labelKindFromName(name, &layout.kind));
        const QVector<LabelItem> chosen = items(count, 5001);
        QString error;
        const QByteArray pdf =
            labelsPdf(chosen, layout, BarcodeKind(barcode), QStringLiteral("Rs."), &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        // Barcodes must be drawn as vector shapes; an embedded image object in the PDF fails the
        // test.
        QVERIFY(!pdf.contains("/Subtype /Image"));  // shapes, not pictures
        QList<QImage> images = test::pdfPages(pdf, 300);
        // With no rasterised pages, each page is painted directly at 300 dpi, about 11.81 pixels
        // per mm. The items go in chunks of one page's worth, and mid() keeps the last chunk
        // short: 26 labels on 3x8 give chunks of 24 and 2.
        if (images.isEmpty()) {
            qInfo("pdftoppm (poppler-utils) is not installed: the pages are drawn by Qt instead");
            const QSizeF paper = labelPageSize(layout).size(QPageSize::Millimeter);
            const qreal mm = 300 / 25.4;
            const qsizetype perPage = labelCells(layout).size();
            for (qsizetype first = 0; first < chosen.size(); first += perPage) {
                // A 210 mm wide page becomes about 2480 pixels at this scale.
                QImage page((paper * mm).toSize(), QImage::Format_RGB32);
                page.fill(Qt::white);
                QPainter painter(&page);
                paintLabelPage(painter, mm, chosen.mid(first, perPage), layout,
                               BarcodeKind(barcode), QStringLiteral("Rs."));
                images << page;
            }
        }
        QCOMPARE(images.size(), pages);
        // Each label is read where the layout puts it: its code, and only its.
        const QVector<QRectF> cells = labelCells(layout);
        const qreal pixelsPerMm = 300 / 25.4;
        for (int i = 0; i < chosen.size(); ++i) {
            // Label i sits in cell i modulo the cells per page on page i divided by it. Label 25
            // of a 3x8 run is cell 1 of the second page.
            const QRectF cell = cells.at(i % cells.size());
            const QRect inPixels(
                QRectF(cell.topLeft() * pixelsPerMm, cell.size() * pixelsPerMm).toAlignedRect());
            const QImage label = images.at(i / cells.size()).copy(inPixels);
            // The crop must decode to exactly one code, the item's own, so a neighbour's barcode
            // spilling in also fails.
            QCOMPARE(test::readBarcodes(label), QStringList{QString::number(chosen.at(i).code)});
        }
    }
};

// Unlike the other report tests this uses the full test main, which provides the GUI application
// object that painting text onto a QImage needs.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
