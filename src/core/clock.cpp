/*
 * Gives the set moment while it is valid, else the system's time.
 */
#include "core/clock.h"

namespace kestrano {

QDateTime Clock::now() const {
    return m_fixed.isValid() ? m_fixed : QDateTime::currentDateTime();
}

}  // namespace kestrano
