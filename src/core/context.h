#pragma once

#include "core/clock.h"
#include "core/error_report.h"
#include "core/shop_lock.h"
#include "store/database.h"

#include <QString>

#include <functional>

namespace kestrano {

// The process-wide values set at start-up, at main-window load and at log-in.
// One per process, owned by the application and passed by reference.
struct Context {
    Context(QString programFolder, QString databasePassword, ErrorReporter* reporter);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    QString ProgramFolder;
    QString DatabasePassword;

    // Year part (Set_Basic_Values).
    QString GeneralDataFile;
    QString YearDataFile;
    QString OpeningYear;
    QString YearCode;
    QString OpeningDate;  // dd/MM/yyyy
    QString ClosingDate;  // dd/MM/yyyy
    QString YearLabel;

    qint64 CurrentProfileID = 1;  // always 1; every year-data row carries it
    qint64 CurrentUserID = 0;
    QString CurrentUserName;
    bool CurrentUserIsAdmin = false;
    QString ComputerName;
    bool ShowBackgroundPicture = false;
    bool IsAutoBackup = true;
    QString BackupType = QStringLiteral("Date");
    QString PhotosFolder;
    QString IDsFolder;
    QString PendingAlertKind;
    // Today and now for windows and services alike.
    Clock clock;

    // The shop's lock on ProgramFolder, taken by whoever works on the shop.
    // Declared first among these, so it is let go of after the files close.
    ShopLock shopLock;
    // The open data files, one connection each.
    DataFiles files;
    ErrorReporter* reporter;
    // Asked once by GetComputerName; replaceable so tests can count the calls.
    std::function<QString()> computerNameSource;

    // The data file behind a helper's "data file" argument: empty means the year's.
    Database& db(const QString& dataFile = {});
    Database& generalDb() { return db(GeneralDataFile); }
    Database& yearDb() { return db(YearDataFile); }

    // Shows the error text for a trapped failure (see ErrorReportText). A
    // data file replaced on disk goes to the handler below instead, when one
    // is set: once, and every later report of it is swallowed.
    void ErrorReport(const QString& module, const QString& procedure, const DbError& error,
                     const QString& query = {}) const;

    // Told the first time a save finds its data file replaced on disk. Every
    // window would otherwise report each save it tries until the end.
    void setDataFileReplacedHandler(std::function<void(const DbError&)> handler) {
        m_onDataFileReplaced = std::move(handler);
    }

    QString folder(const QString& name) const;  // a folder under the shop folder

  private:
    std::function<void(const DbError&)> m_onDataFileReplaced;
    mutable bool m_dataFileReplacedTold = false;
};

// What the window program tells the operator when its data file was
// replaced under it.
QString dataFileReplacedMessage(const DbError& error);

// Resolves the current financial year (the greatest OpeningYear) from the
// general data file and fills the year part of the context; writes the
// "Financial Year" settings. False when there is no year or on a failure.
bool Set_Basic_Values(Context& ctx);

// True when a financial year exists and has a code; otherwise message holds
// what the operator must be told (failures are reported and give false).
bool Check_FinancialYear(Context& ctx, QString* message);

// The computer's name, asked of the system once and kept.
QString GetComputerName(Context& ctx);

// The financial year (1 April to 31 March) that holds the given date.
int financialYearOf(const QDate& date);

}  // namespace kestrano
