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

namespace kestrano {

// Every failure of the data layer travels as this one type.
class DbError : public std::exception {
  public:
    // What went wrong, whichever engine said it: what services decide on.
    enum class Kind {
        Other,
        Busy,        // another program holds the lock; trying later may work
        Conflict,    // a concurrent save won (serialization failure, deadlock); try again
        Constraint,  // a key, a uniqueness or an exclusion refused the row
        Gone,        // the data went away under the connection (file replaced, server lost)
        NotFound,    // no such data file, database or schema
        Exists,      // it is there already
        BadPassword,
    };

    // The kind follows from the number for the embedded engine's numbers and
    // our own.
    DbError(int number, QString description, QString statement = {});
    DbError(Kind kind, int number, QString description, QString statement = {});

    Kind kind() const { return m_kind; }
    // The number shown to the operator in an error report.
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
    Kind m_kind;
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

enum class Engine { Embedded, Server };

// The SQL that differs between the engines, in one place. Everything else is
// written once, in SQL both engines read alike.
class Dialect {
  public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // The expression, kept from choosing an index (the embedded engine's
    // planner otherwise picks a poor one for an OR of ranges).
    QString noIndex(const QString& expression) const;
    // The last n characters of a text.
    QString lastChars(const QString& expression, int n) const;
    // The day of a stored date, as yyyy-MM-dd text, whatever time it holds.
    QString dayText(const QString& expression) const;
    // The greater of two values (not the aggregate).
    QString greatest(const QString& a, const QString& b) const;
    // The stored type of a column of the given kind (see schema.h).
    QString integerType() const;
    QString textType() const;
    QString dateType() const;
    QString timestampType() const;
    QString blobType() const;

  private:
    Engine m_engine;
};

// One open connection to a shop's data: a keyed data file, or one schema of
// the shop's database on a server. Statements take bound parameters ("?");
// values never become part of the statement text.
class Database {
  public:
    // Opens an existing data file with the database password. A missing file,
    // a wrong password or a damaged file throws; nothing is created.
    static std::unique_ptr<Database> open(const QString& path, const QString& password);
    // Creates a new, empty data file; refuses when the file exists.
    static std::unique_ptr<Database> create(const QString& path, const QString& password);
    // Connects to one schema of a shop's database on a server (a libpq
    // connection string); a missing schema throws (NotFound).
    static std::unique_ptr<Database> connect(const QString& server, const QString& schema);

    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return m_dialect.engine(); }
    const Dialect& dialect() const { return m_dialect; }
    // The file's path, or "schema on server" for a server's data.
    const QString& path() const { return m_path; }

    RecordSet query(const QString& sql, const QVariantList& params = {}) const;
    // Streams the rows without holding them all; the callback returns false to stop.
    virtual void forEachRow(const QString& sql, const QVariantList& params,
                            const std::function<bool(const QVector<QVariant>&)>& onRow) const = 0;
    // First column of the first row; invalid QVariant when there is no row or it is Null.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    // Runs a statement that returns no rows; gives the number of rows changed.
    virtual qint64 exec(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs several statements without parameters (DDL scripts).
    virtual void execScript(const QString& sql) = 0;

    // Ordinary tables (no internal ones), in the order they were made.
    virtual QStringList tables() const = 0;
    // Column names of a table; throws when the table does not exist.
    virtual QStringList columns(const QString& table) const = 0;
    virtual bool hasTable(const QString& table) const = 0;

    virtual bool inTransaction() const = 0;
    virtual QString integrityCheck() const = 0;  // "ok" when the data is sound

    // True when the path no longer names the file this connection opened
    // (it was renamed over, or removed). Never for a server.
    virtual bool fileReplaced() const { return false; }

    // True when nothing can be written: the file or its folder is write-protected
    // (the engine then opens the file for reading only).
    virtual bool isReadOnly() const { return false; }
    // How long a statement waits for another program's lock before it fails.
    virtual void setBusyTimeout(int milliseconds) = 0;
    // Room for a long bulk write to keep what it reads in memory; on the
    // server the server keeps its own.
    virtual void widenCache(bool /*wide*/) {}
    // Told when a transaction could not be rolled back and is still open.
    void setRollbackFailureHandler(std::function<void(const DbError&)> handler) {
        m_onRollbackFailure = std::move(handler);
    }

  protected:
    Database(Engine engine, QString path) : m_dialect(engine), m_path(std::move(path)) {}
    static void fill(RecordSet& rs, QStringList names, QVector<FieldType> types) {
        rs.m_names = std::move(names);
        rs.m_types = std::move(types);
    }
    static void append(RecordSet& rs, QVector<QVariant> row) {
        rs.m_rows.push_back(std::move(row));
    }
    static QVector<FieldType>& types(RecordSet& rs) { return rs.m_types; }
    // Reads every row of the statement into rs, names and types first.
    virtual void read(const QString& sql, const QVariantList& params, RecordSet& rs) const = 0;

    // The outermost transaction of the connection.
    virtual void begin(bool write) = 0;
    // A write inside a transaction begun for reading.
    virtual void lockForWrite() {}
    virtual void commit() = 0;
    // False, with the engine's error, when the statement failed.
    virtual bool rollback(const QString& sql, DbError* error) = 0;

  private:
    friend class Transaction;
    Dialect m_dialect;
    QString m_path;
    int m_savepointDepth = 0;
    std::function<void(const DbError&)> m_onRollbackFailure;
};

// Scoped transaction: rolled back unless commit() was called. Nests through
// save points, so a helper may open one inside a caller's.
class Transaction {
  public:
    // A write transaction takes the data's write lock at once, so a lock held
    // by another program fails the save at its start, never half-way, and
    // every rule checked inside it holds until it commits: saves from every
    // program on the data follow one another. A data file replaced on disk
    // since it was opened fails it there too (FileReplaced). A read
    // transaction sees the data as it was at its start and keeps no writer
    // waiting.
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

// The process keeps one connection per data file (or per schema of a server
// shop), shared by every window and helper, so each reader sees every write
// at once.
class DataFiles {
  public:
    explicit DataFiles(QString password = {}) : m_password(std::move(password)) {}
    void setPassword(const QString& password) { m_password = password; }
    const QString& password() const { return m_password; }
    // A server shop: every data file is then a schema of the shop's database
    // on this server (a libpq connection string), named after the file.
    void setServer(const QString& server) { m_server = server; }
    const QString& server() const { return m_server; }
    bool onServer() const { return !m_server.isEmpty(); }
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
    QString m_server;
    std::function<void(const DbError&)> m_onRollbackFailure;
    std::map<QString, std::unique_ptr<Database>> m_open;
};

// The schema of a server shop that holds what the data file of that name
// holds in a shop folder: "general", or "year2024" for Kestrano2024.MDB.
QString serverSchemaOf(const QString& dataFile);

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
