#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace kestrano {

// What the main window does for a command.
enum class CommandAction {
    OpenWindow,      // the window the application registered for the command
    About,           // the About window, modally
    ArrangeWindows,  // the child windows in a cascade
    Backup,
    Restore,
    NewYear,  // opens the next financial year
    Exit,
    OpenMenu,  // a toolbar button that only opens its menu; it issues nothing
};

// One command of the main window, declared once: the toolbar and its menus,
// the keys, the rights and the dispatcher all read it from here. The
// application adds the window of each OpenWindow command by its key.
struct Command {
    QString key{};      // what RunCommand() is given; a command's window has it as caption
    QString caption{};  // the toolbar button's or menu item's text, as the operator knows it
    QString icon{};     // picture file among the program's icons; empty for none
    // Key sequence in portable text ("F3", "Ctrl+1"), working from anywhere
    // in the main window; empty for none.
    QString shortcut{};
    // The caption's letter the toolbar button underlines (its first
    // occurrence, either case); none where it would clash with a letter a
    // child window underlines, since both would then answer Alt+letter.
    QChar underline{};
    bool adminOnly = false;
    // The caption of the toolbar button whose menu holds it; empty for a
    // button of its own.
    QString menu{};
    bool separatorBefore = false;  // in its menu
    bool onToolbar = true;         // false for a command no toolbar entry issues
    CommandAction action = CommandAction::OpenWindow;
};

// Every command, in toolbar order; a menu's items follow their button.
const QList<Command>& commands();
// The command of a key (exact text), or nullptr.
const Command* findCommand(const QString& key);
// The command whose key or caption is the text (exact), or nullptr.
const Command* findCommandByName(const QString& name);
// The caption with "&" before its underlined letter; an "&" of the caption
// itself doubled, so that it shows as written.
QString underlinedCaption(const Command& command);

}  // namespace kestrano
