#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrano {

// Every failure of the data layer travels as this one type.
class DbError : public std::exception {
  public:
    DbError(int number, QString description, QString statement = {});

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& statement() const { return m_statement; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Error numbers of our own that the engine does not give.
    static constexpr int FileNotFound = 53;  // the number the shop's operators know for it
    static constexpr int FileExists = 58;
    static constexpr int BadPassword = 26;  // SQLITE_NOTADB
    // The data file was replaced on disk (a restore) after this connection
    // opened it: nothing written now would reach the file under its name.
    // The engine's own number for it (SQLITE_READONLY_DBMOVED).
    static constexpr int FileReplaced = 1032;

  private:
    int m_number;
    QString m_description;
    QString m_statement;
    QByteArray m_what;
};

// The stored kind of a column, as far as Null defaults need it.
enum class FieldType { Number, Real, Text, Blob, Unknown };

struct Field {
    QString name;
    FieldType type = FieldType::Unknown;
    QVariant value;  // invalid QVariant for Null

    bool isNull() const { return !value.isValid(); }
};

// A read result held in memory: column names and types plus the rows.
class RecordSet {
  public:
    int fieldCount() const { return int(m_names.size()); }
    const QString& fieldName(int column) const { return m_names.at(column); }
    FieldType fieldType(int column) const { return m_types.at(column); }
    int fieldIndex(const QString& name) const;  // -1 when missing; ignores case

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    Field field(int row, int column) const;
    Field field(int row, const QString& name) const;  // throws DbError on an unknown name
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    QVariant value(int row, const QString& name) const { return field(row, name).value; }
    const QVector<QVariant>& row(int row) const { return m_rows.at(row); }

  private:
    friend class Database;
    QStringList m_names;
    QVector<FieldType> m_types;
    QVector<QVector<QVariant>> m_rows;
};

// One open, keyed data file. Statements take bound parameters; values never
// become part of the statement text.
class Database {
  public:
    // Opens an existing data file with the database password. A missing file,
    // a wrong password or a damaged file throws; nothing is created.
    static std::unique_ptr<Database> open(const QString& path, const QString& password);
    // Creates a new, empty data file; refuses when the file exists.
    static std::unique_ptr<Database> create(const QString& path, const QString& password);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }

    RecordSet query(const QString& sql, const QVariantList& params = {}) const;
    // Streams the rows without holding them all; the callback returns false to stop.
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const QVector<QVariant>&)>& onRow) const;
    // First column of the first row; invalid QVariant when there is no row or it is Null.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    // Runs a statement that returns no rows; gives the number of rows changed.
    qint64 exec(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (DDL scripts).
    void execScript(const QString& sql);

    // Ordinary tables (no internal ones), in the order the file lists them.
    QStringList tables() const;
    // Column names of a table; throws when the table does not exist.
    QStringList columns(const QString& table) const;
    bool hasTable(const QString& table) const;

    bool inTransaction() const;
    QString integrityCheck() const;  // "ok" when the file is sound

    // True when the path no longer names the file this connection opened
    // (it was renamed over, or removed).
    bool fileReplaced() const;

    // True when nothing can be written: the file or its folder is write-protected
    // (the engine then opens the file for reading only).
    bool isReadOnly() const;
    // How long a statement waits for another program's lock before it fails.
    void setBusyTimeout(int milliseconds);
    // Told when a transaction could not be rolled back and is still open.
    void setRollbackFailureHandler(std::function<void(const DbError&)> handler) {
        m_onRollbackFailure = std::move(handler);
    }

    sqlite3* handle() const { return m_db; }

  private:
    friend class Transaction;
    Database(sqlite3* db, QString path);
    friend struct StatementGuard;
    // A statement ready to step with its values bound: from the cache of this
    // connection's statements when it holds the text and it is not in use
    // (a callback may run the same text again), else prepared now. A
    // statement whose columns are read before it is stepped is never cached:
    // another program's schema change reaches a cached one only at its step.
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params,
                          bool cache = true) const;
    void release(sqlite3_stmt* st) const;
    [[noreturn]] void fail(const QString& sql) const;
    [[noreturn]] void failReplaced(const QString& sql) const;

    sqlite3* m_db;
    QString m_path;
    // The file's identity when it was opened (st_dev, st_ino).
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_identityKnown = false;
    int m_savepointDepth = 0;
    std::function<void(const DbError&)> m_onRollbackFailure;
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

// Scoped transaction: rolled back unless commit() was called. Nests through
// save points, so a helper may open one inside a caller's.
class Transaction {
  public:
    // A write transaction takes the file's write lock at once, so a lock held
    // by another program fails the save at its start, never half-way; a file
    // replaced on disk since it was opened fails it there too (FileReplaced).
    // A read transaction only keeps others from writing while it reads.
    enum class Kind { Write, Read };

    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    bool outermost() const { return m_depth == 1; }

    Database& m_db;
    int m_depth;
    QString m_name;
    bool m_done = false;
};

// The process keeps one connection per data file, shared by every window and
// helper, so each reader sees every write at once.
class DataFiles {
  public:
    explicit DataFiles(QString password = {}) : m_password(std::move(password)) {}
    void setPassword(const QString& password) { m_password = password; }
    const QString& password() const { return m_password; }
    // Given to every file opened from now on.
    void setRollbackFailureHandler(std::function<void(const DbError&)> handler) {
        m_onRollbackFailure = std::move(handler);
    }

    Database& open(const QString& path);
    bool isOpen(const QString& path) const;
    void close(const QString& path);  // before a file is replaced on disk
    void closeAll() { m_open.clear(); }

  private:
    static QString key(const QString& path);
    QString m_password;
    std::function<void(const DbError&)> m_onRollbackFailure;
    std::map<QString, std::unique_ptr<Database>> m_open;
};

// LIKE pattern pieces: whatever the operator typed is matched literally.
// Use with " LIKE ? ESCAPE '\\'".
QString likeEscape(const QString& text);
QString likeContains(const QString& text);
QString likeStartsWith(const QString& text);
// A condition, in brackets, that the column begins with the text or has a
// word that does (after a blank, an apostrophe, a hyphen or a full stop:
// "Bri" finds "Priya O'Brien"); its values are appended.
QString likeWordStart(const QString& column, const QString& text, QVariantList& values);

// Identifier quoting for names that come from our own code (tables, columns).
QString quoteIdentifier(const QString& name);

}  // namespace kestrano
