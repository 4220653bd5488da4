#pragma once

#include <QString>

namespace kestrano {

class Database;

// The keys of items, orders, Bookings and Returns. A number once given is
// never given again, also after its row was deleted: a printed bill or an
// order's rows must never come to name another customer's order or item. The
// greatest number ever taken is kept per table in IdSequence, beside the
// greatest one the table holds now (files written before it was kept).

// The number the next takeNewId will give, for showing at New; another
// program may take it first. Throws DbError.
qint64 peekNewId(const Database& db, const QString& table);

// Takes the next number. Call inside the write transaction of the insert
// that uses it. Throws DbError.
qint64 takeNewId(Database& db, const QString& table);

// Keeps a deleted row's number from being given again, also when it was
// given before the numbers were kept. Call inside the delete's transaction.
void retireId(Database& db, const QString& table, qint64 id);

// Creates the table of taken numbers in a file that lacks it.
void ensureIdSequence(Database& db);

}  // namespace kestrano
