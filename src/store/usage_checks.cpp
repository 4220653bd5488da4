#include "store/usage_checks.h"

#include "core/context.h"
#include "store/database.h"
#include "store/helpers.h"

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("basKestrano");
constexpr int kTypeMismatch = 13;

// The rows of one data file that may refer to a record.
struct Search {
    QStringList columns;  // a row naming the key in any of them is a use
    QVariant key;
    QString skipTable;  // compared upper-cased
    bool currentProfileOnly = true;
    qint64 profile = 0;
    QString ownTable;  // the subject's own table: its own row is no use of itself
};

bool hasColumn(const QStringList& columns, const QString& name) {
    return columns.contains(name, Qt::CaseInsensitive);
}

// The rows of a table that refer to the key: the condition and its values.
struct Refs {
    QString condition;  // empty: the table holds none of the columns
    QVariantList values;
};

Refs refsIn(Database& db, const QString& table, const Search& s) {
    const QStringList present = db.columns(table);
    QStringList terms;
    Refs refs;
    for (const QString& column : s.columns) {
        if (!hasColumn(present, column)) continue;
        terms << quoteIdentifier(column) + QStringLiteral(" = ?");
        refs.values << s.key;
    }
    if (terms.isEmpty()) return refs;
    refs.condition = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Tables without a profile (YourProfile, YearCode) are counted whole
    // rather than failing on the missing column.
    if (s.currentProfileOnly && hasColumn(present, QStringLiteral("YourProfileID"))) {
        refs.condition += QStringLiteral(" AND YourProfileID = ?");
        refs.values << s.profile;
    }
    if (!s.ownTable.isEmpty() && table.toUpper() == s.ownTable.toUpper() &&
        hasColumn(present, QStringLiteral("ID"))) {
        refs.condition += QStringLiteral(" AND (ID IS NULL OR ID <> ?)");
        refs.values << s.key;
    }
    return refs;
}

// How many referring rows are named before "and more".
constexpr int kNamedRows = 3;

// "34", "34 and 35", "34, 35 and 36": the last two joined by "and".
QString spokenList(const QStringList& parts, bool more) {
    if (parts.isEmpty()) return {};
    if (more) return parts.join(QStringLiteral(", ")) + QStringLiteral(" and more");
    if (parts.size() == 1) return parts.first();
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + parts.last();
}

// The operator's words for the rows of the table that refer to the key: the
// orders, bookings, returns, items or users they are, the first few by
// number or name ("Order No. 34 and 35", "Dress Code 12, Jewellery Code 5001").
// Empty for a table the program does not show under a name of its own.
QString spokenRefs(Database& db, const QString& table, const Refs& refs) {
    const QString t = table.toUpper();
    if (t == QStringLiteral("ALERTSETTINGS") || t == QStringLiteral("YOURPROFILE")) {
        return TableDisplayName(table);
    }
    // Per table: the label's column (or a fixed label), the number or name.
    QString label;
    QString labelColumn;
    QString value;
    if (t == QStringLiteral("DRESS_OBR_DETAILS")) {
        label = QStringLiteral("Order No.");
        value = QStringLiteral("ParentID");
    } else if (t == QStringLiteral("DRESS_ORDER")) {
        label = QStringLiteral("Order No.");
        value = QStringLiteral("ID");
    } else if (t == QStringLiteral("DRESS_BOOKING")) {
        label = QStringLiteral("Booking No.");
        value = QStringLiteral("ID");
    } else if (t == QStringLiteral("DRESS_RETURN")) {
        label = QStringLiteral("Return No.");
        value = QStringLiteral("ID");
    } else if (t == QStringLiteral("MASTER")) {
        labelColumn = QStringLiteral("Type");
        value = QStringLiteral("Code");
    } else if (t == QStringLiteral("USER")) {
        label = QStringLiteral("User");
        value = QStringLiteral("Name");
    } else {
        return {};
    }
    const QString columns =
        labelColumn.isEmpty() ? value : labelColumn + QStringLiteral(", ") + value;
    const RecordSet rs = db.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 ORDER BY %1 "
                                                 "LIMIT %4")
                                      .arg(columns, quoteIdentifier(table), refs.condition)
                                      .arg(kNamedRows + 1),
                                  refs.values);
    QStringList parts;
    QString lastLabel;
    for (int r = 0; r < rs.recordCount() && r < kNamedRows; ++r) {
        const QString rowLabel =
            labelColumn.isEmpty() ? label : rs.value(r, 0).toString() + QStringLiteral(" Code");
        const QString named = rs.value(r, labelColumn.isEmpty() ? 0 : 1).toString();
        // A run of rows under one label says the label once.
        parts << (rowLabel == lastLabel ? named : rowLabel + QLatin1Char(' ') + named);
        lastLabel = rowLabel;
    }
    return spokenList(parts, rs.recordCount() > kNamedRows);
}

// Where a key is used: the first table with a row that refers to it, and
// the operator's words for those rows.
struct Use {
    QString table;
    QString words;
};

// The first table with a row that refers to the key; empty when none. Any
// failure throws, so that the caller can count the record as used: the shared
// helpers would report a failed count as 0, which reads as "not used".
Use firstUse(Database& db, const Search& s) {
    for (const QString& table : db.tables()) {
        // Leftovers of the desktop database tools, never real data.
        if (table.startsWith(QLatin1Char('~')) || IsPasteErrorsTable(table)) continue;
        if (!s.skipTable.isEmpty() && table.toUpper() == s.skipTable.toUpper()) continue;
        const Refs refs = refsIn(db, table, s);
        if (refs.condition.isEmpty()) continue;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table) +
                            QStringLiteral(" WHERE ") + refs.condition;
        if (db.scalar(sql, refs.values).toLongLong() > 0) {
            return {table, spokenRefs(db, table, refs)};
        }
    }
    return {};
}

QVariant keyValue(const QString& key, KeyType keyType) {
    if (keyType != KeyType::Long) return key;
    bool ok = false;
    const qint64 number = key.trimmed().toLongLong(&ok);
    if (!ok) throw DbError(kTypeMismatch, QStringLiteral("Type mismatch: ") + key);
    return number;
}

// The use of the key in the column, in the year data file, then in the
// general one; throws on a failure.
Use tableIdUse(Context& ctx, const QString& column, const QString& key, const QString& skipTable,
               KeyType keyType) {
    Search s;
    s.columns = QStringList{column};
    s.key = keyValue(key, keyType);
    s.skipTable = skipTable;
    s.profile = ctx.CurrentProfileID;
    Use found = firstUse(ctx.yearDb(), s);
    if (found.table.isEmpty()) {
        s.skipTable.clear();
        found = firstUse(ctx.generalDb(), s);
    }
    return found;
}

Use userIdUse(Context& ctx, qint64 userId) {
    Search s;
    s.columns = QStringList{QStringLiteral("UserID"), QStringLiteral("CreatedUserID"),
                            QStringLiteral("ModUserID")};
    s.key = userId;
    // Users belong to no profile: an audit column of any profile must
    // never point at a deleted user.
    s.currentProfileOnly = false;
    Use found = firstUse(ctx.yearDb(), s);
    if (found.table.isEmpty()) {
        // A user who changed his own row is not kept by it.
        s.ownTable = QStringLiteral("User");
        found = firstUse(ctx.generalDb(), s);
    }
    return found;
}

enum class Subject { Item, User, Other };

// The record in the operator's words: an item by its code ("Jewellery Code
// 12"), a user by name ("User Ravi"); else the subject as given. Only
// wording: a record that cannot be read is named by the subject alone.
QString spokenSubject(Context& ctx, const QString& subject, const QString& key, Subject kind) {
    bool ok = false;
    const qint64 id = key.trimmed().toLongLong(&ok);
    if (!ok || kind == Subject::Other) return subject;
    try {
        if (kind == Subject::Item) {
            const QVariant code =
                ctx.yearDb().scalar(QStringLiteral("SELECT Code FROM Master WHERE ID = ?"), {id});
            if (!code.isNull()) return subject + QStringLiteral(" Code ") + code.toString();
        } else {
            const QVariant name = ctx.generalDb().scalar(
                QStringLiteral("SELECT Name FROM \"User\" WHERE ID = ?"), {id});
            if (!name.isNull()) return subject + QLatin1Char(' ') + name.toString();
        }
    } catch (const DbError&) {
    }
    return subject;
}

}  // namespace

bool Is_TableID_Used(Context& ctx, const QString& column, const QString& key, QString* tableName,
                     const QString& skipTable, KeyType keyType) {
    if (tableName) tableName->clear();
    try {
        const Use found = tableIdUse(ctx, column, key, skipTable, keyType);
        if (found.table.isEmpty()) return false;
        if (tableName) *tableName = found.table;
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Is_TableID_Used"), e);
        return true;
    }
}

bool Is_UserID_Used(Context& ctx, qint64 userId, QString* tableName) {
    if (tableName) tableName->clear();
    try {
        const Use found = userIdUse(ctx, userId);
        if (found.table.isEmpty()) return false;
        if (tableName) *tableName = found.table;
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Is_UserID_Used"), e);
        return true;
    }
}

RecordUse Is_Record_Used(Context& ctx, const QString& subject, const QString& key,
                         const QString& skipTable, KeyType keyType) {
    const QString s = subject.toUpper();
    Subject kind = Subject::Other;
    QStringList columns;
    if (s == QStringLiteral("ALERT SETTINGS") || s == QStringLiteral("ALERTS")) {
        columns << QStringLiteral("AlertID");
    } else if (s == QStringLiteral("DRESS") || s == QStringLiteral("JEWELLERY")) {
        columns << QStringLiteral("DressID") << QStringLiteral("MasterID");
        kind = Subject::Item;
    } else if (s == QStringLiteral("DRESS ORDER")) {
        columns << QStringLiteral("BookingID");
    } else if (s == QStringLiteral("DRESS BOOKING")) {
        columns << QStringLiteral("DeliveryID");
    } else if (s == QStringLiteral("DRESS RETURN")) {
        columns << QStringLiteral("ReturnID");
    } else if (s == QStringLiteral("USER")) {
        kind = Subject::User;
    } else {
        return RecordUse{true, {}, {}};  // nothing known refers to it: keep it
    }

    const bool isUser = kind == Subject::User;
    RecordUse use;
    Use found;
    try {
        if (isUser) {
            bool ok = false;
            const qint64 userId = key.trimmed().toLongLong(&ok);
            if (!ok) throw DbError(kTypeMismatch, QStringLiteral("Type mismatch: ") + key);
            found = userIdUse(ctx, userId);
        } else {
            for (const QString& column : columns) {
                found = tableIdUse(ctx, column, key, skipTable, keyType);
                if (!found.table.isEmpty()) break;
            }
        }
    } catch (const DbError& e) {
        // The operator has seen the error report; the record stays, with no
        // more to tell.
        ctx.ErrorReport(
            kModule, isUser ? QStringLiteral("Is_UserID_Used") : QStringLiteral("Is_TableID_Used"),
            e);
        use.used = true;
        return use;
    }
    if (found.table.isEmpty()) return use;
    use.used = true;
    use.usedIn = found.words;
    const QString who = spokenSubject(ctx, subject, key, kind);
    // A table the program shows under no name of its own is not named.
    if (found.words.isEmpty()) {
        use.message = who + QStringLiteral(" is still in use.");
    } else {
        use.message = who + QStringLiteral(" is used in ") + found.words + QLatin1Char('.');
    }
    return use;
}

QString TableDisplayName(const QString& tableName) {
    const QString t = tableName.toUpper();
    if (t == QStringLiteral("ALERTSETTINGS")) return QStringLiteral("Alert Settings");
    if (t == QStringLiteral("USER")) return QStringLiteral("User");
    if (t == QStringLiteral("YOURPROFILE")) return QStringLiteral("Your Profile");
    return tableName;
}

}  // namespace kestrano
