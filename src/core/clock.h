#pragma once

#include <QDate>
#include <QDateTime>

namespace kestrano {

// What day and time it is for everything the operator sees or the data files
// keep: entry dates, ModDate stamps, the reports' opening ranges, what is due
// today, backup names. It reads the system's clock until it is set; tests
// set it so that nothing depends on the day they run, and the shop
// generator sets it to each day it writes.
class Clock {
  public:
    QDateTime now() const;
    QDate today() const { return now().date(); }

    // The clock stands at this moment until it is set again; an invalid one
    // gives it back to the system.
    void set(const QDateTime& moment) { m_fixed = moment; }
    // Noon of the day: inside it whatever the stamps add or take off.
    void set(const QDate& day) { set(QDateTime(day, QTime(12, 0))); }

  private:
    QDateTime m_fixed;
};

}  // namespace kestrano
