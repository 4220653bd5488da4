#pragma once

class QWidget;

namespace kestrano {

struct Context;
class Dialogs;

// The New Financial Year command as the operator meets it: the refusal or the
// question, a progress bar while the year opens, and what came of it. True
// when the program now works on the new year.
bool openNewYear(Context& ctx, Dialogs& dialogs, QWidget* parent);

}  // namespace kestrano
