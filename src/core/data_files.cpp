#include "core/data_files.h"

#include <QDir>

namespace kestrano {

QString dataFolder(const QString& shopFolder) {
    return QDir(shopFolder).filePath(QStringLiteral("Data"));
}

QString generalDataFile(const QString& shopFolder) {
    return QDir(dataFolder(shopFolder)).filePath(QStringLiteral("General.mdb"));
}

QString yearDataFile(const QString& shopFolder, const QString& openingYear) {
    return QDir(dataFolder(shopFolder))
        .filePath(QStringLiteral("Kestrano") + openingYear + QStringLiteral(".MDB"));
}

QString yearDataFile(const QString& shopFolder, int openingYear) {
    return yearDataFile(shopFolder, QString::number(openingYear));
}

QString backupCopyFile(const QString& shopFolder) {
    return QDir(dataFolder(shopFolder)).filePath(QStringLiteral("Temp.MDB"));
}

QString restoreStagingFile(const QString& shopFolder, const QString& openingYear) {
    return QDir(dataFolder(shopFolder))
        .filePath(QStringLiteral("Kestrano") + openingYear + QStringLiteral(".restoring"));
}

QString newYearStagingFile(const QString& shopFolder, int openingYear) {
    return QDir(dataFolder(shopFolder))
        .filePath(QStringLiteral("Kestrano") + QString::number(openingYear) +
                  QStringLiteral(".opening"));
}

}  // namespace kestrano
