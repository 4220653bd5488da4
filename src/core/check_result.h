#pragma once

#include <QString>

#include <optional>

namespace kestrano {

// A check that failed: the text the operator is shown and where the focus
// goes, a named field or a grid cell (row and column counted from 1).
struct CheckFailure {
    QString message;
    QString field = {};
    int row = 0;
    int column = 0;
};

// Empty when every check passed.
using CheckResult = std::optional<CheckFailure>;

}  // namespace kestrano
