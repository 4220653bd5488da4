#pragma once

#include <QString>

namespace kestrano {
class Database;
}

namespace kestrano::test {

// Makes the data refuse some writes, on either engine: a trigger named `name`
// on `table` at `event` ("BEFORE INSERT", "AFTER INSERT", "BEFORE UPDATE OF
// Status", "BEFORE DELETE"), for each row where `condition` holds (NEW. and
// OLD. name the row; empty for every row). The write fails with `message`,
// or with `silently` the row is left as it was and the statement goes on.
void refuseRows(Database& db, const QString& name, const QString& event, const QString& table,
                const QString& condition, const QString& message, bool silently = false);

}  // namespace kestrano::test
