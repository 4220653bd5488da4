#include "maintenance/shop_generator.h"

#include "maintenance/general_settings.h"
#include "masters/item_service.h"
#include "store/database.h"

#include "support/test_shop.h"

#include <QTest>

#include <map>
#include <memory>

using namespace kestrano;
using test::TestShop;

Q_DECLARE_METATYPE(kestrano::GeneratorOptions)

namespace {

// TestShop's year runs from 1 April 2024 to 31 March 2025.
const QDate kYearStart(2024, 4, 1);
const QDate kYearEnd(2025, 3, 31);
const QDate kAfterTheYear(2025, 6, 1);

// A shop's context as the companion sets it up: the photo folders, the Admin.
Context& adminContext(TestShop& shop) {
    Context& ctx = shop.context();
    Set_General_Settings(ctx);
    ctx.CurrentUserID = 1;
    ctx.CurrentUserName = QStringLiteral("Admin");
    ctx.CurrentUserIsAdmin = true;
    return ctx;
}

GeneratorOptions options(int items, int orders, quint64 seed, const QDate& today = kAfterTheYear) {
    GeneratorOptions o;
    o.items = items;
    o.orders = orders;
    o.seed = seed;
    o.today = today;
    return o;
}

GeneratorOutcome generate(TestShop& shop, const GeneratorOptions& o) {
    ShopGenerator generator(adminContext(shop), o);
    return generator.run();
}

// Every row of every table of the year, sorted.
QStringList dump(const Database& db) {
    QStringList lines;
    for (const QString& table : db.tables()) {
        QStringList columns;
        for (const QString& c : db.columns(table)) {
            columns << quoteIdentifier(c);
        }
        const QString list = columns.join(QStringLiteral(", "));
        const RecordSet rs = db.query(QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") +
                                      quoteIdentifier(table) + QStringLiteral(" ORDER BY ") + list);
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList values;
            for (const QVariant& v : rs.row(r))
                values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

void compareDumps(const QStringList& a, const QStringList& b) {
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) QCOMPARE(a.at(i), b.at(i));
    QCOMPARE(a.size(), b.size());
}

qint64 count(const Database& db, const QString& sql) {
    return db.scalar(sql).toLongLong();
}

QDate dateOf(const QVariant& v) {
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// An item row as stored.
struct StoredRow {
    qint64 order = 0;
    qint64 slNo = 0;
    qint64 item = 0;
    QDate orderDate;
    QDate booking;
    QDate back;
    qint64 rent = 0, discount = 0, received = 0, balance = 0;
    bool cancelled = false;
    qint64 earnings = 0, balanceCollected = 0;
    bool returned = false;
    qint64 deposit = 0, refund = 0;

    // What the row has earned: the rent received and, once it is back, the
    // deposit kept.
    qint64 earned() const { return received + (returned ? deposit - refund : 0); }
};

std::vector<StoredRow> storedRows(const Database& db) {
    std::vector<StoredRow> rows;
    db.forEachRow(
        QStringLiteral("SELECT ParentID, SlNo, DressID, Order_EntryDate, Booking_Date, Return_Date,"
                       " Rent_Demand, Rent_Discount, Rent_Received, Rent_Balance, IsCancelled,"
                       " Earnings, Return_Balance_Collected, IsReturned, Booking_Deposit,"
                       " Return_Refund FROM Dress_OBR_Details"
                       " ORDER BY ParentID, SlNo"),
        {}, [&](const QVector<QVariant>& v) {
            StoredRow r;
            r.order = v.at(0).toLongLong();
            r.slNo = v.at(1).toLongLong();
            r.item = v.at(2).toLongLong();
            r.orderDate = dateOf(v.at(3));
            r.booking = dateOf(v.at(4));
            r.back = dateOf(v.at(5));
            r.rent = v.at(6).toLongLong();
            r.discount = v.at(7).toLongLong();
            r.received = v.at(8).toLongLong();
            r.balance = v.at(9).toLongLong();
            r.cancelled = v.at(10).toLongLong() != 0;
            r.earnings = v.at(11).toLongLong();
            r.balanceCollected = v.at(12).toLongLong();
            r.returned = v.at(13).toLongLong() != 0;
            r.deposit = v.at(14).toLongLong();
            r.refund = v.at(15).toLongLong();
            rows.push_back(r);
            return true;
        });
    return rows;
}

// No item is promised to two orders for days that meet, ends included.
void noItemIsPromisedTwice(const Database& db) {
    const RecordSet clashes = db.query(QStringLiteral(
        "SELECT a.DressID, a.ParentID, b.ParentID FROM Dress_OBR_Details a"
        " JOIN Dress_OBR_Details b ON a.DressID = b.DressID AND a.ParentID < b.ParentID"
        " WHERE (a.IsCancelled = 0 OR a.IsCancelled IS NULL)"
        " AND (b.IsCancelled = 0 OR b.IsCancelled IS NULL)"
        " AND a.Booking_Date <= b.Return_Date AND a.Return_Date >= b.Booking_Date LIMIT 1"));
    QVERIFY2(clashes.isEmpty(),
             qPrintable(clashes.isEmpty() ? QString()
                                          : QStringLiteral("item %1 in orders %2 and %3")
                                                .arg(clashes.value(0, 0).toString(),
                                                     clashes.value(0, 1).toString(),
                                                     clashes.value(0, 2).toString())));
}

}  // namespace

class TestGenerator : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void theSameSeedGivesTheSameShop() {
        TestShop first, second, other;
        const GeneratorOutcome made = generate(first, options(60, 200, 42));
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        QCOMPARE(generate(second, options(60, 200, 42)).result, GeneratorOutcome::Result::Done);
        QCOMPARE(generate(other, options(60, 200, 43)).result, GeneratorOutcome::Result::Done);

        const QStringList a = dump(first.context().yearDb());
        compareDumps(a, dump(second.context().yearDb()));
        QVERIFY(a != dump(other.context().yearDb()));

        // What it says it made is what is stored.
        const Database& db = first.context().yearDb();
        QCOMPARE(made.items, 60);
        QCOMPARE(made.orders + made.ordersWithoutItem, 200);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Master")), qint64(made.items));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Order")),
                 qint64(made.orders));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details")),
                 qint64(made.rows));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                          " WHERE IsCancelled = 1")),
                 qint64(made.cancelledRows));
        QVERIFY(first.errors().shown.isEmpty());
    }

    void generatedOrdersKeepTheRules_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QDate>("today");
        QTest::newRow("a year gone by") << 60 << 200 << kAfterTheYear;
        QTest::newRow("a year in progress") << 60 << 200 << QDate(2024, 9, 15);
        // So few items that many days are taken: the picks must look harder.
        QTest::newRow("a crowded catalogue") << 6 << 300 << kAfterTheYear;
    }

    void generatedOrdersKeepTheRules() {
        QFETCH(int, items);
        QFETCH(int, orders);
        QFETCH(QDate, today);
        TestShop shop;
        const GeneratorOutcome made = generate(shop, options(items, orders, 7, today));
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        QVERIFY(shop.errors().shown.isEmpty());
        const Database& db = shop.context().yearDb();
        QVERIFY(made.orders > orders / 2);

        noItemIsPromisedTwice(db);
        // Items come back to be rented again, so the check above had work to do.
        QVERIFY(count(db, QStringLiteral(
                              "SELECT COUNT(*) FROM (SELECT DressID FROM "
                              "Dress_OBR_Details GROUP BY DressID HAVING COUNT(*) > 1)")) > 0);

        const std::vector<StoredRow> rows = storedRows(db);
        std::map<qint64, std::vector<StoredRow>> byOrder;
        for (const StoredRow& r : rows) byOrder[r.order].push_back(r);

        const QDate lastOrderDay = std::min(today, kYearEnd);
        QDate previousDate;
        int cancelled = 0;
        const RecordSet headers = db.query(QStringLiteral(
            "SELECT ID, EntryDate, Total_Rent_Demand, Total_Rent_Discount, Total_Rent_Received,"
            " Total_Rent_Balance, Total_Earnings, PayMode, CustomerName, MobileNo_1, RefNo,"
            " CreatedUserID FROM Dress_Order ORDER BY ID"));
        QCOMPARE(headers.recordCount(), made.orders);
        for (int h = 0; h < headers.recordCount(); ++h) {
            const qint64 id = headers.value(h, 0).toLongLong();
            const QString where = QStringLiteral("order %1").arg(id);
            const QDate orderDate = dateOf(headers.value(h, 1));
            QVERIFY2(orderDate >= kYearStart && orderDate <= lastOrderDay, qPrintable(where));
            // Numbered as they came in.
            QVERIFY2(!previousDate.isValid() || orderDate >= previousDate, qPrintable(where));
            previousDate = orderDate;
            QVERIFY2(
                QStringList({QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")})
                    .contains(headers.value(h, 7).toString()),
                qPrintable(where));
            QVERIFY2(!headers.value(h, 8).toString().trimmed().isEmpty(), qPrintable(where));
            QCOMPARE(headers.value(h, 9).toString().size(), 10);
            QCOMPARE(headers.value(h, 10).toString(), QString::number(id));
            QCOMPARE(headers.value(h, 11).toLongLong(), qint64(1));

            const std::vector<StoredRow>& lines = byOrder[id];
            QVERIFY2(lines.size() >= 1 && lines.size() <= 4, qPrintable(where));
            qint64 rent = 0, discount = 0, received = 0, balance = 0, earned = 0;
            QSet<qint64> seen;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const StoredRow& r = lines[i];
                QCOMPARE(r.slNo, qint64(i + 1));
                QVERIFY2(!seen.contains(r.item), qPrintable(where));
                seen.insert(r.item);
                QCOMPARE(r.orderDate, orderDate);
                QVERIFY2(r.booking.isValid() && r.back.isValid(), qPrintable(where));
                QVERIFY2(orderDate.daysTo(r.booking) >= 0, qPrintable(where));
                QVERIFY2(orderDate.daysTo(r.booking) <= 60, qPrintable(where));
                QVERIFY2(r.booking.daysTo(r.back) >= 0, qPrintable(where));
                QVERIFY2(r.booking.daysTo(r.back) <= 7, qPrintable(where));
                QVERIFY2(r.discount >= 0 && r.received >= 0, qPrintable(where));
                QCOMPARE(r.balance, r.rent - r.discount - r.received);
                QVERIFY2(r.balance >= 0, qPrintable(where));
                QCOMPARE(r.earnings, r.earned());
                QCOMPARE(r.balanceCollected, r.rent - r.discount - r.received);
                rent += r.rent;
                discount += r.discount;
                received += r.received;
                balance += r.balance;
                earned += r.earned();
                if (r.cancelled) ++cancelled;
            }
            // Cancelled rows count in the totals too.
            QCOMPARE(headers.value(h, 2).toLongLong(), rent);
            QCOMPARE(headers.value(h, 3).toLongLong(), discount);
            QCOMPARE(headers.value(h, 4).toLongLong(), received);
            QCOMPARE(headers.value(h, 5).toLongLong(), balance);
            QCOMPARE(headers.value(h, 6).toLongLong(), earned);
        }
        QCOMPARE(int(byOrder.size()), made.orders);
        QCOMPARE(cancelled, made.cancelledRows);
    }

    void theCatalogueTakesFreeCodesOfBothKinds() {
        TestShop shop;
        Context& ctx = adminContext(shop);
        for (const auto& [mode, code] : {std::pair{QStringLiteral("Dress"), 1},
                                         std::pair{QStringLiteral("Jewellery"), 5001}}) {
            ItemService service(ctx, mode);
            ItemEntry e = service.newEntry();
            e.code = code;
            e.name = QStringLiteral("Kept as it is");
            QVERIFY(!service.ValidateEntry(e));
            QVERIFY(service.SaveFields(e, true));
        }
        const GeneratorOutcome made = generate(shop, options(10, 0, 5));
        QCOMPARE(made.result, GeneratorOutcome::Result::Done);
        QCOMPARE(made.items, 10);

        const Database& db = ctx.yearDb();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Name = 'Kept as it "
                                          "is' AND Code IN (1, 5001)")),
                 qint64(2));
        const RecordSet rs = db.query(QStringLiteral(
            "SELECT Type, Code, Name, Rent_Amount, Deposit_Amount, Color, Size FROM Master"
            " WHERE Name <> 'Kept as it is' ORDER BY Type, Code"));
        QCOMPARE(rs.recordCount(), 10);
        QStringList codes;
        for (int r = 0; r < rs.recordCount(); ++r) {
            codes << rs.value(r, 0).toString() + QLatin1Char(' ') + rs.value(r, 1).toString();
            QVERIFY(!rs.value(r, 2).toString().isEmpty());
            QVERIFY(rs.value(r, 3).toLongLong() > 0);
            QVERIFY(rs.value(r, 4).toLongLong() >= rs.value(r, 3).toLongLong());
            QVERIFY(!rs.value(r, 5).toString().isEmpty());
            QVERIFY(!rs.value(r, 6).toString().isEmpty());
        }
        // Half of each kind, as the two code ranges are nearly equal.
        QCOMPARE(codes,
                 QStringList({QStringLiteral("Dress 2"), QStringLiteral("Dress 3"),
                              QStringLiteral("Dress 4"), QStringLiteral("Dress 5"),
                              QStringLiteral("Dress 6"), QStringLiteral("Jewellery 5002"),
                              QStringLiteral("Jewellery 5003"), QStringLiteral("Jewellery 5004"),
                              QStringLiteral("Jewellery 5005"), QStringLiteral("Jewellery 5006")}));
    }

    void aYearWithOrdersIsRefusedUnlessAddingToThem() {
        TestShop shop;
        QCOMPARE(generate(shop, options(20, 30, 1)).result, GeneratorOutcome::Result::Done);
        const Database& db = shop.context().yearDb();
        const QStringList before = dump(db);

        const GeneratorOutcome refused = generate(shop, options(20, 30, 2));
        QCOMPARE(refused.result, GeneratorOutcome::Result::Refused);
        QVERIFY(refused.message.contains(QStringLiteral("already has")));
        QVERIFY(refused.earlierOrders >= 25);
        QCOMPARE(refused.items, 0);
        compareDumps(dump(db), before);

        GeneratorOptions adding = options(0, 30, 2);
        adding.addToExistingOrders = true;
        const GeneratorOutcome added = generate(shop, adding);
        QVERIFY2(added.result == GeneratorOutcome::Result::Done, qPrintable(added.message));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Order")),
                 refused.earlierOrders + added.orders);
        // The new orders keep clear of the days the stored ones hold.
        noItemIsPromisedTwice(db);
        QVERIFY(shop.errors().shown.isEmpty());
    }

    void refusalsComeBeforeAnythingIsWritten_data() {
        QTest::addColumn<GeneratorOptions>("given");
        QTest::addColumn<QString>("why");
        QTest::newRow("the year has not begun")
            << options(10, 10, 1, QDate(2024, 3, 31)) << QStringLiteral("has not begun");
        QTest::newRow("nothing to rent") << options(0, 10, 1) << QStringLiteral("no active item");
    }

    void refusalsComeBeforeAnythingIsWritten() {
        QFETCH(GeneratorOptions, given);
        QFETCH(QString, why);
        TestShop shop;
        const QStringList before = dump(shop.context().yearDb());
        const GeneratorOutcome outcome = generate(shop, given);
        QCOMPARE(outcome.result, GeneratorOutcome::Result::Refused);
        QVERIFY2(outcome.message.contains(why), qPrintable(outcome.message));
        compareDumps(dump(shop.context().yearDb()), before);
    }

    // A save that fails undoes the whole batch it is in; the batches before
    // it stay.
    void aFailedSaveUndoesItsWholeBatch_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("orders");
        QTest::newRow("an order")
            << QStringLiteral(
                   "CREATE TRIGGER fail AFTER INSERT ON Dress_Order WHEN NEW.ID = 7"
                   " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")
            << 20 << 5;
        QTest::newRow("an item")
            << QStringLiteral(
                   "CREATE TRIGGER fail AFTER INSERT ON Master WHEN NEW.Code = 8"
                   " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")
            << 5 << 0;
    }

    void aFailedSaveUndoesItsWholeBatch() {
        QFETCH(QString, trigger);
        QFETCH(int, items);
        QFETCH(int, orders);
        TestShop shop;
        Database& db = adminContext(shop).yearDb();
        db.exec(trigger);
        GeneratorOptions o = options(20, 12, 3);
        o.batchSize = 5;
        const GeneratorOutcome outcome = generate(shop, o);
        QCOMPARE(outcome.result, GeneratorOutcome::Result::Failed);
        QVERIFY2(outcome.message.contains(QStringLiteral("disk trouble")),
                 qPrintable(outcome.message));
        QCOMPARE(shop.errors().shown.size(), 1);
        QCOMPARE(outcome.items, items);
        QCOMPARE(outcome.orders + outcome.ordersWithoutItem, orders);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Master")), qint64(items));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Order")),
                 qint64(outcome.orders));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details")),
                 qint64(outcome.rows));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE ParentID "
                                          "NOT IN (SELECT ID FROM Dress_Order)")),
                 qint64(0));
        QVERIFY(!db.inTransaction());
    }

    void progressIsToldForEveryCommittedBatch() {
        TestShop shop;
        GeneratorOptions o = options(12, 11, 9);
        o.batchSize = 5;
        ShopGenerator generator(adminContext(shop), o);
        QStringList told;
        generator.onProgress = [&](const GeneratorProgress& p) {
            told << QStringLiteral("%1 %2/%3").arg(p.step).arg(p.done).arg(p.total);
        };
        const GeneratorOutcome made = generator.run();
        QCOMPARE(made.result, GeneratorOutcome::Result::Done);
        QCOMPARE(told.mid(0, 6),
                 QStringList({QStringLiteral("items 5/12"), QStringLiteral("items 10/12"),
                              QStringLiteral("items 12/12"), QStringLiteral("orders 5/11"),
                              QStringLiteral("orders 10/11"), QStringLiteral("orders 11/11")}));
        // Then the hand-overs and returns, each Booking, Return, edit or delete one step.
        const QStringList movements = told.mid(6);
        QVERIFY(!movements.isEmpty());
        const QString last = movements.last();
        const int total = last.mid(last.lastIndexOf(QLatin1Char('/')) + 1).toInt();
        QVERIFY(total >= made.bookings + made.returns);
        QStringList expected;
        for (int done = 5; done < total + 5; done += 5)
            expected << QStringLiteral("bookings and returns %1/%2")
                            .arg(std::min(done, total))
                            .arg(total);
        QCOMPARE(movements, expected);
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
