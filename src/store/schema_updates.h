#pragma once

#include <QString>

namespace kestrano {

struct Context;

// Brings the year data file up to the current columns: repairs empty dress
// states, adds each missing column and fills it, and adds the table of the
// numbers given (IdSequence) when it lacks it. All steps run in one
// transaction; before a column is added the file is copied into Backup/.
// False (after a report) when a step failed, in which case nothing changed;
// false without a report for a read-only file, which is left as it is.
bool Update_Database_Changes(Context& ctx);

// The copy made before the columns change: Backup/<file>_BeforeUpdate_<when>.KBK.
QString copyAsideBeforeUpdate(Context& ctx, const QString& dataFile);

}  // namespace kestrano
