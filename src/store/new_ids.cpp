/*
 * Hands out row keys that are never reused. nextNumber adds one to the larger of the table's
 * current MAX(ID) and the LastID stored for that table in IdSequence, and keepLast raises that
 * stored value. peekNewId only reads, while takeNewId and retireId both write through keepLast,
 * which first creates IdSequence if the file lacks it.
 */
#include "store/new_ids.h"

#include "store/database.h"
#include "store/schema.h"

namespace kestrano {

namespace {

const QString kTable = QStringLiteral("IdSequence");

// Table names come from our code only; the name is still quoted as a name.
qint64 nextNumber(const Database& db, const QString& table) {
    const QString held =
        QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM ") + quoteIdentifier(table);
    qint64 next = db.scalar(held).toLongLong();
    if (db.hasTable(kTable)) {
        // Example: MAX(ID) 7 and LastID 9 give 10. An empty table with no IdSequence row gives 1.
        next = qMax(next, db.scalar(QStringLiteral("SELECT LastID FROM IdSequence WHERE "
                                                   "TableName = ?"),
                                    {table})
                              .toLongLong());
    }
    return next + 1;
}

}  // namespace

qint64 peekNewId(const Database& db, const QString& table) {
    return nextNumber(db, table);
}

namespace {
void keepLast(Database& db, const QString& table, qint64 id) {
    ensureIdSequence(db);
    // GREATEST keeps LastID from ever going down, so retiring 5 when LastID is 12 leaves 12. When
    // the table has no row yet, the UPDATE touches 0 rows and one is inserted.
    if (db.exec(
            QStringLiteral("UPDATE IdSequence SET LastID = ") +
                db.dialect().greatest(QStringLiteral("COALESCE(LastID, 0)"), QStringLiteral("?")) +
                QStringLiteral(" WHERE TableName = ?"),
            {id, table}) == 0) {
        db.exec(QStringLiteral("INSERT INTO IdSequence (TableName, LastID) VALUES (?, ?)"),
                {table, id});
    }
}
}  // namespace

qint64 takeNewId(Database& db, const QString& table) {
    const qint64 id = nextNumber(db, table);
    keepLast(db, table, id);
    return id;
}

void retireId(Database& db, const QString& table, qint64 id) {
    keepLast(db, table, id);
}

void ensureIdSequence(Database& db) {
    if (db.hasTable(kTable)) return;
    for (const TableDef& t : yearTables()) {
        if (t.name != kTable) continue;
        db.exec(createTableStatement(t, db.dialect()));
        for (const QString& index : t.indexes) db.exec(index);
    }
}

}  // namespace kestrano
