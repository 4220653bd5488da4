/*
 * Implements the shop lock as an open-file-description lock on a file in the shop's Data folder.
 * open() finds or creates that file, preferring read-write and falling back to read-only, and
 * setLock() places a whole-file lock that never waits. lockShared() and lockExclusive() combine
 * the two and record the mode. The descriptor, whether it was opened for writing, and the mode are
 * shared state that unlock() resets. Closing the descriptor drops whatever lock it carried. A
 * read-only descriptor can carry a shared lock but not an exclusive one, because a write lock
 * needs the file open for writing.
 */
#include "core/shop_lock.h"
#include "core/data_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrano {

namespace {


// The system's text for an errno value, decoded from the local 8-bit encoding, for the operator's
// error messages.
QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whoever may work on the shop's general data file may open its lock file:
// it takes that file's permission bits and, where this user may give it, its
// group. Without a general data file yet, the bits the umask leaves stay.
void takeShopPermissions(int fd, const QString& shopFolder) {
    struct stat general {};
    const QByteArray generalFile =
        QFile::encodeName(generalDataFile(shopFolder));
    if (::stat(generalFile.constData(), &general) != 0) return;
    // uid_t(-1) leaves the owner as it is, so only the group is changed.
    if (::fchown(fd, uid_t(-1), general.st_gid) != 0) {
        // Not a member of the file's group: the lock file keeps this user's.
    }
    ::fchmod(fd, general.st_mode & 0666);
}

// AT_EACCESS checks with the effective user and group, the same ones open() is judged by.
bool writableFolder(const QString& folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

// Nothing is opened here; the lock file is first opened by a lock request or by createFile().
ShopLock::ShopLock(QString shopFolder) : m_folder(std::move(shopFolder)) {}

ShopLock::~ShopLock() {
    unlock();
}

QString ShopLock::pathFor(const QString& shopFolder) {
    return QDir(dataFolder(shopFolder)).filePath(kFileName);
}

// An open descriptor is reused. An OFD lock belongs to its description, so a second description
// would be a second holder, and its exclusive request would be refused by this object's own shared
// lock.
ShopLock::Access ShopLock::open() {
    if (m_fd >= 0) return m_writable ? Access::ReadWrite : Access::ReadOnly;
    const QByteArray file = QFile::encodeName(path());
    int error = 0;
    // Two rounds cover a race: the file is missing at the first open, another program creates it
    // before O_CREAT|O_EXCL, that call fails with EEXIST, and the second round opens the existing
    // file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            m_fd = fd;
            m_writable = true;
            return Access::ReadWrite;
        }
        error = errno;
        if (error == ENOENT) {
            // With O_EXCL only the program that creates the file gives it the general data file's
            // permissions; 0666 is further narrowed by the umask.
            fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                takeShopPermissions(fd, m_folder);
                m_fd = fd;
                m_writable = true;
                return Access::ReadWrite;
            }
            error = errno;
            if (error == EEXIST) continue;  // another program made it meanwhile
            break;
        }
        // Without write permission, or on a read-only file system, a read-only descriptor is still
        // worth having.
        if (error == EACCES || error == EROFS || error == EPERM) {
            // Enough for a shared lock.
            fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                m_fd = fd;
                m_writable = false;
                return Access::ReadOnly;
            }
            error = errno;
        }
        break;
    }
    // error holds the errno of the last open that failed.
    m_error = QStringLiteral("Cannot open the shop's lock file %1: %2")
                  .arg(QDir::toNativeSeparators(path()), errnoText(error));
    return Access::Missing;
}

// l_len 0 covers the whole file, however long it grows. F_OFD_SETLK fails at once on a conflict
// instead of waiting. errno is put back after the message is built because callers read it to tell
// Busy from Failed.
bool ShopLock::setLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0) return true;
    const int error = errno;
    m_error = QStringLiteral("Cannot lock the shop's lock file %1: %2")
                  .arg(QDir::toNativeSeparators(path()), errnoText(error));
    errno = error;
    return false;
}

// From Exclusive the same descriptor is re-locked with F_RDLCK, which converts the lock down in
// place; only from None is the file opened first.
ShopLock::Result ShopLock::lockShared() {
    m_error.clear();
    if (m_mode == Mode::Shared) return Result::Taken;
    if (m_mode == Mode::None) {
        if (open() == Access::Missing) {
            // If the lock file cannot be opened and this user cannot write the Data folder, or it
            // is missing, the answer is Taken with nothing held and the mode left at None.
            if (!writableFolder(dataFolder(m_folder))) {
                m_error.clear();
                return Result::Taken;
            }
            return Result::Failed;
        }
    }
    if (!setLock(F_RDLCK)) {
        // EAGAIN or EACCES from F_OFD_SETLK means another description holds a conflicting lock.
        const bool busy = errno == EAGAIN || errno == EACCES;
        // A descriptor opened by this call is closed again; one that already carried a lock keeps
        // it.
        if (m_mode == Mode::None) unlock();
        return busy ? Result::Busy : Result::Failed;
    }
    m_mode = Mode::Shared;
    return Result::Taken;
}

ShopLock::Result ShopLock::lockExclusive() {
    m_error.clear();
    if (m_mode == Mode::Exclusive) return Result::Taken;
    const Access access = open();
    if (access == Access::Missing) return Result::Failed;
    // A write lock needs a descriptor opened for writing, so the request is refused before the
    // kernel is asked.
    if (access == Access::ReadOnly) {
        m_error = QStringLiteral(
                      "Cannot lock the shop for this: the user who runs the program may not "
                      "write its lock file %1.")
                      .arg(QDir::toNativeSeparators(path()));
        if (m_mode == Mode::None) unlock();
        return Result::Failed;
    }
    if (!setLock(F_WRLCK)) {
        const bool busy = errno == EAGAIN || errno == EACCES;
        // From Shared the descriptor stays open, and a refused conversion leaves its shared lock
        // in place.
        if (m_mode == Mode::None) unlock();
        return busy ? Result::Busy : Result::Failed;
    }
    m_mode = Mode::Exclusive;
    return Result::Taken;
}

void ShopLock::unlock() {
    // Closing the description lets go of its lock.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_writable = false;
    m_mode = Mode::None;
}

// Creation happens inside open(), which also copies the permissions; the temporary lock closes its
// descriptor when it goes out of scope. A lock file that already exists also counts as success.
bool ShopLock::createFile(const QString& shopFolder, QString* error) {
    ShopLock lock(shopFolder);
    if (lock.open() != Access::Missing) return true;
    if (error) *error = lock.errorString();
    return false;
}

QString ShopLock::sharedRefusal(const QString& shopFolder) {
    return QStringLiteral(
               "The data of the shop in %1 is being replaced or rewritten (a restore, or "
               "kestrano-admin generate, run by a user of this computer). Wait until it has "
               "finished, then try again.")
        .arg(QDir::toNativeSeparators(shopFolder));
}

QString ShopLock::exclusiveRefusal(const QString& shopFolder) {
    return QStringLiteral(
               "Another program is working on the shop in %1: Kestrano or kestrano-admin, run "
               "by any user of this computer. Close Kestrano wherever it is open on this "
               "computer and let other kestrano-admin commands finish, then try again.")
        .arg(QDir::toNativeSeparators(shopFolder));
}

}  // namespace kestrano
