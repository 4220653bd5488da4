#pragma once

#include "core/check_result.h"

namespace kestrano {

struct Context;
struct ShopDetails;

// Loads the automatic-backup settings of the current profile into the context
// and fixes the photo folders; stores the defaults when the profile has none.
void Set_General_Settings(Context& ctx);

// Rewrites the profile's settings row from the context. False after a report.
bool Update_General_Settings(Context& ctx);

// What General Settings saves: the backup settings in the context and the
// shop's details, together or not at all. Refused as saveShopDetails refuses
// (anyone but an administrator, a detail that fails its check); a failed
// write has been reported.
SaveResult Save_General_Settings(Context& ctx, ShopDetails& details);

}  // namespace kestrano
