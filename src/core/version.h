#pragma once

#include <QString>

namespace kestrano {

// The program's version, as the build names it ("0.1").
QString programVersion();

}  // namespace kestrano
