#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrano {

class Database;
class Dialect;

// The kinds of column the data files use, and how each is stored. A Stamp is
// a date with its time of day (when a row was written).
enum class ColumnKind { Long, Text, Currency, Date, Stamp, YesNo, Year, Picture };

struct ColumnDef {
    QString name;
    ColumnKind kind;
    QString defaultValue = {};  // SQL literal; flags default to 0
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList indexes;  // "CREATE INDEX ..." statements
};

// Storage of a column kind: whole numbers and amounts as integers, text compared
// without regard to case, dates as ISO text in a file and as dates on a
// server, flags as 0/1 defaulting to 0, pictures as their bytes.
QString columnTypeClause(const ColumnDef& column, const Dialect& dialect);

const std::vector<TableDef>& generalTables();
const std::vector<TableDef>& yearTables();

// CREATE TABLE statement of a table, its key first when it has an ID.
QString createTableStatement(const TableDef& table, const Dialect& dialect);
// The indexes and checks of a table that depend on the engine.
QStringList engineIndexes(const TableDef& table, const Dialect& dialect);

// Creates every table and index in an empty data file, in one transaction.
void createGeneralSchema(Database& db);
void createYearSchema(Database& db);

// Columns the definitions list that the file lacks, as "Table.Column".
QStringList missingColumns(const Database& db, const std::vector<TableDef>& tables);

}  // namespace kestrano
