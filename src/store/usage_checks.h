#pragma once

#include <QString>

namespace kestrano {

struct Context;

// How the key is compared: as a number (4, Long) or as text.
enum class KeyType { Long = 4, Text = 10 };

// What the check before a delete found. `used` means the record must stay.
struct RecordUse {
    bool used = false;
    // What refers to the record, in the operator's words: "Order No. 34",
    // "Order No. 34, 35, 36 and more", "Dress Code 12", "User Meena", "Alert
    // Settings". Empty when the rows that refer to it have no such name.
    QString usedIn;
    // "Jewellery Code 12 is used in Order No. 34."; "<record> is still in use."
    // when usedIn is empty; empty when there is nothing to tell. Never a table's
    // name.
    QString message;
};

// Walks both data files for rows that refer to the record; the first table
// holding any names them. The subject is the deleting window's mode or
// caption; the message names an item by its code and a user by name. A
// subject without a known reference is answered as used, without a message. A
// failure is reported and the record then counts as used. The table to skip
// applies to the year data file.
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
