#pragma once

#include "store/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrano {

// A keyed data file (SQLCipher).
class SqliteDatabase final : public Database {
  public:
    static std::unique_ptr<Database> open(const QString& path, const QString& password);
    static std::unique_ptr<Database> create(const QString& path, const QString& password);
    ~SqliteDatabase() override;

    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const QVector<QVariant>&)>& onRow) const override;
    qint64 exec(const QString& sql, const QVariantList& params = {}) override;
    void execScript(const QString& sql) override;
    QStringList tables() const override;
    QStringList columns(const QString& table) const override;
    bool hasTable(const QString& table) const override;
    bool inTransaction() const override;
    QString integrityCheck() const override;
    bool fileReplaced() const override;
    bool isReadOnly() const override;
    void setBusyTimeout(int milliseconds) override;
    void widenCache(bool wide) override;

    // The engine's own connection, for measuring our layer against it.
    sqlite3* handle() const { return m_db; }

  protected:
    void read(const QString& sql, const QVariantList& params, RecordSet& rs) const override;
    void begin(bool write) override;
    void commit() override;
    bool rollback(const QString& sql, DbError* error) override;

  private:
    SqliteDatabase(sqlite3* db, const QString& path);
    friend struct StatementGuard;
    // A statement ready to step with its values bound: from the cache of this
    // connection's statements when it holds the text and it is not in use
    // (a callback may run the same text again), else prepared now. A
    // statement whose columns are read before it is stepped is never cached:
    // another program's schema change reaches a cached one only at its step.
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params, bool cache = true) const;
    void release(sqlite3_stmt* st) const;
    [[noreturn]] void fail(const QString& sql) const;
    [[noreturn]] void failReplaced(const QString& sql) const;

    sqlite3* m_db;
    // The file's identity when it was opened (st_dev, st_ino).
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_identityKnown = false;
    qint64 m_normalCache = 0;
    // Parsing a statement costs more than running most of ours: each text is
    // parsed once per connection and kept, up to a bound (texts built with a
    // varying number of values would otherwise pile up).
    struct Cached {
        sqlite3_stmt* st = nullptr;
        bool inUse = false;
    };
    mutable QHash<QString, Cached> m_statements;
    mutable QHash<sqlite3_stmt*, QString> m_cachedText;
};

}  // namespace kestrano
