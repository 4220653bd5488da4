// Reading the rows of a CSV file or an XLSX workbook as spreadsheets write them.
#include "core/sheet_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace kestrano;

namespace {

// "line: cell|cell": a row as the tests spell it.
QStringList spelled(const QVector<SheetRow>& rows) {
    QStringList out;
    for (const SheetRow& r : rows)
        out << QString::number(r.line) + QStringLiteral(": ") + r.cells.join(u'|');
    return out;
}

}  // namespace

class TestSheetFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    // Each row gives CSV text and the rows expected from it, spelled as "line: cells".
    void csvRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("plain") << QStringLiteral("Type,Code\nDress,12\n")
                               << QStringList{QStringLiteral("1: Type|Code"),
                                              QStringLiteral("2: Dress|12")};
        QTest::newRow("CRLF, no final break")
            << QStringLiteral("a,b\r\nc,d")
            << QStringList{QStringLiteral("1: a|b"), QStringLiteral("2: c|d")};
        QTest::newRow("blank lines and empty rows are left out, but counted")
            << QStringLiteral("a\n\n,,\r\n b\n\n")
            << QStringList{QStringLiteral("1: a"), QStringLiteral("4:  b")};
        // Inside quotes the comma does not split the cell, and each doubled quote reads as one
        // quote.
        QTest::newRow("quoted comma and quotes")
            << QStringLiteral("\"Silk, red\",\"say \"\"hi\"\"\"\n")
            << QStringList{QStringLiteral("1: Silk, red|say \"hi\"")};
        QTest::newRow("line breaks in a cell move the next row's line")
            << QStringLiteral("x,\"one\r\ntwo\"\ny,z\n")
            << QStringList{QStringLiteral("1: x|one\ntwo"), QStringLiteral("3: y|z")};
        QTest::newRow("semicolons")
            << QStringLiteral("Type;Code\nDress;12")
            << QStringList{QStringLiteral("1: Type|Code"), QStringLiteral("2: Dress|12")};
        // The header uses commas, so "a;b" stays one cell instead of splitting at the semicolon.
        QTest::newRow("commas win over semicolons")
            << QStringLiteral("Type,Name\nDress,a;b")
            << QStringList{QStringLiteral("1: Type|Name"), QStringLiteral("2: Dress|a;b")};
        // A quote that does not open the cell is read as plain text.
        QTest::newRow("a quote inside a cell is kept")
            << QStringLiteral("5\" heel,x") << QStringList{QStringLiteral("1: 5\" heel|x")};
        // A trailing comma gives an empty last cell, so the row has two cells, not one.
        QTest::newRow("an empty last cell")
            << QStringLiteral("a,\n") << QStringList{QStringLiteral("1: a|")};
    }
    void csvRows() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(spelled(parseCsv(text)), rows);
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The BOM bytes are dropped and do not show up in the text.
        QTest::newRow("UTF-8 with BOM") << QByteArray(
                                               "\xEF\xBB\xBF"
                                               "Caf\xC3\xA9")
                                        << QStringLiteral("Café");
        QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC")
                               << QStringLiteral("Café €");
        // These bytes are not valid UTF-8, so they are read as Windows-1252, as the expected text
        // shows. The byte 0x81 comes back as U+0081.
        QTest::newRow("Windows-1252")
            << QByteArray("Caf\xE9 \x80 \x93x\x94 \x81") << QStringLiteral("Café € “x” \u0081");
        QTest::newRow("ASCII") << QByteArray("Dress,12") << QStringLiteral("Dress,12");
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeText(bytes), text);
    }

    // Shared strings in the ordinary mode, inline strings in the constant
    // memory one; only the first sheet is read.
    void xlsxFirstSheet_data() {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void xlsxFirstSheet() {
        QFETCH(bool, constantMemory);
        const QString path = m_dir.filePath(QStringLiteral("book.xlsx"));
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Items");
        worksheet_write_string(sheet, 0, 0, "Type", nullptr);
        worksheet_write_string(sheet, 0, 1, "Code", nullptr);
        // Column index 2 is never written, so each row read back has an empty cell between Code
        // and Rent.
        worksheet_write_string(sheet, 0, 3, "Rent", nullptr);
        worksheet_write_string(sheet, 1, 0, "Dress", nullptr);
        // Numbers come back as text: 12 as "12", 12.5 as "12.5", and the boolean below as "TRUE".
        worksheet_write_number(sheet, 1, 1, 12, nullptr);
        worksheet_write_number(sheet, 1, 3, 12.5, nullptr);
        // Row 3 left empty.
        worksheet_write_string(sheet, 3, 0, "Silk, \"red\"\nsaree", nullptr);
        worksheet_write_string(sheet, 3, 1, "Caf\xC3\xA9", nullptr);
        worksheet_write_boolean(sheet, 3, 3, 1, nullptr);
        // This second sheet must not show up in the rows read back.
        lxw_worksheet* other = workbook_add_worksheet(book, "Other");
        worksheet_write_string(other, 0, 0, "not read", nullptr);
        // The workbook is written to disk when it is closed, so this must succeed before the file
        // is read.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const SheetFile read = readSheetFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(
            spelled(read.rows),
            (QStringList{QStringLiteral("1: Type|Code||Rent"), QStringLiteral("2: Dress|12||12.5"),
                         QStringLiteral("4: Silk, \"red\"\nsaree|Café||TRUE")}));
    }

    void unreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // none: no file
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << QStringLiteral("none.csv") << QByteArray()
                                 << QStringLiteral("There is no file ");
        // The extension is upper case but the file is still read as a workbook, so CSV text under
        // this name is refused, not parsed.
        QTest::newRow("text named .xlsx")
            << QStringLiteral("text.XLSX") << QByteArray("Type,Code\n")
            << QStringLiteral("is not an Excel workbook (.xlsx).");
    }
    void unreadableFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(name);
        // Empty content stands for the "no file" row: nothing is written, so the path does not
        // exist.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const SheetFile read = readSheetFile(path);
        QVERIFY(!read.ok());
        // Only part of the message is compared, since the full text can carry more, such as the
        // path.
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        // A failed read gives no rows at all, not a partial list.
        QVERIFY(read.rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheet_file.moc"
