#pragma once

namespace kestrano {

struct Context;

// Loads the automatic-backup settings of the current profile into the context
// and fixes the photo folders; stores the defaults when the profile has none.
void Set_General_Settings(Context& ctx);

// Rewrites the profile's settings row from the context. False after a report.
bool Update_General_Settings(Context& ctx);

}  // namespace kestrano
