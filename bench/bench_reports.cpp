// The report windows' work on the generated big shop (9,999 items, a year of
// 20,000 orders with their hand-overs and returns): General Accounts in
// detail over the whole year, every order's Orders Accounts, and the alerts
// due on the year's last day, each through the report code and then into a
// grid as a report window fills it. Beside each, "raw": the same figures
// from the plainest fast SQL of the engine, read with the engine's own calls
// (sqlite3_* on the connection the reports use; on a server libpq's
// PQexecParams with text results, on a connection of its own to the same
// schema), into the same grid. A summary at the end gives both times, their
// ratio, and whether the two tables' CSV is the same.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reports
// The shop is generated once per run into a temporary folder; with
// KESTRANO_BENCH_SHOP=FOLDER it is generated there the first time and reused
// afterwards (bench_orders makes and takes the same shop). With
// KESTRANO_BENCH_SERVER=<libpq connection string> a new shop is made in that
// database instead (see bench_shop.h).

#include "bench_shop.h"

#include "alerts/alerts_report.h"
#include "core/context.h"
#include "core/error_report.h"
#include "masters/photo_store.h"
#include "reports/all_items.h"
#include "reports/general_accounts.h"
#include "reports/item_history.h"
#include "reports/orders_accounts.h"
#include "reports/report_table.h"
#include "shell/grid.h"
#include "store/database.h"
#include "store/sqlite_database.h"

#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

using namespace kestrano;

namespace {

using BigShop = bench::BenchShop;

// ---- raw SQL: the engine's own calls

// The connection raw SQL reads a server shop's year with: libpq's own, to
// the schema the reports read.
PGconn* serverConnection(Context& ctx) {
    // Holds the one connection for the whole process, so every raw statement on a server shop
    // reuses it; the destructor closes it when statics are torn down at exit.
    struct Connection {
        PGconn* conn = nullptr;
        ~Connection() { PQfinish(conn); }
    };
    static Connection c;
    // Only the first call connects and sets up the session; every later call returns that same
    // connection.
    if (c.conn) return c.conn;
    c.conn = PQconnectdb(ctx.files.server().toUtf8().constData());
    // The session settings match how results are read: UTF-8 text for QString::fromUtf8, ISO dates
    // so the first ten characters parse as yyyy-MM-dd, and the year's schema first on the search
    // path so the unqualified table names resolve to the shop the reports read.
    const QByteArray setUp =
        "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD';"
        " SET search_path = " +
        quoteIdentifier(serverSchemaOf(ctx.YearDataFile)).toUtf8() + ", public";
    PGresult* r = PQexec(c.conn, setUp.constData());
    // A failed set-up is only printed; the connection is returned all the same, and the statements
    // then report their own errors.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        fprintf(stderr, "raw SQL has no server: %s\n", PQerrorMessage(c.conn));
    }
    PQclear(r);
    return c.conn;
}

// One statement and its rows, with each engine's own calls: the embedded
// engine's text (?1, ?2) or the server's ($1, $2).
class Statement {
  public:
    // On a server nothing is prepared here: the SQL is kept and sent with its parameters on the
    // first next(). On the embedded engine the statement is prepared at once on the reports' own
    // handle, and the database is taken to be a SqliteDatabase whenever its engine isn't Server.
    Statement(Context& ctx, const char* embeddedSql, const char* serverSql) {
        Database& db = ctx.yearDb();
        if (db.engine() == Engine::Server) {
            m_conn = serverConnection(ctx);
            m_sql = serverSql;
            return;
        }
        sqlite3* handle = static_cast<SqliteDatabase&>(db).handle();
        // If preparing fails, m_stmt stays null, next() returns false at once, and error() holds
        // the engine's message.
        if (sqlite3_prepare_v2(handle, embeddedSql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(handle));
        }
    }
    // Only one of the two handles is ever set; both calls do nothing for a null handle.
    ~Statement() {
        sqlite3_finalize(m_stmt);
        PQclear(m_result);
    }
    // A copy would leave two objects owning the same statement or result, each freeing it.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Dates go in as yyyy-MM-dd text on both engines, the form the stored dates compare against;
    // index is 1-based, as in ?1 or $1.
    void bind(int index, const QDate& date) {
        const QByteArray text = date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        if (m_conn) {
            // The server's values are collected by position and read only when next() first runs,
            // so every bind must come before it; binding 2 first grows the list to two, with the
            // first still empty.
            if (int(m_params.size()) < index) m_params.resize(index);
            m_params[index - 1] = text;
            return;
        }
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the QByteArray dies
        // when this method returns.
        sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // Moves to the next row and says whether there is one. The server's whole result is fetched on
    // the first call, then m_row walks it from -1: with 3 rows the calls return true at rows 0, 1
    // and 2 and false at 3.
    bool next() {
        if (!m_conn) return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
        if (!m_result) {
            std::vector<const char*> values;
            for (const QByteArray& p : m_params) values.push_back(p.constData());
            // No parameter types are passed, so the server infers them from the SQL; the last 0
            // asks for results as text, which number() and text() parse.
            m_result = PQexecParams(m_conn, m_sql, int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
            // The failed result is kept so the destructor clears it, and the message goes to
            // error().
            if (PQresultStatus(m_result) != PGRES_TUPLES_OK) {
                m_error = QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed();
                return false;
            }
        }
        return ++m_row < PQntuples(m_result);
    }
    // A SQL NULL, such as a SUM over no rows, reads as 0 on both engines: libpq gives an empty
    // string, which strtoll turns into 0, and sqlite3_column_int64 returns 0.
    qint64 number(int col) const {
        if (m_conn) return std::strtoll(PQgetvalue(m_result, m_row, col), nullptr, 10);
        return sqlite3_column_int64(m_stmt, col);
    }
    // The length is passed so the text isn't cut at an embedded NUL; a NULL value gives an empty
    // string.
    QString text(int col) const {
        if (m_conn) {
            return QString::fromUtf8(PQgetvalue(m_result, m_row, col),
                                     PQgetlength(m_result, m_row, col));
        }
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    const QString& error() const { return m_error; }

  private:
    sqlite3_stmt* m_stmt = nullptr;
    // Set only on a server; whether it is null is how every method picks between the two engines.
    PGconn* m_conn = nullptr;
    const char* m_sql = nullptr;
    // The server's bound values in parameter order; each QByteArray keeps its text alive while
    // PQexecParams reads it.
    std::vector<QByteArray> m_params;
    PGresult* m_result = nullptr;
    // The current row of the server's result; -1 until the first next().
    int m_row = -1;
    QString m_error;
};

// Money columns are the common case, hence right alignment unless another is given.
ReportColumn column(const char* caption, int width, ReportAlign align = ReportAlign::Right) {
    return {QString::fromUtf8(caption), width, align};
}

// Only the first ten characters are parsed, so a stored value with or without a time, such as
// 2024-03-05 or 2024-03-05 10:00:00, reads the same; with dd-MM-yyyy it gives 05-03-2024, and an
// unparseable value gives an empty string.
QString dayText(const QString& stored, const QString& format) {
    return QDate::fromString(stored.left(10), Qt::ISODate).toString(format);
}

// Per day: the six sums of the three kinds and the order numbers of each.
ReportTable rawGeneralAccounts(Context& ctx, const QDate& from, const QDate& to) {
    ReportTable table;
    table.title = kGeneralAccountsCaption;
    table.columns = {column("Date", 1200, ReportAlign::Centre),
                     column("Order\r\nOrder No.s", 1200, ReportAlign::Left),
                     column("Rent\r\nReceived", 1200),
                     column("Booking\r\nOrder No.s", 1200, ReportAlign::Left),
                     column("Deposit\r\nCollected", 1200),
                     column("Return\r\nOrder No.s", 1200, ReportAlign::Left),
                     column("Charges", 1200),
                     column("Balance\r\nCollected", 1200),
                     column("Refund", 1200),
                     column("Earnings", 1200)};
    // Two statements, each reading the rows in their own order (the year is
    // nearly all of them, so the dates' indexes would only add lookups): the
    // order lists of each kind by day, which go by the date alone, then the
    // sums by day of the rows that count.
    QHash<QString, QString> lists[3];
    {
        // UNION, not UNION ALL, drops repeated (kind, day, order) triples, so an order with
        // several lines on one day is listed once, and ORDER BY 1, 2, 3 keeps each day's numbers
        // ascending. NOT INDEXED makes SQLite scan the table rather than go through a date index.
        Statement q(
            ctx,
            "SELECT 0, Order_EntryDate, ParentID FROM Dress_OBR_Details NOT INDEXED"
            " WHERE YourProfileID = 1 AND Order_EntryDate BETWEEN ?1 AND ?2"
            " UNION SELECT 1, Booking_EntryDate, ParentID FROM Dress_OBR_Details NOT INDEXED"
            " WHERE YourProfileID = 1 AND Booking_EntryDate BETWEEN ?1 AND ?2"
            " UNION SELECT 2, Return_EntryDate, ParentID FROM Dress_OBR_Details NOT INDEXED"
            " WHERE YourProfileID = 1 AND Return_EntryDate BETWEEN ?1 AND ?2"
            " ORDER BY 1, 2, 3",
            "SELECT 0, Order_EntryDate, ParentID FROM Dress_OBR_Details"
            " WHERE YourProfileID = 1 AND Order_EntryDate BETWEEN $1 AND $2"
            " UNION SELECT 1, Booking_EntryDate, ParentID FROM Dress_OBR_Details"
            " WHERE YourProfileID = 1 AND Booking_EntryDate BETWEEN $1 AND $2"
            " UNION SELECT 2, Return_EntryDate, ParentID FROM Dress_OBR_Details"
            " WHERE YourProfileID = 1 AND Return_EntryDate BETWEEN $1 AND $2"
            " ORDER BY 1, 2, 3");
        q.bind(1, from);
        q.bind(2, to);
        while (q.next()) {
            // The first column is the kind, 0 order, 1 booking, 2 return, and picks the list; the
            // key is the day text as stored, which the sums below look up with the same stored
            // text. Orders 7 and 12 booked on one day give "7, 12".
            QString& list = lists[int(q.number(0))][q.text(1)];
            if (!list.isEmpty()) list += QStringLiteral(", ");
            list += QString::number(q.number(2));
        }
        // An error leaves the lists partly filled; the table is marked incomplete so the benchmark
        // skips it.
        if (!q.error().isEmpty()) table.complete = false;
    }
    // Each branch puts its amounts in its own slots and zeros in the rest, so GROUP BY Day adds
    // the three kinds of one date into one row. Bookings count only when IsBooked is 1 and returns
    // only when IsReturned is 1; the server's version needs the alias T on the subquery.
    Statement q(ctx,
                "SELECT Day, SUM(A1), SUM(A2), SUM(A3), SUM(A4), SUM(A5), SUM(A6) FROM ("
                " SELECT Order_EntryDate AS Day, Rent_Received AS A1, 0 AS A2, 0 AS A3, 0 AS A4,"
                " 0 AS A5, Earnings AS A6 FROM Dress_OBR_Details NOT INDEXED"
                " WHERE YourProfileID = 1 AND Order_EntryDate BETWEEN ?1 AND ?2"
                " UNION ALL SELECT Booking_EntryDate, 0, Booking_Deposit, 0, 0, 0, 0"
                " FROM Dress_OBR_Details NOT INDEXED WHERE YourProfileID = 1 AND IsBooked = 1"
                " AND Booking_EntryDate BETWEEN ?1 AND ?2"
                " UNION ALL SELECT Return_EntryDate, 0, 0, Return_Charges,"
                " Return_Balance_Collected, Return_Refund, 0 FROM Dress_OBR_Details NOT INDEXED"
                " WHERE YourProfileID = 1 AND IsReturned = 1 AND Return_EntryDate BETWEEN ?1 AND ?2"
                ") GROUP BY Day ORDER BY Day",
                "SELECT Day, SUM(A1), SUM(A2), SUM(A3), SUM(A4), SUM(A5), SUM(A6) FROM ("
                " SELECT Order_EntryDate AS Day, Rent_Received AS A1, 0 AS A2, 0 AS A3, 0 AS A4,"
                " 0 AS A5, Earnings AS A6 FROM Dress_OBR_Details"
                " WHERE YourProfileID = 1 AND Order_EntryDate BETWEEN $1 AND $2"
                " UNION ALL SELECT Booking_EntryDate, 0, Booking_Deposit, 0, 0, 0, 0"
                " FROM Dress_OBR_Details WHERE YourProfileID = 1 AND IsBooked = 1"
                " AND Booking_EntryDate BETWEEN $1 AND $2"
                " UNION ALL SELECT Return_EntryDate, 0, 0, Return_Charges,"
                " Return_Balance_Collected, Return_Refund, 0 FROM Dress_OBR_Details"
                " WHERE YourProfileID = 1 AND IsReturned = 1 AND Return_EntryDate BETWEEN $1 AND $2"
                ") AS T GROUP BY Day ORDER BY Day");
    q.bind(1, from);
    q.bind(2, to);
    // The six sums go to columns 2, 4, 6, 7, 8 and 9, around the three order-list columns 1, 3 and
    // 5.
    constexpr int kMoney[] = {2, 4, 6, 7, 8, 9};
    qint64 totals[6] = {};
    while (q.next()) {
        const QString day = q.text(0);
        ReportRow row;
        row.cells.resize(10);
        row.cells[0] = ReportCell::plain(dayText(day, QStringLiteral("dd-MM-yyyy")));
        // Kind k's list goes to column 1 + 2k, so 1, 3 and 5; a day with no orders of a kind gets
        // an empty cell from QHash::value.
        for (int k = 0; k < 3; ++k) row.cells[1 + 2 * k] = ReportCell::plain(lists[k].value(day));
        for (int i = 0; i < 6; ++i) {
            totals[i] += q.number(i + 1);
            row.cells[kMoney[i]] = ReportCell::number(q.number(i + 1));
        }
        table.rows << row;
    }
    if (!q.error().isEmpty()) table.complete = false;
    // A single day needs no separate total: its own row becomes the total, its date replaced by
    // Total and the row coloured blue.
    if (table.rows.size() == 1) {
        table.rows[0].cells[0] = ReportCell::plain(QStringLiteral("Total"));
        table.rows[0].color = rgb::kBlue;
    } else if (table.rows.size() > 1) {
        ReportRow total;
        total.cells.resize(10);
        total.cells[0] = ReportCell::plain(QStringLiteral("Total"));
        // The total row uses amountOrEmpty, while the day rows use number.
        for (int i = 0; i < 6; ++i) total.cells[kMoney[i]] = ReportCell::amountOrEmpty(totals[i]);
        total.color = rgb::kBlue;
        table.rows << total;
    }
    return table;
}

// Per order: the seven sums and the four state counts, in one pass.
ReportTable rawOrdersAccounts(Context& ctx) {
    ReportTable table;
    table.title = kOrdersAccountsCaption;
    table.columns = {column("Order\r\nNo.", 1200, ReportAlign::Centre),
                     column("Rent", 1200),
                     column("Discount", 1200),
                     column("Rent\r\nReceived", 1200),
                     column("Deposit\r\nCollected", 1200),
                     column("Charges", 1200),
                     column("Refund", 1200),
                     column("Earnings", 1200),
                     column("Status\r\nOrd-Bk-Rtn (Can)", 1700, ReportAlign::Centre)};
    // One grouped pass gives every figure per order. A CASE without ELSE yields NULL for lines
    // that don't qualify, and a SUM of only NULLs reads as 0. SQLite's comparisons give 0 or 1, so
    // SUM counts them; the server counts with FILTER. IS NOT 1 and IS DISTINCT FROM 1 both treat a
    // NULL IsCancelled as not cancelled.
    Statement q(ctx,
                "SELECT ParentID, SUM(Rent_Demand), SUM(Rent_Discount), SUM(Rent_Received),"
                " SUM(CASE WHEN IsBooked = 1 THEN Booking_Deposit END),"
                " SUM(CASE WHEN IsReturned = 1 THEN Return_Charges END),"
                " SUM(CASE WHEN IsReturned = 1 THEN Return_Refund END), SUM(Earnings),"
                " SUM(IsCancelled IS NOT 1),"
                " SUM(IsBooked = 1 AND IsCancelled IS NOT 1),"
                " SUM(IsReturned = 1 AND IsCancelled IS NOT 1), SUM(IsCancelled = 1)"
                " FROM Dress_OBR_Details WHERE YourProfileID = 1"
                " GROUP BY ParentID ORDER BY ParentID",
                "SELECT ParentID, SUM(Rent_Demand), SUM(Rent_Discount), SUM(Rent_Received),"
                " SUM(CASE WHEN IsBooked = 1 THEN Booking_Deposit END),"
                " SUM(CASE WHEN IsReturned = 1 THEN Return_Charges END),"
                " SUM(CASE WHEN IsReturned = 1 THEN Return_Refund END), SUM(Earnings),"
                " COUNT(*) FILTER (WHERE IsCancelled IS DISTINCT FROM 1),"
                " COUNT(*) FILTER (WHERE IsBooked = 1 AND IsCancelled IS DISTINCT FROM 1),"
                " COUNT(*) FILTER (WHERE IsReturned = 1 AND IsCancelled IS DISTINCT FROM 1),"
                " COUNT(*) FILTER (WHERE IsCancelled = 1)"
                " FROM Dress_OBR_Details WHERE YourProfileID = 1"
                " GROUP BY ParentID ORDER BY ParentID");
    qint64 totals[7] = {};
    while (q.next()) {
        const qint64 order = q.number(0);
        ReportRow row;
        row.cells.resize(9);
        // An order number of zero or less leaves the cell empty.
        row.cells[0] = ReportCell::plain(order > 0 ? QString::number(order) : QString());
        for (int i = 0; i < 7; ++i) {
            totals[i] += q.number(i + 1);
            row.cells[i + 1] = ReportCell::number(q.number(i + 1));
        }
        // Ordered, booked and returned count only lines not cancelled.
        const qint64 ordered = q.number(8), booked = q.number(9), returned = q.number(10),
                     cancelled = q.number(11);
        // For example, 4 lines with one cancelled and the other 3 booked, one of them returned,
        // give "3 : 3 : 1 (1)".
        QString status = QStringLiteral("%1 : %2 : %3").arg(ordered).arg(booked).arg(returned);
        if (cancelled > 0) status += QStringLiteral(" (%1)").arg(cancelled);
        row.cells[8] = ReportCell::plain(status);
        // The checks run in this order: every counted line returned is blue, all booked but not
        // all returned is red, some booked is magenta, and none booked is black. The example above
        // is red; an order whose lines are all cancelled has 0 = 0 and is blue.
        row.color = ordered == returned ? rgb::kBlue
                    : ordered == booked ? rgb::kRed
                    : booked != 0       ? rgb::kMagenta
                                        : rgb::kBlack;
        table.rows << row;
    }
    if (!q.error().isEmpty()) table.complete = false;
    if (!table.rows.isEmpty()) {
        ReportRow total;
        total.cells.resize(9);
        total.cells[0] = ReportCell::plain(QStringLiteral("Total"));
        // The total row sums the seven amounts, leaves the status empty and gets no colour of its
        // own.
        for (int i = 0; i < 7; ++i) total.cells[i + 1] = ReportCell::number(totals[i]);
        table.rows << total;
    }
    return table;
}

// The items due on or before the day and not handed over (or not back), the
// day's own first, then the overdue ones from the most recent back. Late in
// the year nearly every row is due by its date, and reading the rows in
// their own order beats fetching each through the date's index.
ReportTable rawAlerts(Context& ctx, const QDate& day, bool returns) {
    ReportTable table;
    table.title = kAlertsCaption;
    table.columns = {
        column("Order\r\nNo.", 1000, ReportAlign::Left),
        column(returns ? "Return\r\nDate" : "Booking\r\nDate", 1900, ReportAlign::Left),
        column("Customer", 1500, ReportAlign::Left),
        column("Mobile No.", 1200, ReportAlign::Left),
        column("Order\r\nDate", 1200, ReportAlign::Left),
        column("Dress ID", 0, ReportAlign::Left),
        column("Dress Code", 900, ReportAlign::Left),
        column("Pic", 900, ReportAlign::Left),
        column("Measurment", 1200, ReportAlign::Left),
        column("Place", 1200, ReportAlign::Left)};
    // Returns want lines booked but not back whose return date is on or before the day; bookings
    // want lines not yet booked whose booking date is on or before it. Nothing later than the day
    // qualifies, so ordering by the date descending puts the day's own rows first, with order and
    // line number breaking ties. The LEFT JOIN keeps lines whose item isn't in Master.
    Statement q(
        ctx,
        returns ? "SELECT O.ID, D.Return_Date, O.CustomerName, O.MobileNo_1, O.EntryDate,"
                  " M.ID, M.Code, D.Measurments, O.Place, M.IsPhoto_1"
                  " FROM Dress_OBR_Details D NOT INDEXED JOIN Dress_Order O ON O.ID = D.ParentID"
                  " LEFT JOIN Master M ON M.ID = D.DressID"
                  " WHERE D.YourProfileID = 1 AND D.Return_Date <= ?1"
                  " AND D.IsBooked = 1 AND D.IsReturned = 0 AND D.IsCancelled IS NOT 1"
                  " ORDER BY D.Return_Date DESC, D.ParentID, D.SlNo"
                : "SELECT O.ID, D.Booking_Date, O.CustomerName, O.MobileNo_1, O.EntryDate,"
                  " M.ID, M.Code, D.Measurments, O.Place, M.IsPhoto_1"
                  " FROM Dress_OBR_Details D NOT INDEXED JOIN Dress_Order O ON O.ID = D.ParentID"
                  " LEFT JOIN Master M ON M.ID = D.DressID"
                  " WHERE D.YourProfileID = 1 AND D.Booking_Date <= ?1"
                  " AND D.IsBooked = 0 AND D.IsCancelled IS NOT 1"
                  " ORDER BY D.Booking_Date DESC, D.ParentID, D.SlNo",
        returns ? "SELECT O.ID, D.Return_Date, O.CustomerName, O.MobileNo_1, O.EntryDate,"
                  " M.ID, M.Code, D.Measurments, O.Place, M.IsPhoto_1"
                  " FROM Dress_OBR_Details D JOIN Dress_Order O ON O.ID = D.ParentID"
                  " LEFT JOIN Master M ON M.ID = D.DressID"
                  " WHERE D.YourProfileID = 1 AND D.Return_Date <= $1"
                  " AND D.IsBooked = 1 AND D.IsReturned = 0 AND D.IsCancelled IS DISTINCT FROM 1"
                  " ORDER BY D.Return_Date DESC, D.ParentID, D.SlNo"
                : "SELECT O.ID, D.Booking_Date, O.CustomerName, O.MobileNo_1, O.EntryDate,"
                  " M.ID, M.Code, D.Measurments, O.Place, M.IsPhoto_1"
                  " FROM Dress_OBR_Details D JOIN Dress_Order O ON O.ID = D.ParentID"
                  " LEFT JOIN Master M ON M.ID = D.DressID"
                  " WHERE D.YourProfileID = 1 AND D.Booking_Date <= $1"
                  " AND D.IsBooked = 0 AND D.IsCancelled IS DISTINCT FROM 1"
                  " ORDER BY D.Booking_Date DESC, D.ParentID, D.SlNo");
    // The one parameter is the day, compared as yyyy-MM-dd text.
    q.bind(1, day);
    const QString format = QStringLiteral("dd/MM/yyyy");
    while (q.next()) {
        ReportRow row;
        // A missing item reads as 0 from the LEFT JOIN's NULL, which blanks the Dress ID cell and
        // skips the photo below.
        row.itemId = q.number(5);
        // Reads column col of the current row, so it must be called before the next q.next().
        const auto date = [&](int col) {
            const QDate d = QDate::fromString(q.text(col).left(10), Qt::ISODate);
            return ReportCell::day(d, format);
        };
        // Past their day: marked, the row in red.
        const QDate due = QDate::fromString(q.text(1).left(10), Qt::ISODate);
        // An unparseable date is never overdue. A date on the day itself is shown plainly; one day
        // earlier, it is marked and the row goes red.
        const bool overdue = due.isValid() && due < day;
        if (overdue) row.color = rgb::kRed;
        row.cells = {ReportCell::plain(q.text(0)),
                     overdue ? ReportCell::overdueDay(due, format) : date(1),
                     ReportCell::plain(q.text(2)),
                     ReportCell::plain(q.text(3)),
                     date(4),
                     ReportCell::plain(row.itemId > 0 ? q.text(5) : QString()),
                     ReportCell::plain(q.text(6)),
                     ReportCell::plain({}),
                     ReportCell::plain(q.text(7)),
                     ReportCell::plain(q.text(8))};
        // The item data is set whenever the item's first-photo flag is on, but the picture only
        // when the file is on disk; otherwise the Pic cell keeps the empty text set above.
        if (q.number(9) != 0 && row.itemId > 0) {
            row.itemData = 1;
            const QString file = itemPhotoPath(ctx, row.itemId, 1);
            if (QFileInfo::exists(file)) row.cells[7] = ReportCell::photo(file);
        }
        table.rows << row;
    }
    if (!q.error().isEmpty()) table.complete = false;
    return table;
}

// ---- the grid, filled as a report window fills it

// Every item with its figures in one statement: the counts and earnings, and
// the earliest waiting line with its measurements, grouped per item.
ReportTable rawAllItems(Context& ctx) {
    ReportTable table;
    table.title = kAllItemsCaption;
    table.columns = {column("Dress ID", 0, ReportAlign::Left),
                     column("Dress Code", 900, ReportAlign::Centre),
                     column("Pic", 900, ReportAlign::Centre),
                     column("Order\r\nCount", 1000, ReportAlign::Centre),
                     column("Dress\r\nStatus", 1500, ReportAlign::Left),
                     column("Next\r\nBooking", 1400, ReportAlign::Centre),
                     column("Measurments", 1500, ReportAlign::Left),
                     column("Earnings", 1200)};
    // The embedded SQL relies on SQLite's rule that a bare column beside MIN takes its value from
    // the row holding the minimum, so Me is the measurements of the earliest waiting booking. The
    // server gets the same with DISTINCT ON and its ORDER BY, which also breaks ties by order and
    // line. Items with no lines get NULL counts and earnings, which read as 0.
    Statement q(ctx,
                "SELECT M.ID, M.Code, M.Status, M.IsPhoto_1, C.N, C.E, W.B, W.Me FROM Master M"
                " LEFT JOIN (SELECT DressID, COUNT(*) AS N, SUM(Earnings) AS E"
                "  FROM Dress_OBR_Details WHERE YourProfileID = 1 GROUP BY DressID) C"
                "  ON C.DressID = M.ID"
                " LEFT JOIN (SELECT DressID, MIN(Booking_Date) AS B, Measurments AS Me"
                "  FROM Dress_OBR_Details WHERE YourProfileID = 1 AND IsBooked IS NOT 1"
                "  AND IsCancelled IS NOT 1 AND Booking_Date IS NOT NULL GROUP BY DressID) W"
                "  ON W.DressID = M.ID"
                " WHERE M.Type IN ('Dress', 'Jewellery') ORDER BY M.Code, M.ID",
                // The earliest waiting line per item, its measurements with it.
                "SELECT M.ID, M.Code, M.Status, M.IsPhoto_1, C.N, C.E, W.B, W.Me FROM Master M"
                " LEFT JOIN (SELECT DressID, COUNT(*) AS N, SUM(Earnings) AS E"
                "  FROM Dress_OBR_Details WHERE YourProfileID = 1 GROUP BY DressID) C"
                "  ON C.DressID = M.ID"
                " LEFT JOIN (SELECT DISTINCT ON (DressID) DressID, Booking_Date AS B,"
                "  Measurments AS Me FROM Dress_OBR_Details WHERE YourProfileID = 1"
                "  AND IsBooked IS DISTINCT FROM 1 AND IsCancelled IS DISTINCT FROM 1"
                "  AND Booking_Date IS NOT NULL ORDER BY DressID, Booking_Date, ParentID, SlNo) W"
                "  ON W.DressID = M.ID"
                " WHERE M.Type IN ('Dress', 'Jewellery') ORDER BY M.Code, M.ID");
    qint64 earnings = 0;
    // Today comes from the context's clock, so a next booking before it is marked overdue.
    const QDate today = ctx.clock.today();
    // Builds one row of eight cells; the total row below is made with it too.
    const auto row = [&today](qint64 id, const QString& code, qint64 count, const QString& status,
                              const QString& next, const QString& measurements, qint64 earned) {
        ReportRow r;
        r.cells.resize(8);
        r.cells[0] = ReportCell::plain(QString::number(id));
        // The code cell is given the Number kind, so fillGrid gives that cell a number type.
        r.cells[1] = ReportCell{code, ReportCellKind::Number, {}, {}};
        r.cells[3] = ReportCell::number(count);
        const bool booked = status.compare(QStringLiteral("Booked"), Qt::CaseInsensitive) == 0;
        // Only a status equal to Booked, in any letter case, is shown; any other status shows a
        // dash.
        r.cells[4] = ReportCell::plain(booked ? status : QStringLiteral("-"));
        const QDate nextDay = QDate::fromString(next.left(10), Qt::ISODate);
        // A next booking before today is marked overdue; any other date is rewritten as
        // dd-MM-yyyy, and an empty one gives an empty cell.
        r.cells[5] = nextDay.isValid() && nextDay < today
                         ? ReportCell::overdueDay(nextDay, QStringLiteral("dd-MM-yyyy"))
                         : ReportCell::plain(dayText(next, QStringLiteral("dd-MM-yyyy")));
        r.cells[6] = ReportCell::plain(measurements);
        r.cells[7] = ReportCell::number(earned);
        return r;
    };
    while (q.next()) {
        earnings += q.number(5);
        ReportRow r =
            row(q.number(0), q.text(1), q.number(4), q.text(2), q.text(6), q.text(7), q.number(5));
        // The photo cell is set from the flag alone, whether or not the file exists.
        if (q.number(3) != 0) r.cells[2] = ReportCell::photo(itemPhotoPath(ctx, q.number(0), 1));
        table.rows << r;
    }
    if (!q.error().isEmpty()) table.complete = false;
    if (!table.rows.isEmpty()) {
        // The total row goes through the same builder, so its id and count show 0 and its status a
        // dash; Total sits in the measurements column, and the earnings column holds the sum.
        table.rows << row(0, QString(), 0, QString(), QString(), QStringLiteral("Total"), earnings);
    }
    return table;
}

// Any value not listed falls back to left.
Qt::Alignment alignmentOf(ReportAlign align) {
    switch (align) {
        case ReportAlign::Left:
            return Qt::AlignLeft;
        case ReportAlign::Centre:
            return Qt::AlignHCenter;
        case ReportAlign::Right:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Fills the shared grid as a report window does. Row 0 holds the captions, so report row r is grid
// row r + 1, and report column c is grid column c + 1.
void fillGrid(Grid& g, const ReportTable& table, int rowTwips) {
    // Clearing the rows first drops whatever the previous fill left, since every benchmark reuses
    // the same grid.
    g.setRowCount(0);
    const int cols = int(table.columns.size());
    g.setColumnCount(cols);
    g.setRowHeightTwips(0, 520);
    // A rowTwips of 0 keeps the grid's own row height; the two cases with a Pic column ask for
    // 850.
    if (rowTwips > 0) g.setRowHeightTwips(-1, rowTwips);
    g.setHeaderSorting(true);
    for (int c = 0; c < cols; ++c) {
        const ReportColumn& column = table.columns.at(c);
        g.setColumnWidthTwips(c + 1, column.widthTwips);
        g.setText(c + 1, 0, column.caption);
        // Every column starts as locked static text; number cells are switched to a number type
        // one by one below.
        g.setCellType(CellRange::column(c + 1), CellType::staticText());
        g.setAlignment(CellRange::column(c + 1), alignmentOf(column.align));
        g.setColumnSortable(c + 1, true);
    }
    g.setLocked(CellRange::all(), true);
    const int rows = int(table.rows.size());
    g.setRowCount(rows);
    // One number type, shared by every number cell, taking values from -999,999,999 to
    // 999,999,999.
    const CellType number = CellType::number(-999999999, 999999999);
    for (int r = 0; r < rows; ++r) {
        const ReportRow& row = table.rows.at(r);
        const int gridRow = r + 1;
        // Stops at whichever is shorter, the columns or the row's cells, so a short row leaves its
        // last cells blank.
        for (int c = 0; c < cols && c < row.cells.size(); ++c) {
            const ReportCell& cell = row.cells.at(c);
            switch (cell.kind) {
                case ReportCellKind::Number:
                    g.setCellType(CellRange::cell(c + 1, gridRow), number);
                    g.setText(c + 1, gridRow, cell.text);
                    break;
                case ReportCellKind::Picture:
                    // An empty picture isn't set, leaving the cell as the reset left it.
                    if (!cell.picture.isEmpty()) g.setPicture(c + 1, gridRow, cell.picture);
                    break;
                case ReportCellKind::Text:
                case ReportCellKind::Date:
                    // Empty text isn't set either; dates arrive already formatted as text.
                    if (!cell.text.isEmpty()) g.setText(c + 1, gridRow, cell.text);
                    break;
            }
        }
        // Black is left as it is; any other colour is set over the whole row.
        if (row.color != rgb::kBlack) {
            g.setForeColor(CellRange::row(gridRow), QColor::fromRgb(QRgb(row.color)));
        }
        if (row.itemData != 0) g.setRowItemData(gridRow, row.itemData);
    }
    // The active cell goes to column 2, or column 1 if the table has a single column, on the last
    // row.
    if (rows > 0) g.setActiveCell(qMin(2, cols), rows);  // scrolls to the end
}

// The window's grid: made once, shown, and filled again by every Show.
Grid& windowGrid() {
    // Built on first use and never deleted, so it lives until the process ends; it is shown so
    // that processEvents lays it out and paints it as a window would.
    static Grid* grid = [] {
        auto* g = new Grid;
        g->resize(1000, 600);
        g->show();
        return g;
    }();
    return *grid;
}

// ---- the benchmarks

struct ReportCase {
    const char* name;
    int rowTwips;  // 0: the grid's own height
    // The report code's own table; raw gives the same figures from plain SQL.
    std::function<ReportTable(Context&)> ours;
    std::function<ReportTable(Context&)> raw;
};

// Built once, so the indices registerBenchmarks binds into BM_Report stay valid. It holds five
// cases, with the alerts in it twice, for bookings and for returns.
const std::vector<ReportCase>& reportCases() {
    static const std::vector<ReportCase> cases = [] {
        std::vector<ReportCase> list;
        list.push_back({"general_accounts_detailed_year", 0,
                        [](Context& ctx) {
                            GeneralAccountsFilter filter;
                            filter.view = GeneralAccountsFilter::View::Detailed;
                            // The dates are read from the shop each time the lambda runs, not when
                            // the list is built.
                            filter.from = BigShop::get().yearStart;
                            filter.to = BigShop::get().yearEnd;
                            return generalAccounts(ctx, filter);
                        },
                        [](Context& ctx) {
                            return rawGeneralAccounts(ctx, BigShop::get().yearStart,
                                                      BigShop::get().yearEnd);
                        }});
        list.push_back({"orders_accounts_all", 0,
                        [](Context& ctx) { return ordersAccounts(ctx, OrdersAccountsFilter{}); },
                        [](Context& ctx) { return rawOrdersAccounts(ctx); }});
        // Each lambda captures the flag by value, so it keeps its own kind.
        for (const bool returns : {false, true}) {
            list.push_back({returns ? "alerts_return" : "alerts_booking", 850,
                            [returns](Context& ctx) {
                                AlertsFilter filter;
                                filter.date = BigShop::get().yearEnd;
                                filter.alertType = returns ? kAlertReturn : kAlertBooking;
                                return alertsReport(ctx, filter);
                            },
                            [returns](Context& ctx) {
                                return rawAlerts(ctx, BigShop::get().yearEnd, returns);
                            }});
        }
        list.push_back({"all_items", 850,
                        [](Context& ctx) { return allItems(ctx, AllItemsFilter{}); },
                        [](Context& ctx) { return rawAllItems(ctx); }});
        return list;
    }();
    return cases;
}

// Per-iteration averages, in milliseconds, from the last run of one benchmark.
struct Timing {
    double totalMs = 0;   // report and grid
    double reportMs = 0;  // the table alone
    double cpuMs = 0;     // report and grid, this process's processor time
    // The table's rows in the last iteration, total row included.
    qint64 rows = 0;
};

// Processor time of this process: steadier than the clock on a busy machine.
qint64 cpuNs() {
    // CLOCK_PROCESS_CPUTIME_ID counts time used by all of this process's threads; seconds and
    // nanoseconds combine into one count, so 2 s and 500 ns give 2,000,000,500.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
// Keyed by case name. BM_Report writes an entry only when a run ends without error, and
// printSummary compares a case only when both sides have one.
std::map<std::string, Timing> g_timings[2];  // [0] ours, [1] raw

// Google Benchmark may call this several times while it settles the iteration count; each call
// overwrites the entry, so the last run's averages stay.
void BM_Report(benchmark::State& state, std::size_t caseIndex, bool raw) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) {
        state.SkipWithError(qPrintable(shop.failure));
        return;
    }
    const ReportCase& c = reportCases().at(caseIndex);
    Grid& grid = windowGrid();
    qint64 reportNs = 0;
    qint64 totalNs = 0;
    qint64 processorNs = 0;
    qint64 rows = 0;
    bool complete = true;
    // Each iteration times the report alone, then the report plus the filling and drawing of the
    // grid; the processor time covers the same span.
    for (auto _ : state) {
        const qint64 cpuStart = cpuNs();
        QElapsedTimer timer;
        timer.start();
        const ReportTable table = raw ? c.raw(*shop.ctx()) : c.ours(*shop.ctx());
        // Read before fillGrid, so totalNs minus reportNs is the grid's share.
        reportNs += timer.nsecsElapsed();
        fillGrid(grid, table, c.rowTwips);
        QApplication::processEvents();  // laid out and drawn once, as the operator sees it
        totalNs += timer.nsecsElapsed();
        processorNs += cpuNs() - cpuStart;
        rows = table.rows.size();
        complete = complete && table.complete;
    }
    // A report that stopped or logged an error gives no timings, and the errors are cleared so the
    // next benchmark starts without them.
    if (!complete || !shop.errors().isEmpty()) {
        state.SkipWithError(shop.errors().isEmpty() ? "the report stopped"
                                                    : qPrintable(shop.errors().first()));
        shop.errors().clear();
        return;
    }
    const double n = double(state.iterations());
    Timing& t = g_timings[raw ? 1 : 0][c.name];
    // Example: 10 iterations totalling 2,500,000,000 ns give 250 ms.
    t.totalMs = double(totalNs) / n / 1e6;
    t.reportMs = double(reportNs) / n / 1e6;
    t.cpuMs = double(processorNs) / n / 1e6;
    t.rows = rows;
    state.counters["rows"] = double(rows);
    state.counters["table_ms"] = t.reportMs;
    state.counters["grid_ms"] = t.totalMs - t.reportMs;
}

// One item's history and bookings, items taken in turn.
void BM_ItemHistory(benchmark::State& state) {
    BigShop& shop = BigShop::get();
    if (!shop.ctx()) {
        state.SkipWithError(qPrintable(shop.failure));
        return;
    }
    qint64 code = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        // Cycles through codes 1 to 9999: starting from 0 gives 1, and after 9999 it wraps back to
        // 1.
        code = code % 9999 + 1;
        const ItemHistory h = itemHistory(*shop.ctx(), code);
        rows += h.history.rows.size() + h.bookings.rows.size();
    }
    // The rows of both tables, averaged per iteration.
    state.counters["rows_per_item"] = double(rows) / double(state.iterations());
}

void registerBenchmarks() {
    // Item history is registered first, then each report with ours before raw.
    benchmark::RegisterBenchmark("BM_ItemHistory", BM_ItemHistory)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (std::size_t i = 0; i < reportCases().size(); ++i) {
        for (const bool raw : {false, true}) {
            // Example: BM_Report/all_items/raw.
            const std::string name =
                std::string("BM_Report/") + reportCases()[i].name + (raw ? "/raw" : "/ours");
            // The case's index and the flag are bound into the call; UseRealTime makes the
            // iteration count follow the clock rather than processor time.
            benchmark::RegisterBenchmark(name.c_str(), BM_Report, i, raw)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

// Both ways side by side, and whether they wrote the same table.
void printSummary() {
    BigShop& shop = BigShop::get();
    // Nothing is printed when the shop couldn't be made.
    if (!shop.ctx()) return;
    printf("\n%-32s %9s %9s %6s %9s %9s %6s %9s %9s %6s %6s  %s\n", "report", "ours ms", "raw ms",
           "ratio", "ours cpu", "raw cpu", "ratio", "table ms", "raw tbl", "ratio", "rows",
           "same CSV");
    for (const ReportCase& c : reportCases()) {
        const auto ours = g_timings[0].find(c.name);
        const auto raw = g_timings[1].find(c.name);
        // A case skipped with an error on either side has no entry and is left out.
        if (ours == g_timings[0].end() || raw == g_timings[1].end()) continue;
        // Each report runs once more, untimed, so the two CSV texts can be compared.
        const QString oursCsv = toCsv(c.ours(*shop.ctx()));
        const QString rawCsv = toCsv(c.raw(*shop.ctx()));
        QString same = QStringLiteral("yes");
        if (oursCsv != rawCsv) {
            const QStringList a = oursCsv.split(u'\n');
            const QStringList b = rawCsv.split(u'\n');
            int line = 0;
            while (line < a.size() && line < b.size() && a.at(line) == b.at(line)) ++line;
            same = QStringLiteral("NO, from line %1: \"%2\" / \"%3\"")
                       .arg(line + 1)
                       .arg(a.value(line).left(60), b.value(line).left(60));
        }
        const Timing& o = ours->second;
        const Timing& r = raw->second;
        // Each ratio is ours over raw, so a value above 1 means the report code took longer.
        printf("%-32s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %6lld  %s\n", c.name,
               o.totalMs, r.totalMs, o.totalMs / r.totalMs, o.cpuMs, r.cpuMs, o.cpuMs / r.cpuMs,
               o.reportMs, r.reportMs, o.reportMs / r.reportMs, static_cast<long long>(o.rows),
               qPrintable(same));
    }
    printf(
        "(ms: the table and the grid by the clock; cpu: the same in processor time; table: the "
        "table alone by the clock)\n");
}

}  // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before the grid is made.
    QApplication app(argc, argv);
    // The user's own settings stay untouched.
    QTemporaryDir settings;
    // Settings go to a temporary folder that is removed when main returns; the path is set before
    // any QSettings is read.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // Initialize removes the flags it knows from argc and argv; anything left over is reported and
    // ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    // Runs after all benchmarks, since it reads the timings they left.
    printSummary();
    benchmark::Shutdown();
    return 0;
}
