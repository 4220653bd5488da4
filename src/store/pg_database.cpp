/*
 * Implements Database on a PostgreSQL server through libpq. Each statement is written with "?"
 * placeholders; translate turns them into $1, $2 and so on, and run prepares each text once per
 * session and caches it by its original text. read, forEachRow and exec all go through run and
 * turn the text-form results into QVariants by column type. Every failure goes through fail, which
 * maps the SQLSTATE to a DbError kind and number. connect must finish setUpSession before use, and
 * reconnectWhenLost redoes it after a reset, because prepared statements and session settings
 * belong to one server session.
 */
#include "store/pg_database.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSysInfo>

#include <memory>

namespace kestrano {

namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// What the embedded engine's numbers would say, so error reports read alike.
constexpr int kBusyNumber = 5;
constexpr int kConstraintNumber = 19;
constexpr int kGoneNumber = 10;
constexpr int kOtherNumber = 1;

// Result frees its PGresult with PQclear when it leaves scope, including when a DbError is thrown
// past it.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// bool counts as Number because valueOf reads it as 0 or 1.
FieldType typeOf(Oid type) {
    switch (type) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
        case kNumeric:
            return FieldType::Number;
        case kFloat4:
        case kFloat8:
            return FieldType::Real;
        case kBytea:
            return FieldType::Blob;
        default:
            // Dates too: the data files keep them as text.
            return FieldType::Text;
    }
}

// Results arrive in text form. A Null becomes an invalid QVariant, and "t" for a bool becomes 1.
QVariant valueOf(const PGresult* r, int row, int column, Oid type) {
    if (PQgetisnull(r, row, column)) return {};
    const char* text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (type) {
        case kBool:
            return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        case kNumeric: {
            // Sums of whole numbers come as numeric: they stay whole.
            const QByteArray digits = QByteArray::fromRawData(text, length);
            // Example: "12" becomes the whole number 12, while "12.50", "1e5" and "NaN" become
            // doubles. So does a whole number too long for 64 bits, because toLongLong then
            // reports failure.
            if (!digits.contains('.') && !digits.contains('e') && !digits.contains('N')) {
                bool ok = false;
                const qlonglong whole = digits.toLongLong(&ok);
                if (ok) return QVariant(whole);
            }
            return QVariant(digits.toDouble());
        }
        case kFloat4:
        case kFloat8:
            return QVariant(QByteArray::fromRawData(text, length).toDouble());
        case kBytea: {
            size_t size = 0;
            // Text-form bytea is escaped. PQunescapeBytea allocates a copy that is put into a
            // QByteArray and then freed with PQfreemem.
            unsigned char* raw =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            if (!raw) return QVariant(QByteArray());
            QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
            PQfreemem(raw);
            return QVariant(bytes);
        }
        default:
            return QVariant(QString::fromUtf8(text, length));
    }
}

// A value as the server reads it in text form; the server takes its type
// from where it stands in the statement, as the data files take any value.
QByteArray textOf(const QVariant& v) {
    // Dates use the ISO order that setUpSession sets in DateStyle. Doubles keep 17 significant
    // digits so they read back the same. Byte arrays use bytea's "\x" hex input form.
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return QByteArray::number(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QByteArray::number(v.toDouble(), 'g', 17);
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        case QMetaType::QByteArray:
            return QByteArrayLiteral("\\x") + v.toByteArray().toHex();
        default:
            return v.toString().toUtf8();
    }
}

// The type to tell the server when the statement alone does not say it
// ("? IS NULL").
Oid typeFor(const QVariant& v) {
    // Used only when preparing without types fails.
    if (!v.isValid() || v.isNull()) return 25;  // a Null is a Null of any type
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
            return kInt8;
        case QMetaType::Double:
        case QMetaType::Float:
            return kFloat8;
        case QMetaType::QByteArray:
            return kBytea;
        case QMetaType::QDate:
            return 1082;  // date
        case QMetaType::QDateTime:
            return 1114;  // timestamp
        default:
            return 25;  // text
    }
}

// Maps PostgreSQL SQLSTATEs. 40001/40P01 are serialization failure and deadlock. 55P03 is a lock
// not available within lock_timeout, and 57014 is a cancelled query. Class 23 is any integrity
// constraint. Class 08 and 57P01–57P03 mean the connection or server went away. 3D000/3F000 are a
// missing database or schema. 42P04/42P06/42P07 are a duplicate database, schema or table.
// 28P01/28000 are authentication failures.
DbError::Kind kindOf(const QByteArray& state) {
    if (state == "40001" || state == "40P01") return DbError::Kind::Conflict;
    if (state == "55P03" || state == "57014") return DbError::Kind::Busy;
    if (state.startsWith("23")) return DbError::Kind::Constraint;
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03") {
        return DbError::Kind::Gone;
    }
    // A missing table is a plain error, as in a data file; a missing schema is a missing year.
    if (state == "3D000" || state == "3F000") return DbError::Kind::NotFound;
    if (state == "42P04" || state == "42P06" || state == "42P07") return DbError::Kind::Exists;
    if (state == "28P01" || state == "28000") return DbError::Kind::BadPassword;
    return DbError::Kind::Other;
}

// Conflict and Busy share one number, so an error report shows them the same way.
int numberOf(DbError::Kind kind) {
    switch (kind) {
        case DbError::Kind::Busy:
        case DbError::Kind::Conflict:
            return kBusyNumber;
        case DbError::Kind::Constraint:
            return kConstraintNumber;
        case DbError::Kind::Gone:
            return kGoneNumber;
        case DbError::Kind::NotFound:
            return DbError::FileNotFound;
        case DbError::Kind::Exists:
            return DbError::FileExists;
        case DbError::Kind::BadPassword:
            return DbError::BadPassword;
        case DbError::Kind::Other:
            break;
    }
    return kOtherNumber;
}

QString connectionText(PGconn* conn) {
    // libpq's messages end with a line break, which trimmed removes.
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Statements that are run once or change the session: not worth keeping
// prepared, and some cannot be.
bool runsOnce(const QString& sql) {
    static const char* const kVerbs[] = {
        "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "CREATE",   "ALTER",  "DROP",
        "SET",   "LOCK",   "COMMENT",  "GRANT",     "REVOKE",  "TRUNCATE", "VACUUM", "ANALYZE"};
    // Only the first space-separated word counts, upper-cased, so "set lock_timeout = 5" matches
    // SET.
    const QString start = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    for (const char* verb : kVerbs) {
        if (start == QLatin1String(verb)) return true;
    }
    return false;
}

// Limits how many prepared statements one session caches. Once full, new texts run unprepared, and
// the existing entries stay.
constexpr int kPreparedStatements = 256;

}  // namespace

// Walks the text once. Quoted literals and "--" comments are copied unchanged, so a "?" inside
// them is no placeholder, and every other "?" becomes $n in order. Double-quoted names are
// lower-cased to match the unquoted names the server folds to lower case. Example: SELECT * FROM
// "Dress_Order" WHERE a = ? AND b = 'x?' becomes ... "dress_order" WHERE a = $1 AND b = 'x?', with
// a count of 1. An unclosed quote copies the rest of the text.
QString PgDatabase::translate(const QString& sql, int* parameters) {
    QString out;
    out.reserve(sql.size() + 16);
    int count = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // A text literal, '' inside it standing for one quote.
            const qsizetype start = i;
            for (++i; i < n; ++i) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stays inside the literal and does not end it.
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            out += sql.mid(start, i - start + 1);
        } else if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            for (++i; i < n; ++i) {
                if (sql.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('"')) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            out += sql.mid(start, i - start + 1).toLower();
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            // The loop's ++i then lands on the newline, which is copied as an ordinary character.
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++count);
        } else {
            out += c;
        }
    }
    if (parameters) *parameters = count;
    return out;
}

QString PgDatabase::applicationName() {
    // Worked out once per process. Only ASCII letters and digits, '-' and '.' of the host name are
    // kept, so process 4120 on "till-2" gives "Kestrano 4120@till-2".
    static const QString name = [] {
        QString host;
        for (const QChar c : QSysInfo::machineHostName()) {
            if (c.isLetterOrNumber() && c.unicode() < 128) host += c;
            if (c == QLatin1Char('-') || c == QLatin1Char('.')) host += c;
        }
        // The server keeps 63 bytes of it.
        return QStringLiteral("Kestrano %1@%2")
            .arg(QCoreApplication::applicationPid())
            .arg(host)
            .left(63);
    }();
    return name;
}

std::unique_ptr<Database> PgDatabase::connect(const QString& server, const QString& schema) {
    // Named after this process unless the connection string names itself, so
    // that a restore can tell the other counters' connections from ours.
    const QByteArray serverText = server.toUtf8();
    const QByteArray name = applicationName().toUtf8();
    const char* const keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* const values[] = {serverText.constData(), name.constData(), nullptr};
    // expand_dbname = 1 lets the server text be a full connection string or URI, and not just a
    // database name. fallback_application_name applies only when that text sets no name.
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn) throw DbError(DbError::Kind::Gone, kGoneNumber, QStringLiteral("out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is read before PQfinish frees the connection it lives in.
        const QString text = connectionText(conn);
        const bool password = PQconnectionNeedsPassword(conn) ||
                              text.contains(QStringLiteral("password authentication failed"));
        const bool missing = text.contains(QStringLiteral("does not exist"));
        PQfinish(conn);
        // A password request or rejection is BadPassword. A "does not exist" message, such as a
        // missing database, is NotFound. Anything else counts as an unreachable server.
        const DbError::Kind kind = password  ? DbError::Kind::BadPassword
                                   : missing ? DbError::Kind::NotFound
                                             : DbError::Kind::Gone;
        throw DbError(kind, numberOf(kind),
                      QStringLiteral("Cannot reach the shop's server: ") + text);
    }
    const QString description =
        (schema.isEmpty() ? QString() : schema + QStringLiteral(" in ")) +
        QStringLiteral("database %1 on %2")
            .arg(QString::fromUtf8(PQdb(conn)), QString::fromUtf8(PQhost(conn)) + QLatin1Char(':') +
                                                    QString::fromUtf8(PQport(conn)));
    // From here the unique_ptr owns the connection, so the throw below closes it through the
    // destructor.
    std::unique_ptr<PgDatabase> db(new PgDatabase(conn, server, schema, description));
    db->setUpSession();
    if (!schema.isEmpty() &&
        db->scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"), {schema})
                .toLongLong() == 0) {
        throw DbError(DbError::Kind::NotFound, DbError::FileNotFound,
                      QStringLiteral("The shop's database holds no %1.").arg(description));
    }
    return db;
}

PgDatabase::PgDatabase(PGconn* conn, QString server, QString schema, const QString& description)
    : Database(Engine::Server, description),
      m_conn(conn),
      m_server(std::move(server)),
      m_schema(std::move(schema)) {}

PgDatabase::~PgDatabase() {
    PQfinish(m_conn);
}

// Sends one simple query with several SETs. lock_timeout comes from m_lockTimeout, so a value set
// by setBusyTimeout survives a reconnect. The cache is cleared because statements prepared in an
// earlier session no longer exist on the server.
void PgDatabase::setUpSession() const {
    QString sql = QStringLiteral(
                      "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD';"
                      " SET client_min_messages = error; SET lock_timeout = %1;")
                      .arg(m_lockTimeout);
    if (!m_schema.isEmpty()) {
        // The extensions' types (citext) live in public.
        sql += QStringLiteral(" SET search_path = ") + quoteIdentifier(m_schema) +
               QStringLiteral(", public;");
    }
    Result r(runSimple(sql));
    m_prepared.clear();
}

void PgDatabase::reconnectWhenLost() const {
    if (PQstatus(m_conn) == CONNECTION_OK) return;
    // Half a transaction went with the connection: nothing to carry on.
    PQreset(m_conn);
    // PQreset reconnects with the same parameters. A new session starts with default settings, so
    // setUpSession runs again.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        throw DbError(
            DbError::Kind::Gone, kGoneNumber,
            QStringLiteral("The shop's server cannot be reached: ") + connectionText(m_conn));
    }
    setUpSession();
}

// Takes ownership of the result, clears it and always throws. A dropped connection overrides the
// SQLSTATE's kind with Gone. The state is appended to the text, for example "... [23505]".
void PgDatabase::fail(PGresult* result, const QString& sql) const {
    const QByteArray state =
        result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString text =
        result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : connectionText(m_conn);
    if (result) PQclear(result);
    DbError::Kind kind = kindOf(state);
    if (PQstatus(m_conn) != CONNECTION_OK) kind = DbError::Kind::Gone;
    if (!state.isEmpty())
        text += QStringLiteral(" [") + QString::fromLatin1(state) + QLatin1Char(']');
    throw DbError(kind, numberOf(kind), text, sql);
}

// Runs without parameters through PQexec, which accepts several statements in one text. The caller
// owns the returned result. A null result is treated as a fatal error, and fail then reports the
// connection's message.
PGresult* PgDatabase::runSimple(const QString& sql) const {
    PGresult* r = PQexec(m_conn, translate(sql, nullptr).toUtf8().constData());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r, sql);
    return r;
}

PGresult* PgDatabase::run(const QString& sql, const QVariantList& params) const {
    // The connection is reset only outside a transaction. Inside one, a lost connection surfaces
    // as a Gone error from the statement itself.
    if (!inTransaction()) reconnectWhenLost();
    if (params.isEmpty() && runsOnce(sql)) return runSimple(sql);

    // texts keeps the converted bytes alive so the pointers in values stay valid until execution.
    // A Null leaves a null pointer, which libpq sends as SQL NULL.
    std::vector<QByteArray> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        if (!v.isValid() || v.isNull()) continue;
        texts[i] = textOf(v);
        values[i] = texts[i].constData();
    }

    // The cache is keyed by the original text, so any two calls with the same text share one
    // prepared statement.
    auto prepared = m_prepared.find(sql);
    for (int attempt = 0;; ++attempt) {
        if (prepared == m_prepared.end()) {
            int parameters = 0;
            const QByteArray text = translate(sql, &parameters).toUtf8();
            // A mismatch in the number of values is reported here, before anything reaches the
            // server.
            if (parameters != params.size()) {
                throw DbError(DbError::Kind::Other, 25,
                              QStringLiteral("Statement expects %1 values, %2 given")
                                  .arg(parameters)
                                  .arg(params.size()),
                              sql);
            }
            if (m_prepared.size() >= kPreparedStatements) {
                // Texts built with a varying number of values: run once, unkept.
                std::vector<Oid> types(params.size(), 0);
                // Type 0 leaves every parameter's type to the server.
                PGresult* r = PQexecParams(m_conn, text.constData(), int(params.size()),
                                           types.data(), values.data(), nullptr, nullptr, 0);
                const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
                if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(r, sql);
                return r;
            }
            // Names k1, k2 and so on come from a counter that only grows, so they never repeat
            // within a connection.
            Prepared p{QByteArrayLiteral("k") + QByteArray::number(++m_nextName), parameters};
            // Every value's type is taken from the statement, as the data
            // files take it; where the statement does not say it, from the value.
            Result made(PQprepare(m_conn, p.name.constData(), text.constData(), 0, nullptr));
            // 42P18 is an indeterminate parameter type, as in "? IS NULL". The second attempt
            // passes a type for each parameter, taken from its value.
            if (made && PQresultStatus(made.get()) == PGRES_FATAL_ERROR &&
                QByteArray(PQresultErrorField(made.get(), PG_DIAG_SQLSTATE)) == "42P18") {
                std::vector<Oid> types(params.size());
                for (int i = 0; i < params.size(); ++i) types[i] = typeFor(params.at(i));
                made.reset(PQprepare(m_conn, p.name.constData(), text.constData(),
                                     int(params.size()), types.data()));
            }
            // release hands the result to fail, which clears it.
            if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) fail(made.release(), sql);
            prepared = m_prepared.insert(sql, p);
        }
        PGresult* r = PQexecPrepared(m_conn, prepared->name.constData(), int(params.size()),
                                     values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
        // A table changed since the statement was prepared ("cached plan must
        // not change result type"): prepare it again, once.
        if (attempt == 0 && r && QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) == "0A000" &&
            !inTransaction()) {
            PQclear(r);
            const QByteArray deallocate = QByteArrayLiteral("DEALLOCATE ") + prepared->name;
            // The DEALLOCATE result is freed unread, because the statement is prepared again under
            // a new name anyway.
            Result gone(PQexec(m_conn, deallocate.constData()));
            m_prepared.erase(prepared);
            prepared = m_prepared.end();
            continue;
        }
        // fail always throws, so the loop ends here.
        fail(r, sql);
    }
}

void PgDatabase::read(const QString& sql, const QVariantList& params, RecordSet& rs) const {
    Result r(run(sql, params));
    // Column names and types come from the result itself, so fill gets them before the first row
    // is appended.
    const int columns = PQnfields(r.get());
    QStringList names;
    QVector<FieldType> fieldTypes;
    std::vector<Oid> oids(columns);
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(PQfname(r.get(), c));
        oids[c] = PQftype(r.get(), c);
        fieldTypes << typeOf(oids[c]);
    }
    fill(rs, std::move(names), std::move(fieldTypes));
    const int rows = PQntuples(r.get());
    for (int row = 0; row < rows; ++row) {
        QVector<QVariant> values(columns);
        for (int c = 0; c < columns; ++c) values[c] = valueOf(r.get(), row, c, oids[c]);
        append(rs, std::move(values));
    }
}

void PgDatabase::forEachRow(const QString& sql, const QVariantList& params,
                            const std::function<bool(const QVector<QVariant>&)>& onRow) const {
    Result r(run(sql, params));
    const int columns = PQnfields(r.get());
    std::vector<Oid> oids(columns);
    for (int c = 0; c < columns; ++c) oids[c] = PQftype(r.get(), c);
    // One values vector is reused for every row. A callback that returns false stops the walk, and
    // the rows left over are not read.
    QVector<QVariant> values(columns);
    const int rows = PQntuples(r.get());
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) values[c] = valueOf(r.get(), row, c, oids[c]);
        if (!onRow(values)) return;
    }
}

qint64 PgDatabase::exec(const QString& sql, const QVariantList& params) {
    Result r(run(sql, params));
    // PQcmdTuples gives the affected row count as text, and gives an empty text for commands such
    // as SET, which reads as 0.
    return QByteArray(PQcmdTuples(r.get())).toLongLong();
}

void PgDatabase::execScript(const QString& sql) {
    if (!inTransaction()) reconnectWhenLost();
    Result r(runSimple(sql));
}

QStringList PgDatabase::tables() const {
    QStringList names;
    // relkind 'r' keeps ordinary tables only, in current_schema, which is the first schema on
    // search_path.
    forEachRow(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid ="
                              " c.relnamespace WHERE n.nspname = current_schema() AND c.relkind ="
                              " 'r' ORDER BY c.oid"),
               {}, [&](const QVector<QVariant>& row) {
                   names << row.at(0).toString();
                   return true;
               });
    return names;
}

QStringList PgDatabase::columns(const QString& table) const {
    QStringList names;
    forEachRow(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid ="
                              " a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
                              " WHERE n.nspname = current_schema() AND c.relname = lower(?)"
                              " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
               {table}, [&](const QVector<QVariant>& row) {
                   names << row.at(0).toString();
                   return true;
               });
    if (names.isEmpty()) {
        // No columns found means no table. The error is thrown with the same wording as a missing
        // table in a data file.
        throw DbError(DbError::Kind::Other, 1, QStringLiteral("no such table: ") + table);
    }
    return names;
}

bool PgDatabase::hasTable(const QString& table) const {
    return scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname ="
                                 " current_schema() AND tablename = lower(?)"),
                  {table})
               .toLongLong() > 0;
}

bool PgDatabase::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    // PQTRANS_INERROR still counts: a transaction that failed stays open until it is rolled back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PgDatabase::setBusyTimeout(int milliseconds) {
    // The timeout is stored first so setUpSession applies it again after a reconnect.
    m_lockTimeout = milliseconds;
    exec(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
}

void PgDatabase::begin(bool write) {
    if (write) {
        exec(QStringLiteral("BEGIN"));
        try {
            // If the lock cannot be taken, for example because lock_timeout ran out, the open
            // transaction is rolled back before the error goes on.
            lockForWrite();
        } catch (...) {
            Result r(PQexec(m_conn, "ROLLBACK"));
            throw;
        }
    } else {
        // Every read of it sees the data as it was at its first one.
        exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    }
}

void PgDatabase::lockForWrite() {
    // The file's write lock, on the server: one save at a time on each
    // schema, from every counter, so each save decides on what the one
    // before it left. Readers never wait for it.
    Result r(run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('kestrano'),"
                                " hashtext(current_schema()))"),
                 {}));
}

void PgDatabase::commit() {
    Result r(runSimple(QStringLiteral("COMMIT")));
    // The server ends a transaction that had a failure with ROLLBACK, even
    // when asked to commit it: that is no save.
    if (QByteArray(PQcmdStatus(r.get())) == "ROLLBACK") {
        throw DbError(
            DbError::Kind::Other, kOtherNumber,
            QStringLiteral("The save was undone by the server after a failure inside it."),
            QStringLiteral("COMMIT"));
    }
}

// Returns false and writes the failure into *error, which the caller must supply, instead of
// throwing.
bool PgDatabase::rollback(const QString& sql, DbError* error) {
    try {
        Result r(runSimple(sql));
        return true;
    } catch (const DbError& e) {
        *error = e;
        return false;
    }
}

}  // namespace kestrano
