/*
 * Holds the engine-neutral layer of the data store. DbError maps engine and program error numbers
 * to a Kind. Dialect writes the SQL that differs between the embedded file engine and the server.
 * Database's factories pick the engine, and Transaction nests on one connection through a depth
 * counter kept on the Database. DataFiles caches one connection per absolute path. The LIKE and
 * identifier helpers build statement text for bound parameters.
 */
#include "store/database.h"

#include "store/pg_database.h"
#include "store/sqlite_database.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kestrano {

namespace {

// The program's own numbers are checked first. Masking them would misclassify them: FileReplaced,
// 1032, masks to 8, which falls to Other.
DbError::Kind kindOf(int number) {
    switch (number) {
        case DbError::FileNotFound:
            return DbError::Kind::NotFound;
        case DbError::FileExists:
            return DbError::Kind::Exists;
        case DbError::BadPassword:
            return DbError::Kind::BadPassword;
        case DbError::FileReplaced:
            return DbError::Kind::Gone;
        default:
            break;
    }
    // The embedded engine's primary result codes.
    switch (number & 0xff) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return DbError::Kind::Busy;
        case 19:  // SQLITE_CONSTRAINT
            return DbError::Kind::Constraint;
        default:
            return DbError::Kind::Other;
    }
}

}  // namespace

DbError::DbError(int number, QString description, QString statement)
    : DbError(kindOf(number), number, std::move(description), std::move(statement)) {}

DbError::DbError(Kind kind, int number, QString description, QString statement)
    : m_kind(kind),
      m_number(number),
      m_description(std::move(description)),
      m_statement(std::move(statement)),
      m_what(
          (m_description + QStringLiteral(" (") + QString::number(m_number) + QStringLiteral(")"))
              .toUtf8()) {}

QString Dialect::noIndex(const QString& expression) const {
    // A unary plus in front of a column stops the embedded engine from using an index for it. For
    // example, "Code" becomes "+Code". The server gets the expression unchanged.
    return m_engine == Engine::Embedded ? QLatin1Char('+') + expression : expression;
}

QString Dialect::lastChars(const QString& expression, int n) const {
    // A negative start in SUBSTR counts from the end: SUBSTR(Code, -3) and RIGHT(Code, 3) both
    // give "456" for "123456".
    return m_engine == Engine::Embedded ? QStringLiteral("SUBSTR(%1, -%2)").arg(expression).arg(n)
                                        : QStringLiteral("RIGHT(%1, %2)").arg(expression).arg(n);
}

QString Dialect::dayText(const QString& expression) const {
    // Embedded dates are stored as text (see dateType), so the first ten characters are the
    // yyyy-MM-dd day. The server casts to date, dropping any time, and then to text.
    return m_engine == Engine::Embedded
               ? QStringLiteral("substr(%1, 1, 10)").arg(expression)
               : QStringLiteral("CAST(CAST(%1 AS date) AS text)").arg(expression);
}

QString Dialect::greatest(const QString& a, const QString& b) const {
    // The two-argument MAX is SQLite's scalar form, not the aggregate.
    return m_engine == Engine::Embedded ? QStringLiteral("MAX(%1, %2)").arg(a, b)
                                        : QStringLiteral("GREATEST(%1, %2)").arg(a, b);
}

QString Dialect::integerType() const {
    return m_engine == Engine::Embedded ? QStringLiteral("INTEGER") : QStringLiteral("bigint");
}

QString Dialect::textType() const {
    // Names, codes and remarks compare without regard to case, as the
    // operators type them; the server folds ASCII letters only, as the file does.
    return m_engine == Engine::Embedded ? QStringLiteral("TEXT COLLATE NOCASE")
                                        : QStringLiteral("citext COLLATE ucs_basic");
}

QString Dialect::dateType() const {
    return m_engine == Engine::Embedded ? QStringLiteral("TEXT") : QStringLiteral("date");
}

QString Dialect::timestampType() const {
    return m_engine == Engine::Embedded ? QStringLiteral("TEXT") : QStringLiteral("timestamp(0)");
}

QString Dialect::blobType() const {
    return m_engine == Engine::Embedded ? QStringLiteral("BLOB") : QStringLiteral("bytea");
}

int RecordSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i) {
        // The match ignores case, and with duplicate names the first column wins.
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

Field RecordSet::field(int row, int column) const {
    return Field{m_names.at(column), m_types.at(column), m_rows.at(row).at(column)};
}

Field RecordSet::field(int row, const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0) {
        // 3265 matches none of the program's numbers, and its low byte is 193, so this error's
        // kind is Other.
        throw DbError(3265, QStringLiteral("Item not found in this collection: ") + name);
    }
    return field(row, column);
}

std::unique_ptr<Database> Database::open(const QString& path, const QString& password) {
    // open and create always give the embedded engine; connect always gives the server engine.
    return SqliteDatabase::open(path, password);
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& password) {
    return SqliteDatabase::create(path, password);
}

std::unique_ptr<Database> Database::connect(const QString& server, const QString& schema) {
    return PgDatabase::connect(server, schema);
}

Database::~Database() = default;

RecordSet Database::query(const QString& sql, const QVariantList& params) const {
    RecordSet rs;
    read(sql, params, rs);
    return rs;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
    QVariant value;
    forEachRow(sql, params, [&](const QVector<QVariant>& row) {
        if (!row.isEmpty()) value = row.at(0);
        // Returning false after the first row stops the stream, so only one row is ever fetched. A
        // Null first column leaves the value invalid.
        return false;
    });
    return value;
}

// The pre-increment makes the first transaction on a connection depth 1, which is the outermost
// one. Nested ones become save points named kestrano_sp2, kestrano_sp3 and so on.
Transaction::Transaction(Database& db, Kind kind) : m_db(db), m_depth(++m_db.m_savepointDepth) {
    m_name = QStringLiteral("kestrano_sp%1").arg(m_depth);
    try {
        if (!outermost()) {
            // A nested write inside a transaction begun for reading takes the write lock before
            // its save point.
            if (kind == Kind::Write) m_db.lockForWrite();
            m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
        } else {
            m_db.begin(kind == Kind::Write);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the depth taken above is given
        // back here.
        --m_db.m_savepointDepth;
        throw;
    }
}

Transaction::~Transaction() {
    if (m_done) return;
    // The outermost level rolls everything back. An inner level undoes only its own work and then
    // releases the save point, so the outer transaction can go on.
    const QString sql = outermost() ? QStringLiteral("ROLLBACK")
                                    : QStringLiteral("ROLLBACK TO ") + m_name +
                                          QStringLiteral("; RELEASE ") + m_name;
    // This is only a placeholder; rollback() fills it when the statement fails.
    DbError error(DbError::Kind::Other, 0, {});
    const bool rolledBack = m_db.rollback(sql, &error);
    // The depth drops whether or not the rollback succeeded, so the next transaction still numbers
    // its level correctly.
    --m_db.m_savepointDepth;
    // The engine may have ended the whole transaction itself after an I/O
    // failure; only a transaction left open has half a save in it.
    if (!rolledBack && m_db.inTransaction() && m_db.m_onRollbackFailure) {
        m_db.m_onRollbackFailure(error);
    }
}

void Transaction::commit() {
    if (outermost()) {
        m_db.commit();
    } else {
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    }
    // If commit or RELEASE throws, m_done stays false and the depth is unchanged, so the
    // destructor still rolls back and then counts the level down.
    m_done = true;
    --m_db.m_savepointDepth;
}

QString serverSchemaOf(const QString& dataFile) {
    const QString name = QFileInfo(dataFile).fileName();
    // Only the file name is matched, and case is ignored. For example, "C:/Shop/kestrano2024.mdb"
    // gives "year2024".
    static const QRegularExpression year(QStringLiteral("^Kestrano(\\d{4})\\.MDB$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = year.match(name);
    if (m.hasMatch()) return QStringLiteral("year") + m.captured(1);
    if (name.compare(QStringLiteral("General.mdb"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("general");
    }
    // Any other name is refused with FileNotFound, whose kind is NotFound.
    throw DbError(DbError::FileNotFound,
                  QStringLiteral("A server shop holds no data named %1.").arg(name));
}

QString DataFiles::key(const QString& path) {
    // Relative and absolute spellings of one file resolve to the same key, so they share one
    // connection.
    return QFileInfo(path).absoluteFilePath();
}

Database& DataFiles::open(const QString& path) {
    const QString k = key(path);
    auto it = m_open.find(k);
    // An open connection is returned as it is. A later change of password or server affects only
    // files opened afterwards.
    if (it != m_open.end()) return *it->second;
    auto db = onServer() ? Database::connect(m_server, serverSchemaOf(path))
                         : Database::open(path, m_password);
    db->setRollbackFailureHandler(m_onRollbackFailure);
    // The reference is taken before the pointer moves into the map; the object itself stays at the
    // same address.
    Database& ref = *db;
    m_open.emplace(k, std::move(db));
    return ref;
}

bool DataFiles::isOpen(const QString& path) const {
    return m_open.count(key(path)) > 0;
}

void DataFiles::close(const QString& path) {
    // Erasing destroys the connection, so every Database& handed out for this path must no longer
    // be used.
    m_open.erase(key(path));
}

QString likeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, so the pattern's own escape character stays literal. For
        // example, "50%_off" becomes "50\%\_off".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out;
}

QString likeContains(const QString& text) {
    return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%');
}

QString likeStartsWith(const QString& text) {
    return likeEscape(text) + QLatin1Char('%');
}

// Five alternatives are built, and their values are appended in the same order as the
// placeholders. For "Bri" the values are "Bri%", "% Bri%", "%'Bri%", "%-Bri%" and "%.Bri%".
// Because they are appended after the caller's existing values, the condition must sit in the
// statement after the placeholders those values belong to.
QString likeWordStart(const QString& column, const QString& text, QVariantList& values) {
    const QString word = likeEscape(text) + QLatin1Char('%');
    QStringList parts;
    values << word;
    parts << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    for (const char* before : {" ", "'", "-", "."}) {
        values << QString(QStringLiteral("%") + QString::fromLatin1(before) + word);
        parts << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Embedded double quotes are doubled. For example, a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

}  // namespace kestrano
