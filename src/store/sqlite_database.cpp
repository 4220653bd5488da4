#include "store/sqlite_database.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace kestrano {

namespace {

FieldType typeFromDeclared(const char* declared) {
    if (!declared) return FieldType::Unknown;
    const QByteArray t = QByteArray(declared).toUpper();
    // SQLite's own affinity rules, in their order.
    if (t.contains("INT")) return FieldType::Number;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT")) return FieldType::Text;
    if (t.contains("BLOB")) return FieldType::Blob;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB")) return FieldType::Real;
    return FieldType::Number;
}

FieldType typeFromValue(int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER:
            return FieldType::Number;
        case SQLITE_FLOAT:
            return FieldType::Real;
        case SQLITE_TEXT:
            return FieldType::Text;
        case SQLITE_BLOB:
            return FieldType::Blob;
        default:
            return FieldType::Unknown;
    }
}

QVariant columnValue(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(st, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, column)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(st, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(st, column)));
        }
        default:
            return {};
    }
}

int bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return sqlite3_bind_int64(st, index, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(st, index, v.toDouble());
        case QMetaType::QDate: {
            const QByteArray text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            return sqlite3_bind_text(st, index, text.constData(), -1, SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime: {
            const QByteArray text =
                v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            return sqlite3_bind_text(st, index, text.constData(), -1, SQLITE_TRANSIENT);
        }
        case QMetaType::QByteArray: {
            const QByteArray data = v.toByteArray();
            return sqlite3_bind_blob(st, index, data.constData(), int(data.size()),
                                     SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            return sqlite3_bind_text(st, index, text.constData(), int(text.size()),
                                     SQLITE_TRANSIENT);
        }
    }
}

QString errorText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void applyKeyAndSettings(sqlite3* db, const QString& path, const QString& password) {
    // Data files are always encrypted: without a password there is nothing to open.
    if (password.isEmpty()) {
        throw DbError(DbError::BadPassword,
                      QStringLiteral("Cannot open %1: no database password is set.").arg(path));
    }
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        throw DbError(sqlite3_extended_errcode(db), errorText(db));
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    // A first read: a wrong password or a file that is no data file fails here.
    char* message = nullptr;
    const int rc =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        if ((code & 0xff) == SQLITE_NOTADB) {
            throw DbError(DbError::BadPassword,
                          QStringLiteral("Cannot open %1: wrong database password, or the file is "
                                         "not a data file or is damaged.")
                              .arg(path));
        }
        throw DbError(code, QStringLiteral("Cannot open %1: %2").arg(path, errorText(db)));
    }
    // A crash or power cut must leave the whole save or none of it, and a copy of
    // the file taken between transactions must be a consistent file.
    // The connection lives as long as the program, so a year's file (some 25 MB
    // for a busy year) stays decrypted in memory once read: the reports and
    // lists then scan it in milliseconds instead of decrypting it page by page
    // again each time. The cache grows only as pages are read.
    if (sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"
                     " PRAGMA cache_size = -32768;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw DbError(sqlite3_extended_errcode(db), errorText(db));
    }
}

sqlite3* openHandle(const QString& path, const QString& password, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? errorText(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DbError(rc, QStringLiteral("Cannot open %1: %2").arg(path, text));
    }
    try {
        applyKeyAndSettings(db, path, password);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

}  // namespace

std::unique_ptr<Database> SqliteDatabase::open(const QString& path, const QString& password) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        throw DbError(DbError::FileNotFound, QStringLiteral("File not found: ") + path);
    }
    sqlite3* db = openHandle(path, password, SQLITE_OPEN_READWRITE);
    return std::unique_ptr<Database>(new SqliteDatabase(db, info.absoluteFilePath()));
}

std::unique_ptr<Database> SqliteDatabase::create(const QString& path, const QString& password) {
    const QFileInfo info(path);
    if (info.exists()) {
        throw DbError(DbError::FileExists, QStringLiteral("File already exists: ") + path);
    }
    if (password.isEmpty()) {
        throw DbError(DbError::BadPassword,
                      QStringLiteral("Cannot create %1: no database password is set.").arg(path));
    }
    sqlite3* db = nullptr;
    try {
        db = openHandle(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return std::unique_ptr<Database>(new SqliteDatabase(db, info.absoluteFilePath()));
}

SqliteDatabase::SqliteDatabase(sqlite3* db, const QString& path)
    : Database(Engine::Embedded, path), m_db(db) {
    struct stat st {};
    if (::stat(QFile::encodeName(Database::path()).constData(), &st) == 0) {
        m_device = quint64(st.st_dev);
        m_inode = quint64(st.st_ino);
        m_identityKnown = true;
    }
}

SqliteDatabase::~SqliteDatabase() {
    for (const Cached& c : std::as_const(m_statements)) sqlite3_finalize(c.st);
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::fail(const QString& sql) const {
    const int code = sqlite3_extended_errcode(m_db);
    if (code == SQLITE_READONLY_DBMOVED) failReplaced(sql);
    throw DbError(code, errorText(m_db), sql);
}

void SqliteDatabase::failReplaced(const QString& sql) const {
    throw DbError(DbError::FileReplaced,
                  QStringLiteral("The data file %1 was replaced or removed on disk after this "
                                 "program opened it (a restore replaces it); nothing more can be "
                                 "saved in the file the program has open.")
                      .arg(path()),
                  sql);
}

bool SqliteDatabase::fileReplaced() const {
    if (!m_identityKnown) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path()).constData(), &st) != 0) return errno == ENOENT;
    return quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode;
}

// Gives a statement back when its user is done, whatever way it leaves.
struct StatementGuard {
    const SqliteDatabase& db;
    sqlite3_stmt* st;
    ~StatementGuard() { db.release(st); }
};

namespace {
constexpr int kCachedStatements = 256;
}  // namespace

sqlite3_stmt* SqliteDatabase::prepare(const QString& sql, const QVariantList& params,
                                      bool cache) const {
    sqlite3_stmt* st = nullptr;
    auto found = cache ? m_statements.find(sql) : m_statements.end();
    if (found != m_statements.end() && !found->inUse) {
        st = found->st;
        found->inUse = true;
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) !=
            SQLITE_OK) {
            fail(sql);
        }
        if (!st) throw DbError(SQLITE_MISUSE, QStringLiteral("Empty statement"), sql);
        if (cache && found == m_statements.end() && m_statements.size() < kCachedStatements) {
            m_statements.insert(sql, Cached{st, true});
            m_cachedText.insert(st, sql);
        }
    }
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size()) {
        release(st);
        throw DbError(SQLITE_RANGE,
                      QStringLiteral("Statement expects %1 values, %2 given")
                          .arg(expected)
                          .arg(params.size()),
                      sql);
    }
    for (int i = 0; i < params.size(); ++i) {
        if (bindValue(st, i + 1, params.at(i)) != SQLITE_OK) {
            const int code = sqlite3_extended_errcode(m_db);
            const QString text = errorText(m_db);
            release(st);
            throw DbError(code, text, sql);
        }
    }
    return st;
}

void SqliteDatabase::release(sqlite3_stmt* st) const {
    const auto text = m_cachedText.constFind(st);
    if (text == m_cachedText.cend()) {
        sqlite3_finalize(st);
        return;
    }
    // Reset lets go of any lock the statement holds; its values go too.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    m_statements[*text].inUse = false;
}

void SqliteDatabase::read(const QString& sql, const QVariantList& params, RecordSet& rs) const {
    StatementGuard guard{*this, prepare(sql, params)};
    sqlite3_stmt* st = guard.st;
    // Stepped before its columns are read: a statement kept from before
    // another program changed the tables is prepared again by its step.
    int rc = sqlite3_step(st);
    const int columns = sqlite3_column_count(st);
    QStringList names;
    QVector<FieldType> fieldTypes;
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(st, c));
        fieldTypes << typeFromDeclared(sqlite3_column_decltype(st, c));
    }
    fill(rs, std::move(names), std::move(fieldTypes));
    QVector<FieldType>& known = types(rs);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) {
            row[c] = columnValue(st, c);
            // Expressions have no declared type; learn it from the first value seen.
            if (known[c] == FieldType::Unknown) {
                known[c] = typeFromValue(sqlite3_column_type(st, c));
            }
        }
        append(rs, std::move(row));
    }
    if (rc != SQLITE_DONE) fail(sql);
}

void SqliteDatabase::forEachRow(const QString& sql, const QVariantList& params,
                                const std::function<bool(const QVector<QVariant>&)>& onRow) const {
    StatementGuard guard{*this, prepare(sql, params)};
    sqlite3_stmt* st = guard.st;
    int rc = sqlite3_step(st);
    const int columns = sqlite3_column_count(st);
    QVector<QVariant> row(columns);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        for (int c = 0; c < columns; ++c) row[c] = columnValue(st, c);
        if (!onRow(row)) return;
    }
    if (rc != SQLITE_DONE) fail(sql);
}

qint64 SqliteDatabase::exec(const QString& sql, const QVariantList& params) {
    StatementGuard guard{*this, prepare(sql, params)};
    int rc;
    while ((rc = sqlite3_step(guard.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(sql);
    return sqlite3_changes(m_db);
}

void SqliteDatabase::execScript(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_DBMOVED) failReplaced(sql);
        throw DbError(sqlite3_extended_errcode(m_db), text, sql);
    }
}

QStringList SqliteDatabase::tables() const {
    QStringList names;
    forEachRow(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                              "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
               {}, [&](const QVector<QVariant>& row) {
                   names << row.at(0).toString();
                   return true;
               });
    return names;
}

QStringList SqliteDatabase::columns(const QString& table) const {
    const QString sql =
        QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE 1=2");
    StatementGuard guard{*this, prepare(sql, {}, false)};
    QStringList names;
    const int count = sqlite3_column_count(guard.st);
    for (int c = 0; c < count; ++c) names << QString::fromUtf8(sqlite3_column_name(guard.st, c));
    return names;
}

bool SqliteDatabase::hasTable(const QString& table) const {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = ? COLLATE NOCASE"),
                  {table})
               .toLongLong() > 0;
}

bool SqliteDatabase::isReadOnly() const {
    if (sqlite3_db_readonly(m_db, "main") == 1) return true;
    // A save also writes its journal beside the file.
    return !QFileInfo(QFileInfo(path()).absolutePath()).isWritable();
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db, milliseconds);
}

bool SqliteDatabase::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

QString SqliteDatabase::integrityCheck() const {
    QStringList lines;
    forEachRow(QStringLiteral("PRAGMA integrity_check"), {}, [&](const QVector<QVariant>& row) {
        lines << row.at(0).toString();
        return true;
    });
    return lines.join(QLatin1Char('\n'));
}

void SqliteDatabase::widenCache(bool wide) {
    if (wide) {
        m_normalCache = scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        if (m_normalCache != 0) exec(QStringLiteral("PRAGMA cache_size = -262144"));
    } else if (m_normalCache != 0) {
        exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_normalCache));
    }
}

void SqliteDatabase::begin(bool write) {
    if (write) {
        // A save into a file that has lost its name would be reported
        // done and be in no file. The engine checks again at the first
        // write, for a file replaced while this waits for the lock.
        if (fileReplaced()) failReplaced({});
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        exec(QStringLiteral("BEGIN"));
    }
}

void SqliteDatabase::commit() {
    exec(QStringLiteral("COMMIT"));
}

bool SqliteDatabase::rollback(const QString& sql, DbError* error) {
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    *error = DbError(sqlite3_extended_errcode(m_db), errorText(m_db), sql);
    return false;
}

}  // namespace kestrano
