// Importing a catalogue file through the item window's checks, on real data files.
#include "maintenance/general_settings.h"
#include "masters/item_import.h"
#include "masters/photo_store.h"

#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <xlsxwriter.h>

using namespace kestrano;
using test::TestShop;

namespace {

const QByteArray kHeader = "Type,Code,Name,Rent,Deposit,Colour,Size,Remarks,Photo 1\n";

// Creates missing parent folders and replaces any earlier content; a failed open ends only this
// helper, though QVERIFY still marks the test failed.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Gives an empty array when the file cannot be opened, so a photo that was never copied compares
// as empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "line outcome name[: reason]", as the tests spell a row's result.
QStringList spelled(const ImportResult& result) {
    QStringList out;
    // Each row becomes, for example, "4 refused Too high: Dress Code should be Within 5001."; the
    // ": reason" part is added only when the reason is non-empty, as in "2 added Silk saree".
    for (const ImportRow& r : result.rows) {
        // The two-argument arg fills %2 and %3 in one pass, so a % sign inside a name is not taken
        // as a placeholder.
        out << QStringLiteral("%1 %2 %3").arg(r.line).arg(outcomeText(r.outcome), r.name) +
                   (r.reason.isEmpty() ? QString() : QStringLiteral(": ") + r.reason);
    }
    return out;
}

}  // namespace

// Each test function gets a fresh TestShop from init, logged in as administrator 1 and holding the
// item Dress 12 "Old gown"; cleanup fails the test if any error message was shown.
class TestItemImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // One temporary folder for the whole run, holding the catalogues and gown.jpg; photo names in
    // a catalogue are looked up in this folder, as the missing-photo message below shows.
    QTemporaryDir m_files;

    Context& ctx() { return m_shop->context(); }
    Database& year() { return ctx().yearDb(); }
    QStringList& errors() { return m_shop->errors().shown; }

    // Writes the content under the given name in m_files, replacing any earlier catalogue of that
    // name, and returns the path for ItemImport::read.
    QString catalogue(const QByteArray& content,
                      const QString& name = QStringLiteral("items.csv")) {
        const QString path = m_files.filePath(name);
        writeFile(path, content);
        return path;
    }
    // Every item of the profile as "Type Code Name Rent Deposit Color Size Photo1".
    QStringList items() {
        // Rows come out ordered by Type and Code, so the lists compare stably; an empty Size gives
        // two spaces, as in "Dress 12 Old gown 900 0 Blue  0".
        QStringList out;
        year().forEachRow(
            QStringLiteral("SELECT Type, Code, Name, Rent_Amount, Deposit_Amount, Color, Size, "
                           "IsPhoto_1 FROM Master WHERE YourProfileID = 1 ORDER BY Type, Code"),
            {}, [&](const QVector<QVariant>& r) {
                QStringList cells;
                for (const QVariant& v : r) cells << v.toString();
                out << cells.join(u' ');
                return true;
            });
        return out;
    }
    // Gives 0 when no item matches, since an invalid scalar converts to 0; the tests use that to
    // show an item was not written.
    qint64 idOf(const QString& type, int code) {
        return year()
            .scalar(QStringLiteral("SELECT ID FROM Master WHERE Type = ? AND Code = ?"),
                    {type, code})
            .toLongLong();
    }
    // Inserts straight into Master with the given ID, rent 900, colour Blue, status Booked and no
    // photo, bypassing the import; used for the shop's old item and for another program's item.
    void addItem(qint64 id, const QString& type, int code, const QString& name) {
        year().exec(
            QStringLiteral(
                "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, "
                "Deposit_Amount, Color, Size, Status, IsActive, IsPhoto_1) VALUES (1, ?, ?, ?, ?, "
                "900, 0, 'Blue', '', 'Booked', 1, 0)"),
            {id, type, code, name});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        // The user is made administrator 1, since only an administrator may import.
        Set_General_Settings(ctx());
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        // Dress 12 already exists, so catalogue rows with that code are updates.
        addItem(1, QStringLiteral("Dress"), 12, QStringLiteral("Old gown"));
        // The picture that the photo cells name; its bytes let tests check the copy.
        writeFile(m_files.filePath(QStringLiteral("gown.jpg")), "gown picture");
    }
    void cleanup() {
        // Any error shown to the user during the test fails it, with the messages printed.
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
        // Destroys the shop so the next init starts from a new one.
        m_shop.reset();
    }

    // Each file's rows as the check gives them; the import writes all of
    // them, or nothing when one is refused.
    void eachRowsOutcome_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("itemsAfter");  // after an import of every row

        // Traced: "  Silk saree " is trimmed and its photo sets IsPhoto_1; "jewellery" becomes
        // Jewellery, "800.00" reads as 800 and "+3000" as 3000; "DRESS,12" finds the existing item
        // and updates it, the empty Deposit becoming 0.
        QTest::newRow("good") << kHeader +
                                     "Dress,30,  Silk saree ,1500,4000,Red,Free,,gown.jpg\n"
                                     "jewellery,5030,Temple set,800.00,+3000,Gold,-,,\n"
                                     "DRESS,12,New gown,1000,,Green,M,,\n"
                              << QStringList{QStringLiteral("2 added Silk saree"),
                                             QStringLiteral("3 added Temple set"),
                                             QStringLiteral("4 updated New gown")}
                              << QStringList{
                                     QStringLiteral("Dress 12 New gown 1000 0 Green M 0"),
                                     QStringLiteral("Dress 30 Silk saree 1500 4000 Red Free 1"),
                                     QStringLiteral("Jewellery 5030 Temple set 800 3000 Gold - 0")};
        // Dress codes must be below 5001 and Jewellery codes from 5001, and 10000 is refused;
        // since one row is refused, write(false) stores nothing, and only the old item remains.
        QTest::newRow("bad rows, with the item window's messages")
            << kHeader +
                   "Dress,0,Zero,,,,,,\n"
                   "Dress,abc,Letters,,,,,,\n"
                   "Dress,5001,Too high,,,,,,\n"
                   "Jewellery,12,Too low,,,,,,\n"
                   "Jewellery,10000,Past the last,,,,,,\n"
                   "Dress,31,Cents,12.50,,,,,\n"
                   "Dress,32,Too dear,100000,,,,,\n"
                   "Dress,33," +
                   QByteArray(99, 'n') +
                   ",,,,,,\n"
                   "Boat,34,Not a type,,,,,,\n"
                   "Dress,35,Extra,,,,,,,surplus\n"
                   "Dress,36,Fine,,,,,,\n"
            << QStringList{QStringLiteral("2 refused Zero: Invalid Dress Code."),
                           QStringLiteral("3 refused Letters: Invalid Dress Code."),
                           QStringLiteral("4 refused Too high: Dress Code should be Within 5001."),
                           QStringLiteral(
                               "5 refused Too low: Jewellery Code should Start from 5001."),
                           QStringLiteral("6 refused Past the last: Invalid Jewellery Code."),
                           QStringLiteral(
                               "7 refused Cents: Rent should be a whole amount, not \"12.50\"."),
                           QStringLiteral("8 refused Too dear: Rent should be a whole amount from "
                                          "0 to 99999."),
                           QStringLiteral("9 refused ") + QString(99, u'n') +
                               QStringLiteral(": Name is longer than 98 characters."),
                           QStringLiteral("10 refused Not a type: Type should be Dress or "
                                          "Jewellery, not \"Boat\"."),
                           QStringLiteral(
                               "11 refused Extra: The row has more cells than the header."),
                           QStringLiteral("12 added Fine")}
            << QStringList{QStringLiteral("Dress 12 Old gown 900 0 Blue  0")};
        QTest::newRow("Windows-1252, blank lines, quoted commas and breaks")
            << kHeader +
                   "\r\nDress,40,\"Caf\xE9 gown, \x93long\x94\",1,1,,,\"two\r\nlines\",\r\n\r\n"
                   "Dress,41,Next,1,1,,,,\r\n"
            << QStringList{QStringLiteral("3 added Café gown, “long”"),
                           QStringLiteral("6 added Next")}
            << QStringList{QStringLiteral("Dress 12 Old gown 900 0 Blue  0"),
                           QStringLiteral("Dress 40 Café gown, “long” 1 1   0"),
                           QStringLiteral("Dress 41 Next 1 1   0")};
        // The byte order mark is dropped before the header is matched.
        QTest::newRow("UTF-8 with BOM")
            << "\xEF\xBB\xBF" + kHeader + "Dress,42,Caf\xC3\xA9 \xE2\x82\xAC,1,1,,,,\n"
            << QStringList{QStringLiteral("2 added Café €")}
            << QStringList{QStringLiteral("Dress 12 Old gown 900 0 Blue  0"),
                           QStringLiteral("Dress 42 Café € 1 1   0")};
        QTest::newRow("duplicate codes: the later row is refused")
            << kHeader +
                   "Dress,50,First,,,,,,\n"
                   "Jewellery,5050,Other type,,,,,,\n"
                   "dress,50.0,Second,,,,,,\n"
                   "Dress,12,Update,,,,,,\n"
                   "Dress,12,Update again,,,,,,\n"
            << QStringList{QStringLiteral("2 added First"), QStringLiteral("3 added Other type"),
                           QStringLiteral("4 refused Second: Dress Code 50 is on line 2 already."),
                           QStringLiteral("5 updated Update"),
                           QStringLiteral(
                               "6 refused Update again: Dress Code 12 is on line 5 already.")}
            << QStringList{QStringLiteral("Dress 12 Old gown 900 0 Blue  0")};
        // Only the file name in a photo cell counts, so a Windows path and "../" both resolve to
        // gown.jpg in the catalogue's folder; the two refusals keep every row out.
        QTest::newRow("photos: a name in the photo folder, a .jpg")
            << kHeader +
                   "Dress,60,Path given,,,,,,C:\\Pictures\\gown.jpg\n"
                   "Dress,61,Up and out,,,,,,../gown.jpg\n"
                   "Dress,62,Missing,,,,,,none.jpg\n"
                   "Dress,63,Not a jpg,,,,,,gown.png\n"
            << QStringList{QStringLiteral("2 added Path given"),
                           QStringLiteral("3 added Up and out"),
                           QStringLiteral(
                               "4 refused Missing: Photo 1: there is no file none.jpg in ") +
                               m_files.path() + QLatin1Char('.'),
                           QStringLiteral("5 refused Not a jpg: Photo 1 should be a .jpg file, not "
                                          "\"gown.png\".")}
            << QStringList{QStringLiteral("Dress 12 Old gown 900 0 Blue  0")};
    }
    void eachRowsOutcome() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, itemsAfter);
        // check() must leave the data file as it was.
        const QStringList before = items();
        ItemImport importer(ctx());
        QCOMPARE(importer.read(catalogue(content)), QString());

        const ImportResult checked = importer.check();
        QCOMPARE(checked.status, ImportResult::Status::Checked);
        QCOMPARE(spelled(checked), rows);
        QCOMPARE(items(), before);

        // write(false) checks every row again and writes all of them or none; its rows match those
        // of check().
        const ImportResult written = importer.write(false);
        QCOMPARE(spelled(written), rows);
        const bool anyRefused = checked.count(ImportRow::Outcome::Refused) > 0;
        QCOMPARE(written.status,
                 anyRefused ? ImportResult::Status::Refused : ImportResult::Status::Imported);
        QCOMPARE(items(), itemsAfter);
    }

    void skipBadWritesTheGoodRows() {
        ItemImport importer(ctx());
        QCOMPARE(importer.read(catalogue(kHeader + "Dress,70,Good,1,2,,,,\n"
                                                   "Dress,0,Bad,,,,,,\n"
                                                   "Dress,12,Renamed,,,,,,gown.jpg\n")),
                 QString());
        // write(true) needs no check() first and writes the good rows past a refusal; the status
        // is Imported although one row was refused.
        const ImportResult result = importer.write(true);
        QCOMPARE(result.status, ImportResult::Status::Imported);
        QCOMPARE(result.counts(), QStringLiteral("1 added, 1 updated, 1 refused"));
        // The header names every column, so the blank cells in the Renamed row replace rent 900
        // with 0 and Blue with nothing; the next test shows the contrast.
        QCOMPARE(items(), (QStringList{QStringLiteral("Dress 12 Renamed 0 0   1"),
                                       QStringLiteral("Dress 70 Good 1 2   0")}));
        // Copied as the window stores a chosen picture.
        QCOMPARE(fileBytes(itemPhotoPath(ctx(), 1, 1)), QByteArray("gown picture"));
    }

    // An update changes what the file's columns hold and keeps the rest.
    void anUpdateKeepsWhatTheFileLeavesOut() {
        // Item 1 gets a stored photo, a size and remarks that the catalogue below does not
        // mention.
        writeFile(itemPhotoPath(ctx(), 1, 1), "old picture");
        year().exec(QStringLiteral(
            "UPDATE Master SET IsPhoto_1 = 1, Size = 'L', Remarks = 'kept' WHERE ID = 1"));
        ItemImport importer(ctx());
        // Header names match whatever their case and order; only Code, Type, Name and Rent are
        // given, so only those may change.
        QCOMPARE(importer.read(catalogue("code,TYPE,name,Rent\n12,Dress,Renamed,1200\n")),
                 QString());
        QCOMPARE(spelled(importer.write(false)), QStringList{QStringLiteral("2 updated Renamed")});
        const RecordSet rs = year().query(QStringLiteral("SELECT * FROM Master WHERE ID = 1"));
        QCOMPARE(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(rs.value(0, QStringLiteral("Rent_Amount")).toInt(), 1200);
        QCOMPARE(rs.value(0, QStringLiteral("Color")).toString(), QStringLiteral("Blue"));
        QCOMPARE(rs.value(0, QStringLiteral("Size")).toString(), QStringLiteral("L"));
        QCOMPARE(rs.value(0, QStringLiteral("Remarks")).toString(), QStringLiteral("kept"));
        QCOMPARE(rs.value(0, QStringLiteral("Status")).toString(), QStringLiteral("Booked"));
        QCOMPARE(rs.value(0, QStringLiteral("IsActive")).toInt(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("IsPhoto_1")).toInt(), 1);
        // There is no Photo column, so the stored picture is not touched.
        QCOMPARE(fileBytes(itemPhotoPath(ctx(), 1, 1)), QByteArray("old picture"));
    }

    // The rows are checked again under the write lock on what the data file
    // holds then: an item another program added meanwhile is updated, not doubled.
    void decidedInsideTheWrite() {
        ItemImport importer(ctx());
        QCOMPARE(importer.read(catalogue(kHeader + "Dress,80,From the file,,,,,,\n")), QString());
        // At check time Dress 80 does not exist, so the row reads as an addition.
        QCOMPARE(spelled(importer.check()), QStringList{QStringLiteral("2 added From the file")});
        // Another writer adds Dress 80, with ID 9, between the check and the write.
        addItem(9, QStringLiteral("Dress"), 80, QStringLiteral("Another program's"));
        QCOMPARE(spelled(importer.write(false)),
                 QStringList{QStringLiteral("2 updated From the file")});
        QCOMPARE(
            year().scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE Code = 80")).toInt(),
            1);
        // The import updated that item, ID 9, instead of adding a second Dress 80.
        QCOMPARE(idOf(QStringLiteral("Dress"), 80), 9);
    }

    void stoppingKeepsNothing() {
        ItemImport importer(ctx());
        QCOMPARE(importer.read(catalogue(kHeader + "Dress,90,A,,,,,,\nDress,91,B,,,,,,\n")),
                 QString());
        // onProgress returns false once done reaches 2, which stops the write.
        importer.onProgress = [](int done, int) { return done < 2; };
        QCOMPARE(importer.write(false).status, ImportResult::Status::Stopped);
        // A stopped write keeps none of its rows, not even the first.
        QCOMPARE(idOf(QStringLiteral("Dress"), 90), 0);
    }

    void aWorkbookImports() {
        const QString path = m_files.filePath(QStringLiteral("items.xlsx"));
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        const char* header[] = {"Type", "Code", "Name", "Rent", "Photo 1"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
        worksheet_write_string(sheet, 2, 0, "Jewellery", nullptr);
        worksheet_write_number(sheet, 2, 1, 5100, nullptr);
        worksheet_write_string(sheet, 2, 2, "Nath", nullptr);
        worksheet_write_number(sheet, 2, 3, 450, nullptr);
        worksheet_write_string(sheet, 2, 4, "gown.jpg", nullptr);
        // Row 3 has no Name and a rent of 99.5, so it is refused, with an empty name in its
        // spelling.
        worksheet_write_string(sheet, 3, 0, "Dress", nullptr);
        worksheet_write_number(sheet, 3, 1, 101, nullptr);
        worksheet_write_number(sheet, 3, 3, 99.5, nullptr);
        // Closing the workbook writes the file; LXW_NO_ERROR means it was written.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        ItemImport importer(ctx());
        QCOMPARE(importer.read(path), QString());
        // write(true) adds Nath despite the refused row.
        QCOMPARE(spelled(importer.write(true)),
                 (QStringList{
                     QStringLiteral("3 added Nath"),
                     QStringLiteral("4 refused : Rent should be a whole amount, not \"99.5\".")}));
        const qint64 id = idOf(QStringLiteral("Jewellery"), 5100);
        QVERIFY(id > 0);
        // The photo cell copied gown.jpg to the new item's first photo.
        QCOMPARE(fileBytes(itemPhotoPath(ctx(), id, 1)), QByteArray("gown picture"));
    }

    void aFileThatCannotBeImported_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");  // what the one message holds
        // The first line is always taken as the header, so a data line is refused for lacking
        // Type, Code and Name and for the unknown column "Dress".
        QTest::newRow("no header")
            << QByteArray("Dress,12,Gown\n")
            << QStringLiteral(
                   "is not a catalogue header: it has no column Type, "
                   "no column Code, no column Name, an unknown column \"Dress\"");
        QTest::newRow("unknown column") << QByteArray("Type,Code,Name,Price\n")
                                        << QStringLiteral(
                                               "it has an unknown column \"Price\". Its first line "
                                               "names the columns, in any order: Type, Code, Name, "
                                               "Rent, Deposit, Colour, Size, Remarks, Photo 1, "
                                               "Photo 2; Type, Code and Name must be there.");
        // Colour and Color count as the same column.
        QTest::newRow("a column twice") << QByteArray("Type,Code,Name,Colour,Color\n")
                                        << QStringLiteral("it has the column Colour twice.");
        // Leading blank lines are skipped to find the header, and "Photo1" is taken as a column
        // name; with no rows under it, the file is refused.
        QTest::newRow("header only") << QByteArray("\n\nType,Code,Name,Photo1\n\n")
                                     << QStringLiteral("holds no items under its header.");
        // Lines holding only blanks count as empty.
        QTest::newRow("empty") << QByteArray("\n \n") << QStringLiteral("holds nothing to import.");
    }
    void aFileThatCannotBeImported() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ItemImport importer(ctx());
        const QString refusal = importer.read(catalogue(content));
        // The refusal only has to contain the expected words; other text, such as the file name,
        // may surround them.
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        // A refused file leaves no rows in the importer.
        QCOMPARE(importer.rowCount(), 0);
    }

    void onlyAdministratorsImport() {
        ctx().CurrentUserIsAdmin = false;
        ItemImport importer(ctx());
        QCOMPARE(importer.read(catalogue(kHeader + "Dress,95,A,,,,,,\n")),
                 QStringLiteral("Only an administrator can import items."));
        // A write after the refused read has no rows to write, so Dress 95 is not stored.
        QCOMPARE(importer.write(true).rows.size(), 0);
        QCOMPARE(idOf(QStringLiteral("Dress"), 95), 0);
    }
};

// Builds main around a QCoreApplication with no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestItemImport)
#include "tst_item_import.moc"
