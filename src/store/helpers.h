#pragma once

#include "store/database.h"

#include <QString>
#include <QVariant>

namespace kestrano {

struct Context;

// A condition written by our code with "?" placeholders, and the values for them.
struct Where {
    Where() = default;
    Where(const char* condition)
        : text(QString::fromUtf8(condition)) {}  // NOLINT: a bare condition
    Where(QString conditionText, QVariantList conditionValues = {})
        : text(std::move(conditionText)), values(std::move(conditionValues)) {}

    bool isEmpty() const { return text.trimmed().isEmpty(); }

    QString text;
    QVariantList values;
};

// The shared query helpers. Each reports its own failure through the context's
// error report and gives its failure value. An empty data file means the year's.

// Greatest value of the field plus one over every row of every profile; 1 for
// an empty table; 0 when it failed.
qint64 Get_New_ID(Context& ctx, const QString& field, const QString& table,
                  const QString& dataFile = {}, const Where& extra = {});

// Number of rows of "SELECT fieldList FROM table [WHERE condition]" for the
// current profile; 0 on failure.
qint64 Get_RecordsCount(Context& ctx, const QString& fieldList, const QString& table,
                        const Where& where = {}, bool ignoreProfile = false,
                        const QString& dataFile = {});

// The first row's value, or its two values joined by the separator; empty text
// when there is no row or on failure.
QString Get_Name_Or_value(Context& ctx, const QString& field, const QString& table,
                          const Where& where = {}, bool ignoreProfile = false,
                          const QString& dataFile = {}, const QString& orderBy = {},
                          const QString& secondField = {},
                          const QString& separator = QStringLiteral("-"));

// The values of every row joined by the separator, ordered by the expression
// (without its DISTINCT( and )); always on the year data file.
QString Get_Names_Or_Values(Context& ctx, const QString& fieldExpression, const QString& table,
                            const Where& where, const QString& separator,
                            bool ignoreProfile = false);

// Whether the table has the column (any letter case); false, after a report,
// when the table is missing.
bool Is_Field_Exists(Context& ctx, const QString& table, const QString& field,
                     const QString& dataFile = {});

bool Is_File_Exists(const QString& path);

// The field's value, or its type's default when Null: 0 for numbers, empty text
// for everything else.
QVariant FieldValueOrDefault(const Field& field);

// Doubles every quote character. Only for texts that go somewhere other than
// SQL: statements take bound values.
QString QuoteText(const QString& text, QChar quote = QLatin1Char('\''));

// Drops the trailing run of line breaks and tabs a remark was typed with, so
// trailing Enter presses are not saved. A tab that starts the run is kept.
QString TrimTrailingBreaks(const QString& text);

bool IsPasteErrorsTable(const QString& tableName);

// The leading number of a search text, as the lists' number filters read it:
// blanks, a sign, digits and a decimal fraction; 0 when there is none.
double leadingNumber(const QString& text);

}  // namespace kestrano
