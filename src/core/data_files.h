#pragma once

#include <QString>

namespace kestrano {

// Where a shop keeps its data files: the one place their names are spelled.
QString dataFolder(const QString& shopFolder);
// Users, settings and the financial years: Data/General.mdb.
QString generalDataFile(const QString& shopFolder);
// The year that opens on 1 April of openingYear: Data/Kestrano2026.MDB.
QString yearDataFile(const QString& shopFolder, const QString& openingYear);
QString yearDataFile(const QString& shopFolder, int openingYear);
// The copy a backup is made from while no save can touch it.
QString backupCopyFile(const QString& shopFolder);
// A checked backup waits here before it takes its year file's name.
QString restoreStagingFile(const QString& shopFolder, const QString& openingYear);
// A next year's file is built here before it takes its year file's name.
QString newYearStagingFile(const QString& shopFolder, int openingYear);

}  // namespace kestrano
