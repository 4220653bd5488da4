#include "maintenance/server_backup.h"

#include "core/context.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"
#include "store/pg_database.h"
#include "store/schema.h"
#include "store/schema_updates.h"
#include "store/server_address.h"
#include "store/server_schemas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVersionNumber>

#include <algorithm>

namespace kestrano {

namespace {

constexpr int kFileAccessError = 75;
const QByteArray kArchiveMagic = QByteArrayLiteral("PGDMP");
const QString kGeneralSchema = QStringLiteral("general");

// What an archive's table of contents names: its schemas and their tables.
struct ArchiveContents {
    QSet<QString> schemas;
    QMap<QString, QSet<QString>> tables;
    QStringList lines;  // the table of contents as pg_restore --list gives it
};

struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString error;  // what the program said on failure
};

// The last lines a client program wrote on failure: the reason, without the
// noise before it.
QString lastWords(const QByteArray& err) {
    QStringList lines = QString::fromLocal8Bit(err).trimmed().split(QLatin1Char('\n'));
    if (lines.size() > 4) lines = lines.mid(lines.size() - 4);
    return lines.join(QLatin1Char(' ')).simplified();
}

ToolRun runTool(const QString& name, const QStringList& arguments) {
    const QString program = findServerTool(name);
    if (program.isEmpty()) requireServerTools();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ToolRun run;
    if (!process.waitForStarted(-1)) {
        run.error = QStringLiteral("%1 could not be started: %2").arg(name, process.errorString());
        return run;
    }
    process.waitForFinished(-1);
    run.out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok) {
        run.error = process.exitStatus() == QProcess::NormalExit
                        ? lastWords(err)
                        : QStringLiteral("%1 stopped: %2").arg(name, process.errorString());
        if (run.error.isEmpty()) {
            run.error = QStringLiteral("%1 ended with code %2").arg(name).arg(process.exitCode());
        }
    }
    return run;
}

// An archive named on the tools' command line: a whole path, so that no
// file's name can be read as an option.
QString archiveArgument(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// The connection string for the client programs: libpq takes the password
// from its password file, never from their command line.
QString toolConnection(const QString& server) {
    const ServerAddress address = splitServerAddress(server);
    if (!address.ok) {
        throw DbError(kFileAccessError,
                      QStringLiteral("The shop's server cannot be read: ") + address.error);
    }
    return QStringLiteral("--dbname=") + address.connection;
}

// Reads the archive's table of contents; false with pg_restore's words when
// it cannot be read.
bool listArchive(const QString& path, ArchiveContents* contents, QString* error) {
    const ToolRun run =
        runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), archiveArgument(path)});
    if (!run.ok) {
        *error = run.error;
        return false;
    }
    // "218; 1259 17141 TABLE general master kestrano": entry, catalogue,
    // object, kind, schema, name, owner.
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        contents->lines << line;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 6) continue;
        if (words.at(3) == QStringLiteral("SCHEMA") && words.at(4) == QStringLiteral("-")) {
            contents->schemas.insert(words.at(5));
        } else if (words.at(3) == QStringLiteral("TABLE") && words.size() >= 7) {
            contents->tables[words.at(4)].insert(words.at(5));
        }
    }
    return true;
}

// Reads every block of the archive, its data decompressed, and writes
// nothing: what a restore would read.
bool readsBackWhole(const QString& path, QString* error) {
    const ToolRun run =
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--file=") + QProcess::nullDevice(), archiveArgument(path)});
    if (!run.ok) *error = run.error;
    return run.ok;
}

QString yearSchemaOf(const QString& schema) {
    static const QRegularExpression re(QStringLiteral("^year([0-9]{4})$"));
    const QRegularExpressionMatch m = re.match(schema);
    return m.hasMatch() ? m.captured(1) : QString();
}

// What the archive lacks of a shop; empty when it holds the general data
// with each of its tables and the year schema asked for.
QString missingFromShop(const ArchiveContents& contents, const QString& yearSchema) {
    if (!contents.schemas.contains(kGeneralSchema)) {
        return QStringLiteral("it holds no general data (schema %1)").arg(kGeneralSchema);
    }
    QStringList missing;
    for (const TableDef& table : generalTables()) {
        // A shop saved before a table was kept gets it when it is opened.
        if (isAddedToGeneralFile(table.name)) continue;
        if (!contents.tables.value(kGeneralSchema).contains(table.name.toLower())) {
            missing << table.name;
        }
    }
    if (!missing.isEmpty()) {
        return QStringLiteral("its general data lacks the tables ") +
               missing.join(QStringLiteral(", "));
    }
    if (!yearSchema.isEmpty() && !contents.schemas.contains(yearSchema)) {
        return QStringLiteral("it holds no schema %1 of the current year").arg(yearSchema);
    }
    return {};
}

enum class Check { Shop, ReadsBack };

// Dumps the database into target through a partial file, checked first.
void placeCheckedDump(const QString& server, const QString& target, Check check,
                      const QString& yearSchema) {
    const QString connection = toolConnection(server);
    const QString partial = partialPathFor(target);
    QFile::remove(partial);
    try {
        // The archive holds the shop's data in the clear: made for its owner
        // alone before pg_dump writes a byte into it.
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw DbError(kFileAccessError,
                          QStringLiteral("Cannot write %1: %2").arg(partial, file.errorString()));
        }
        file.close();
        const ToolRun dump = runTool(
            QStringLiteral("pg_dump"),
            {QStringLiteral("--format=custom"), QStringLiteral("--file=") + partial, connection});
        if (!dump.ok) {
            throw DbError(
                kFileAccessError,
                QStringLiteral("pg_dump could not back up the shop's database: ") + dump.error);
        }
        ArchiveContents contents;
        QString error;
        if (!listArchive(partial, &contents, &error) || !readsBackWhole(partial, &error)) {
            throw DbError(
                backup_error::BadCopy,
                QStringLiteral("The copy %1 cannot be read back: %2").arg(partial, error));
        }
        if (check == Check::Shop) {
            const QString missing = missingFromShop(contents, yearSchema);
            if (!missing.isEmpty()) {
                throw DbError(
                    backup_error::BadCopy,
                    QStringLiteral("The copy %1 failed its check: %2.").arg(partial, missing));
            }
        }
        renameOver(partial, target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

[[noreturn]] void refuse(const QString& reason) {
    throw DbError(backup_error::NotABackup, reason);
}

// A name for the file kept before a restore, from the database's: letters,
// digits and the few signs a file name takes anywhere.
}  // namespace

QString serverBackupName(Database& server, const QString& why, const QDateTime& now) {
    QString name;
    for (const QChar c : server.scalar(QStringLiteral("SELECT current_database()")).toString()) {
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ||
            c == QLatin1Char('-')) {
            name += c;
        }
    }
    return (name.isEmpty() ? QStringLiteral("Shop") : name.left(60)) + QLatin1Char('_') + why +
           QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') +
           kBackupExtension;
}

QString findServerTool(const QString& name, const QStringList& pathFolders,
                       const QString& versionsRoot) {
    const QString onPath = QStandardPaths::findExecutable(name, pathFolders);
    if (!onPath.isEmpty() || versionsRoot.isEmpty()) return onPath;
    QStringList versions = QDir(versionsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : versions) {
        const QFileInfo tool(QDir(versionsRoot).filePath(version + QStringLiteral("/bin/") + name));
        if (tool.isFile() && tool.isExecutable()) return tool.absoluteFilePath();
    }
    return {};
}

QString findServerTool(const QString& name) {
    QStringList path;
    for (const QString& folder :
         qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        path << folder;
    }
    // An empty list would have findExecutable search the system's PATH anyway.
    if (path.isEmpty()) path << QStringLiteral("/nonexistent");
    return findServerTool(name, path, QStringLiteral("/usr/lib/postgresql"));
}

void requireServerTools() {
    for (const QString& name : {QStringLiteral("pg_dump"), QStringLiteral("pg_restore")}) {
        if (!findServerTool(name).isEmpty()) continue;
        throw DbError(
            kFileAccessError,
            QStringLiteral(
                "%1 was not found (on the PATH, nor in /usr/lib/postgresql/<version>/bin). "
                "The backups of a shop kept on a server need the PostgreSQL client "
                "programs of the server's version: on Debian, install the package "
                "postgresql-client-15.")
                .arg(name));
    }
}

bool isServerBackupFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kArchiveMagic.size()) == kArchiveMagic;
}

void dumpServerShop(const QString& server, const QString& target, const QString& yearSchema) {
    placeCheckedDump(server, target, Check::Shop, yearSchema);
}

BackupYear inspectServerBackup(const QString& path) {
    if (!QFileInfo(path).isFile()) refuse(QStringLiteral("The file %1 does not exist.").arg(path));
    if (!isServerBackupFile(path)) {
        refuse(QStringLiteral("%1 is not a backup of a shop kept on a server (made by pg_dump): "
                              "a backup of a data file, or any other file, cannot be restored "
                              "into the shop's database.")
                   .arg(path));
    }
    ArchiveContents contents;
    QString error;
    if (!listArchive(path, &contents, &error)) {
        refuse(QStringLiteral("%1 is damaged: %2").arg(path, error));
    }
    const QString missing = missingFromShop(contents, {});
    if (!missing.isEmpty())
        refuse(QStringLiteral("%1 is no backup of a shop: %2.").arg(path, missing));
    QString latest;
    for (const QString& schema : contents.schemas) latest = std::max(latest, yearSchemaOf(schema));
    if (latest.isEmpty()) {
        refuse(QStringLiteral("%1 holds no financial year.").arg(path));
    }
    if (!readsBackWhole(path, &error)) refuse(QStringLiteral("%1 is damaged: %2").arg(path, error));
    BackupYear year;
    year.openingYear = latest;
    year.closingYear = QString::number(latest.toInt() + 1);
    return year;
}

QString restoreServerBackup(Context& ctx, const QString& backupPath, const QDateTime& now) {
    for (const QString& path : {ctx.GeneralDataFile, ctx.YearDataFile}) {
        if (!path.isEmpty() && ctx.files.isOpen(path) && ctx.files.open(path).inTransaction()) {
            throw DbError(backup_error::InUse,
                          QStringLiteral("%1 is in the middle of a save.").arg(path));
        }
    }
    ctx.files.closeAll();
    const QString server = ctx.files.server();
    const QString connection = toolConnection(server);
    requireServerTools();
    auto db = Database::connect(server, {});
    if (const int others = otherPrograms(*db)) {
        throw DbError(backup_error::OtherConnections,
                      restore_dialog::otherConnectionsRefusal(others));
    }

    // Only the objects of the shop are replaced: the extensions stay, and are
    // made first in a new database. Dropping them would take along the
    // tables of any year the backup does not hold.
    ArchiveContents contents;
    QString error;
    if (!listArchive(backupPath, &contents, &error)) {
        throw DbError(backup_error::NotABackup,
                      QStringLiteral("%1 is damaged: %2").arg(backupPath, error));
    }
    QTemporaryFile list(QDir(QDir::tempPath()).filePath(QStringLiteral("kestrano-restore-XXXXXX")));
    if (!list.open()) {
        throw DbError(kFileAccessError,
                      QStringLiteral("Cannot write a temporary file: ") + list.errorString());
    }
    static const QRegularExpression extension(
        QStringLiteral("^\\S+ \\S+ \\S+ (EXTENSION|COMMENT - EXTENSION) "));
    for (const QString& line : contents.lines) {
        if (!extension.match(line).hasMatch()) list.write(line.toUtf8() + '\n');
    }
    if (!list.flush()) {
        throw DbError(
            kFileAccessError,
            QStringLiteral("Cannot write %1: %2").arg(list.fileName(), list.errorString()));
    }

    QString kept;
    if (schemaExists(*db, kGeneralSchema)) {
        const QString backupFolder = ctx.folder(QStringLiteral("Backup"));
        if (!QDir().mkpath(backupFolder)) {
            throw DbError(kFileAccessError,
                          QStringLiteral("Cannot create the folder ") + backupFolder);
        }
        kept = QDir(backupFolder)
                   .filePath(serverBackupName(*db, QStringLiteral("BeforeRestore"), now));
        // Kept as it is, whatever it lacks: a restore is for data gone wrong.
        placeCheckedDump(server, kept, Check::ReadsBack, {});
    }
    try {
        addShopExtensions(*db);
        const ToolRun restore =
            runTool(QStringLiteral("pg_restore"),
                    {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                     QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                     QStringLiteral("--use-list=") + list.fileName(), connection,
                     archiveArgument(backupPath)});
        if (!restore.ok) {
            throw DbError(kFileAccessError,
                          QStringLiteral("pg_restore could not restore %1; the shop's data is as "
                                         "it was: %2")
                              .arg(backupPath, restore.error));
        }
    } catch (...) {
        // The data is as it was: the copy of it is not needed.
        if (!kept.isEmpty()) QFile::remove(kept);
        throw;
    }
    ctx.files.closeAll();
    return kept;
}

}  // namespace kestrano
