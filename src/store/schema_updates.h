#pragma once

#include <QString>

namespace kestrano {

struct Context;
class Database;

// Brings the data files up to the current tables and columns. The general
// data file first: the tables it lacks are added (updateGeneralDataFile).
// Then the year data file: repairs empty dress states, adds each missing
// column and fills it, adds the table of the numbers given (IdSequence)
// when it lacks it, and the indexes of the mobile numbers' keys. Each file's
// steps run in one transaction; before a year column is added the file is
// copied into Backup/. False (after a report) when a step failed, in which
// case nothing of that file changed; false without a report for a read-only
// file, which is left as it is.
bool Update_Database_Changes(Context& ctx);

// The year steps above, on one year data file (the current year's or an
// earlier one's). Does nothing to a read-only file. Throws DbError, with
// nothing of the file changed.
void updateYearDataFile(Context& ctx, const QString& dataFile);

// Adds the tables and then the columns that a general data file from an
// earlier version lacks, in their order, in one transaction; does nothing to
// a file that has them all. Throws DbError, with nothing changed.
void updateGeneralDataFile(Database& general);

// Whether a general data file that lacks the table ("ShopDetails") or the
// column ("ShopDetails.UpiID") gets it at the start (updateGeneralDataFile),
// so that its absence is no fault of the file.
bool isAddedToGeneralFile(const QString& tableOrColumn);

// The copy made before the columns change: Backup/<file>_BeforeUpdate_<when>.KBK.
QString copyAsideBeforeUpdate(Context& ctx, const QString& dataFile);

}  // namespace kestrano
