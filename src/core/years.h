#pragma once

#include <QString>
#include <QVector>

namespace kestrano {

struct Context;
class Database;

// "2026-27" for the year that opens on 1 April 2026.
QString yearLabel(int openingYear);

// The shop's financial years as the general data file lists them, oldest
// first. Throws DbError.
QVector<int> financialYears(Context& ctx);

// The data file of one year, for reading. The current year's is the one the
// context works on; an earlier year's is brought up to the current columns
// the first time this process opens it. Throws DbError.
Database& yearDataOf(Context& ctx, int openingYear);

}  // namespace kestrano
