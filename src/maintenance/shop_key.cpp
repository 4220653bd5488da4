#include "maintenance/shop_key.h"

#include "core/settings.h"
#include "maintenance/shop_setup.h"
#include "store/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace kestrano {

namespace {

QString placeOf(const QString& shopFolder) {
    const QString canonical = QFileInfo(shopFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(shopFolder).absolutePath()) : canonical;
}

// Only for a shop whose folder cannot be given an identifier (a read-only
// share). Hashed because a path is no settings key; the path itself is kept
// beside it for whoever reads the file.
QString pathKey(const QString& shopFolder) {
    return QStringLiteral("path-") +
           QString::fromLatin1(
               QCryptographicHash::hash(placeOf(shopFolder).toUtf8(), QCryptographicHash::Sha256)
                   .toHex());
}

bool opensGeneralDataFile(const QString& shopFolder, const QString& password) {
    try {
        Database::open(generalDataFile(shopFolder), password);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace

QString shopIdFilePath(const QString& shopFolder) {
    return QDir(shopFolder).filePath(QStringLiteral("ShopID.txt"));
}

QString newShopId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString readShopId(const QString& shopFolder) {
    QFile file(shopIdFilePath(shopFolder));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QUuid id = QUuid::fromString(QString::fromUtf8(file.read(256)).trimmed());
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces);
}

bool writeShopId(const QString& shopFolder, const QString& id, QString* error) {
    const QString path = shopIdFilePath(shopFolder);
    QFile file(path);
    // NewOnly: of two programs giving the shop an identifier at once, one wins
    // and the other reads it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = id.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        file.close();
        file.remove();
        return false;
    }
    return true;
}

QString shopKeyOf(const QString& shopFolder) {
    const QString id = readShopId(shopFolder);
    return id.isEmpty() ? pathKey(shopFolder) : id;
}

ShopPassword databasePasswordFor(const QString& shopFolder) {
    const QString fromEnv = databasePasswordFromEnvironment();
    if (!fromEnv.isEmpty()) return {fromEnv, ShopPassword::From::Environment};
    const PrivateSettings settings;
    // A shop kept by its path while its folder was read-only may have been
    // given an identifier since.
    for (const QString& key : {readShopId(shopFolder), pathKey(shopFolder)}) {
        if (settings.hasStoredDatabasePassword(key))
            return {settings.databasePassword(key), ShopPassword::From::Shop};
    }
    const QString earlier = settings.earlierDatabasePassword();
    if (earlier.isEmpty()) return {};
    // It was kept for whichever shop was set last; only the shop it opens takes
    // it. When it cannot be kept here it is simply tried again next time.
    if (opensGeneralDataFile(shopFolder, earlier)) keepDatabasePassword(shopFolder, earlier);
    return {earlier, ShopPassword::From::Earlier};
}

KeptPassword keepDatabasePassword(const QString& shopFolder, const QString& password) {
    KeptPassword result;
    QString key = readShopId(shopFolder);
    if (key.isEmpty()) {
        const QString id = newShopId();
        QString why;
        if (writeShopId(shopFolder, id, &why)) {
            key = id;
        } else {
            key = readShopId(shopFolder);  // another program's, written meanwhile
        }
        if (key.isEmpty()) {
            // A folder this user cannot write: the shop is known by where it
            // is, until its password is kept by someone who can write there.
            key = pathKey(shopFolder);
            result.byPath = true;
            result.note = why;
        }
    }
    PrivateSettings settings;
    result.kept = settings.setDatabasePassword(key, password, placeOf(shopFolder));
    return result;
}

}  // namespace kestrano
