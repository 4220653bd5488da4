/*
 * Runs ShopGenerator on fresh TestShops and checks the year database it fills. It checks that one
 * seed always gives the same rows, and that orders, hand-overs and returns keep the rules of their
 * stored columns. It also checks that refusals write nothing, that a failed batch is undone while
 * earlier batches stay, and that the cache size and clock are handed back. Each rule is an SQL
 * query selecting the rows that break it, passed through withDays so the same text runs on the
 * data files and on the server. kFaults pairs each rule with one statement that must make it find
 * an offender, so a rule that can never fail is caught.
 */
#include "maintenance/shop_generator.h"

#include "maintenance/general_settings.h"
#include "masters/item_service.h"
#include "store/database.h"

#include "support/refused_rows.h"
#include "support/test_shop.h"

#include <QRegularExpression>
#include <QTest>

#include <map>
#include <memory>

using namespace kestrano;
using test::TestShop;

// Lets GeneratorOptions be used as a QTest data column, as
// refusalsComeBeforeAnythingIsWritten_data does.
Q_DECLARE_METATYPE(kestrano::GeneratorOptions)

namespace {

// TestShop's year runs from 1 April 2024 to 31 March 2025.
const QDate kYearStart(2024, 4, 1);
const QDate kYearEnd(2025, 3, 31);
// Two months past the year's end, so the whole year lies before today; it is the default today for
// options().
const QDate kAfterTheYear(2025, 6, 1);

// A shop's context as the companion sets it up: the photo folders, the Admin.
Context& adminContext(TestShop& shop) {
    Context& ctx = shop.context();
    // Settings are loaded first, so the Context holds the folders they set before any generator
    // runs on it.
    Set_General_Settings(ctx);
    // The generator's entries are made as user 1, the administrator; the order headers are checked
    // below for CreatedUserID 1.
    ctx.CurrentUserID = 1;
    ctx.CurrentUserName = QStringLiteral("Admin");
    ctx.CurrentUserIsAdmin = true;
    return ctx;
}

// today defaults to kAfterTheYear. Other fields, such as batchSize and addToExistingOrders, keep
// GeneratorOptions' own defaults unless a test sets them.
GeneratorOptions options(int items, int orders, quint64 seed, const QDate& today = kAfterTheYear) {
    GeneratorOptions o;
    o.items = items;
    o.orders = orders;
    o.seed = seed;
    o.today = today;
    return o;
}

GeneratorOutcome generate(TestShop& shop, const GeneratorOptions& o) {
    // Each call builds a new generator on the shop's admin context. Running twice on one shop
    // therefore starts from what the first run stored.
    ShopGenerator generator(adminContext(shop), o);
    return generator.run();
}

// Every row of every table of the year, sorted.
QStringList dump(const Database& db) {
    // Each line reads table:values, with the values joined by '|' and NULL printed as <null>. Two
    // databases holding the same rows give the same list whatever order the rows went in.
    QStringList lines;
    for (const QString& table : db.tables()) {
        QStringList columns;
        for (const QString& c : db.columns(table)) {
            columns << quoteIdentifier(c);
        }
        const QString list = columns.join(QStringLiteral(", "));
        // Ordering by the full column list gives a fixed order even for tables without a key, so
        // line i of one dump lines up with line i of another.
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
    // Lines are compared before sizes, so a failure shows the first line that differs rather than
    // only that the counts differ. QCOMPARE returns from this function at the first mismatch.
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) QCOMPARE(a.at(i), b.at(i));
    QCOMPARE(a.size(), b.size());
}

// Days in the checks below are written {day Column} or {day Column -1}: the
// data files keep them as text, the server as dates.
QString withDays(const Database& db, const QString& sql) {
    // Matches {day Column}, {day Column +N} or {day Column -N}. Group 1 is the column, with dots
    // allowed for a table prefix; group 2 is the sign and group 3 the number of days. For example,
    // {day Return_Date -1} becomes date(Return_Date, '-1 day') on a data file and
    // (CAST(Return_Date AS date) - 1) on the server.
    static const QRegularExpression day(QStringLiteral(R"(\{day ([\w.]+)(?: ([+-])(\d+))?\})"));
    const bool server = db.engine() == Engine::Server;
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : day.globalMatch(sql)) {
        // Copies the text between the previous match and this one unchanged.
        out += sql.mid(from, m.capturedStart() - from);
        const QString column = m.captured(1);
        const QString sign = m.captured(2);
        const QString days = m.captured(3);
        if (server) {
            out += sign.isEmpty()
                       ? QStringLiteral("CAST(%1 AS date)").arg(column)
                       : QStringLiteral("(CAST(%1 AS date) %2 %3)").arg(column, sign, days);
        } else {
            out += sign.isEmpty() ? QStringLiteral("date(%1)").arg(column)
                                  : QStringLiteral("date(%1, '%2%3 day')").arg(column, sign, days);
        }
        from = m.capturedEnd();
    }
    // Appends the text after the last match. With no match at all, the SQL comes back as it was
    // given.
    return out + sql.mid(from);
}

qint64 count(const Database& db, const QString& sql) {
    return db.scalar(withDays(db, sql)).toLongLong();
}

QDate dateOf(const QVariant& v) {
    // Only the first ten characters are read, so stored text 'yyyy-MM-dd' with or without a time
    // part gives a date; any other text gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// An item row as stored.
struct StoredRow {
    // The fields follow the columns that storedRows selects, in the same order. The flags are true
    // when the stored value is nonzero.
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
    // deposit and refund count toward earned() only once the row is returned. For example, 800
    // received with a 2000 deposit and 1500 refunded earns 800 + 500 = 1300 when back, and 800
    // while still out.
    qint64 deposit = 0, refund = 0;

    // What the row has earned: the rent received and, once it is back, the
    // deposit kept.
    qint64 earned() const { return received + (returned ? deposit - refund : 0); }
};

std::vector<StoredRow> storedRows(const Database& db) {
    std::vector<StoredRow> rows;
    // Rows come ordered by order and then SlNo, so each order's rows arrive together and in line
    // order. generatedOrdersKeepTheRules relies on this when it checks that SlNo runs 1, 2, 3 and
    // so on.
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
    // Two rows clash when their date ranges overlap with both ends counted: a.Booking_Date <=
    // b.Return_Date and a.Return_Date >= b.Booking_Date. So 1–3 and 3–5 April clash, while 1–3 and
    // 4–6 do not. a.ParentID < b.ParentID sees each pair once and does not compare rows of the
    // same order. Rows with IsCancelled 1 are left out.
    const RecordSet clashes = db.query(QStringLiteral(
        "SELECT a.DressID, a.ParentID, b.ParentID FROM Dress_OBR_Details a"
        " JOIN Dress_OBR_Details b ON a.DressID = b.DressID AND a.ParentID < b.ParentID"
        " WHERE (a.IsCancelled = 0 OR a.IsCancelled IS NULL)"
        " AND (b.IsCancelled = 0 OR b.IsCancelled IS NULL)"
        " AND a.Booking_Date <= b.Return_Date AND a.Return_Date >= b.Booking_Date LIMIT 1"));
    // LIMIT 1 keeps only the first clash, which is named in the failure message.
    QVERIFY2(clashes.isEmpty(),
             qPrintable(clashes.isEmpty() ? QString()
                                          : QStringLiteral("item %1 in orders %2 and %3")
                                                .arg(clashes.value(0, 0).toString(),
                                                     clashes.value(0, 1).toString(),
                                                     clashes.value(0, 2).toString())));
}

// A rule that stored hand-overs and returns keep, given as the rows that
// break it: each row names an offender.
struct Rule {
    // name is the rule's text and is also how everyRuleSeesItsFault finds its entry in kFaults, so
    // the two texts must match exactly. offenders is SQL whose first column names each row that
    // breaks the rule; it returns nothing when the rule holds.
    const char* name;
    const char* offenders;
};

// What a row has earned, from its own columns.
#define EARNED                                                                               \
    "(COALESCE(Rent_Received, 0) + CASE WHEN IsReturned = 1 THEN COALESCE(Booking_Deposit, " \
    "0) - COALESCE(Return_Refund, 0) ELSE 0 END)"
// A row that has been handed over and is not yet back.
#define OUT_ROW "IsBooked = 1 AND COALESCE(IsReturned, 0) = 0"
// The first column of an offender query, naming the row by order and item, for example 'order 12
// item 3'.
#define ROW_NAME "'order ' || ParentID || ' item ' || DressID"

// The rules of the row states, the entry totals, the items' status and the
// earnings, computed from the stored columns alone.
const Rule kMovementRules[] = {
    {"an ordered row holds nothing of a hand-over or return",
     "SELECT " ROW_NAME
     " FROM Dress_OBR_Details WHERE COALESCE(IsBooked, 0) = 0 AND (COALESCE(BookingID, 0) <> 0"
     " OR Booking_EntryDate IS NOT NULL OR COALESCE(Booking_Deposit, 0) <> 0"
     " OR COALESCE(IsReturned, 0) <> 0 OR COALESCE(ReturnID, 0) <> 0 OR Return_EntryDate IS NOT "
     "NULL"
     " OR COALESCE(Return_Charges, 0) <> 0 OR COALESCE(Return_Refund, 0) <> 0)"},
    {"a row handed over names a Booking of its order, and that Booking's date",
     "SELECT " ROW_NAME
     " FROM Dress_OBR_Details D WHERE IsBooked = 1 AND NOT EXISTS (SELECT 1 FROM Dress_Booking B"
     " WHERE B.ID = D.BookingID AND B.OrderID = D.ParentID AND B.EntryDate = D.Booking_EntryDate)"},
    {"a row still out holds nothing of a return",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE " OUT_ROW
     " AND (COALESCE(ReturnID, 0) <> 0 OR Return_EntryDate IS NOT NULL"
     " OR COALESCE(Return_Charges, 0) <> 0 OR COALESCE(Return_Refund, 0) <> 0)"},
    {"a returned row was handed over and names a Return of its order, and that Return's date",
     "SELECT " ROW_NAME
     " FROM Dress_OBR_Details D WHERE IsReturned = 1 AND (COALESCE(IsBooked, 0) = 0"
     " OR NOT EXISTS (SELECT 1 FROM Dress_Return T WHERE T.ID = D.ReturnID"
     " AND T.OrderID = D.ParentID AND T.EntryDate = D.Return_EntryDate))"},
    {"nothing comes back before it went out",
     "SELECT " ROW_NAME
     " FROM Dress_OBR_Details WHERE IsReturned = 1 AND Return_EntryDate < Booking_EntryDate"},
    {"the refund is the deposit less the rent balance and the charges",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE IsReturned = 1 AND (Return_Refund IS NULL"
     " OR Return_Refund <> COALESCE(Booking_Deposit, 0) - COALESCE(Rent_Balance, 0)"
     " - COALESCE(Return_Charges, 0))"},
    {"no cancelled row is handed over",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE IsCancelled = 1 AND IsBooked = 1"},
    {"an item is out with one order at most",
     "SELECT 'item ' || DressID FROM Dress_OBR_Details WHERE " OUT_ROW
     " GROUP BY DressID HAVING COUNT(*) > 1"},
    {"a Booking holds rows, and its deposit is theirs",
     "SELECT 'booking ' || B.ID FROM Dress_Booking B WHERE NOT EXISTS (SELECT 1 FROM"
     " Dress_OBR_Details D WHERE D.BookingID = B.ID) OR COALESCE(B.Total_Deposit, 0) <>"
     " (SELECT COALESCE(SUM(Booking_Deposit), 0) FROM Dress_OBR_Details D WHERE D.BookingID = "
     "B.ID)"},
    {"a Return holds rows, and its charges and refund are theirs",
     "SELECT 'return ' || T.ID FROM Dress_Return T WHERE NOT EXISTS (SELECT 1 FROM"
     " Dress_OBR_Details D WHERE D.ReturnID = T.ID) OR COALESCE(T.Total_Charges, 0) <>"
     " (SELECT COALESCE(SUM(Return_Charges), 0) FROM Dress_OBR_Details D WHERE D.ReturnID = T.ID)"
     " OR COALESCE(T.Total_Refund, 0) <>"
     " (SELECT COALESCE(SUM(Return_Refund), 0) FROM Dress_OBR_Details D WHERE D.ReturnID = T.ID)"},
    {"an item out is Booked by the Booking that took it",
     "SELECT 'item ' || M.ID FROM Master M JOIN Dress_OBR_Details D ON D.DressID = M.ID AND"
     " D.IsBooked = 1 AND COALESCE(D.IsReturned, 0) = 0"
     " WHERE COALESCE(M.Status, '') <> 'Booked' OR COALESCE(M.BookingID, 0) <> D.BookingID"},
    {"an item back from its last hand-over is Returned by the Return that took it back last,"
     " or Available after a later hand-over was undone",
     "SELECT 'item ' || M.ID || ' ' || COALESCE(M.Status, '') FROM Master M"
     " WHERE NOT EXISTS (SELECT 1 FROM Dress_OBR_Details D WHERE D.DressID = M.ID AND " OUT_ROW ")"
     " AND EXISTS (SELECT 1 FROM Dress_OBR_Details D WHERE D.DressID = M.ID AND D.IsReturned = 1)"
     " AND NOT ((M.Status = 'Returned' AND M.ReturnID = (SELECT D.ReturnID FROM"
     " Dress_OBR_Details D WHERE D.DressID = M.ID AND D.IsReturned = 1"
     " ORDER BY D.Return_EntryDate DESC, D.ReturnID DESC LIMIT 1))"
     " OR (M.Status = 'Available' AND COALESCE(M.BookingID, 0) = 0))"},
    {"an item never handed over is neither Booked nor Returned",
     "SELECT 'item ' || M.ID || ' ' || COALESCE(M.Status, '') FROM Master M"
     " WHERE NOT EXISTS (SELECT 1 FROM Dress_OBR_Details D WHERE D.DressID = M.ID AND D.IsBooked = "
     "1)"
     " AND (COALESCE(M.Status, '') NOT IN ('', 'Available') OR COALESCE(M.BookingID, 0) <> 0"
     " OR COALESCE(M.ReturnID, 0) <> 0)"},
    {"a row earns its rent received and, once back, the deposit kept; its balance is the rent"
     " still asked",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE COALESCE(Earnings, 0) <> " EARNED
     " OR COALESCE(Return_Balance_Collected, 0) <> COALESCE(Rent_Demand, 0)"
     " - COALESCE(Rent_Discount, 0) - COALESCE(Rent_Received, 0)"},
    {"an order earns what its rows earn",
     "SELECT 'order ' || O.ID FROM Dress_Order O WHERE COALESCE(O.Total_Earnings, 0) <>"
     " (SELECT COALESCE(SUM(" EARNED "), 0) FROM Dress_OBR_Details D WHERE D.ParentID = O.ID)"},
    {"every Return of an order holds the order's whole balance",
     "SELECT 'return ' || T.ID FROM Dress_Return T WHERE COALESCE(T.Total_Balance_Collected, 0) <>"
     " (SELECT COALESCE(SUM(COALESCE(Rent_Demand, 0) - COALESCE(Rent_Discount, 0)"
     " - COALESCE(Rent_Received, 0)), 0) FROM Dress_OBR_Details D WHERE D.ParentID = T.OrderID)"},
};

// What the generator promises besides: %1 is its today.
const Rule kGeneratedMovementRules[] = {
    {"a hand-over is entered on the booking day, by today",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE IsBooked = 1"
     " AND (Booking_EntryDate <> Booking_Date OR Booking_EntryDate > '%1')"},
    {"a return is entered near the return day, by today",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE IsReturned = 1"
     " AND (Return_EntryDate > '%1' OR Return_EntryDate < {day Return_Date -1}"
     " OR Return_EntryDate > {day Return_Date +8})"},
    {"an entry is changed on its day or later, by today",
     "SELECT 'booking ' || ID FROM Dress_Booking WHERE {day ModDate} < EntryDate"
     " OR {day ModDate} > '%1' UNION ALL SELECT 'return ' || ID FROM Dress_Return"
     " WHERE {day ModDate} < EntryDate OR {day ModDate} > '%1'"},
    {"a paymode is picked from the list or left empty",
     "SELECT 'booking ' || ID FROM Dress_Booking WHERE COALESCE(PayMode, '') NOT IN"
     " ('', 'Cash', 'Card', 'UPI') UNION ALL SELECT 'return ' || ID FROM Dress_Return"
     " WHERE COALESCE(PayMode, '') NOT IN ('', 'Cash', 'Card', 'UPI')"},
    {"charges are none or 100 to 1000",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details WHERE IsReturned = 1"
     " AND Return_Charges <> 0 AND (Return_Charges < 100 OR Return_Charges > 1000)"},
    {"a deposit is at most what the item asks",
     "SELECT " ROW_NAME " FROM Dress_OBR_Details D JOIN Master M ON M.ID = D.DressID"
     " WHERE D.IsBooked = 1 AND (D.Booking_Deposit < 0 OR D.Booking_Deposit > M.Deposit_Amount)"},
};

#undef EARNED
#undef OUT_ROW
#undef ROW_NAME

// The rules, the generator's with its today filled in.
std::vector<std::pair<QString, QString>> movementRules(const Database& db, const QDate& today) {
    // kMovementRules come first, then kGeneratedMovementRules. withDays runs before the %1
    // replacement, and only the generator's rules hold %1. With today 2025-06-01,
    // Booking_EntryDate > '%1' becomes Booking_EntryDate > '2025-06-01'.
    std::vector<std::pair<QString, QString>> rules;
    for (const Rule& rule : kMovementRules)
        rules.emplace_back(QString::fromUtf8(rule.name),
                           withDays(db, QString::fromUtf8(rule.offenders)));
    for (const Rule& rule : kGeneratedMovementRules) {
        rules.emplace_back(QString::fromUtf8(rule.name),
                           withDays(db, QString::fromUtf8(rule.offenders))
                               .replace(QStringLiteral("%1"), today.toString(Qt::ISODate)));
    }
    return rules;
}

// The first few offenders of a rule.
QStringList offendersOf(const Database& db, const QString& offenders) {
    QStringList names;
    db.forEachRow(
        QStringLiteral("SELECT * FROM (") + offenders + QStringLiteral(") AS Offenders LIMIT 5"),
        {}, [&](const QVector<QVariant>& row) {
            names << row.at(0).toString();
            return true;
        });
    return names;
}

void keepsTheMovementRules(const Database& db, const QDate& today) {
    // QVERIFY2 returns from this function at the first rule that has offenders, naming the rule
    // and up to five of them. Callers check QTest::currentTestFailed to stop as well.
    for (const auto& [name, offenders] : movementRules(db, today)) {
        const QStringList found = offendersOf(db, offenders);
        QVERIFY2(found.isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + found.join(QStringLiteral(", "))));
    }
}

// One stored value put wrong, for each rule: the rule must see it.
struct Fault {
    // rule must equal a Rule's name exactly. change is one statement that must touch exactly one
    // row and make that rule report an offender.
    const char* rule;
    const char* change;
};

// Selects the first row, by order and then SlNo, that meets the condition, by comparing the pair
// (ParentID, SlNo) with the subquery's row. Each change therefore hits exactly one row.
#define ONE_ROW(condition)                                                              \
    "(ParentID, SlNo) = (SELECT ParentID, SlNo FROM Dress_OBR_Details WHERE " condition \
    " ORDER BY ParentID, SlNo LIMIT 1)"

// Each change breaks its rule by a small step. For example, Total_Deposit + 1 on the lowest
// Booking makes it differ by 1 from the sum of its rows' deposits. Setting IsReturned = 0 on a
// returned row whose item is out with another order leaves that item out twice.
const Fault kFaults[] = {
    {"an ordered row holds nothing of a hand-over or return",
     "UPDATE Dress_OBR_Details SET Booking_Deposit = 500 WHERE " ONE_ROW(
         "COALESCE(IsBooked, 0) = 0")},
    {"a row handed over names a Booking of its order, and that Booking's date",
     "UPDATE Dress_OBR_Details SET Booking_EntryDate = {day Booking_EntryDate -1}"
     " WHERE " ONE_ROW("IsBooked = 1")},
    {"a row still out holds nothing of a return",
     "UPDATE Dress_OBR_Details SET Return_Charges = 100 WHERE " ONE_ROW(
         "IsBooked = 1 AND COALESCE(IsReturned, 0) = 0")},
    {"a returned row was handed over and names a Return of its order, and that Return's date",
     "UPDATE Dress_OBR_Details SET ReturnID = ReturnID + 100000 WHERE " ONE_ROW("IsReturned = 1")},
    {"nothing comes back before it went out",
     "UPDATE Dress_OBR_Details SET Return_EntryDate = {day Booking_EntryDate -1}"
     " WHERE " ONE_ROW("IsReturned = 1")},
    {"the refund is the deposit less the rent balance and the charges",
     "UPDATE Dress_OBR_Details SET Return_Refund = Return_Refund + 1 WHERE " ONE_ROW(
         "IsReturned = 1")},
    {"no cancelled row is handed over",
     "UPDATE Dress_OBR_Details SET IsCancelled = 1 WHERE " ONE_ROW("IsBooked = 1")},
    {"an item is out with one order at most",
     "UPDATE Dress_OBR_Details SET IsReturned = 0 WHERE " ONE_ROW(
         "IsReturned = 1 AND DressID IN (SELECT DressID FROM Dress_OBR_Details"
         " WHERE IsBooked = 1 AND COALESCE(IsReturned, 0) = 0)")},
    {"a Booking holds rows, and its deposit is theirs",
     "UPDATE Dress_Booking SET Total_Deposit = Total_Deposit + 1"
     " WHERE ID = (SELECT MIN(ID) FROM Dress_Booking)"},
    {"a Return holds rows, and its charges and refund are theirs",
     "UPDATE Dress_Return SET Total_Refund = Total_Refund - 1"
     " WHERE ID = (SELECT MIN(ID) FROM Dress_Return)"},
    {"an item out is Booked by the Booking that took it",
     "UPDATE Master SET BookingID = BookingID + 1 WHERE ID = (SELECT MIN(DressID) FROM"
     " Dress_OBR_Details WHERE IsBooked = 1 AND COALESCE(IsReturned, 0) = 0)"},
    {"an item back from its last hand-over is Returned by the Return that took it back last,"
     " or Available after a later hand-over was undone",
     "UPDATE Master SET Status = 'Booked' WHERE ID = (SELECT MIN(ID) FROM Master"
     " WHERE Status = 'Returned')"},
    {"an item never handed over is neither Booked nor Returned",
     "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Status, ReturnID)"
     " VALUES (1, 99999, 'Dress', 4999, 'Never rented', 'Returned', 3)"},
    {"a row earns its rent received and, once back, the deposit kept; its balance is the rent"
     " still asked",
     "UPDATE Dress_OBR_Details SET Earnings = Rent_Received WHERE " ONE_ROW(
         "IsReturned = 1 AND Booking_Deposit <> Return_Refund")},
    {"an order earns what its rows earn",
     "UPDATE Dress_Order SET Total_Earnings = Total_Earnings + 1"
     " WHERE ID = (SELECT MIN(ID) FROM Dress_Order)"},
    {"every Return of an order holds the order's whole balance",
     "UPDATE Dress_Return SET Total_Balance_Collected = 0"
     " WHERE ID = (SELECT MIN(ID) FROM Dress_Return WHERE Total_Balance_Collected <> 0)"},
    {"a hand-over is entered on the booking day, by today",
     "UPDATE Dress_OBR_Details SET Booking_Date = {day Booking_Date -1} WHERE " ONE_ROW(
         "IsBooked = 1")},
    {"a return is entered near the return day, by today",
     "UPDATE Dress_OBR_Details SET Return_Date = {day Return_EntryDate +2} WHERE " ONE_ROW(
         "IsReturned = 1")},
    {"an entry is changed on its day or later, by today",
     "UPDATE Dress_Return SET ModDate = {day EntryDate -1}"
     " WHERE ID = (SELECT MAX(ID) FROM Dress_Return)"},
    {"a paymode is picked from the list or left empty",
     "UPDATE Dress_Booking SET PayMode = 'Cheque' WHERE ID = (SELECT MAX(ID) FROM Dress_Booking)"},
    {"charges are none or 100 to 1000",
     "UPDATE Dress_OBR_Details SET Return_Charges = 50 WHERE " ONE_ROW("IsReturned = 1")},
    {"a deposit is at most what the item asks",
     "UPDATE Dress_OBR_Details SET Booking_Deposit = 99999 WHERE " ONE_ROW("IsBooked = 1")},
};

#undef ONE_ROW

}  // namespace

class TestGenerator : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void theSameSeedGivesTheSameShop() {
        // Two shops made with seed 42 must dump identically and a third made with seed 43 must
        // differ, so the seed alone decides the data.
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
        // The orders asked for are split between made.orders and made.ordersWithoutItem. Only
        // made.orders is expected in Dress_Order.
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
        // With today on 15 September 2024, the order dates must fall between 1 April and 15
        // September 2024.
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
        // More than half the orders asked for must be stored. For example, 300 asked on the
        // crowded six-item catalogue needs more than 150.
        QVERIFY(made.orders > orders / 2);

        noItemIsPromisedTwice(db);
        // Items come back to be rented again, so the check above had work to do.
        QVERIFY(count(db, QStringLiteral(
                              "SELECT COUNT(*) FROM (SELECT DressID FROM "
                              "Dress_OBR_Details GROUP BY DressID HAVING COUNT(*) > 1) AS Again")) >
                0);

        const std::vector<StoredRow> rows = storedRows(db);
        std::map<qint64, std::vector<StoredRow>> byOrder;
        // std::map keys orders by ID, and each vector keeps the rows in SlNo order because
        // storedRows returns them sorted.
        for (const StoredRow& r : rows) byOrder[r.order].push_back(r);

        // Order dates run from the year's start to today or the year's end, whichever comes first;
        // for today 2025-06-01 the last allowed day is 2025-03-31.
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
            // MobileNo_1 has exactly ten characters, RefNo holds the order's ID as text, and
            // CreatedUserID is the user set by adminContext.
            QCOMPARE(headers.value(h, 9).toString().size(), 10);
            QCOMPARE(headers.value(h, 10).toString(), QString::number(id));
            QCOMPARE(headers.value(h, 11).toLongLong(), qint64(1));

            const std::vector<StoredRow>& lines = byOrder[id];
            // Each order holds one to four rows with no item twice. Each row is booked 0 to 60
            // days after the order and comes back 0 to 7 days after booking.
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
                // The balance is rent minus discount minus received. For example, 1500 rent, 200
                // discount and 500 received leaves 800. It must not be negative, and
                // Return_Balance_Collected holds the same amount.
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
        // Every stored order has rows, and the cancelled rows across all orders add up to what the
        // generator reported.
        QCOMPARE(int(byOrder.size()), made.orders);
        QCOMPARE(cancelled, made.cancelledRows);
    }

    void handOversAndReturnsKeepTheRules_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("everyKind");  // enough entries for every kind of change and state
        QTest::newRow("a year gone by") << 60 << 200 << kAfterTheYear << true;
        QTest::newRow("a year in progress") << 60 << 200 << QDate(2024, 9, 15) << true;
        // Items go out again soon after they are back.
        QTest::newRow("a crowded catalogue") << 6 << 300 << kAfterTheYear << false;
    }

    void handOversAndReturnsKeepTheRules() {
        QFETCH(int, items);
        QFETCH(int, orders);
        QFETCH(QDate, today);
        QFETCH(bool, everyKind);
        TestShop shop;
        const GeneratorOutcome made = generate(shop, options(items, orders, 7, today));
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        QVERIFY(shop.errors().shown.isEmpty());
        const Database& db = shop.context().yearDb();

        keepsTheMovementRules(db, today);
        // Stops here once a rule has failed, so that the counts below do not add failures that
        // follow from it.
        if (QTest::currentTestFailed()) return;

        // What it says it made is what is stored.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Booking")),
                 qint64(made.bookings));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Return")),
                 qint64(made.returns));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                          " WHERE IsBooked = 1")),
                 qint64(made.handedOverRows));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                          " WHERE IsReturned = 1")),
                 qint64(made.returnedRows));

        // Most pieces whose day has come went out, and most of those came back.
        const qint64 due = count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details WHERE"
                                                    " COALESCE(IsCancelled, 0) = 0 AND "
                                                    "Booking_Date <= '%1'")
                                         .arg(today.toString(Qt::ISODate)));
        // due counts the uncancelled rows whose booking day is on or before today. At least 80% of
        // them, but not all, must have gone out: 400 due needs 320 to 399. Of those handed over,
        // 60% up to all but one must be back.
        QVERIFY2(made.handedOverRows >= due * 8 / 10 && made.handedOverRows < due,
                 qPrintable(QStringLiteral("%1 of %2").arg(made.handedOverRows).arg(due)));
        QVERIFY2(
            made.returnedRows >= made.handedOverRows * 6 / 10 &&
                made.returnedRows < made.handedOverRows,
            qPrintable(QStringLiteral("%1 of %2").arg(made.returnedRows).arg(made.handedOverRows)));
        // Some orders went out, or came back, in two parts.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT OrderID FROM Dress_Booking"
                                         " GROUP BY OrderID HAVING COUNT(*) > 1) AS Parts")) > 0);
        // Deposits short of the rent still due and the charges give negative refunds.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                         " WHERE IsReturned = 1 AND Return_Refund < 0")) > 0);
        // Charges must appear on at least one returned row.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                         " WHERE IsReturned = 1 AND Return_Charges > 0")) > 0);
        // At least one Booking has an empty PayMode, which kGeneratedMovementRules allows besides
        // Cash, Card and UPI.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Booking"
                                         " WHERE COALESCE(PayMode, '') = ''")) > 0);

        // An entry changed the day after carries that day; a deleted one leaves
        // its number unused.
        QCOMPARE(
            count(db, QStringLiteral(
                          "SELECT COUNT(*) FROM Dress_Booking WHERE {day ModDate} > EntryDate")),
            qint64(made.editedBookings));
        QCOMPARE(
            count(db, QStringLiteral(
                          "SELECT COUNT(*) FROM Dress_Return WHERE {day ModDate} > EntryDate")),
            qint64(made.editedReturns));
        // MAX(ID) minus COUNT(*) counts the unused numbers. With Booking IDs up to 10 and eight
        // left, 10 - 8 = 2 deleted Bookings are expected.
        QCOMPARE(
            count(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) - COUNT(*) FROM Dress_Booking")),
            qint64(made.deletedBookings));
        QCOMPARE(
            count(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) - COUNT(*) FROM Dress_Return")),
            qint64(made.deletedReturns));
        // The crowded catalogue stops here, since its data need not hold every kind of state and
        // change.
        if (!everyKind) return;
        // Items end out with a customer, and back.
        for (const char* status : {"Booked", "Returned"}) {
            QVERIFY2(count(db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Status = '%1'")
                                   .arg(QLatin1String(status))) > 0,
                     status);
        }
        // The year runs long enough for every kind of edit and delete to happen at least once.
        QVERIFY(made.editedBookings > 0);
        QVERIFY(made.editedReturns > 0);
        QVERIFY(made.deletedBookings > 0);
        QVERIFY(made.deletedReturns > 0);
    }

    // The rules above see a fault of each kind they are about.
    void everyRuleSeesItsFault() {
        TestShop shop;
        const GeneratorOutcome made = generate(shop, options(60, 200, 7));
        QVERIFY2(made.result == GeneratorOutcome::Result::Done, qPrintable(made.message));
        Database& db = shop.context().yearDb();
        // Each change runs in a Transaction that lives for one loop pass and is not committed in
        // this code. exec must report exactly one changed row, so a change whose condition found
        // no row fails here instead of letting the rule pass on nothing.
        for (const auto& [name, offenders] : movementRules(db, kAfterTheYear)) {
            const Fault* fault = nullptr;
            for (const Fault& f : kFaults)
                if (name == QString::fromUtf8(f.rule)) fault = &f;
            // A rule with no entry of the same name in kFaults fails the test, so every rule added
            // needs one.
            QVERIFY2(fault, qPrintable(QStringLiteral("no fault for: ") + name));
            Transaction undo(db);
            QVERIFY2(db.exec(withDays(db, QString::fromUtf8(fault->change))) == 1,
                     qPrintable(name));
            QVERIFY2(!offendersOf(db, offenders).isEmpty(), qPrintable(name));
        }
    }

    void theCatalogueTakesFreeCodesOfBothKinds() {
        TestShop shop;
        Context& ctx = adminContext(shop);
        // Dress code 1 and Jewellery code 5001 are taken by hand first. The generator must work
        // around them and leave both items as they are.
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
        // Ten items are asked for and no orders, so only the catalogue changes.
        QCOMPARE(made.items, 10);

        const Database& db = ctx.yearDb();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Name = 'Kept as it "
                                          "is' AND Code IN (1, 5001)")),
                 qint64(2));
        const RecordSet rs = db.query(QStringLiteral(
            "SELECT Type, Code, Name, Rent_Amount, Deposit_Amount, Color, Size FROM Master"
            " WHERE Name <> 'Kept as it is' ORDER BY Type, Code"));
        // Ten generated items, each with a name, a rent above 0, a deposit at least equal to the
        // rent, a colour and a size.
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
        QCOMPARE(generate(shop, options(20, 30, 1, QDate(2024, 9, 15))).result,
                 GeneratorOutcome::Result::Done);
        const Database& db = shop.context().yearDb();
        const QStringList before = dump(db);

        // The second run has a new seed and addToExistingOrders left unset. It must be refused,
        // count at least 25 earlier orders out of the 30 asked, make no item, and leave the dump
        // unchanged.
        const GeneratorOutcome refused = generate(shop, options(20, 30, 2));
        QCOMPARE(refused.result, GeneratorOutcome::Result::Refused);
        QVERIFY(refused.message.contains(QStringLiteral("already has")));
        QVERIFY(refused.earlierOrders >= 25);
        QCOMPARE(refused.items, 0);
        compareDumps(dump(db), before);

        // lastEntry and bookings mark the end of what the first run stored. New Bookings, with IDs
        // above bookings, must not be entered before the last Return.
        const QString lastEntry =
            db.scalar(QStringLiteral("SELECT MAX(EntryDate) FROM Dress_Return")).toString();
        const qint64 bookings = count(db, QStringLiteral("SELECT MAX(ID) FROM Dress_Booking"));
        QVERIFY(!lastEntry.isEmpty() && bookings > 0);
        // No new items are asked for; the added orders use the catalogue already stored.
        GeneratorOptions adding = options(0, 30, 2);
        adding.addToExistingOrders = true;
        const GeneratorOutcome added = generate(shop, adding);
        QVERIFY2(added.result == GeneratorOutcome::Result::Done, qPrintable(added.message));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Order")),
                 refused.earlierOrders + added.orders);
        // The new orders keep clear of the days the stored ones hold.
        noItemIsPromisedTwice(db);
        // Their pieces go out only after what was entered before, so that the
        // items' status follows the days.
        QVERIFY(added.bookings > 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Booking"
                                          " WHERE ID > %1 AND EntryDate < '%2'")
                               .arg(bookings)
                               .arg(lastEntry)),
                 qint64(0));
        // The adding run used kAfterTheYear as its today, so the rules are checked against that
        // day.
        keepsTheMovementRules(db, kAfterTheYear);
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
        // The dumps before and after must match line for line, so a refusal leaves every table as
        // it was.
        const QStringList before = dump(shop.context().yearDb());
        const GeneratorOutcome outcome = generate(shop, given);
        QCOMPARE(outcome.result, GeneratorOutcome::Result::Refused);
        QVERIFY2(outcome.message.contains(why), qPrintable(outcome.message));
        compareDumps(dump(shop.context().yearDb()), before);
    }

    // A save that fails undoes the whole batch it is in; the batches before
    // it stay.
    void aFailedSaveUndoesItsWholeBatch_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("orders");
        QTest::newRow("an order") << QStringLiteral("Dress_Order") << QStringLiteral("NEW.ID = 7")
                                  << 20 << 5;
        // refuseRows is given AFTER INSERT, a table and a condition, and makes that insert fail
        // with 'disk trouble'. In batches of 5, order ID 7 falls in the second batch (6–10), so 20
        // items and orders 1–5 remain. Item code 8 falls in the second item batch, so 5 items and
        // no orders remain.
        QTest::newRow("an item") << QStringLiteral("Master") << QStringLiteral("NEW.Code = 8") << 5
                                 << 0;
        // Each batch then holds Bookings and Returns both.
        QTest::newRow("a return") << QStringLiteral("Dress_Return") << QStringLiteral("NEW.ID = 4")
                                  << 20 << 12;
    }

    void aFailedSaveUndoesItsWholeBatch() {
        QFETCH(QString, table);
        QFETCH(QString, condition);
        QFETCH(int, items);
        QFETCH(int, orders);
        TestShop shop;
        Database& db = adminContext(shop).yearDb();
        test::refuseRows(db, QStringLiteral("fail"), QStringLiteral("AFTER INSERT"), table,
                         condition, QStringLiteral("disk trouble"));
        // All three cases ask for 20 items and 12 orders. batchSize 5 puts each failure in a known
        // batch.
        GeneratorOptions o = options(20, 12, 3);
        o.batchSize = 5;
        const GeneratorOutcome outcome = generate(shop, o);
        QCOMPARE(outcome.result, GeneratorOutcome::Result::Failed);
        QVERIFY2(outcome.message.contains(QStringLiteral("disk trouble")),
                 qPrintable(outcome.message));
        // The failure is shown exactly once.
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
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Booking")),
                 qint64(outcome.bookings));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_Return")),
                 qint64(outcome.returns));
        // Return 4 failed, so fewer than four Returns remain after its batch was undone.
        QVERIFY(outcome.returns < 4);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                          " WHERE IsBooked = 1")),
                 qint64(outcome.handedOverRows));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Dress_OBR_Details"
                                          " WHERE IsReturned = 1")),
                 qint64(outcome.returnedRows));
        keepsTheMovementRules(db, kAfterTheYear);
        // No transaction is left open after the failure.
        QVERIFY(!db.inTransaction());
    }

    // The year's file is shared with the windows: the generator keeps more of
    // it in memory only while it runs.
    void thePageCacheIsGivenBackItsSize() {
        if (TestShop::onServer()) QSKIP("The server keeps its own cache: a data file's only.");
        TestShop shop;
        Database& db = adminContext(shop).yearDb();
        // A negative cache_size is a size in KiB in SQLite. The generator must leave this value in
        // place when it ends.
        db.exec(QStringLiteral("PRAGMA cache_size = -3000"));
        QCOMPARE(generate(shop, options(10, 20, 4)).result, GeneratorOutcome::Result::Done);
        QCOMPARE(count(db, QStringLiteral("PRAGMA cache_size")), qint64(-3000));
        QVERIFY(!db.inTransaction());
    }

    // Each entry is stamped on its own day; the shop's clock is given back
    // as it was.
    void theClockIsGivenBack() {
        TestShop shop;
        Context& ctx = adminContext(shop);
        const QDateTime before(QDate(2024, 11, 2), QTime(8, 5));
        // The clock is set to a fixed time. After the run, now() must give back that same time.
        ctx.clock.set(before);
        QCOMPARE(generate(shop, options(10, 20, 4)).result, GeneratorOutcome::Result::Done);
        QCOMPARE(ctx.clock.now(), before);
    }

    void progressIsToldForEveryCommittedBatch() {
        TestShop shop;
        // 12 items in batches of 5 report 5/12, 10/12 and 12/12; 11 orders report 5/11, 10/11 and
        // 11/11.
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
        // total is read from the text after the last '/' of the last message.
        const int total = last.mid(last.lastIndexOf(QLatin1Char('/')) + 1).toInt();
        // Bookings and Returns alone add up to at most total, since edits and deletes are steps
        // too.
        QVERIFY(total >= made.bookings + made.returns);
        QStringList expected;
        // Progress is told every 5 steps, with the last message at total. With total 23 the list
        // is 5/23, 10/23, 15/23, 20/23, 23/23.
        for (int done = 5; done < total + 5; done += 5)
            expected << QStringLiteral("bookings and returns %1/%2")
                            .arg(std::min(done, total))
                            .arg(total);
        QCOMPARE(movements, expected);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
