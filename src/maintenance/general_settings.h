#pragma once

#include "core/check_result.h"

namespace kestrano {

struct Context;
struct ShopDetails;
struct CleaningDays;

namespace general_fields {
inline const QString DressCleaning = QStringLiteral("txtDressCleaningDays");
inline const QString JewelleryCleaning = QStringLiteral("txtJewelleryCleaningDays");
}  // namespace general_fields

// Loads the automatic-backup settings of the current profile into the context
// and fixes the photo folders; stores the defaults when the profile has none.
void Set_General_Settings(Context& ctx);

// Rewrites the profile's settings row from the context. False after a report.
bool Update_General_Settings(Context& ctx);

// What General Settings saves: the backup settings in the context, the
// shop's details and the cleaning days, together or not at all. Refused as
// saveShopDetails refuses (anyone but an administrator, a detail that fails
// its check) and for cleaning days out of 0 to CleaningDays::kMax; a failed
// write has been reported.
SaveResult Save_General_Settings(Context& ctx, ShopDetails& details, const CleaningDays& cleaning);

}  // namespace kestrano
