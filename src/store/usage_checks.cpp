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

// The first table with a row that refers to the key; empty when none. Any
// failure throws, so that the caller can count the record as used: the shared
// helpers would report a failed count as 0, which reads as "not used".
QString firstUse(Database& db, const Search& s) {
    for (const QString& table : db.tables()) {
        // Leftovers of the desktop database tools, never real data.
        if (table.startsWith(QLatin1Char('~')) || IsPasteErrorsTable(table)) continue;
        if (!s.skipTable.isEmpty() && table.toUpper() == s.skipTable.toUpper()) continue;
        const QStringList present = db.columns(table);
        QStringList terms;
        QVariantList values;
        for (const QString& column : s.columns) {
            if (!hasColumn(present, column)) continue;
            terms << quoteIdentifier(column) + QStringLiteral(" = ?");
            values << s.key;
        }
        if (terms.isEmpty()) continue;
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table) +
                      QStringLiteral(" WHERE (") + terms.join(QStringLiteral(" OR ")) +
                      QLatin1Char(')');
        // Tables without a profile (YourProfile, YearCode) are counted whole
        // rather than failing on the missing column.
        if (s.currentProfileOnly && hasColumn(present, QStringLiteral("YourProfileID"))) {
            sql += QStringLiteral(" AND YourProfileID = ?");
            values << s.profile;
        }
        if (!s.ownTable.isEmpty() && table.toUpper() == s.ownTable.toUpper() &&
            hasColumn(present, QStringLiteral("ID"))) {
            sql += QStringLiteral(" AND (ID IS NULL OR ID <> ?)");
            values << s.key;
        }
        if (db.scalar(sql, values).toLongLong() > 0) return table;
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

}  // namespace

bool Is_TableID_Used(Context& ctx, const QString& column, const QString& key, QString* tableName,
                     const QString& skipTable, KeyType keyType) {
    if (tableName) tableName->clear();
    try {
        Search s;
        s.columns = QStringList{column};
        s.key = keyValue(key, keyType);
        s.skipTable = skipTable;
        s.profile = ctx.CurrentProfileID;
        QString found = firstUse(ctx.yearDb(), s);
        if (found.isEmpty()) {
            s.skipTable.clear();
            found = firstUse(ctx.generalDb(), s);
        }
        if (found.isEmpty()) return false;
        if (tableName) *tableName = found;
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Is_TableID_Used"), e);
        return true;
    }
}

bool Is_UserID_Used(Context& ctx, qint64 userId, QString* tableName) {
    if (tableName) tableName->clear();
    try {
        Search s;
        s.columns = QStringList{QStringLiteral("UserID"), QStringLiteral("CreatedUserID"),
                                QStringLiteral("ModUserID")};
        s.key = userId;
        // Users belong to no profile: an audit column of any profile must
        // never point at a deleted user.
        s.currentProfileOnly = false;
        QString found = firstUse(ctx.yearDb(), s);
        if (found.isEmpty()) {
            // A user who changed his own row is not kept by it.
            s.ownTable = QStringLiteral("User");
            found = firstUse(ctx.generalDb(), s);
        }
        if (found.isEmpty()) return false;
        if (tableName) *tableName = found;
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Is_UserID_Used"), e);
        return true;
    }
}

RecordUse Is_Record_Used(Context& ctx, const QString& subject, const QString& key,
                         const QString& skipTable, KeyType keyType) {
    const QString s = subject.toUpper();
    QStringList columns;
    if (s == QStringLiteral("ALERT SETTINGS") || s == QStringLiteral("ALERTS")) {
        columns << QStringLiteral("AlertID");
    } else if (s == QStringLiteral("DRESS") || s == QStringLiteral("JEWELLERY")) {
        columns << QStringLiteral("DressID") << QStringLiteral("MasterID");
    } else if (s == QStringLiteral("DRESS ORDER")) {
        columns << QStringLiteral("BookingID");
    } else if (s == QStringLiteral("DRESS BOOKING")) {
        columns << QStringLiteral("DeliveryID");
    } else if (s == QStringLiteral("DRESS RETURN")) {
        columns << QStringLiteral("ReturnID");
    } else if (s != QStringLiteral("USER")) {
        return RecordUse{true, {}, {}};  // nothing known refers to it: keep it
    }

    RecordUse use;
    QString table;
    if (columns.isEmpty()) {
        bool ok = false;
        const qint64 userId = key.trimmed().toLongLong(&ok);
        if (!ok) {
            ctx.ErrorReport(kModule, QStringLiteral("Is_UserID_Used"),
                            DbError(kTypeMismatch, QStringLiteral("Type mismatch: ") + key));
            use.used = true;
        } else {
            use.used = Is_UserID_Used(ctx, userId, &table);
        }
    } else {
        for (const QString& column : columns) {
            use.used = Is_TableID_Used(ctx, column, key, &table, skipTable, keyType);
            if (use.used) break;
        }
    }
    // After a failure the operator has seen the error report; there is no
    // table to name.
    if (use.used && !table.isEmpty()) {
        use.usedIn = TableDisplayName(table);
        use.message = subject + QStringLiteral(" is used in ") + use.usedIn + QLatin1Char('.');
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
