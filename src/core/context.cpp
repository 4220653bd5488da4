/*
 * Builds the process-wide Context and the free functions that fill and check it. The constructor
 * points the set of data files at the shop's server and routes rollback failures into ErrorReport.
 * db() maps a helper's data-file argument onto a connection from that set, falling back to the
 * year file. Set_Basic_Values must run before yearDb() or an empty-argument db() can work, because
 * it fills YearDataFile from the latest FinancialYear row, and Check_FinancialYear then tests the
 * YearCode it left. ErrorReport turns a replaced-file error into a single handler call and sends
 * every other error to the reporter.
 */
#include "core/context.h"
#include "core/data_files.h"
#include "core/years.h"

#include "core/settings.h"
#include "store/helpers.h"

#include <QDate>
#include <QDir>
#include <QSysInfo>

namespace kestrano {

// Members are initialised in declaration order, not list order. shopLock and files are built from
// ProgramFolder and DatabasePassword, which are declared before them and so already hold the
// moved-in values. The host name is asked through a lambda so GetComputerName can put the system
// call off and tests can replace it.
Context::Context(QString programFolder, QString databasePassword, ErrorReporter* errorReporter)
    : ProgramFolder(std::move(programFolder)),
      DatabasePassword(std::move(databasePassword)),
      shopLock(ProgramFolder),
      files(DatabasePassword),
      reporter(errorReporter),
      computerNameSource([] { return QSysInfo::machineHostName(); }) {
    // A shop kept on a server: every data file is a schema of its database.
    files.setServer(readShopServer(ProgramFolder));
    // The handler captures this, which holds because files is a member and goes with the Context.
    // It reports the failed statement as the query.
    files.setRollbackFailureHandler([this](const DbError& e) {
        ErrorReport(QStringLiteral("Database"), QStringLiteral("Rollback"), e, e.statement());
    });
}

Database& Context::db(const QString& dataFile) {
    // A blank or whitespace-only argument means the year file, so db("  ") opens YearDataFile,
    // while any other argument is used untrimmed. generalDb() relies on GeneralDataFile having
    // been set, as Set_Basic_Values does first; while it is empty, generalDb() resolves like any
    // empty argument.
    const QString path = dataFile.trimmed().isEmpty() ? YearDataFile : dataFile;
    // Before Set_Basic_Values has filled YearDataFile an empty argument has no file to name, so
    // this throws FileNotFound instead of asking the set to open an empty path.
    if (path.isEmpty()) {
        throw DbError(DbError::FileNotFound,
                      QStringLiteral("No financial year: the year data file is not known."));
    }
    return files.open(path);
}

void Context::ErrorReport(const QString& module, const QString& procedure, const DbError& error,
                          const QString& query) const {
    // A FileReplaced error skips the reporter only while a handler is set; without one it is shown
    // like any other error.
    if (error.number() == DbError::FileReplaced && m_onDataFileReplaced) {
        // The flag is mutable so this const method can record that the handler already ran. Each
        // later FileReplaced report returns silently, so many failing saves give one notice.
        if (!m_dataFileReplacedTold) {
            m_dataFileReplacedTold = true;
            m_onDataFileReplaced(error);
        }
        return;
    }
    // With a null reporter the report is dropped.
    if (reporter) {
        reporter->showError(
            ErrorReportText(module, procedure, error.description(), error.number(), query));
    }
}

// The parts are joined with lone carriage returns, with a blank line before the closing
// instruction.
QString dataFileReplacedMessage(const DbError& error) {
    return QStringLiteral(
               "The data file was replaced (by a restore) while Kestrano was working on it. "
               "What was being saved now was not saved.") +
           QLatin1Char('\r') + error.description() + QLatin1Char('\r') + QLatin1Char('\r') +
           QStringLiteral(
               "Kestrano ends now; start it again to work on the data file in its "
               "place.");
}

QString Context::folder(const QString& name) const {
    return QDir(ProgramFolder).filePath(name);
}

bool Set_Basic_Values(Context& ctx) {
    try {
        ctx.GeneralDataFile = generalDataFile(ctx.ProgramFolder);
        // Sorted ascending, so the last record holds the greatest OpeningYear and supplies the
        // whole year part.
        const RecordSet rs = ctx.generalDb().query(
            QStringLiteral("SELECT * FROM FinancialYear ORDER BY OpeningYear"));
        // With no year the year fields keep whatever they held; only GeneralDataFile has been set.
        if (rs.isEmpty()) return false;
        const int last = rs.recordCount() - 1;
        ctx.YearCode = FieldValueOrDefault(rs.field(last, QStringLiteral("YearCode"))).toString();
        ctx.OpeningYear =
            FieldValueOrDefault(rs.field(last, QStringLiteral("OpeningYear"))).toString();
        ctx.YearDataFile = yearDataFile(ctx.ProgramFolder, ctx.OpeningYear);
        // For OpeningYear "2025": OpeningDate "01/04/2025", ClosingDate "31/03/2026", and the year
        // file is named from "2025".
        const int year = ctx.OpeningYear.toInt();
        ctx.OpeningDate = QStringLiteral("01/04/") + ctx.OpeningYear;
        ctx.ClosingDate = QStringLiteral("31/03/") + QString::number(year + 1);
        ctx.YearLabel = yearLabel(year);

        // The settings are written only after every year field of the context is set, and only on
        // this success path.
        auto settings = appSettings();
        settings->beginGroup(QStringLiteral("Financial Year"));
        settings->setValue(QStringLiteral("YearCode"), ctx.YearCode);
        settings->setValue(QStringLiteral("OpeningDate"), ctx.OpeningDate);
        settings->setValue(QStringLiteral("ClosingDate"), ctx.ClosingDate);
        settings->endGroup();
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basMain"), QStringLiteral("Set_Basic_Values"), e);
        return false;
    }
}

bool Check_FinancialYear(Context& ctx, QString* message) {
    try {
        const RecordSet rs = ctx.generalDb().query(QStringLiteral("SELECT * FROM FinancialYear"));
        if (rs.isEmpty()) {
            if (message) *message = QStringLiteral("Create a Financial Year.");
            return false;
        }
        // The code the context took from the current year at start-up.
        if (ctx.YearCode.isEmpty()) {
            if (message) *message = QStringLiteral("Set a Financial Year.");
            return false;
        }
        return true;
    } catch (const DbError& e) {
        ctx.ErrorReport(QStringLiteral("basMain"), QStringLiteral("Check_FinancialYear"), e);
        return false;
    }
}

QString GetComputerName(Context& ctx) {
    // The system is asked again while the kept name is empty, so a source that returns empty is
    // asked on every call.
    if (ctx.ComputerName.isEmpty()) ctx.ComputerName = ctx.computerNameSource();
    return ctx.ComputerName;
}

// April opens the year: 15 March 2026 gives 2025, 1 April 2026 gives 2026.
int financialYearOf(const QDate& date) {
    return date.month() >= 4 ? date.year() : date.year() - 1;
}

}  // namespace kestrano
