#include "core/version.h"

namespace kestrano {

// KESTRANO_VERSION comes from the project's version in CMakeLists.txt, given to
// this file alone, so a new version rebuilds one file.
QString programVersion() {
    return QStringLiteral(KESTRANO_VERSION);
}

}  // namespace kestrano
