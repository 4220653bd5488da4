#pragma once

#include <QString>

namespace kestrano {

class Database;

// Work on a shop's database on a server that spans its schemas, on one
// connection (made with Database::connect), inside one transaction of it.

// Unqualified names reach the schema (and the extensions' types in public)
// until the transaction ends.
void enterSchema(Database& server, const QString& schema);
// Creates the schema and enters it.
void createAndEnterSchema(Database& server, const QString& schema);
bool schemaExists(const Database& server, const QString& schema);
void renameSchema(Database& server, const QString& schema, const QString& newName);

// How many counters or other programs are connected to the database, this
// program's own connections aside; each Kestrano counts once.
qint64 otherPrograms(const Database& server);

}  // namespace kestrano
