#pragma once

#include <QString>

namespace kestrano {

struct Context;

// What start-up found of the shop's data files, in words an operator can act
// on: which file, why, and what to do.
struct StartCheck {
    QString problem;  // the program cannot work and ends after saying it
    QString warning;  // said once; the program goes on (a read-only file)
};

// Takes the shop lock shared (kept until the context ends), then opens the
// general data file and the current year's, resolving the year as
// Set_Basic_Values does. A failure is described here rather than reported as
// an error of a procedure, so the operator is told once.
StartCheck openDataFilesAtStart(Context& ctx);

}  // namespace kestrano
