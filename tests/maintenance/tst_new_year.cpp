// Opening the next financial year, on a small year whose orders stand in
// every state at 31 March.
#include "alerts/due_today.h"
#include "core/context.h"
#include "core/data_files.h"
#include "core/shop_lock.h"
#include "core/years.h"
#include "maintenance/general_settings.h"
#include "maintenance/new_year.h"
#include "maintenance/new_year_command.h"
#include "maintenance/server_backup.h"
#include "maintenance/shop_generator.h"
#include "rental/availability.h"
#include "rental/bill.h"
#include "rental/booking_return_window.h"
#include "rental/booking_service.h"
#include "rental/order_service.h"
#include "reports/general_accounts.h"
#include "reports/general_accounts_window.h"
#include "reports/orders_accounts.h"
#include "shell/grid.h"
#include "shell/inputs.h"
#include "store/database.h"
#include "store/new_ids.h"
#include "store/server_schemas.h"
#include "support/admin_process.h"
#include "support/refused_rows.h"
#include "support/report_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_shop.h"
#include "support/worker_process.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestrano {

using test::FixtureLine;
using test::TestShop;

namespace {

// kOld is the year the fixture shop holds its orders in, and kNew is the year every test opens.
// nextFile, the server schemas, the literal 2024 in the SQL and the year labels in expected
// messages all follow from these two numbers.
constexpr int kOld = TestShop::kYear;  // 1 April 2024 to 31 March 2025
constexpr int kNew = kOld + 1;

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened for
// reading.
QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Puts one active catalogue row into Master under profile 1, with rent 1000 and deposit 3000.
// Status and BookingID record which hand-over, if any, last touched the item; ReturnID always
// starts at 0.
void addItem(Database& db, qint64 id, int code, const QString& status, qint64 bookingId) {
    db.exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount,"
                           " Deposit_Amount, IsActive, Status, BookingID, ReturnID)"
                           " VALUES (1, ?, 'Dress', ?, ?, 1000, 3000, 1, ?, ?, 0)"),
            {id, code, QStringLiteral("Gown %1").arg(code), status, bookingId});
}

// What a data file or a server schema holds, row by row, in any order.
QByteArray contentOf(Database& db) {
    // Tables are visited in case-insensitive name order. Each row becomes its values joined by
    // '|', with byte arrays written as hex so binary columns hash the same on every backend.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        QStringList rows;
        db.forEachRow(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table), {},
                      [&](const QVector<QVariant>& r) {
                          QStringList values;
                          for (const QVariant& v : r) {
                              values << (v.typeId() == QMetaType::QByteArray
                                             ? QString::fromLatin1(v.toByteArray().toHex())
                                             : v.toString());
                          }
                          rows << values.join(u'|');
                          return true;
                      });
        // Sorting the row texts makes the digest independent of the order the backend returns rows
        // in.
        rows.sort();
        // The lowercased table name goes in before its rows, so the same rows under two tables
        // still give different digests. Names differing only in case hash alike.
        hash.addData(table.toLower().toUtf8());
        hash.addData(rows.join(u'\n').toUtf8());
    }
    return hash.result();
}

// The range runs from the first day of kOld's year to the last day of kNew's year. One filter
// therefore covers both the closed year and the newly opened one, whichever year the report reads.
GeneralAccountsFilter wholeRange(GeneralAccountsFilter::View view) {
    GeneralAccountsFilter f;
    f.from = QDate(kOld, 4, 1);
    f.to = QDate(kNew + 1, 3, 31);
    f.view = view;
    return f;
}

}  // namespace

// Each test function gets a fresh TestShop from init, with the clock on the first day of kNew and
// user 1 as administrator. Its current year is kOld, filled with the six orders below; cleanup
// drops the shop.
class TestNewYear : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;

    Context& ctx() { return m_shop->context(); }
    // Path of kNew's data file in the shop folder. On a server, serverSchemaOf turns the same path
    // into the schema name.
    QString nextFile() const { return yearDataFile(m_shop->folder(), kNew); }

    // A data file's bytes, or on a server what its schema holds. The
    // connection is let go of at once: another one would count as another
    // program at work on the shop.
    QByteArray stateOf(const QString& dataFile) const {
        // For data files the raw bytes are compared, so any write, even one that leaves the rows
        // alike, shows up.
        if (!TestShop::onServer()) return digestOf(dataFile);
        return contentOf(*m_shop->openData(dataFile));
    }
    // The next year's data file, or its schema on a server.
    bool nextYearMade() const {
        if (!TestShop::onServer()) return QFile::exists(nextFile());
        // The connection names no schema, because the schema being looked for may not exist.
        return schemaExists(*Database::connect(m_shop->server(), {}), serverSchemaOf(nextFile()));
    }

    // The clock is set past the old year's end before anything else, since opening the next year
    // is done after 31 March. Administrator rights are set because a non-administrator is refused
    // (see refusals).
    void setUpShop() {
        ctx().clock.set(QDate(kNew, 4, 1));
        ctx().CurrentUserID = 1;
        ctx().CurrentUserIsAdmin = true;
        fillOldYear();
    }

    // Orders at 31 March:
    //   1 returned in January                         - stays behind
    //   2 taken in March for May, not handed over      - carried
    //   3 handed over 28 March, due back 2 April       - carried (out over the boundary)
    //   4 cancelled                                     - stays behind
    //   5 handed over and back in March, booked to 3 April - carried (holds April days)
    //   6 due in March, never handed over              - carried (work left)
    void fillOldYear() {
        // Writes into the current year's database, which is still kOld at this point. Items 1 and
        // 4 each carry two orders, so carrying must keep the right line per order.
        Database& db = ctx().yearDb();
        addItem(db, 1, 11, QStringLiteral("Returned"), 1);
        addItem(db, 2, 12, QStringLiteral("Available"), 0);
        addItem(db, 3, 13, QStringLiteral("Booked"), 2);
        addItem(db, 4, 14, QStringLiteral("Returned"), 3);
        // Each order is for profile 1, in Kochi, paid in cash. Its number field pads the id to
        // five digits after a fixed prefix, so each customer has a distinct one.
        const auto order = [&](qint64 id, const QString& date, qint64 earnings) {
            test::addFixtureOrder(db, 1, id, date, QStringLiteral("Customer %1").arg(id),
                                  QStringLiteral("98450%1").arg(id, 5, 10, QLatin1Char('0')), {},
                                  QStringLiteral("Kochi"), QStringLiteral("Cash"), earnings);
        };
        order(1, QStringLiteral("2025-01-10"), 1000);
        order(2, QStringLiteral("2025-03-05"), 500);
        order(3, QStringLiteral("2025-03-20"), 1000);
        order(4, QStringLiteral("2025-02-01"), 0);
        order(5, QStringLiteral("2025-03-25"), 500);
        order(6, QStringLiteral("2025-03-10"), 0);
        // Hand-over 1 belongs to order 1, hand-over 2 (UPI, 5000) to order 3, and hand-over 3 to
        // order 5. The amounts match the deposits set on the lines below.
        test::addFixtureBooking(db, 1, 1, QStringLiteral("2025-01-20"), 1, QStringLiteral("Cash"),
                                3000);
        test::addFixtureBooking(db, 1, 2, QStringLiteral("2025-03-28"), 3, QStringLiteral("UPI"),
                                5000);
        test::addFixtureBooking(db, 1, 3, QStringLiteral("2025-03-30"), 5, QStringLiteral("Cash"),
                                1000);
        // Return 1 closes order 1 in January. Return 2 brings order 5's item back on the year's
        // last day, refunding its whole 1000 deposit.
        test::addFixtureReturn(db, 1, 1, QStringLiteral("2025-01-22"), 1, QStringLiteral("Cash"), 0,
                               3000, 0);
        test::addFixtureReturn(db, 1, 2, QStringLiteral("2025-03-31"), 5, QStringLiteral("Cash"), 0,
                               1000, 0);

        // Starts a line with earnings equal to the rent received, and the balance still to collect
        // as rent minus received. For order 2 that is 2000 − 500 = 1500.
        const auto line = [](qint64 number, const char* ordered, qint64 item, const char* out,
                             const char* back, qint64 rent, qint64 received) {
            FixtureLine l;
            l.order = number;
            l.orderDate = QString::fromLatin1(ordered);
            l.item = item;
            l.bookingDate = QString::fromLatin1(out);
            l.returnDate = QString::fromLatin1(back);
            l.rent = rent;
            l.received = received;
            l.earnings = received;
            l.balanceCollected = rent - received;
            return l;
        };
        // Marks the line as handed over on the given booking, on the given day, with its deposit.
        const auto handedOver = [](FixtureLine& l, qint64 booking, const char* day,
                                   qint64 deposit) {
            l.booked = 1;
            l.bookingId = booking;
            l.bookingEntry = QString::fromLatin1(day);
            l.deposit = deposit;
        };
        // A return adds the deposit kept to the earnings. For order 1, deposit 3000 less refund
        // 3000 adds nothing, so its earnings stay 1000.
        const auto returned = [](FixtureLine& l, qint64 ret, const char* day, qint64 refund) {
            l.returned = 1;
            l.returnId = ret;
            l.returnEntry = QString::fromLatin1(day);
            l.refund = refund;
            l.earnings += l.deposit - refund;
        };
        FixtureLine l1 = line(1, "2025-01-10", 1, "2025-01-20", "2025-01-22", 1000, 1000);
        handedOver(l1, 1, "2025-01-20", 3000);
        returned(l1, 1, "2025-01-22", 3000);
        // Order 2's item is due out in May of kNew and has not been handed over, so all of its
        // work lies in the new year.
        FixtureLine l2 = line(2, "2025-03-05", 2, "2025-05-10", "2025-05-12", 2000, 500);
        // Order 3 is out on 28 March and due back 2 April. It holds its item across the year
        // boundary, with 2000 of rent still to collect.
        FixtureLine l3 = line(3, "2025-03-20", 3, "2025-03-28", "2025-04-02", 3000, 1000);
        handedOver(l3, 2, "2025-03-28", 5000);
        // Order 4 was for April days but is cancelled, so it must neither be carried nor block
        // item 4.
        FixtureLine l4 = line(4, "2025-02-01", 4, "2025-04-15", "2025-04-16", 700, 0);
        l4.cancelled = 1;
        // Order 5 shares item 4 with order 4. It came back on 31 March, yet its booking runs to 3
        // April, so the item stays held on those April days.
        FixtureLine l5 = line(5, "2025-03-25", 4, "2025-03-30", "2025-04-03", 500, 500);
        handedOver(l5, 3, "2025-03-30", 1000);
        returned(l5, 2, "2025-03-31", 1000);
        // Order 6 was due out on 15 March on item 1 and never handed over, so it is overdue work.
        FixtureLine l6 = line(6, "2025-03-10", 1, "2025-03-15", "2025-03-16", 800, 0);
        for (const FixtureLine& l : {l1, l2, l3, l4, l5, l6}) test::addFixtureLine(db, l);
        // Numbers given and deleted later stay taken.
        retireId(db, QStringLiteral("Dress_Order"), 9);
    }

    // Collects the first column of every row as a number, in the query's order. A COUNT(*) query
    // therefore yields a one-element list.
    QList<qint64> ids(Database& db, const QString& sql) {
        QList<qint64> out;
        db.forEachRow(sql, {}, [&](const QVector<QVariant>& r) {
            out << r.at(0).toLongLong();
            return true;
        });
        return out;
    }

    // Hands over or takes back the order's items in the current year.
    void save(const QString& form, qint64 order, const QDate& day, qint64 amount) {
        // The clock is moved to the entry's day first, because the entry is dated and checked
        // against the current date.
        ctx().clock.set(day);
        BookingService s(ctx(), form);
        BookingEntry e = s.newEntry(day);
        // FillOrder loads the order's rows as the form would show them. A refusal here means the
        // carried order is not usable in the new year.
        const PendingOrder pending = s.FillOrder(order);
        QVERIFY2(!pending.refusal, qPrintable(pending.refusal->message));
        e.orderId = order;
        e.customer = pending.customer;
        e.rows = pending.rows;
        e.person = QStringLiteral("Anu");
        e.payMode = QStringLiteral("Cash");
        // Every row is picked. A return form puts the amount into charges; a hand-over form puts
        // it into the deposit.
        for (BookingItemRow& r : e.rows) {
            r.selected = true;
            (s.isReturnMode() ? r.charges : r.deposit) = amount;
        }
        // The entry is validated and then saved with the same flag. A refusal or an unsaved result
        // fails the test, but it only returns from this helper.
        const CheckResult refused = s.ValidateEntry(e, true);
        QVERIFY2(!refused, refused ? qPrintable(refused->message) : "");
        QVERIFY(s.SaveFields(e, true).isSaved());
    }

  private slots:
    // Runs once, before any test, so the tests never read or write the machine's own settings.
    void initTestCase() { test::isolateSettings(); }

    // A new shop per test function keeps each test's opening of the year separate from the others.
    void init() {
        m_shop = std::make_unique<TestShop>();
        setUpShop();
    }
    void cleanup() { m_shop.reset(); }

    void carriesTheCatalogueAndEveryOrderWithWorkLeft() {
        // Taken before opening, so any write to the old year, even one leaving rows unchanged, is
        // caught afterwards.
        const QByteArray oldYear = stateOf(m_shop->yearFile());
        const NewYearOutcome outcome = openNextYear(ctx());
        QVERIFY2(outcome.opened, qPrintable(outcome.message));
        // All four Master rows go on. Orders 2, 3, 5 and 6 are carried; order 1 is finished and
        // order 4 cancelled.
        QCOMPARE(outcome.items, 4);
        QCOMPARE(outcome.carriedOrders, 4);
        if (TestShop::onServer()) {
            // One backup of the whole database, taken before the year was opened.
            QVERIFY(outcome.yearBackup.isEmpty());
            // On a server there is one backup of the whole database. It still records kOld as the
            // opening year, which shows it was taken before the switch.
            QCOMPARE(inspectServerBackup(outcome.generalBackup).openingYear, QString::number(kOld));
        } else {
            QVERIFY(QFile::exists(outcome.generalBackup));
            QVERIFY(QFile::exists(outcome.yearBackup));
        }
        // The old year is never written.
        QCOMPARE(stateOf(m_shop->yearFile()), oldYear);

        // After opening, the context itself points at kNew and its data file, and both years are
        // listed.
        QCOMPARE(ctx().OpeningYear, QString::number(kNew));
        QCOMPARE(ctx().YearDataFile, nextFile());
        QCOMPARE(financialYears(ctx()), (QVector<int>{kOld, kNew}));
        Database& db = ctx().yearDb();
        // Carried orders keep their old numbers, so the old year's number still finds the same
        // order.
        QCOMPARE(ids(db, QStringLiteral("SELECT ID FROM Dress_Order ORDER BY ID")),
                 (QList<qint64>{2, 3, 5, 6}));
        QCOMPARE(ids(db, QStringLiteral("SELECT DISTINCT CarriedFromYear FROM Dress_Order")),
                 (QList<qint64>{kOld}));
        // Hand-overs 2 and 3 of orders 3 and 5 go on with them. Hand-over 1 belonged to finished
        // order 1 and stays behind.
        QCOMPARE(ids(db, QStringLiteral("SELECT ID FROM Dress_Booking WHERE CarriedFromYear = "
                                        "2024 ORDER BY ID")),
                 (QList<qint64>{2, 3}));
        // Only return 2, of carried order 5, comes along; return 1 stays with order 1.
        QCOMPARE(ids(db, QStringLiteral("SELECT ID FROM Dress_Return ORDER BY ID")),
                 (QList<qint64>{2}));
        // Every carried line records as carried earnings exactly what it earned, so the old year's
        // money can be told apart.
        QCOMPARE(ids(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                        " WHERE Carried_Earnings <> Earnings")),
                 (QList<qint64>{0}));
        // The out item is still out, on the same hand-over.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Status || '/' || BookingID FROM Master WHERE "
                                          "ID = 3"))
                     .toString(),
                 QStringLiteral("Booked/2"));
        // New numbers continue after every number the old year gave.
        QCOMPARE(peekNewId(db, QStringLiteral("Dress_Order")), 10);
        // Hand-overs continue at 4 after ids 1 to 3, and returns at 3 after ids 1 and 2. Orders
        // continue at 10, past the retired number 9 and not just past the highest carried id 6.
        QCOMPARE(peekNewId(db, QStringLiteral("Dress_Booking")), 4);
        QCOMPARE(peekNewId(db, QStringLiteral("Dress_Return")), 3);
        // SQLite's integrity check returns the single word "ok" when the database is sound.
        QCOMPARE(db.integrityCheck(), QStringLiteral("ok"));
    }

    // The figures of both years after the same work in the new one.
    QStringList figuresAfterAMonth() {
        using View = GeneralAccountsFilter::View;
        // On failure, the message is the only figure, so comparing two runs shows why one failed.
        const NewYearOutcome outcome = openNextYear(ctx());
        if (!outcome.opened) return {outcome.message};
        // The same work as in countsMoneyOnce: order 3 comes back on 2 April with charges 200, and
        // order 2 goes out on 10 May with a deposit of 4000.
        save(BookingService::kReturnForm, 3, QDate(kNew, 4, 2), 200);
        save(BookingService::kBookingForm, 2, QDate(kNew, 5, 10), 4000);
        QStringList figures = test::reportRows(generalAccounts(ctx(), wholeRange(View::Detailed)));
        figures += test::reportRows(ordersAccounts(ctx(), {}));
        // The next numbers of the four tables are part of the figures, so both storages must also
        // agree on numbering.
        for (const QString& table :
             {QStringLiteral("Master"), QStringLiteral("Dress_Order"),
              QStringLiteral("Dress_Booking"), QStringLiteral("Dress_Return")}) {
            figures << table + QLatin1Char(' ') + QString::number(peekNewId(ctx().yearDb(), table));
        }
        // While past is alive, the reports below read kOld, giving the closed year's figures after
        // the new year's work.
        ReadingYear past(ctx(), kOld);
        figures += test::reportRows(generalAccounts(ctx(), wholeRange(View::Detailed)));
        figures += test::reportRows(ordersAccounts(ctx(), {}));
        return figures;
    }

    void sameFiguresAsInDataFiles() {
        // Only a server run has something to compare; the data-file run is made inside this test.
        if (!TestShop::onServer()) QSKIP("Compares a server shop with one of data files");
        const QStringList onServer = figuresAfterAMonth();
        // A failed QVERIFY inside save only returns from save, so the failure flag is checked here
        // before going on.
        QVERIFY(!QTest::currentTestFailed());
        // More than ten figures rules out a list holding only a failure message.
        QVERIFY2(onServer.size() > 10, qPrintable(onServer.join(u'\n')));
        // The server shop is destroyed and replaced by a data-file shop, which then gets the same
        // fixture and the same work.
        m_shop = std::make_unique<TestShop>(TestShop::Storage::DataFiles);
        setUpShop();
        QCOMPARE(figuresAfterAMonth(), onServer);
    }

    // The menu command as the operator meets it: the question, then the outcome.
    void theCommandAsksThenTells() {
        // The script answers the confirmation with yes, then acknowledges the information box that
        // follows.
        test::ScriptedDialogs dialogs;
        dialogs.yes().information();
        QVERIFY(openNewYear(ctx(), dialogs, nullptr));
        // Exactly two dialogs are shown: the question and the outcome, with no error box between
        // them.
        QCOMPARE(dialogs.shown.size(), 2);
        const QString question = dialogs.shown.at(0).text;
        const QString told = dialogs.shown.at(1).text;
        QVERIFY(question.startsWith(
            QStringLiteral("Open the financial year 2025-26 (1 April 2025 to 31 March 2026)?")));
        // The counts in the message are the outcome's items and carried orders, 4 and 4 for this
        // fixture.
        QVERIFY2(told.startsWith(QStringLiteral("The financial year 2025-26 is open: 4 items and 4 "
                                                "orders with work left went on into it.")),
                 qPrintable(told));
        const QString backedUp = QStringLiteral("Both data files are backed up first.");
        const QString oneStep = QStringLiteral(
            "The shop's database is backed up first. The change is made on the shop's server in "
            "one step: if anything goes wrong, nothing is changed, and 2024-25 stays exactly as "
            "it was.");
        const QString backupsKept = QStringLiteral("The backups are kept in the Backup folder.");
        // A server shop has one backup and a single-step change, while data files have two
        // backups. Each wording must appear only for its own storage.
        if (TestShop::onServer()) {
            QVERIFY2(question.contains(oneStep), qPrintable(question));
            QVERIFY(!question.contains(backedUp));
            QVERIFY2(told.endsWith(QStringLiteral("The backup is kept in the Backup folder.")),
                     qPrintable(told));
        } else {
            QVERIFY2(question.contains(backedUp), qPrintable(question));
            QVERIFY(!question.contains(oneStep));
            QVERIFY(told.endsWith(backupsKept));
        }
        QCOMPARE(ctx().OpeningYear, QString::number(kNew));
    }

    void countsMoneyOnce() {
        using View = GeneralAccountsFilter::View;
        // Taken before opening, to check after the new year's work that the old year still reads
        // identically.
        const ReportTable oldBefore = generalAccounts(ctx(), wholeRange(View::Detailed));
        const QStringList oldOrders = test::reportRows(ordersAccounts(ctx(), {}));
        QVERIFY(openNextYear(ctx()).opened);

        // Nothing has moved in the new year yet.
        const ReportTable fresh = generalAccounts(ctx(), wholeRange(View::Summarised));
        // A new year starts with all money totals at zero. Carried orders bring no rent or deposit
        // into its accounts.
        QCOMPARE(test::reportRows(fresh).last(), QStringLiteral("blue:Total||0||0||0|0|0|0"));
        // The orders report of the fresh year has no row containing the field "|2|".
        QVERIFY(
            test::reportRows(ordersAccounts(ctx(), {})).filter(QStringLiteral("|2|")).isEmpty());

        // April: order 3 comes back with charges 200; May: order 2 goes out
        // with a deposit of 4000.
        save(BookingService::kReturnForm, 3, QDate(kNew, 4, 2), 200);
        save(BookingService::kBookingForm, 2, QDate(kNew, 5, 10), 4000);
        // The 4000 column is order 2's deposit taken in May. The 2800 column matches order 3's
        // 5000 deposit less the 2200 kept.
        const QStringList now =
            test::reportRows(generalAccounts(ctx(), wholeRange(View::Summarised)));
        // Rent received stays in the old year; the return's balance (2000) and
        // charges (200) are what the kept deposit earned: 2200.
        QCOMPARE(now.last(), QStringLiteral("blue:Total||0||4000||200|2000|2800|2200"));

        // The old year reads as before, to the last figure.
        ReadingYear past(ctx(), kOld);
        // The comparison is on the detailed view and covers every row, not just the total.
        QCOMPARE(test::reportRows(generalAccounts(ctx(), wholeRange(View::Detailed))),
                 test::reportRows(oldBefore));
        QCOMPARE(test::reportRows(ordersAccounts(ctx(), {})), oldOrders);
    }

    void newYearSeesTheOldYearsBookings() {
        // Vacancy in the new year must take account of bookings that came over from the old year.
        QVERIFY(openNextYear(ctx()).opened);
        struct Case {
            qint64 item;
            QDate day;
            bool vacant;
        };
        // Each case names an item, a single day of the new year, and whether that day should be
        // free.
        const Case cases[] = {
            {2, QDate(kNew, 5, 11), false},  // booked in March for May
            {3, QDate(kNew, 4, 1), false},   // out over the boundary
            {4, QDate(kNew, 4, 2), false},   // back early, still booked to 3 April
            {4, QDate(kNew, 4, 15), true},   // the cancelled order holds nothing
            {1, QDate(kNew, 4, 10), true},
        };
        for (const Case& c : cases) {
            // The day is passed as both start and end, so exactly one day is checked.
            const Vacancy v = Is_Booking_Date_Vacant(ctx(), c.item, 0, c.day, c.day);
            // The vacancy's message is reported with the item and day on failure, showing what the
            // check found.
            QVERIFY2(v.vacant == c.vacant,
                     qPrintable(QStringLiteral("item %1 on %2: %3")
                                    .arg(c.item)
                                    .arg(c.day.toString(Qt::ISODate), v.message)));
        }
        // The alerts of the new year know the carried work.
        DueCount bookings;
        // On 10 May order 2 is due out that day. Order 6 has been due since March without being
        // handed over, so it counts as overdue.
        ctx().clock.set(QDate(kNew, 5, 10));
        QVERIFY(Is_Todays_Booking(ctx(), bookings));
        QCOMPARE(bookings.today, 1);    // order 2
        QCOMPARE(bookings.overdue, 1);  // order 6
        DueCount returns;
        // On 2 April order 3 is the only one due back; order 5 already came back in March.
        ctx().clock.set(QDate(kNew, 4, 2));
        QVERIFY(Is_Todays_Return(ctx(), returns));
        QCOMPARE(returns.total(), 1);  // order 3
    }

    void carriedOrderShowsItsOriginAndKeepsItsRent() {
        QVERIFY(openNextYear(ctx()).opened);
        OrderService orders(ctx());
        // The carried order is found in the new year under its old number, 2.
        std::optional<OrderEntry> two = orders.FillFields(2);
        QVERIFY(two);
        QCOMPARE(two->carriedFromYear, kOld);
        const QString origin = QStringLiteral("Carried from 2024-25, where it is Order No. 2");
        // The origin text is built from the number and year alone, and must match both the stored
        // field and the printed bill.
        QCOMPARE(carriedOrigin(two->id, two->carriedFromYear), origin);
        const BillResult bill = renderBill(ctx(), 2);
        QVERIFY(bill.ok());
        QVERIFY2(bill.html.contains(origin), qPrintable(bill.html.left(400)));

        // Its measurements and dates may change; its rent was counted in 2024-25.
        OrderEntry e = *two;
        // A change to measurements is accepted on a carried order.
        e.rows[0].measurement = QStringLiteral("waist 30");
        QVERIFY(!orders.ValidateEntry(e, false));
        // Changing rent received is refused, because the rent was counted in the year it came
        // from.
        e.rows[0].received = 900;
        const CheckResult refused = orders.ValidateEntry(e, false);
        QVERIFY(refused);
        QCOMPARE(refused->message, QStringLiteral("The rent of an order carried from 2024-25 was "
                                                  "counted there and stays as it is."));
        // The refusal points at the first row, counted from 1, and at the Received column, so the
        // form can place the cursor there.
        QCOMPARE(refused->row, 1);
        QCOMPARE(refused->column, order_columns::Received);
    }

    void refusals() {
        // A second program that started before the year was opened.
        Context stale(m_shop->folder(), TestShop::kDbPassword, &m_shop->errors());
        QVERIFY(Set_Basic_Values(stale));
        stale.CurrentUserIsAdmin = true;
        // On a server its idle connection would count as another program's.
        stale.files.closeAll();
        QVERIFY(openNextYear(ctx()).opened);
        // The stale context tries to open the same year again and is refused because kNew already
        // exists, not because of any lock.
        const NewYearOutcome again = openNextYear(stale);
        QVERIFY(!again.opened);
        QVERIFY(again.refused);
        QCOMPARE(again.message, QStringLiteral("The financial year 2025-26 exists already."));

        // The refusal check also works on its own, without an attempt to open; it returns the
        // reason, or nothing when allowed.
        ctx().CurrentUserIsAdmin = false;
        QCOMPARE(newYearRefusal(ctx()).value_or(QString()),
                 QStringLiteral("Only an administrator can open a new financial year."));
    }

    void refusedWhileAnotherProgramWorks() {
        // The general data's state is taken before the other program starts, to show the refused
        // attempt wrote nothing.
        const QByteArray general = stateOf(m_shop->generalFile());
        // The worker holds the shop lock in shared mode, as an ordinary program at work on the
        // shop would.
        test::ShopWorker other;
        QVERIFY2(
            other.start(m_shop->folder(), test::ShopWorker::Lock::Shared, TestShop::kDbPassword),
            qPrintable(other.firstLine()));
        // Opening needs the lock exclusively, so it is refused with the lock's own message for
        // this folder.
        const NewYearOutcome outcome = openNextYear(ctx());
        QVERIFY(!outcome.opened);
        QVERIFY(outcome.refused);
        QCOMPARE(outcome.message, ShopLock::exclusiveRefusal(m_shop->folder()));
        QVERIFY(!nextYearMade());
        QCOMPARE(stateOf(m_shop->generalFile()), general);
    }

    // A program on another computer holds no lock here: its connection to
    // the shop's database is what tells of it.
    void refusedWhileAnotherConnectionIsOpen() {
        if (!TestShop::onServer()) QSKIP("Data files have no connections; the shop lock tells");
        // The general data's state is taken before the other connection opens, to prove nothing
        // was written.
        const QByteArray general = stateOf(m_shop->generalFile());
        // Named as another program is: this program's own connections never count.
        auto other =
            Database::connect(m_shop->server() + QStringLiteral(" application_name=counter2"),
                              serverSchemaOf(m_shop->yearFile()));
        // The refusal message counts the other connections, here one, before listing them.
        NewYearOutcome outcome = openNextYear(ctx());
        QVERIFY(!outcome.opened);
        QVERIFY(outcome.refused);
        QVERIFY2(outcome.message.startsWith(QStringLiteral(
                     "Another program is working on the shop's database on its server (1 other "
                     "program): ")),
                 qPrintable(outcome.message));
        // Dropping the connection must be enough: the later attempt succeeds without any other
        // change.
        other.reset();
        QVERIFY(!nextYearMade());
        QCOMPARE(stateOf(m_shop->generalFile()), general);
        // The refused attempt left the context on kOld.
        QCOMPARE(ctx().OpeningYear, QString::number(kOld));
        outcome = openNextYear(ctx());
        QVERIFY2(outcome.opened, qPrintable(outcome.message));
    }

    // While the year opens on a server, a save to the general data or to the
    // old year from a program that connected meanwhile waits for it.
    void savesWaitWhileTheYearOpens() {
        if (!TestShop::onServer()) QSKIP("The shop lock keeps every other program out of files");
        // Records, in order, the file names whose transactions could not start in time.
        QStringList waited;
        NewYearOptions options;
        // The hook runs before each named step of opening; only the Orders step, in the middle of
        // the work, is used here.
        options.beforeStep = [&](const QString& step) {
            if (step != QStringLiteral("Orders")) return;
            for (const QString& file : {m_shop->generalFile(), m_shop->yearFile()}) {
                // Each file gets a new connection, opened as another program's would be, with a
                // 200 ms busy timeout. A blocked start therefore fails quickly rather than waiting
                // for the opening to end.
                auto other = m_shop->openData(file);
                other->setBusyTimeout(200);
                try {
                    // Starting a transaction is enough to meet the opening's hold. A Busy error
                    // shows the save would have waited.
                    Transaction tx(*other);
                } catch (const DbError& e) {
                    if (e.kind() == DbError::Kind::Busy) waited << QFileInfo(file).fileName();
                }
            }
        };
        const NewYearOutcome outcome = openNextYear(ctx(), options);
        QVERIFY2(outcome.opened, qPrintable(outcome.message));
        // Both the general data and the old year must be held; a hold on only one would let saves
        // into the other slip in.
        QCOMPARE(waited, (QStringList{QFileInfo(m_shop->generalFile()).fileName(),
                                      QFileInfo(m_shop->yearFile()).fileName()}));
    }

    void failureLeavesBothFilesAsTheyWere_data() {
        QTest::addColumn<QString>("step");
        // Each storage has its own steps. Data files back up and check two files and name a
        // staging file, while a server backs up the database once.
        const QStringList steps =
            TestShop::onServer() ? QStringList{QStringLiteral("Backup of the shop's database"),
                                               QStringLiteral("New year's tables"),
                                               QStringLiteral("Catalogue"),
                                               QStringLiteral("Orders"),
                                               QStringLiteral("Bookings and Returns"),
                                               QStringLiteral("Numbers"),
                                               QStringLiteral("Financial year")}
                                 : QStringList{QStringLiteral("Backup of the general data file"),
                                               QStringLiteral("Backup of the year's data file"),
                                               QStringLiteral("New data file"),
                                               QStringLiteral("Catalogue"),
                                               QStringLiteral("Orders"),
                                               QStringLiteral("Bookings and Returns"),
                                               QStringLiteral("Numbers"),
                                               QStringLiteral("Check"),
                                               QStringLiteral("Name"),
                                               QStringLiteral("Financial year")};
        // One data row per step, named by the step, so a failing step shows in the test's name.
        for (const QString& step : steps) QTest::newRow(qPrintable(step)) << step;
    }
    void failureLeavesBothFilesAsTheyWere() {
        QFETCH(QString, step);
        // Any open connection is let go of, as another program would see the files.
        const QByteArray general = stateOf(m_shop->generalFile());
        const QByteArray year = stateOf(m_shop->yearFile());
        NewYearOptions options;
        bool reached = false;
        // Throws a database error when opening reaches the chosen step, as if that step had failed
        // there.
        options.beforeStep = [&](const QString& now) {
            if (now != step) return;
            reached = true;
            throw DbError(75, QStringLiteral("refused on purpose"));
        };
        const NewYearOutcome outcome = openNextYear(ctx(), options);
        // Shows the step name is really used by the opening code; a renamed step would otherwise
        // pass unnoticed.
        QVERIFY(reached);
        QVERIFY(!outcome.opened);
        QVERIFY(outcome.message.contains(QStringLiteral("refused on purpose")));
        // Both files are unchanged, no year or staging file is left, and the context and the year
        // list stay on kOld.
        QCOMPARE(stateOf(m_shop->generalFile()), general);
        QCOMPARE(stateOf(m_shop->yearFile()), year);
        QVERIFY(!nextYearMade());
        QVERIFY(!QFile::exists(newYearStagingFile(m_shop->folder(), kNew)));
        QCOMPARE(ctx().OpeningYear, QString::number(kOld));
        QCOMPARE(financialYears(ctx()), (QVector<int>{kOld}));
        // And the year can be opened afterwards.
        QVERIFY(openNextYear(ctx()).opened);
    }

    void aWriteRefusedHalfWay_data() {
        // One case fails the very last write, and one fails when the new file is first written.
        QTest::addColumn<bool>("listing");
        QTest::newRow("new file") << false;
        QTest::newRow("listing the year") << true;
    }
    void aWriteRefusedHalfWay() {
        QFETCH(bool, listing);
        // A trigger on the general data refuses any row added to FinancialYear. That row is the
        // last write of the opening, after the whole new year was made.
        if (listing) {
            // The last write fails, after the whole year was made.
            test::refuseRows(*m_shop->openData(m_shop->generalFile()), QStringLiteral("NoNewYear"),
                             QStringLiteral("BEFORE INSERT"), QStringLiteral("FinancialYear"), {},
                             QStringLiteral("no more years"));
        } else if (TestShop::onServer()) {
            QSKIP("A server shop has no staging file");
        } else {
            // The staging name is taken by a folder: the new file cannot be written.
            QVERIFY(QDir().mkpath(newYearStagingFile(m_shop->folder(), kNew)));
        }
        // Connections are closed before taking the states, so the digests see what another program
        // would see.
        ctx().files.closeAll();
        const QByteArray general = stateOf(m_shop->generalFile());
        const QByteArray year = stateOf(m_shop->yearFile());
        const NewYearOutcome outcome = openNextYear(ctx());
        QVERIFY(!outcome.opened);
        // A failed write is an error, not a refusal: the refused flag is kept for checks made
        // before anything is written.
        QVERIFY(!outcome.refused);
        // Only the trigger's case has a known message; a write into a folder fails with a system
        // error.
        if (listing)
            QVERIFY2(outcome.message.contains(QStringLiteral("no more years")),
                     qPrintable(outcome.message));
        // The failure undoes everything: both old files are untouched and no new year exists or is
        // listed.
        QCOMPARE(stateOf(m_shop->generalFile()), general);
        QCOMPARE(stateOf(m_shop->yearFile()), year);
        QVERIFY(!nextYearMade());
        QCOMPARE(financialYears(ctx()), (QVector<int>{kOld}));
    }

    // A next year's file, or schema, that no financial year lists is set
    // aside as it is, never used nor lost.
    void anUnlistedNextYearIsSetAside() {
        NewYearOptions options;
        // A fixed moment makes the name of the set-aside file or schema predictable: it ends in
        // _20250401-093000.
        options.now = QDateTime(QDate(kNew, 4, 1), QTime(9, 30));
        // A leftover schema for kNew holds one row, 7, that no listed year accounts for.
        if (TestShop::onServer()) {
            auto server = Database::connect(m_shop->server(), {});
            server->exec(QStringLiteral("CREATE SCHEMA year2025"));
            server->exec(QStringLiteral("CREATE TABLE year2025.Leftover (ID bigint)"));
            server->exec(QStringLiteral("INSERT INTO year2025.Leftover (ID) VALUES (7)"));
        } else {
            // A stray file sits where kNew's data file would go, holding plain text.
            QFile left(nextFile());
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("left behind");
        }
        const NewYearOutcome outcome = openNextYear(ctx(), options);
        QVERIFY2(outcome.opened, qPrintable(outcome.message));
        // The new year holds the four carried items, so the leftover was not used as the new year.
        QCOMPARE(ctx().yearDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toLongLong(),
                 4);
        if (TestShop::onServer()) {
            // The leftover schema's contents survive under a name that adds "unlisted" and the
            // fixed moment.
            auto aside = Database::connect(m_shop->server(),
                                           QStringLiteral("year2025_unlisted_20250401-093000"));
            QCOMPARE(aside->scalar(QStringLiteral("SELECT ID FROM Leftover")).toLongLong(), 7);
        } else {
            // The stray file is moved into the Backup folder under a name with Unlisted and the
            // moment, with its bytes kept.
            QFile aside(
                QDir(m_shop->folder())
                    .filePath(QStringLiteral("Backup/Kestrano2025_Unlisted_20250401-093000.KBK")));
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), QByteArray("left behind"));
        }
    }

    // The same rules on a generated year, opened a week before its end.
    void generatedYear() {
        // A fresh shop without setUpShop, so the generator, not the fixture, fills the old year.
        m_shop = std::make_unique<TestShop>();
        Context& c = ctx();
        c.CurrentUserID = 1;
        c.CurrentUserIsAdmin = true;
        Set_General_Settings(c);
        // A fixed seed makes the generated 400 orders on 40 items the same on every run. They are
        // dated up to a week before the year ends.
        GeneratorOptions o;
        o.items = 40;
        o.orders = 400;
        o.seed = 17;
        o.today = QDate(kNew, 3, 24);
        c.clock.set(o.today);
        {
            // The generator is scoped so it is finished and gone before the year is opened.
            ShopGenerator generator(c, o);
            const GeneratorOutcome made = generator.run();
            QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        }
        using View = GeneralAccountsFilter::View;
        const QStringList oldAccounts =
            test::reportRows(generalAccounts(c, wholeRange(View::Detailed)));
        const QStringList oldOrders = test::reportRows(ordersAccounts(c, {}));
        Database& old = c.yearDb();
        const QString opening = QDate(kNew, 4, 1).toString(Qt::ISODate);
        // Orders with at least one line neither cancelled nor returned must all be carried.
        const QList<qint64> withWorkLeft =
            ids(old, QStringLiteral("SELECT DISTINCT ParentID FROM Dress_OBR_Details WHERE"
                                    " COALESCE(IsCancelled, 0) = 0 AND COALESCE(IsReturned, 0) = 0"
                                    " ORDER BY ParentID"));
        QVERIFY(!withWorkLeft.isEmpty());
        // Rows that hold their item on a day of the new year, and such a day.
        struct Held {
            qint64 item;
            QDate day;
        };
        QList<Held> held;
        // Lines not cancelled that hold their item on or after the opening day. A line from 30
        // March to 3 April gives the item and 1 April, the later of its start and the opening day.
        old.forEachRow(QStringLiteral("SELECT DressID, Booking_Date, Return_Date FROM "
                                      "Dress_OBR_Details WHERE COALESCE(IsCancelled, 0) = 0"
                                      " AND Return_Date >= ? AND Booking_Date < Return_Date"),
                       {opening}, [&](const QVector<QVariant>& r) {
                           const QDate from = QDate::fromString(r.at(1).toString(), Qt::ISODate);
                           held.append({r.at(0).toLongLong(), qMax(from, QDate(kNew, 4, 1))});
                           return true;
                       });
        QVERIFY(!held.isEmpty());
        // Line count and money sums of one order, compared before and after carrying.
        const auto money = [&](Database& db, qint64 order) -> QVector<QVariant> {
            const RecordSet rs =
                db.query(QStringLiteral("SELECT COUNT(*), SUM(Rent_Received), SUM(Booking_Deposit),"
                                        " SUM(Return_Refund), SUM(Earnings) FROM Dress_OBR_Details"
                                        " WHERE ParentID = ?"),
                         {order});
            return rs.row(0);
        };
        QHash<qint64, QVector<QVariant>> before;
        for (const qint64 order : withWorkLeft) before.insert(order, money(old, order));

        const NewYearOutcome outcome = openNextYear(c);
        QVERIFY2(outcome.opened, qPrintable(outcome.message));
        Database& next = c.yearDb();
        const QList<qint64> carried =
            ids(next, QStringLiteral("SELECT ID FROM Dress_Order ORDER BY ID"));
        // Each order with work left is carried with exactly the same lines and money.
        for (const qint64 order : withWorkLeft) {
            QVERIFY2(carried.contains(order), qPrintable(QString::number(order)));
            QCOMPARE(money(next, order), before.value(order));
        }
        // Each held item shows taken on its day in the new year.
        for (const Held& h : held) {
            const Vacancy v = Is_Booking_Date_Vacant(c, h.item, 0, h.day, h.day);
            QVERIFY2(!v.vacant, qPrintable(QStringLiteral("item %1 on %2 shows free")
                                               .arg(h.item)
                                               .arg(h.day.toString(Qt::ISODate))));
        }
        // The catalogue count in the new year equals the count the outcome reports.
        QCOMPARE(next.scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toLongLong(),
                 outcome.items);
        // As with the fixture, the new year's totals start at zero.
        QCOMPARE(test::reportRows(generalAccounts(c, wholeRange(View::Summarised))).last(),
                 QStringLiteral("blue:Total||0||0||0|0|0|0"));
        // The old year reads exactly as before, in both reports.
        ReadingYear past(c, kOld);
        QCOMPARE(test::reportRows(generalAccounts(c, wholeRange(View::Detailed))), oldAccounts);
        QCOMPARE(test::reportRows(ordersAccounts(c, {})), oldOrders);
    }

    // A report window reads the past year from its Year list, by keyboard;
    // the Return window names where a carried order was taken.
    void windowsKnowTheYears() {
        // The old year alone is the range the window is expected to set when the past year is
        // chosen.
        GeneralAccountsFilter whole;
        whole.from = QDate(kOld, 4, 1);
        whole.to = QDate(kNew, 3, 31);
        const ReportTable old = generalAccounts(ctx(), whole);
        QVERIFY(openNextYear(ctx()).opened);

        test::ScriptedDialogs dialogs;
        GeneralAccountsWindow w(ctx(), dialogs);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The Year list shows both years, with the current year, kNew, selected.
        QComboBox* year = w.cboYear();
        QVERIFY(year);
        QCOMPARE(year->count(), 2);
        QCOMPARE(year->currentText(), QStringLiteral("2025-26"));
        year->setFocus();
        // Key Down moves from 2025-26 to the next entry, 2024-25.
        QTest::keyClick(year, Qt::Key_Down);
        QCOMPARE(year->currentText(), QStringLiteral("2024-25"));
        // Choosing the past year sets the read year and the date range to that year's bounds.
        QCOMPARE(w.readYear(), kOld);
        QCOMPARE(w.dtpFromDate()->date(), whole.from);
        QCOMPARE(w.dtpToDate()->date(), whole.to);
        QCOMPARE(w.windowTitle(), QStringLiteral("Report: General Accounts (2024-25, read only)"));
        w.cmdShow()->setFocus();
        // Show is pressed with the keyboard, the way the existing comment says the window is used.
        QTest::keyClick(w.cmdShow(), Qt::Key_Return);
        Grid* g = w.sprAccounts();
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'|')));
        // The grid has as many rows as the report. Its cells are counted from 1 and the report's
        // from 0, so the last rows are compared with the offsets.
        QCOMPARE(g->rowCount(), int(old.rows.size()));
        for (int c = 1; c <= g->columnCount(); ++c)
            QCOMPARE(g->text(c, g->rowCount()), old.cell(old.rows.size() - 1, c - 1).text);
        // The program goes on in the current year.
        QCOMPARE(ctx().OpeningYear, QString::number(kNew));

        // 2 April is order 3's return day.
        ctx().clock.set(QDate(kNew, 4, 2));
        BookingReturnWindow r(ctx(), dialogs, BookingService::kReturnForm);
        r.show();
        r.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        // The origin label stays hidden until a carried order is loaded.
        QVERIFY(r.lblCarried()->isHidden());
        // A new entry is started, then order 3 is typed and confirmed with Return.
        r.cmdNewSave()->setFocus();
        QTest::keyClick(r.cmdNewSave(), Qt::Key_Return);
        QTest::keyClicks(r.txtOrderNo(), QStringLiteral("3"));
        QTest::keyClick(r.txtOrderNo(), Qt::Key_Return);
        QCOMPARE(r.lblCustomerName()->text(), QStringLiteral("Customer 3"));
        // Once the carried order loads, the label names its year and old number, and no dialog was
        // shown.
        QVERIFY(r.lblCarried()->isVisible());
        QCOMPARE(r.lblCarried()->text(),
                 QStringLiteral("Carried from 2024-25, where it is Order No. 3"));
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(u'|')));
    }

    void commandLine() {
        // The test's own connections are closed so the admin process can take the shop for itself.
        m_shop->context().files.closeAll();
        // A temporary home keeps the admin process's settings away from the user's.
        QTemporaryDir home;
        // Runs the admin process in the temporary home with the shop folder and database password
        // set. It returns the exit code and the combined output and error text.
        const auto run = [&](const QStringList& args, const QByteArray& input = {}) {
            const test::AdminRun r = test::runAdmin(test::AdminEnvironment(home.path())
                                                        .settingsIn(home.path())
                                                        .withDbPassword(TestShop::kDbPassword)
                                                        .withShopHome(m_shop->folder()),
                                                    args, input);
            return std::make_pair(r.exitCode, QString(r.outText() + r.err));
        };
        // The summarised general accounts for the old year's dates, run before and after opening.
        const QStringList ga{QStringLiteral("report"), QStringLiteral("general-accounts"),
                             QStringLiteral("--view"), QStringLiteral("summarised"),
                             QStringLiteral("--from"), QStringLiteral("2024-04-01"),
                             QStringLiteral("--to"),   QStringLiteral("2025-03-31")};
        const auto before = run(ga);
        QCOMPARE(before.first, 0);

        // A wrong administrator password on stdin ends with exit code 4, and nothing is opened.
        const auto wrong = run({QStringLiteral("new-year")}, "not the password\n");
        QCOMPARE(wrong.first, 4);
        // The administrator password is read from stdin and ends with a newline.
        const auto opened =
            run({QStringLiteral("new-year")}, TestShop::kAdminPassword.toUtf8() + '\n');
        QVERIFY2(opened.first == 0, qPrintable(opened.second));
        QVERIFY(opened.second.contains(QStringLiteral("2025-26 is open")));
        // The output names one backup on a server and several for data files.
        QVERIFY2(opened.second.contains(TestShop::onServer() ? QStringLiteral("\nBackup: ")
                                                             : QStringLiteral("\nBackups: ")),
                 qPrintable(opened.second));

        // The old year, read by its year, gives the same file.
        const auto past = run(ga + QStringList{QStringLiteral("--year"), QStringLiteral("2024")});
        // Reading the old year by number after opening gives output identical to the report made
        // before.
        QCOMPARE(past.first, 0);
        QCOMPARE(past.second, before.second);
        // A year the shop never had gives exit code 12.
        const auto unknown =
            run(ga + QStringList{QStringLiteral("--year"), QStringLiteral("2019")});
        QCOMPARE(unknown.first, 12);
    }
};

}  // namespace kestrano

// The Qt test entry point runs every private slot of TestNewYear, with init and cleanup around
// each.
QTEST_MAIN(kestrano::TestNewYear)
#include "tst_new_year.moc"
