#pragma once

#include "core/check_result.h"

#include <QString>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;

// One row of the users list.
struct UserListRow {
    qint64 id = 0;
    QString name;
};

// A user as the window shows it. The stored password is never read back.
struct UserDetails {
    qint64 id = 0;
    QString name;
    bool isAdmin = false;
    // The "Admin" user keeps its name and its administrator flag and is never
    // deleted: its name box stays disabled on Edit and Delete stays disabled.
    bool isProtected = false;
};

// What the details area holds when Save is pressed.
struct UserEntry {
    qint64 id = 0;  // the shown user's ID; 0 for a new user
    QString name;
    QString password;  // on Edit both boxes empty keep the current password
    QString retype;
    bool isAdmin = false;  // carried from the shown user; a new user is never one

    bool isNew() const { return id == 0; }
};

// Names of the controls a failed check puts the focus into.
namespace user_fields {
inline const QString Name = QStringLiteral("txtName");
inline const QString Password = QStringLiteral("txtPassword");
inline const QString Retype = QStringLiteral("txtRetype");
}  // namespace user_fields

// The window's questions.
inline const QString kSaveUserQuestion = QStringLiteral("Save User?");
inline const QString kDeleteUserQuestion = QStringLiteral("Delete User?");

// "Admin" in any letter case.
bool isAdminUserName(const QString& name);

// Every user whose name contains the search text (trimmed; any letter case; the
// text is matched literally), ordered by name. Failures are reported ("User",
// "Fill_List") and give nothing.
QVector<UserListRow> listUsers(Context& ctx, const QString& searchName = {});

// The user with this ID; nothing when there is none or after a report ("User",
// "Fill_Fields").
std::optional<UserDetails> loadUser(Context& ctx, qint64 id);

// The checks of Save, in their order. Trims the name and both passwords in the
// entry, and holds the "Admin" user to its name and flag, as the window's boxes
// must show them. The first failure is returned with its focus; the focus is
// empty when the control cannot take it (a locked name box, the hidden Admin box).
CheckResult validateUser(Context& ctx, UserEntry& entry);

// Writes a validated entry: a new user under a fresh ID (stored back into the
// entry), or the changes of the shown user. The password is stored only as a
// salted hash. All or nothing; false after a report ("User", "SaveFields").
bool saveUser(Context& ctx, UserEntry& entry);

// Refusals that come before the delete questions, in their order: the
// logged-in user, the "Admin" user, a user still named by a row of either data
// file (the message says where; empty when the check failed and was reported).
CheckResult checkUserDelete(Context& ctx, qint64 id);

// Deletes the user; true when deleted. A failed delete is reported ("User",
// "Delete") and deletes nothing.
bool deleteUser(Context& ctx, qint64 id);

}  // namespace kestrano
