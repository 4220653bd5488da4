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

// Connections to the database other than this one: other programs at work
// on the shop, from this computer or another.
qint64 otherConnections(const Database& server);

}  // namespace kestrano
