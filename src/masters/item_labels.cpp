/*
 * Picks the items that get labels. It checks a typed type and a typed code range, builds a query
 * over the profile's active Dress and Jewellery items from a LabelChoice, and returns the items
 * ordered by code. loadLabelItems wraps that query so that a database error is reported and comes
 * back as an empty optional.
 */
#include "masters/item_labels.h"

#include "core/context.h"
#include "masters/item_service.h"
#include "store/database.h"

#include <QRegularExpression>

namespace kestrano {

QString labelItemType(const QString& typed) {
    const QString t = typed.trimmed();
    for (const QString& type : {QStringLiteral("Dress"), QStringLiteral("Jewellery")}) {
        if (t.compare(type, Qt::CaseInsensitive) == 0) return type;
    }
    return {};
}

bool parseCodeRange(const QString& text, qint64* from, qint64* to) {
    // Up to 9 digits per code, with spaces allowed around the codes and the dash. Example: " 5 -
    // 12 " gives 5 to 12, "7" gives 7 to 7, and "12-5" and "0" fail.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    const qint64 first = m.captured(1).toLongLong();
    const qint64 last = m.captured(2).isEmpty() ? first : m.captured(2).toLongLong();
    // On failure *from and *to are left as they were.
    if (first < 1 || last < first || last > ItemService::kLastCode) return false;
    *from = first;
    *to = last;
    return true;
}

// Each condition is appended only when set, and its value is pushed in the same order as its
// placeholder.
QVector<LabelItem> labelItems(const Database& year, qint64 profileId, const LabelChoice& choice) {
    QString sql = QStringLiteral(
        "SELECT Code, Name, Type, Rent_Amount FROM Master WHERE YourProfileID = ?"
        " AND IsActive <> 0 AND (Type = 'Dress' OR Type = 'Jewellery')");
    QVariantList values{profileId};
    if (!choice.type.isEmpty()) {
        sql += QStringLiteral(" AND Type = ?");
        values << choice.type;
    }
    // 0 leaves that end of the range open, as does 0 for codeTo below.
    if (choice.codeFrom > 0) {
        sql += QStringLiteral(" AND Code >= ?");
        values << choice.codeFrom;
    }
    if (choice.codeTo > 0) {
        sql += QStringLiteral(" AND Code <= ?");
        values << choice.codeTo;
    }
    if (choice.addedSince.isValid()) {
        sql += QStringLiteral(" AND CreatedDate >= ?");
        values << choice.addedSince;
    }
    sql += QStringLiteral(" ORDER BY Code");
    QVector<LabelItem> items;
    year.forEachRow(sql, values, [&](const QVector<QVariant>& r) {
        // Reads the columns in the SELECT's order: Code, Name, Type, Rent_Amount.
        items << LabelItem{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(),
                           r.at(3).toLongLong()};
        return true;
    });
    return items;
}

std::optional<QVector<LabelItem>> loadLabelItems(Context& ctx, const LabelChoice& choice) {
    try {
        return labelItems(ctx.yearDb(), ctx.CurrentProfileID, choice);
    } catch (const DbError& e) {
        // The report is made here, so callers only have to test for an empty optional.
        ctx.ErrorReport(QStringLiteral("Item Labels"), QStringLiteral("Fill_Labels"), e);
        return std::nullopt;
    }
}

}  // namespace kestrano
