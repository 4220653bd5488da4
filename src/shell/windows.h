#pragma once

namespace kestrano {

struct Context;
class Dialogs;
class MainWindow;

// Tells the main window which window each command opens.
void registerWindows(MainWindow& main, Context& ctx, Dialogs& dialogs);

}  // namespace kestrano
