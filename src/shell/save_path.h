#pragma once

#include <QString>

namespace kestrano {

class Dialogs;

// Asks where to save a file: the file dialog in `folder` with the proposed
// name, the suffix added when the operator typed none, and a file already
// there replaced only when the operator says so. Empty when the operator
// cancelled either question.
QString askSavePath(Dialogs& dialogs, const QString& title, const QString& folder,
                    const QString& proposedName, const QString& filter, const QString& suffix);

}  // namespace kestrano
