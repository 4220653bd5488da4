// What the server engine itself must hold to: statements read as the data
// files read them, values come back as the files give them, and the server
// refuses a double booking and keeps saves one after another, whatever
// program writes.

#include "core/data_files.h"
#include "rental/cleaning_days.h"
#include "rental/order_service.h"
#include "store/database.h"
#include "store/pg_database.h"
#include "store/schema_updates.h"
#include "support/test_shop.h"

#include <QDir>
#include <QTest>

#include <future>
#include <thread>

using namespace kestrano;
using test::TestShop;

namespace {

QDate day(int month, int d) {
    return QDate(month >= 4 ? 2024 : 2025, month, d);
}

}  // namespace

class TestServerStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    std::unique_ptr<Database> counter() const { return m_shop->openData(m_shop->yearFile()); }

    static void addRow(Database& db, qint64 order, qint64 item, const QVariant& from,
                       const QVariant& to, int cancelled = 0, int cleaning = 0) {
        db.exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo,"
                               " DressID, Booking_Date, Return_Date, IsCancelled, CleaningDays)"
                               " VALUES (1, ?, 1, ?, ?, ?, ?, ?)"),
                {order, item, from, to, cancelled, cleaning});
    }

  private slots:
    void initTestCase() {
        test::isolateSettings();
        if (!TestShop::onServer()) QSKIP("runs on a server shop only (the _server test)");
    }
    void init() { m_shop = std::make_unique<TestShop>(); }
    void cleanup() {
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    void statementsAreReadAsTheFilesReadThem_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("parameters");
        QTest::newRow("values") << "SELECT a FROM t WHERE b = ? AND c < ?"
                                << "SELECT a FROM t WHERE b = $1 AND c < $2" << 2;
        QTest::newRow("quoted names fold") << "SELECT \"Name\" FROM \"User\" WHERE ID = ?"
                                           << "SELECT \"name\" FROM \"user\" WHERE ID = $1" << 1;
        QTest::newRow("literals stay") << "SELECT 'It''s ?', \"A\"\"B\" FROM t WHERE x = ?"
                                       << "SELECT 'It''s ?', \"a\"\"b\" FROM t WHERE x = $1" << 1;
        QTest::newRow("comments stay") << "SELECT 1 -- what? \"X\"\nFROM t WHERE y = ?"
                                       << "SELECT 1 -- what? \"X\"\nFROM t WHERE y = $1" << 1;
        QTest::newRow("like escape") << "SELECT 1 WHERE n LIKE ? ESCAPE '\\'"
                                     << "SELECT 1 WHERE n LIKE $1 ESCAPE '\\'" << 1;
    }
    void statementsAreReadAsTheFilesReadThem() {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(int, parameters);
        int count = -1;
        QCOMPARE(PgDatabase::translate(sql, &count), server);
        QCOMPARE(count, parameters);
    }

    void valuesComeBackAsTheFilesGiveThem() {
        Database& db = m_shop->context().yearDb();
        const RecordSet rs = db.query(
            QStringLiteral("SELECT SUM(x), AVG(x), COUNT(*), CAST(? AS date), MAX(x) > 1,"
                           " CAST(? AS bytea), NULL, CAST(? AS text), ? + 1"
                           " FROM (VALUES (1), (2)) AS v (x)"),
            {QDate(2024, 10, 16), QByteArray("\x00\x01\xff", 3), QStringLiteral("Priyā"), 41});
        QCOMPARE(rs.recordCount(), 1);
        // A sum of whole amounts stays a whole number, as in the files.
        QCOMPARE(rs.value(0, 0).typeId(), QMetaType::LongLong);
        QCOMPARE(rs.value(0, 0).toLongLong(), 3);
        QCOMPARE(rs.value(0, 1).toDouble(), 1.5);
        QCOMPARE(rs.value(0, 2).toLongLong(), 2);
        QCOMPARE(rs.value(0, 3).toString(), QStringLiteral("2024-10-16"));
        QCOMPARE(rs.value(0, 4).toLongLong(), 1);
        QCOMPARE(rs.value(0, 5).toByteArray(), QByteArray("\x00\x01\xff", 3));
        QVERIFY(rs.field(0, 6).isNull());
        QCOMPARE(rs.value(0, 7).toString(), QStringLiteral("Priyā"));
        QCOMPARE(rs.value(0, 8).toLongLong(), 42);
        // A value whose type the statement does not say.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT CASE WHEN ? IS NULL THEN 1 ELSE 2 END"), {QVariant()})
                .toInt(),
            1);
        // Names compare as the files compare them: without regard to case.
        QCOMPARE(m_shop->context()
                     .generalDb()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\" WHERE Name = ?"),
                             {QStringLiteral("ADMIN")})
                     .toInt(),
                 1);
    }

    // Rows stored straight into the table, as a program that made no check
    // would: the server alone decides.
    void theServerRefusesADoubleBooking_data() {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<bool>("refused");
        // Held: item 5 by order 1 from 20 to 22 October.
        QTest::newRow("overlapping")
            << QVariant(day(10, 21)) << QVariant(day(10, 25)) << 2LL << 5LL << 0 << true;
        QTest::newRow("its last day")
            << QVariant(day(10, 22)) << QVariant(day(10, 24)) << 2LL << 5LL << 0 << true;
        QTest::newRow("the next day")
            << QVariant(day(10, 23)) << QVariant(day(10, 25)) << 2LL << 5LL << 0 << false;
        QTest::newRow("the same order")
            << QVariant(day(10, 21)) << QVariant(day(10, 25)) << 1LL << 5LL << 0 << false;
        QTest::newRow("another item")
            << QVariant(day(10, 21)) << QVariant(day(10, 25)) << 2LL << 6LL << 0 << false;
        QTest::newRow("cancelled")
            << QVariant(day(10, 21)) << QVariant(day(10, 25)) << 2LL << 5LL << 1 << false;
        QTest::newRow("same-day rental")
            << QVariant(day(10, 21)) << QVariant(day(10, 21)) << 2LL << 5LL << 0 << false;
        QTest::newRow("one date only")
            << QVariant(day(10, 21)) << QVariant() << 2LL << 5LL << 0 << false;
    }
    void theServerRefusesADoubleBooking() {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(qint64, order);
        QFETCH(qint64, item);
        QFETCH(int, cancelled);
        QFETCH(bool, refused);
        auto first = counter();
        auto second = counter();
        addRow(*first, 1, 5, day(10, 20), day(10, 22));
        try {
            addRow(*second, order, item, from, to, cancelled);
            QVERIFY2(!refused, "the server took a double booking");
        } catch (const DbError& e) {
            QVERIFY2(refused, e.what());
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
    }

    // Each row holds the item for the cleaning days it was saved with after
    // its return: rows of one item with its type's days clash exactly when
    // the program's check refuses; a row saved under fewer days asks less.
    void theServerCountsCleaningDays_data() {
        QTest::addColumn<int>("held");  // the days of the row held from 20 to 22 October
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<int>("cleaning");
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no days: the next day")
            << 0 << QVariant(day(10, 23)) << QVariant(day(10, 25)) << 0 << 0 << false;
        QTest::newRow("1 day: the next day")
            << 1 << QVariant(day(10, 23)) << QVariant(day(10, 25)) << 1 << 0 << true;
        QTest::newRow("1 day: two days after")
            << 1 << QVariant(day(10, 24)) << QVariant(day(10, 25)) << 1 << 0 << false;
        QTest::newRow("2 days: two days after")
            << 2 << QVariant(day(10, 24)) << QVariant(day(10, 25)) << 2 << 0 << true;
        QTest::newRow("1 day: back the day before its booking")
            << 1 << QVariant(day(10, 17)) << QVariant(day(10, 19)) << 1 << 0 << true;
        QTest::newRow("1 day: back two days before its booking")
            << 1 << QVariant(day(10, 16)) << QVariant(day(10, 18)) << 1 << 0 << false;
        QTest::newRow("held under fewer days")
            << 0 << QVariant(day(10, 23)) << QVariant(day(10, 25)) << 1 << 0 << false;
        QTest::newRow("1 day: a same-day rental the next day")
            << 1 << QVariant(day(10, 23)) << QVariant(day(10, 23)) << 1 << 0 << false;
        QTest::newRow("1 day: cancelled")
            << 1 << QVariant(day(10, 23)) << QVariant(day(10, 25)) << 1 << 1 << false;
    }
    void theServerCountsCleaningDays() {
        QFETCH(int, held);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(int, cleaning);
        QFETCH(int, cancelled);
        QFETCH(bool, refused);
        auto first = counter();
        auto second = counter();
        addRow(*first, 1, 5, day(10, 20), day(10, 22), 0, held);
        try {
            addRow(*second, 2, 5, from, to, cancelled, cleaning);
            QVERIFY2(!refused, "the server took a rental inside the cleaning days");
        } catch (const DbError& e) {
            QVERIFY2(refused, e.what());
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
    }

    // A year schema from before the cleaning days were kept gets their
    // column at the start, and the server's check counts them from then on.
    void anOlderYearSchemaCountsTheCleaningDays() {
        Context& ctx = m_shop->context();
        Database& year = ctx.yearDb();
        year.exec(QStringLiteral(
            "ALTER TABLE Dress_OBR_Details DROP CONSTRAINT xDress_OBR_NoDoubleBooking"));
        year.exec(QStringLiteral("ALTER TABLE Dress_OBR_Details DROP COLUMN CleaningDays"));
        year.exec(QStringLiteral(
            "ALTER TABLE Dress_OBR_Details ADD CONSTRAINT xDress_OBR_NoDoubleBooking EXCLUDE USING"
            " gist (YourProfileID WITH =, DressID WITH =, ParentID WITH <>,"
            " daterange(COALESCE(Booking_Date, Return_Date), COALESCE(Return_Date, Booking_Date),"
            " '[]') WITH &&) WHERE (COALESCE(IsCancelled, 0) = 0 AND COALESCE(Booking_Date,"
            " Return_Date) < COALESCE(Return_Date, Booking_Date))"));
        year.exec(QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, DressID, Booking_Date,"
            " Return_Date) VALUES (1, 1, 1, 5, '2024-10-20', '2024-10-22')"));

        updateYearDataFile(ctx, ctx.YearDataFile);
        QCOMPARE(year.scalar(QStringLiteral("SELECT CleaningDays FROM Dress_OBR_Details")).toInt(),
                 0);
        // The row saved before needs no cleaning; rows with a day clash.
        addRow(year, 2, 5, day(10, 23), day(10, 24), 0, 1);
        try {
            addRow(year, 3, 5, day(10, 25), day(10, 26), 0, 1);
            QFAIL("the server took a rental inside the cleaning days");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
        QVERIFY(
            QDir(m_shop->folder() + QStringLiteral("/Backup")).entryList(QDir::Files).isEmpty());
    }

    // Two counters at the same instant, neither seeing the other's row
    // before it commits: the second waits for the first, then is refused.
    void twoCountersAtTheSameInstant() {
        auto first = counter();
        auto second = counter();
        first->exec(QStringLiteral("BEGIN"));
        second->exec(QStringLiteral("BEGIN"));
        addRow(*first, 1, 5, day(10, 20), day(10, 22));
        auto late = std::async(std::launch::async, [&] {
            try {
                addRow(*second, 2, 5, day(10, 22), day(10, 23));
                second->exec(QStringLiteral("COMMIT"));
                return DbError::Kind::Other;
            } catch (const DbError& e) {
                second->exec(QStringLiteral("ROLLBACK"));
                return e.kind();
            }
        });
        QCOMPARE(late.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        first->exec(QStringLiteral("COMMIT"));
        QCOMPARE(late.get(), DbError::Kind::Constraint);
        QCOMPARE(first->scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details")).toInt(),
                 1);
    }

    // A save holds the data's write lock from its start: another program's
    // save waits for it and, past its patience, is refused as busy.
    void savesFollowOneAnother() {
        auto first = counter();
        auto second = counter();
        second->setBusyTimeout(200);
        Transaction holding(*first);
        try {
            Transaction waiting(*second);
            QFAIL("two saves held the write lock at once");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Busy);
        }
        QVERIFY(!second->inTransaction());
        // Readers never wait.
        QCOMPARE(second->scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toInt(), 0);
    }

    // After a failure inside it the server undoes the whole transaction,
    // even when asked to commit: that must never pass for a save.
    void aCommitAfterAFailureIsNoSave() {
        Database& db = m_shop->context().yearDb();
        Transaction tx(db);
        db.exec(
            QStringLiteral("INSERT INTO Report_Common (YourProfileID, ID, Description)"
                           " VALUES (1, 1, 'kept?')"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("SELECT * FROM NoSuchTable")));
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Report_Common")).toInt(), 0);
    }

    // The order window's save when the server refuses its row: the operator
    // reads what the check says of another order holding the item, or of
    // its cleaning days.
    void aRefusedRowReadsAsTheUsualMessage_data() {
        QTest::addColumn<int>("cleaning");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("days in common")
            << 0 << day(10, 21) << day(10, 23)
            << QStringLiteral("Already Booking Date fixed for Order No. 7");
        QTest::newRow("inside the cleaning days")
            << 1 << day(10, 23) << day(10, 24)
            << QStringLiteral(
                   "Already Booking Date fixed for Order No. 7 (cleaning until "
                   "23/10/2024)");
    }
    void aRefusedRowReadsAsTheUsualMessage() {
        QFETCH(int, cleaning);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        Context& ctx = m_shop->context();
        writeCleaningDays(ctx.generalDb(), 1, CleaningDays{cleaning, 0}, 1, ctx.clock.now());
        ctx.CurrentUserID = 1;
        ctx.CurrentUserIsAdmin = true;
        ctx.IDsFolder = m_shop->folder() + QStringLiteral("/IDs");
        ctx.yearDb().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name)"
                           " VALUES (1, 5, 'Dress', 50, 'Item 5')"));
        // Another counter holds item 5 in a save not yet committed; order 7
        // is its number.
        auto other = counter();
        other->exec(QStringLiteral("BEGIN"));
        addRow(*other, 7, 5, day(10, 20), day(10, 22), 0, cleaning);
        std::thread commitLater([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->exec(QStringLiteral("COMMIT"));
        });
        OrderEntry e;
        e.entryDate = day(10, 1);
        e.customerName = QStringLiteral("Meera Nair");
        e.mobileNo1 = QStringLiteral("9847012345");
        e.payMode = QStringLiteral("Cash");
        OrderItemRow row;
        row.itemId = 5;
        row.itemCode = QStringLiteral("50");
        row.bookingDate = from;
        row.returnDate = to;
        row.rent = 100;
        e.rows = {row, OrderItemRow{}};
        OrderService service(ctx);
        const SaveResult result = service.SaveFields(e, true);
        commitLater.join();
        QVERIFY(result.isRefused());
        QCOMPARE(result.refusal.message, message);
        QCOMPARE(ctx.yearDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order")).toInt(),
                 0);
    }
};

QTEST_MAIN(TestServerStore)
#include "tst_server_store.moc"
