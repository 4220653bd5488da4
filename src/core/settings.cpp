/*
 * Keeps two INI files in the user's configuration scope: the program's settings and a private file
 * for each shop's database password and the log-in pre-fill. Every private change goes through
 * write, which applies the change under a narrow umask, syncs, then forces owner-only permissions.
 * write reports false unless both the sync and the permission change succeeded. Passwords are
 * keyed by shop key under Shops/, and KESTRANO_DB_PASSWORD overrides any stored one on reading.
 * The shop folder comes from KESTRANO_HOME, then the remembered folder, then a default under the
 * home folder.
 */
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrano {

namespace {
const QString kOrganisation = QStringLiteral("KESTRANO");
// Where earlier versions kept one password for whichever shop was set last.
const QString kEarlierPasswordKey = QStringLiteral("Database/Password");
const QString kShopsGroup = QStringLiteral("Shops/");
const QString kPrefillMachinesKey = QStringLiteral("Login/LoginPrefillMachines");
const QString kPrefillUserKey = QStringLiteral("Login/LoginPrefillUserName");
const QString kShopFolderKey = QStringLiteral("Shop/Folder");

// Shop key "abc" gives Shops/abc/Password, and the folder sits beside it at Shops/abc/Folder, so
// removing Shops/abc drops both.
QString shopPasswordKey(const QString& shopKey) {
    return kShopsGroup + shopKey + QStringLiteral("/Password");
}
}  // namespace

std::unique_ptr<QSettings> appSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation,
                                       QStringLiteral("KESTRANO"));
}

PrivateSettings::PrivateSettings()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             kOrganisation, QStringLiteral("private"))) {}

QString PrivateSettings::fileName() const {
    return m_settings->fileName();
}

QString databasePasswordFromEnvironment() {
    return QString::fromUtf8(qgetenv("KESTRANO_DB_PASSWORD"));
}

QString PrivateSettings::databasePassword(const QString& shopKey) const {
    const QString fromEnv = databasePasswordFromEnvironment();
    // A non-empty environment value wins for every key, the empty key included.
    if (!fromEnv.isEmpty()) return fromEnv;
    // An empty key has no stored entry to look up.
    return shopKey.isEmpty() ? QString() : m_settings->value(shopPasswordKey(shopKey)).toString();
}

bool PrivateSettings::hasStoredDatabasePassword(const QString& shopKey) const {
    // Only a non-empty stored value counts, so an environment password alone gives false.
    return !shopKey.isEmpty() && !m_settings->value(shopPasswordKey(shopKey)).toString().isEmpty();
}

bool PrivateSettings::setDatabasePassword(const QString& shopKey, const QString& password,
                                          const QString& folder) {
    // With no key there is nowhere to keep the password; false before anything is written.
    if (shopKey.isEmpty()) return false;
    return write([&](QSettings& s) {
        s.setValue(shopPasswordKey(shopKey), password);
        s.setValue(kShopsGroup + shopKey + QStringLiteral("/Folder"), folder);
    });
}

bool PrivateSettings::removeDatabasePassword(const QString& shopKey) {
    if (shopKey.isEmpty()) return false;
    return write([&](QSettings& s) { s.remove(kShopsGroup + shopKey); });
}

QString PrivateSettings::earlierDatabasePassword() const {
    return m_settings->value(kEarlierPasswordKey).toString();
}

QStringList PrivateSettings::loginPrefillMachines() const {
    return m_settings->value(kPrefillMachinesKey).toStringList();
}

QString PrivateSettings::loginPrefillUserName() const {
    return m_settings->value(kPrefillUserKey).toString();
}

bool PrivateSettings::setLoginPrefill(const QStringList& machines, const QString& userName) {
    return write([&](QSettings& s) {
        s.setValue(kPrefillMachinesKey, machines);
        s.setValue(kPrefillUserKey, userName);
    });
}

bool PrivateSettings::write(const std::function<void(QSettings&)>& change) {
    const QString path = m_settings->fileName();
    // The folder is made first so that sync can create the file in a fresh profile.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file may hold the database password: never let it exist readable by
    // others, not even for the moment between writing and fixing its mode.
    const mode_t previous = ::umask(0077);
    // umask applies to the whole process, so it is narrowed only around the change and the sync
    // and then put back.
    change(*m_settings);
    m_settings->sync();
    ::umask(previous);
    // Write failures show in status only after sync.
    const bool written = m_settings->status() == QSettings::NoError;
    // Also false when the file is missing, so a write that left nothing is never taken as kept.
    const bool ownerOnly = QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return written && ownerOnly;
}

QString resolveShopFolder() {
    const QByteArray fromEnv = qgetenv("KESTRANO_HOME");
    // A relative KESTRANO_HOME is made absolute against the current directory.
    if (!fromEnv.isEmpty()) return QDir(QString::fromLocal8Bit(fromEnv)).absolutePath();
    const QString remembered = appSettings()->value(kShopFolderKey).toString();
    if (!remembered.isEmpty()) return remembered;
    return QDir::home().filePath(QStringLiteral("Kestrano"));
}

void rememberShopFolder(const QString& folder) {
    // Stored absolute, so a run started from another directory finds the same folder.
    appSettings()->setValue(kShopFolderKey, QDir(folder).absolutePath());
}

}  // namespace kestrano
