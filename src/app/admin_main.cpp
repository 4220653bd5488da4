// kestrano-admin: creates and looks after a shop's data files, which the
// program itself never creates, and writes the reports' tables.
#include "app/report_cli.h"
#include "core/context.h"
#include "core/data_files.h"
#include "core/login.h"
#include "core/settings.h"
#include "core/shop_lock.h"
#include "core/version.h"
#include "core/years.h"
#include "maintenance/backup.h"
#include "maintenance/demo_shop.h"
#include "maintenance/general_settings.h"
#include "maintenance/migrate.h"
#include "maintenance/new_year.h"
#include "maintenance/server_backup.h"
#include "maintenance/shop_details.h"
#include "maintenance/shop_generator.h"
#include "maintenance/shop_key.h"
#include "maintenance/shop_logo.h"
#include "maintenance/shop_setup.h"
#include "masters/item_import.h"
#include "masters/item_labels.h"
#include "masters/item_service.h"
#include "reach/reminders.h"
#include "rental/bill.h"
#include "rental/bill_print.h"
#include "reports/label_print.h"
#include "reports/report_export.h"
#include "reports/report_print.h"
#include "store/database.h"
#include "store/passwords.h"
#include "store/schema_updates.h"
#include "store/server_address.h"
#include "store/server_schemas.h"

#include <CLI/CLI.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <termios.h>
#include <unistd.h>

using namespace kestrano;

namespace {

// The process's exit codes, returned by every run function and by main. Several numbers are also
// printed in the subcommands' footers: 7, 8, 9 and 5 for restore, 12 and 13 for report and
// reminders, 14 for shop, 15 for bill, 16 to 19 for import, 20 for new-year and 21 for labels. A
// value changed here must be changed in those texts as well. No enumerator has the value 2.
enum ExitCode {
    Ok = 0,
    // Only runCheck returns this, when checkShop reports the shop as not ok. A shop whose files
    // cannot even be opened or locked ends with DataError or ProgramRunning instead.
    CheckFailed = 1,
    ShopExists = 3,
    UnknownUser = 4,
    DataError = 5,
    BadInput = 6,
    TargetExists = 7,
    NotABackup = 8,
    ProgramRunning = 9,
    SettingsError = 10,
    GenerateRefused = 11,
    BadRequest = 12,
    WriteFailed = 13,
    DetailsRefused = 14,
    NoSuchOrder = 15,
    // import items
    ImportRowsRefused = 16,
    ImportFileRefused = 17,
    ImportRowsLeftOut = 18,
    ImportPhotosNotCopied = 19,
    NewYearRefused = 20,
    NoLabels = 21
};

// Every value CLI11 parsed arrives as std::string; QString::fromStdString reads it as UTF-8, so
// non-ASCII names and passwords keep their characters.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The program's messages break their lines as its message boxes do (\r); a
// terminal is given plain line ends.
std::string terminalText(QString text) {
    // "\r\n" is replaced before a lone '\r', because the other order would turn "\r\n" into "\n\n"
    // and double every break. For example, "A\r\nB\rC" becomes "A\nB\nC".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .toStdString();
}
// Results go to standard output and are flushed line by line by std::endl. They therefore keep
// their order with the progress lines that runMigrate and runGenerate write to std::cout.
void say(const QString& text) {
    std::cout << terminalText(text) << std::endl;
}
// Every refusal and failure goes to standard error with the program's name in front. Standard
// output stays free for the CSV that runReport and runReminders write there, so a redirected
// report never holds a message.
void complain(const QString& text) {
    std::cerr << "kestrano-admin: " << terminalText(text) << std::endl;
}

// The ErrorReporter given to each Context a command builds. Failures the context reports itself
// reach the terminal through complain, in the same form as the commands' own messages.
class StderrReporter : public ErrorReporter {
  public:
    void showError(const QString& text) override { complain(text); }
};

// Reads a line without echo from a terminal, or plainly from a pipe.
bool readSecret(const QString& prompt, QString* out) {
    // Echo is turned off, and the prompt shown, only when standard input is a terminal. From a
    // pipe no prompt appears and the terminal settings are never touched, so a script feeding
    // passwords line by line sees nothing on standard error.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        // The prompt goes to standard error and is flushed at once, so it shows before getline
        // blocks even when standard output is redirected.
        std::cerr << prompt.toStdString() << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only the ECHO bit is cleared; canonical line input stays on, so getline still receives
        // the whole line after Enter and the user can correct typing with backspace.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (tty) {
        // The saved settings are restored before the result of getline is looked at. Even when
        // input ends with no line read, the terminal is left echoing. The endl stands in for the
        // Enter key, whose newline was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << std::endl;
    }
    if (!got) return false;
    // One trailing carriage return, left by a file with Windows line ends, is dropped. Otherwise
    // "secret\r" would become the password. Spaces and any other characters are kept exactly as
    // typed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *out = qs(line);
    return true;
}

// A new password, always given twice: typed again on a terminal, the next
// line from a pipe. A typo in a password nobody can see would lock the shop out.
// Never empty.
bool askNewPassword(const QString& whose, QString* out) {
    // The first entry is read and checked before the repeat is asked for. An empty first line, or
    // input that ends, returns false without reading a second line.
    QString first;
    if (!readSecret(QStringLiteral("Password for %1: ").arg(whose), &first)) {
        complain(QStringLiteral("no password given for %1.").arg(whose));
        return false;
    }
    if (first.isEmpty()) {
        complain(QStringLiteral("the password for %1 must not be empty.").arg(whose));
        return false;
    }
    QString second;
    if (!readSecret(QStringLiteral("Repeat the password for %1: ").arg(whose), &second)) {
        complain(QStringLiteral("the password for %1 was not repeated (from a pipe, give each new "
                                "password on two lines).")
                     .arg(whose));
        return false;
    }
    // Only an exact match is accepted. "abc" and "abc " differ, since readSecret trims nothing but
    // a final carriage return.
    if (second != first) {
        complain(QStringLiteral("the two passwords for %1 differ.").arg(whose));
        return false;
    }
    *out = first;
    return true;
}

// An empty --folder leaves the choice to resolveShopFolder. A given folder is made absolute
// against the working directory, so every message, lock and settings entry after this names a full
// path and not one relative to where the command was typed.
QString shopFolderOr(const std::string& given) {
    return given.empty() ? resolveShopFolder() : QDir(qs(given)).absolutePath();
}

// Ok once the shop lock is held as asked; otherwise the exit code, after
// saying why. Every command that opens a shop's data files holds it shared for
// as long as it works on them; restore and generate hold it exclusively.
int takeShopLock(ShopLock& lock, ShopLock::Mode mode, const QString& folder) {
    // Returns Ok, which is 0, when the lock is taken. That lets callers write "if (const int
    // refused = takeShopLock(...)) return refused;", where any non-zero value is an exit code
    // whose message has already been printed.
    const bool exclusive = mode == ShopLock::Mode::Exclusive;
    switch (exclusive ? lock.lockExclusive() : lock.lockShared()) {
        case ShopLock::Result::Taken:
            return Ok;
        case ShopLock::Result::Busy:
            // The refusal text depends on the mode asked for, because ShopLock words the two cases
            // differently; both end with ProgramRunning (9).
            complain(exclusive ? ShopLock::exclusiveRefusal(folder)
                               : ShopLock::sharedRefusal(folder));
            return ProgramRunning;
        case ShopLock::Result::Failed:
            // A failure to take the lock at all, as opposed to finding it held, falls out of the
            // switch to the shared tail. There the lock's own error text is printed and DataError
            // is returned, since no other program is known to be running.
            break;
    }
    complain(lock.errorString());
    return DataError;
}

// The day the commands work on: the system's, unless KESTRANO_TODAY
// (yyyy-MM-dd) sets it, so that tests and demos can run on a day of their
// choosing. Read once: a wrong value is said once.
const Clock& adminClock() {
    // A function-local static, which the language initialises exactly once per process. runReport
    // calls adminClock for the request and again through openCurrentYear, yet a bad KESTRANO_TODAY
    // is reported only the first time and both calls see the same day.
    static const Clock clock = [] {
        Clock c;
        const QString given = qEnvironmentVariable("KESTRANO_TODAY");
        if (given.isEmpty()) return c;
        // Only what Qt's ISO date parsing accepts sets the day; a value such as 03/02/2024 leaves
        // the clock on the system's date after the warning below.
        const QDate day = QDate::fromString(given, Qt::ISODate);
        if (day.isValid()) {
            c.set(day);
        } else {
            complain(
                QStringLiteral("KESTRANO_TODAY is not a date (yyyy-MM-dd); the system's "
                               "date is taken."));
        }
        return c;
    }();
    return clock;
}

// The database password of a shop's existing files; empty (after a message)
// when none is set for it.
// A shop kept on a server: its folder names the server; it has no data
// files and no database password.
bool onServer(const QString& folder) {
    // A shop counts as kept on a server exactly when readShopServer finds a non-empty server name
    // for the folder; nothing else in the folder is looked at.
    return !readShopServer(folder).isEmpty();
}

// For a server shop this returns "-", which is no password at all. It is only a non-empty value,
// so callers that treat an empty result as failure carry on and build their Context.
QString databasePasswordOrComplain(const QString& folder) {
    // Nothing to unlock on a server: its own login (libpq's password file) lets us in.
    if (onServer(folder)) return QStringLiteral("-");
    // Only the password is taken from what databasePasswordFor finds. When it is empty the message
    // names both places a password can be given, and callers return DataError without a message of
    // their own.
    const QString password = databasePasswordFor(folder).password;
    if (password.isEmpty()) {
        complain(QStringLiteral("no database password is set for the shop in %1 "
                                "(KESTRANO_DB_PASSWORD or %2); \"kestrano-admin key --set\" "
                                "keeps it on this computer.")
                     .arg(folder, PrivateSettings().fileName()));
    }
    return password;
}

// What a command works on: the shop's context, whose failures are reported
// on standard error.
struct ShopCommand {
    // The reporter is declared before ctx, so it is built first and, in reverse order, destroyed
    // after it. The Context made in openCurrentYear keeps a pointer to this reporter, which
    // therefore outlives every use the context can make of it.
    StderrReporter reporter;
    std::unique_ptr<Context> ctx;
};

// The shop's current year for a command: the context made with the shop's
// database password, the lock taken, the year read and, with openYearFile,
// its data file opened. Ok, or the exit code after saying why.
int openCurrentYear(ShopCommand& shop, const std::string& folderArg, ShopLock::Mode mode,
                    bool openYearFile) {
    // The steps run in a fixed order: password, context, clock, lock, year, file. Each failure
    // returns at once with its exit code, and whatever was already made is released when the
    // caller's ShopCommand goes out of scope.
    const QString folder = shopFolderOr(folderArg);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    shop.ctx = std::make_unique<Context>(folder, password, &shop.reporter);
    Context& ctx = *shop.ctx;
    // The clock is set before Set_Basic_Values and any command reads a day, so KESTRANO_TODAY
    // decides which day every later step works on.
    ctx.clock = adminClock();
    // The lock is taken before the general data file is read for the year. Nothing is read from
    // the shop while a command that holds it exclusively, restore or generate, may be working on
    // it.
    if (const int refused = takeShopLock(ctx.shopLock, mode, folder)) return refused;
    if (!Set_Basic_Values(ctx)) {
        complain(QStringLiteral("no financial year found in %1.").arg(ctx.GeneralDataFile));
        return DataError;
    }
    // Backup, migrate and generate pass false and open what they need themselves. Report,
    // reminders, bill, labels, new-year and import pass true.
    if (!openYearFile) return Ok;
    try {
        // Called only to open the year's file now. A file that cannot be opened is reported with
        // its path and exit 5 before the command starts any work.
        ctx.yearDb();
    } catch (const DbError& e) {
        complain(QStringLiteral("%1: %2").arg(ctx.YearDataFile, e.description()));
        return DataError;
    }
    return Ok;
}

// The consequence text follows a semicolon after the settings file's name, so each caller says in
// its own words what was not kept.
void complainSettingsNotWritten(const PrivateSettings& settings, const QString& consequence) {
    complain(
        QStringLiteral(
            "the settings file %1 could not be written (or made readable by its owner only); %2")
            .arg(settings.fileName(), consequence));
}

// The demo shop's catalogue, second user and details, on a new shop.
void fillDemoShop(const QString& folder, Database& general, Database& yearDb,
                  const QString& staffPassword) {
    // The Staff user gets the password read by askNewPassword in runInit or runInitOnServer. The
    // shop's details come next, then the catalogue with photos stored under the shop's Photos
    // folder, the main background picture and the sample pictures, with the counts reported.
    addUser(general, QStringLiteral("Staff"), staffPassword, false, 1);
    writeShopDetails(general, 1, demoShopDetails(), 1);
    const int items = fillDemoCatalogue(yearDb, QDir(folder).filePath(QStringLiteral("Photos")));
    writeDemoBackground(QDir(folder).filePath(QStringLiteral("Misc/MainPic.jpg")));
    say(QStringLiteral("Sample catalogue: %1 items with pictures.").arg(items));
    const int samples = writeDemoSamples(QDir(folder).filePath(QStringLiteral("samples")));
    say(QStringLiteral("Sample pictures for Browse: %1 in samples/.").arg(samples));
}

// A shop whose data is kept in a database on a server: the folder holds the
// photos, the bill layout and the server's name; the password of the server's
// login, when the connection string holds one, goes to libpq's password file.
int runInitOnServer(const QString& folder, const QString& serverText, int year, bool demo) {
    // The server text is split and checked before any password is read, so a mistyped connection
    // string fails with BadInput before the user types anything.
    const ServerAddress address = splitServerAddress(serverText);
    if (!address.ok) {
        complain(QStringLiteral("the server cannot be read: %1").arg(address.error));
        return BadInput;
    }
    ShopSetup setup;
    setup.folder = folder;
    setup.shopId = newShopId();
    setup.server = address.connection;
    // With no --year the financial year is that of the shop's today from adminClock, so
    // KESTRANO_TODAY also decides the opening year of a new shop.
    setup.openingYear = year > 0 ? year : financialYearOf(adminClock().today());
    // All passwords are read before anything is kept or created, as in runInit. A typo, or input
    // that ends, returns BadInput and leaves neither a kept server password nor a shop behind.
    if (!askNewPassword(QStringLiteral("Admin"), &setup.adminPassword)) return BadInput;
    QString staffPassword;
    if (demo && !askNewPassword(QStringLiteral("Staff"), &staffPassword)) return BadInput;
    // The server password is kept only when the connection string carries one. If it cannot be
    // kept, SettingsError is returned before createShop, so no shop exists that its folder could
    // not reach.
    if (!address.password.isEmpty()) {
        QString error;
        if (!keepServerPassword(address.connection, address.password, &error)) {
            complain(error + QStringLiteral("; no shop was created."));
            return SettingsError;
        }
    }
    QString where;
    try {
        createShop(setup);
        // Opened again after createShop to learn the name of the database it lives in, printed
        // below as where the shop is kept. The empty password matches a server shop, which needs
        // none.
        auto general = openShopData(folder, generalDataFile(folder), {});
        where = general->path();
        if (demo) {
            auto yearDb = openShopData(folder, yearDataFile(folder, setup.openingYear), {});
            fillDemoShop(folder, *general, *yearDb, staffPassword);
        }
    } catch (const DbError& e) {
        complain(e.description());
        // Only a DbError of kind Exists maps to ShopExists (3); every other database failure is
        // DataError (5).
        return e.kind() == DbError::Kind::Exists ? ShopExists : DataError;
    }
    // The folder is remembered only after the shop was made, so a failed init leaves the default
    // folder that later commands find as it was.
    rememberShopFolder(folder);
    say(QStringLiteral("Shop created in %1").arg(folder));
    say(QStringLiteral("Kept on the server: %1").arg(where));
    // The label is the opening year, then the next year's last two digits padded to two places.
    // For 2024 that gives "2024-25"; for 2099, (2100 % 100) is 0, padded to "00", giving
    // "2099-00".
    say(QStringLiteral("Financial year %1-%2")
            .arg(setup.openingYear)
            .arg((setup.openingYear + 1) % 100, 2, 10, QLatin1Char('0')));
    say(demo ? QStringLiteral("Users: Admin (administrator), Staff")
             : QStringLiteral("User: Admin (administrator)"));
    if (!address.password.isEmpty()) {
        say(
            QStringLiteral("The server's password is kept in libpq's password file, readable by "
                           "you only; the shop folder names the server without it."));
    }
    return Ok;
}

int runInit(const std::string& folderArg, int year, bool demo, bool askDbPassword,
            const std::string& serverArg) {
    const QString folder = shopFolderOr(folderArg);
    // A shop already exists when either its general data file or its server file is there. Init
    // never writes over a shop of data files or a shop kept on a server.
    if (QFileInfo::exists(generalDataFile(folder)) || QFileInfo::exists(shopServerFile(folder))) {
        complain(QStringLiteral("a shop already exists in %1.").arg(folder));
        return ShopExists;
    }
    // A server shop takes the other path entirely: the database-password choice below does not
    // apply to it.
    if (!serverArg.empty()) return runInitOnServer(folder, qs(serverArg), year, demo);
    // A new shop gets a password of its own: one kept for another shop is
    // never reused, so no shop's password can unlock another.
    PrivateSettings privateSettings;
    // Read once. It both supplies the password when nothing else does and, at the end, is compared
    // with the password that was kept.
    const QString fromEnv = databasePasswordFromEnvironment();
    QString dbPassword;
    bool storePassword = true;
    // Three sources, in this order. With --ask-db-password the password is typed and kept.
    // Otherwise a password from the environment is used but not kept, since it comes from the
    // environment again each time. Failing both, randomPassword generates one, which is kept.
    if (askDbPassword) {
        if (!askNewPassword(QStringLiteral("the data files"), &dbPassword)) return BadInput;
    } else if (!fromEnv.isEmpty()) {
        dbPassword = fromEnv;
        storePassword = false;
    } else {
        dbPassword = randomPassword(16);
    }

    ShopSetup setup;
    setup.folder = folder;
    // A fresh identifier for each shop. setDatabasePassword stores the password under it, so two
    // shops never share an entry.
    setup.shopId = newShopId();
    setup.openingYear = year > 0 ? year : financialYearOf(adminClock().today());
    setup.databasePassword = dbPassword;
    // The read order matches the footer of init: database password with --ask-db-password, then
    // Admin, then Staff with --demo. A script piping the lines must follow it.
    if (!askNewPassword(QStringLiteral("Admin"), &setup.adminPassword)) return BadInput;
    QString staffPassword;
    if (demo && !askNewPassword(QStringLiteral("Staff"), &staffPassword)) return BadInput;

    // Stored first: files that exist must always be readable, and files keyed
    // with a password kept nowhere could never be opened again.
    if (storePassword && !privateSettings.setDatabasePassword(setup.shopId, dbPassword, folder)) {
        complainSettingsNotWritten(
            privateSettings,
            QStringLiteral("the database password could not be kept, so no shop was created."));
        return SettingsError;
    }
    try {
        createShop(setup);
        // Only a demo shop is opened again here, with the same password the files were just
        // created with, to add the second user and sample data.
        if (demo) {
            auto general = Database::open(generalDataFile(folder), dbPassword);
            auto yearDb = Database::open(yearDataFile(folder, setup.openingYear), dbPassword);
            fillDemoShop(folder, *general, *yearDb, staffPassword);
        }
    } catch (const DbError& e) {
        // No shop has this identifier now; a failed clean-up leaves only an unused entry.
        if (storePassword) privateSettings.removeDatabasePassword(setup.shopId);
        complain(e.description());
        return e.kind() == DbError::Kind::Exists ? ShopExists : DataError;
    }
    rememberShopFolder(folder);
    say(QStringLiteral("Shop created in %1").arg(folder));
    say(QStringLiteral("Financial year %1-%2, data file %3")
            .arg(setup.openingYear)
            .arg((setup.openingYear + 1) % 100, 2, 10, QLatin1Char('0'))
            .arg(yearDataFile(folder, setup.openingYear)));
    say(demo ? QStringLiteral("Users: Admin (administrator), Staff")
             : QStringLiteral("User: Admin (administrator)"));
    // The settings file is named only when the environment variable is empty; otherwise it would
    // suggest the environment's password is stored there.
    if (qEnvironmentVariableIsEmpty("KESTRANO_DB_PASSWORD")) {
        say(QStringLiteral("The database password is kept in %1").arg(privateSettings.fileName()));
    }
    if (storePassword) {
        say(
            QStringLiteral("Backups can only be opened with this database password; "
                           "\"kestrano-admin key --show\" prints it. Keep a copy somewhere safe."));
        // This only happens with --ask-db-password while KESTRANO_DB_PASSWORD holds something
        // else. The typed password is stored, but the environment's is the one that would be used,
        // hence the warning.
        if (!fromEnv.isEmpty() && fromEnv != dbPassword)
            complain(QStringLiteral("KESTRANO_DB_PASSWORD is set and overrides it; unset it."));
    }
    return Ok;
}

int runCheck(const std::string& folderArg) {
    const QString folder = shopFolderOr(folderArg);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    // A local lock is enough here: no Context is built, and checkShop is handed the folder and
    // password to open what it checks.
    ShopLock lock(folder);
    if (const int refused = takeShopLock(lock, ShopLock::Mode::Shared, folder)) return refused;
    const ShopCheck check = checkShop(folder, password);
    say(QStringLiteral("Shop: ") + folder);
    for (const QString& line : check.lines) say(line);
    // Every line checkShop produced is printed whatever the outcome; only the exit code tells
    // success (0) from a failed check (1).
    return check.ok ? Ok : CheckFailed;
}

int runPasswd(const std::string& folderArg, const std::string& user) {
    const QString folder = shopFolderOr(folderArg);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    ShopLock lock(folder);
    if (const int refused = takeShopLock(lock, ShopLock::Mode::Shared, folder)) return refused;
    try {
        auto general = openShopData(folder, generalDataFile(folder), password);
        // The user must exist before any password is read, so an unknown name ends with
        // UnknownUser without prompting.
        if (general
                ->scalar(QStringLiteral("SELECT count(*) FROM \"User\" WHERE Name = ?"),
                         {qs(user).trimmed()})
                .toLongLong() == 0) {
            complain(QStringLiteral("there is no user %1.").arg(qs(user)));
            return UnknownUser;
        }
        QString newPassword;
        if (!askNewPassword(qs(user), &newPassword)) return BadInput;
        // A false result from setUserPassword, with no DbError, still means nothing was changed,
        // and is reported as DataError.
        if (!setUserPassword(*general, qs(user), newPassword, 0)) {
            complain(QStringLiteral("the password of %1 was not changed: the data file did not "
                                    "take the change.")
                         .arg(qs(user)));
            return DataError;
        }
    } catch (const DbError& e) {
        complain(e.description());
        return DataError;
    }
    say(QStringLiteral("Password of %1 changed.").arg(qs(user)));
    return Ok;
}

// A command on data files, refused for a shop kept on a server; Ok otherwise.
int refusedOnServer(const std::string& folderArg, const QString& what) {
    // Returns Ok for a shop of data files and lets the caller go on. For a server shop it prints
    // which command has nothing to work on and returns DataError.
    const QString folder = shopFolderOr(folderArg);
    if (!onServer(folder)) return Ok;
    complain(QStringLiteral("the shop in %1 is kept on a PostgreSQL server, which has no data "
                            "files to %2.")
                 .arg(folder, what));
    return DataError;
}

int runBackup(const std::string& folderArg, const std::string& fileArg, bool overwrite) {
    ShopCommand shop;
    // Shared lock and no year file opened: backupShop gets the context with the year already read
    // by Set_Basic_Values.
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, false)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    QString target;
    // With no file given, the backup goes into the shop's Backup folder, created when missing, and
    // is named after the weekday of the shop's today. The names therefore come round weekly: a
    // week later the same name exists, and the backup is refused with TargetExists unless
    // --overwrite is given.
    if (fileArg.empty()) {
        const QString backupFolder = ctx.folder(QStringLiteral("Backup"));
        QDir().mkpath(backupFolder);
        target = QDir(backupFolder).filePath(weekdayName(ctx.clock.today()));
    } else {
        target = QFileInfo(qs(fileArg)).absoluteFilePath();
    }
    // The extension is added before the existence check, so "--overwrite" is judged on the file
    // that will really be written, whether or not the user typed the extension.
    target = withBackupExtension(target);
    if (QFileInfo::exists(target) && !overwrite) {
        complain(QStringLiteral("%1 already exists; --overwrite replaces it.").arg(target));
        return TargetExists;
    }
    try {
        backupShop(ctx, target);
    } catch (const DbError& e) {
        complain(QStringLiteral("backup failed: ") + e.description());
        return DataError;
    }
    // A server shop's backup holds the whole database, every year included; a file shop's backup
    // holds only the current year's data file.
    if (ctx.files.onServer()) {
        say(QStringLiteral("Backup of the shop's database (the general data and every year) "
                           "written to %1 and checked.")
                .arg(target));
    } else {
        say(QStringLiteral("Backup of %1 written to %2 and checked.")
                .arg(ctx.YearDataFile, target));
    }
    return Ok;
}

// Opens the next financial year, for an administrator whose password is read
// here.
int runNewYear(const std::string& folderArg, const std::string& userArg) {
    ShopCommand shop;
    // The year file is opened, because checkLogin and updateYearDataFile both work on the current
    // year.
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    const QString user = userArg.empty() ? QStringLiteral("Admin") : qs(userArg);
    QString typed;
    // The password is read once, with no repeat, because it is checked against the stored one and
    // not set.
    if (!readSecret(QStringLiteral("Password for %1: ").arg(user), &typed)) {
        complain(QStringLiteral("no password given."));
        return BadInput;
    }
    switch (checkLogin(ctx, user, typed)) {
        case LoginOutcome::LoggedIn:
            break;
        case LoginOutcome::Refused:
            complain(QStringLiteral("wrong user name or password; nothing was changed."));
            return UnknownUser;
        // A Failed login prints nothing of its own here and returns DataError.
        case LoginOutcome::Failed:
            return DataError;
    }
    // As the program's start does: the year read with every column it copies.
    try {
        updateYearDataFile(ctx, ctx.YearDataFile);
    } catch (const DbError& e) {
        complain(QStringLiteral("%1: %2").arg(ctx.YearDataFile, e.description()));
        return DataError;
    }
    say(QStringLiteral("Opening the financial year %1 after %2.")
            .arg(yearLabel(ctx.OpeningYear.toInt() + 1), ctx.YearLabel));
    NewYearOptions options;
    // Steps without text are not printed. The percent is right-aligned in three places, so 40
    // shows as "[ 40%]" and the step names line up.
    options.progress = [](int percent, const QString& step) {
        if (!step.isEmpty()) say(QStringLiteral("[%1%] %2").arg(percent, 3).arg(step));
    };
    QElapsedTimer timer;
    timer.start();
    const NewYearOutcome outcome = openNextYear(ctx, options);
    if (!outcome.opened) {
        complain(outcome.message);
        // A refusal (20), for instance because the next year exists already, is told apart from a
        // failure (5). The casts give both arms of the conditional the same type, int.
        return outcome.refused ? int(NewYearRefused) : int(DataError);
    }
    say(outcome.message);
    // openNextYear may leave no year backup, and then only the general file's backup is named.
    if (outcome.yearBackup.isEmpty()) {
        say(QStringLiteral("Backup: %1").arg(outcome.generalBackup));
    } else {
        say(QStringLiteral("Backups: %1 and %2").arg(outcome.generalBackup, outcome.yearBackup));
    }
    say(QStringLiteral("Took %1 s.").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return Ok;
}

void sayMigrated(const MigrateOutcome& outcome) {
    // One line per table copied. The milliseconds are shown as seconds with two decimals, so 1234
    // ms prints as "1.23 s".
    for (const TableCopied& t : outcome.tables) {
        say(QStringLiteral("%1 %2: %3 rows in %4 s")
                .arg(t.part, t.table)
                .arg(t.rows)
                .arg(double(t.milliseconds) / 1000.0, 0, 'f', 2));
    }
    say(QStringLiteral("Total: %1 rows in %2 tables, %3 s with the indexes and checks.")
            .arg(outcome.rows)
            .arg(outcome.tables.size())
            .arg(double(outcome.milliseconds) / 1000.0, 0, 'f', 1));
    say(QStringLiteral(
        "Checked: every table has as many rows, and the same sums of amounts and numbers, as "
        "the original."));
    // Printed only when such dates were found, so that their conversion to no date is not silent.
    if (outcome.emptyDates > 0) {
        say(QStringLiteral("%1 dates stored as empty text are kept as no date.")
                .arg(outcome.emptyDates));
    }
    for (const QString& left : outcome.ignored) {
        say(QStringLiteral("Left behind, unknown to this version: %1").arg(left));
    }
}

int migrateExitCode(const MigrateOutcome& outcome) {
    // Maps each outcome to the exit codes listed in migrate's footer. Failed, like any result not
    // named here, ends as DataError (5).
    switch (outcome.result) {
        case MigrateOutcome::Result::Moved:
            return Ok;
        case MigrateOutcome::Result::WrongShop:
            return BadInput;
        case MigrateOutcome::Result::TargetTaken:
            return ShopExists;
        case MigrateOutcome::Result::Busy:
            return ProgramRunning;
        case MigrateOutcome::Result::Failed:
            break;
    }
    return DataError;
}

// Moves a shop of data files into a database on a server, or makes a shop of
// data files from a server shop; all or nothing, checked table by table.
int runMigrate(const std::string& folderArg, const std::string& serverArg,
               const std::string& targetArg) {
    const QString folder = shopFolderOr(folderArg);
    // CLI11's require_option(1) with excludes already demands exactly one of the two options; this
    // check repeats that for a call that gets neither.
    if (serverArg.empty() && targetArg.empty()) {
        complain(QStringLiteral("give the server (--to-server) or the folder (--to-folder)."));
        return BadInput;
    }
    const bool toServer = !serverArg.empty();
    // The direction must match the shop: --to-server is refused for a shop already on a server,
    // and --to-folder for a shop of data files.
    if (toServer == onServer(folder)) {
        complain(toServer
                     ? QStringLiteral("the shop in %1 is kept on a server already.").arg(folder)
                     : QStringLiteral("the shop in %1 keeps its data in data files; "
                                      "--to-folder copies a shop kept on a server.")
                           .arg(folder));
        return BadInput;
    }
    ServerAddress address;
    // The server address is checked, and its password kept, before the shop is locked or opened,
    // so a bad address moves nothing and holds nothing.
    if (toServer) {
        address = splitServerAddress(qs(serverArg));
        if (!address.ok) {
            complain(QStringLiteral("the server cannot be read: %1").arg(address.error));
            return BadInput;
        }
        // As init keeps it: the folder will name the server without it.
        if (!address.password.isEmpty()) {
            QString error;
            if (!keepServerPassword(address.connection, address.password, &error)) {
                complain(error + QStringLiteral("; nothing was moved."));
                return SettingsError;
            }
        }
    }
    ShopCommand shop;
    // Opened like backup, with a shared lock and no year file; migrateToServer and migrateToFolder
    // take the context from here.
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, false)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    MigrateOptions options;
    // Progress is drawn only on a terminal. "\r\x1b[K" returns to the line's start and erases it,
    // so each step overwrites the last. A redirected output gets no progress lines.
    if (::isatty(STDOUT_FILENO)) {
        options.progress = [](int percent, const QString& step) {
            std::cout << "\r\x1b[K";
            if (!step.isEmpty()) std::cout << '[' << percent << "%] " << step.toStdString();
            std::cout << std::flush;
        };
    }
    // As init: a password given in the environment is used and not kept.
    options.databasePassword = databasePasswordFromEnvironment();
    // Only --to-folder has a target; it is made absolute so the messages and migrateToFolder name
    // a full path.
    const QString target = toServer ? QString() : QFileInfo(qs(targetArg)).absoluteFilePath();
    say(toServer ? QStringLiteral("Moving the shop in %1 to the server.").arg(folder)
                 : QStringLiteral("Copying the shop in %1 from its server into %2.")
                       .arg(folder, target));
    const MigrateOutcome outcome = toServer ? migrateToServer(ctx, address.connection, options)
                                            : migrateToFolder(ctx, target, options);
    if (outcome.result != MigrateOutcome::Result::Moved) {
        complain(outcome.message);
        return migrateExitCode(outcome);
    }
    sayMigrated(outcome);
    say(outcome.message);
    if (toServer) {
        say(
            QStringLiteral("The data files are kept in Backup/, opened by the shop's database "
                           "password:"));
        // After --to-server the old data files are listed one per line, indented, so the user
        // knows what Backup/ now holds.
        for (const QString& file : outcome.movedFiles) say(QStringLiteral("  ") + file);
    } else {
        say(QStringLiteral("Its identifier is new; start Kestrano with KESTRANO_HOME=%1, or give "
                           "--folder %1 to kestrano-admin.")
                .arg(target));
        // Only when migrateToFolder kept a new database password is its place named; the new
        // shop's identifier is the one the password is kept under.
        if (outcome.passwordKept) {
            say(QStringLiteral("Its new database password is kept in %1; \"kestrano-admin "
                               "--folder %2 key --show\" prints it. Keep a copy somewhere safe.")
                    .arg(PrivateSettings().fileName(), target));
        }
    }
    return Ok;
}

// A backup of a server shop's whole database put in the place of its data;
// the database may be a new, empty one.
int runServerRestore(const QString& folder, const std::string& fileArg, bool overwrite) {
    StderrReporter reporter;
    // databasePasswordOrComplain gives "-" for a server shop, so the context is built with no real
    // password; the server's login does the rest.
    Context ctx(folder, databasePasswordOrComplain(folder), &reporter);
    // The other programs of this computer on the shop; the other counters are
    // told by the server.
    if (const int refused = takeShopLock(ctx.shopLock, ShopLock::Mode::Exclusive, folder)) {
        if (refused == ProgramRunning) complain(QStringLiteral("nothing was restored."));
        return refused;
    }
    const QString source = QFileInfo(qs(fileArg)).absoluteFilePath();
    BackupYear year;
    try {
        // The file is inspected before the server is touched. Any DbError stops the restore with
        // nothing changed, and only the NotABackup number maps to exit 8.
        year = inspectServerBackup(source);
    } catch (const DbError& e) {
        complain(QStringLiteral("nothing was restored: ") + e.description());
        return e.number() == backup_error::NotABackup ? NotABackup : DataError;
    }
    say(QStringLiteral("The backup holds the shop's data up to the financial year %1.")
            .arg(year.label()));
    QString database;
    try {
        auto server = Database::connect(ctx.files.server(), {});
        database = server->path();
        // A database that already holds the shop's general schema counts as an existing shop, and
        // is replaced only with --overwrite. An empty, new database is restored into without it.
        if (schemaExists(*server, serverSchemaOf(generalDataFile(folder))) && !overwrite) {
            complain(QStringLiteral("the %1 holds a shop already; --overwrite replaces its data "
                                    "(what it holds is kept in Backup/ first).")
                         .arg(database));
            return TargetExists;
        }
        // The wall clock, not adminClock, is passed to restoreServerBackup.
        const QString kept = restoreServerBackup(ctx, source, QDateTime::currentDateTime());
        say(QStringLiteral("Restored the %1.").arg(database));
        if (!kept.isEmpty()) say(QStringLiteral("The data it replaced is kept as %1").arg(kept));
    } catch (const DbError& e) {
        // Other programs or counters connected to the database end as ProgramRunning (9), matching
        // restore's footer; any other failure is DataError (5).
        if (e.number() == backup_error::OtherConnections) {
            complain(e.description());
            return ProgramRunning;
        }
        complain(QStringLiteral("restore failed: ") + e.description());
        return DataError;
    }
    return Ok;
}

int runRestore(const std::string& folderArg, const std::string& fileArg, bool overwrite) {
    const QString folder = shopFolderOr(folderArg);
    // A server shop is sent to its own restore before a database password is looked for, since it
    // has none.
    if (onServer(folder)) return runServerRestore(folder, fileArg, overwrite);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    StderrReporter reporter;
    Context ctx(folder, password, &reporter);
    // Without the shop's data folder there is nothing to restore into, and the command stops
    // before taking a lock.
    if (!QFileInfo(dataFolder(ctx.ProgramFolder)).isDir()) {
        complain(QStringLiteral("there is no shop in %1.").arg(folder));
        return DataError;
    }
    // Any other program on the shop, of any user, would go on with the file it
    // has open; held until we are done, the lock also keeps them from starting.
    if (const int refused = takeShopLock(ctx.shopLock, ShopLock::Mode::Exclusive, folder)) {
        if (refused == ProgramRunning) complain(QStringLiteral("nothing was restored."));
        return refused;
    }
    const QString source = QFileInfo(qs(fileArg)).absoluteFilePath();
    BackupYear year;
    try {
        // The backup must open with this shop's database password. Any failure to inspect it, a
        // wrong password included, is reported as NotABackup (8) and nothing changes.
        year = inspectBackup(source, password);
    } catch (const DbError& e) {
        complain(QStringLiteral("nothing was restored: ") + e.description());
        return NotABackup;
    }
    say(QStringLiteral("The backup belongs to the financial year %1.").arg(year.label()));
    // The target is the data file of the backup's own financial year, not the current one. A
    // backup of an older year therefore replaces only that year's file.
    const QString target = restoreTargetPath(ctx, year);
    if (QFileInfo::exists(target) && !overwrite) {
        complain(QStringLiteral("%1 already exists; --overwrite replaces it (the file it replaces "
                                "is kept in Backup/).")
                     .arg(target));
        return TargetExists;
    }
    try {
        // restoreBackupFile returns the name the replaced file was kept under, or an empty string
        // when nothing was replaced, and then only the first line is printed.
        const QString kept = restoreBackupFile(ctx, source, year, QDateTime::currentDateTime());
        say(QStringLiteral("Restored %1.").arg(target));
        if (!kept.isEmpty()) say(QStringLiteral("The file it replaced is kept as %1").arg(kept));
    } catch (const DbError& e) {
        complain(QStringLiteral("restore failed: ") + e.description());
        return DataError;
    }
    return Ok;
}

// Prints the database password, for the owner to keep somewhere safe; only for
// whoever knows the Admin password.
int runKeyShow(const std::string& folderArg) {
    // Refused first for a server shop. Then the lock is taken and the general file opened, to
    // prove the stored password opens it, before the Admin password is asked for.
    if (const int refused = refusedOnServer(
            folderArg, QStringLiteral("key: its login's password is in libpq's password file")))
        return refused;
    const QString folder = shopFolderOr(folderArg);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    ShopLock lock(folder);
    if (const int refused = takeShopLock(lock, ShopLock::Mode::Shared, folder)) return refused;
    const QString generalFile = generalDataFile(folder);
    std::unique_ptr<Database> general;
    try {
        // A wrong stored password shows up here as BadPassword, and the extra message points to
        // key --set before the user is asked for anything.
        general = Database::open(generalFile, password);
    } catch (const DbError& e) {
        complain(QStringLiteral("%1: %2").arg(generalFile, e.description()));
        if (e.kind() == DbError::Kind::BadPassword) {
            complain(
                QStringLiteral("the database password set on this computer does not open "
                               "the shop; \"kestrano-admin key --set\" sets the right one."));
        }
        return DataError;
    }
    QString typed;
    if (!readSecret(QStringLiteral("Admin password: "), &typed)) {
        complain(QStringLiteral("no Admin password given."));
        return BadInput;
    }
    RecordSet admins;
    try {
        admins = general->query(QStringLiteral("SELECT Password FROM \"User\" WHERE Name = ?"),
                                {QStringLiteral("Admin")});
    } catch (const DbError& e) {
        complain(e.description());
        return DataError;
    }
    if (admins.isEmpty()) {
        complain(QStringLiteral("there is no user Admin in %1.").arg(generalFile));
        return UnknownUser;
    }
    bool matches = false;
    // Every row named Admin is tried, and the loop stops at the first stored password that
    // verifyPassword accepts for what was typed.
    for (int r = 0; r < admins.recordCount() && !matches; ++r)
        matches = verifyPassword(admins.value(r, 0).toString(), typed);
    if (!matches) {
        complain(QStringLiteral("wrong password for Admin; the database password is not shown."));
        return UnknownUser;
    }
    // Alone on its line, so that it can be copied or redirected as it is.
    say(password);
    return Ok;
}

// Keeps a shop's database password on this computer, once it is known to open
// the shop: a wrong one stored would only trade one locked shop for another.
int runKeySet(const std::string& folderArg) {
    if (const int refused = refusedOnServer(
            folderArg, QStringLiteral("key: its login's password is in libpq's password file")))
        return refused;
    const QString folder = shopFolderOr(folderArg);
    const QString generalFile = generalDataFile(folder);
    // Only the general file's presence is checked. No lock is taken and no password is needed yet,
    // since the typed password is what is being tested.
    if (!QFileInfo::exists(generalFile)) {
        complain(
            QStringLiteral("there is no shop in %1 (%2 is missing).").arg(folder, generalFile));
        return DataError;
    }
    QString typed;
    if (!askNewPassword(QStringLiteral("the data files"), &typed)) return BadInput;
    try {
        // Opening the general file is the whole test; the database returned is dropped and closed
        // at once. A password that does not open it is never kept.
        Database::open(generalFile, typed);
    } catch (const DbError& e) {
        complain(QStringLiteral("nothing was stored: the password does not open the shop. ") +
                 e.description());
        return DataError;
    }
    // Kept for this shop alone: the passwords kept for other shops stay as they are.
    const KeptPassword kept = keepDatabasePassword(folder, typed);
    const PrivateSettings settings;
    if (!kept.kept) {
        complainSettingsNotWritten(settings, QStringLiteral("the database password was not kept."));
        return SettingsError;
    }
    say(QStringLiteral("The database password of %1 is kept in %2")
            .arg(folder, settings.fileName()));
    // When the shop could not get an identifier, the password is kept under the folder's path.
    // kept.note says why, and the message explains that a moved folder needs key --set again.
    if (kept.byPath) {
        complain(QStringLiteral("the shop could not be given its identifier (%1), so the password "
                                "is kept for the folder %2 as it is named now; should the shop "
                                "move, run \"kestrano-admin --folder FOLDER key --set\" again.")
                     .arg(kept.note, folder));
    }
    // Same check as init: a different password in the environment would be used in place of the
    // one just kept.
    const QByteArray fromEnv = qgetenv("KESTRANO_DB_PASSWORD");
    if (!fromEnv.isEmpty() && QString::fromUtf8(fromEnv) != typed) {
        complain(QStringLiteral("KESTRANO_DB_PASSWORD is set and overrides it; unset it."));
    }
    return Ok;
}

// Fills the current year with a generated catalogue and orders, through the
// services the windows use, for trying the program out and measuring it.
int runGenerate(const std::string& folderArg, const GeneratorOptions& given) {
    // The program's windows keep the catalogue they read, and its saves would
    // wait on the write lock each batch holds: no other program on the shop.
    ShopCommand shop;
    // Exclusive, unlike the other commands that open the year: no other program may work on the
    // shop while generate runs.
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Exclusive, false)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    Set_General_Settings(ctx);  // the photo folders the services store into
    // Everything generated is the Admin's work.
    ctx.CurrentUserID = 1;
    ctx.CurrentUserName = QStringLiteral("Admin");
    ctx.CurrentUserIsAdmin = true;

    GeneratorOptions options = given;
    // Generated orders are dated up to this day, so KESTRANO_TODAY decides how far the generated
    // data reaches.
    options.today = ctx.clock.today();
    ShopGenerator generator(ctx, options);
    const bool terminal = ::isatty(STDOUT_FILENO);
    bool progressShown = false;
    if (terminal) {
        // The lambda captures progressShown by reference and sets it on its first call. It is
        // installed only on a terminal, so piped output never gets the carriage-return lines.
        generator.onProgress = [&](const GeneratorProgress& p) {
            std::cout << "\r\x1b[K" << p.step.toStdString() << ' ' << p.done << '/' << p.total
                      << std::flush;
            progressShown = true;
        };
    }
    QElapsedTimer timer;
    timer.start();
    const GeneratorOutcome made = generator.run();
    const double seconds = double(timer.elapsed()) / 1000.0;
    // The progress line ends without a newline, so one is written before the first message when
    // any progress was drawn; otherwise the message would follow the progress text on the same
    // line.
    if (progressShown) std::cout << std::endl;

    const QString counts =
        QStringLiteral(
            "%1 items, %2 orders with %3 item rows (%4 cancelled), %5 rows handed over in %6 "
            "Bookings, %7 returned in %8 Returns")
            .arg(made.items)
            .arg(made.orders)
            .arg(made.rows)
            .arg(made.cancelledRows)
            .arg(made.handedOverRows)
            .arg(made.bookings)
            .arg(made.returnedRows)
            .arg(made.returns);
    switch (made.result) {
        case GeneratorOutcome::Result::Refused:
            // The hint about --force is added only when the year had orders and --force was not
            // given; any other refusal prints its message alone.
            complain(made.message + (made.earlierOrders > 0 && !options.addToExistingOrders
                                         ? QStringLiteral(" --force adds the new orders to them.")
                                         : QString()));
            return GenerateRefused;
        case GeneratorOutcome::Result::Failed:
            complain(QStringLiteral("generate stopped: %1").arg(made.message));
            // Generation works in saved batches. After a failure, what earlier batches wrote stays
            // in the year, and the counts tell how much that is.
            complain(QStringLiteral("kept from the batches saved before: %1.").arg(counts));
            return DataError;
        case GeneratorOutcome::Result::Done:
            break;
    }
    say(QStringLiteral("Generated in the financial year %1 (%2): %3.")
            .arg(ctx.YearLabel, ctx.YearDataFile, counts));
    say(QStringLiteral("Edited afterwards: %1 Bookings and %2 Returns; deleted: %3 Bookings and %4 "
                       "Returns.")
            .arg(made.editedBookings)
            .arg(made.editedReturns)
            .arg(made.deletedBookings)
            .arg(made.deletedReturns));
    if (made.ordersWithoutItem > 0) {
        say(QStringLiteral("%1 orders found no free item for their days and were left out.")
                .arg(made.ordersWithoutItem));
    }
    say(QStringLiteral("Took %1 s.").arg(seconds, 0, 'f', 1));
    return Ok;
}

int runBillTemplate(const std::string& folderArg, bool replace) {
    const QString folder = shopFolderOr(folderArg);
    // No password or lock is needed: only the data folder's presence is checked and the layout
    // file is written beside it.
    if (!QFileInfo(dataFolder(folder)).isDir()) {
        complain(QStringLiteral("there is no shop in %1.").arg(folder));
        return DataError;
    }
    const QString path = billTemplatePath(folder);
    // An existing layout, which may be the shop's own, is kept unless --replace is given.
    if (QFileInfo::exists(path) && !replace) {
        complain(QStringLiteral("%1 already exists; --replace writes the default layout over it.")
                     .arg(path));
        return TargetExists;
    }
    QString error;
    if (!writeDefaultBillTemplate(folder, true, &error)) {
        complain(error);
        return DataError;
    }
    say(QStringLiteral("The default bill layout is in %1").arg(path));
    return Ok;
}

int runLoginPrefill(const std::string& user, const std::vector<std::string>& machines, bool clear) {
    PrivateSettings settings;
    if (clear) {
        // Clearing stores an empty list of machines and an empty user name in this computer's
        // private settings; no shop folder is involved.
        if (!settings.setLoginPrefill({}, {})) {
            complainSettingsNotWritten(settings,
                                       QStringLiteral("the log-in box setting may not be kept."));
            return SettingsError;
        }
        say(QStringLiteral("The log-in box is no longer filled in."));
        return Ok;
    }
    // Outside --clear both the user and at least one --machine are needed, or nothing would be
    // filled in anywhere.
    if (user.empty() || machines.empty()) {
        complain(QStringLiteral("give the user name and at least one --machine, or --clear."));
        return BadInput;
    }
    QStringList names;
    for (const std::string& m : machines) names << qs(m);
    if (!settings.setLoginPrefill(names, qs(user))) {
        complainSettingsNotWritten(settings,
                                   QStringLiteral("the log-in box setting may not be kept."));
        return SettingsError;
    }
    say(QStringLiteral("On %1 the log-in box starts with the user name %2.")
            .arg(names.join(QStringLiteral(", ")), qs(user)));
    return Ok;
}

// Writes a report's table as the window fills it, after the request has
// been checked: a refusal never waits on the data files.
int runReport(const std::string& folderArg, const std::string& name,
              const QMap<QString, QString>& given) {
    QString refusal;
    // The request is read and checked against the report's options, with adminClock's today for
    // defaults, before the shop is opened or locked. An unknown report or value costs no file
    // access.
    const std::optional<ReportRequest> request =
        readReportRequest(qs(name), given, adminClock().today(), &refusal);
    if (!request) {
        complain(refusal);
        return BadRequest;
    }
    ShopCommand shop;
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    // Only the folder: Set_General_Settings would store defaults, and a report only reads.
    ctx.PhotosFolder = ctx.folder(QStringLiteral("Photos"));
    std::optional<ReadingYear> pastYear;
    // A year of 0 means the current year. Any other value must be the opening year of one of the
    // shop's financial years, and the message lists those years.
    if (request->year != 0) {
        try {
            const QVector<int> years = financialYears(ctx);
            if (!years.contains(request->year)) {
                QStringList labels;
                for (const int y : years) labels << QString::number(y);
                complain(QStringLiteral("the shop has no financial year opening in %1; its "
                                        "years open in %2.")
                             .arg(request->year)
                             .arg(labels.join(QStringLiteral(", "))));
                return BadRequest;
            }
            // ReadingYear is built only for a past year and held in the optional until runReport
            // returns, so it outlives fillReport and every writer below.
            pastYear.emplace(ctx, request->year);
        } catch (const DbError& e) {
            complain(e.description());
            return DataError;
        }
    }
    const ReportBlocks report = fillReport(ctx, *request);
    // An incomplete report writes nothing at all, not even to standard output, so a partial table
    // is never mistaken for the whole.
    if (!report.complete) {
        complain(QStringLiteral("the report stopped at the failure above; nothing was written."));
        return DataError;
    }
    if (!report.refusal.isEmpty()) {
        // A refusal found while filling is printed as it is, without the program's prefix, and
        // ends as BadRequest (12) like the refusals found before.
        std::cerr << report.refusal.toStdString() << std::endl;
        return BadRequest;
    }
    if (request->outputFile.isEmpty()) {
        // With no output file the CSV goes to standard output as UTF-8 bytes. The flush and error
        // check turn a failed write, such as a closed pipe, into WriteFailed (13) instead of a
        // silent Ok.
        const QByteArray csv = toCsv(report.blocks).toUtf8();
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            complain(QStringLiteral("the report could not be written to standard output."));
            return WriteFailed;
        }
        return Ok;
    }
    const QString target = QFileInfo(request->outputFile).absoluteFilePath();
    QString error;
    bool written = false;
    switch (request->format) {
        case ReportFormat::Csv:
            written = writeCsvFile(target, report.blocks, &error);
            break;
        case ReportFormat::Xlsx:
            written = writeXlsxFile(target, report.blocks, &error);
            break;
        case ReportFormat::Pdf:
            // Only the PDF writer is given the shop clock's current time.
            written = writePdfFile(target, report.blocks, &error, ctx.clock.now());
            break;
    }
    if (!written) {
        complain(QStringLiteral("the report was not written: %1").arg(error));
        return WriteFailed;
    }
    // The row count is summed over every block of the report, since a report may have more than
    // one table.
    qsizetype rows = 0;
    for (const ReportTable& block : report.blocks) rows += block.rows.size();
    say(QStringLiteral("The %1 report, %2 rows, is in %3")
            .arg(qs(name), QString::number(rows), target));
    return Ok;
}

// Writes the reminders of a day, one row per customer, for a bulk message
// service. A customer without a mobile number is named on the error output
// and left out; the others are still written.
int runReminders(const std::string& folderArg, const std::string& dateArg,
                 const std::string& kindArg, const std::string& formatArg,
                 const std::string& outputArg) {
    // Every argument is checked before the shop is opened, so a malformed request ends with
    // BadRequest (12) and no lock is taken.
    const QDate day = QDate::fromString(qs(dateArg), Qt::ISODate);
    if (!day.isValid()) {
        complain(QStringLiteral("the date must be given as YYYY-MM-DD."));
        return BadRequest;
    }
    const std::optional<ReminderKind> kind = reminderKindOf(qs(kindArg));
    // A kind with a space is refused even when reminderKindOf would accept it, so only the single
    // words the help shows, booking or return, pass.
    if (!kind || qs(kindArg).contains(QLatin1Char(' '))) {
        complain(QStringLiteral("the kind must be booking or return."));
        return BadRequest;
    }
    const QString format = qs(formatArg).toLower();
    if (format != QStringLiteral("csv") && format != QStringLiteral("xlsx")) {
        complain(QStringLiteral("the format must be csv or xlsx."));
        return BadRequest;
    }
    // Standard output only ever gets CSV, so an xlsx list must name a file.
    if (format == QStringLiteral("xlsx") && outputArg.empty()) {
        complain(QStringLiteral("an xlsx file needs -o FILE."));
        return BadRequest;
    }
    ShopCommand shop;
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    ReportTable table;
    QStringList refused;
    try {
        table = reminderTable(ctx, day, *kind, &refused);
    } catch (const DbError& e) {
        complain(e.description());
        return DataError;
    }
    // Customers left out, those without a mobile number, are named on standard error. The rest are
    // still written and the exit code stays 0.
    for (const QString& refusal : refused) complain(refusal);
    const QVector<ReportTable> blocks{table};
    if (outputArg.empty()) {
        const QByteArray csv = toCsv(blocks).toUtf8();
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            complain(QStringLiteral("the reminders could not be written to standard output."));
            return WriteFailed;
        }
        return Ok;
    }
    const QString target = QFileInfo(qs(outputArg)).absoluteFilePath();
    QString error;
    const bool written = format == QStringLiteral("xlsx") ? writeXlsxFile(target, blocks, &error)
                                                          : writeCsvFile(target, blocks, &error);
    if (!written) {
        complain(QStringLiteral("the reminders were not written: %1").arg(error));
        return WriteFailed;
    }
    say(QStringLiteral("%1 reminders are in %2").arg(QString::number(table.rows.size()), target));
    return Ok;
}

// The shop's details as `shop` changes them: each option given, by its name.
struct ShopChanges {
    // main fills an entry for every text option so CLI11 has a string to bind, then erases those
    // not given. An entry present here, even an empty one, is a detail to set.
    std::map<std::string, std::string> texts;  // "--name" -> the text given
    // No value leaves the logo as it is; an empty string removes it; a path is read as the new
    // logo.
    std::optional<std::string> logo;           // the picture file; empty: no logo
    bool any() const { return !texts.empty() || logo.has_value(); }
};

void printShopDetails(const ShopDetails& d) {
    const auto show = [](const char* label, const QString& value) {
        // Each label is padded to 14 columns, and later lines of a many-line value are indented by
        // the same 14. "Name:" gets nine spaces, "Tax Reg. No.:" one. A label of 14 characters or
        // more would make the padding negative, and all the shown labels are shorter.
        const QString pad(14 - int(std::strlen(label)), QLatin1Char(' '));
        QStringList lines = value.split(QLatin1Char('\n'));
        say(QString::fromLatin1(label) + pad + lines.takeFirst());
        for (const QString& line : lines) say(QString(14, QLatin1Char(' ')) + line);
    };
    show("Name:", d.name);
    show("Tagline:", d.tagline);
    show("Address:", d.address);
    show("Phones:", d.phones);
    show("E-mail:", d.email);
    show("Tax Reg. No.:", d.taxId);
    show("Currency:", d.currency);
    show("Terms:", d.terms);
    show("UPI ID:", d.upiId);
    show("UPI Payee:", d.upiName);
    QString logo = QStringLiteral("none");
    if (!d.logo.isEmpty()) {
        QBuffer buffer;
        buffer.setData(d.logo);
        // Only the image's header is read through the buffer, for its size. The stored size is
        // rounded up to whole kilobytes, so 1025 bytes shows as 2 KB and 1 byte as 1 KB.
        const QSize size = QImageReader(&buffer).size();
        logo = QStringLiteral("PNG, %1 x %2 pixels, %3 KB")
                   .arg(size.width())
                   .arg(size.height())
                   .arg((d.logo.size() + 1023) / 1024);
    }
    show("Logo:", logo);
}

// Prints the shop's details, or sets those given and prints them all. Like
// generate, it works as the Admin: whoever holds the database password may
// change the shop's data in any case.
int runShop(const std::string& folderArg, const ShopChanges& changes) {
    const QString folder = shopFolderOr(folderArg);
    const QString password = databasePasswordOrComplain(folder);
    if (password.isEmpty()) return DataError;
    StderrReporter reporter;
    Context ctx(folder, password, &reporter);
    if (const int refused = takeShopLock(ctx.shopLock, ShopLock::Mode::Shared, folder)) {
        return refused;
    }
    // GeneralDataFile is set by hand because Set_Basic_Values is not called. Only the general file
    // is opened, since the shop's details live there and no year is needed.
    ctx.GeneralDataFile = generalDataFile(folder);
    try {
        ctx.generalDb();
    } catch (const DbError& e) {
        complain(QStringLiteral("%1: %2").arg(ctx.GeneralDataFile, e.description()));
        return DataError;
    }
    // A failure to load has already been reported through the context and ends as DataError.
    std::optional<ShopDetails> details = loadShopDetails(ctx);
    if (!details) return DataError;
    if (!changes.any()) {
        printShopDetails(*details);
        return Ok;
    }
    // Maps each option name to the detail it sets. The names are the same ten main registers, so
    // at() always finds the option given.
    const std::map<std::string, QString*> fields = {
        {"--name", &details->name},         {"--tagline", &details->tagline},
        {"--address", &details->address},   {"--phone", &details->phones},
        {"--email", &details->email},       {"--tax-id", &details->taxId},
        {"--currency", &details->currency}, {"--terms", &details->terms},
        {"--upi-id", &details->upiId},      {"--upi-name", &details->upiName}};
    for (const auto& [option, text] : changes.texts) *fields.at(option) = qs(text);
    if (changes.logo) {
        // The old logo is cleared first, so an empty FILE leaves the shop without one. A path that
        // yields no picture returns with the error before anything is saved.
        details->logo.clear();
        if (!changes.logo->empty()) {
            QString error;
            details->logo = logoFromFile(QFileInfo(qs(*changes.logo)).absoluteFilePath(), &error);
            if (details->logo.isEmpty()) {
                complain(error + QStringLiteral(" Nothing was changed."));
                return DetailsRefused;
            }
        }
    }
    // Set only after every change has been read and checked, just before the general file is
    // updated and saved.
    ctx.CurrentUserID = 1;
    ctx.CurrentUserName = QStringLiteral("Admin");
    ctx.CurrentUserIsAdmin = true;
    try {
        // A general file from before the details were kept gets their table,
        // as the program's start would give it.
        updateGeneralDataFile(ctx.generalDb());
    } catch (const DbError& e) {
        complain(e.description());
        return DataError;
    }
    // A refusal, for example an empty name or currency symbol per shop's footer, is exit 14 with
    // nothing changed. Any other failed save is DataError (5).
    const SaveResult saved = saveShopDetails(ctx, *details);
    if (saved.isRefused()) {
        complain(saved.refusal.message + QStringLiteral(" Nothing was changed."));
        return DetailsRefused;
    }
    if (!saved) return DataError;
    say(QStringLiteral("The shop's details are changed:"));
    printShopDetails(*details);
    return Ok;
}

// Writes an order's bill as PDF, drawn as the Report window's Save as PDF
// draws it.
int runBill(const std::string& folderArg, qint64 order, const std::string& fileArg) {
    ShopCommand shop;
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    const BillResult bill = renderBill(ctx, order);
    // A missing order is told apart, exit 15, from any other failure to draw the bill, such as a
    // broken template, which is exit 5.
    if (!bill.ok()) {
        complain(bill.message->text);
        return bill.noSuchOrder ? NoSuchOrder : DataError;
    }
    const QByteArray pdf = billPdf(bill.html, billTitle(bill.orderNumber));
    const QString target = QFileInfo(qs(fileArg)).absoluteFilePath();
    QString error;
    // An empty PDF counts as not written without trying the file. The error then stays empty, and
    // the message says the bill could not be drawn.
    const bool written = !pdf.isEmpty() && writeWholeFile(target, pdf, &error);
    if (!written) {
        complain(QStringLiteral("the bill was not written: %1")
                     .arg(error.isEmpty() ? QStringLiteral("it could not be drawn.") : error));
        return WriteFailed;
    }
    say(QStringLiteral("The bill of order %1 is in %2").arg(bill.orderNumber).arg(target));
    return Ok;
}

// What `labels` was given.
struct LabelArgs {
    // The defaults are those the labels help text names: 3x8 sheets, code128 barcodes and a 50 by
    // 25 mm roll label. top and left start at 0, so sheets are not moved.
    std::string type;
    std::string codes;
    std::string since;
    std::string layout = "3x8";
    std::string barcode = "code128";
    double top = 0;
    double left = 0;
    double width = 50;
    double height = 25;
    std::string output;
};

// Writes item labels as PDF, drawn as the Item Labels window's Save as PDF
// draws them.
int runLabels(const std::string& folderArg, const LabelArgs& args) {
    // Every option is checked before the shop is opened, so a bad request is BadRequest (12) with
    // no lock taken. An option left out leaves its part of the choice open.
    LabelChoice choice;
    if (!args.type.empty()) {
        // labelItemType returns an empty type for anything but Dress or Jewellery, and that is
        // what marks the refusal.
        choice.type = labelItemType(qs(args.type));
        if (choice.type.isEmpty()) {
            complain(QStringLiteral("the type must be Dress or Jewellery."));
            return BadRequest;
        }
    }
    if (!args.codes.empty() && !parseCodeRange(qs(args.codes), &choice.codeFrom, &choice.codeTo)) {
        complain(QStringLiteral("the codes must be given as FROM-TO or one code, from 1 to %1, "
                                "FROM not above TO.")
                     .arg(ItemService::kLastCode));
        return BadRequest;
    }
    if (!args.since.empty()) {
        choice.addedSince = QDate::fromString(qs(args.since), Qt::ISODate);
        if (!choice.addedSince.isValid()) {
            complain(QStringLiteral("the date must be given as YYYY-MM-DD."));
            return BadRequest;
        }
    }
    LabelLayout layout;
    if (!labelKindFromName(qs(args.layout), &layout.kind)) {
        complain(QStringLiteral("the layout must be 3x8, 4x10 or roll."));
        return BadRequest;
    }
    layout.topMm = args.top;
    layout.leftMm = args.left;
    layout.rollWidthMm = args.width;
    layout.rollHeightMm = args.height;
    // The layout is checked as a whole after all four measurements are set; labelLayoutProblem
    // returns its own message, which is printed as given.
    if (const QString problem = labelLayoutProblem(layout); !problem.isEmpty()) {
        complain(problem);
        return BadRequest;
    }
    const QString barcodeName = qs(args.barcode).toLower();
    if (barcodeName != QStringLiteral("code128") && barcodeName != QStringLiteral("qr")) {
        complain(QStringLiteral("the barcode must be code128 or qr."));
        return BadRequest;
    }
    const BarcodeKind barcode =
        barcodeName == QStringLiteral("qr") ? BarcodeKind::Qr : BarcodeKind::Code128;

    ShopCommand shop;
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    // No value means the items could not be read (DataError). An empty list means the options
    // chose nothing, and that has its own exit code, 21.
    const std::optional<QVector<LabelItem>> items = loadLabelItems(ctx, choice);
    if (!items) return DataError;
    if (items->isEmpty()) {
        complain(QStringLiteral("no active item is chosen; no labels were written."));
        return NoLabels;
    }
    const std::optional<ShopDetails> details = loadShopDetails(ctx);
    if (!details) return DataError;
    QString error;
    // The currency symbol comes from the shop's details, which is why they are loaded before the
    // labels are drawn.
    const QByteArray pdf = labelsPdf(*items, layout, barcode, details->currency, &error);
    const QString target = QFileInfo(qs(args.output)).absoluteFilePath();
    const bool written = !pdf.isEmpty() && writeWholeFile(target, pdf, &error);
    if (!written) {
        complain(QStringLiteral("the labels were not written: %1").arg(error));
        return WriteFailed;
    }
    say(QStringLiteral("%1 labels are in %2").arg(items->size()).arg(target));
    return Ok;
}

// Imports a catalogue file through the item window's checks and saves, and
// says what became of every row.
int runImportItems(const std::string& folderArg, const std::string& fileArg,
                   const std::string& photosArg, bool dryRun, bool skipBad) {
    ShopCommand shop;
    if (const int refused = openCurrentYear(shop, folderArg, ShopLock::Mode::Shared, true)) {
        return refused;
    }
    Context& ctx = *shop.ctx;
    Set_General_Settings(ctx);  // the photo folder the items' photos go to
    ctx.CurrentUserID = 1;
    ctx.CurrentUserName = QStringLiteral("Admin");
    ctx.CurrentUserIsAdmin = true;

    const QString photos =
        photosArg.empty() ? QString() : QFileInfo(qs(photosArg)).absoluteFilePath();
    // A --photos folder that does not exist is refused as ImportFileRefused (17) before the import
    // file is read. With no --photos, an empty string is passed on to importer.read.
    if (!photos.isEmpty() && !QFileInfo(photos).isDir()) {
        complain(QStringLiteral("there is no folder %1.").arg(photos));
        return ImportFileRefused;
    }
    ItemImport importer(ctx);
    // importer.read returns a refusal text for a file it cannot read or whose header is wrong. An
    // empty text means every row was read and waits for check or write.
    const QString refusal = importer.read(QFileInfo(qs(fileArg)).absoluteFilePath(), photos);
    if (!refusal.isEmpty()) {
        complain(refusal);
        return ImportFileRefused;
    }
    // A dry run only checks; otherwise write decides, with skipBad, whether refused rows stop the
    // whole import or are left out.
    const ImportResult result = dryRun ? importer.check() : importer.write(skipBad);
    if (result.status == ImportResult::Status::Failed) return DataError;
    for (const ImportRow& row : result.rows) {
        say(QStringLiteral("Line %1: %2 %3 \"%4\": %5%6")
                .arg(row.line)
                .arg(row.type, row.code, row.name, outcomeText(row.outcome, result.written()),
                     row.reason.isEmpty() ? QString() : QStringLiteral(": ") + row.reason));
    }
    const bool anyRefused = result.count(ImportRow::Outcome::Refused) > 0;
    const QString leaveOut =
        QStringLiteral("--skip-bad imports the other rows and leaves the refused ones out.");
    switch (result.status) {
        case ImportResult::Status::Checked:
            say(QStringLiteral("Dry run, nothing written: %1.").arg(result.counts()));
            if (anyRefused && !skipBad) {
                say(QStringLiteral("As rows are refused, an import would write nothing; ") +
                    leaveOut);
            }
            break;
        case ImportResult::Status::Refused:
            say(QStringLiteral("Nothing imported, as rows are refused: %1. ").arg(result.counts()) +
                leaveOut);
            break;
        default:
            say(QStringLiteral("Imported into the financial year %1: %2.")
                    .arg(ctx.YearLabel, result.counts()));
            break;
    }
    // Photos not copied take precedence over refused rows. One row left out with --skip-bad plus
    // one missing photo exits 19, not 18.
    if (result.photosNotCopied > 0) {
        complain(
            QStringLiteral("%1 photos could not be copied; their items are saved without them.")
                .arg(result.photosNotCopied));
        return ImportPhotosNotCopied;
    }
    if (!anyRefused) return Ok;
    // With refused rows, --skip-bad means the others were imported (18); without it nothing was
    // imported (16).
    return skipBad ? ImportRowsLeftOut : ImportRowsRefused;
}

// Whether the command draws text (a bill, labels, or a report as PDF), which
// needs fonts and so a GUI application: "bill" or "labels" as the command, or "--format pdf"
// or "--format=pdf" anywhere on the command line.
bool drawsText(int argc, char** argv) {
    // --format pdf is looked for anywhere, even before the command. Only the first word not
    // starting with '-' counts as the command, and the value of --folder is skipped so that a
    // folder named "bill" is not taken for it. For "--folder /shops/a report sales --format pdf",
    // "/shops/a" is skipped, "report" is the command, and the --format pair returns true.
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--format=pdf" ||
            (arg == "--format" && i + 1 < argc &&
             QString::fromLocal8Bit(argv[i + 1]).trimmed().toLower() == QStringLiteral("pdf"))) {
            return true;
        }
        if (commandSeen || arg.empty()) continue;
        if (arg == "--folder") {
            ++i;  // its value
        } else if (arg[0] != '-') {
            commandSeen = true;
            if (arg == "bill" || arg == "labels") return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A bill or a PDF report draws text, which needs fonts and so a GUI
    // application (on the offscreen platform: there is no window). Every
    // other command keeps the plain one, which needs nothing of the desktop.
    std::unique_ptr<QCoreApplication> app;
    if (drawsText(argc, argv)) {
        // The offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform the user
        // chose is kept; it must be in place before QGuiApplication is built.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Named before the settings are used, since PrivateSettings and the messages may depend on the
    // application's name.
    QCoreApplication::setApplicationName(QStringLiteral("kestrano-admin"));

    CLI::App cli{"Creates and looks after the data files of a Kestrano shop."};
    // Exactly one command per run; CLI11 refuses a command line with none or two.
    cli.require_subcommand(1);
    cli.set_version_flag("--version", "kestrano-admin " + programVersion().toStdString());
    std::string folder;
    cli.add_option("--folder", folder,
                   "Shop folder (default: KESTRANO_HOME, the last shop created, or ~/Kestrano)");
    std::string shopServer;
    // The global --server points an existing folder at a server for every command but init, which
    // takes it as its own --server when that is not given.
    cli.add_option("--server", shopServer,
                   "The shop's PostgreSQL server for this command, whatever the folder names "
                   "(default: KESTRANO_SERVER, or the folder's Server.txt): a libpq connection "
                   "string. A folder that holds no shop yet is made and names the server.");

    auto* init = cli.add_subcommand("init", "Create a new shop folder with its data files");
    int year = 0;
    bool demo = false;
    bool askDbPassword = false;
    // The opening year given is kept within 1900 to 9998 by CLI11's check; 0, the default, means
    // the current financial year.
    init->add_option("--year", year,
                     "Opening year of the financial year (default: the current one)")
        ->check(CLI::Range(1900, 9998));
    init->add_flag("--demo", demo, "Also fill a sample catalogue and add a second user, Staff");
    init->add_flag("--ask-db-password", askDbPassword,
                   "Type the database password instead of generating one");
    std::string server;
    init->add_option("--server", server,
                     "Keep the shop's data in this PostgreSQL database instead of data files: a "
                     "libpq connection string (\"host=... dbname=... user=...\" or "
                     "postgresql://...)");
    // The positional folder is bound to the same variable as the global --folder, so either form
    // names the shop for init.
    init->add_option("folder", folder, "Shop folder");
    init->footer(
        "Reads each new password and then its repeat (typed without echo on a terminal, one line "
        "each from a pipe), in this order: with --ask-db-password the database password, then "
        "the Admin password, then with --demo the Staff password.");

    auto* check = cli.add_subcommand("check", "Check a shop's data files");
    auto* passwd = cli.add_subcommand("passwd", "Set a user's password");
    std::string user;
    passwd->add_option("user", user, "User name")->required();
    passwd->footer("Reads the new password and then its repeat (from a pipe: two lines).");

    // backup and restore share file and overwrite, which is possible because only one command runs
    // per invocation.
    std::string file;
    bool overwrite = false;
    auto* backup = cli.add_subcommand(
        "backup",
        "Copy the current year data file, checked, to FILE (default: Backup/<weekday>.KBK); "
        "on a server shop, the whole database (pg_dump)");
    backup->add_option("file", file, "Backup file; the extension KBK is added when none is given");
    backup->add_flag("--overwrite", overwrite, "Replace FILE when it exists");
    auto* restore = cli.add_subcommand(
        "restore",
        "Put a backup in the place of the data file of its own financial year; on a server "
        "shop, in the place of the whole database (pg_restore)");
    restore->add_option("file", file, "Backup file")->required();
    restore->add_flag("--overwrite", overwrite,
                      "Replace the year data file when it exists, or the server shop's data (it is "
                      "kept in Backup/ first)");
    restore->footer(
        "Exit codes: 7 the target exists and --overwrite was not given; 8 the file is no backup "
        "this shop can restore; 9 another program works on the shop, or on a server shop another "
        "counter or program is connected to its database; 5 the restore failed and nothing was "
        "changed.");

    std::string newYearUser;
    auto* newYear = cli.add_subcommand(
        "new-year",
        "Open the next financial year: both data files are backed up, then the catalogue and "
        "every order with work left go on into the new year's file");
    newYear->add_option("--user", newYearUser, "An administrator (default: Admin)");
    newYear->footer(
        "Reads the administrator's password. Refused (exit 20) while another program "
        "works on the shop and when the next year exists already.");

    auto* migrate = cli.add_subcommand(
        "migrate",
        "Move the shop's data files into a database on a PostgreSQL server, or copy a server "
        "shop into a new shop of data files");
    std::string migrateServer;
    std::string migrateFolder;
    // --to-folder excludes --to-server, and require_option(1) demands one of them, so exactly one
    // direction reaches runMigrate.
    auto* toServerOption = migrate->add_option(
        "--to-server", migrateServer,
        "The empty database to move the shop into: a libpq connection string (\"host=... "
        "dbname=... user=...\" or postgresql://...)");
    migrate
        ->add_option("--to-folder", migrateFolder,
                     "An empty or new folder for a shop of data files with the server's data")
        ->excludes(toServerOption);
    migrate->require_option(1);
    migrate->footer(
        "All or nothing: every row of every table is copied in one go and each table's rows "
        "and sums are checked before anything is kept. --to-server then names the server in "
        "the shop folder and keeps the data files in Backup/. Exit codes: 3 the database "
        "holds a shop already, or the folder is not empty; 5 a failure or a check stopped it, "
        "nothing was kept; 6 the shop is not of the kind moved from, or the server cannot be "
        "read; 9 another program works on the shop.");

    auto* key = cli.add_subcommand(
        "key", "Print the database password, or keep it on this computer (give --show or --set)");
    bool showKey = false;
    bool setKey = false;
    auto* showOption = key->add_flag(
        "--show", showKey, "Print the database password; asks for the Admin password first");
    key->add_flag("--set", setKey,
                  "Keep the shop's database password on this computer; it must open the shop")
        ->excludes(showOption);
    // --set excludes --show, and exactly one option is required, so runKeyShow runs only for
    // --show and runKeySet only for --set.
    key->require_option(1);
    key->footer(
        "--show reads the Admin password (one line from a pipe). --set reads the "
        "database password and then its repeat (two lines from a pipe).");

    auto* prefill = cli.add_subcommand("login-prefill",
                                       "Fill in the log-in box's user name on the named computers");
    std::string prefillUser;
    std::vector<std::string> machines;
    bool clearPrefill = false;
    prefill->add_option("user", prefillUser, "User name to fill in (never a password)");
    prefill->add_option("--machine", machines, "Computer name (repeat for several)");
    prefill->add_flag("--clear", clearPrefill, "Stop filling in the user name");

    auto* generate = cli.add_subcommand(
        "generate",
        "Fill the current year with a generated catalogue, orders, hand-overs and returns, "
        "through the program's own checks");
    GeneratorOptions generateOptions;
    generate
        ->add_option("--items", generateOptions.items,
                     "New items, in codes not yet used (default 9999: every code)")
        ->check(CLI::Range(0, 9999));
    generate->add_option("--orders", generateOptions.orders, "Orders (default 20000)")
        ->check(CLI::Range(0, 1000000));
    generate->add_option("--seed", generateOptions.seed,
                         "The same seed on the same shop gives the same data (default 1)");
    generate->add_flag("--force", generateOptions.addToExistingOrders,
                       "Add to a year that already has orders");
    generate->footer(
        "Orders are dated from 1 April up to today or the year's end; each goes through the "
        "order window's checks, availability included. Their items are then handed over and "
        "returned up to today through the Booking and Return windows' checks.");

    auto* billTemplate = cli.add_subcommand(
        "bill-template", "Write the default bill layout to Reports/Register_Bill.html");
    bool replaceTemplate = false;
    billTemplate->add_flag("--replace", replaceTemplate, "Replace the shop's own layout");

    auto* shop = cli.add_subcommand(
        "shop", "Print the shop's details as bills and reports show them, or set those given");
    ShopChanges shopChanges;
    std::vector<std::pair<std::string, CLI::Option*>> shopOptions;
    // texts[flag] creates each entry so CLI11 has a string to write into. std::map never moves its
    // elements on insertion, so every bound reference stays valid while the next option is added.
    for (const auto& [flag, help] : std::vector<std::pair<std::string, std::string>>{
             {"--name", "The shop's name"},
             {"--tagline", "The line under the name"},
             {"--address", "The address; its lines separated by line breaks"},
             {"--phone", "The phone numbers"},
             {"--email", "The e-mail address"},
             {"--tax-id", "The tax registration number"},
             {"--currency", "The currency symbol written before amounts (a new shop has \u20B9)"},
             {"--terms", "The bill's terms; paragraphs separated by line breaks"},
             {"--upi-id",
              "The UPI ID (name@handle) customers pay to; bills with a balance due show a UPI "
              "QR code for it"},
             {"--upi-name", "The payee name UPI apps show (the shop's name when empty)"}}) {
        shopOptions.emplace_back(
            flag, shop->add_option(flag, shopChanges.texts[flag], help)->type_name("TEXT"));
    }
    std::string logoFile;
    // The logo is kept apart from the texts because an empty FILE has its own meaning, removal,
    // which runShop tells apart through the optional.
    auto* logoOption = shop->add_option(
        "--logo", logoFile,
        "A picture file (PNG, JPEG, ...) to print as the logo, kept in the data file; an empty "
        "FILE removes the logo");
    logoOption->type_name("FILE");
    shop->footer(
        "Without options it prints the details. An option given empty empties that detail "
        "(the name and the currency symbol cannot be empty). Exit code 14: a detail was "
        "refused, and nothing was changed.");

    auto* bill = cli.add_subcommand(
        "bill", "Write an order's bill as PDF, as the program's Report window saves it");
    qint64 billOrder = 0;
    std::string billFile;
    // CLI11's PositiveNumber check refuses 0 and negative numbers before the order is looked up.
    bill->add_option("--order", billOrder, "The order's number")
        ->required()
        ->check(CLI::PositiveNumber)
        ->type_name("N");
    bill->add_option("-o,--output", billFile, "The PDF file, written whole or not at all")
        ->required()
        ->type_name("FILE.pdf");
    bill->footer(
        "Exit codes: 15 there is no such order in the current year; 5 the bill template "
        "is missing or has a mistake, or a data file could not be read; 13 the file "
        "could not be written.");

    auto* report =
        cli.add_subcommand("report", "Write a report's table as its window shows it, as CSV");
    std::string reportName;
    report->add_option("name", reportName, reportNameHelp().toStdString())->required();
    // Every option is read as text and checked against the report it goes with.
    std::map<QString, std::string> reportValues;
    std::vector<std::pair<QString, CLI::Option*>> reportFlags;
    for (const ReportOption& option : reportOptions()) {
        CLI::Option* flag = report->add_option(
            option.flags.toStdString(), reportValues[option.name], option.help.toStdString());
        flag->type_name(option.value.toStdString());
        reportFlags.emplace_back(option.name, flag);
    }
    report->footer(
        "Options left out take the values the report's window opens with. Exit codes: 0 the "
        "table was written; 5 a data file could not be opened or the report stopped at a "
        "failure; 12 the request was refused (an unknown report, option or value, or an "
        "option of another report); 13 the table could not be written.");

    auto* reminders = cli.add_subcommand(
        "reminders", "Write the reminders due on a day: each customer's mobile number and message");
    std::string remindersDate;
    std::string remindersKind;
    std::string remindersFormat = "csv";
    std::string remindersOutput;
    reminders->add_option("--date", remindersDate, "The day the items are due")
        ->required()
        ->type_name("YYYY-MM-DD");
    reminders->add_option("--kind", remindersKind, "booking (pick-up) or return")
        ->required()
        ->type_name("booking|return");
    reminders->add_option("--format", remindersFormat, "csv (the default) or xlsx")
        ->type_name("csv|xlsx");
    reminders->add_option("-o,--output", remindersOutput, "The file; standard output when left out")
        ->type_name("FILE");
    reminders->footer(
        "One row per customer: the items of all their orders due that day in one message. "
        "A customer without a mobile number is named on the error output and left out. Exit "
        "codes: 0 the list was written; 5 a data file could not be read; 12 the request was "
        "refused; 13 the list could not be written.");

    auto* labels = cli.add_subcommand(
        "labels", "Write item labels with barcodes as PDF, as the Item Labels window saves them");
    LabelArgs labelArgs;
    labels->add_option("--type", labelArgs.type, "Only the items of this type")
        ->type_name("Dress|Jewellery");
    labels->add_option("--codes", labelArgs.codes, "Only the items with these codes (or one code)")
        ->type_name("FROM-TO");
    labels->add_option("--since", labelArgs.since, "Only the items added on this day or later")
        ->type_name("YYYY-MM-DD");
    labels
        ->add_option("--layout", labelArgs.layout,
                     "3x8 or 4x10 labels on A4 sheets, or roll (one label per page); "
                     "default 3x8")
        ->type_name("3x8|4x10|roll");
    labels->add_option("--barcode", labelArgs.barcode, "code128 (the default) or qr")
        ->type_name("code128|qr");
    labels->add_option("--top", labelArgs.top, "Sheets: move the labels down by MM (-20 to 20)")
        ->type_name("MM");
    labels->add_option("--left", labelArgs.left, "Sheets: move the labels right by MM (-20 to 20)")
        ->type_name("MM");
    labels
        ->add_option("--width", labelArgs.width, "Roll: the label's width (15 to 150; default 50)")
        ->type_name("MM");
    labels
        ->add_option("--height", labelArgs.height,
                     "Roll: the label's height (15 to 150; default 25)")
        ->type_name("MM");
    labels->add_option("-o,--output", labelArgs.output, "The PDF file, written whole or not at all")
        ->required()
        ->type_name("FILE.pdf");
    labels->footer(
        "The options given choose together; without any, every active item gets a label. "
        "Exit codes: 0 the labels were written; 5 a data file could not be read; 12 the "
        "request was refused; 13 the file could not be written; 21 no active item is chosen.");

    auto* importCommand = cli.add_subcommand("import", "Add to the catalogue from a file");
    // import has only items under it, and one subcommand is required, so "import" alone is
    // refused.
    importCommand->require_subcommand(1);
    auto* importItems = importCommand->add_subcommand(
        "items", "Add and update items from a CSV or XLSX file, through the item window's checks");
    std::string importFile;
    std::string importPhotos;
    bool importDryRun = false;
    bool importSkipBad = false;
    importItems->add_option("file", importFile, "The CSV or XLSX (first sheet) file")
        ->required()
        ->type_name("FILE");
    importItems
        ->add_option("--photos", importPhotos,
                     "The folder of the files named under Photo 1 and Photo 2 (default: "
                     "the file's folder)")
        ->type_name("FOLDER");
    importItems->add_flag("--dry-run", importDryRun, "Check every row and write nothing");
    importItems->add_flag("--skip-bad", importSkipBad,
                          "Import the good rows and leave the refused ones out");
    importItems->footer(
        "The first line names the columns, in any order: Type, Code, Name, Rent, Deposit, "
        "Colour, Size, Remarks, Photo 1, Photo 2 (Type, Code and Name must be there). A row "
        "whose type and code are an item's updates it with the columns the file has. Every row "
        "is listed: added, updated, or refused and why. Exit codes: 16 rows were refused, so "
        "nothing was imported; 17 the file cannot be read or its header is wrong; 18 rows were "
        "refused and left out (--skip-bad); 19 a photo could not be copied (its item is saved).");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints CLI11's message, or the help, and returns the code for it.
        const int code = cli.exit(e);
        // The report's refusals share one exit code, whichever side found them.
        return code != 0 && (report->parsed() || labels->parsed()) ? int(BadRequest) : code;
    }

    if (*init) {
        // init's own --server wins; otherwise the global one is used, and with neither a shop of
        // data files is made.
        if (server.empty()) server = shopServer;
        return runInit(folder, year, demo, askDbPassword, server);
    }
    if (!shopServer.empty()) {
        const QString shopFolder = shopFolderOr(folder);
        bool pointed = false;
        // useShopServer returns a refusal text, or an empty one, and sets pointed when the folder
        // now names the server. The command that follows then finds the shop on it.
        const QString refused = useShopServer(shopFolder, qs(shopServer), &pointed);
        if (!refused.isEmpty()) {
            complain(refused);
            return BadInput;
        }
        if (pointed) {
            // On stderr: a report may be written to stdout.
            complain(QStringLiteral("the folder %1 now names the shop's server; later commands and "
                                    "Kestrano find it there.")
                         .arg(QDir::toNativeSeparators(shopFolder)));
        }
    }
    if (*check) return runCheck(folder);
    if (*passwd) return runPasswd(folder, user);
    if (*backup) return runBackup(folder, file, overwrite);
    if (*restore) return runRestore(folder, file, overwrite);
    if (*newYear) return runNewYear(folder, newYearUser);
    if (*migrate) return runMigrate(folder, migrateServer, migrateFolder);
    // Exactly one of --show and --set was given, so this choice covers both.
    if (*key) return showKey ? runKeyShow(folder) : runKeySet(folder);
    if (*prefill) return runLoginPrefill(prefillUser, machines, clearPrefill);
    if (*generate) return runGenerate(folder, generateOptions);
    if (*billTemplate) return runBillTemplate(folder, replaceTemplate);
    if (*shop) {
        for (const auto& [flag, option] : shopOptions) {
            // Texts for options not given are removed, so only those on the command line change
            // the shop. An option given as an empty string stays and empties that detail.
            if (option->count() == 0) shopChanges.texts.erase(flag);
        }
        if (logoOption->count() > 0) shopChanges.logo = logoFile;
        return runShop(folder, shopChanges);
    }
    if (*bill) return runBill(folder, billOrder, billFile);
    if (*labels) return runLabels(folder, labelArgs);
    if (*importItems) {
        return runImportItems(folder, importFile, importPhotos, importDryRun, importSkipBad);
    }
    if (*reminders) {
        return runReminders(folder, remindersDate, remindersKind, remindersFormat, remindersOutput);
    }
    if (*report) {
        QMap<QString, QString> given;
        // Only options given on the command line are passed on, so readReportRequest gives the
        // rest the values the report's window opens with.
        for (const auto& [name, option] : reportFlags)
            if (option->count() > 0) given.insert(name, qs(reportValues[name]));
        return runReport(folder, reportName, given);
    }
    return Ok;
}
