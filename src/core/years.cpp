/*
 * Works with the shop's financial years, each named by the calendar year it opens in. It labels
 * them, lists them from the general data file and opens a year's data file for reading.
 * ReadingYear points the context at another year for a while and puts the current year back when
 * it ends. yearDataOf and ReadingYear share one rule: year 0, or the context's OpeningYear, means
 * the current year.
 */
#include "core/years.h"

#include "core/context.h"
#include "core/data_files.h"
#include "store/database.h"
#include "store/schema_updates.h"

#include <QFile>

namespace kestrano {

QString yearLabel(int openingYear) {
    // For example, 2026 gives "2026-" plus the last two digits of 2027, which is "2026-27".
    return QString::number(openingYear) + QLatin1Char('-') +
           QString::number(openingYear + 1).right(2);
}

QVector<int> financialYears(Context& ctx) {
    QVector<int> years;
    ctx.generalDb().forEachRow(
        QStringLiteral("SELECT OpeningYear FROM FinancialYear ORDER BY OpeningYear"), {},
        [&](const QVector<QVariant>& row) {
            years << row.at(0).toInt();
            return true;
        });
    return years;
}

Database& yearDataOf(Context& ctx, int openingYear) {
    if (openingYear == 0 || QString::number(openingYear) == ctx.OpeningYear) return ctx.yearDb();
    const QString file = yearDataFile(ctx.ProgramFolder, openingYear);
    // A local file is looked for before opening, so a missing one is reported as FileNotFound with
    // its path.
    if (!ctx.files.onServer() && !QFile::exists(file)) {
        throw DbError(DbError::FileNotFound,
                      QStringLiteral("The data file of the year %1 is missing: %2")
                          .arg(yearLabel(openingYear), file));
    }
    // This is taken before opening, so the column update runs only when this call first opens the
    // file.
    const bool opened = ctx.files.isOpen(file);
    // A server's year is a schema: whether it is there shows when it is opened.
    Database* db = nullptr;
    try {
        db = &ctx.files.open(file);
    } catch (const DbError& e) {
        // Only NotFound becomes FileNotFound; any other error passes on unchanged.
        if (e.kind() != DbError::Kind::NotFound) throw;
        throw DbError(DbError::FileNotFound,
                      QStringLiteral("The data of the year %1 is missing: %2")
                          .arg(yearLabel(openingYear), e.description()));
    }
    if (!opened) updateYearDataFile(ctx, file);
    return *db;
}

QString carriedOrigin(qint64 orderId, int carriedFromYear) {
    // A carried-from year of zero or less gives an empty string.
    if (carriedFromYear <= 0) return {};
    return QStringLiteral("Carried from %1, where it is Order No. %2")
        .arg(yearLabel(carriedFromYear))
        .arg(orderId);
}

ReadingYear::ReadingYear(Context& ctx, int openingYear) : m_ctx(ctx) {
    if (openingYear == 0 || QString::number(openingYear) == ctx.OpeningYear) return;
    // The file is opened before any context field changes, so if it throws, the context is left
    // untouched.
    yearDataOf(ctx, openingYear);
    m_file = ctx.YearDataFile;
    m_year = ctx.OpeningYear;
    m_code = ctx.YearCode;
    m_opening = ctx.OpeningDate;
    m_closing = ctx.ClosingDate;
    m_label = ctx.YearLabel;
    m_active = true;
    // The year code takes the label, and the dates run from 1 April to 31 March: 2025 gives
    // 01/04/2025 to 31/03/2026.
    ctx.YearDataFile = yearDataFile(ctx.ProgramFolder, openingYear);
    ctx.OpeningYear = QString::number(openingYear);
    ctx.YearLabel = yearLabel(openingYear);
    ctx.YearCode = ctx.YearLabel;
    ctx.OpeningDate = QStringLiteral("01/04/") + ctx.OpeningYear;
    ctx.ClosingDate = QStringLiteral("31/03/") + QString::number(openingYear + 1);
}

ReadingYear::~ReadingYear() {
    // m_active stays false for year 0 or the current year, when nothing was saved to put back.
    if (!m_active) return;
    m_ctx.YearDataFile = m_file;
    m_ctx.OpeningYear = m_year;
    m_ctx.YearCode = m_code;
    m_ctx.OpeningDate = m_opening;
    m_ctx.ClosingDate = m_closing;
    m_ctx.YearLabel = m_label;
}

}  // namespace kestrano
