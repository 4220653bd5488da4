/*
 * Checks, in a fixed order, what the program needs before it can work: the shared shop lock, the
 * database password for local files, then the general data file and the current year's file. The
 * first failure returns at once with a problem text. Read-only files do not stop start-up; they
 * are collected into one warning. The messages put their lines together with carriage returns.
 */
#include "core/start_check.h"
#include "core/data_files.h"

#include "core/context.h"

#include <QDir>

namespace kestrano {

namespace {

// The line break used in every message built here.
const QChar kCr = QLatin1Char('\r');

// Chooses the message by where the data lives and the error's kind. An empty yearLabel marks the
// general data file. On a server, NotFound with a year means the server lacks that year; any other
// server error points to Server.txt and the PostgreSQL password file. For a local file, NotFound
// suggests a restore for a year file, or KESTRANO_HOME and init for the general file; BadPassword
// suggests key --set or a restore; anything else shows its description and suggests check.
QString cannotOpen(const Context& ctx, const QString& path, const DbError& e,
                   const QString& yearLabel) {
    if (ctx.files.onServer()) {
        if (e.kind() == DbError::Kind::NotFound && !yearLabel.isEmpty()) {
            return QStringLiteral("The shop's server holds no data of the financial year ") +
                   yearLabel + QLatin1Char('.') + kCr + e.description();
        }
        return QStringLiteral("Kestrano cannot work on the shop's server:") + kCr +
               e.description() + kCr + kCr +
               QStringLiteral(
                   "The server is named in Server.txt in the shop folder; the password of "
                   "its login is kept in the password file of PostgreSQL (~/.pgpass). Ask "
                   "whoever looks after the server, then start Kestrano again.");
    }
    const QString native = QDir::toNativeSeparators(path);
    if (e.kind() == DbError::Kind::NotFound) {
        if (!yearLabel.isEmpty()) {
            return QStringLiteral("Kestrano cannot find the data file of the financial year ") +
                   yearLabel + QLatin1Char(':') + kCr + native + kCr + kCr +
                   QStringLiteral("Put it back from a backup with:") + kCr +
                   QStringLiteral("    kestrano-admin restore FILE");
        }
        return QStringLiteral("Kestrano cannot find its data file:") + kCr + native + kCr + kCr +
               QStringLiteral(
                   "If the shop is in another folder, start Kestrano with "
                   "KESTRANO_HOME set to that folder. A new shop is made with:") +
               kCr + QStringLiteral("    kestrano-admin init");
    }
    if (e.kind() == DbError::Kind::BadPassword) {
        return QStringLiteral("Kestrano cannot open its data file:") + kCr + native + kCr + kCr +
               QStringLiteral(
                   "The database password set on this computer does not open it, "
                   "or the file is damaged. Set the right password with:") +
               kCr + QStringLiteral("    kestrano-admin key --set") + kCr +
               QStringLiteral("A damaged year data file is put back from a backup with:") + kCr +
               QStringLiteral("    kestrano-admin restore FILE");
    }
    return QStringLiteral("Kestrano cannot open its data file:") + kCr + native + kCr +
           e.description() + kCr + kCr +
           QStringLiteral(
               "Close any other program that uses it and start Kestrano again. "
               "This command tells more:") +
           kCr + QStringLiteral("    kestrano-admin check");
}

// Singular or plural follows the count: one path reads "The data file … is read-only", two or more
// are listed one per line with "are read-only".
QString readOnlyWarning(const QStringList& paths) {
    QStringList native;
    for (const QString& p : paths) native << QDir::toNativeSeparators(p);
    const bool one = paths.size() == 1;
    return (one ? QStringLiteral("The data file") : QStringLiteral("The data files")) + kCr +
           native.join(kCr) + kCr +
           (one ? QStringLiteral("is read-only") : QStringLiteral("are read-only")) +
           QStringLiteral(": Kestrano shows the data, but nothing can be saved.") + kCr + kCr +
           QStringLiteral(
               "Give the user who runs Kestrano write access to the file and to its "
               "folder, then start Kestrano again.");
}

}  // namespace

StartCheck openDataFilesAtStart(Context& ctx) {
    StartCheck check;
    ctx.GeneralDataFile = generalDataFile(ctx.ProgramFolder);
    // Held from here until the program ends: no restore replaces a file under it.
    switch (ctx.shopLock.lockShared()) {
        // Taken also covers a shop this user cannot change, where nothing is held.
        case ShopLock::Result::Taken:
            break;
        // Busy here means another program holds the lock exclusively.
        case ShopLock::Result::Busy:
            check.problem = QStringLiteral("Kestrano cannot start now.") + kCr +
                            ShopLock::sharedRefusal(ctx.ProgramFolder);
            return check;
        case ShopLock::Result::Failed:
            check.problem = QStringLiteral("Kestrano cannot start on the shop in ") +
                            QDir::toNativeSeparators(ctx.ProgramFolder) + QLatin1Char(':') + kCr +
                            ctx.shopLock.errorString() + kCr + kCr +
                            QStringLiteral(
                                "Every user who works on the shop needs read and write access "
                                "to that file.");
            return check;
    }
    // Only local data files need the password set on this computer; a server shop is not checked
    // for it here.
    if (ctx.DatabasePassword.isEmpty() && !ctx.files.onServer()) {
        check.problem = QStringLiteral(
                            "Kestrano cannot open its data files: no database password "
                            "is set on this computer for the shop in ") +
                        QDir::toNativeSeparators(ctx.ProgramFolder) +
                        QStringLiteral(". Set it with:") + kCr +
                        QStringLiteral("    kestrano-admin key --set");
        return check;
    }
    QStringList readOnly;
    // Opening may throw DbError; it becomes the operator's message, with no year label because
    // this is the general file.
    try {
        if (ctx.generalDb().isReadOnly()) readOnly << ctx.GeneralDataFile;
    } catch (const DbError& e) {
        check.problem = cannotOpen(ctx, ctx.GeneralDataFile, e, {});
        return check;
    }
    // Without a financial year the program goes on; the year's file is not known.
    if (Set_Basic_Values(ctx) && !ctx.YearDataFile.isEmpty()) {
        // The year's label goes with the error, so the message names the financial year whose file
        // failed.
        try {
            if (ctx.yearDb().isReadOnly()) readOnly << ctx.YearDataFile;
        } catch (const DbError& e) {
            check.problem = cannotOpen(ctx, ctx.YearDataFile, e, ctx.YearLabel);
            return check;
        }
    }
    if (!readOnly.isEmpty()) check.warning = readOnlyWarning(readOnly);
    return check;
}

}  // namespace kestrano
