/*
 * Holds the hook that tells the main window which window each command opens; its body marks all
 * three arguments unused and does nothing else.
 */
#include "shell/windows.h"

#include "shell/main_window.h"

namespace kestrano {

void registerWindows(MainWindow& main, Context& ctx, Dialogs& dialogs) {
    Q_UNUSED(main);
    Q_UNUSED(ctx);
    Q_UNUSED(dialogs);
}

}  // namespace kestrano
