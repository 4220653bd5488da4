#pragma once

namespace kestrano {

struct Context;
class Dialogs;
class MainWindow;

// Tells the main window which window each command opens, and what Backup,
// Restore and the backup at exit do.
void registerWindows(MainWindow& main, Context& ctx, Dialogs& dialogs);

}  // namespace kestrano
