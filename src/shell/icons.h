#pragma once

#include <QIcon>
#include <QString>

namespace kestrano {

// The program's own pictures, drawn from the SVG files built into the program.
QIcon programIcon();

// The icon of a toolbar command or child window by its caption ("Dress", "Jewellery", "Order",
// ..., "User", "General Settings", "Backup", "Report"); the program icon for a name it does not
// know.
QIcon namedIcon(const QString& name);

}  // namespace kestrano
