/*
 * Decides a log-in against the general data file's users and supplies the two checks the log-in
 * window uses to enable its button and pre-fill a name. checkLogin clears the user part of the
 * context first, so every outcome but LoggedIn leaves no user set.
 */
#include "core/login.h"

#include "core/context.h"
#include "store/helpers.h"
#include "store/passwords.h"

namespace kestrano {

LoginOutcome checkLogin(Context& ctx, const QString& typedName, const QString& typedPassword) {
    ctx.CurrentUserName.clear();
    ctx.CurrentUserID = 0;
    ctx.CurrentUserIsAdmin = false;
    try {
        // Compared here rather than in SQL so that letter case is ignored beyond ASCII too.
        const RecordSet users =
            ctx.generalDb().query(QStringLiteral("SELECT ID, Name, Password, IsAdmin FROM \"User\" "
                                                 "ORDER BY ID"));
        const QString wanted = typedName.toUpper();
        // The first name match in ID order decides. A wrong password for it refuses at once, so a
        // later row with the same name is never tried.
        for (int r = 0; r < users.recordCount(); ++r) {
            if (users.value(r, 1).toString().toUpper() != wanted) continue;
            const QString stored = FieldValueOrDefault(users.field(r, 2)).toString();
            if (!verifyPassword(stored, typedPassword)) return LoginOutcome::Refused;
            ctx.CurrentUserID = users.value(r, 0).toLongLong();
            // The upper-cased typed name is kept, not the spelling stored in the row.
            ctx.CurrentUserName = wanted;
            // Any nonzero IsAdmin value makes the user an administrator.
            ctx.CurrentUserIsAdmin = FieldValueOrDefault(users.field(r, 3)).toLongLong() != 0;
            return LoginOutcome::LoggedIn;
        }
        return LoginOutcome::Refused;
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("Login"), QStringLiteral("cmdLogin_Click"), e);
        return LoginOutcome::Failed;
    }
}

bool canPressLogin(const QString& name, const QString& password) {
    // The name needs something besides spaces; a password of spaces alone is accepted.
    return !name.trimmed().isEmpty() && !password.isEmpty();
}

QString loginPrefillName(const QString& computerName, const QStringList& machines,
                         const QString& userName) {
    for (const QString& machine : machines) {
        // Machine names match without regard to case; an empty list never pre-fills.
        if (machine.toUpper() == computerName.toUpper()) return userName;
    }
    return {};
}

}  // namespace kestrano
