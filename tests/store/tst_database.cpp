/*
 * Drives the encrypted Database wrapper through real files in one temporary folder. Each test
 * makes its own file with newFile or Database::create, works on it through exec, query, scalar and
 * forEachRow, and checks the results, the DbError numbers and, where it matters, the raw bytes on
 * disk. Data-driven tests take their file name from perRow, so rows never share a file. Locking,
 * save failures and replaced files are provoked through a second connection or direct file
 * operations, and crash safety through the writer program named by KESTRANO_CRASH_WRITER. Every
 * file uses the one password kPassword.
 */
#include "store/database.h"
#include "store/schema.h"

#include "support/test_shop.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kestrano;

namespace {
// Every file made here is encrypted with this password. The wrong-password row differs from it
// only in letter case, so that row also proves the comparison is exact.
const QString kPassword = QStringLiteral("s3cret-pw");

// An unreadable or missing file gives an empty array, which would compare equal to an empty file;
// the encryption test checks non-emptiness first for that reason.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// QTest runs the slots in declaration order against one QTemporaryDir that lives as long as this
// object, so files from earlier tests stay on disk and each test must pick a file name no other
// test uses.
class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file name of its own for each row of a data-driven test.
    static QString perRow(const char* prefix) {
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Each run of characters other than letters and digits becomes one dash, so the row
        // "renamed over, a save" with prefix "replaced-" yields "replaced-renamed-over-a-save.db".
        tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        return QString::fromLatin1(prefix) + tag + QStringLiteral(".db");
    }

    // Database::create refuses an existing path, so the name must be new. Table T gives Name a
    // NOCASE collation so text compares ignore case, and gives Flag a default of 0. The caller
    // owns the returned connection.
    std::unique_ptr<Database> newFile(const QString& name) {
        auto db = Database::create(path(name), kPassword);
        db->exec(
            QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, "
                           "Flag INTEGER DEFAULT 0)"));
        return db;
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }

    // A missing file must fail with FileNotFound and name the path, yet create neither the file
    // nor its missing parent folder.
    void missingFileIsAnErrorAndCreatesNothing() {
        const QString missing = path(QStringLiteral("nowhere/General.mdb"));
        try {
            Database::open(missing, kPassword);
            QFAIL("opened a missing file");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), DbError::FileNotFound);
            QVERIFY(e.description().contains(missing));
        }
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!QFile::exists(path(QStringLiteral("nowhere"))));
    }

    // All three rows expect the same BadPassword number, so only the wording of the description
    // tells a wrong password, an empty one and a damaged file apart.
    void wrongPasswordOrDamagedFileFailsAtOpenAndChangesNothing_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("says");
        QTest::newRow("wrong password")
            << false << QStringLiteral("s3cret-PW") << QStringLiteral("wrong database password");
        QTest::newRow("no password")
            << false << QString() << QStringLiteral("no database password is set");
        QTest::newRow("damaged file") << true << kPassword << QStringLiteral("is damaged");
    }
    void wrongPasswordOrDamagedFileFailsAtOpenAndChangesNothing() {
        QFETCH(bool, damaged);
        QFETCH(QString, password);
        QFETCH(QString, says);
        const QString file = path(perRow("open-"));
        // This name comes from the same perRow call as file, so both refer to one file. The
        // temporary connection is destroyed at the end of this statement, before the file is
        // damaged or reopened.
        newFile(perRow("open-"))->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
        if (damaged) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites the 4000 bytes from offset 100 onward with one fixed byte value and
            // leaves the first 100 bytes untouched.
            f.seek(100);
            f.write(QByteArray(4000, '\x5a'));
        }
        // A snapshot taken before the failing open. Comparing it afterwards proves that the failed
        // open changed no byte of the file.
        const QByteArray before = readAll(file);
        try {
            Database::open(file, password);
            QFAIL("opened with a bad password or a damaged file");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), DbError::BadPassword);
            QVERIFY2(e.description().contains(says), qPrintable(e.description()));
            QVERIFY(e.description().contains(file));
        }
        QCOMPARE(readAll(file), before);
    }

    // The file newFile just made must make create throw FileExists rather than overwrite it.
    void createRefusesAnExistingFile() {
        newFile(QStringLiteral("exists.db"));
        try {
            Database::create(path(QStringLiteral("exists.db")), kPassword);
            QFAIL("created over an existing file");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), DbError::FileExists);
        }
    }

    // The file on disk holds neither SQLite's header nor any stored text.
    void contentIsEncrypted() {
        {
            // The connection is destroyed at the end of this inner scope, before the raw bytes are
            // read back.
            auto db = newFile(QStringLiteral("plain.db"));
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES (?)"),
                     {QStringLiteral("Bridal Lehenga ZX81")});
        }
        const QByteArray bytes = readAll(path(QStringLiteral("plain.db")));
        QVERIFY(!bytes.isEmpty());
        // Neither SQLite's plain header text, nor the stored name, nor the schema text may show in
        // the raw bytes. The reopen below proves the data is still there under the password.
        QVERIFY(!bytes.contains("SQLite format 3"));
        QVERIFY(!bytes.contains("Bridal Lehenga ZX81"));
        QVERIFY(!bytes.contains("CREATE TABLE"));
        auto reopened = Database::open(path(QStringLiteral("plain.db")), kPassword);
        QCOMPARE(reopened->scalar(QStringLiteral("SELECT Name FROM T")).toString(),
                 QStringLiteral("Bridal Lehenga ZX81"));
    }

    // The rows cover quotes, LIKE wildcards, non-Latin text, text that would end a statement if it
    // were pasted in, and the empty string. Each must be found again by a bound equality test.
    void valuesRoundTripUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("D'Souza's \"best\"");
        QTest::newRow("like characters") << QStringLiteral("50% off_now * [x] \\");
        QTest::newRow("unicode") << QStringLiteral("ಮೈಸೂರು ರೇಷ್ಮೆ – Café ✓");
        QTest::newRow("statement text") << QStringLiteral("x'); DROP TABLE T; --");
        // This is built from an empty literal rather than QString(), so the value is empty but not
        // null; the isNull check below relies on that.
        QTest::newRow("empty") << QString(QLatin1String(""));
    }
    void valuesRoundTripUnchanged() {
        QFETCH(QString, text);
        auto db = newFile(perRow("rt-"));
        db->exec(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {text});
        const RecordSet rs = db->query(QStringLiteral("SELECT Name FROM T WHERE Name = ?"), {text});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, 0).toString(), text);
        QVERIFY(!rs.field(0, 0).isNull());
        QVERIFY(db->hasTable(QStringLiteral("T")));
    }

    // Text compares and sorts without regard to case, with = and with LIKE.
    void textComparisonsIgnoreCase() {
        auto db = newFile(QStringLiteral("case.db"));
        for (const char* name : {"banarasi", "Anarkali", "ANKLET", "bangle"}) {
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES (?)"),
                     {QString::fromLatin1(name)});
        }
        // Equality on the NOCASE column matches banarasi for BANARASI, and nothing else.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name = ?"),
                            {QStringLiteral("BANARASI")})
                     .toInt(),
                 1);
        // likeStartsWith("AN") matches Anarkali and ANKLET but neither b name, giving 2. The
        // pattern is paired with ESCAPE '\', as every likeStartsWith and likeContains pattern in
        // these tests is.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Name LIKE ? ESCAPE '\\'"),
                            {likeStartsWith(QStringLiteral("AN"))})
                     .toInt(),
                 2);
        QStringList order;
        db->forEachRow(QStringLiteral("SELECT Name FROM T ORDER BY Name"), {},
                       [&](const QVector<QVariant>& row) {
                           order << row.at(0).toString();
                           return true;
                       });
        // A case-sensitive sort would put ANKLET before Anarkali, because upper-case N sorts
        // before lower-case n. Ignoring case gives anarkali before anklet.
        QCOMPARE(order, (QStringList{QStringLiteral("Anarkali"), QStringLiteral("ANKLET"),
                                     QStringLiteral("banarasi"), QStringLiteral("bangle")}));
    }

    // What the operator types into a search is matched literally.
    void likeSearchTakesTypedCharactersLiterally_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("percent") << QStringLiteral("50%")
                                 << QStringList{QStringLiteral("Sale 50% off")};
        QTest::newRow("underscore") << QStringLiteral("a_b") << QStringList{QStringLiteral("a_b")};
        QTest::newRow("star") << QStringLiteral("*") << QStringList{QStringLiteral("star*")};
        QTest::newRow("backslash") << QStringLiteral("c\\d") << QStringList{QStringLiteral("c\\d")};
        QTest::newRow("plain, any case")
            << QStringLiteral("SALE")
            << QStringList{QStringLiteral("Sale 50% off"), QStringLiteral("Sale 500 off")};
    }
    void likeSearchTakesTypedCharactersLiterally() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        auto db = newFile(perRow("like-"));
        // The rows are inserted in this order, so ORDER BY ID returns the matches in the order the
        // expected lists give them.
        for (const char* name :
             {"Sale 50% off", "Sale 500 off", "a_b", "axb", "star*", "stars", "c\\d", "cxd"}) {
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES (?)"),
                     {QString::fromLatin1(name)});
        }
        QStringList found;
        db->forEachRow(
            QStringLiteral("SELECT Name FROM T WHERE Name LIKE ? ESCAPE '\\' ORDER BY ID"),
            {likeContains(typed)}, [&](const QVector<QVariant>& row) {
                found << row.at(0).toString();
                return true;
            });
        QCOMPARE(found, expected);
    }

    void transactionsAreAllOrNothing() {
        auto db = newFile(QStringLiteral("tx.db"));
        {
            // Transactions nest as levels. The first block commits the outer level around an inner
            // level that is left uncommitted, so only 'kept' remains.
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')"));
            {
                Transaction inner(*db);
                db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('inner, undone')"));
            }  // not committed: only the inner part is undone
            tx.commit();
        }
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('outer, undone')"));
            Transaction inner(*db);
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('inner, committed')"));
            inner.commit();
        }  // the outer rollback takes the committed inner part with it
        // Both blocks leave no level open, and of the four rows only 'kept' survives.
        QVERIFY(!db->inTransaction());
        QCOMPARE(db->query(QStringLiteral("SELECT Name FROM T")).recordCount(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Name FROM T")).toString(),
                 QStringLiteral("kept"));

        // A failing statement inside leaves nothing behind once the scope is left.
        try {
            // The throw leaves the try block, so tx is destroyed without commit and 'half' is
            // undone. The error carries the failing statement text and names the missing table.
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('half')"));
            db->exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            QFAIL("statement on a missing table succeeded");
        } catch (const DbError& e) {
            QCOMPARE(e.statement(), QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            QVERIFY(e.description().contains(QStringLiteral("NoSuchTable")));
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
    }

    // Another connection holding the write lock fails a save when it starts,
    // before any of its statements has run.
    void aWriteTransactionTakesTheLockAtItsStart() {
        auto db = newFile(QStringLiteral("locked.db"));
        auto other = Database::open(path(QStringLiteral("locked.db")), kPassword);
        // The other connection takes the write lock directly with SQL, not through a Transaction
        // object.
        other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        // A 50 ms busy wait keeps the expected failure quick instead of waiting out a longer
        // timeout.
        db->setBusyTimeout(50);
        try {
            Transaction tx(*db);
            QFAIL("a write transaction began while another connection held the lock");
        } catch (const DbError& e) {
            // Only the low byte of the number is compared, so any extended busy code passes as
            // well.
            QCOMPARE(e.number() & 0xff, 5);  // SQLITE_BUSY
        }
        // A failed start must leave nothing open; a stray level would make the next Transaction
        // nest inside it.
        QVERIFY(!db->inTransaction());
        other->exec(QStringLiteral("ROLLBACK"));
        {
            Transaction tx(*db);  // the failed start left no level behind
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('after')"));
            tx.commit();
        }
        QVERIFY(!db->inTransaction());
        // The other connection sees the committed row, so the commit reached the file.
        QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);

        // A read transaction lets others go on reading.
        Transaction read(*db, Transaction::Kind::Read);
        // A read transaction stays open across both counts. The count through the other connection
        // succeeding shows that it did not shut out readers.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
        QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
        read.commit();
    }

    // A rollback that fails and leaves the transaction open is told, not hidden.
    void aFailedRollbackIsReported() {
        auto db = newFile(QStringLiteral("rollback.db"));
        QList<DbError> reported;
        // Collects every reported rollback failure, so the counts below show exactly which
        // rollback failed.
        db->setRollbackFailureHandler([&](const DbError& e) { reported << e; });
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('x')"));
            {
                // The test expects this second level to use the save point kestrano_sp2. Once that
                // is released, the ROLLBACK TO at the end of the inner scope finds nothing to go
                // back to.
                Transaction inner(*db);
                // The save point vanishes behind the scope's back.
                db->exec(QStringLiteral("RELEASE kestrano_sp2"));
            }
            // Exactly one report arrives, made as the inner scope ends, and it names the failed
            // ROLLBACK TO statement.
            QCOMPARE(reported.size(), 1);
            QVERIFY(reported.first().statement().startsWith(QStringLiteral("ROLLBACK TO")));
        }
        QCOMPARE(reported.size(), 1);  // the outer rollback went through
        QVERIFY(!db->inTransaction());
        // The release folded 'x' into the outer level, so the outer rollback removed it and T is
        // empty.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    }

    // Statements are kept parsed per connection; what they read is always
    // what the file holds now: after another program adds a column, a kept
    // "SELECT *" gives the new column with every row, and a statement run
    // again from inside its own row callback answers on its own.
    void keptStatementsFollowTheFile() {
        auto mine = newFile(QStringLiteral("kept.db"));
        mine->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (1, 'a'), (2, 'b')"));
        const QString all = QStringLiteral("SELECT * FROM T ORDER BY ID");
        // Three columns at this point: ID, Name and Flag.
        QCOMPARE(mine->query(all).fieldCount(), 3);

        auto other = Database::open(path(QStringLiteral("kept.db")), kPassword);
        // The connection named mine has already run this SELECT; the column is added through a
        // different connection.
        other->exec(QStringLiteral("ALTER TABLE T ADD COLUMN Extra INTEGER DEFAULT 7"));
        const RecordSet after = mine->query(all);
        QCOMPARE(after.fieldCount(), 4);
        QCOMPARE(after.fieldName(3), QStringLiteral("Extra"));
        // The second row is ID 2. Flag reads 0 from its own default, and Extra reads 7 from the
        // new column's default.
        QCOMPARE(after.row(1), (QVector<QVariant>{2, QStringLiteral("b"), 0, 7}));
        int rows = 0;
        mine->forEachRow(all, {}, [&](const QVector<QVariant>& row) {
            // A row counts only if it carries the new column holding 7, so both rows must do so to
            // reach 2.
            if (row.size() == 4 && row.at(3).toInt() == 7) ++rows;
            return true;
        });
        QCOMPARE(rows, 2);

        const QString one = QStringLiteral("SELECT Name FROM T WHERE ID = ?");
        QStringList pairs;
        // The same statement text runs again inside its own row callback with a different value.
        // The expected "ab" needs the outer row to keep 'a' while the inner call answers 'b'.
        mine->forEachRow(one, {1}, [&](const QVector<QVariant>& outer) {
            pairs << outer.at(0).toString() + mine->scalar(one, {2}).toString();
            return true;
        });
        QCOMPARE(pairs, QStringList{QStringLiteral("ab")});
        // After the nested use the statement still answers a fresh call with its own value.
        QCOMPARE(mine->scalar(one, {1}).toString(), QStringLiteral("a"));
        // A statement given the wrong number of values is refused and kept usable.
        QVERIFY_THROWS_EXCEPTION(DbError, mine->scalar(one, {}));
        // The call refused for a missing value left the kept statement usable for the next call.
        QCOMPARE(mine->scalar(one, {2}).toString(), QStringLiteral("b"));
    }

    void recordSetCarriesNullnessAndTypes() {
        auto db = newFile(QStringLiteral("types.db"));
        // Name is set to NULL explicitly, and Flag is left to its default.
        db->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (7, NULL)"));
        const RecordSet rs =
            db->query(QStringLiteral("SELECT ID, Name, Flag, MAX(ID) AS m FROM T"));
        QCOMPARE(rs.fieldCount(), 4);
        // Field names are looked up without regard to case, so 'name' finds the Name column.
        QCOMPARE(rs.field(0, QStringLiteral("name")).type, FieldType::Text);
        QVERIFY(rs.field(0, QStringLiteral("Name")).isNull());
        QCOMPARE(rs.field(0, QStringLiteral("Flag")).value.toInt(), 0);  // flags default to 0
        QCOMPARE(rs.field(0, QStringLiteral("ID")).type, FieldType::Number);
        // An aggregate column is reached by its AS alias.
        QCOMPARE(rs.field(0, QStringLiteral("m")).value.toInt(), 7);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field(0, QStringLiteral("NoSuchColumn")));
        // A placeholder with no value given is refused rather than run with a null.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db->query(QStringLiteral("SELECT ? FROM T")));  // value missing
    }

    void oneSharedConnectionPerFile() {
        newFile(QStringLiteral("shared.db"));
        DataFiles files(kPassword);
        Database& a = files.open(path(QStringLiteral("shared.db")));
        // Two spellings of one path, one through "./", must give the very same Database object, so
        // the path is made uniform before the lookup.
        Database& b = files.open(path(QStringLiteral("./shared.db")));
        QCOMPARE(&a, &b);
        // After close the path no longer counts as open.
        files.close(path(QStringLiteral("shared.db")));
        QVERIFY(!files.isOpen(path(QStringLiteral("shared.db"))));
    }

    // A process killed in the middle of its saves leaves whole saves only, and
    // a sound file.
    void aKilledWriterLeavesWholeSavesOnly() {
        const QString file = path(QStringLiteral("killed.MDB"));
        {
            auto db = Database::create(file, kPassword);
            // The year schema holds Dress_Order and Dress_OBR_Details, the two tables the writer
            // fills.
            createYearSchema(*db);
        }
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            // The writer gets the file and the password as its two arguments, prints "ready" once
            // the file is open, and then writes orders until it is killed.
            writer.start(qEnvironmentVariable("KESTRANO_CRASH_WRITER"), {file, kPassword});
            // Waiting for the ready line makes the kill land while saves are under way, not before
            // the file is open.
            QVERIFY(writer.waitForReadyRead(10000));
            // The wait grows from 150 to 250 to 350 ms across the rounds, so the kills land at
            // different points in the stream of saves.
            QTest::qWait(150 + 100 * round);
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            // A crash exit confirms the process was killed, not that it stopped on a database
            // error and exited with 1.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            auto db = Database::open(file, kPassword);
            // The writer puts each order and its three detail rows in one transaction. A sound
            // file holding exactly 3 × orders detail rows shows no part of a save survived without
            // the rest.
            QCOMPARE(db->integrityCheck(), QStringLiteral("ok"));
            const qint64 orders =
                db->scalar(QStringLiteral("SELECT count(*) FROM Dress_Order")).toLongLong();
            QVERIFY(orders > 0);
            QCOMPARE(
                db->scalar(QStringLiteral("SELECT count(*) FROM Dress_OBR_Details")).toLongLong(),
                3 * orders);
            // Emptying both tables lets the next round count only its own orders; the writer
            // starts again from ID 1 every time it runs.
            db->exec(QStringLiteral("DELETE FROM Dress_OBR_Details"));
            db->exec(QStringLiteral("DELETE FROM Dress_Order"));
        }
    }

    // A connection whose file lost its name (a restore renamed another over
    // it, or it was removed) writes nothing more: every write fails with the
    // one number the program knows, and nothing lands anywhere unseen.
    void aReplacedFileTakesNoWrite_data() {
        // The rows cover a file that was removed and a file that had a copy renamed over it, each
        // met by both a save and a single statement.
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("renamed over, a save") << false << true;
        QTest::newRow("renamed over, a single statement") << false << false;
        QTest::newRow("removed, a save") << true << true;
        QTest::newRow("removed, a single statement") << true << false;
    }
    void aReplacedFileTakesNoWrite() {
        QFETCH(bool, removed);
        QFETCH(bool, inTransaction);
        const QString name = perRow("replaced-");
        auto db = newFile(name);
        db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('before')"));
        // A fresh file must not report a replacement.
        QVERIFY(!db->fileReplaced());
        if (removed) {
            QVERIFY(QFile::remove(path(name)));
        } else {
            const QString copy = path(name + QStringLiteral(".copy"));
            QVERIFY(QFile::copy(path(name), copy));
            // std::rename moves the copy over the path, so the name now leads to another file
            // while db still holds the one it opened.
            QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                                 QFile::encodeName(path(name)).constData()),
                     0);
        }
        // The change must be seen before any write is tried.
        QVERIFY(db->fileReplaced());
        try {
            if (inTransaction) {
                Transaction tx(*db);
                db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('after')"));
                tx.commit();
            } else {
                db->exec(QStringLiteral("INSERT INTO T (Name) VALUES ('after')"));
            }
            QFAIL("wrote into a file that lost its name");
        } catch (const DbError& e) {
            // Both a save and a lone statement must fail with FileReplaced and name the path.
            QCOMPARE(e.number(), DbError::FileReplaced);
            QVERIFY2(e.description().contains(path(name)), qPrintable(e.description()));
        }
        // A refused save leaves no transaction open.
        QVERIFY(!db->inTransaction());
        if (!removed) {
            auto now = Database::open(path(name), kPassword);
            // Only the renamed-over case leaves a file at the path. Reading 'before' alone shows
            // that 'after' never reached it.
            QCOMPARE(now->scalar(QStringLiteral("SELECT group_concat(Name) FROM T")).toString(),
                     QStringLiteral("before"));
        }
    }

    void createdFilesHoldEveryTableAndColumn() {
        auto general = Database::create(path(QStringLiteral("g.mdb")), kPassword);
        createGeneralSchema(*general);
        auto year = Database::create(path(QStringLiteral("y.MDB")), kPassword);
        createYearSchema(*year);
        // missingColumns checks each created file against its declared table list, and both must
        // come back empty.
        QVERIFY(missingColumns(*general, generalTables()).isEmpty());
        QVERIFY(missingColumns(*year, yearTables()).isEmpty());
        // Names exactly as the program uses them, misspellings included.
        QVERIFY(year->columns(QStringLiteral("Dress_OBR_Details"))
                    .contains(QStringLiteral("Measurments")));
        for (const QString& t :
             {QStringLiteral("YearCode"), QStringLiteral("Master"), QStringLiteral("Dress_Order"),
              QStringLiteral("Dress_OBR_Details"), QStringLiteral("Dress_Booking"),
              QStringLiteral("Dress_Return"), QStringLiteral("Report_Common")}) {
            QVERIFY2(year->tables().contains(t), qPrintable(t));
        }
        for (const QString& t : {QStringLiteral("FinancialYear"), QStringLiteral("User"),
                                 QStringLiteral("GeneralSettings")}) {
            QVERIFY2(general->tables().contains(t), qPrintable(t));
        }
        // Flags of a new row read as false, never Null.
        year->exec(
            QStringLiteral("INSERT INTO Dress_OBR_Details (ParentID, DressID) VALUES (1, 1)"));
        // The insert names only ParentID and DressID, so each listed flag and ID column takes its
        // default, and each must read as 0.
        const RecordSet rs =
            year->query(QStringLiteral("SELECT IsCancelled, IsBooked, IsReturned, BookingID, "
                                       "ReturnID FROM Dress_OBR_Details"));
        for (int c = 0; c < rs.fieldCount(); ++c) QCOMPARE(rs.value(0, c).toInt(), 0);
        QCOMPARE(year->integrityCheck(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
