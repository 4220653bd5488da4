// The files a report is saved as, read back: CSV, an Excel workbook (its
// sheet and strings unzipped), and PDF, each written whole or not at all.
#include "reports/report_export.h"
#include "reports/report_print.h"

#include "support/pdf_text.h"
#include "support/write_protection.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace kestrano;

namespace {

// When the PDFs say they were printed.
const QDateTime kPrinted(QDate(2024, 5, 2), QTime(17, 45));

// The width is in twips. A width of 0 makes a hidden column: smallTable's ID column never reaches
// the CSV or the workbook.
ReportColumn column(const QString& caption, int twips, ReportAlign align = ReportAlign::Left) {
    return {caption, twips, align};
}

// Orders with a hidden id column, a number, a date and a total row.
ReportTable smallTable() {
    // The caption "Order\r\nNo." has a line break in it, and the CSV must write it as "Order No.".
    ReportTable t;
    t.title = QStringLiteral("Orders");
    t.columns = {column(QStringLiteral("Order\r\nNo."), 900, ReportAlign::Right),
                 column(QStringLiteral("ID"), 0), column(QStringLiteral("Customer"), 2000),
                 column(QStringLiteral("Date"), 1200, ReportAlign::Centre),
                 column(QStringLiteral("Amount"), 1200, ReportAlign::Right)};
    const auto data = [](qint64 no, const QString& customer, const QDate& d, qint64 amount,
                         quint32 colour) {
        ReportRow r;
        // The day cell is formatted with dd-MM-yyyy, so 5 March 2024 is written as "05-03-2024".
        r.cells = {ReportCell::number(no), ReportCell::plain(QStringLiteral("id%1").arg(no)),
                   ReportCell::plain(customer), ReportCell::day(d, QStringLiteral("dd-MM-yyyy")),
                   ReportCell::number(amount)};
        r.color = colour;
        return r;
    };
    t.rows << data(101, QStringLiteral("Ravi, Hubli"), QDate(2024, 3, 5), 1500, rgb::kBlack)
           << data(102, QStringLiteral("Meena"), QDate(2024, 3, 6), -200, rgb::kRed);
    // The total row keeps a cell for the hidden column as well. With that column dropped, the CSV
    // line is ",Total,,1300", four fields.
    ReportRow total;
    total.kind = ReportRow::Kind::Total;
    total.cells = {ReportCell::plain({}), ReportCell::plain({}),
                   ReportCell::plain(QStringLiteral("Total")), ReportCell::plain({}),
                   ReportCell::amountOrEmpty(1300)};
    t.rows << total;
    return t;
}

// Five equal columns, in which row r, column c holds r * 10 + c; row 3, column 2 holds 32.
ReportTable longTable(int rows, int twips = 1500) {
    ReportTable t;
    t.title = QStringLiteral("Long");
    for (int c = 0; c < 5; ++c) t.columns << column(QStringLiteral("Col %1").arg(c), twips);
    t.rows.resize(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 5; ++c) t.rows[r].cells << ReportCell::number(r * 10 + c);
    }
    return t;
}

// unzip -p writes the member to stdout. When unzip cannot start, the result is empty, and the
// callers fail with "no sheet read back".
QByteArray unzipped(const QString& zip, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForStarted()) {
        qWarning("unzip is not installed (scripts/setup.sh installs it)");
        return {};
    }
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// The cells of a sheet as "A1" -> {style, type, value}.
struct XlsxCell {
    // style indexes the cellXfs list that boldStyles builds. type is "s" for a shared string and
    // empty for a number. value is the text of <v>.
    int style = 0;
    QString type;
    QString value;
};

// at holds the reference of the last <c> seen, and each <v> is credited to it. A cell without a
// <v> keeps an empty value.
QHash<QString, XlsxCell> sheetCells(const QByteArray& xml) {
    QHash<QString, XlsxCell> cells;
    QXmlStreamReader x(xml);
    QString at;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"c") {
            at = x.attributes().value(QStringLiteral("r")).toString();
            cells[at].style = x.attributes().value(QStringLiteral("s")).toInt();
            cells[at].type = x.attributes().value(QStringLiteral("t")).toString();
        } else if (x.name() == u"v" && !at.isEmpty()) {
            cells[at].value = x.readElementText();
        }
    }
    return cells;
}

// Each <si> starts a new entry, and every <t> inside it is appended, so text split into runs reads
// back whole. An entry's position in the list is the index that an "s" cell holds.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si") strings << QString();
        if (x.isStartElement() && x.name() == u"t") strings.last() += x.readElementText();
    }
    return strings;
}

// For each cell style (its index in cellXfs), whether its font is bold.
QList<bool> boldStyles(const QByteArray& xml) {
    QList<bool> fontBold;
    QList<bool> styles;
    QXmlStreamReader x(xml);
    bool inFonts = false, inXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"fonts") inFonts = true;
            if (x.name() == u"cellXfs") inXfs = true;
            if (inFonts && x.name() == u"font") fontBold << false;
            if (inFonts && x.name() == u"b") fontBold.last() = true;
            if (inXfs && x.name() == u"xf") {
                const int font = x.attributes().value(QStringLiteral("fontId")).toInt();
                styles << (font < fontBold.size() && fontBold[font]);
            }
        } else if (x.isEndElement()) {
            if (x.name() == u"fonts") inFonts = false;
            if (x.name() == u"cellXfs") inXfs = false;
        }
    }
    return styles;
}

// The lookahead skips "/Pages" and longer names, so each match is a single page object.
int pdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(page));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Picks the writer by suffix; any suffix other than csv or xlsx goes to the PDF writer with the
// fixed printing time.
bool writeReport(const QString& suffix, const QString& file, const QVector<ReportTable>& blocks,
                 QString* error) {
    if (suffix == u"csv") return writeCsvFile(file, blocks, error);
    if (suffix == u"xlsx") return writeXlsxFile(file, blocks, error);
    return writePdfFile(file, blocks, error, kPrinted);
}

// Hidden entries are listed too, so a leftover temporary file starting with a dot is also caught.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Customers' details as they may be typed, and amounts below 0.
ReportTable formulaLikeTable() {
    // The first row holds a formula, a country-code mobile number and a negative number; the
    // second holds a name starting with '-', an '@' place and a negative amount.
    ReportTable t;
    t.title = QStringLiteral("Customers");
    t.columns = {column(QStringLiteral("Customer"), 2000), column(QStringLiteral("Mobile"), 1500),
                 column(QStringLiteral("Refund"), 1200, ReportAlign::Right)};
    ReportRow first;
    first.cells = {ReportCell::plain(QStringLiteral("=HYPERLINK(\"http://x\")")),
                   ReportCell::plain(QStringLiteral("+919876500009")), ReportCell::number(-100)};
    ReportRow second;
    second.cells = {ReportCell::plain(QStringLiteral("-Ravi")),
                    ReportCell::plain(QStringLiteral("@x")), ReportCell::amountOrEmpty(-800)};
    t.rows << first << second;
    return t;
}

// The report drawn as PDF, printed at a given moment.
QByteArray pdfOf(const QVector<ReportTable>& blocks, const QDateTime& printed) {
    // The PDF is written to memory. The page is prepared for these blocks before painting starts.
    // A failure only warns, and whatever bytes were written are still returned.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    prepareReportPage(writer, blocks);
    QString error;
    if (!paintReport(writer, blocks, &error, printed)) qWarning("%s", qPrintable(error));
    return bytes;
}

// Orders with their order-number lists, one far longer than its column.
ReportTable listTable(const QString& longList) {
    // The heading holds the shop, the report, and the detail parts that the PDF joins with "   ·
    // ". The title "Report: General Accounts" comes after the "Printed on" line, as
    // pdfBeginsWithTheTitleBlock expects.
    ReportTable t;
    t.title = QStringLiteral("Report: General Accounts");
    t.heading = {
        QStringLiteral("Lakshmi Rentals"),
        QStringLiteral("General Accounts"),
        {QStringLiteral("Period: 01-04-2024 to 30-04-2024"), QStringLiteral("View: Detailed")}};
    t.columns = {column(QStringLiteral("Date"), 1200),
                 column(QStringLiteral("Order\r\nOrder No.s"), 1200),
                 column(QStringLiteral("Earnings"), 1200, ReportAlign::Right)};
    const auto row = [](const char* day, const QString& orders, qint64 earnings) {
        ReportRow r;
        r.cells = {ReportCell::plain(QString::fromLatin1(day)), ReportCell::plain(orders),
                   ReportCell::number(earnings)};
        return r;
    };
    t.rows << row("01-04-2024", QStringLiteral("7"), 100) << row("02-04-2024", longList, 2500)
           << row("03-04-2024", QStringLiteral("9, 10"), 300);
    return t;
}

}  // namespace

class TestReportFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;  // the system's temporary folder for the writers

    // Every file these tests write goes in m_dir, kept apart from the writers' temporary folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    // TMPDIR points the writers' temporary files at m_temp, so the failure tests can require that
    // folder to be empty afterwards.
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }
    // Checks the caption's line break turned into a space, the hidden column left out, the quoted
    // comma, the formatted date and the total row's empty fields.
    void csvHoldsTheShownColumnsOfEveryRow() {
        QString error;
        QVERIFY2(writeCsvFile(path(QStringLiteral("a.csv")), {smallTable()}, &error),
                 qPrintable(error));
        const QStringList lines =
            QString::fromUtf8(readAll(path(QStringLiteral("a.csv")))).split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Order No.,Customer,Date,Amount"));
        QCOMPARE(lines.value(1), QStringLiteral("101,\"Ravi, Hubli\",05-03-2024,1500"));
        QCOMPARE(lines.value(2), QStringLiteral("102,Meena,06-03-2024,-200"));
        QCOMPARE(lines.value(3), QStringLiteral(",Total,,1300"));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("id101")));
    }

    // A spreadsheet must show what was typed, never run it: text that starts
    // like a formula is marked as text; numbers, negative ones too, stay numbers.
    void csvWritesFormulaLikeTextAsText_data() {
        // kind chooses how the cell is built (text, number, amount or raw number); field is the
        // exact CSV field expected.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        const auto row = [](const char* name, const char* kind, const QString& text,
                            const QString& field) {
            QTest::newRow(name) << QString::fromLatin1(kind) << text << field;
        };
        row("a formula", "text", QStringLiteral("=HYPERLINK(\"http://x\")"),
            QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\""));
        row("a name after a minus", "text", QStringLiteral("-Ravi"), QStringLiteral("'-Ravi"));
        row("a phone number with its country", "text", QStringLiteral("+919876500009"),
            QStringLiteral("'+919876500009"));
        row("an at sign", "text", QStringLiteral("@x"), QStringLiteral("'@x"));
        // A leading tab gets the apostrophe without quotes. A leading carriage return gets the
        // apostrophe and is also quoted.
        row("a tab first", "text", QStringLiteral("\t=1+2"), QStringLiteral("'\t=1+2"));
        row("a carriage return first", "text", QStringLiteral("\r=1+2"),
            QStringLiteral("\"'\r=1+2\""));
        // Only the first character counts: signs further in are left as they are, and a lone "-"
        // is not marked.
        row("signs inside", "text", QStringLiteral("Ravi-Kumar +1 = @home"),
            QStringLiteral("Ravi-Kumar +1 = @home"));
        row("the grids' mark for nothing", "text", QStringLiteral("-"), QStringLiteral("-"));
        row("a refund below 0", "number", QStringLiteral("-100"), QStringLiteral("-100"));
        row("a total below 0", "amount", QStringLiteral("-800"), QStringLiteral("-800"));
        // A plain cell whose kind is switched to Number while it still holds "=1+2" is marked all
        // the same, so the mark follows the text as well as the cell's kind.
        row("a number cell holding no number", "raw number", QStringLiteral("=1+2"),
            QStringLiteral("'=1+2"));
    }
    // Both the in-memory text and the written file must equal "Cell\n" + field + "\n": one header,
    // one row, '\n' line ends and a final newline.
    void csvWritesFormulaLikeTextAsText() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, field);
        ReportTable t;
        t.columns = {column(QStringLiteral("Cell"), 1200)};
        ReportCell cell = ReportCell::plain(text);
        if (kind == u"number") cell = ReportCell::number(text.toLongLong());
        if (kind == u"amount") cell = ReportCell::amountOrEmpty(text.toLongLong());
        if (kind == u"raw number") cell.kind = ReportCellKind::Number;
        ReportRow row;
        row.cells = {cell};
        t.rows << row;
        QCOMPARE(toCsv(t), QStringLiteral("Cell\n") + field + u'\n');

        QString error;
        QVERIFY2(writeCsvFile(path(QStringLiteral("cell.csv")), {t}, &error), qPrintable(error));
        QCOMPARE(QString::fromUtf8(readAll(path(QStringLiteral("cell.csv")))),
                 QStringLiteral("Cell\n") + field + u'\n');
    }

    // In a workbook text is a string as typed, never a formula.
    void xlsxWritesTextAsStringsNeverFormulas() {
        // Row 1 holds the captions, so data starts at row 2. The sheet must contain no <f> element
        // at all. Text cells are shared strings equal to what was typed, with no apostrophe, and
        // the refund cells have no type, which makes them numbers.
        const QString file = path(QStringLiteral("customers.xlsx"));
        QString error;
        QVERIFY2(writeXlsxFile(file, {formulaLikeTable()}, &error), qPrintable(error));
        const QByteArray sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet read back");
        QVERIFY2(!sheet.contains("<f>") && !sheet.contains("<f "), sheet.constData());
        const QHash<QString, XlsxCell> cells = sheetCells(sheet);
        const QStringList strings =
            sharedStrings(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
        for (const auto& [at, text] : {std::pair{"A2", "=HYPERLINK(\"http://x\")"},
                                       {"B2", "+919876500009"},
                                       {"A3", "-Ravi"},
                                       {"B3", "@x"}}) {
            const XlsxCell c = cells.value(QLatin1StringView(at));
            QVERIFY2(c.type == u"s", at);
            QCOMPARE(strings.value(c.value.toInt()), QString::fromUtf8(text));
        }
        for (const auto& [at, value] : {std::pair{"C2", "-100"}, {"C3", "-800"}}) {
            const XlsxCell c = cells.value(QLatin1StringView(at));
            QVERIFY2(c.type.isEmpty(), at);
            QCOMPARE(c.value, QLatin1StringView(value));
        }
    }

    // With the hidden ID column dropped, Customer moves to column B and Amount to column D.
    // Boldness is read through each cell's style and its font.
    void xlsxHoldsNumbersAsNumbersAndBoldHeaderAndTotal() {
        const QString file = path(QStringLiteral("a.xlsx"));
        QString error;
        QVERIFY2(writeXlsxFile(file, {smallTable()}, &error), qPrintable(error));
        const QByteArray sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet read back");
        const QHash<QString, XlsxCell> cells = sheetCells(sheet);
        const QStringList strings =
            sharedStrings(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
        const QList<bool> bold = boldStyles(unzipped(file, QStringLiteral("xl/styles.xml")));
        const auto text = [&](const QString& at) {
            const XlsxCell c = cells.value(at);
            return c.type == u"s" ? strings.value(c.value.toInt()) : QString();
        };
        // A missing cell counts as style 0, and a style past the end of the list counts as not
        // bold.
        const auto isBold = [&](const QString& at) { return bold.value(cells.value(at).style); };

        // Header: the shown captions, bold; the hidden column left out.
        QCOMPARE(text(QStringLiteral("B1")), QStringLiteral("Customer"));
        QCOMPARE(text(QStringLiteral("D1")), QStringLiteral("Amount"));
        for (const char* at : {"A1", "B1", "C1", "D1"}) QVERIFY2(isBold(QLatin1StringView(at)), at);
        // Numbers as numbers, text as shared strings, data rows not bold.
        for (const auto& [at, value] : {std::pair{"A2", "101"}, {"D2", "1500"}, {"D3", "-200"}}) {
            const XlsxCell c = cells.value(QLatin1StringView(at));
            QVERIFY2(c.type.isEmpty(), at);
            QCOMPARE(c.value, QLatin1StringView(value));
        }
        QCOMPARE(text(QStringLiteral("B2")), QStringLiteral("Ravi, Hubli"));
        QCOMPARE(text(QStringLiteral("B3")), QStringLiteral("Meena"));
        QVERIFY(!isBold(QStringLiteral("B2")));
        // The hidden column's text may appear neither in the sheet nor among the shared strings.
        QVERIFY(!sheet.contains("id101") && !strings.contains(QStringLiteral("id101")));
        // The total row is bold.
        QCOMPARE(text(QStringLiteral("B4")), QStringLiteral("Total"));
        QVERIFY(isBold(QStringLiteral("B4")));
        QVERIFY(isBold(QStringLiteral("D4")));
    }

    // Five columns of 2100 twips (10500 in all) must turn the page to landscape; five of 1500
    // (7500) must not.
    void pdfHasAPageForEachScreenfulOfRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("twips");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("one row, narrow") << 1 << 1500 << false;
        QTest::newRow("long, narrow") << 400 << 1500 << false;
        QTest::newRow("long, wide") << 400 << 2100 << true;
        QTest::newRow("twice as long") << 800 << 1500 << false;
    }
    // The pages counted in the file must equal reportPageCount, so the layout's count and the
    // drawn pages agree. The size is read from the first MediaBox only, within 2 points of A4.
    void pdfHasAPageForEachScreenfulOfRows() {
        QFETCH(int, rows);
        QFETCH(int, twips);
        QFETCH(bool, landscape);
        const QVector<ReportTable> blocks{longTable(rows, twips)};
        QCOMPARE(reportOrientation(blocks),
                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QString file = path(QStringLiteral("long.pdf"));
        QString error;
        QVERIFY2(writePdfFile(file, blocks, &error, kPrinted), qPrintable(error));
        const QByteArray pdf = readAll(file);
        QVERIFY(pdf.startsWith("%PDF-"));
        const int pages = pdfPages(pdf);
        QCOMPARE(pages, reportPageCount(blocks));
        if (rows == 1) QCOMPARE(pages, 1);
        if (rows >= 400) QVERIFY(pages > 1);
        // A4 either way round (595 x 842 points).
        static const QRegularExpression box(
            QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
        QVERIFY(m.hasMatch());
        const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
        QCOMPARE(w > h, landscape);
        QVERIFY(qAbs(qMax(w, h) - 842) < 2 && qAbs(qMin(w, h) - 595) < 2);
    }

    // Twice the rows take about twice the pages: each page is filled.
    void pdfPagesAreFilled() {
        // If 400 rows take 9 pages, 800 rows must take 17 to 19.
        const int one = reportPageCount({longTable(400)});
        const int two = reportPageCount({longTable(800)});
        QVERIFY2(qAbs(two - 2 * one) <= 1, qPrintable(QStringLiteral("%1 %2").arg(one).arg(two)));
        // Blocks follow each other on a page when there is room.
        QCOMPARE(reportPageCount({longTable(3), longTable(3)}), 1);
    }

    // A picture is drawn when its file exists; a missing one leaves the cell
    // blank and the report still prints.
    void pdfDrawsPicturesThatExist() {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(200, 40, 120));
        const QString photoFile = path(QStringLiteral("photo.png"));
        QVERIFY(photo.save(photoFile));
        ReportTable t;
        t.title = QStringLiteral("Photos");
        t.columns = {column(QStringLiteral("Code"), 900), column(QStringLiteral("Pic"), 900)};
        ReportRow row;
        row.cells = {ReportCell::plain(QStringLiteral("12")), ReportCell::photo(photoFile)};
        ReportRow missing;
        missing.cells = {ReportCell::plain(QStringLiteral("15")),
                         ReportCell::photo(path(QStringLiteral("none.png")))};
        QString error;
        const QString file = path(QStringLiteral("photos.pdf"));
        // Written first with only the missing photo, so no image object can come from anywhere
        // else.
        t.rows = {missing};
        QVERIFY2(writePdfFile(file, {t}, &error, kPrinted), qPrintable(error));
        QVERIFY(!readAll(file).contains("/Subtype /Image"));
        // The row with the missing photo sits between two good ones and must not stop them from
        // being drawn.
        t.rows = {row, missing, row};
        QVERIFY2(writePdfFile(file, {t}, &error, kPrinted), qPrintable(error));
        QVERIFY(readAll(file).contains("/Subtype /Image"));
    }

    // The first page begins with the title block: the shop, the report, its
    // period and view, and when it was printed; every page's foot names the
    // shop and the report.
    void pdfBeginsWithTheTitleBlock() {
        // The long second block makes the report run to several pages. The fifth text is the first
        // table's title, after the "Printed on" line built from kPrinted.
        QVector<ReportTable> blocks{listTable(QStringLiteral("8")), longTable(400)};
        const QStringList texts = test::pdfTexts(pdfOf(blocks, kPrinted));
        QCOMPARE(texts.mid(0, 5),
                 (QStringList{
                     QStringLiteral("Lakshmi Rentals"), QStringLiteral("General Accounts"),
                     QStringLiteral("Period: 01-04-2024 to 30-04-2024   \u00B7   View: Detailed"),
                     QStringLiteral("Printed on 02-05-2024 17:45"),
                     QStringLiteral("Report: General Accounts")}));
        const int pages = reportPageCount(blocks);
        QVERIFY(pages > 1);
        // The foot uses single spaces around its dot, unlike the title block's "   ·   ", so it
        // can be counted apart from it.
        QCOMPARE(texts.count(QStringLiteral("Lakshmi Rentals \u00B7 General Accounts")), pages);
        QCOMPARE(texts.count(QStringLiteral("Lakshmi Rentals")), 1);  // the block only once
        // A report without a heading prints as before: its tables alone.
        QCOMPARE(test::pdfTexts(pdfOf({smallTable()}, kPrinted)).value(0),
                 QStringLiteral("Orders"));
    }

    // The tests read every PDF back, so the reader must not depend on the
    // bytes a compressed page happens to end with: a page whose data ends in
    // a carriage return (one in a few hundred) read as empty before.
    void pdfTextIsReadWhateverItsLastByte() {
        // Stops at the first PDF whose page data ends just before "\r\nendstream", and fails if
        // none of the 4000 tries produce one. Every try must read back as exactly its one text.
        int endingInReturn = 0;
        for (int n = 0; n < 4000 && endingInReturn == 0; ++n) {
            // Texts whose bytes add up to every remainder, as the checksum
            // that ends the data does; letters after f, which Qt would join
            // into ligatures.
            const QString text = QStringLiteral("Printed on %1 %2")
                                     .arg(QString(n % 37, QChar(u'g' + n % 20)))
                                     .arg(n);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            {
                // The painter and writer end with the block, so the PDF is complete before
                // buffer.data() is read.
                QPdfWriter writer(&buffer);
                QPainter painter(&writer);
                painter.drawText(QPointF(100, 100), text);
            }
            const QByteArray pdf = buffer.data();
            if (pdf.contains("\r\nendstream")) ++endingInReturn;
            QCOMPARE(test::pdfTexts(pdf), QStringList{text});
        }
        QVERIFY2(endingInReturn > 0, "no page ended in a carriage return: the case is not tried");
    }

    // A list too long for its column goes on over more lines of a taller
    // row, whole, never cut short with "…".
    void longTextWrapsWithinItsColumn() {
        // The list holds the 60 numbers from 101 to 160, joined with ", ".
        QStringList orders;
        for (int n = 101; n <= 160; ++n) orders << QString::number(n);
        const QString list = orders.join(QStringLiteral(", "));
        const QStringList texts = test::pdfTexts(pdfOf({listTable(list)}, kPrinted));
        // The pattern must match a whole text, so the line found starts with "101, ". It cannot be
        // the first text, because the title block comes before it.
        const qsizetype first = texts.indexOf(QRegularExpression(QStringLiteral("101, .*")));
        QVERIFY2(first > 0, qPrintable(texts.join(u'\n')));
        QStringList lines;
        // Joining with a space puts back the space lost at each break, since a line ends at ","
        // and the next one starts with a number.
        for (qsizetype i = first; i < texts.size() && lines.join(u' ').size() < list.size(); ++i)
            lines << texts[i];
        QVERIFY2(lines.size() > 3, qPrintable(lines.join(u'|')));
        QCOMPARE(lines.join(u' '), list);
        QVERIFY(!texts.join(u'\n').contains(QStringLiteral("\u2026")));
        // The rows after it still follow, on the same page.
        QVERIFY(texts.contains(QStringLiteral("9, 10")));
        QCOMPARE(reportPageCount({listTable(list)}), 1);
    }

    // A column of pictures in which no row has one is left out on paper (its
    // room goes to the other columns); the files keep every column.
    void aPictureColumnWithoutPicturesIsLeftOut() {
        // Marks the Pic column as pictures. At first no row has a photo, so the PDF must lack the
        // "Pic" caption but keep the other columns, while the CSV keeps every column.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(200, 40, 120));
        const QString photoFile = path(QStringLiteral("pic.png"));
        QVERIFY(photo.save(photoFile));
        ReportTable t;
        t.title = QStringLiteral("Alerts");
        t.columns = {column(QStringLiteral("Order\r\nNo."), 900),
                     column(QStringLiteral("Pic"), 900), column(QStringLiteral("Place"), 1200)};
        t.columns[1].pictures = true;
        ReportRow row;
        row.cells = {ReportCell::plain(QStringLiteral("7")), ReportCell::plain({}),
                     ReportCell::plain(QStringLiteral("Hubli"))};
        t.rows = {row, row};
        const QStringList without = test::pdfTexts(pdfOf({t}, kPrinted));
        QVERIFY(!without.contains(QStringLiteral("Pic")));
        QVERIFY(without.contains(QStringLiteral("Place")) &&
                without.contains(QStringLiteral("Hubli")));
        QVERIFY(toCsv(t).startsWith(QStringLiteral("Order No.,Pic,Place\n")));

        // One photo in one row is enough to bring the caption back and embed an image.
        t.rows[1].cells[1] = ReportCell::photo(photoFile);
        const QByteArray with = pdfOf({t}, kPrinted);
        QVERIFY(test::pdfTexts(with).contains(QStringLiteral("Pic")));
        QVERIFY(with.contains("/Subtype /Image"));
    }

    void aFailedWriteLeavesNoFile_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << QStringLiteral("csv");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("pdf") << QStringLiteral("pdf");
    }
    // The folder does not exist. Each writer must return false with an error message, and neither
    // the file nor the folder may be created.
    void aFailedWriteLeavesNoFile() {
        QFETCH(QString, suffix);
        const QString folder = path(QStringLiteral("missing"));
        const QString file = folder + QStringLiteral("/report.") + suffix;
        QString error;
        bool written = true;
        if (suffix == u"csv") written = writeCsvFile(file, {smallTable()}, &error);
        if (suffix == u"xlsx") written = writeXlsxFile(file, {smallTable()}, &error);
        if (suffix == u"pdf") written = writePdfFile(file, {smallTable()}, &error, kPrinted);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QDir(folder).exists());
    }

    // A file that cannot be replaced keeps its bytes, and nothing is left
    // beside it or in the temporary folder.
    void aFailedWriteKeepsTheOldFile_data() {
        // 3 suffixes × 2 kinds of trouble, plus one workbook row whose cell is too long, makes 7
        // rows.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("trouble");
        for (const char* suffix : {"csv", "xlsx", "pdf"}) {
            for (const char* trouble : {"read-only file", "read-only folder"}) {
                QTest::addRow("%s, %s", suffix, trouble)
                    << QString::fromLatin1(suffix) << QString::fromLatin1(trouble);
            }
        }
        // More than a workbook's cell may hold.
        QTest::newRow("xlsx, cell too long")
            << QStringLiteral("xlsx") << QStringLiteral("cell too long");
    }
    // The old file is 100 lines long. Afterwards the error must name the file, the old bytes must
    // be kept, the folder must hold only that file, and the temporary folder must be empty.
    void aFailedWriteKeepsTheOldFile() {
        QFETCH(QString, suffix);
        QFETCH(QString, trouble);
        // The XXXXXX is replaced, so every row gets a fresh folder under m_dir.
        QTemporaryDir folder(path(QStringLiteral("case-XXXXXX")));
        const QString name = QStringLiteral("report.") + suffix;
        const QString file = folder.filePath(name);
        const QByteArray old = QByteArray("the report saved before\n").repeated(100);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        QVector<ReportTable> blocks{smallTable()};
        if (trouble == u"cell too long")
            blocks[0].rows[0].cells[2] = ReportCell::plain(QString(40000, u'x'));
        QString error;
        bool written = true;
        {
            // Created inside the block so it is destroyed there, before the checks read the file
            // or the folders are removed.
            std::unique_ptr<test::WriteProtection> protect;
            if (trouble == u"read-only file")
                protect = std::make_unique<test::WriteProtection>(QStringList{file});
            if (trouble == u"read-only folder")
                protect = std::make_unique<test::WriteProtection>(QStringList{folder.path()});
            written = writeReport(suffix, file, blocks, &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(readAll(file), old);
        QCOMPARE(entries(folder.path()), QStringList{name});
        QCOMPARE(entries(m_temp.path()), QStringList());
    }

    // Whatever stops a write half-way, the file it would replace stays whole.
    void aWriteStoppedHalfWayKeepsTheOldFile() {
        QTemporaryDir folder(path(QStringLiteral("case-XXXXXX")));
        const QString file = folder.filePath(QStringLiteral("report.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the report saved before\n");
        }
        QString error;
        // The writer puts 100000 bytes out and then reports failure with a reason. That reason
        // must reach the error, and nothing may be left beside the old file.
        const bool written = replaceWholeFile(
            file,
            [](QIODevice& out, QString* why) {
                out.write(QByteArray(100000, 'n'));
                *why = QStringLiteral("stopped half-way");
                return false;
            },
            &error);
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("stopped half-way")), qPrintable(error));
        QCOMPARE(readAll(file), QByteArray("the report saved before\n"));
        QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("report.csv")});
    }

    // A file written over is replaced whole, keeping nothing of what it held.
    void aFileWrittenOverIsReplacedWhole_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("start");
        // start is how a good file of each format begins: the CSV header, or the bytes a workbook
        // starts with.
        QTest::newRow("csv") << QStringLiteral("csv") << QByteArray("Order No.,");
        QTest::newRow("xlsx") << QStringLiteral("xlsx") << QByteArray("PK\x03\x04");
    }
    void aFileWrittenOverIsReplacedWhole() {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, start);
        QTemporaryDir folder(path(QStringLiteral("case-XXXXXX")));
        const QString name = QStringLiteral("report.") + suffix;
        const QString file = folder.filePath(name);
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old file, 200000 bytes, is larger than any new one. No run of ten 'x' may
            // remain, so its tail cannot survive past the end of the new content.
            old.write(QByteArray(200000, 'x'));
        }
        QString error;
        QVERIFY2(writeReport(suffix, file, {smallTable()}, &error), qPrintable(error));
        const QByteArray bytes = readAll(file);
        QVERIFY(bytes.startsWith(start));
        QVERIFY(!bytes.contains("xxxxxxxxxx"));
        QCOMPARE(entries(folder.path()), QStringList{name});
        QCOMPARE(entries(m_temp.path()), QStringList());
    }

    // A file written over keeps nothing of what it held.
    void pdfReplacesAnOlderFile() {
        // Written straight into m_dir. The new file must also end with "%%EOF" once trimmed, so it
        // was written to the end.
        const QString file = path(QStringLiteral("old.pdf"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(200000, 'x'));
        }
        QString error;
        QVERIFY2(writePdfFile(file, {smallTable()}, &error, kPrinted), qPrintable(error));
        const QByteArray pdf = readAll(file);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(!pdf.contains("xxxxxxxxxx"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    }
};

QTEST_MAIN(TestReportFiles)
#include "tst_report_files.moc"
