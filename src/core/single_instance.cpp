/*
 * Detects a second start by the same user through a QLockFile. The file is taken once in the
 * constructor and held until the object is destroyed.
 */
#include "core/single_instance.h"

#include "core/settings.h"

#include <QDir>
#include <QFileInfo>

namespace kestrano {

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath)) {
    // The folder is made first so that tryLock() can create the file.
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    m_lock->setStaleLockTime(0);  // only a lock whose process is gone is stale
    // A timeout of 0 makes tryLock() answer at once; false means another live process holds the
    // file.
    m_first = m_lock->tryLock(0);
}

QString SingleInstance::defaultLockPath() {
    return QFileInfo(appSettings()->fileName())
        .absoluteDir()
        .filePath(QStringLiteral("kestrano.lock"));
}

QString SingleInstance::alreadyRunningMessage() {
    return QStringLiteral("Kestrano") + QStringLiteral(" is already running!") + QLatin1Char('\r') +
           QStringLiteral("You can switch to it using Task bar.");
}

}  // namespace kestrano
