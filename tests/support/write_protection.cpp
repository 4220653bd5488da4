/*
 * Removes the write bits of the given files and restores them on destruction. Under root it also
 * lowers CAP_DAC_OVERRIDE in the thread's effective set, and raises it again before the
 * permissions are restored. setEffective reads and writes the capability sets through the raw
 * capget and capset system calls.
 */
#include "write_protection.h"

#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrano::test {

namespace {

// Raises or lowers one capability in the effective set of this thread; the
// permitted set keeps it, so it can be raised again.
bool setEffective(int capability, bool on) {
    // A pid of 0 means the calling thread; version 3 uses two 32-bit data words, which together
    // cover 64 capabilities.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // For example, capability 33 falls in data[1] at bit 1 << 1.
    const unsigned bit = 1u << (capability % 32);
    __u32& effective = data[capability / 32].effective;
    const bool was = (effective & bit) != 0;
    if (on) {
        effective |= bit;
    } else {
        effective &= ~bit;
    }
    // Returns true only when the change succeeded and the bit actually changed, so the destructor
    // raises the capability again only if this object lowered it.
    return syscall(SYS_capset, &header, data) == 0 && was != on;
}

}  // namespace

WriteProtection::WriteProtection(const QStringList& files) {
    for (const QString& f : files) {
        const QFileDevice::Permissions before = QFile::permissions(f);
        m_saved.append({f, before});
        QFile::setPermissions(f, before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther));
    }
    if (::geteuid() == 0) m_droppedOverride = setEffective(CAP_DAC_OVERRIDE, false);
}

WriteProtection::~WriteProtection() {
    if (m_droppedOverride) setEffective(CAP_DAC_OVERRIDE, true);
    for (const auto& [file, permissions] : m_saved) QFile::setPermissions(file, permissions);
}

}  // namespace kestrano::test
