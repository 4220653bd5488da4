// kestrano-admin migrate: a shop moved from its data files into a database on
// a server, and back into data files, reads the same in every report, every
// value kept; a move that is refused or fails half-way leaves both sides as
// they were.

#include "core/context.h"
#include "core/data_files.h"
#include "core/settings.h"
#include "maintenance/general_settings.h"
#include "maintenance/migrate.h"
#include "maintenance/new_year.h"
#include "maintenance/shop_details.h"
#include "maintenance/shop_generator.h"
#include "maintenance/shop_key.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/server_address.h"

#include "support/admin_process.h"
#include "support/refused_rows.h"
#include "support/report_fixture.h"
#include "support/test_shop.h"
#include "support/worker_process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kestrano;
using test::ShopWorker;
using test::TestShop;

namespace {

using Run = test::AdminRun;

// The day the commands run on: in the generated shop's second year.
const QDate kToday(2025, 7, 15);

// Every row of every table a shop's data holds, by the definitions' names,
// values as the store gives them; sorted, as the engines order rows apart.
// A stamp written as a bare day is that day's midnight, as the server gives
// it back.
QStringList dump(const Database& db, const std::vector<TableDef>& tables) {
    // Each table's query names only the columns its definition lists, in that order, so index i of
    // a row matches t.columns.at(i) and a column the definitions do not know is never read. Each
    // row becomes one line such as "Master:1|1|Dress|7|…".
    QStringList lines;
    for (const TableDef& t : tables) {
        QStringList columns;
        for (const ColumnDef& c : t.columns) columns << quoteIdentifier(c.name);
        db.forEachRow(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM ") + quoteIdentifier(t.name),
                      {}, [&](const QVector<QVariant>& row) {
                          QStringList values;
                          for (qsizetype i = 0; i < row.size(); ++i) {
                              const QVariant& v = row.at(i);
                              // An invalid variant is written as <null>, so a missing value and an
                              // empty string print differently and cannot be mistaken for each
                              // other.
                              if (!v.isValid()) {
                                  values << QStringLiteral("<null>");
                              } else if (v.typeId() == QMetaType::QByteArray) {
                                  values << QStringLiteral("bytes:") +
                                                QString::fromLatin1(v.toByteArray().toHex());
                              } else if (t.columns.at(i).kind == ColumnKind::Stamp &&
                                         v.toString().size() == 10) {
                                  values << v.toString() + QStringLiteral(" 00:00:00");
                              } else {
                                  values << v.toString();
                              }
                          }
                          lines << t.name + QLatin1Char(':') + values.join(QLatin1Char('|'));
                          return true;
                      });
    }
    // Lines from all tables are sorted together, so a difference in row order between engines is
    // never reported, while duplicate rows stay as repeated lines and still count.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A shop's data, part by part: the general data and each year.
QMap<QString, QStringList> shopDump(const QString& folder, const QString& password,
                                    const QList<int>& years) {
    // Keys are "general" and each year as a number, e.g. "2024" and "2025". A folder whose shop is
    // on a server is read with an empty password, as the callers pass {} for it.
    QMap<QString, QStringList> out;
    out.insert(QStringLiteral("general"),
               dump(*openShopData(folder, generalDataFile(folder), password), generalTables()));
    for (const int year : years) {
        out.insert(QString::number(year),
                   dump(*openShopData(folder, yearDataFile(folder, year), password), yearTables()));
    }
    return out;
}

// Keys are compared first. The lines are then compared pairwise up to the shorter list, so the
// message names the part and the first differing line, and only after that are the counts
// compared. Because lines are sorted, one lost row shifts every later line, and the first mismatch
// shows where the loss begins.
void compareDumps(const QMap<QString, QStringList>& got, const QMap<QString, QStringList>& want) {
    QCOMPARE(got.keys(), want.keys());
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const QStringList& a = got.value(it.key());
        const QStringList& b = it.value();
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
            QVERIFY2(a.at(i) == b.at(i), qPrintable(it.key() + QStringLiteral(": ") + a.at(i) +
                                                    QStringLiteral("\n  expected ") + b.at(i)));
        }
        QCOMPARE(a.size(), b.size());
    }
}

// Every file under a folder with a hash of its bytes.
QMap<QString, QByteArray> folderContents(const QString& folder) {
    // Keys are paths relative to the folder, and values are SHA-1 hashes of the contents. Hidden
    // files and subfolders are included, so a lock or settings file written beside the data also
    // shows up as a change. A file that cannot be opened is skipped, and a folder that does not
    // exist gives an empty map.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        out.insert(QDir(folder).relativeFilePath(path),
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

// What a database holds: its schemas and every table's count of rows.
QStringList databaseContents(const QString& server) {
    // Lists every non-system schema, then every table with its row count, both in a fixed order.
    // Two calls on an untouched database therefore give equal lists, which is how the tests prove
    // a refused or failed move left the server as it was.
    auto db = Database::connect(server, {});
    QStringList out;
    db->forEachRow(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg_%'"
                                  " AND nspname <> 'information_schema' ORDER BY nspname"),
                   {}, [&](const QVector<QVariant>& row) {
                       out << QStringLiteral("schema ") + row.at(0).toString();
                       return true;
                   });
    const RecordSet tables =
        db->query(QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables"
                                 " WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"
                                 " ORDER BY 1, 2"));
    for (int r = 0; r < tables.recordCount(); ++r) {
        const QString name = quoteIdentifier(tables.value(r, 0).toString()) + QLatin1Char('.') +
                             quoteIdentifier(tables.value(r, 1).toString());
        out << name + QLatin1Char(' ') +
                   db->scalar(QStringLiteral("SELECT count(*) FROM ") + name).toString();
    }
    return out;
}

// A database counts as holding a shop when it has a schema named general, the part the dumps label
// "general".
bool holdsAShop(const QString& server) {
    return databaseContents(server).contains(QStringLiteral("schema general"));
}

// Changes one amount of the rows that reach a table, on either engine.
void raiseAmount(Database& db, const QString& table, const QString& column,
                 const QString& condition) {
    // On the embedded engine, an AFTER INSERT trigger adds one to the column of the row just
    // inserted, found by its rowid. On the server, a plpgsql BEFORE INSERT trigger raises NEW's
    // value before it is stored. The condition is pasted in unchanged on both engines, so "NEW.ID
    // = 3" must be valid in each. With Total_Deposit summing to 22800 in the original, raising row
    // 3 makes the copy sum 22801.
    if (db.engine() == Engine::Embedded) {
        db.exec(QStringLiteral("CREATE TRIGGER raise_amount AFTER INSERT ON %1 WHEN (%2) BEGIN"
                               " UPDATE %1 SET %3 = %3 + 1 WHERE rowid = NEW.rowid; END")
                    .arg(quoteIdentifier(table), condition, column));
        return;
    }
    // Table and column names are written unquoted and lowercased here, as PostgreSQL folds
    // unquoted identifiers to lowercase.
    db.execScript(QStringLiteral("CREATE FUNCTION raise_amount_f() RETURNS trigger LANGUAGE plpgsql"
                                 " AS $f$ BEGIN NEW.%2 := NEW.%2 + 1; RETURN NEW; END $f$;"
                                 " CREATE TRIGGER raise_amount BEFORE INSERT ON %1 FOR EACH ROW"
                                 " WHEN (%3) EXECUTE FUNCTION raise_amount_f()")
                      .arg(table.toLower(), column.toLower(), condition));
}

}  // namespace

// Drives kestrano-admin as a separate process against a temporary home, and calls the migrate
// services directly, checking both the output and the state of folders, settings and the server
// afterwards.
class TestMigrate : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Names of the databases made by emptyDatabase, each dropped in cleanupTestCase.
    QStringList m_databases;

    // The generated shop of two years, as it was before it moved.
    std::unique_ptr<TestShop> m_generated;
    // Dump of the generated shop taken before any move. Both directions of the first test are
    // compared against it.
    QMap<QString, QStringList> m_generatedDump;
    // Argument lists that follow "report", built once in initTestCase: ten per year plus one
    // customer request.
    QList<QStringList> m_reportRequests;
    // Reports of the unmoved shop, keyed by the request's arguments joined with spaces.
    QMap<QString, QByteArray> m_generatedReports;

    // Passes m_databases along so the new database can be dropped at the end.
    QString emptyDatabase() { return test::createEmptyDatabase(QStringLiteral("km"), m_databases); }

    // Every run gets the temporary home, the test's database password and the fixed day kToday.
    // Reports that depend on "today" therefore match between runs made before and after a move.
    Run admin(const QStringList& args) {
        return test::runAdmin(test::AdminEnvironment(m_home->path())
                                  .withDbPassword(TestShop::kDbPassword)
                                  .onDay(kToday.toString(Qt::ISODate)),
                              args);
    }

    Run migrate(const QString& folder, const QString& direction, const QString& target) {
        return admin(
            {QStringLiteral("--folder"), folder, QStringLiteral("migrate"), direction, target});
    }

    // Every report, of both years, as kestrano-admin writes it.
    QMap<QString, QByteArray> reports(const QString& folder) {
        // A failed report is stored as "failed: " plus its error text rather than stopping the
        // loop, so it shows up as a difference. initTestCase requires that no report of the
        // unmoved shop failed, so two failures can never match each other.
        QMap<QString, QByteArray> out;
        for (const QStringList& request : m_reportRequests) {
            const Run run =
                admin(QStringList{QStringLiteral("--folder"), folder, QStringLiteral("report")} +
                      request);
            out.insert(request.join(QLatin1Char(' ')),
                       run.exitCode == 0 ? run.out : QByteArray("failed: ") + run.err.toUtf8());
        }
        return out;
    }

    // Names every report that differs, and shows the first.
    static void compareReports(const QMap<QString, QByteArray>& got,
                               const QMap<QString, QByteArray>& want) {
        // Every differing report is named, but only the first is shown, cut to 2000 bytes on each
        // side so the message stays readable.
        QCOMPARE(got.keys(), want.keys());
        QStringList differ;
        QString first;
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            if (got.value(it.key()) == it.value()) continue;
            differ << it.key();
            if (first.isEmpty()) {
                first = QString::fromUtf8(got.value(it.key()).left(2000)) +
                        QStringLiteral("\nexpected:\n") + QString::fromUtf8(it.value().left(2000));
            }
        }
        QVERIFY2(differ.isEmpty(),
                 qPrintable(differ.join(QStringLiteral("; ")) + QStringLiteral("\n") + first));
    }

    // A small shop of data files with a year of orders, Bookings and Returns.
    static std::unique_ptr<TestShop> fixtureShop(TestShop::Storage storage) {
        // Used by the tests that need a small, known shop rather than the generated one.
        auto shop = std::make_unique<TestShop>(storage);
        test::fillReportFixture(*shop);
        return shop;
    }

  private slots:
    // Settings are isolated before anything can read them. Skipping here skips every test in the
    // class, so the tests below always have a server.
    void initTestCase() {
        test::isolateSettings();
        if (!TestShop::onServer()) QSKIP("runs on a server only (the _server test)");
        m_home = std::make_unique<QTemporaryDir>();

        // Two years made by the program's own services: the first generated,
        // the next opened from it (carried orders) and generated on.
        m_generated = std::make_unique<TestShop>(TestShop::Storage::DataFiles);
        // The generator and year opening run as admin user 1.
        Context& ctx = m_generated->context();
        Set_General_Settings(ctx);
        ctx.CurrentUserID = 1;
        ctx.CurrentUserName = QStringLiteral("Admin");
        ctx.CurrentUserIsAdmin = true;
        // The first generation's day, 2025-03-20, falls in the year 2024, which runs from
        // 2024-04-01 to 2025-03-31 as the report ranges below use. The second generation runs on
        // kToday, 2025-07-15, in the year 2025.
        GeneratorOptions first;
        first.items = 30;
        first.orders = 90;
        first.seed = 11;
        first.today = QDate(2025, 3, 20);
        GeneratorOutcome made = ShopGenerator(ctx, first).run();
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        // A name with quotes and non-ASCII characters, and a binary logo given with an explicit
        // length so bytes after an embedded NUL are kept. Both engines' escaping must carry them
        // unchanged.
        ShopDetails details = defaultShopDetails();
        details.name = QStringLiteral("Zari Rentals — ₹ \"Kochi\"");
        details.logo = QByteArray("\x89PNG\r\n\x1a\n\0\xff\\x00 not escaped", 26);
        writeShopDetails(ctx.generalDb(), 1, details, 1);
        // Carried orders must exist, so that both years hold some of the same orders.
        const NewYearOutcome opened = openNextYear(ctx);
        QVERIFY2(opened.opened, qPrintable(opened.message));
        QVERIFY(opened.carriedOrders > 0);
        GeneratorOptions next;
        next.items = 5;
        next.orders = 50;
        next.seed = 12;
        next.today = kToday;
        // The second generation adds to the orders carried into 2025 instead of starting fresh.
        next.addToExistingOrders = true;
        made = ShopGenerator(ctx, next).run();
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        // At least one return is required, so the return alerts have something to report.
        QVERIFY(made.returns > 0);

        const QString folder = m_generated->folder();
        // The dump is taken from the data files, with the test's password, before any move.
        m_generatedDump = shopDump(folder, TestShop::kDbPassword, {2024, 2025});
        // The 2024 year file is used to choose both years' item codes and the customer, so the
        // same three codes and the same mobile number are asked about in every year.
        Database& older = ctx.files.open(yearDataFile(folder, 2024));
        // For each year there are three general-accounts views from April 1 to March 31,
        // orders-accounts, all-items, two alerts on March 31, and three item histories: ten
        // requests, each ending in --year.
        for (const int year : {2024, 2025}) {
            const QString y = QString::number(year);
            const QString end = QString::number(year + 1) + QStringLiteral("-03-31");
            auto add = [&](QStringList request) {
                m_reportRequests << (request << QStringLiteral("--year") << y);
            };
            for (const char* view : {"overall", "detailed", "summarised"}) {
                add({QStringLiteral("general-accounts"), QStringLiteral("--view"),
                     QString::fromLatin1(view), QStringLiteral("--from"),
                     y + QStringLiteral("-04-01"), QStringLiteral("--to"), end});
            }
            add({QStringLiteral("orders-accounts")});
            add({QStringLiteral("all-items")});
            for (const char* alert : {"booking", "return"}) {
                add({QStringLiteral("alerts"), QStringLiteral("--date"), end,
                     QStringLiteral("--alert"), QString::fromLatin1(alert)});
            }
            // The items ordered most.
            const RecordSet codes = older.query(QStringLiteral(
                "SELECT m.Code FROM Master m LEFT JOIN Dress_OBR_Details d ON d.DressID = m.ID"
                " GROUP BY m.ID, m.Code ORDER BY COUNT(d.ParentID) DESC, m.Code LIMIT 3"));
            QCOMPARE(codes.recordCount(), 3);
            for (int r = 0; r < codes.recordCount(); ++r) {
                add({QStringLiteral("item-history"), QStringLiteral("--code"),
                     codes.value(r, 0).toString()});
            }
        }
        // The mobile number of the order with the lowest ID is used for the single customer
        // request, which has no --year.
        const QString mobile =
            older.scalar(QStringLiteral("SELECT MobileNo_1 FROM Dress_Order ORDER BY ID"))
                .toString();
        m_reportRequests << QStringList{QStringLiteral("customer"), QStringLiteral("--mobile"),
                                        mobile};
        // Taken before any move, so every later run of the same requests is compared against the
        // data files' output.
        m_generatedReports = reports(folder);
        for (auto it = m_generatedReports.cbegin(); it != m_generatedReports.cend(); ++it) {
            QVERIFY2(!it.value().startsWith("failed"),
                     qPrintable(it.key() + QString::fromUtf8(it.value())));
        }
    }

    // The generated shop is released before the databases are dropped. FORCE drops a database even
    // while sessions are still connected to it.
    void cleanupTestCase() {
        m_generated.reset();
        if (m_databases.isEmpty()) return;
        auto server = Database::connect(TestShop::testServer(), {});
        for (const QString& name : m_databases) {
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
    }

    // The command's whole path, there and back: every value and every
    // report the same on the server and in the new data files.
    void aShopReadsTheSameOnTheServerAndBackInDataFiles() {
        // Shop id and photo hashes are recorded first, so the move can be shown to leave them
        // alone.
        const QString folder = m_generated->folder();
        const QString shopId = readShopId(folder);
        const auto photos = folderContents(QDir(folder).filePath(QStringLiteral("Photos")));
        const QString server = emptyDatabase();

        // The command's output must list row counts per part and table, and a total.
        const Run moved = migrate(folder, QStringLiteral("--to-server"), server);
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
        for (const char* said : {"general User: 1 rows", "year2024 Dress_OBR_Details: ",
                                 "year2025 Dress_Return: ", "Total: "}) {
            QVERIFY2(moved.out.contains(said), moved.out.constData());
        }
        // Named as init names it: the password, had there been one, kept apart.
        const QString named = splitServerAddress(server).connection;
        QCOMPARE(readShopServer(folder), named);
        // The folder now reads from the server, with no password given. Every value must match the
        // dump taken before the move.
        compareDumps(shopDump(folder, {}, {2024, 2025}), m_generatedDump);
        compareReports(reports(folder), m_generatedReports);

        // The files are kept aside as they were; the rest of the folder stays.
        QDir data(dataFolder(folder));
        QCOMPARE(data.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.MDB")}, QDir::Files),
                 QStringList());
        // Three backups are expected: the general data and the two years.
        const QStringList kept = QDir(QDir(folder).filePath(QStringLiteral("Backup")))
                                     .entryList({QStringLiteral("*_MovedToServer_*.KBK")});
        QCOMPARE(kept.size(), 3);
        for (const QString& name : kept) {
            const QString path = QDir(folder).filePath(QStringLiteral("Backup/") + name);
            const bool general = name.startsWith(QStringLiteral("General_"));
            // A year backup's name carries its year at characters 8 to 11. For example, a name
            // starting "Kestrano2024" gives the key "2024".
            const QString part = general ? QStringLiteral("general") : name.mid(8, 4);
            // Each backup, opened with the original password, must still dump exactly as the shop
            // did before the move.
            QCOMPARE(dump(*Database::open(path, TestShop::kDbPassword),
                          general ? generalTables() : yearTables()),
                     m_generatedDump.value(part));
        }
        QCOMPARE(readShopId(folder), shopId);
        QCOMPARE(folderContents(QDir(folder).filePath(QStringLiteral("Photos"))), photos);

        // The target folder does not exist yet; the command makes it.
        const QString back = m_home->filePath(QStringLiteral("back"));
        const Run copied = migrate(folder, QStringLiteral("--to-folder"), back);
        QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
        // The copy gets its own shop id, different from the server shop's, and names no server, so
        // it is a separate shop of data files.
        QVERIFY(!readShopId(back).isEmpty());
        QVERIFY(readShopId(back) != shopId);
        QVERIFY(readShopServer(back).isEmpty());
        // The copy is read with the password the command was given through the environment.
        compareDumps(shopDump(back, TestShop::kDbPassword, {2024, 2025}), m_generatedDump);
        compareReports(reports(back), m_generatedReports);
        QCOMPARE(folderContents(QDir(back).filePath(QStringLiteral("Photos"))), photos);
        QCOMPARE(folderContents(QDir(back).filePath(QStringLiteral("Reports"))),
                 folderContents(QDir(folder).filePath(QStringLiteral("Reports"))));
        // The server's shop goes on as it was.
        QCOMPARE(readShopServer(folder), named);
        compareDumps(shopDump(folder, {}, {2024, 2025}), m_generatedDump);
    }

    // Values the two engines store apart keep their meaning both ways: a date
    // with a time is its day, a stamp keeps its time, an empty date is no
    // date, pictures keep every byte; what this version does not know stays
    // behind and is said.
    void valuesKeepTheirMeaningBothWays() {
        // A bare shop of data files, filled by hand with values that the two engines store
        // differently.
        TestShop shop(TestShop::Storage::DataFiles);
        Context& ctx = shop.context();
        Database& year = ctx.yearDb();
        // A name containing an escaped quote and non-ASCII characters, and a ModDate with a time
        // that must survive the move.
        year.exec(QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, Remarks,"
            " Status, ModDate) VALUES (1, 1, 'Dress', 7, 'Zari ''gold'' — ₹', 1500, '', "
            "'Available', '2024-05-01 10:11:12')"));
        // Order 1 has a date with a time of day. Order 2 starts as a bare day and then has both
        // its dates blanked.
        test::addFixtureOrder(year, 1, 1, QStringLiteral("2024-05-02 09:30:00"),
                              QStringLiteral("Asha"), QStringLiteral("9000000001"), QString(),
                              QStringLiteral("Kochi"), QStringLiteral("Cash"), 0);
        test::addFixtureOrder(year, 1, 2, QStringLiteral("2024-05-03"), QStringLiteral("Beena"),
                              QStringLiteral("9000000002"), QString(), QStringLiteral("Kochi"),
                              QStringLiteral("Cash"), 0);
        // Empty strings in two date fields. The move must turn them into no date and count them,
        // which gives emptyDates of 2 below.
        year.exec(
            QStringLiteral("UPDATE Dress_Order SET EntryDate = '', ModDate = '' WHERE ID = 2"));
        // A column and a table the definitions do not know. They must stay behind and be listed in
        // ignored, not copied.
        year.exec(QStringLiteral("ALTER TABLE Master ADD COLUMN Legacy TEXT"));
        year.exec(QStringLiteral("CREATE TABLE OldNotes (Note TEXT)"));
        const QByteArray logo("\0\x01\xff\\x27'\"", 8);
        ShopDetails details = defaultShopDetails();
        details.logo = logo;
        writeShopDetails(ctx.generalDb(), 1, details, 1);
        const QString server = emptyDatabase();

        // Called directly rather than through the command, so the outcome's counts and lists can
        // be checked.
        MigrateOutcome there = migrateToServer(ctx, server);
        QVERIFY2(there.result == MigrateOutcome::Result::Moved, qPrintable(there.message));
        QCOMPARE(there.emptyDates, 2);
        QVERIFY2(there.ignored.contains(QStringLiteral("year2024: Master.Legacy")),
                 qPrintable(there.ignored.join(u'\n')));
        QVERIFY(there.ignored.contains(QStringLiteral("year2024: OldNotes (table)")));

        // The BETWEEN count shows that order 1's date was stored as its day. Stored as "2024-05-02
        // 09:30:00", it would compare above "2024-05-02" and the count would be 0. Order 2 has no
        // date, so it never counts.
        auto check = [&](const QString& folder, const QString& password) {
            auto y = openShopData(folder, yearDataFile(folder, TestShop::kYear), password);
            const RecordSet orders =
                y->query(QStringLiteral("SELECT EntryDate, ModDate FROM Dress_Order ORDER BY ID"));
            QCOMPARE(orders.value(0, 0).toString(), QStringLiteral("2024-05-02"));
            QVERIFY(!orders.value(1, 0).isValid());
            QVERIFY(!orders.value(1, 1).isValid());
            QCOMPARE(y->scalar(QStringLiteral("SELECT ModDate FROM Master")).toString(),
                     QStringLiteral("2024-05-01 10:11:12"));
            QCOMPARE(y->scalar(QStringLiteral("SELECT Name FROM Master")).toString(),
                     QStringLiteral("Zari 'gold' — ₹"));
            QCOMPARE(y->scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE EntryDate"
                                              " BETWEEN ? AND ?"),
                               {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02")})
                         .toLongLong(),
                     1);
            auto g = openShopData(folder, generalDataFile(folder), password);
            QCOMPARE(g->scalar(QStringLiteral("SELECT Logo FROM ShopDetails")).toByteArray(), logo);
        };
        // With an empty password, the original folder now reads from the server it was moved to.
        check(shop.folder(), {});
        // A failed QCOMPARE inside the lambda returns only from the lambda, so the test is stopped
        // here before it moves anything back.
        if (QTest::currentTestFailed()) return;

        // Back from the server shop's own context, with a new password kept.
        Context serverCtx(shop.folder(), QStringLiteral("-"), &shop.errors());
        const QString folder = m_home->filePath(QStringLiteral("values back"));
        // Moving back from a context on the server shop makes a new password for the new folder.
        // The password must be kept, must differ from the test's, and must be readable through
        // databasePasswordFor.
        MigrateOutcome back = migrateToFolder(serverCtx, folder);
        QVERIFY2(back.result == MigrateOutcome::Result::Moved, qPrintable(back.message));
        QVERIFY(back.passwordKept);
        QCOMPARE(readShopId(folder), back.shopId);
        const QString password = databasePasswordFor(folder).password;
        QVERIFY(!password.isEmpty() && password != TestShop::kDbPassword);
        check(folder, password);
        // The new folder's data folder holds the lock file the moved shop uses.
        QVERIFY(QFileInfo::exists(dataFolder(folder) + QStringLiteral("/Kestrano.lock")));
        QVERIFY2(shop.errors().shown.isEmpty(), qPrintable(shop.errors().shown.join(u'\n')));
    }

    // Each row gives a cause, the exit code the command must return, and phrases its error output
    // must contain.
    void aRefusedMoveChangesNothing_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("a shop on the server already")
            << QStringLiteral("shop there") << 3 << QStringList{QStringLiteral("holds a shop")};
        QTest::newRow("another program on the shop")
            << QStringLiteral("program") << 9
            << QStringList{QStringLiteral("Another program is working on the shop")};
        // The added line of Order No. 3 books an item on dates inside those the message gives for
        // Order No. 1.
        QTest::newRow("an item booked twice")
            << QStringLiteral("double booking") << 5
            << QStringList{QStringLiteral("Order No. 1 and Order No. 3 both hold Dress 12: "
                                          "05-06-2024 to 09-06-2024 and 07-06-2024 to 08-06-2024."),
                           QStringLiteral("2024-25")};
        QTest::newRow("a value the server's type refuses")
            << QStringLiteral("not a date") << 5
            << QStringList{QStringLiteral("year2024 (Kestrano2024.MDB), table Dress_Order"),
                           QStringLiteral("not a date")};
        // The address is changed only after the server's contents are recorded, so the final
        // server check is skipped for this row.
        QTest::newRow("a server that cannot be reached")
            << QStringLiteral("no server") << 5 << QStringList{QStringLiteral("Cannot reach")};
    }
    // In every row, neither the shop's files nor the server may change, and the folder must not
    // come to name a server.
    void aRefusedMoveChangesNothing() {
        QFETCH(QString, cause);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);
        auto shop = fixtureShop(TestShop::Storage::DataFiles);
        std::unique_ptr<TestShop> serverShop;
        // Only the "shop there" row makes a second shop, and its server becomes the target.
        if (cause == QStringLiteral("shop there")) serverShop = std::make_unique<TestShop>();
        QString server = serverShop ? serverShop->server() : emptyDatabase();
        const QStringList serverBefore = databaseContents(server);
        if (cause == QStringLiteral("no server")) {
            server = TestShop::testServer() + QStringLiteral(" dbname=km_nowhere");
        }
        Database& year = shop->context().yearDb();
        if (cause == QStringLiteral("double booking")) {
            test::FixtureLine line;
            line.order = 3;
            line.orderDate = QStringLiteral("2024-06-05");
            line.slNo = 3;
            line.item = 1;
            line.bookingDate = QStringLiteral("2024-06-07");
            line.returnDate = QStringLiteral("2024-06-08");
            line.rent = 500;
            line.balanceCollected = 500;
            test::addFixtureLine(year, line);
        }
        // An order date that the server's date type cannot take.
        if (cause == QStringLiteral("not a date")) {
            year.exec(
                QStringLiteral("UPDATE Dress_Order SET EntryDate = 'not a date' WHERE ID = 7"));
        }
        // The worker holds a shared lock on the shop for the whole run when the cause is
        // "program".
        ShopWorker worker;
        if (cause == QStringLiteral("program")) {
            QVERIFY2(worker.start(shop->folder(), ShopWorker::Lock::Shared),
                     qPrintable(worker.firstLine()));
        }
        // Hashed after every change the row plants, so only the command itself can make a
        // difference.
        const auto filesBefore = folderContents(shop->folder());

        const Run run = migrate(shop->folder(), QStringLiteral("--to-server"), server);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        for (const QString& words : said) QVERIFY2(run.err.contains(words), qPrintable(run.err));
        QCOMPARE(folderContents(shop->folder()), filesBefore);
        QVERIFY(readShopServer(shop->folder()).isEmpty());
        if (cause != QStringLiteral("no server")) QCOMPARE(databaseContents(server), serverBefore);
    }

    // The checks before anything is kept: a copy that lost a row or changed
    // an amount on its way (a trigger on the target, planted as the table is
    // reached) is never kept, in either direction.
    void aCopyThatDiffersIsNotKept_data() {
        // The expected messages follow from the fixture: Dress_Booking has 8 rows with
        // Total_Deposit summing to 22800. Refusing row 3 leaves 7 rows, and raising it by one
        // gives 22801.
        QTest::addColumn<bool>("toServer");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<QString>("said");
        const QString table = QStringLiteral("year2024 (Kestrano2024.MDB), table Dress_Booking: ");
        QTest::newRow("to the server, a row lost")
            << true << QStringLiteral("lose") << false
            << table + QStringLiteral("the copy has 7 rows where the original has 8.");
        QTest::newRow("to the server, an amount changed")
            << true << QStringLiteral("raise") << false
            << table + QStringLiteral(
                           "the sum of Total_Deposit is 22801 in the copy and 22800 in "
                           "the original.");
        QTest::newRow("to a new folder, a row lost")
            << false << QStringLiteral("lose") << false
            << table + QStringLiteral("the copy has 7 rows where the original has 8.");
        QTest::newRow("to an empty folder, an amount changed")
            << false << QStringLiteral("raise") << true
            << table + QStringLiteral("the sum of Total_Deposit is 22801");
    }
    void aCopyThatDiffersIsNotKept() {
        QFETCH(bool, toServer);
        QFETCH(QString, change);
        QFETCH(bool, folderThere);
        QFETCH(QString, said);
        // Moving to a server needs a shop of data files. Moving to a folder needs a shop kept on a
        // server, which is what a run on a server makes here.
        auto shop =
            fixtureShop(toServer ? TestShop::Storage::DataFiles : TestShop::Storage::AsTheRun);
        MigrateOptions options;
        QStringList steps;
        // The hook sees every step's name and target. Every step is recorded, but the change is
        // planted only when the 2024 Dress_Booking table is reached, so the general data is copied
        // before the failure.
        options.beforeStep = [&](const QString& step, Database& target) {
            steps << step;
            if (step != QStringLiteral("year2024 Dress_Booking")) return;
            if (change == QStringLiteral("lose")) {
                test::refuseRows(target, QStringLiteral("lose_row"),
                                 QStringLiteral("BEFORE INSERT"), QStringLiteral("Dress_Booking"),
                                 QStringLiteral("NEW.ID = 3"), {}, true);
            } else {
                raiseAmount(target, QStringLiteral("Dress_Booking"),
                            QStringLiteral("Total_Deposit"), QStringLiteral("NEW.ID = 3"));
            }
        };
        // The private settings' keys are read before the move, so the password kept for a failed
        // new folder can be shown to be removed again.
        const QString settingsFile = PrivateSettings().fileName();
        const QStringList keptBefore = QSettings(settingsFile, QSettings::IniFormat).allKeys();

        MigrateOutcome outcome;
        // A failed move to the server leaves the shop's files as they were, no shop schema on the
        // server, and no server named in the folder.
        if (toServer) {
            const QString server = emptyDatabase();
            const auto filesBefore = folderContents(shop->folder());
            outcome = migrateToServer(shop->context(), server, options);
            QCOMPARE(folderContents(shop->folder()), filesBefore);
            QVERIFY(!holdsAShop(server));
            QVERIFY(readShopServer(shop->folder()).isEmpty());
        } else {
            // The same folder name serves both folder rows. It either does not exist or is made
            // empty beforehand.
            const QString folder = m_home->filePath(QStringLiteral("failed copy"));
            if (folderThere) QVERIFY(QDir().mkpath(folder));
            const QStringList serverBefore = databaseContents(shop->server());
            outcome = migrateToFolder(shop->context(), folder, options);
            // Afterwards the folder exists only if it existed before, and then it must be empty
            // again. It is removed so the name is free.
            QCOMPARE(QFileInfo::exists(folder), folderThere);
            if (folderThere) {
                QVERIFY(
                    QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
                QVERIFY(QDir().rmdir(folder));
            }
            QCOMPARE(databaseContents(shop->server()), serverBefore);
            // The new shop's password was kept for it, and is gone with it.
            QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).allKeys(), keptBefore);
        }
        // Proves the copy had begun before it was rejected, so the failure came from the checks
        // and not from an early refusal.
        QVERIFY(steps.contains(QStringLiteral("general User")));
        QCOMPARE(outcome.result, MigrateOutcome::Result::Failed);
        QVERIFY2(outcome.message.contains(said), qPrintable(outcome.message));
    }

    // A counter that has no shop folder yet reaches the shop by its server:
    // the folder is made and names it, the password given goes to libpq's
    // file only, and every command reads what the shop's own folder reads.
    void aCounterReachesTheShopByItsServer() {
        // The shop's own folder gives the expected output for every run below.
        auto shop = fixtureShop(TestShop::Storage::AsTheRun);
        const QString counter = m_home->filePath(QStringLiteral("counter"));
        const QStringList request{QStringLiteral("report"), QStringLiteral("all-items")};
        const Run own = admin(QStringList{QStringLiteral("--folder"), shop->folder()} + request);
        QVERIFY2(own.exitCode == 0 && !own.out.isEmpty(), qPrintable(own.err));

        // The counter folder does not exist yet. The address carries a password, so the test can
        // show where that password ends up.
        const QString given = shop->server() + QStringLiteral(" password=not-needed-here");
        const Run first = admin(
            QStringList{QStringLiteral("--folder"), counter, QStringLiteral("--server"), given} +
            request);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY2(first.err.contains(QStringLiteral("now names the shop's server")),
                 qPrintable(first.err));
        QCOMPARE(first.out, own.out);
        // The folder names the server without the password, while .pgpass in the temporary home
        // holds it, readable by neither group nor others.
        QCOMPARE(readShopServer(counter), splitServerAddress(shop->server()).connection);
        QFile named(shopServerFile(counter));
        QVERIFY(named.open(QIODevice::ReadOnly));
        QVERIFY(!named.readAll().contains("not-needed-here"));
        QFile pass(m_home->filePath(QStringLiteral(".pgpass")));
        QVERIFY(pass.open(QIODevice::ReadOnly));
        QVERIFY(pass.readAll().contains("not-needed-here"));
        QCOMPARE(pass.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Later runs need no --server: the folder made by the first run now names the shop's
        // server.
        const Run later = admin(QStringList{QStringLiteral("--folder"), counter} + request);
        QVERIFY2(later.exitCode == 0, qPrintable(later.err));
        QCOMPARE(later.out, own.out);

        // A folder of data files is never read from a server by mistake.
        const TestShop files(TestShop::Storage::DataFiles);
        const Run refused =
            admin({QStringLiteral("--folder"), files.folder(), QStringLiteral("--server"),
                   shop->server(), QStringLiteral("check")});
        QCOMPARE(refused.exitCode, 6);
        QVERIFY2(refused.err.contains(QStringLiteral("keeps its data in files")),
                 qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(shopServerFile(files.folder())));
        // Nor by a server named in the environment: its own files are read.
        const QStringList ownCommand{QStringLiteral("--folder"), files.folder(),
                                     QStringLiteral("report"), QStringLiteral("orders-accounts")};
        const Run fromFiles = admin(ownCommand);
        QVERIFY2(fromFiles.exitCode == 0, qPrintable(fromFiles.err));
        // The variable is unset straight after the run, before any check, so a failing check
        // cannot leave it set for later runs.
        qputenv("KESTRANO_SERVER", shop->server().toUtf8());
        const Run withServer = admin(ownCommand);
        qunsetenv("KESTRANO_SERVER");
        QVERIFY2(withServer.exitCode == 0, qPrintable(withServer.err));
        QCOMPARE(withServer.out, fromFiles.out);
        // The server shop's output differs from the files' output. The equality above therefore
        // proves the files were read, and not a server that happens to hold the same data.
        QVERIFY(withServer.out !=
                admin(QStringList{QStringLiteral("--folder"), counter} + ownCommand.mid(2)).out);
    }

    // What the command refuses before it reads anything.
    void theCommandRefusesWhatDoesNotFit_data() {
        // Each row gives whether the shop is on a server, the arguments after migrate with
        // placeholders, the exit code, and a phrase of the error.
        QTest::addColumn<bool>("serverShop");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("to a server from a server shop")
            << true << QStringList{QStringLiteral("--to-server"), QStringLiteral("dbname=x")} << 6
            << QStringLiteral("kept on a server already");
        QTest::newRow("to a folder from a shop of data files")
            << false << QStringList{QStringLiteral("--to-folder"), QStringLiteral("<elsewhere>")}
            << 6 << QStringLiteral("--to-folder copies a shop kept on a server");
        QTest::newRow("a server that cannot be read")
            << false << QStringList{QStringLiteral("--to-server"), QStringLiteral("host='")} << 6
            << QStringLiteral("the server cannot be read");
        QTest::newRow("an empty server")
            << false << QStringList{QStringLiteral("--to-server"), QString()} << 6
            << QStringLiteral("give the server");
        QTest::newRow("a folder inside the shop's own")
            << true << QStringList{QStringLiteral("--to-folder"), QStringLiteral("<inside>")} << 3
            << QStringLiteral("cannot lie inside the shop's own folder");
        QTest::newRow("a folder that is not empty")
            << true << QStringList{QStringLiteral("--to-folder"), QStringLiteral("<full>")} << 3
            << QStringLiteral("is not empty");
    }
    // Placeholders become real paths. "full" holds a Data folder so it is not empty, "elsewhere"
    // is never made, and "<inside>" points under the shop's own Photos folder.
    void theCommandRefusesWhatDoesNotFit() {
        QFETCH(bool, serverShop);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        TestShop shop(serverShop ? TestShop::Storage::AsTheRun : TestShop::Storage::DataFiles);
        const QString full = m_home->filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(full + QStringLiteral("/Data")));
        const QString elsewhere = m_home->filePath(QStringLiteral("elsewhere"));
        args.replaceInStrings(QStringLiteral("<full>"), full);
        args.replaceInStrings(QStringLiteral("<elsewhere>"), elsewhere);
        args.replaceInStrings(QStringLiteral("<inside>"),
                              shop.folder() + QStringLiteral("/Photos/copy"));
        const auto before = folderContents(shop.folder());
        const Run run = admin(
            QStringList{QStringLiteral("--folder"), shop.folder(), QStringLiteral("migrate")} +
            args);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        // A refused command must leave the shop's files, the full folder's single entry and the
        // absence of "elsewhere" as they were.
        QCOMPARE(folderContents(shop.folder()), before);
        QCOMPARE(QDir(full).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Data")});
        QVERIFY(!QFileInfo::exists(elsewhere));
    }
};

// Runs the tests with a QCoreApplication, as no widgets are used.
QTEST_GUILESS_MAIN(TestMigrate)
#include "tst_migrate.moc"
