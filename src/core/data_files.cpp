#include "core/data_files.h"

#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

QString shopServerFile(const QString& shopFolder) {
    return QDir(shopFolder).filePath(QStringLiteral("Server.txt"));
}

QString readShopServer(const QString& shopFolder) {
    QFile file(shopServerFile(shopFolder));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

bool writeShopServer(const QString& shopFolder, const QString& server, QString* error) {
    QSaveFile file(shopServerFile(shopFolder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(server.toUtf8() + '\n') < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

std::unique_ptr<Database> openShopData(const QString& shopFolder, const QString& dataFile,
                                       const QString& password) {
    const QString server = readShopServer(shopFolder);
    if (!server.isEmpty()) return Database::connect(server, serverSchemaOf(dataFile));
    return Database::open(dataFile, password);
}

}  // namespace kestrano
