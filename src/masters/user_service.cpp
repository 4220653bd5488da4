/*
 * Backs the user window with plain functions over the "User" table of the general data file:
 * listing and loading rows, checking an entry, writing it, and checking and running a delete. Each
 * function catches DbError and reports it under the "User" module with its step name and the
 * statement. It then returns an empty or false result instead of letting the error escape. The
 * user named "Admin" in any letter case is held apart throughout: validateUser and saveUser both
 * reread its stored name and force its name and administrator flag, and checkUserDelete refuses
 * it. saveUser expects an entry that validateUser has already passed and trimmed.
 */
#include "masters/user_service.h"

#include "core/context.h"
#include "maintenance/shop_setup.h"
#include "store/helpers.h"
#include "store/passwords.h"
#include "store/usage_checks.h"

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("User");
const QString kTable = QStringLiteral("User");

// Reads the saved Name of the row with this ID, so the Admin checks go by what is stored rather
// than by what was typed into the name box.
QString storedName(Context& ctx, qint64 id) {
    return Get_Name_Or_value(ctx, QStringLiteral("Name"), kTable,
                             Where(QStringLiteral("ID = ?"), {id}), true, ctx.GeneralDataFile);
}

}  // namespace

// Only letter case is ignored; surrounding spaces are not trimmed here, so " Admin" does not match
// while "admin" does.
bool isAdminUserName(const QString& name) {
    return name.toUpper() == QStringLiteral("ADMIN");
}

QVector<UserListRow> listUsers(Context& ctx, const QString& searchName) {
    // "WHERE 1=1" lets the optional search clause always be appended with AND.
    QString sql = QStringLiteral("SELECT ID, Name FROM \"User\" WHERE 1=1");
    QVariantList values;
    const QString search = searchName.trimmed();
    // An empty or all-space search adds no clause and lists every user.
    if (!search.isEmpty()) {
        // The pattern from likeContains is read with backslash as its escape character, so a
        // backslash in the pattern makes the next character count literally.
        sql += QStringLiteral(" AND Name LIKE ? ESCAPE '\\'");
        values << likeContains(search);
    }
    sql += QStringLiteral(" ORDER BY Name");
    QVector<UserListRow> rows;
    try {
        ctx.generalDb().forEachRow(sql, values, [&](const QVector<QVariant>& row) {
            rows.push_back(UserListRow{row.at(0).toLongLong(), row.at(1).toString()});
            return true;
        });
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Fill_List"), e, sql);
        // Dropping the rows read before the failure makes a failed read give an empty list, not a
        // partial one.
        rows.clear();
    }
    return rows;
}

std::optional<UserDetails> loadUser(Context& ctx, qint64 id) {
    const QString sql = QStringLiteral("SELECT ID, Name, IsAdmin FROM \"User\" WHERE ID = ?");
    try {
        const RecordSet rs = ctx.generalDb().query(sql, {id});
        // A missing row gives nothing, just like a failure, so the caller cannot tell the two
        // apart.
        if (rs.isEmpty()) return std::nullopt;
        UserDetails user;
        user.id = rs.value(0, 0).toLongLong();
        user.name = rs.value(0, 1).toString();
        // Any nonzero IsAdmin value counts as an administrator.
        user.isAdmin = rs.value(0, 2).toLongLong() != 0;
        // Protection comes from the name, not from the stored IsAdmin flag.
        user.isProtected = isAdminUserName(user.name);
        return user;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Fill_Fields"), e, sql);
        return std::nullopt;
    }
}

CheckResult validateUser(Context& ctx, UserEntry& entry) {
    // The trimmed values stay in the entry, so the caller can show exactly what was checked.
    entry.name = entry.name.trimmed();
    entry.password = entry.password.trimmed();
    entry.retype = entry.retype.trimmed();

    // The Admin user's name box is locked and its flag always set.
    bool nameLocked = false;
    if (entry.isNew()) {
        // A new user can never start as an administrator, whatever the entry carried.
        entry.isAdmin = false;
    } else {
        // Going by the stored name means typing another name over "Admin" cannot lift the lock;
        // the typed name is replaced.
        const QString stored = storedName(ctx, entry.id);
        if (isAdminUserName(stored)) {
            nameLocked = true;
            entry.name = stored;
            entry.isAdmin = true;
        }
    }
    const QString nameFocus = nameLocked ? QString() : user_fields::Name;

    if (entry.name.isEmpty()) {
        return CheckFailure{QStringLiteral("Name should not be empty."), nameFocus};
    }
    // On Edit, both boxes left empty keep the stored password.
    const bool keepsPassword = !entry.isNew() && entry.password.isEmpty() && entry.retype.isEmpty();
    if (entry.password.isEmpty() && !keepsPassword) {
        return CheckFailure{QStringLiteral("Password should not be empty."), user_fields::Password};
    }
    if (entry.password != entry.retype) {
        return CheckFailure{QStringLiteral("Password and Retype Password should be same."),
                            user_fields::Retype};
    }

    Where taken(QStringLiteral("Name = ?"), {entry.name});  // the column ignores letter case
    // On Edit the user's own row is left out, so keeping the same name is not a duplicate.
    if (!entry.isNew()) {
        taken.text += QStringLiteral(" AND ID <> ?");
        taken.values << entry.id;
    }
    if (Get_RecordsCount(ctx, QStringLiteral("Name"), kTable, taken, true, ctx.GeneralDataFile) >
        0) {
        return CheckFailure{QStringLiteral("Name already exists."), nameFocus};
    }

    // Only an administrator meets this check. It counts the other administrator rows; a new entry
    // has ID 0 and a non-admin flag, so all of them count. Clearing the flag of the only
    // administrator gives 0 and is refused.
    if (!entry.isAdmin && ctx.CurrentUserIsAdmin) {
        const qint64 otherAdmins =
            Get_RecordsCount(ctx, QStringLiteral("ID"), kTable,
                             Where(QStringLiteral("IsAdmin = 1 AND ID <> ?"), {entry.id}), true,
                             ctx.GeneralDataFile);
        if (otherAdmins == 0) {
            // The Admin box is hidden, so the focus stays where it is.
            return CheckFailure{QStringLiteral("No one User has Admin rights, So check Admin."),
                                QString()};
        }
    }
    return std::nullopt;
}

bool saveUser(Context& ctx, UserEntry& entry) {
    QString statement;
    // Hashed before the transaction takes the write lock: hashing is slow.
    const QString passwordHash =
        entry.password.isEmpty() ? QString() : hashPassword(entry.password);
    try {
        Database& db = ctx.generalDb();
        Transaction tx(db);
        // tx.commit() is reached only after every statement succeeded; a DbError thrown on the way
        // skips it.
        qint64 id = entry.id;
        if (entry.isNew()) {
            // Here the text only labels the report, since addHashedUser runs its own statement.
            statement = QStringLiteral("INSERT INTO \"User\"");
            id = addHashedUser(db, entry.name, passwordHash, false, ctx.CurrentUserID,
                               ctx.clock.now());
        } else {
            statement = QStringLiteral("SELECT Name FROM \"User\" WHERE ID = ?");
            // Read inside the transaction, so the Admin rule also holds when this runs without
            // validateUser.
            const QString stored = db.scalar(statement, {entry.id}).toString();
            QString name = entry.name;
            bool isAdmin = entry.isAdmin;
            if (isAdminUserName(stored)) {
                name = stored;
                isAdmin = true;
            }
            QVariantList values{name};
            statement = QStringLiteral("UPDATE \"User\" SET Name = ?");
            if (!passwordHash.isEmpty()) {
                statement += QStringLiteral(", Password = ?");
                values << passwordHash;
            }
            statement += QStringLiteral(", IsAdmin = ?, ModUserID = ?, ModDate = ? WHERE ID = ?");
            values << (isAdmin ? 1 : 0) << ctx.CurrentUserID
                   << ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << entry.id;
            // No updated row means the shown user is gone; throwing sends it to the same report as
            // any other failure.
            if (db.exec(statement, values) == 0) {
                throw DbError(DbError::FileNotFound,
                              QStringLiteral("There is no user with ID %1.").arg(entry.id),
                              statement);
            }
            // The entry gets the values actually written, so the window can show them.
            entry.name = name;
            entry.isAdmin = isAdmin;
        }
        tx.commit();
        // The new ID is stored only after the commit, so a failed insert leaves the entry new.
        entry.id = id;
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("SaveFields"), e,
                        e.statement().isEmpty() ? statement : e.statement());
        return false;
    }
}

CheckResult checkUserDelete(Context& ctx, qint64 id) {
    if (id == ctx.CurrentUserID) {
        return CheckFailure{QStringLiteral("You can't delete Logged-In-User."), QString()};
    }
    if (isAdminUserName(storedName(ctx, id))) {
        return CheckFailure{QStringLiteral("The Admin user cannot be deleted."), QString()};
    }
    // The record's ID is passed as text; a user still in use is refused with the message
    // Is_Record_Used gives, without a focus.
    const RecordUse use = Is_Record_Used(ctx, QStringLiteral("User"), QString::number(id));
    if (use.used) return CheckFailure{use.message};
    return std::nullopt;
}

bool deleteUser(Context& ctx, qint64 id) {
    const QString sql = QStringLiteral("DELETE FROM \"User\" WHERE ID = ?");
    try {
        // The count of deleted rows is not checked, so deleting an ID that no longer exists still
        // gives true.
        ctx.generalDb().exec(sql, {id});
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Delete"), e, sql);
        return false;
    }
}

}  // namespace kestrano
