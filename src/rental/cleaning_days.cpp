/*
 * Reads and stores each profile's cleaning days for the two item types kept in ItemTypeSettings,
 * and finds an item's days from its Master.Type. readCleaningDays is the one reader:
 * itemCleaningDays and loadCleaningDays build on it. The load functions turn a DbError into a
 * report plus a neutral result, 0 or nullopt. writeCleaningDays updates each type's row and
 * inserts one when nothing matched, so a profile without settings gets its rows on the first save.
 */
#include "rental/cleaning_days.h"

#include "core/context.h"
#include "store/database.h"

#include <QDateTime>

#include <algorithm>

namespace kestrano {

namespace {
// Both names are matched against ItemTypeSettings.Type and Master.Type ignoring case, and
// writeCleaningDays stores them with this spelling.
const QString kDress = QStringLiteral("Dress");
const QString kJewellery = QStringLiteral("Jewellery");
}  // namespace

// Any other type, an empty one included, gets 0, so no cleaning day is counted for it.
int CleaningDays::of(const QString& type) const {
    if (type.compare(kDress, Qt::CaseInsensitive) == 0) return dress;
    if (type.compare(kJewellery, Qt::CaseInsensitive) == 0) return jewellery;
    return 0;
}

CleaningDays readCleaningDays(const Database& general, qint64 profile) {
    CleaningDays days;
    const RecordSet rs = general.query(
        QStringLiteral("SELECT Type, CleaningDays FROM ItemTypeSettings WHERE YourProfileID = ?"),
        {profile});
    // Rows of other types are read and ignored, and with two rows of one type the later one read
    // wins. Each value is held to 0..kMax before matching: a stored 45 gives 30, and -3 gives 0.
    for (int r = 0; r < rs.recordCount(); ++r) {
        // A value out of range, written by hand or by another program, is held to it.
        const int value =
            int(std::clamp<qint64>(rs.value(r, 1).toLongLong(), 0, CleaningDays::kMax));
        const QString type = rs.value(r, 0).toString();
        if (type.compare(kDress, Qt::CaseInsensitive) == 0) days.dress = value;
        if (type.compare(kJewellery, Qt::CaseInsensitive) == 0) days.jewellery = value;
    }
    return days;
}

int itemCleaningDays(Context& ctx, qint64 itemId) {
    const QString type =
        ctx.yearDb()
            .scalar(QStringLiteral("SELECT Type FROM Master WHERE ID = ?"), {itemId})
            .toString();
    // Two reads on two databases: the item's type comes from the year data, then the profile's
    // days from the general data.
    return readCleaningDays(ctx.generalDb(), ctx.CurrentProfileID).of(type);
}

int loadItemCleaningDays(Context& ctx, qint64 itemId) {
    try {
        return itemCleaningDays(ctx, itemId);
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basGeneralSettings"), QStringLiteral("Item_Cleaning_Days"),
                        e);
        // A failure reads as no cleaning days, so the caller goes on as if none were set.
        return 0;
    }
}

std::optional<CleaningDays> loadCleaningDays(Context& ctx) {
    try {
        return readCleaningDays(ctx.generalDb(), ctx.CurrentProfileID);
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basGeneralSettings"), QStringLiteral("Fill_Cleaning_Days"),
                        e);
        // nullopt lets the caller tell a failed read apart from a profile whose days are all 0.
        return std::nullopt;
    }
}

void writeCleaningDays(Database& general, qint64 profile, const CleaningDays& days, qint64 user,
                       const QDateTime& when) {
    // Both types are written under one transaction, and commit is reached only after the
    // statements of both have run without throwing.
    Transaction tx(general);
    // ModDate is written as text in year-month-day hours:minutes:seconds form.
    const QString now = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const QString& type : {kDress, kJewellery}) {
        const int value = days.of(type);
        // The UPDATE's count of changed rows decides: 0 means the profile has no row of that type
        // yet, so one is inserted with the same values.
        if (general.exec(
                QStringLiteral("UPDATE ItemTypeSettings SET CleaningDays = ?, ModUserID = ?,"
                               " ModDate = ? WHERE YourProfileID = ? AND Type = ?"),
                {value, user, now, profile, type}) == 0) {
            general.exec(QStringLiteral("INSERT INTO ItemTypeSettings (YourProfileID, Type, "
                                        "CleaningDays, ModUserID, ModDate) VALUES (?, ?, ?, ?, ?)"),
                         {profile, type, value, user, now});
        }
    }
    tx.commit();
}

}  // namespace kestrano
