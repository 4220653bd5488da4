// Which items get labels: by type, by codes, by the day they were added.
#include "maintenance/general_settings.h"
#include "masters/item_labels.h"
#include "masters/item_service.h"
#include "store/database.h"

#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

using Codes = QList<qint64>;

}  // namespace

// Each test runs against a new TestShop made in init and dropped in cleanup, so rows added by
// addCatalogue in one test never reach the next one.
class TestItemLabels : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    // Valid only between init and cleanup, while m_shop holds a shop.
    Context& ctx() { return m_shop->context(); }

    // Dresses 1, 2, 7 and 40 (40 no longer active), jewellery 5001 and 5003;
    // 7 and 5003 added in June, 2 on the first of June, 1 in May, 5001 on an
    // unknown day.
    void addCatalogue() {
        // The insert names every column the label choices filter on: profile, type, code, active
        // flag and the day the item was added.
        const QString sql = QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, IsActive, "
            "CreatedDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // An invalid QVariant, bound for item 5001 so it has no added day; none of the "added
        // since" rows lists 5001.
        const QVariant none;
        // Turns ISO text such as "2024-06-14" into a date value for the CreatedDate column.
        const auto day = [](const char* iso) {
            return QVariant(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate));
        };
        Database& db = ctx().yearDb();
        // Values follow the column list in order: profile, ID, type, code, name, rent, active
        // flag, added day.
        db.exec(sql, {1, 1, QStringLiteral("Dress"), 1, QStringLiteral("Red Lehenga"), 2500, 1,
                      day("2024-05-20")});
        db.exec(sql, {1, 2, QStringLiteral("Dress"), 2, QStringLiteral("Blue Gown"), 1500, 1,
                      day("2024-06-01")});
        db.exec(sql, {1, 3, QStringLiteral("Dress"), 7, QStringLiteral("Sherwani"), 1800, 1,
                      day("2024-06-14")});
        // Code 40 has IsActive 0 even though it was added in June, so no choice lists it, not even
        // the one that names 40 alone.
        db.exec(sql, {1, 4, QStringLiteral("Dress"), 40, QStringLiteral("Old Saree"), 500, 0,
                      day("2024-06-14")});
        db.exec(sql, {1, 5, QStringLiteral("Jewellery"), 5001, QStringLiteral("Kundan Set"), 800, 1,
                      none});
        db.exec(sql, {1, 6, QStringLiteral("Jewellery"), 5003, QStringLiteral("Jhumka"), 300, 1,
                      day("2024-06-30")});
        // Another profile's item never shows.
        db.exec(sql, {2, 7, QStringLiteral("Dress"), 3, QStringLiteral("Not ours"), 100, 1,
                      day("2024-06-14")});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() { m_shop = std::make_unique<TestShop>(); }
    void cleanup() {
        // Any error the shop showed during the test fails it, and the messages are listed one per
        // line.
        QVERIFY2(m_shop->errors().shown.isEmpty(),
                 qPrintable(m_shop->errors().shown.join(QLatin1Char('\n'))));
        m_shop.reset();
    }

    // An empty type, codes 0 to 0 and an empty since text each put no limit on their part, as the
    // "every active item" row shows.
    void eachWayOfChoosing_data() {
        QTest::addColumn<LabelChoice>("choice");
        QTest::addColumn<Codes>("codes");
        // Builds a LabelChoice from the type, first code, last code and added-since day; an empty
        // since text gives an invalid QDate.
        const auto choice = [](const QString& type, qint64 from, qint64 to, const char* since) {
            return LabelChoice{type, from, to,
                               QDate::fromString(QString::fromLatin1(since), Qt::ISODate)};
        };
        const QString dress = QStringLiteral("Dress");
        const QString jewellery = QStringLiteral("Jewellery");
        // The expected codes run in ascending order: 1, 2, 7, 5001, 5003. The inactive 40 and
        // profile 2's code 3 are left out.
        QTest::newRow("every active item") << choice({}, 0, 0, "") << Codes{1, 2, 7, 5001, 5003};
        QTest::newRow("dresses") << choice(dress, 0, 0, "") << Codes{1, 2, 7};
        QTest::newRow("jewellery") << choice(jewellery, 0, 0, "") << Codes{5001, 5003};
        QTest::newRow("one code") << choice({}, 7, 7, "") << Codes{7};
        QTest::newRow("one inactive code") << choice({}, 40, 40, "") << Codes{};
        // Both ends count: 2, 7 and 5001 fall inside 2-5001, 1 is below, 5003 is above, and 40 is
        // inactive.
        QTest::newRow("a range, ends included") << choice({}, 2, 5001, "") << Codes{2, 7, 5001};
        // Jewellery codes in the catalogue start at 5001, so the range 1-40 holds no jewellery.
        QTest::newRow("a range of the other type") << choice(jewellery, 1, 40, "") << Codes{};
        // Code 2 was added on 2024-06-01 itself and is kept; 1 (added in May) and 5001 (no day)
        // are not.
        QTest::newRow("added since, the day included")
            << choice({}, 0, 0, "2024-06-01") << Codes{2, 7, 5003};
        // From 2024-06-02 only dress 7 (added June 14) qualifies; 2, added on June 1, falls
        // before.
        QTest::newRow("dresses added since") << choice(dress, 0, 0, "2024-06-02") << Codes{7};
        QTest::newRow("nothing added since") << choice({}, 0, 0, "2024-07-01") << Codes{};
    }
    // A null optional stops the test at QVERIFY, before any codes are compared.
    void eachWayOfChoosing() {
        QFETCH(LabelChoice, choice);
        QFETCH(Codes, codes);
        addCatalogue();
        const std::optional<QVector<LabelItem>> items = loadLabelItems(ctx(), choice);
        QVERIFY(items);
        Codes got;
        for (const LabelItem& item : *items) got << item.code;
        QCOMPARE(got, codes);
        // For the single-code row the whole item is also compared: code, name, type and rent as
        // stored.
        if (codes == Codes{7}) {
            QCOMPARE(items->first(),
                     (LabelItem{7, QStringLiteral("Sherwani"), QStringLiteral("Dress"), 1800}));
        }
    }

    // Accepted text is one code, or FROM-TO with optional blanks around it; for refused text,
    // first and last are expected to come out 0.
    void codeRangesAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::newRow("one code") << QStringLiteral("5001") << true << qint64(5001) << qint64(5001);
        QTest::newRow("a range") << QStringLiteral("1-250") << true << qint64(1) << qint64(250);
        QTest::newRow("blanks around")
            << QStringLiteral(" 2 - 8 ") << true << qint64(2) << qint64(8);
        // 8-2 is backwards, 0-5 starts below 1, and 9000-10000 ends past the last code; each one
        // is refused.
        QTest::newRow("backwards") << QStringLiteral("8-2") << false << qint64(0) << qint64(0);
        QTest::newRow("zero") << QStringLiteral("0-5") << false << qint64(0) << qint64(0);
        QTest::newRow("beyond the last code")
            << QStringLiteral("9000-10000") << false << qint64(0) << qint64(0);
        QTest::newRow("open end") << QStringLiteral("5-") << false << qint64(0) << qint64(0);
        QTest::newRow("letters") << QStringLiteral("A1-A9") << false << qint64(0) << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0) << qint64(0);
    }
    void codeRangesAsTyped() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        qint64 first = 0;
        qint64 last = 0;
        QCOMPARE(parseCodeRange(text, &first, &last), ok);
        QCOMPARE(first, from);
        QCOMPARE(last, to);
    }

    // Blanks are trimmed and case is ignored; a type that is neither Dress nor Jewellery gives an
    // empty string.
    void itemTypesInAnyCase() {
        QCOMPARE(labelItemType(QStringLiteral(" dress")), QStringLiteral("Dress"));
        QCOMPARE(labelItemType(QStringLiteral("JEWELLERY")), QStringLiteral("Jewellery"));
        QCOMPARE(labelItemType(QStringLiteral("Others")), QString());
    }

    // An item saved for the first time, typed or imported, is added today;
    // saving it again later keeps that day.
    void aNewItemIsAddedToday() {
        // The settings, the user and administrator rights come first, because the second save
        // below changes an item that is already saved.
        Set_General_Settings(ctx());
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        ItemService service(ctx(), QStringLiteral("Dress"));
        ItemEntry entry = service.newEntry();
        entry.code = 12;
        entry.name = QStringLiteral("Velvet Gown");
        entry.rentAmount = 900;
        entry.isActive = true;
        // Saving as new (true) stamps CreatedDate with the shop clock's day, TestShop::kToday.
        QVERIFY(service.SaveFields(entry, true).isSaved());
        const auto addedOn = [&] {
            return ctx()
                .yearDb()
                .scalar(QStringLiteral("SELECT CreatedDate FROM Master WHERE "
                                       "Code = 12"))
                .toString();
        };
        QCOMPARE(addedOn(), TestShop::kToday.toString(Qt::ISODate));

        // The clock moves three days on and the item is saved as changed (false); CreatedDate must
        // still hold the first day.
        ctx().clock.set(TestShop::kToday.addDays(3));
        entry.name = QStringLiteral("Velvet Gown, long");
        QVERIFY(service.SaveFields(entry, false).isSaved());
        QCOMPARE(addedOn(), TestShop::kToday.toString(Qt::ISODate));

        // A default LabelChoice limits only by the added day: from kToday the one item shows, and
        // from the next day none does.
        LabelChoice since;
        since.addedSince = TestShop::kToday;
        QCOMPARE(loadLabelItems(ctx(), since)->size(), 1);
        since.addedSince = TestShop::kToday.addDays(1);
        QCOMPARE(loadLabelItems(ctx(), since)->size(), 0);
    }
};

QTEST_MAIN(TestItemLabels)
#include "tst_item_labels.moc"
