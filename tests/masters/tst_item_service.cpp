/*
 * Tests ItemService, the rules and storage behind the Dress and Jewellery item windows: the type
 * taken from the mode, code ranges and uniqueness, field bounds and trimming, what a save writes
 * or leaves alone, refusals that write nothing, photo files named after each row, listing and
 * search, and deletes. Each test gets a new TestShop with general settings and user 1 as an
 * administrator, plus two picture files to choose from. The service helper sets the shop clock to
 * kToday before it builds a service, so every save is stamped with that day. Rows are inserted
 * directly to stand for older data or for other profiles.
 */
#include "maintenance/general_settings.h"
#include "masters/item_service.h"

#include "support/refused_rows.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Makes the parent folders first, so it can write into Photos or Misc before they exist. A failed
// open fails the test, but QVERIFY returns only from this helper and the caller goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Hidden files are listed too, and the names are sorted, so any leftover file shows up in the
// comparisons.
QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The day the service helper sets on the shop clock; stampedToday gives the same day as stored
// text.
const QDate kToday(2024, 6, 15);

// An item is stamped with the day of its save; the server's time stamp
// column holds that day at midnight.
QString stampedToday() {
    return TestShop::onServer() ? QStringLiteral("2024-06-15 00:00:00")
                                : QStringLiteral("2024-06-15");
}

}  // namespace

class TestItemService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // Holds red.jpg and green.png, written in init; photo slots choose these files, which sit
    // outside the shop's Photos folder.
    QTemporaryDir m_picks;

    Context& ctx() { return m_shop->context(); }
    Database& year() { return ctx().yearDb(); }
    QStringList& errors() { return m_shop->errors().shown; }
    // Saved pictures are named ID_slot plus the chosen file's extension, such as 41_2.jpg for the
    // second photo of item 41.
    QString photos() const { return m_shop->folder() + QStringLiteral("/Photos"); }
    QString picked(const QString& name) const { return m_picks.filePath(name); }

    // The clock is set before each service is built, so saves made through it are stamped
    // 2024-06-15.
    ItemService service(const QString& mode) {
        ctx().clock.set(kToday);
        return ItemService(ctx(), mode);
    }

    // Saves a new item through the checks, as the window does.
    qint64 addItem(ItemService& s, qint64 code, const QString& name) {
        ItemEntry e = s.newEntry();
        e.code = code;
        e.name = name;
        const CheckResult check = s.ValidateEntry(e);
        // A CheckResult that holds a value is a refusal; its message is reported at this file and
        // line, and 0 is returned.
        if (check) {
            QTest::qFail(qPrintable(check->message), __FILE__, __LINE__);
            return 0;
        }
        // Returns the ID that SaveFields wrote into the entry; a failed save gives 0, which
        // callers check with > 0.
        if (!s.SaveFields(e, true)) return 0;
        return e.id;
    }
    // Writes only the key columns and skips the service's checks, standing for older data, other
    // profiles' rows, or codes the service would refuse, such as jewellery 14.
    void insertRow(qint64 profile, qint64 id, const QString& type, qint64 code,
                   const QString& name) {
        year().exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {profile, id, type, code, name});
    }
    qint64 masterRows() {
        return year().scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toLongLong();
    }
    // Looks up by ID alone, across every profile and type.
    RecordSet row(qint64 id) {
        return year().query(QStringLiteral("SELECT * FROM Master WHERE ID = ?"), {id});
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    void init() {
        m_shop = std::make_unique<TestShop>();
        Set_General_Settings(ctx());
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        writeFile(picked(QStringLiteral("red.jpg")), "red picture");
        writeFile(picked(QStringLiteral("green.png")), "green picture");
    }
    void cleanup() {
        // Any shown error fails the test; tests that expect an error clear the list themselves.
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
        m_shop.reset();
    }

    // Only Jewellery, in any case, gives Jewellery; any other mode, Gown included, gives Dress.
    // The questions repeat the mode as given, so JEWELLERY stays upper case in them.
    void theModeGivesTheType_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("type");
        QTest::newRow("Dress") << QStringLiteral("Dress") << QStringLiteral("Dress");
        QTest::newRow("Jewellery") << QStringLiteral("Jewellery") << QStringLiteral("Jewellery");
        QTest::newRow("jewellery, any case")
            << QStringLiteral("JEWELLERY") << QStringLiteral("Jewellery");
        QTest::newRow("anything else") << QStringLiteral("Gown") << QStringLiteral("Dress");
    }
    void theModeGivesTheType() {
        QFETCH(QString, mode);
        QFETCH(QString, type);
        ItemService s = service(mode);
        QCOMPARE(s.itemType(), type);
        QCOMPARE(s.saveQuestion(), QStringLiteral("Save ") + mode + QStringLiteral(" Details?"));
        QCOMPARE(s.deleteQuestion(),
                 QStringLiteral("Delete ") + mode + QStringLiteral(" Details?"));
    }

    // Dress codes run from 1 to 5000 and jewellery codes from 5001 to 9999. Jewellery 0 gets
    // "Invalid", not the start-from message, so 0, negatives and 10000 are caught before the
    // type's range is checked.
    void codeRules_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("Dress 5000") << QStringLiteral("Dress") << qint64(5000) << QString();
        QTest::newRow("Dress 1") << QStringLiteral("Dress") << qint64(1) << QString();
        QTest::newRow("Dress 5001") << QStringLiteral("Dress") << qint64(5001)
                                    << QStringLiteral("Dress Code should be Within 5001.");
        QTest::newRow("Dress 9999") << QStringLiteral("Dress") << qint64(9999)
                                    << QStringLiteral("Dress Code should be Within 5001.");
        QTest::newRow("Jewellery 5001") << QStringLiteral("Jewellery") << qint64(5001) << QString();
        QTest::newRow("Jewellery 9999") << QStringLiteral("Jewellery") << qint64(9999) << QString();
        QTest::newRow("Jewellery 5000") << QStringLiteral("Jewellery") << qint64(5000)
                                        << QStringLiteral("Jewellery Code should Start from 5001.");
        QTest::newRow("Dress 0 or empty")
            << QStringLiteral("Dress") << qint64(0) << QStringLiteral("Invalid Dress Code.");
        QTest::newRow("Jewellery 0") << QStringLiteral("Jewellery") << qint64(0)
                                     << QStringLiteral("Invalid Jewellery Code.");
        QTest::newRow("negative") << QStringLiteral("Dress") << qint64(-4)
                                  << QStringLiteral("Invalid Dress Code.");
        QTest::newRow("past the last code") << QStringLiteral("Jewellery") << qint64(10000)
                                            << QStringLiteral("Invalid Jewellery Code.");
    }
    void codeRules() {
        QFETCH(QString, mode);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        ItemService s = service(mode);
        ItemEntry e = s.newEntry();
        e.code = code;
        const CheckResult check = s.ValidateEntry(e);
        // An accepted code is also saved as new and read back from its row.
        if (message.isEmpty()) {
            QVERIFY2(!check, check ? qPrintable(check->message) : "");
            QVERIFY(s.SaveFields(e, true));
            QCOMPARE(row(e.id).value(0, QStringLiteral("Code")).toLongLong(), code);
        } else {
            QVERIFY(check);
            QCOMPARE(check->message, message);
            // Every code refusal names txtCode as the box to put right.
            QCOMPARE(check->field, QStringLiteral("txtCode"));
        }
    }

    // What the window's boxes keep in bounds is checked too, for entries
    // that come from a file; each limit itself passes.
    void boundsOfTheBoxes_data() {
        // Each row gives one past the limit; the test also checks the limit itself, which must
        // pass.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("over");  // a length or amount just past the limit
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << QStringLiteral("txtName") << 99
                              << QStringLiteral("Name is longer than 98 characters.");
        QTest::newRow("colour") << QStringLiteral("txtColor") << 49
                                << QStringLiteral("Color is longer than 48 characters.");
        QTest::newRow("size") << QStringLiteral("txtSize") << 49
                              << QStringLiteral("Size is longer than 48 characters.");
        QTest::newRow("remarks") << QStringLiteral("txtRemarks") << 251
                                 << QStringLiteral("Remarks is longer than 250 characters.");
        QTest::newRow("rent") << QStringLiteral("txtRent_Amount") << 100000
                              << QStringLiteral("Rent should be a whole amount from 0 to 99999.");
        QTest::newRow("deposit, negative")
            << QStringLiteral("txtDeposit_Amount") << -1
            << QStringLiteral("Deposit should be a whole amount from 0 to 99999.");
    }
    void boundsOfTheBoxes() {
        QFETCH(QString, field);
        QFETCH(int, over);
        QFETCH(QString, message);
        ItemService s = service(QStringLiteral("Dress"));
        auto entryWith = [&](int value) {
            ItemEntry e = s.newEntry();
            e.code = 7;
            // Text fields get that many x's; qMax keeps the length from going negative in the
            // deposit row, where the text is not used.
            const QString text(qMax(value, 0), u'x');
            if (field == QLatin1String("txtName")) e.name = text;
            if (field == QLatin1String("txtColor")) e.color = text;
            if (field == QLatin1String("txtSize")) e.size = text;
            if (field == QLatin1String("txtRemarks")) e.remarks = text;
            if (field == QLatin1String("txtRent_Amount")) e.rentAmount = value;
            if (field == QLatin1String("txtDeposit_Amount")) e.depositAmount = value;
            return e;
        };
        ItemEntry past = entryWith(over);
        const CheckResult check = s.ValidateEntry(past);
        QVERIFY(check);
        QCOMPARE(check->message, message);
        QCOMPARE(check->field, field);
        // over - 1 is the limit itself, 98 characters for a name and 99999 for rent; for the
        // deposit row, with -1, the bound checked is 0.
        ItemEntry at = entryWith(over < 0 ? 0 : over - 1);
        QVERIFY(!s.ValidateEntry(at));
    }

    void codesAreUniqueWithinTheirType() {
        ItemService dresses = service(QStringLiteral("Dress"));
        const qint64 saree = addItem(dresses, 12, QStringLiteral("Saree"));
        const qint64 gown = addItem(dresses, 13, QStringLiteral("Gown"));

        ItemEntry again = dresses.newEntry();
        again.code = 12;
        const CheckResult duplicate = dresses.ValidateEntry(again);
        QVERIFY(duplicate);
        QCOMPARE(duplicate->message, QStringLiteral("Dress Code already used."));
        QCOMPARE(duplicate->field, QStringLiteral("txtCode"));

        // Its own unchanged code is no clash; another item's code is.
        ItemEntry edited = *dresses.FillFields(saree);
        edited.name = QStringLiteral("Silk Saree");
        QVERIFY(!dresses.ValidateEntry(edited));
        // With the gown's ID the entry is another item carrying the saree's code 12, so the code
        // clashes.
        edited.id = gown;
        QVERIFY(dresses.ValidateEntry(edited));

        // Older data may hold a jewellery piece under a dress code: types do not clash,
        // and neither do other profiles' rows.
        insertRow(1, 50, QStringLiteral("Jewellery"), 14, QStringLiteral("Old nath"));
        insertRow(2, 51, QStringLiteral("Dress"), 15, QStringLiteral("Other profile's"));
        QVERIFY(addItem(dresses, 14, QStringLiteral("Lehenga")) > 0);
        QVERIFY(addItem(dresses, 15, QStringLiteral("Kurti")) > 0);
        // Code 14 is now held twice: once as profile 1's jewellery and once as the new dress.
        QCOMPARE(year()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE Code = 14"))
                     .toLongLong(),
                 2);
    }

    void theChecksTrimWhatWasTyped() {
        ItemService s = service(QStringLiteral("Dress"));
        ItemEntry e = s.newEntry();
        e.code = 0;  // fails, but the trims are written back first
        e.name = QStringLiteral("  Red Saree \t");
        e.color = QStringLiteral(" Red ");
        e.size = QStringLiteral(" XL");
        // Remarks lose only the trailing blanks and line breaks; the leading blanks and the inner
        // \r\n stay, as the expected text shows.
        e.remarks = QStringLiteral("  line one\r\nline two\r\n\r\n");
        QVERIFY(s.ValidateEntry(e));
        QCOMPARE(e.name, QStringLiteral("Red Saree"));
        QCOMPARE(e.color, QStringLiteral("Red"));
        QCOMPARE(e.size, QStringLiteral("XL"));
        QCOMPARE(e.remarks, QStringLiteral("  line one\r\nline two"));
    }

    void aNewItemIsWrittenWhole() {
        // Profile 2's row, with ID 40, is the only row in the table before the save.
        insertRow(2, 40, QStringLiteral("Dress"), 1, QStringLiteral("Other profile's"));
        ctx().CurrentUserID = 3;
        ctx().CurrentUserIsAdmin = false;  // anyone may add
        ItemService s = service(QStringLiteral("Jewellery"));
        ItemEntry e = s.newEntry();
        e.code = 5005;
        // Apostrophes, double quotes and % in the name must be stored exactly as typed.
        e.name = QStringLiteral("D'Souza's 50% \"Nath\"");
        e.rentAmount = 1500;
        e.depositAmount = 99999;
        e.color = QStringLiteral("Gold");
        e.remarks = QStringLiteral("Handle with care\r\n");
        // Only the second slot gets a file, so IsPhoto_1 stays 0, IsPhoto_2 becomes 1, and the
        // copy is named 41_2.jpg, keeping the .jpg extension.
        e.photo2.choose(picked(QStringLiteral("red.jpg")));
        QVERIFY(!s.ValidateEntry(e));
        QVERIFY(s.SaveFields(e, true));
        QCOMPARE(e.id, 41);  // after the greatest ID of any profile

        const RecordSet rs = row(41);
        QCOMPARE(rs.recordCount(), 1);
        auto v = [&](const char* name) { return rs.value(0, QLatin1String(name)); };
        // The row is stored under profile 1, while the creating user is 3.
        QCOMPARE(v("YourProfileID").toLongLong(), 1);
        QCOMPARE(v("Type").toString(), QStringLiteral("Jewellery"));
        QCOMPARE(v("Code").toLongLong(), 5005);
        QCOMPARE(v("Name").toString(), QStringLiteral("D'Souza's 50% \"Nath\""));
        QCOMPARE(v("Rent_Amount").toLongLong(), 1500);
        QCOMPARE(v("Deposit_Amount").toLongLong(), 99999);
        QCOMPARE(v("Color").toString(), QStringLiteral("Gold"));
        QCOMPARE(v("Size"), QVariant(QString()));  // empty text, not Null
        QCOMPARE(v("IsPhoto_1").toLongLong(), 0);
        QCOMPARE(v("IsPhoto_2").toLongLong(), 1);
        QCOMPARE(v("IsActive").toLongLong(), 1);
        QCOMPARE(v("Remarks").toString(), QStringLiteral("Handle with care"));
        // On a new row, the creating user and the modifying user are both the current user 3.
        QCOMPARE(v("CreatedUserID").toLongLong(), 3);
        QCOMPARE(v("ModUserID").toLongLong(), 3);
        QCOMPARE(v("ModDate").toString(), stampedToday());
        // Status is left Null on a new row.
        QVERIFY(!v("Status").isValid());
        QCOMPARE(filesIn(photos()), QStringList{QStringLiteral("41_2.jpg")});
    }

    void aChangedItemKeepsWhatSaveDoesNotOwn() {
        // The row carries Status, a creating user, ModDate and BookingID set beforehand; after the
        // save Status, creator and BookingID must be unchanged, while ModUserID becomes 4 and
        // ModDate today.
        year().exec(QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status, IsActive, "
            "CreatedUserID, ModUserID, ModDate, BookingID) "
            "VALUES (1, 5, 'Dress', 12, 'Saree', 'Booked', 0, 2, 2, '2024-04-01', 9)"));
        ctx().CurrentUserID = 4;
        ItemService s = service(QStringLiteral("Dress"));
        ItemEntry e = *s.FillFields(5);
        QCOMPARE(e.status, QStringLiteral("Booked"));
        QVERIFY(!e.isActive);
        e.code = 20;
        e.name = QStringLiteral("O'Neil's Saree");
        e.rentAmount = 700;
        e.status = QStringLiteral("Available");  // shown only
        QVERIFY(!s.ValidateEntry(e));
        QVERIFY(s.SaveFields(e, false));

        const RecordSet rs = row(5);
        auto v = [&](const char* name) { return rs.value(0, QLatin1String(name)); };
        QCOMPARE(v("Code").toLongLong(), 20);
        QCOMPARE(v("Name").toString(), QStringLiteral("O'Neil's Saree"));
        QCOMPARE(v("Rent_Amount").toLongLong(), 700);
        QCOMPARE(v("IsActive").toLongLong(), 0);
        QCOMPARE(v("Status").toString(), QStringLiteral("Booked"));
        QCOMPARE(v("Type").toString(), QStringLiteral("Dress"));
        QCOMPARE(v("YourProfileID").toLongLong(), 1);
        QCOMPARE(v("CreatedUserID").toLongLong(), 2);
        QCOMPARE(v("BookingID").toLongLong(), 9);
        QCOMPARE(v("ModUserID").toLongLong(), 4);
        QCOMPARE(v("ModDate").toString(), stampedToday());
    }

    void aFailedSaveWritesNothing_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("refusal");
        // Both are found again under the write lock and refused with a message.
        QTest::newRow("new item, code taken behind the checks' back")
            << true << QStringLiteral("Dress Code already used.");
        QTest::newRow("changed item that is gone")
            << false
            << QStringLiteral(
                   "Dress Code 30 has been deleted meanwhile by another window or "
                   "program.");
    }
    void aFailedSaveWritesNothing() {
        QFETCH(bool, isNew);
        ItemService s = service(QStringLiteral("Dress"));
        const qint64 saree = addItem(s, 12, QStringLiteral("Saree"));
        const qint64 before = masterRows();

        ItemEntry e = s.newEntry();
        e.code = 12;  // the unique key refuses it
        e.name = QStringLiteral("Typed name");
        e.photo1.choose(picked(QStringLiteral("red.jpg")));
        // In the changed case, ID 77 names no row and code 30 is free, so the refusal can only
        // come from the row being gone.
        if (!isNew) {
            e.id = 77;  // no such row
            e.code = 30;
        }
        const SaveResult saved = s.SaveFields(e, isNew);
        QVERIFY(saved.isRefused());
        QFETCH(QString, refusal);
        QCOMPARE(saved.refusal.message, refusal);
        QCOMPARE(e.id, isNew ? 0 : 77);  // no number taken for a retry
        QCOMPARE(e.name, QStringLiteral("Typed name"));
        // The chosen photo and the typed name survive the refusal, and no photo file reaches
        // Photos.
        QCOMPARE(e.photo1.chosenFile, picked(QStringLiteral("red.jpg")));
        QCOMPARE(masterRows(), before);
        QCOMPARE(row(saree).value(0, QStringLiteral("Name")).toString(), QStringLiteral("Saree"));
        QVERIFY(filesIn(photos()).isEmpty());
    }

    void onlyAdministratorsChangeOrDeleteSavedItems() {
        ItemService s = service(QStringLiteral("Dress"));
        const qint64 id = addItem(s, 12, QStringLiteral("Saree"));
        // canEdit follows CurrentUserIsAdmin: true for user 1 as set in init, and false once the
        // flag is cleared.
        QVERIFY(ItemService::canEdit(ctx()));
        ctx().CurrentUserIsAdmin = false;
        QVERIFY(!ItemService::canEdit(ctx()));

        ItemEntry e = *s.FillFields(id);
        e.name = QStringLiteral("Changed");
        // Saving a change to an existing item is refused once the user is no longer an
        // administrator.
        QVERIFY(!s.SaveFields(e, false));
        const CheckResult refusal = s.checkDelete(id);
        QVERIFY(refusal);
        QVERIFY(refusal->message.isEmpty());  // the button is not offered: nothing to say
        QVERIFY(!s.deleteItem(id));
        QCOMPARE(row(id).value(0, QStringLiteral("Name")).toString(), QStringLiteral("Saree"));
        // Adding stays open to everyone.
        QVERIFY(addItem(s, 13, QStringLiteral("Gown")) > 0);
    }

    void listAndSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("codes");
        // An empty search lists every Dress row in code order; the jewellery row with code 12
        // never shows.
        QTest::newRow("empty: every item of the type")
            << QString() << QList<qint64>{3, 7, 12, 14, 30, 31, 32, 33, 120};
        QTest::newRow("a name's first word") << QStringLiteral("red") << QList<qint64>{12};
        QTest::newRow("a later word of a name") << QStringLiteral("Sar") << QList<qint64>{12};
        QTest::newRow("not inside a word") << QStringLiteral("aree") << QList<qint64>{};
        // The code must equal 12 exactly, so 120 is not listed, while the name beginning "12
        // Yards" brings in code 3.
        QTest::newRow("12: the code and names starting with 12")
            << QStringLiteral("12") << QList<qint64>{3, 12};
        // Leading blanks are dropped and 12x still gives the number 12, which finds code 12; no
        // name starts with 12x.
        QTest::newRow("leading blanks") << QStringLiteral("  12x") << QList<qint64>{12};
        // % and _ match only themselves: 5% finds "5% off" but neither "5x" nor "5_x".
        QTest::newRow("% is no wildcard") << QStringLiteral("5%") << QList<qint64>{30};
        QTest::newRow("_ is no wildcard") << QStringLiteral("5_") << QList<qint64>{31};
        // The apostrophe is matched as a plain character and finds "5' long veil".
        QTest::newRow("apostrophe") << QStringLiteral("5' l") << QList<qint64>{33};
        QTest::newRow("the old wildcard is plain text") << QStringLiteral("5*") << QList<qint64>{};
        QTest::newRow("backslash") << QStringLiteral("5\\") << QList<qint64>{};
        QTest::newRow("no such code") << QStringLiteral("999") << QList<qint64>{};
    }
    void listAndSearch() {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, codes);
        const QList<std::pair<qint64, const char*>> dresses{
            {12, "Red Saree"}, {3, "12 Yards Silk"}, {120, "Blue"}, {7, "Gown"},
            {30, "5% off"},    {31, "5_x"},          {32, "5x"},    {33, "5' long veil"}};
        qint64 id = 0;
        // IDs count up from 1 in insert order, so they differ from the codes, and the name check
        // below ties each listed row to its own ID.
        for (const auto& [code, name] : dresses) {
            insertRow(1, ++id, QStringLiteral("Dress"), code, QString::fromUtf8(name));
        }
        insertRow(2, ++id, QStringLiteral("Dress"), 14, QStringLiteral("Other profile's"));
        insertRow(1, ++id, QStringLiteral("Jewellery"), 12, QStringLiteral("12 Nath"));

        const QVector<ItemListRow> rows = service(QStringLiteral("Dress")).Fill_List(search);
        QList<qint64> got;
        for (const ItemListRow& r : rows) got << r.code;
        QCOMPARE(got, codes);
        for (const ItemListRow& r : rows) {
            QCOMPARE(row(r.id).value(0, QStringLiteral("Name")).toString(), r.name);
        }
    }

    void showingAnItem() {
        // A Null name and rent must come back as empty text and 0.
        year().exec(QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, IsActive, "
            "IsPhoto_1, IsPhoto_2) VALUES (1, 9, 'Dress', 12, NULL, NULL, 1, 1, 1)"));
        writeFile(photos() + QStringLiteral("/9_1.jpg"), "first");  // the second is missing
        ItemService dresses = service(QStringLiteral("Dress"));
        const std::optional<ItemEntry> e = dresses.FillFields(9);
        QVERIFY(e);
        QCOMPARE(e->id, 9);
        QCOMPARE(e->code, 12);
        QCOMPARE(e->name, QString());
        QCOMPARE(e->rentAmount, 0);
        QVERIFY(e->isActive);
        // A flagged photo whose file is missing shows nothing and is not flagged on the next save.
        QCOMPARE(e->photo1.shownFile(), photos() + QStringLiteral("/9_1.jpg"));
        QVERIFY(e->photo2.shownFile().isEmpty());
        QVERIFY(!e->photo2.flagToSave());
        // The other type's window does not show it.
        QVERIFY(!service(QStringLiteral("Jewellery")).FillFields(9));
        // No row has ID 10, so FillFields gives an empty optional.
        QVERIFY(!dresses.FillFields(10));
    }

    void photosFollowTheSaves() {
        ItemService s = service(QStringLiteral("Dress"));
        ItemEntry e = s.newEntry();
        e.code = 12;
        e.photo1.choose(picked(QStringLiteral("red.jpg")));
        QVERIFY(s.SaveFields(e, true));
        // From red.jpg, item N's first photo is saved as N_1.jpg.
        const QString first =
            photos() + QLatin1Char('/') + QString::number(e.id) + QStringLiteral("_1.jpg");
        QVERIFY(QFile::exists(first));

        // Cleared on edit: the file goes and the flag is written false.
        ItemEntry edit = *s.FillFields(e.id);
        QVERIFY(edit.photo1.flagToSave());
        edit.photo1.clearPicture();
        QVERIFY(s.SaveFields(edit, false));
        QVERIFY(!QFile::exists(first));
        QCOMPARE(row(e.id).value(0, QStringLiteral("IsPhoto_1")).toLongLong(), 0);

        // Chosen again, under another extension.
        edit = *s.FillFields(e.id);
        edit.photo1.choose(picked(QStringLiteral("green.png")));
        QVERIFY(s.SaveFields(edit, false));
        // After choosing green.png only N_1.png is left; no .jpg of that slot remains.
        QCOMPARE(filesIn(photos()), QStringList{QString::number(e.id) + QStringLiteral("_1.png")});
        QCOMPARE(row(e.id).value(0, QStringLiteral("IsPhoto_1")).toLongLong(), 1);
    }

    void anItemInAnOrderCannotBeDeleted_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("code");
        QTest::newRow("Dress") << QStringLiteral("Dress") << qint64(12);
        // Jewellery uses 5012 so that the code is in range; both types are entered in the same
        // Dress_OBR_Details table under DressID.
        QTest::newRow("Jewellery") << QStringLiteral("Jewellery") << qint64(5012);
    }
    void anItemInAnOrderCannotBeDeleted() {
        QFETCH(QString, mode);
        QFETCH(qint64, code);
        ItemService s = service(mode);
        const qint64 id = addItem(s, code, QStringLiteral("Ordered"));
        // The order line names the item by its ID, not its code.
        year().exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, SlNo, "
                                   "DressID) VALUES (1, 1, 1, ?)"),
                    {id});
        const CheckResult refusal = s.checkDelete(id);
        QVERIFY(refusal);
        // The refusal names the mode and the code, such as "Dress Code 12 is used in Order No. 1."
        QCOMPARE(refusal->message,
                 QStringLiteral("%1 Code %2 is used in Order No. 1.").arg(mode).arg(code));
        QCOMPARE(row(id).recordCount(), 1);
    }

    // The row and its photos go together; another item's photo stays.
    void deleteRemovesTheRowAndItsPhotos() {
        ItemService s = service(QStringLiteral("Jewellery"));
        ItemEntry e = s.newEntry();
        e.code = 5001;
        e.photo1.choose(picked(QStringLiteral("red.jpg")));
        e.photo2.choose(picked(QStringLiteral("green.png")));
        QVERIFY(s.SaveFields(e, true));
        const qint64 other = addItem(s, 5002, QStringLiteral("Kept"));
        // A file named after the kept item is written by hand, making three files: two of the item
        // to delete and one to keep.
        writeFile(photos() + QLatin1Char('/') + QString::number(other) + QStringLiteral("_1.jpg"),
                  "other item's photo");
        const QStringList before = filesIn(photos());
        QCOMPARE(before.size(), 3);

        QVERIFY(!s.checkDelete(e.id));
        QCOMPARE(s.deleteQuestion(), QStringLiteral("Delete Jewellery Details?"));
        QVERIFY(s.deleteItem(e.id));
        QCOMPARE(row(e.id).recordCount(), 0);
        QCOMPARE(filesIn(photos()), QStringList{QString::number(other) + QStringLiteral("_1.jpg")});
        // Nothing is left behind in Misc either.
        QVERIFY(filesIn(m_shop->folder() + QStringLiteral("/Misc")).isEmpty());
    }

    // The Dress window never deletes a jewellery item, whatever its ID.
    void anItemOfTheOtherTypeIsNotDeleted() {
        ItemService jewellery = service(QStringLiteral("Jewellery"));
        ItemEntry e = jewellery.newEntry();
        e.code = 5001;
        QVERIFY(jewellery.SaveFields(e, true));
        const SaveResult deleted = service(QStringLiteral("Dress")).deleteItem(e.id);
        // The refusal comes back as a SaveResult, and the jewellery row stays.
        QVERIFY(deleted.isRefused());
        QCOMPARE(row(e.id).recordCount(), 1);
    }

    void aFailedDeleteKeepsTheRowAndItsPhotos_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("photos cannot be moved") << QStringLiteral("photos");
        QTest::newRow("row cannot be deleted") << QStringLiteral("row");
    }
    void aFailedDeleteKeepsTheRowAndItsPhotos() {
        QFETCH(QString, failure);
        ItemService jewellery = service(QStringLiteral("Jewellery"));
        ItemEntry e = jewellery.newEntry();
        e.code = 5001;
        e.photo1.choose(picked(QStringLiteral("red.jpg")));
        QVERIFY(jewellery.SaveFields(e, true));
        const QStringList before = filesIn(photos());
        QCOMPARE(before.size(), 1);

        ItemService dresses = service(QStringLiteral("Dress"));
        ItemService& s = failure == QStringLiteral("type") ? dresses : jewellery;
        if (failure == QStringLiteral("photos")) {
            const QString misc = m_shop->folder() + QStringLiteral("/Misc");
            // A plain file named Misc stands where the folder is expected.
            QDir(misc).removeRecursively();
            writeFile(misc, "a file where the folder should be");
        } else if (failure == QStringLiteral("row")) {
            // Adds a BEFORE DELETE refusal on Master, so the DELETE statement itself fails.
            test::refuseRows(year(), QStringLiteral("keep"), QStringLiteral("BEFORE DELETE"),
                             QStringLiteral("Master"), {}, QStringLiteral("kept"));
        }
        // In either case the row and every photo stay as they were.
        QVERIFY(!s.deleteItem(e.id));
        QCOMPARE(row(e.id).recordCount(), 1);
        QCOMPARE(filesIn(photos()), before);
        // Either failure shows exactly one error, naming the form, cmdDelete_Click and the DELETE
        // query; it is then cleared so cleanup passes.
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().startsWith(s.formName() +
                                             QStringLiteral(": Error in cmdDelete_Click().")),
                 qPrintable(errors().first()));
        QVERIFY(errors().first().contains(QStringLiteral("Query: DELETE FROM Master")));
        errors().clear();
    }

    void theJewelleryWindowsIcon() {
        // An icon path is given only for Jewellery, and only once Misc/Jewellery.ico exists; Dress
        // gets none even then.
        QVERIFY(service(QStringLiteral("Jewellery")).windowIconPath().isEmpty());
        const QString icon = m_shop->folder() + QStringLiteral("/Misc/Jewellery.ico");
        writeFile(icon, "icon");
        QCOMPARE(service(QStringLiteral("Jewellery")).windowIconPath(), icon);
        QVERIFY(service(QStringLiteral("Dress")).windowIconPath().isEmpty());
    }

    // Reads the number at the start of the text after blanks; a sign and a fraction count, so
    // 1.5kg gives 1.5, while no digits or a sign alone give 0.
    void leadingNumberOfASearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("digits") << QStringLiteral("12") << 12.0;
        QTest::newRow("digits then text") << QStringLiteral("12 Yards") << 12.0;
        QTest::newRow("leading blanks") << QStringLiteral("  7") << 7.0;
        QTest::newRow("a word") << QStringLiteral("Red") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("negative") << QStringLiteral("-5") << -5.0;
        QTest::newRow("fraction") << QStringLiteral("1.5kg") << 1.5;
        QTest::newRow("sign alone") << QStringLiteral("+") << 0.0;
    }
    void leadingNumberOfASearch() {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(leadingNumber(text), number);
    }

    // Each typed character gives 1 when the focus moves on: the second Enter in a row does, and
    // the count then starts over, so a third Enter gives 0 again. Line feeds count as Enters too.
    void remarksDoubleEnter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("moves");  // '1' where the focus moves on
        QTest::newRow("one Enter is a line break")
            << QStringLiteral("ab\rc") << QStringLiteral("0000");
        QTest::newRow("two in a row move on") << QStringLiteral("ab\r\r") << QStringLiteral("0001");
        QTest::newRow("a third starts again")
            << QStringLiteral("a\r\r\r") << QStringLiteral("0010");
        QTest::newRow("line feeds too") << QStringLiteral("\n\n") << QStringLiteral("01");
    }
    void remarksDoubleEnter() {
        QFETCH(QString, typed);
        QFETCH(QString, moves);
        // A fresh RemarksKeys for each row, because it keeps its count of Enters from one call to
        // the next.
        RemarksKeys keys;
        QString got;
        for (QChar c : typed) got += keys.typed(c) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, moves);
    }
};

// ItemService is tested without any window, so no GUI application is made.
QTEST_GUILESS_MAIN(TestItemService)
#include "tst_item_service.moc"
