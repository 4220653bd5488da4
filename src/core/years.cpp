#include "core/years.h"

#include "core/context.h"
#include "core/data_files.h"
#include "store/database.h"
#include "store/schema_updates.h"

#include <QFile>

namespace kestrano {

QString yearLabel(int openingYear) {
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
    if (QString::number(openingYear) == ctx.OpeningYear) return ctx.yearDb();
    const QString file = yearDataFile(ctx.ProgramFolder, openingYear);
    if (!QFile::exists(file)) {
        throw DbError(DbError::FileNotFound,
                      QStringLiteral("The data file of the year %1 is missing: %2")
                          .arg(yearLabel(openingYear), file));
    }
    const bool opened = ctx.files.isOpen(file);
    Database& db = ctx.files.open(file);
    if (!opened) updateYearDataFile(ctx, file);
    return db;
}

}  // namespace kestrano
