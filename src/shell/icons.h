#pragma once

#include <QIcon>
#include <QString>

namespace kestrano {

// The program's own pictures, drawn from the SVG files built into the program.
QIcon programIcon();

// The icon of a command by its key or caption ("Dress Order", "Order", "Reports", "User"), so
// also of a command's window by its caption, and of the bill's window ("Report"); the program
// icon for a name it does not know.
QIcon namedIcon(const QString& name);

}  // namespace kestrano
