#pragma once

#include "store/database.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kestrano {

// One schema of a shop's database on a PostgreSQL server, through libpq.
// Statements are written as for the data files; "?" becomes "$n" and quoted
// names are folded to the server's lower case, as it folds unquoted ones.
class PgDatabase final : public Database {
  public:
    // schema empty: the database itself, for making schemas.
    static std::unique_ptr<Database> connect(const QString& server, const QString& schema);
    ~PgDatabase() override;

    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const QVector<QVariant>&)>& onRow) const override;
    qint64 exec(const QString& sql, const QVariantList& params = {}) override;
    void execScript(const QString& sql) override;
    QStringList tables() const override;
    QStringList columns(const QString& table) const override;
    bool hasTable(const QString& table) const override;
    bool inTransaction() const override;
    QString integrityCheck() const override { return QStringLiteral("ok"); }
    void setBusyTimeout(int milliseconds) override;

    const QString& schema() const { return m_schema; }

    // The application name every connection of this process gives the
    // server ("Kestrano <pid>@<host>"), unless its connection string names one.
    static QString applicationName();

    // The statement as the server reads it: "$n" for each "?", quoted names
    // in lower case. Gives the number of parameters.
    static QString translate(const QString& sql, int* parameters);

  protected:
    void read(const QString& sql, const QVariantList& params, RecordSet& rs) const override;
    void begin(bool write) override;
    void lockForWrite() override;
    void commit() override;
    bool rollback(const QString& sql, DbError* error) override;

  private:
    PgDatabase(PGconn* conn, QString server, QString schema, const QString& description);
    void setUpSession() const;
    void reconnectWhenLost() const;
    // Runs a statement and gives its result, which the caller frees; throws
    // with the server's words when it failed.
    PGresult* run(const QString& sql, const QVariantList& params) const;
    PGresult* runSimple(const QString& sql) const;
    [[noreturn]] void fail(PGresult* result, const QString& sql) const;

    PGconn* m_conn;
    QString m_server;
    QString m_schema;
    int m_lockTimeout = 5000;
    struct Prepared {
        QByteArray name;
        int parameters = 0;
    };
    mutable QHash<QString, Prepared> m_prepared;
    mutable int m_nextName = 0;
};

}  // namespace kestrano
