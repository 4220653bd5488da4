#pragma once

#include <QString>

namespace kestrano {

struct Context;

enum class LoginOutcome { LoggedIn, Refused, Failed };

// Checks a typed user name and password against the users of the general data
// file: the name compared without regard to case (not trimmed), the password
// against its stored hash. On success fills the user part of the context.
// An unknown name and a wrong password are both Refused, so the operator is not
// told which was wrong; Failed means the lookup itself failed (reported).
LoginOutcome checkLogin(Context& ctx, const QString& typedName, const QString& typedPassword);

// Whether the Login button may be pressed for these texts.
bool canPressLogin(const QString& name, const QString& password);

// The user name to pre-fill on this computer, or empty.
QString loginPrefillName(const QString& computerName, const QStringList& machines,
                         const QString& userName);

}  // namespace kestrano
