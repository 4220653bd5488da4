/*
 * Gathers a customer's orders from every financial year's file by the key of a mobile number, with
 * one grouped query per year. Years are read newest first, so an order carried into a later year
 * marks its older copy as superseded before that copy is met. A year that fails is reported, and
 * the history is marked incomplete. The orders found are sorted newest first, and the latest one
 * supplies the name, address and place.
 */
#include "rental/customer_history.h"

#include "core/context.h"
#include "core/years.h"
#include "store/database.h"
#include "store/mobile_key.h"

#include <QPair>
#include <QSet>

#include <algorithm>

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("Customer History");

// One row per order of the profile with the key in either mobile column,
// with its rows summed.
QString historyQuery(const Dialect& dialect) {
    // COUNT skips NULL, so items counts only rows not cancelled. An order with no rows still comes
    // through the LEFT JOIN with 0 items and, through COALESCE, a balance of 0. The values bound
    // are the profile, then the key twice for the subquery.
    return QStringLiteral(
               "SELECT O.ID, O.EntryDate, O.CustomerName, O.Address, O.Place,"
               " COALESCE(O.CarriedFromYear, 0),"
               " COUNT(CASE WHEN COALESCE(D.IsCancelled, 0) = 0 THEN D.DressID END),"
               " COALESCE(SUM(CASE WHEN COALESCE(D.IsCancelled, 0) = 0"
               "  AND COALESCE(D.IsReturned, 0) = 0 THEN D.Rent_Balance END), 0),"
               " COUNT(CASE WHEN D.IsBooked = 1 AND COALESCE(D.IsReturned, 0) = 0"
               "  THEN D.DressID END)"
               " FROM Dress_Order O LEFT JOIN Dress_OBR_Details D"
               "  ON D.ParentID = O.ID AND D.YourProfileID = O.YourProfileID"
               " WHERE O.YourProfileID = ? AND O.ID IN (%1)"
               " GROUP BY O.ID, O.EntryDate, O.CustomerName, O.Address, O.Place,"
               " O.CarriedFromYear")
        .arg(ordersWithMobileKeySql(dialect));
}

QDate dateOf(const QVariant& stored) {
    // Only the first ten characters are read as an ISO date, so a stored date-time text keeps its
    // date part; text that does not parse gives an invalid QDate.
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

// Keeps the customer fields beside the order until the sort shows which order is the latest.
struct Found {
    CustomerOrder order;
    QString name;
    QString address;
    QString place;
};

}  // namespace

CustomerHistory customerHistory(Context& ctx, const QString& mobile) {
    CustomerHistory history;
    history.mobile = mobile.trimmed();
    const QString key = mobileKey(mobile);
    // Text with no mobile key returns an empty, complete history, and no query is run.
    if (key.isEmpty()) return history;

    QVector<int> years;
    try {
        years = financialYears(ctx);
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("financialYears"), e);
        history.complete = false;
        return history;
    }
    // sql is declared outside the try so that the catch can report the statement of the year that
    // failed.
    QString sql;
    QVector<Found> found;
    // (year, order) pairs that a later year's carried copy stands for.
    QSet<QPair<int, qint64>> superseded;
    // The latest year first, so that a carried copy is met before its original.
    for (auto year = years.crbegin(); year != years.crend(); ++year) {
        try {
            Database& db = yearDataOf(ctx, *year);
            sql = historyQuery(db.dialect());
            db.forEachRow(sql, {ctx.CurrentProfileID, key, key}, [&](const QVector<QVariant>& r) {
                const qint64 id = r.at(0).toLongLong();
                const int carriedFrom = r.at(5).toInt();
                // The pair uses this row's own ID. For example, order 12 in a later year carried
                // from year X adds (X, 12), and order 12 is then skipped when year X is read.
                if (carriedFrom > 0) superseded.insert({carriedFrom, id});
                if (superseded.contains({*year, id})) return true;
                Found f;
                f.order.year = *year;
                f.order.id = id;
                f.order.entryDate = dateOf(r.at(1));
                f.order.items = r.at(6).toLongLong();
                f.order.balanceDue = r.at(7).toLongLong();
                f.order.itemsOut = r.at(8).toLongLong();
                f.name = r.at(2).toString();
                f.address = r.at(3).toString();
                f.place = r.at(4).toString();
                found.append(f);
                return true;
            });
        } catch (const DbError& e) {
            ctx.ErrorReport(kModule, QStringLiteral("customerHistory ") + yearLabel(*year), e, sql);
            // Only this year is left out; the other years are still read and counted.
            history.complete = false;
        }
    }
    // Newest entry date first, then the newer year, then the higher ID, so orders with equal dates
    // still come out in a fixed order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.order.entryDate != b.order.entryDate) return a.order.entryDate > b.order.entryDate;
        if (a.order.year != b.order.year) return a.order.year > b.order.year;
        return a.order.id > b.order.id;
    });
    for (const Found& f : found) {
        history.orders.append(f.order);
        history.itemsOut += f.order.itemsOut;
        history.balanceDue += f.order.balanceDue;
    }
    // After the sort, the first order is the latest one.
    if (!found.isEmpty()) {
        history.customerName = found.first().name;
        history.address = found.first().address;
        history.place = found.first().place;
        history.lastOrderDate = found.first().order.entryDate;
    }
    return history;
}

}  // namespace kestrano
