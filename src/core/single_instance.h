#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kestrano {

// Holds a lock for as long as the program runs, so that a second start by the
// same user can tell. A lock left by a crashed process is taken over. It lives
// in the user's settings folder, so it guards nothing of the shop's data: the
// shop lock (core/shop_lock.h) does that, for every user.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& lockPath);
    bool isFirst() const { return m_first; }
    static QString defaultLockPath();
    static QString alreadyRunningMessage();

  private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

}  // namespace kestrano
