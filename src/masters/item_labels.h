#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;
class Database;

// One item's label: its code as a barcode, with the code, name and rent.
struct LabelItem {
    qint64 code = 0;
    QString name;
    QString type;
    qint64 rent = 0;

    bool operator==(const LabelItem&) const = default;
};

// Which items get labels. Every condition given must hold: the type, the
// range of codes (one code: from = to), the day the item was added from.
// Items no longer active get none.
struct LabelChoice {
    QString type;         // "Dress" or "Jewellery"; empty for both
    qint64 codeFrom = 0;  // 0: from the first code
    qint64 codeTo = 0;    // 0: to the last code
    QDate addedSince;     // invalid: whenever added

    bool operator==(const LabelChoice&) const = default;
};

// "Dress", "Jewellery" in any letter case; empty when it is neither.
QString labelItemType(const QString& typed);
// Reads "FROM-TO" or a single code; false when it is neither, or the range
// runs backwards or outside the codes items may have.
bool parseCodeRange(const QString& text, qint64* from, qint64* to);

// The chosen items of the profile, by code. Throws DbError.
QVector<LabelItem> labelItems(const Database& year, qint64 profileId, const LabelChoice& choice);

// The same for the window and kestrano-admin: nothing (after a report) when
// the read failed.
std::optional<QVector<LabelItem>> loadLabelItems(Context& ctx, const LabelChoice& choice);

}  // namespace kestrano
