/*
 * Spells every path where a shop keeps its data and decides whether that data is in files or on a
 * server. The path functions all build on dataFolder, so year, backup and staging files share one
 * folder. readShopServer is the single switch: openShopData connects to a server schema when it
 * names a server and opens the file otherwise. useShopServer checks an operator's server text,
 * keeps any password outside the folder, writes the folder's server file when it is absent, and
 * sets the environment variable so that later readShopServer calls in this process return that
 * connection.
 */
#include "core/data_files.h"

#include "store/database.h"
#include "store/server_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrano {

QString dataFolder(const QString& shopFolder) {
    return QDir(shopFolder).filePath(QStringLiteral("Data"));
}

QString generalDataFile(const QString& shopFolder) {
    return QDir(dataFolder(shopFolder)).filePath(QStringLiteral("General.mdb"));
}

QString yearDataFile(const QString& shopFolder, const QString& openingYear) {
    // OpeningYear "2025" gives Data/Kestrano2025.MDB under the shop folder.
    return QDir(dataFolder(shopFolder))
        .filePath(QStringLiteral("Kestrano") + openingYear + QStringLiteral(".MDB"));
}

QString yearDataFile(const QString& shopFolder, int openingYear) {
    return yearDataFile(shopFolder, QString::number(openingYear));
}

QString backupCopyFile(const QString& shopFolder) {
    return QDir(dataFolder(shopFolder)).filePath(QStringLiteral("Temp.MDB"));
}

// Same folder and stem as the year file, so the staged file differs from its target only in its
// suffix.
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
    // A folder of data files is never read from a server by mistake.
    const QByteArray given = qgetenv("KESTRANO_SERVER");
    // The environment wins only while the folder has no general data file. With the variable set
    // and Data/General.mdb present, the folder's own server file decides, and a shop of files
    // normally has none, giving empty.
    if (!given.trimmed().isEmpty() && !QFileInfo::exists(generalDataFile(shopFolder))) {
        return QString::fromUtf8(given).trimmed();
    }
    QFile file(shopServerFile(shopFolder));
    // No server file, or one that cannot be opened, means a shop of data files: empty.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // Only the first line is read, at most 4096 bytes, and it is trimmed.
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

bool writeShopServer(const QString& shopFolder, const QString& server, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves any earlier file whole.
    QSaveFile file(shopServerFile(shopFolder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(server.toUtf8() + '\n') < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

QString useShopServer(const QString& shopFolder, const QString& text, bool* pointed) {
    // Cleared first, so every early return leaves it false.
    if (pointed) *pointed = false;
    const ServerAddress address = splitServerAddress(text);
    if (!address.ok) return QStringLiteral("The server cannot be read: ") + address.error;
    // A folder already holding the general data file is a shop of files and is refused before
    // anything is written.
    if (QFileInfo::exists(generalDataFile(shopFolder))) {
        return QStringLiteral(
                   "The shop in %1 keeps its data in files, not on a server; name another "
                   "folder for the server's shop (KESTRANO_HOME, or --folder of kestrano-admin).")
            .arg(QDir::toNativeSeparators(shopFolder));
    }
    QString error;
    // The password is kept before the folder is touched, so a failure here leaves the folder
    // unchanged.
    if (!address.password.isEmpty() &&
        !keepServerPassword(address.connection, address.password, &error)) {
        return error;
    }
    // An existing server file is left as it is; this run still uses the given connection through
    // the environment variable below.
    if (!QFileInfo::exists(shopServerFile(shopFolder))) {
        if (!QDir().mkpath(shopFolder)) {
            return QStringLiteral("Cannot make the shop folder %1.")
                .arg(QDir::toNativeSeparators(shopFolder));
        }
        if (!writeShopServer(shopFolder, address.connection, &error)) return error;
        if (pointed) *pointed = true;
    }
    // For this process only. Because the folder has no general data file, readShopServer now
    // returns this connection.
    qputenv("KESTRANO_SERVER", address.connection.toUtf8());
    return {};
}

std::unique_ptr<Database> openShopData(const QString& shopFolder, const QString& dataFile,
                                       const QString& password) {
    const QString server = readShopServer(shopFolder);
    // On a server the file path is turned into its schema by serverSchemaOf, and the password
    // argument is not used.
    if (!server.isEmpty()) return Database::connect(server, serverSchemaOf(dataFile));
    return Database::open(dataFile, password);
}

}  // namespace kestrano
