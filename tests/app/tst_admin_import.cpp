// kestrano-admin import items, run as the shop's administrator would run it.
#include "core/context.h"

#include "support/admin_process.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

struct Run {
    int exitCode = -1;
    QStringList out;  // the lines written
    QString err;
};

// Parent folders are made first, so a nested path such as pictures/gown.jpg can be written into an
// empty temporary folder. If the open fails, QVERIFY records the failure and returns from this
// helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QByteArray kMixed =
    "Type,Code,Name,Rent,Photo 1\n"
    "Dress,30,\"Silk saree, red\",1500,gown.jpg\n"
    "Dress,30,Again,1,\n"
    "Jewellery,5030,Temple set,800,\n";

}  // namespace

// m_home and m_files last for the whole run, while init gives each test a new TestShop and
// rewrites the input files, so what one test imports is never seen by the next.
class TestAdminImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<TestShop> m_shop;

    // The caller's arguments come after "--folder <shop> import items". The output is split on
    // newlines with empty parts skipped, so a trailing newline adds no empty entry to the list
    // being compared.
    Run admin(const QStringList& args) {
        const test::AdminRun run = test::runAdmin(
            test::AdminEnvironment(m_home.path()).withDbPassword(TestShop::kDbPassword),
            QStringList{QStringLiteral("--folder"), m_shop->folder(), QStringLiteral("import"),
                        QStringLiteral("items")} +
                args);
        return {run.exitCode, run.outText().split(u'\n', Qt::SkipEmptyParts), run.err};
    }

    // Counts the rows of Master in the year database; this is how a test tells whether the import
    // wrote anything.
    qint64 items() {
        return m_shop->context()
            .yearDb()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Master"))
            .toLongLong();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // The tests expect a new shop to hold no items, so items() reads 0 until an import writes.
    void init() {
        m_shop = std::make_unique<TestShop>();
        writeFile(m_files.filePath(QStringLiteral("items.csv")), kMixed);
        writeFile(m_files.filePath(QStringLiteral("pictures/gown.jpg")), "gown picture");
    }
    void cleanup() { m_shop.reset(); }

    void everyRowIsListed_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<int>("itemsAfter");
        const QString refused = QStringLiteral(
            "Line 3: Dress 30 \"Again\": refused: Dress Code 30 is on line 2 already.");
        const QString leaveOut =
            QStringLiteral("--skip-bad imports the other rows and leaves the refused ones out.");
        // A dry run ends with the same exit code, 16, as the all-or-nothing run, and writes no
        // item.
        QTest::newRow("dry run")
            << QStringList{QStringLiteral("--dry-run")} << 16
            << QStringList{QStringLiteral("Line 2: Dress 30 \"Silk saree, red\": to add"), refused,
                           QStringLiteral("Line 4: Jewellery 5030 \"Temple set\": to add"),
                           QStringLiteral("Dry run, nothing written: 2 to add, 1 refused."),
                           QStringLiteral("As rows are refused, an import would write "
                                          "nothing; ") +
                               leaveOut}
            << 0;
        // Without options, the one refused row stops the whole file: the two good rows are listed
        // as "to add", but items() stays 0.
        QTest::newRow("all or nothing")
            << QStringList{} << 16
            << QStringList{QStringLiteral("Line 2: Dress 30 \"Silk saree, red\": to add"), refused,
                           QStringLiteral("Line 4: Jewellery 5030 \"Temple set\": to add"),
                           QStringLiteral("Nothing imported, as rows are refused: 2 to add, 1 "
                                          "refused. ") +
                               leaveOut}
            << 0;
        QTest::newRow("skip bad")
            << QStringList{QStringLiteral("--skip-bad")} << 18
            << QStringList{QStringLiteral("Line 2: Dress 30 \"Silk saree, red\": added"), refused,
                           QStringLiteral("Line 4: Jewellery 5030 \"Temple set\": added"),
                           QStringLiteral("Imported into the financial year 2024-25: 2 added, 1 "
                                          "refused.")}
            << 2;
    }
    void everyRowIsListed() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, out);
        QFETCH(int, itemsAfter);
        // --photos points at the pictures folder, the only place where gown.jpg exists for this
        // run.
        const Run run = admin(QStringList{m_files.filePath(QStringLiteral("items.csv")),
                                          QStringLiteral("--photos"),
                                          m_files.filePath(QStringLiteral("pictures"))} +
                              options);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        // Even on the non-zero exits, err must stay empty: refused rows are reported on standard
        // output.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(items(), itemsAfter);
    }

    // No --photos is given, so the photo is found beside the CSV. Its content differs from
    // pictures/gown.jpg, so the byte comparison shows which file was copied.
    void aGoodFileImportsWithItsPhotos() {
        writeFile(m_files.filePath(QStringLiteral("good.csv")),
                  "Type,Code,Name,Photo 1\nDress,31,Gown,gown.jpg\n");
        writeFile(m_files.filePath(QStringLiteral("gown.jpg")), "beside the file");
        const Run run = admin({m_files.filePath(QStringLiteral("good.csv"))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.first(), QStringLiteral("Line 2: Dress 31 \"Gown\": added"));
        const qint64 id = m_shop->context()
                              .yearDb()
                              .scalar(QStringLiteral("SELECT ID FROM Master WHERE Code = 31"))
                              .toLongLong();
        // The copied photo is named from the new item's ID with a _1 suffix, inside the shop's
        // Photos folder.
        QFile photo(m_shop->folder() + QStringLiteral("/Photos/%1_1.jpg").arg(id));
        QVERIFY(photo.open(QIODevice::ReadOnly));
        QCOMPARE(photo.readAll(), QByteArray("beside the file"));
    }

    void aFileItCannotImport_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("wrong header")
            << QStringList{QStringLiteral("bad.csv")}
            << QStringLiteral("is not a catalogue header: it has no column Code");
        QTest::newRow("no such file")
            << QStringList{QStringLiteral("none.csv")} << QStringLiteral("There is no file ");
        QTest::newRow("no such photo folder")
            << QStringList{QStringLiteral("items.csv"), QStringLiteral("--photos"),
                           QStringLiteral("nowhere")}
            << QStringLiteral("there is no folder ");
    }
    // bad.csv is written here because init does not write it. Its header has no Code column.
    void aFileItCannotImport() {
        QFETCH(QStringList, args);
        QFETCH(QString, complaint);
        writeFile(m_files.filePath(QStringLiteral("bad.csv")), "Type,Name\nDress,Gown\n");
        // Bare names become paths inside m_files, while options starting with '-' are left as they
        // are; so "nowhere" becomes a folder path that does not exist.
        for (QString& a : args) {
            if (!a.startsWith(u'-')) a = m_files.filePath(a);
        }
        const Run run = admin(args);
        // Each case exits with 17, writes nothing to standard output and adds no item.
        QCOMPARE(run.exitCode, 17);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        QCOMPARE(items(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAdminImport)
#include "tst_admin_import.moc"
