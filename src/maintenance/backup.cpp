#include "maintenance/backup.h"
#include "core/data_files.h"
#include "maintenance/server_backup.h"

#include "core/context.h"
#include "core/shop_lock.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/schema_updates.h"
#include "store/server_schemas.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kestrano {

namespace {

constexpr int kFileAccessError = 75;
const QChar kCr = QLatin1Char('\r');
const QString kCrLf = QStringLiteral("\r\n");

QString transientCopyPath(const Context& ctx) {
    return backupCopyFile(ctx.ProgramFolder);
}

QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

bool isBusy(const DbError& e) {
    return e.kind() == DbError::Kind::Busy;
}

void copyBytes(QFile& in, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw DbError(kFileAccessError,
                      QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            const QString why = out.errorString();
            out.close();
            QFile::remove(target);
            throw DbError(kFileAccessError, QStringLiteral("Cannot write %1: %2").arg(target, why));
        }
    }
    const bool readFailed = in.error() != QFileDevice::NoError;
    // On the disk before it is renamed into place, or a power cut could leave
    // an empty file under the target's name.
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (readFailed || !flushed || out.error() != QFileDevice::NoError) {
        QFile::remove(target);
        throw DbError(
            kFileAccessError,
            QStringLiteral("Cannot copy %1 to %2: %3")
                .arg(in.fileName(), target, readFailed ? in.errorString() : out.errorString()));
    }
}

void plainCopy(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw DbError(in.exists() ? kFileAccessError : DbError::FileNotFound,
                      QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    }
    copyBytes(in, target);
}

// A live data file may only be copied between saves: the program's own
// connection must be outside a transaction, and a read lock keeps other
// programs from writing while the bytes are copied.
void copyLiveDataFile(Context& ctx, const QString& dataFile, const QString& target) {
    Database& db = ctx.db(dataFile);
    if (db.inTransaction()) {
        throw DbError(backup_error::InUse,
                      QStringLiteral("%1 is in the middle of a save.").arg(dataFile));
    }
    QFile in(dataFile);
    if (!in.open(QIODevice::ReadOnly)) {
        throw DbError(kFileAccessError,
                      QStringLiteral("Cannot read %1: %2").arg(dataFile, in.errorString()));
    }
    Transaction readLock(db, Transaction::Kind::Read);
    try {
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError& e) {
        if (isBusy(e)) {
            throw DbError(backup_error::Locked,
                          QStringLiteral("%1 is locked by another program.").arg(dataFile));
        }
        throw;
    }
    copyBytes(in, target);
    // The lock is let go before the file is closed: closing any handle of the
    // file would drop the process's locks on it.
    readLock.commit();
    in.close();
}

// Opens a copy as the program would and checks every page.
void verifyCopy(const QString& path, const QString& password) {
    QString result;
    try {
        result = Database::open(path, password)->integrityCheck();
    } catch (const DbError& e) {
        throw DbError(
            backup_error::BadCopy,
            QStringLiteral("The copy %1 cannot be read back: %2").arg(path, e.description()));
    }
    if (result != QStringLiteral("ok")) {
        throw DbError(backup_error::BadCopy,
                      QStringLiteral("The copy %1 failed the integrity check: %2")
                          .arg(path, result.section(QLatin1Char('\n'), 0, 0)));
    }
}

// Every lock the engine takes lies in these bytes of a data file: the
// PENDING byte at 1 GiB, the RESERVED byte after it and the SHARED range.
constexpr off_t kEngineLockStart = 0x40000000;
constexpr off_t kEngineLockLength = 512;

// Holds a data file against every connection to it, in this process or any
// other, for as long as it lives; a save under way is waited for a while.
// The engine locks with classic POSIX locks, which a process loses when it
// closes any descriptor of the file; an open-file-description lock on the
// same bytes conflicts with every one of them and lasts until its own
// descriptor is closed, whatever else is opened and closed meanwhile.
class DataFileHold {
  public:
    DataFileHold(const QString& path, int waitMs) : m_path(path) {
        const QByteArray name = QFile::encodeName(path);
        short type = F_WRLCK;
        m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0 && (errno == EACCES || errno == EROFS)) {
            // A write-protected file: a read lock keeps every save out as well.
            m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            type = F_RDLCK;
        }
        if (m_fd < 0) {
            throw DbError(kFileAccessError,
                          QStringLiteral("Cannot read %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        QDeadlineTimer deadline(waitMs);
        for (;;) {
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            lock.l_start = kEngineLockStart;
            lock.l_len = kEngineLockLength;
            if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0) return;
            const int error = errno;
            if (error != EAGAIN && error != EACCES) {
                ::close(m_fd);
                throw DbError(kFileAccessError,
                              QStringLiteral("Cannot lock %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))));
            }
            if (deadline.hasExpired()) {
                ::close(m_fd);
                throw DbError(backup_error::Locked,
                              QStringLiteral("%1 is locked by another program.").arg(path));
            }
            QThread::msleep(20);
        }
    }
    ~DataFileHold() { ::close(m_fd); }
    DataFileHold(const DataFileHold&) = delete;
    DataFileHold& operator=(const DataFileHold&) = delete;

    // The bytes as they lie, read through the held descriptor.
    void copyTo(const QString& target) {
        QFile in(m_path);
        if (!in.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            throw DbError(kFileAccessError,
                          QStringLiteral("Cannot read %1: %2").arg(m_path, in.errorString()));
        }
        copyBytes(in, target);
    }

  private:
    QString m_path;
    int m_fd = -1;
};

// Writes target through a partial file beside it, which is checked before it
// takes the target's place. A journal left beside the old target belongs to
// the old file and must not be applied to the new one.
template <typename WriteCopy>
void placeVerifiedCopy(const QString& target, const QString& password, WriteCopy writeCopy) {
    const QString partial = partialPathFor(target);
    QFile::remove(partial);
    try {
        writeCopy(partial);
        verifyCopy(partial, password);
        QFile::remove(journalOf(target));
        renameOver(partial, target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

BackupResult resultOf(int number) {
    switch (number) {
        case backup_error::InUse:
            return BackupResult::InUse;
        case backup_error::Locked:
        case backup_error::OtherConnections:
            return BackupResult::Locked;
        case backup_error::NotABackup:
            return BackupResult::Refused;
        default:
            return BackupResult::Failed;
    }
}

// The messages of the known errors, and of any other for the named operation.
BackupOutcome failureOutcome(const DbError& e, const QString& operation, const QString& errorWords,
                             const QString& inUseFile) {
    const QString caption = kAppTitle + QStringLiteral(" : ") + operation;
    Notice notice;
    switch (e.number()) {
        case backup_error::InUse:
            notice = Notice::error(inUseFile + QStringLiteral(" is in use !") + kCr +
                                       QStringLiteral("Close all windows and try again"),
                                   caption);
            break;
        case backup_error::Locked:
            notice = Notice::error(QStringLiteral("Data file is opened, So ") + kCrLf +
                                   QStringLiteral("Please Close all ") +
                                   QStringLiteral("KESTRANO") + QStringLiteral(" forms."));
            break;
        case backup_error::OtherConnections:
            notice = Notice::error(e.description(), caption);
            break;
        default:
            notice = Notice::error(errorWords + kCr + QStringLiteral("Error ") +
                                       QString::number(e.number()) + QStringLiteral(" : ") +
                                       e.description(),
                                   caption);
            break;
    }
    return {resultOf(e.number()), {notice}};
}

BackupOutcome backupFailure(const Context& ctx, const DbError& e) {
    return failureOutcome(e, QStringLiteral("Backup"), QStringLiteral("Error while backup"),
                          ctx.YearDataFile);
}

// A backup written over a file of the Data folder would take the place of a
// data file under the program's open connection.
void refuseDataFolderTarget(const Context& ctx, const QString& target) {
    auto real = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    if (real(QFileInfo(target).absolutePath()) == real(dataFolder(ctx.ProgramFolder))) {
        throw DbError(kFileAccessError,
                      QStringLiteral("A backup is never written into the Data folder: ") + target);
    }
}

const QRegularExpression& fourDigits() {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re;
}

[[noreturn]] void refuse(const QString& reason) {
    throw DbError(backup_error::NotABackup, reason);
}

}  // namespace

QString partialPathFor(const QString& target) {
    return target + QStringLiteral(".partial");
}

// Replaces target by source in one step; both lie in the same folder.
void renameOver(const QString& source, const QString& target) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
    if (ec) {
        throw DbError(kFileAccessError,
                      QStringLiteral("Cannot move %1 to %2: %3")
                          .arg(source, target, QString::fromStdString(ec.message())));
    }
    // Makes the new name itself durable.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

QString weekdayName(const QDate& date) {
    return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString autoBackupFileName(const QString& backupType, const QDateTime& now) {
    if (backupType == QStringLiteral("Day")) return weekdayName(now.date());
    if (backupType == QStringLiteral("Day with Time")) {
        return weekdayName(now.date()) + QLatin1Char('_') +
               QLocale::c().toString(now.time(), QStringLiteral("hhmmAP"));
    }
    return now.date().toString(QStringLiteral("yyyyMMdd"));
}

QString withBackupExtension(const QString& path) {
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    return path + QLatin1Char('.') + kBackupExtension;
}

void backupYearDataFile(Context& ctx, const QString& target) {
    backupDataFile(ctx, ctx.YearDataFile, target);
}

void backupShop(Context& ctx, const QString& target) {
    if (!ctx.files.onServer()) {
        backupYearDataFile(ctx, target);
        return;
    }
    refuseDataFolderTarget(ctx, target);
    dumpServerShop(ctx.files.server(), target, serverSchemaOf(ctx.YearDataFile));
}

void backupDataFile(Context& ctx, const QString& dataFile, const QString& target) {
    refuseDataFolderTarget(ctx, target);
    placeVerifiedCopy(target, ctx.files.password(),
                      [&](const QString& partial) { copyLiveDataFile(ctx, dataFile, partial); });
}

BackupYear inspectBackup(const QString& path, const QString& password) {
    if (!QFileInfo(path).isFile()) refuse(QStringLiteral("The file %1 does not exist.").arg(path));
    if (isServerBackupFile(path)) {
        refuse(QStringLiteral("%1 is a backup of a shop kept on a PostgreSQL server (made by "
                              "pg_dump); this shop keeps its data in data files, so it cannot be "
                              "restored here.")
                   .arg(path));
    }
    std::unique_ptr<Database> db;
    try {
        db = Database::open(path, password);
    } catch (const DbError& e) {
        refuse(e.description());
    }
    BackupYear year;
    try {
        const QString integrity = db->integrityCheck();
        if (integrity != QStringLiteral("ok")) {
            refuse(QStringLiteral("%1 is damaged: %2")
                       .arg(path, integrity.section(QLatin1Char('\n'), 0, 0)));
        }
        if (!db->hasTable(QStringLiteral("YearCode"))) {
            refuse(
                QStringLiteral("%1 is not a year data file: it has no YearCode table.").arg(path));
        }
        const RecordSet rs = db->query(
            QStringLiteral("SELECT OpeningYear, ClosingYear FROM YearCode ORDER BY rowid LIMIT 1"));
        if (rs.isEmpty()) {
            refuse(QStringLiteral("%1 does not name its financial year: its YearCode table is "
                                  "empty.")
                       .arg(path));
        }
        year.openingYear = rs.value(0, 0).toString();
        year.closingYear = rs.value(0, 1).toString();
    } catch (const DbError& e) {
        if (e.number() == backup_error::NotABackup) throw;
        refuse(QStringLiteral("%1 is damaged: %2").arg(path, e.description()));
    }
    // The year becomes part of a file name: nothing but four digits will do.
    if (!fourDigits().match(year.openingYear).hasMatch() ||
        !fourDigits().match(year.closingYear).hasMatch()) {
        refuse(QStringLiteral("The financial year in %1 is not a pair of four-digit years: "
                              "\"%2\" to \"%3\".")
                   .arg(path, year.openingYear, year.closingYear));
    }
    return year;
}

QString restoreTargetPath(const Context& ctx, const BackupYear& year) {
    return yearDataFile(ctx.ProgramFolder, year.openingYear);
}

QString restoreBackupFile(Context& ctx, const QString& backupPath, const BackupYear& year,
                          const QDateTime& now, const RestoreOptions& options) {
    const QString target = restoreTargetPath(ctx, year);
    for (const QString& path : {target, backupPath}) {
        if (ctx.files.isOpen(path) && ctx.files.open(path).inTransaction()) {
            throw DbError(backup_error::InUse,
                          QStringLiteral("%1 is in the middle of a save.").arg(path));
        }
    }
    ctx.files.close(target);

    const QString journal = journalOf(target);
    const QString staging = restoreStagingFile(ctx.ProgramFolder, year.openingYear);
    QString kept;
    bool liveFileTouched = false;
    std::optional<DataFileHold> hold;
    try {
        // Made and checked first, so the live file is held only for the copy
        // aside and the rename.
        QFile::remove(staging);
        plainCopy(backupPath, staging);
        verifyCopy(staging, ctx.files.password());

        if (QFileInfo::exists(target)) {
            hold.emplace(target, options.lockWaitMs);
            // Kept as it lies on disk, with a journal it may have left, before
            // anything opens it: opening would already roll that journal back.
            const QString backupFolder = ctx.folder(QStringLiteral("Backup"));
            if (!QDir().mkpath(backupFolder)) {
                throw DbError(kFileAccessError,
                              QStringLiteral("Cannot create the folder ") + backupFolder);
            }
            kept = QDir(backupFolder)
                       .filePath(QFileInfo(target).completeBaseName() +
                                 QStringLiteral("_BeforeRestore_") +
                                 now.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                 QLatin1Char('.') + kBackupExtension);
            QFile::remove(kept);
            QFile::remove(journalOf(kept));
            hold->copyTo(kept);
            if (QFileInfo::exists(journal)) plainCopy(journal, journalOf(kept));
        }

        if (options.beforeReplace) options.beforeReplace();
        // A journal left by the old file must never be applied to the new one.
        liveFileTouched = true;
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            throw DbError(kFileAccessError, QStringLiteral("Cannot remove ") + journal);
        }
        renameOver(staging, target);
    } catch (...) {
        QFile::remove(staging);
        // Once the live file was touched, the kept copy is what remains of it.
        if (!kept.isEmpty() && !liveFileTouched) {
            QFile::remove(kept);
            QFile::remove(journalOf(kept));
        }
        throw;
    }
    return kept;
}

ManualBackup::ManualBackup(Context& ctx)
    : m_ctx(ctx), m_now(ctx.clock.now()), m_transient(transientCopyPath(ctx)) {}

ManualBackup::~ManualBackup() {
    QFile::remove(m_transient);
}

std::optional<BackupOutcome> ManualBackup::start() {
    try {
        // The server's data is dumped at the end, straight to the target.
        if (m_ctx.files.onServer()) {
            requireServerTools();
            return std::nullopt;
        }
        QFile::remove(m_transient);
        copyLiveDataFile(m_ctx, m_ctx.YearDataFile, m_transient);
    } catch (const DbError& e) {
        QFile::remove(m_transient);
        return backupFailure(m_ctx, e);
    }
    return std::nullopt;
}

QString ManualBackup::dialogFolder() const {
    return m_ctx.folder(QStringLiteral("Backup"));
}

QString ManualBackup::proposedName() const {
    return weekdayName(m_now.date());
}

QString ManualBackup::dialogFilter() {
    return QStringLiteral("Backup Files (*.") + kBackupExtension + QLatin1Char(')');
}

QString ManualBackup::targetPath(const QString& chosen) const {
    return withBackupExtension(QDir(dialogFolder()).absoluteFilePath(chosen));
}

std::optional<BackupOutcome> ManualBackup::refusal(const QString& target) const {
    try {
        refuseDataFolderTarget(m_ctx, target);
    } catch (const DbError& e) {
        return backupFailure(m_ctx, e);
    }
    return std::nullopt;
}

BackupOutcome ManualBackup::finish(const QString& target) {
    try {
        refuseDataFolderTarget(m_ctx, target);
        if (m_ctx.files.onServer()) {
            backupShop(m_ctx, target);
        } else {
            placeVerifiedCopy(target, m_ctx.files.password(),
                              [&](const QString& partial) { plainCopy(m_transient, partial); });
        }
    } catch (const DbError& e) {
        return backupFailure(m_ctx, e);
    }
    return {BackupResult::Done,
            {Notice::information(QStringLiteral("Data Backup Completed Successfully."))}};
}

BackupOutcome automaticBackup(Context& ctx) {
    // Without a financial year there is no year data file to keep.
    if (ctx.YearDataFile.isEmpty()) return {BackupResult::Cancelled, {}};
    const QString folder = ctx.folder(QStringLiteral("Backup"));
    const QString target = QDir(folder).filePath(
        autoBackupFileName(ctx.BackupType, ctx.clock.now()) + QLatin1Char('.') + kBackupExtension);
    BackupOutcome outcome;
    try {
        if (!QFileInfo(folder).isDir()) {
            outcome.notices << Notice::information(
                QStringLiteral("Backup path not found, saving to path ") +
                QDir::toNativeSeparators(folder));
            if (!QDir().mkpath(folder)) {
                throw DbError(kFileAccessError, QStringLiteral("Cannot create the folder ") +
                                                    QDir::toNativeSeparators(folder));
            }
        }
        backupShop(ctx, target);
    } catch (const DbError& e) {
        BackupOutcome failed = backupFailure(ctx, e);
        failed.notices = outcome.notices + failed.notices;
        return failed;
    }
    outcome.notices << Notice::information(
        QStringLiteral("Auto Data Backup Completed Successfully.") + kCrLf +
        QStringLiteral("Path: ") + QDir::toNativeSeparators(target));
    return outcome;
}

namespace {
bool restoredFileLacksColumns(Context& ctx) {
    try {
        return !missingColumns(ctx.yearDb(), yearTables()).isEmpty() ||
               !missingColumns(ctx.generalDb(), generalTables()).isEmpty();
    } catch (const DbError&) {
        return true;  // the update reports what is wrong
    }
}
}  // namespace

QString restore_dialog::warning() {
    return QStringLiteral("Use this option only if current data file is corrupted/missing") + kCr +
           QStringLiteral("Restore will overwrite current data file with older version !") + kCr +
           kCr + QStringLiteral("                Do you wish to continue ?");
}

QString restore_dialog::otherProgramsRefusal() {
    return QStringLiteral(
               "Another program is working on the shop: Kestrano or kestrano-admin, run by "
               "any user of this computer. Nothing was restored.") +
           kCr +
           QStringLiteral(
               "Close Kestrano wherever else it is open on this computer and let kestrano-admin "
               "commands finish, then restore again.");
}

QString restore_dialog::otherConnectionsRefusal(int count) {
    return QStringLiteral(
               "The shop's database is in use: %1 other %2 connected to it (Kestrano on "
               "another counter, kestrano-admin, or another program). Nothing was restored.")
               .arg(count)
               .arg(count == 1 ? QStringLiteral("counter or program is")
                               : QStringLiteral("counters or programs are")) +
           kCr +
           QStringLiteral(
               "Close Kestrano on every other counter and the other programs on the "
               "shop's database, then restore again.");
}

QString restore_dialog::fileFilter() {
    return QStringLiteral("Restore Files (*.") + kBackupExtension + QLatin1Char(')');
}

RestorePlan planRestore(Context& ctx, const QString& chosen) {
    RestorePlan plan;
    plan.source = chosen;
    try {
        if (ctx.files.onServer()) {
            plan.year = inspectServerBackup(chosen);
            auto server = Database::connect(ctx.files.server(), {});
            plan.target = server->path();
            plan.targetExists = schemaExists(*server, serverSchemaOf(ctx.GeneralDataFile));
        } else {
            plan.year = inspectBackup(chosen, ctx.files.password());
        }
    } catch (const DbError& e) {
        plan.refusal = BackupOutcome{
            BackupResult::Refused,
            {Notice::error(
                QStringLiteral("The chosen file cannot be restored; nothing was changed.") + kCr +
                    e.description(),
                restore_dialog::kCaption)}};
        return plan;
    }
    plan.notices << Notice::information(QStringLiteral("The specified data file is related to ") +
                                        kCrLf + QStringLiteral("Financial Year ") +
                                        plan.year.label() + QLatin1Char('.'));
    if (ctx.files.onServer()) return plan;
    plan.target = restoreTargetPath(ctx, plan.year);
    plan.targetExists = QFileInfo::exists(plan.target);
    return plan;
}

namespace {

// The shop to this program alone for as long as it lives: its own shared lock
// turns exclusive, and back afterwards.
class ShopToItself {
  public:
    explicit ShopToItself(Context& ctx) : m_alone(ctx.shopLock) {
        switch (m_alone.result()) {
            case ShopLock::Result::Taken:
                break;
            case ShopLock::Result::Busy:
                m_refusal = BackupOutcome{BackupResult::Locked,
                                          {Notice::error(restore_dialog::otherProgramsRefusal(),
                                                         restore_dialog::kCaption)}};
                break;
            case ShopLock::Result::Failed:
                m_refusal = BackupOutcome{BackupResult::Failed,
                                          {Notice::error(QStringLiteral("Error while Restore") +
                                                             kCr + ctx.shopLock.errorString(),
                                                         restore_dialog::kCaption)}};
                break;
        }
    }

    const std::optional<BackupOutcome>& refusal() const { return m_refusal; }

  private:
    ShopAlone m_alone;
    std::optional<BackupOutcome> m_refusal;
};

BackupOutcome restoreFailure(const DbError& e, const QString& target) {
    return failureOutcome(e, QStringLiteral("Restore"), QStringLiteral("Error while Restore"),
                          target);
}

// A server shop's whole data was replaced: the program goes on with it as
// it would start on it, its current year read again and brought up to date.
void reopenRestoredServerShop(Context& ctx) {
    if (ctx.GeneralDataFile.isEmpty() || !Set_Basic_Values(ctx)) return;
    if (restoredFileLacksColumns(ctx)) Update_Database_Changes(ctx);
}

}  // namespace

std::optional<BackupOutcome> restoreRefusedNow(Context& ctx) {
    std::optional<BackupOutcome> refusal = ShopToItself(ctx).refusal();
    if (refusal || !ctx.files.onServer()) return refusal;
    try {
        auto server = Database::connect(ctx.files.server(), {});
        if (const int others = otherPrograms(*server)) {
            return restoreFailure(DbError(backup_error::OtherConnections,
                                          restore_dialog::otherConnectionsRefusal(others)),
                                  {});
        }
    } catch (const DbError& e) {
        return restoreFailure(e, {});
    }
    return std::nullopt;
}

BackupOutcome restoreFromPlan(Context& ctx, const RestorePlan& plan) {
    if (plan.refusal) return *plan.refusal;
    // Only this program may work on the shop while a file of it is replaced.
    const ShopToItself alone(ctx);
    if (alone.refusal()) return *alone.refusal();

    if (ctx.files.onServer()) {
        try {
            restoreServerBackup(ctx, plan.source, ctx.clock.now());
        } catch (const DbError& e) {
            return restoreFailure(e, plan.target);
        }
        reopenRestoredServerShop(ctx);
        return {BackupResult::Done, {Notice::information(QStringLiteral("Restore Over."))}};
    }

    try {
        restoreBackupFile(ctx, plan.source, plan.year, ctx.clock.now());
    } catch (const DbError& e) {
        return restoreFailure(e, plan.target);
    }
    // The program goes on with the restored file: an older one gets the
    // columns it lacks now, not at the next start.
    if (QFileInfo(plan.target) == QFileInfo(ctx.YearDataFile) && restoredFileLacksColumns(ctx)) {
        Update_Database_Changes(ctx);
    }
    return {BackupResult::Done, {Notice::information(QStringLiteral("Restore Over."))}};
}

}  // namespace kestrano
