#pragma once

#include <QString>

namespace kestrano {

struct Context;

// How the key is compared: as a number (4, Long) or as text.
enum class KeyType { Long = 4, Text = 10 };

// What the check before a delete found. `used` means the record must stay.
struct RecordUse {
    bool used = false;
    QString usedIn;   // display name of the table that refers to the record
    QString message;  // subject + " is used in " + table + "."; empty when there is nothing to tell
};

// Walks both data files for rows that refer to the record. The subject is the
// deleting window's mode or caption; a subject without a known reference is
// answered as used, without a message. A failure is reported and the record
// then counts as used. The table to skip applies to the year data file.
RecordUse Is_Record_Used(Context& ctx, const QString& subject, const QString& key,
                         const QString& skipTable = {}, KeyType keyType = KeyType::Long);

// Whether a row of any table of the year data file, then of the general data
// file, holds the key in the column. Rows of the year file count within the
// current profile. True with the table's name on a use, and true after a
// reported failure.
bool Is_TableID_Used(Context& ctx, const QString& column, const QString& key, QString* tableName,
                     const QString& skipTable = {}, KeyType keyType = KeyType::Long);

// Whether any row of either data file names the user in UserID, CreatedUserID
// or ModUserID, of any profile; the user's own row does not count. True after
// a reported failure.
bool Is_UserID_Used(Context& ctx, qint64 userId, QString* tableName);

QString TableDisplayName(const QString& tableName);

}  // namespace kestrano
