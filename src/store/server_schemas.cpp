#include "store/server_schemas.h"

#include "store/database.h"
#include "store/pg_database.h"

#include <QThread>

namespace kestrano {

void enterSchema(Database& server, const QString& schema) {
    server.exec(QStringLiteral("SET LOCAL search_path = ") + quoteIdentifier(schema) +
                QStringLiteral(", public"));
}

void createAndEnterSchema(Database& server, const QString& schema) {
    server.exec(QStringLiteral("CREATE SCHEMA ") + quoteIdentifier(schema));
    enterSchema(server, schema);
}

bool schemaExists(const Database& server, const QString& schema) {
    return server
               .scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"),
                       {schema})
               .toLongLong() > 0;
}

void renameSchema(Database& server, const QString& schema, const QString& newName) {
    server.exec(QStringLiteral("ALTER SCHEMA ") + quoteIdentifier(schema) +
                QStringLiteral(" RENAME TO ") + quoteIdentifier(newName));
}

qint64 otherPrograms(const Database& server) {
    // Client connections only: the server's own workers (autovacuum) come and go.
    // Each Kestrano by its name, which holds its process and computer; any
    // other program by each connection; this process's own aside.
    const QString sql = QStringLiteral(
        "SELECT count(DISTINCT CASE WHEN application_name LIKE 'Kestrano %'"
        " THEN COALESCE(host(client_addr), '') || ' ' || application_name"
        " ELSE CAST(pid AS text) END)"
        " FROM pg_stat_activity WHERE datname = current_database()"
        " AND pid <> pg_backend_pid() AND backend_type = 'client backend'"
        " AND COALESCE(application_name, '') <> ?");
    const QVariantList own{PgDatabase::applicationName()};
    // A connection just closed leaves the list only when its server process
    // has ended: asked again for up to a second before it is counted.
    qint64 others = server.scalar(sql, own).toLongLong();
    for (int attempt = 0; others > 0 && attempt < 20; ++attempt) {
        QThread::msleep(50);
        others = server.scalar(sql, own).toLongLong();
    }
    return others;
}

}  // namespace kestrano
