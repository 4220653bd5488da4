/*
 * Provides lookup helpers that build SQL from caller-supplied field, table and condition text and
 * run it on one of the Context's databases. Condition values are bound as parameters. Each helper
 * catches DbError, reports it through ctx.ErrorReport under the module name, and returns a neutral
 * value: 0, an empty string or false. A profile filter on YourProfileID is added unless the caller
 * asks to ignore it. The remaining functions are text and value helpers that do not touch the
 * database.
 */
#include "store/helpers.h"

#include "core/context.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("basMain");

// Appends the profile filter and the condition the way every helper does.
void appendFilters(QString& sql, QVariantList& values, const Context& ctx, const Where& where,
                   bool ignoreProfile) {
    // The profile filter's placeholder comes before the condition's, and the values are appended
    // in that same order, so each ? gets its value.
    bool hasWhere = false;
    if (!ignoreProfile) {
        sql += QStringLiteral(" WHERE YourProfileID = ?");
        values << ctx.CurrentProfileID;
        hasWhere = true;
    }
    if (!where.isEmpty()) {
        sql += (hasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) + where.text +
               QLatin1Char(')');
        values << where.values;
    }
}

// A bare table name is quoted as a name ("User" is a word of the server's
// SQL); anything more (a join) is taken as written by our code.
QString tableRef(const QString& table) {
    // For example, "User" becomes "\"User\"", while "Orders o JOIN Items i ON ..." fails the match
    // and is used as written.
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return bare.match(table.trimmed()).hasMatch() ? quoteIdentifier(table.trimmed()) : table;
}

}  // namespace

qint64 Get_New_ID(Context& ctx, const QString& field, const QString& table, const QString& dataFile,
                  const Where& extra) {
    QString sql = QStringLiteral("SELECT MAX(") + field + QStringLiteral(")  AS fMaxID FROM ") +
                  tableRef(table) + QStringLiteral(" WHERE 1=1");
    if (!extra.isEmpty()) sql += QStringLiteral(" AND (") + extra.text + QLatin1Char(')');
    try {
        const qint64 max = ctx.db(dataFile).scalar(sql, extra.values).toLongLong();
        // An empty table gives a Null MAX, which converts to 0, so the result is 1; a maximum of
        // 41 gives 42. Because success never returns less than 1, a return of 0 marks a reported
        // error.
        return max <= 0 ? 1 : max + 1;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Get_New_ID"), e);
        return 0;
    }
}

qint64 Get_RecordsCount(Context& ctx, const QString& fieldList, const QString& table,
                        const Where& where, bool ignoreProfile, const QString& dataFile) {
    // Counting over a subquery lets the count follow whatever fieldList selects, DISTINCT
    // included.
    QString inner =
        QStringLiteral("SELECT ") + fieldList + QStringLiteral(" FROM ") + tableRef(table);
    QVariantList values;
    // The condition comes first here, then the profile filter.
    bool hasWhere = false;
    // Here the condition is written before the profile filter; its values are appended first to
    // keep the placeholders in step.
    if (!where.isEmpty()) {
        inner += QStringLiteral(" WHERE (") + where.text + QLatin1Char(')');
        values << where.values;
        hasWhere = true;
    }
    if (!ignoreProfile) {
        inner += (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
                 QStringLiteral("YourProfileID = ?");
        values << ctx.CurrentProfileID;
    }
    try {
        return ctx.db(dataFile)
            .scalar(
                QStringLiteral("SELECT COUNT(*) FROM (") + inner + QStringLiteral(") AS Counted"),
                values)
            .toLongLong();
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Get_RecordsCount"), e);
        return 0;
    }
}

QString Get_Name_Or_value(Context& ctx, const QString& field, const QString& table,
                          const Where& where, bool ignoreProfile, const QString& dataFile,
                          const QString& orderBy, const QString& secondField,
                          const QString& separator) {
    const QString second = secondField.trimmed();
    QString sql = QStringLiteral("SELECT ") + field;
    if (!second.isEmpty()) sql += QStringLiteral(", ") + second;
    sql += QStringLiteral(" FROM ") + tableRef(table);
    QVariantList values;
    appendFilters(sql, values, ctx, where, ignoreProfile);
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    // Only the first row is read, in orderBy's order when one is given.
    sql += QStringLiteral(" LIMIT 1");
    try {
        const RecordSet rs = ctx.db(dataFile).query(sql, values);
        // No matching row gives the same empty string as a reported error.
        if (rs.isEmpty()) return {};
        QString result = rs.value(0, 0).toString();
        // For example, "Smith", separator ", " and "Ann" give "Smith, Ann". A Null converts to
        // empty text.
        if (!second.isEmpty()) result += separator + rs.value(0, 1).toString();
        return result;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Get_Name_Or_value"), e, sql);
        return {};
    }
}

QString Get_Names_Or_Values(Context& ctx, const QString& fieldExpression, const QString& table,
                            const Where& where, const QString& separator, bool ignoreProfile) {
    QString sql =
        QStringLiteral("SELECT ") + fieldExpression + QStringLiteral(" FROM ") + tableRef(table);
    QVariantList values;
    appendFilters(sql, values, ctx, where, ignoreProfile);
    QString orderBy = fieldExpression;
    // The ORDER BY is derived from the field expression. For example, "DISTINCT(Name)" orders by
    // "Name".
    orderBy.remove(QRegularExpression(QStringLiteral("DISTINCT\\("),
                                      QRegularExpression::CaseInsensitiveOption));
    orderBy.remove(QLatin1Char(')'));
    sql += QStringLiteral(" ORDER BY ") + orderBy;
    QString result;
    try {
        // This helper always reads the year database; it takes no dataFile argument.
        const RecordSet rs = ctx.yearDb().query(sql, values);
        for (int r = 0; r < rs.recordCount(); ++r) {
            if (!result.isEmpty()) result += separator;
            // Null numbers become "0" and Null text becomes empty, so the separators still line up
            // with the rows.
            result += FieldValueOrDefault(rs.field(r, 0)).toString();
        }
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Get_Names_Or_Values"), e, sql);
    }
    return result;
}

bool Is_Field_Exists(Context& ctx, const QString& table, const QString& field,
                     const QString& dataFile) {
    try {
        const QStringList names = ctx.db(dataFile).columns(table);
        for (const QString& name : names) {
            // Comparing upper-cased names makes the match ignore case.
            if (name.toUpper() == field.toUpper()) return true;
        }
        return false;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Is_Field_Exists"), e);
        return false;
    }
}

bool Is_File_Exists(const QString& path) {
    // Folders and missing paths both give false.
    return QFileInfo(path).isFile();
}

QVariant FieldValueOrDefault(const Field& field) {
    if (!field.isNull()) return field.value;
    switch (field.type) {
        case FieldType::Number:
        case FieldType::Real:
            // Number and Real both default to the integer 0; every other type, including Unknown,
            // defaults to empty text.
            return QVariant(qlonglong(0));
        default:
            return QVariant(QString());
    }
}

QString QuoteText(const QString& text, QChar quote) {
    QString out = text;
    // For example, QuoteText("O'Brien", '\'') gives "O''Brien".
    out.replace(quote, QString(2, quote));
    return out;
}

QString TrimTrailingBreaks(const QString& text) {
    auto isRunChar = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
    };
    qsizetype end = text.size();
    while (end > 0 && isRunChar(text.at(end - 1))) --end;
    // Text with no trailing run, including empty text, is returned unchanged.
    if (end == text.size()) return text;
    // The run's first character stays unless it is a line break: a remark keeps
    // a tab it was typed with, but never a trailing Enter.
    const QChar first = text.at(end);
    const bool isBreak = first == QLatin1Char('\r') || first == QLatin1Char('\n');
    // "abc\t\r\n" keeps its tab and becomes "abc\t", while "abc\r\n" becomes "abc".
    return text.left(isBreak ? end : end + 1);
}

bool IsPasteErrorsTable(const QString& tableName) {
    // The comparison ignores case by upper-casing the name.
    return tableName.toUpper() == QStringLiteral("PASTE ERRORS");
}

// Reads an optional sign, digits and one decimal part after leading blanks and tabs, and ignores
// the rest. For example, "  -12.5kg" gives -12.5. Text that starts with no number, such as "abc"
// or a lone "+", gives 0.
double leadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    QString number;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        number += text.at(i++);
    }
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < n && isDigit(text.at(i))) number += text.at(i++);
    if (i < n && text.at(i) == QLatin1Char('.')) {
        number += text.at(i++);
        while (i < n && isDigit(text.at(i))) number += text.at(i++);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

}  // namespace kestrano
