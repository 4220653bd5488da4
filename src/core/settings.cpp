#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrano {

namespace {
const QString kOrganisation = QStringLiteral("KESTRANO");
const QString kPasswordKey = QStringLiteral("Database/Password");
const QString kPrefillMachinesKey = QStringLiteral("Login/LoginPrefillMachines");
const QString kPrefillUserKey = QStringLiteral("Login/LoginPrefillUserName");
const QString kShopFolderKey = QStringLiteral("Shop/Folder");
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

QString PrivateSettings::databasePassword() const {
    const QByteArray fromEnv = qgetenv("KESTRANO_DB_PASSWORD");
    if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
    return m_settings->value(kPasswordKey).toString();
}

bool PrivateSettings::hasStoredDatabasePassword() const {
    return !m_settings->value(kPasswordKey).toString().isEmpty();
}

bool PrivateSettings::setDatabasePassword(const QString& password) {
    return write(kPasswordKey, password);
}

QStringList PrivateSettings::loginPrefillMachines() const {
    return m_settings->value(kPrefillMachinesKey).toStringList();
}

QString PrivateSettings::loginPrefillUserName() const {
    return m_settings->value(kPrefillUserKey).toString();
}

bool PrivateSettings::setLoginPrefill(const QStringList& machines, const QString& userName) {
    m_settings->setValue(kPrefillMachinesKey, machines);
    return write(kPrefillUserKey, userName);
}

bool PrivateSettings::write(const QString& key, const QVariant& value) {
    const QString path = m_settings->fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file may hold the database password: never let it exist readable by
    // others, not even for the moment between writing and fixing its mode.
    const mode_t previous = ::umask(0077);
    m_settings->setValue(key, value);
    m_settings->sync();
    ::umask(previous);
    const bool written = m_settings->status() == QSettings::NoError;
    // Also false when the file is missing, so a write that left nothing is never taken as kept.
    const bool ownerOnly = QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return written && ownerOnly;
}

QString resolveShopFolder() {
    const QByteArray fromEnv = qgetenv("KESTRANO_HOME");
    if (!fromEnv.isEmpty()) return QDir(QString::fromLocal8Bit(fromEnv)).absolutePath();
    const QString remembered = appSettings()->value(kShopFolderKey).toString();
    if (!remembered.isEmpty()) return remembered;
    return QDir::home().filePath(QStringLiteral("Kestrano"));
}

void rememberShopFolder(const QString& folder) {
    appSettings()->setValue(kShopFolderKey, QDir(folder).absolutePath());
}

}  // namespace kestrano
