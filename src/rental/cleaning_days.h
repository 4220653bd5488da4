#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrano {

class Database;
struct Context;

// The days an item needs after it comes back before it can go out again, per
// item type; a type never set needs none, which leaves every rental as it was.
struct CleaningDays {
    static constexpr int kMax = 30;

    int dress = 0;
    int jewellery = 0;

    // The days of an item type by its name in Master.Type; 0 for another type.
    int of(const QString& type) const;
    bool operator==(const CleaningDays&) const = default;
};

// The profile's days as stored in the general data. Throws DbError.
CleaningDays readCleaningDays(const Database& general, qint64 profile);

// The days of the item's type, read now from the item (year data) and the
// settings (general data). Throws DbError.
int itemCleaningDays(Context& ctx, qint64 itemId);

// itemCleaningDays for a window: 0 after a reported failure.
int loadItemCleaningDays(Context& ctx, qint64 itemId);

// The current profile's days; nullopt after a reported failure.
std::optional<CleaningDays> loadCleaningDays(Context& ctx);

// Stores the profile's days, changed by user when, inside the caller's
// transaction when there is one. Throws DbError.
void writeCleaningDays(Database& general, qint64 profile, const CleaningDays& days, qint64 user,
                       const QDateTime& when);

}  // namespace kestrano
