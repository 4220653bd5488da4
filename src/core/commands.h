#pragma once

#include <QString>

namespace kestrano {

// The command a toolbar button issues, from its caption; empty for none.
QString commandForButton(const QString& caption);
// The command a toolbar menu item issues, from its text; empty for none.
QString commandForMenuItem(const QString& text);

}  // namespace kestrano
