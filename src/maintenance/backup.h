#pragma once

#include "core/notice.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrano {

struct Context;

inline const QString kBackupExtension = QStringLiteral("KBK");

// Error numbers of backup and restore, as the operator's messages know them.
namespace backup_error {
// A connection of this program is in the middle of a save on the file.
constexpr int InUse = 3196;
// Another program holds a lock on the file.
constexpr int Locked = 3356;
// The file chosen for restore is no backup that may be restored.
constexpr int NotABackup = 3049;
// A copy failed the check made before it is reported as done.
constexpr int BadCopy = 3343;
// Other counters or programs are connected to a server shop's database.
constexpr int OtherConnections = 3734;
}  // namespace backup_error

// How a backup or a restore ended.
enum class BackupResult { Done, Cancelled, InUse, Locked, Refused, Failed };

// The name of the day, in English whatever the machine's language ("Monday").
QString weekdayName(const QDate& date);

// The automatic backup's file name, without extension: "Date" gives yyyyMMdd,
// "Day" the weekday, "Day with Time" the weekday, "_" and the time as hhmm with
// AM or PM (Monday_0930PM). Any other type is named as "Date".
QString autoBackupFileName(const QString& backupType, const QDateTime& now);

// A backup file's path: the extension "KBK" is added to a name typed without one.
QString withBackupExtension(const QString& path);

// The financial year a backup file belongs to, from its YearCode row.
struct BackupYear {
    QString openingYear;  // four digits
    QString closingYear;  // four digits

    QString label() const { return openingYear + QLatin1Char('-') + closingYear; }
};

// The operations below throw DbError; they are what the windows' commands and
// kestrano-admin share.

// Writes a backup of the current year data file to target, replacing it. The
// copy is taken while no save is under way (InUse when this program is in the
// middle of one, Locked when another program holds the file longer than the
// wait) and is opened with the password and checked before it takes the
// target's place; a copy that fails the check is removed (BadCopy).
void backupYearDataFile(Context& ctx, const QString& target);
// Replaces target by source in one step, the new name made durable; both
// lie in the same folder. Throws DbError.
void renameOver(const QString& source, const QString& target);
// Where a backup is written and checked before it takes the target's name.
QString partialPathFor(const QString& target);

// The shop's backup to target, replacing it: the current year data file
// (backupYearDataFile), or on a server the whole database (dumpServerShop,
// with the current year's schema checked for).
void backupShop(Context& ctx, const QString& target);

// The same as backupYearDataFile for any of the shop's data files: the
// general one or a year's.
void backupDataFile(Context& ctx, const QString& dataFile, const QString& target);

// Checks a file chosen for restore without changing it: it opens with the
// password, passes the integrity check and has a YearCode row whose years are
// four digits. Throws NotABackup with the reason otherwise (a server shop's
// backup is told as such).
BackupYear inspectBackup(const QString& path, const QString& password);

// The year data file a backup of that year restores.
QString restoreTargetPath(const Context& ctx, const BackupYear& year);

// How restoreBackupFile waits, and a look at its one delicate moment.
struct RestoreOptions {
    // How long a save under way in another connection may keep the file
    // before the restore gives up (Locked).
    int lockWaitMs = 5000;
    // Called while the file is held, its copy kept aside and the new file
    // checked, just before the new file takes its name.
    std::function<void()> beforeReplace;
};

// Puts an inspected backup in the place of its year's data file. The file it
// replaces is first copied into Backup/ (its path is given back; empty when
// there was none), then the new file is copied beside it in Data/ and renamed
// over it, so a failure half-way leaves the old file in place. From before the
// copy aside until the rename the old file is held against every connection to
// it, in any process, so no save can land in it unseen. The program's
// connection to the file is closed; the next use reopens the restored file.
// The caller holds the shop lock exclusively.
QString restoreBackupFile(Context& ctx, const QString& backupPath, const BackupYear& year,
                          const QDateTime& now, const RestoreOptions& options = {});

// What the commands decide; their windows ask the questions and show the
// notices, in order.

// How a command ended, and what the operator is told.
struct BackupOutcome {
    BackupResult result = BackupResult::Done;
    QList<Notice> notices;
};

inline const QString kOverwriteQuestion = QStringLiteral("Data file already exists! overwrite?");

// "Backup": the year data file is first copied to Data/Temp.MDB, then the
// operator chooses where the backup goes (in Backup/, proposed: the weekday).
// The transient copy is removed when this ends. The proposed name is of the
// day it starts (ctx.clock). A server shop's database is dumped at the end,
// straight to the target (backupShop); the start only finds the programs.
class ManualBackup {
  public:
    explicit ManualBackup(Context& ctx);
    ~ManualBackup();
    ManualBackup(const ManualBackup&) = delete;
    ManualBackup& operator=(const ManualBackup&) = delete;

    // Takes the copy; the outcome of a failure, or nothing when it worked.
    std::optional<BackupOutcome> start();

    // The save dialog.
    static inline const QString kDialogTitle = QStringLiteral("Save backup as");
    QString dialogFolder() const;
    QString proposedName() const;
    static QString dialogFilter();

    // The file a chosen name stands for: in Backup/ unless a folder is given,
    // with the extension KBK when it has none.
    QString targetPath(const QString& chosen) const;
    // A target that may not be written (inside the Data folder), before any question.
    std::optional<BackupOutcome> refusal(const QString& target) const;
    // Writes the backup to the target, replacing it.
    BackupOutcome finish(const QString& target);

  private:
    Context& m_ctx;
    QDateTime m_now;
    QString m_transient;
};

// The backup at exit (backupShop), named by ctx.BackupType and ctx.clock, in
// Backup/ (created when missing).
BackupOutcome automaticBackup(Context& ctx);

// "Restore": two questions and the choice of a file, then the file is checked
// and, when it belongs to a year whose data file exists, the overwrite question.
namespace restore_dialog {
inline const QString kCaption = QStringLiteral("Kestrano : Restore");
QString warning();  // asked first
inline const QString kFileTitle = QStringLiteral("Restore From");
QString fileFilter();
inline const QString kProceedQuestion = QStringLiteral("Proceed with Restore operation ?");
// Said instead of restoring while another program works on the shop.
QString otherProgramsRefusal();
// Said instead of restoring while others are connected to a server shop's
// database: that many counters or programs.
QString otherConnectionsRefusal(int count);
}  // namespace restore_dialog

struct RestorePlan {
    std::optional<BackupOutcome> refusal;  // the file cannot be restored
    QString source;
    BackupYear year;
    QString target;
    QList<Notice> notices;      // shown before the question: the year the file belongs to
    bool targetExists = false;  // then kOverwriteQuestion is asked
};

// Checks a chosen file; nothing is changed. For a server shop the file is a
// backup of its whole database (its latest year is told), the target is the
// database and it exists when the database holds a shop.
RestorePlan planRestore(Context& ctx, const QString& chosen);
// The refusal a restore would meet now, while another program works on the
// shop (or, on a server, is connected to its database): told before the
// operator answers any question. The restore itself checks again.
std::optional<BackupOutcome> restoreRefusedNow(Context& ctx);
// Puts a checked file in place and brings a restored current year up to date,
// with the shop lock turned exclusive meanwhile (refused while another program
// works on the shop) and given back as it was.
BackupOutcome restoreFromPlan(Context& ctx, const RestorePlan& plan);

}  // namespace kestrano
