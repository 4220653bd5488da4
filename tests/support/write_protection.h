#pragma once

#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kestrano::test {

// Makes files write-protected for as long as it lives. Their write permission
// bits are removed; a process running as root, which would write anyway, gives
// up that power (CAP_DAC_OVERRIDE) meanwhile, so the files are read-only for it
// too, as they are for the shop's operator.
class WriteProtection {
  public:
    explicit WriteProtection(const QStringList& files);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

  private:
    QList<QPair<QString, QFileDevice::Permissions>> m_saved;
    bool m_droppedOverride = false;
};

}  // namespace kestrano::test
