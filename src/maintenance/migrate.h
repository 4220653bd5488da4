#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kestrano {

struct Context;
class Database;

// Moving a shop between its data files and a database on a PostgreSQL server.
//
// All or nothing: the target is made in one go (one server transaction, or
// new files in a new folder that is removed again on a failure), its tables
// and indexes from the same definitions the shop's set-up uses, and every row
// of every table copied by its columns' names. Before it is kept, the count
// of rows of every table and the sums of its amounts and numbers (IDs) are
// compared with the source's. The source's rows are never changed.

struct MigrateOptions {
    // Told before each table: how far (0 to 100) and which table comes next.
    std::function<void(int percent, const QString& step)> progress;
    // Called before each table is copied, with the step's name and the
    // target (in the middle of its transaction); a test throws from it, or
    // changes the target, to see that a failure leaves both sides as they were.
    std::function<void(const QString& step, Database& target)> beforeStep;
    QDateTime now;  // names the data files moved aside; invalid: the context's clock
    // To a folder: the new files' database password. Empty: a new random one,
    // kept on this computer for the new shop as init keeps one.
    QString databasePassword;
};

// One table copied: "general" or "year2024" (the schema, and the data file
// it stands for), the table, its rows and how long the copy took.
struct TableCopied {
    QString part;
    QString table;
    qint64 rows = 0;
    qint64 milliseconds = 0;
};

struct MigrateOutcome {
    enum class Result {
        Moved,
        WrongShop,    // the shop is not of the kind this direction moves from
        TargetTaken,  // the database holds a shop already, or the folder is not empty
        Busy,         // another program works on the shop
        Failed,       // nothing was kept: a failure, a check that found a difference
    };
    Result result = Result::Failed;
    QString message;  // why nothing was moved, or where the shop is now
    std::vector<TableCopied> tables;
    qint64 rows = 0;
    qint64 milliseconds = 0;  // the whole move, indexes and checks included
    // Dates stored as empty text, which the server keeps as no date.
    qint64 emptyDates = 0;
    // What the source holds beyond the definitions, left behind: "year2024:
    // Master.Extra", or a whole table.
    QStringList ignored;
    // To a server: the data files as they are kept in Backup/ now.
    QStringList movedFiles;
    // To a folder: the new shop's identifier, and whether its new password
    // was kept on this computer.
    QString shopId;
    bool passwordKept = false;
};

// Moves the shop of data files that ctx works on into the database at server
// (a libpq connection string without its password): the general data and
// every listed year, each year's file brought up to date first as the
// program's start does. Refused while another program works on the shop and
// when the database holds a shop already. Once the server has committed it,
// the folder names the server (Server.txt) and the data files are moved into
// Backup/ as <name>_MovedToServer_<time>.KBK; photos, IDs, reports and the
// shop's identifier stay, and so does its database password, which opens them.
MigrateOutcome migrateToServer(Context& ctx, const QString& server,
                               const MigrateOptions& options = {});

// Makes a new shop of data files in folder (empty or not there) from the
// server shop ctx works on, as the server holds it at one moment: its own
// identifier and database password, the general data file and one year data
// file per listed year, and a copy of the shop folder's photos, IDs, Misc,
// Reports and samples. The server's data is only read. On a failure the new
// files go again (the folder too, when it was made here).
MigrateOutcome migrateToFolder(Context& ctx, const QString& folder,
                               const MigrateOptions& options = {});

}  // namespace kestrano
