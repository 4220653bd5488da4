#pragma once

#include <QString>

namespace kestrano {

// A shop's server as its administrator gives it: a libpq connection string,
// "host=... dbname=..." or "postgresql://user:password@host/db".
struct ServerAddress {
    bool ok = false;
    QString error;       // why the string cannot be read
    QString connection;  // the string in key=value form, without a password
    QString password;    // the password it held, if any
};
ServerAddress splitServerAddress(const QString& text);

// Keeps the password in the user's libpq password file (PGPASSFILE or
// ~/.pgpass, readable by its owner only), for the server, port, database and
// user of the connection, replacing the entry kept for them before. libpq
// reads it from there; the shop's folder never holds it.
bool keepServerPassword(const QString& connection, const QString& password, QString* error);

}  // namespace kestrano
