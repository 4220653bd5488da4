#pragma once

#include <QString>

namespace kestrano {

// The shop's own lock, a file beside its data (Data/Kestrano.lock), so it
// holds whichever user of the computer runs the program. Every program that
// works on a shop holds it shared for as long as it does; whatever replaces
// or rewrites a data file holds it exclusively.
//
// It is an open-file-description lock: the kernel lets go of it when its
// holder dies (no stale lock to clear), closing some other descriptor of the
// file does not drop it, and a refused shared-to-exclusive conversion keeps
// the shared lock. Two holders in one process are two holders as well.
// No call ever waits.
class ShopLock {
  public:
    enum class Mode { None, Shared, Exclusive };
    enum class Result {
        Taken,
        Busy,   // another program holds it in a mode that excludes the one asked for
        Failed  // the lock file could not be opened or locked: errorString() says why
    };

    static inline const QString kFileName = QStringLiteral("Kestrano.lock");

    explicit ShopLock(QString shopFolder);
    ~ShopLock();
    ShopLock(const ShopLock&) = delete;
    ShopLock& operator=(const ShopLock&) = delete;

    static QString pathFor(const QString& shopFolder);
    QString path() const { return pathFor(m_folder); }

    // Shared from none, or back from exclusive (which always works). A shop
    // this user cannot change (its Data folder is missing, or write-protected
    // for them and without a lock file) needs no protection from this program:
    // then nothing is held, mode() stays None, and the answer is Taken.
    Result lockShared();
    // Exclusive from none or from shared. Busy leaves the lock as it was.
    Result lockExclusive();
    void unlock();

    Mode mode() const { return m_mode; }
    const QString& errorString() const { return m_error; }

    // Creates a new shop's lock file, with the permission bits (and, where
    // allowed, the group) of its general data file.
    static bool createFile(const QString& shopFolder, QString* error);

    // What the operator is told when lockShared() says Busy: something is
    // replacing the shop's data.
    static QString sharedRefusal(const QString& shopFolder);
    // What the operator is told when lockExclusive() says Busy: another
    // program works on the shop.
    static QString exclusiveRefusal(const QString& shopFolder);

  private:
    enum class Access { Missing, ReadOnly, ReadWrite };
    Access open();
    bool setLock(short type);

    QString m_folder;
    int m_fd = -1;
    bool m_writable = false;
    Mode m_mode = Mode::None;
    QString m_error;
};

// The shop to one program alone for as long as this lives: the lock turns
// exclusive (result() says whether it did) and goes back to what it was.
class ShopAlone {
  public:
    explicit ShopAlone(ShopLock& lock) : m_lock(lock), m_held(lock.mode()) {
        m_result = m_lock.lockExclusive();
    }
    ~ShopAlone() {
        if (m_result != ShopLock::Result::Taken) return;
        if (m_held == ShopLock::Mode::Shared) {
            m_lock.lockShared();
        } else if (m_held == ShopLock::Mode::None) {
            m_lock.unlock();
        }
    }
    ShopAlone(const ShopAlone&) = delete;
    ShopAlone& operator=(const ShopAlone&) = delete;

    ShopLock::Result result() const { return m_result; }

  private:
    ShopLock& m_lock;
    ShopLock::Mode m_held;
    ShopLock::Result m_result = ShopLock::Result::Failed;
};

}  // namespace kestrano
