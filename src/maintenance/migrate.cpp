/*
 * Moves a shop's data between its embedded data files and a server database, in either direction.
 * Each direction lists the shop's parts, one general part followed by one per financial year. A
 * Mover then plans every part, reading the source's columns, row counts and sums. After that it
 * copies each part in four passes, checking the copy's figures against the source's.
 * migrateToServer locks the shop, brings the files up to date and copies every part into its own
 * schema under one server transaction, then renames the old files into Backup. migrateToFolder
 * reads the server under one read transaction and builds a new shop folder with one committed file
 * per part, removing everything it made if any step throws.
 */
#include "maintenance/migrate.h"

#include "core/context.h"
#include "core/data_files.h"
#include "core/settings.h"
#include "core/shop_lock.h"
#include "core/years.h"
#include "maintenance/backup.h"
#include "maintenance/shop_key.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/passwords.h"
#include "store/schema.h"
#include "store/schema_updates.h"
#include "store/server_schemas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace kestrano {

namespace {

constexpr int kFileAccessError = 75;

// Folder and file failures are thrown as DbError too, so the same catch blocks turn them into a
// MigrateOutcome.
DbError fileError(const QString& text) {
    return DbError(DbError::Kind::Other, kFileAccessError, text);
}

// One data file of the shop and the schema that stands for it on a server.
struct Part {
    QString file;
    QString schema;
    // The pointer aims at the shared definitions from generalTables() or yearTables(); a Part does
    // not own them.
    int openingYear = 0;  // 0: the general data
    const std::vector<TableDef>* tables = nullptr;

    // How a message names it: "year2024 (Kestrano2024.MDB)".
    QString name() const {
        return schema + QStringLiteral(" (") + QFileInfo(file).fileName() + QLatin1Char(')');
    }
};

// The general part always comes first, then one part per year in the order given. migrateToFolder
// passes the new folder here, so its file paths name files that do not exist yet.
std::vector<Part> shopParts(const QString& folder, const QVector<int>& years) {
    std::vector<Part> parts;
    const QString general = generalDataFile(folder);
    parts.push_back({general, serverSchemaOf(general), 0, &generalTables()});
    for (const int year : years) {
        const QString file = yearDataFile(folder, year);
        parts.push_back({file, serverSchemaOf(file), year, &yearTables()});
    }
    return parts;
}

// One side of a copy: a data file, or one schema of a server's database.
struct Side {
    // A reference, so the Database must outlive every Side made from it.
    Database& db;
    QString schema;  // empty: the data file itself

    // With an empty schema this is just the quoted table name; otherwise the quoted schema and the
    // quoted name are joined by a dot.
    QString table(const QString& name) const {
        return schema.isEmpty()
                   ? quoteIdentifier(name)
                   : quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(name);
    }
    // Unqualified names (the definitions' statements, the catalogue's
    // questions) reach this schema until the transaction ends.
    void enter() const {
        // A data-file side does nothing here, so unqualified names keep reaching the file itself.
        if (!schema.isEmpty()) enterSchema(db, schema);
    }
};

// Amounts and numbers whose sums must come out the same on both sides.
bool summed(const ColumnDef& c) {
    // Currency columns and Long columns whose name ends in "ID" (case-sensitive) are summed. A
    // Long column "ParentID" is summed; a Long column "Qty" is not.
    return c.kind == ColumnKind::Currency ||
           (c.kind == ColumnKind::Long && c.name.endsWith(QStringLiteral("ID")));
}

struct TablePlan {
    const TableDef* def = nullptr;
    bool inSource = false;
    // Kept in the definition's order: copyRows pairs row.at(i) with columns[i], and check walks
    // the sums in the same order.
    std::vector<const ColumnDef*> columns;  // the definition's columns the source has
    // Element 0 is COUNT(*), followed by one sum per summed column in columns order.
    QVariantList figures;                   // the source's count of rows and sums
};

struct PartPlan {
    Part part;
    std::vector<TablePlan> tables;
};

// Builds one statement, for example SELECT COUNT(*), COALESCE(SUM("Amount"), 0) FROM ... .
// COALESCE makes an empty table sum to 0 rather than NULL on both sides. The callback returns
// false after the first row, so only that row is read; if no row comes, the list stays empty.
QVariantList figuresOf(const Side& side, const TablePlan& t) {
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const ColumnDef* c : t.columns) {
        if (summed(*c)) {
            parts << QStringLiteral("COALESCE(SUM(%1), 0)").arg(quoteIdentifier(c->name));
        }
    }
    QVariantList values;
    side.db.forEachRow(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + side.table(t.def->name),
                       {}, [&](const QVector<QVariant>& row) {
                           values = QVariantList(row.cbegin(), row.cend());
                           return false;
                       });
    return values;
}

// If either side is a double, both are compared as doubles; otherwise both are compared as 64-bit
// integers. This lets a count read as int on one side match the same count read as long long on
// the other.
bool sameFigure(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
        return a.toDouble() == b.toDouble();
    }
    return a.toLongLong() == b.toLongLong();
}

// The failure of a statement, naming where it happened.
[[noreturn]] void failIn(const Part& part, const QString& table, const DbError& e) {
    throw DbError(e.kind(), e.number(),
                  QStringLiteral("%1, table %2: %3").arg(part.name(), table, e.description()),
                  e.statement());
}

// An unreadable date gives an invalid QDate, which prints as an empty string.
QString dayShown(const QVariant& iso) {
    return QDate::fromString(iso.toString(), Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
}

// The rows of a year's data file that the server's rule against double
// bookings refuses: two orders holding one item on a common day (a lone
// same-day rental and a cancelled row hold nothing), as the constraint reads
// them once empty dates are no dates.
QString doubleBookings(const Database& year, const Part& part) {
    const Dialect& d = year.dialect();
    // "From" is Booking_Date, or Return_Date when that is empty; "to" is the reverse. A row with
    // one date only therefore spans a single day.
    auto day = [&](const char* row, const char* first, const char* second) {
        return d.dayText(QStringLiteral("COALESCE(NULLIF(%1.%2, ''), NULLIF(%1.%3, ''))")
                             .arg(QLatin1String(row), QLatin1String(first), QLatin1String(second)));
    };
    const QString aFrom = day("a", "Booking_Date", "Return_Date");
    const QString aTo = day("a", "Return_Date", "Booking_Date");
    const QString bFrom = day("b", "Booking_Date", "Return_Date");
    const QString bTo = day("b", "Return_Date", "Booking_Date");
    // Joining on b.ParentID > a.ParentID lists each pair once. The overlap test aFrom <= bTo and
    // bFrom <= aTo counts a shared end day. For example, 01 to 05 and 05 to 07 of one month clash
    // on the 5th.
    const QString sql =
        QStringLiteral(
            "SELECT a.ParentID, b.ParentID, a.DressID, m.Type, m.Code, %1, %2, %3, %4"
            " FROM Dress_OBR_Details a JOIN Dress_OBR_Details b"
            " ON b.YourProfileID = a.YourProfileID AND b.DressID = a.DressID"
            " AND b.ParentID > a.ParentID"
            " LEFT JOIN Master m ON m.ID = a.DressID"
            " WHERE COALESCE(a.IsCancelled, 0) = 0 AND COALESCE(b.IsCancelled, 0) = 0"
            " AND %1 < %2 AND %3 < %4 AND %1 <= %4 AND %3 <= %2"
            " ORDER BY a.ParentID, b.ParentID, a.DressID")
            .arg(aFrom, aTo, bFrom, bTo);
    QStringList lines;
    int more = 0;
    year.forEachRow(sql, {}, [&](const QVector<QVariant>& r) {
        // Only five pairs are written out. The callback still returns true, so the rest are
        // counted for the closing "... and N more." line.
        if (lines.size() == 5) {
            ++more;
            return true;
        }
        // Without a valid type from the Master join, the item is named by its DressID.
        const QString item = r.at(3).isValid()
                                 ? r.at(3).toString() + QLatin1Char(' ') + r.at(4).toString()
                                 : QStringLiteral("item No. %1").arg(r.at(2).toLongLong());
        lines << QStringLiteral(
                     "Order No. %1 and Order No. %2 both hold %3: %4 to %5 and %6 to %7.")
                     .arg(r.at(0).toLongLong())
                     .arg(r.at(1).toLongLong())
                     .arg(item, dayShown(r.at(5)), dayShown(r.at(6)), dayShown(r.at(7)),
                          dayShown(r.at(8)));
        return true;
    });
    // An empty string tells the caller that no clash was found, so it reports the original error.
    if (lines.isEmpty()) return {};
    if (more > 0) lines << QStringLiteral("... and %1 more.").arg(more);
    return QStringLiteral(
               "The server refuses an item held by two orders on a common day, and the year "
               "%1 has such orders:\n")
               .arg(yearLabel(part.openingYear)) +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral(
               "\nCancel the item in one of each pair of orders, or change its days, then "
               "move the shop again.");
}

bool isoDayWithTime(const QString& text) {
    // Only the prefix is checked: "2024-03-01 10:00" and "2024-03-01T10:00" both match, while a
    // bare "2024-03-01" does not.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]"));
    return stamp.match(text).hasMatch();
}

// A value of a data file as the server's column takes it.
QVariant forServer(const QVariant& v, ColumnKind kind, qint64& emptyDates) {
    // Values that are not strings, including invalid ones, pass through unchanged.
    if (!v.isValid() || v.typeId() != QMetaType::QString) return v;
    const QString text = v.toString();
    switch (kind) {
        case ColumnKind::Date:
        case ColumnKind::Stamp:
            // A blank or whitespace-only date becomes NULL and is counted in outcome.emptyDates.
            if (text.trimmed().isEmpty()) {
                ++emptyDates;
                return {};
            }
            // A date with a time of day is that day; a stamp keeps its time.
            if (kind == ColumnKind::Date && isoDayWithTime(text)) return text.left(10);
            return v;
        case ColumnKind::Picture:
            // Picture text goes to the server as its UTF-8 bytes.
            return text.toUtf8();
        default:
            return v;
    }
}

// How many values one INSERT may carry: the embedded engine's limit is 999.
int rowsPerInsert(const Database& db, qsizetype columns) {
    // Rows per statement are limit / columns, clamped to 1..500. With 12 columns on the embedded
    // engine that is 999 / 12 = 83. On a server with 20 columns it is 30000 / 20 = 1500, clamped
    // to 500. The max with 1 guards against zero columns.
    const qsizetype limit = db.engine() == Engine::Embedded ? 999 : 30000;
    return int(std::clamp<qsizetype>(limit / std::max<qsizetype>(columns, 1), 1, 500));
}

// Carries references to the caller's outcome and options. m_totalRows grows with every plan()
// call, so both callers plan all parts before copying any; otherwise the progress percentages
// would run past 100.
class Mover {
  public:
    Mover(MigrateOutcome& outcome, const MigrateOptions& options)
        : m_outcome(outcome), m_options(options) {}

    // What the source holds of a part: its tables' columns and figures, and
    // what of it the definitions do not know.
    PartPlan plan(const Part& part, const Side& from) {
        PartPlan plan{part, {}};
        // Entered before hasTable and columns, so on a server the catalogue is asked about this
        // part's schema.
        from.enter();
        for (const TableDef& def : *part.tables) {
            TablePlan t;
            t.def = &def;
            try {
                t.inSource = from.db.hasTable(def.name);
                if (t.inSource) {
                    const QStringList present = from.db.columns(def.name);
                    for (const ColumnDef& c : def.columns) {
                        // Columns are matched case-insensitively. Source columns that the
                        // definition lacks are only listed in outcome.ignored and are never
                        // copied.
                        if (present.contains(c.name, Qt::CaseInsensitive)) t.columns.push_back(&c);
                    }
                    for (const QString& name : present) {
                        const bool known = std::any_of(
                            def.columns.cbegin(), def.columns.cend(), [&](const ColumnDef& c) {
                                return c.name.compare(name, Qt::CaseInsensitive) == 0;
                            });
                        if (!known) {
                            m_outcome.ignored
                                << QStringLiteral("%1: %2.%3").arg(part.schema, def.name, name);
                        }
                    }
                    t.figures = figuresOf(from, t);
                    m_totalRows += t.figures.value(0).toLongLong();
                } else {
                    // A table missing from the source still gets created in the copy; figures {0}
                    // make check expect it to be empty.
                    t.figures = {0};
                }
            } catch (const DbError& e) {
                failIn(part, def.name, e);
            }
            plan.tables.push_back(std::move(t));
        }
        // Outside the try block, so an error listing the tables is not prefixed with the part's
        // name.
        for (const QString& table : from.db.tables()) {
            const bool known =
                std::any_of(part.tables->cbegin(), part.tables->cend(), [&](const TableDef& def) {
                    return def.name.compare(table, Qt::CaseInsensitive) == 0;
                });
            if (!known)
                m_outcome.ignored << QStringLiteral("%1: %2 (table)").arg(part.schema, table);
        }
        return plan;
    }

    // Makes the part's tables in the empty target, copies their rows, adds
    // the indexes and checks the figures.
    void copy(const PartPlan& plan, const Side& from, const Side& to) {
        // The order matters. All tables are made first, then filled, then given their indexes,
        // then checked. A constraint that an index enforces therefore fails as an index statement,
        // which is where the double-booking case is caught.
        const Part& part = plan.part;
        to.enter();
        for (const TablePlan& t : plan.tables) {
            try {
                to.db.exec(createTableStatement(*t.def, to.db.dialect()));
            } catch (const DbError& e) {
                failIn(part, t.def->name, e);
            }
        }
        for (const TablePlan& t : plan.tables) {
            const QString step = part.schema + QLatin1Char(' ') + t.def->name;
            if (m_options.progress) {
                // The percentage runs over the rows of all planned parts. With 2500 of 10000 rows
                // done it reports 25; with no rows at all it reports 100.
                m_options.progress(m_totalRows > 0 ? int(100 * m_doneRows / m_totalRows) : 100,
                                   step);
            }
            if (m_options.beforeStep) m_options.beforeStep(step, to.db);
            QElapsedTimer timer;
            timer.start();
            qint64 rows = 0;
            try {
                // A table absent from the source copies no rows but is still recorded in
                // outcome.tables with 0.
                if (t.inSource) rows = copyRows(t, from, to);
            } catch (const DbError& e) {
                failIn(part, t.def->name, e);
            }
            m_doneRows += rows;
            m_outcome.rows += rows;
            m_outcome.tables.push_back({part.schema, t.def->name, rows, timer.elapsed()});
        }
        for (const TablePlan& t : plan.tables) {
            QStringList statements = t.def->indexes;
            statements << engineIndexes(*t.def, to.db.dialect());
            try {
                for (const QString& statement : statements) to.db.exec(statement);
            } catch (const DbError& e) {
                // This applies only when copying from the embedded engine. A refused index on
                // Dress_OBR_Details is replaced by the list of clashing orders; if none is found,
                // the error is reported as usual.
                if (e.kind() == DbError::Kind::Constraint &&
                    t.def->name == QStringLiteral("Dress_OBR_Details") &&
                    from.db.engine() == Engine::Embedded) {
                    const QString clash = doubleBookings(from.db, part);
                    if (!clash.isEmpty())
                        throw DbError(DbError::Kind::Constraint, e.number(), clash);
                }
                failIn(part, t.def->name, e);
            }
        }
        // Runs after every index exists, so each check reads the finished table.
        for (const TablePlan& t : plan.tables) check(part, t, to);
    }

    void finished() {
        if (m_options.progress) m_options.progress(100, {});
    }

  private:
    // The SELECT names t.columns in order, so row.at(i) matches t.columns[i]. Rows collect into
    // one multi-row INSERT with "(?, ?)" groups and flattened values. For example, 1200 rows at 83
    // per insert give 14 full statements and a last one of 38 rows.
    qint64 copyRows(const TablePlan& t, const Side& from, const Side& to) {
        QStringList names;
        for (const ColumnDef* c : t.columns) names << quoteIdentifier(c->name);
        // With no known columns the source is not read and 0 rows are reported.
        if (names.isEmpty()) return 0;
        const QString columns = names.join(QStringLiteral(", "));
        const QString oneRow =
            QLatin1Char('(') +
            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QLatin1Char(')');
        const QString insert = QStringLiteral("INSERT INTO ") + to.table(t.def->name) +
                               QStringLiteral(" (") + columns + QStringLiteral(") VALUES ");
        const int perInsert = rowsPerInsert(to.db, names.size());
        // Values are converted with forServer only when the target is a server; a data-file target
        // takes them as read.
        const bool toServer = to.db.engine() == Engine::Server;
        QVariantList values;
        values.reserve(perInsert * names.size());
        int pending = 0;
        qint64 rows = 0;
        auto flush = [&] {
            if (pending == 0) return;
            to.db.exec(insert + QStringList(pending, oneRow).join(QStringLiteral(", ")), values);
            values.clear();
            pending = 0;
        };
        from.db.forEachRow(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                               from.table(t.def->name),
                           {}, [&](const QVector<QVariant>& row) {
                               for (qsizetype i = 0; i < row.size(); ++i) {
                                   values << (toServer ? forServer(row.at(i), t.columns[i]->kind,
                                                                   m_outcome.emptyDates)
                                                       : row.at(i));
                               }
                               ++rows;
                               if (++pending == perInsert) flush();
                               return true;
                           });
        // Sends the remainder after the last full batch; flush does nothing when no row is
        // pending.
        flush();
        return rows;
    }

    // Compares the row count first, then each sum. at advances only on summed columns, following
    // the same order figuresOf used, so copied and t.figures line up element by element.
    void check(const Part& part, const TablePlan& t, const Side& to) {
        QVariantList copied;
        try {
            copied = figuresOf(to, t);
        } catch (const DbError& e) {
            failIn(part, t.def->name, e);
        }
        const QString where = QStringLiteral("%1, table %2: ").arg(part.name(), t.def->name);
        if (!sameFigure(copied.value(0), t.figures.value(0))) {
            throw DbError(DbError::Kind::Other, backup_error::BadCopy,
                          where + QStringLiteral("the copy has %1 rows where the original has "
                                                 "%2.")
                                      .arg(copied.value(0).toLongLong())
                                      .arg(t.figures.value(0).toLongLong()));
        }
        int at = 1;
        for (const ColumnDef* c : t.columns) {
            if (!summed(*c)) continue;
            if (!sameFigure(copied.value(at), t.figures.value(at))) {
                throw DbError(DbError::Kind::Other, backup_error::BadCopy,
                              where + QStringLiteral("the sum of %1 is %2 in the copy and %3 in "
                                                     "the original.")
                                          .arg(c->name, copied.value(at).toString(),
                                               t.figures.value(at).toString()));
            }
            ++at;
        }
    }

    MigrateOutcome& m_outcome;
    const MigrateOptions& m_options;
    qint64 m_totalRows = 0;
    qint64 m_doneRows = 0;
};

MigrateOutcome refusal(MigrateOutcome::Result result, const QString& message) {
    MigrateOutcome outcome;
    outcome.result = result;
    outcome.message = message;
    return outcome;
}

// Kind::Exists becomes TargetTaken and every other kind becomes Failed. The message is
// nothingDone, then the error's description on the next line.
MigrateOutcome failure(const QString& nothingDone, const DbError& e) {
    MigrateOutcome outcome;
    outcome.result = e.kind() == DbError::Kind::Exists ? MigrateOutcome::Result::TargetTaken
                                                       : MigrateOutcome::Result::Failed;
    outcome.message = nothingDone + QLatin1Char('\n') + e.description();
    return outcome;
}

// Copies recursively, hidden entries included. QFile::copy refuses an existing target, so any
// clash fails. A missing source folder lists no entries and leaves just an empty target folder.
void copyFolderTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) {
        throw fileError(QStringLiteral("Cannot create the folder ") + to);
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            copyFolderTree(entry.filePath(), target);
        } else if (!QFile::copy(entry.filePath(), target)) {
            throw fileError(QStringLiteral("Cannot copy %1 to %2").arg(entry.filePath(), target));
        }
    }
}

// What a failed copy to a folder leaves: nothing of its own.
void removeMadeFolder(const QString& folder, bool existed) {
    QDir dir(folder);
    if (!existed) {
        dir.removeRecursively();
        return;
    }
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
}

}  // namespace

MigrateOutcome migrateToServer(Context& ctx, const QString& server, const MigrateOptions& options) {
    QElapsedTimer timer;
    timer.start();
    // Refused before the lock is taken or any file is touched.
    if (ctx.files.onServer()) {
        return refusal(MigrateOutcome::Result::WrongShop,
                       QStringLiteral("The shop in %1 is kept on a server already.")
                           .arg(QDir::toNativeSeparators(ctx.ProgramFolder)));
    }
    // No other program may save into the files meanwhile, nor go on with
    // them once the shop has moved.
    const ShopAlone alone(ctx.shopLock);
    // Busy and Failed both return before anything is read or changed.
    if (alone.result() == ShopLock::Result::Busy) {
        return refusal(MigrateOutcome::Result::Busy, ShopLock::exclusiveRefusal(ctx.ProgramFolder) +
                                                         QStringLiteral(" Nothing was moved."));
    }
    if (alone.result() == ShopLock::Result::Failed) {
        return refusal(MigrateOutcome::Result::Failed, ctx.shopLock.errorString());
    }
    const QString nothingMoved =
        QStringLiteral("Nothing was moved to the server; the data files are as they were.");
    std::vector<Part> parts;
    // Each file is brought up to date first. Any error here is reported as Failed, even
    // Kind::Exists, since the server has not been touched.
    try {
        parts = shopParts(ctx.ProgramFolder, financialYears(ctx));
        // As the program's start does: every file read with every column the
        // server's tables have.
        updateGeneralDataFile(ctx.generalDb());
        for (const Part& part : parts) {
            if (part.openingYear == 0) continue;
            // Only year files are checked for existence here; a missing year file stops the move
            // with NotFound.
            if (!QFileInfo::exists(part.file)) {
                throw DbError(DbError::Kind::NotFound, DbError::FileNotFound,
                              QStringLiteral("The data file of the year %1 is missing: %2")
                                  .arg(yearLabel(part.openingYear), part.file));
            }
            updateYearDataFile(ctx, part.file);
        }
    } catch (const DbError& e) {
        MigrateOutcome outcome = failure(nothingMoved, e);
        outcome.result = MigrateOutcome::Result::Failed;
        return outcome;
    }

    MigrateOutcome outcome;
    Mover mover(outcome, options);
    QString where;
    try {
        // A single transaction covers prepareShopDatabase, every CREATE SCHEMA and every copy. The
        // commit below is the one step after which the server holds the shop.
        auto target = Database::connect(server, {});
        where = target->path();
        Transaction tx(*target);
        prepareShopDatabase(*target);
        std::vector<PartPlan> plans;
        for (const Part& part : parts) {
            // Every part is planned before any is copied, so the row total behind the progress
            // percentages is complete.
            plans.push_back(mover.plan(part, Side{ctx.files.open(part.file), {}}));
        }
        for (const PartPlan& plan : plans) {
            // Each part gets its own schema, named by serverSchemaOf from the file's name.
            target->exec(QStringLiteral("CREATE SCHEMA ") + quoteIdentifier(plan.part.schema));
            mover.copy(plan, Side{ctx.files.open(plan.part.file), {}},
                       Side{*target, plan.part.schema});
        }
        // Named before the commit, so that no moment has the shop on the
        // server while its folder still says files.
        QString error;
        if (!writeShopServer(ctx.ProgramFolder, server, &error)) {
            throw fileError(error);
        }
        try {
            tx.commit();
        } catch (const DbError&) {
            // If the commit fails, the file just written is removed again, so the folder goes on
            // using its data files.
            QFile::remove(shopServerFile(ctx.ProgramFolder));
            throw;
        }
    } catch (const DbError& e) {
        return failure(nothingMoved, e);
    }
    mover.finished();

    // The files stay, out of the way, as the server's data was when it was
    // moved: a backup the shop's database password opens.
    ctx.files.closeAll();
    // options.now, when valid, fixes the timestamp used in the kept files' names.
    const QDateTime now = options.now.isValid() ? options.now : ctx.clock.now();
    const QDir backup(ctx.folder(QStringLiteral("Backup")));
    QDir().mkpath(backup.path());
    QStringList notMoved;
    for (const Part& part : parts) {
        // The new name is the file's base name, then "_MovedToServer_", the time as
        // yyyyMMdd-HHmmss, and the backup extension.
        const QString kept = backup.filePath(
            QFileInfo(part.file).completeBaseName() + QStringLiteral("_MovedToServer_") +
            now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + kBackupExtension);
        try {
            renameOver(part.file, kept);
            outcome.movedFiles << kept;
        } catch (const DbError& e) {
            notMoved << e.description();
        }
    }
    outcome.result = MigrateOutcome::Result::Moved;
    outcome.milliseconds = timer.elapsed();
    outcome.message = QStringLiteral("The shop in %1 is kept on the server now: %2.")
                          .arg(QDir::toNativeSeparators(ctx.ProgramFolder), where);
    if (!notMoved.isEmpty()) {
        outcome.message += QStringLiteral(
                               "\nThese data files could not be moved into Backup/; they are no "
                               "longer used:\n") +
                           notMoved.join(QLatin1Char('\n'));
    }
    return outcome;
}

MigrateOutcome migrateToFolder(Context& ctx, const QString& folderGiven,
                               const MigrateOptions& options) {
    QElapsedTimer timer;
    timer.start();
    if (!ctx.files.onServer()) {
        return refusal(MigrateOutcome::Result::WrongShop,
                       QStringLiteral("The shop in %1 keeps its data in data files, not on a "
                                      "server.")
                           .arg(QDir::toNativeSeparators(ctx.ProgramFolder)));
    }
    // Both paths are made absolute and cleaned, so the prefix test is reliable. With the shop in
    // /a/shop, the target /a/shop/new is refused while /a/shop2 is allowed.
    const QString folder = QDir::cleanPath(QDir(folderGiven).absolutePath());
    const QString shopFolder = QDir::cleanPath(QDir(ctx.ProgramFolder).absolutePath());
    // Its folders are copied into the new one, which must not lie among them.
    if (folder == shopFolder || folder.startsWith(shopFolder + QLatin1Char('/'))) {
        return refusal(MigrateOutcome::Result::TargetTaken,
                       QStringLiteral("The new shop cannot lie inside the shop's own folder %1.")
                           .arg(QDir::toNativeSeparators(shopFolder)));
    }
    const QFileInfo info(folder);
    // A missing folder or an existing empty directory is accepted. existed tells removeMadeFolder
    // whether to delete the folder itself or only its contents.
    const bool existed = info.exists();
    if (existed && (!info.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden))) {
        return refusal(MigrateOutcome::Result::TargetTaken,
                       QStringLiteral("The folder %1 is not empty: a shop is never made over "
                                      "existing files.")
                           .arg(QDir::toNativeSeparators(folder)));
    }

    MigrateOutcome outcome;
    Mover mover(outcome, options);
    PrivateSettings settings;
    // Every run makes a new shop id, even when it fails.
    const QString shopId = newShopId();
    bool kept = false;
    try {
        auto source = Database::connect(ctx.files.server(), {});
        // One view of every schema, however the counters save meanwhile.
        Transaction read(*source, Transaction::Kind::Read);
        QVector<int> years;
        // The years come from the general schema's FinancialYear table, in ascending order.
        source->forEachRow(QStringLiteral("SELECT OpeningYear FROM ") +
                               Side{*source, serverSchemaOf(QStringLiteral("General.mdb"))}.table(
                                   QStringLiteral("FinancialYear")) +
                               QStringLiteral(" ORDER BY OpeningYear"),
                           {}, [&](const QVector<QVariant>& row) {
                               years << row.at(0).toInt();
                               return true;
                           });
        const std::vector<Part> parts = shopParts(folder, years);
        std::vector<PartPlan> plans;
        for (const Part& part : parts) {
            // Asks the PostgreSQL catalogue whether the part's schema exists; a listed year
            // without a schema stops the move before anything is made.
            if (source
                    ->scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"),
                             {part.schema})
                    .toLongLong() == 0) {
                throw DbError(DbError::Kind::NotFound, DbError::FileNotFound,
                              QStringLiteral("The server lists the year %1 but holds no %2.")
                                  .arg(yearLabel(part.openingYear), part.schema));
            }
            plans.push_back(mover.plan(part, Side{*source, part.schema}));
        }

        // The new folder gets its subfolders first, then its shop id file.
        for (const QString& name : shopFolderNames()) {
            if (!QDir().mkpath(QDir(folder).filePath(name))) {
                throw fileError(QStringLiteral("Cannot create the folder ") +
                                QDir(folder).filePath(name));
            }
        }
        QString error;
        if (!writeShopId(folder, shopId, &error)) throw fileError(error);
        QString password = options.databasePassword;
        // With no password given, a random 16-character one is saved under the shop id in the
        // private settings, and kept makes a failure remove it again. A given password is not
        // saved, and passwordKept stays false.
        if (password.isEmpty()) {
            password = randomPassword(16);
            // Kept before any file is keyed with it, as init keeps it.
            if (!settings.setDatabasePassword(shopId, password, folder)) {
                throw fileError(QStringLiteral("The database password could not be kept in %1.")
                                    .arg(settings.fileName()));
            }
            kept = true;
        }
        // These five folders are copied from the current shop into the new one.
        for (const char* name : {"Photos", "IDs", "Misc", "Reports", "samples"}) {
            copyFolderTree(ctx.folder(QString::fromLatin1(name)),
                           QDir(folder).filePath(QString::fromLatin1(name)));
        }
        for (const PartPlan& plan : plans) {
            // Each file is created with the password and filled under its own transaction. A
            // failure in a later part still removes every file already committed, through
            // removeMadeFolder.
            auto file = Database::create(plan.part.file, password);
            file->widenCache(true);
            Transaction tx(*file);
            mover.copy(plan, Side{*source, plan.part.schema}, Side{*file, {}});
            tx.commit();
        }
        // The lock file is made last, after every data file is complete.
        if (!ShopLock::createFile(folder, &error)) throw fileError(error);
    } catch (const DbError& e) {
        // Undoes what this run made: the saved password, if one was saved, then the folder's
        // contents.
        if (kept) settings.removeDatabasePassword(shopId);
        removeMadeFolder(folder, existed);
        return failure(QStringLiteral("No shop was made in %1; the server's data is as it was.")
                           .arg(QDir::toNativeSeparators(folder)),
                       e);
    }
    mover.finished();
    outcome.result = MigrateOutcome::Result::Moved;
    outcome.milliseconds = timer.elapsed();
    outcome.shopId = shopId;
    outcome.passwordKept = kept;
    outcome.message = QStringLiteral("A shop of data files with the server's data is in %1.")
                          .arg(QDir::toNativeSeparators(folder));
    return outcome;
}

}  // namespace kestrano
