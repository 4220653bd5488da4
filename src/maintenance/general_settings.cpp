/*
 * Keeps the profile's backup settings and the General Settings save in the general data file.
 * Set_General_Settings loads the GeneralSettings row into the context, Update_General_Settings
 * rewrites that row from the context, and Save_General_Settings writes shop details, cleaning days
 * and that row within one transaction. Database errors are reported through ctx.ErrorReport and
 * not thrown to the caller.
 */
#include "maintenance/general_settings.h"

#include "core/context.h"
#include "maintenance/shop_details.h"
#include "rental/cleaning_days.h"
#include "store/helpers.h"

namespace kestrano {

namespace {
const QString kModule = QStringLiteral("basGeneralSettings");
const QString kDefaultBackupType = QStringLiteral("Date");
}  // namespace

void Set_General_Settings(Context& ctx) {
    // Without a general data file there is nothing to read, and the context keeps whatever it
    // already held.
    if (ctx.GeneralDataFile.isEmpty()) return;
    // The defaults are set before the query, so they stand when the row is missing or the query
    // fails.
    ctx.IsAutoBackup = true;
    ctx.BackupType = kDefaultBackupType;
    ctx.PhotosFolder = ctx.folder(QStringLiteral("Photos"));
    ctx.IDsFolder = ctx.folder(QStringLiteral("IDs"));
    try {
        const RecordSet rs = ctx.generalDb().query(
            QStringLiteral("SELECT * FROM GeneralSettings WHERE YourProfileID = ?"),
            {ctx.CurrentProfileID});
        // A profile without a row gets the defaults just set written back as its row.
        if (rs.isEmpty()) {
            Update_General_Settings(ctx);
            return;
        }
        ctx.IsAutoBackup =
            FieldValueOrDefault(rs.field(0, QStringLiteral("IsAutoBackup"))).toLongLong() != 0;
        const QString type =
            FieldValueOrDefault(rs.field(0, QStringLiteral("BackupType"))).toString();
        // An empty stored type falls back to Date, so BackupType is never left empty here.
        ctx.BackupType = type.isEmpty() ? kDefaultBackupType : type;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Set_General_Settings"), e);
    }
}

bool Update_General_Settings(Context& ctx) {
    try {
        Database& db = ctx.generalDb();
        Transaction tx(db);
        // Deleting and then inserting keeps a single row per profile.
        db.exec(QStringLiteral("DELETE FROM GeneralSettings WHERE YourProfileID = ?"),
                {ctx.CurrentProfileID});
        db.exec(QStringLiteral("INSERT INTO GeneralSettings (YourProfileID, IsAutoBackup, "
                               "BackupType) VALUES (?, ?, ?)"),
                {ctx.CurrentProfileID, ctx.IsAutoBackup ? 1 : 0,
                 ctx.BackupType.isEmpty() ? kDefaultBackupType : ctx.BackupType});
        tx.commit();
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Update_General_Settings"), e);
        return false;
    }
}

SaveResult Save_General_Settings(Context& ctx, ShopDetails& details, const CleaningDays& cleaning) {
    try {
        Transaction tx(ctx.generalDb());
        const SaveResult shop = saveShopDetails(ctx, details);
        if (!shop) return shop;
        for (const auto& [days, field] :
             {std::pair{cleaning.dress, general_fields::DressCleaning},
              std::pair{cleaning.jewellery, general_fields::JewelleryCleaning}}) {
            // A refusal returns before the commit, so the shop details saved above are left
            // uncommitted; the refusal names the box the window should focus.
            if (days < 0 || days > CleaningDays::kMax) {
                return SaveResult::refused(CheckFailure{
                    QStringLiteral("Cleaning Days should be 0 to %1.").arg(CleaningDays::kMax),
                    field});
            }
        }
        writeCleaningDays(ctx.generalDb(), ctx.CurrentProfileID, cleaning, ctx.CurrentUserID,
                          ctx.clock.now());
        // Update_General_Settings has already reported its own failure, so only failed() is
        // returned here.
        if (!Update_General_Settings(ctx)) return SaveResult::failed();
        tx.commit();
        return SaveResult::saved();
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Save_General_Settings"), e);
        return SaveResult::failed();
    }
}

}  // namespace kestrano
