/*
 * Holds the main window's single table of commands and the lookups over it. buildCommands lists
 * them once in toolbar order, each menu's items right after the button whose caption their menu
 * field names, and commands() keeps that list in a function-local static. findCommand matches keys
 * exactly, findCommandByName falls back to captions, and underlinedCaption turns a caption into
 * text that marks its underlined letter with an ampersand.
 */
#include "core/commands.h"

namespace kestrano {

namespace {

// Each entry names its fields in Command's declaration order, as C++ designated initializers
// require; a field left out keeps its default, so an entry with no action is an OpenWindow command
// shown on the toolbar. The two OpenMenu buttons have no key, and their captions, Reports and
// Others, are what the menu fields of the entries after them name.
QList<Command> buildCommands() {
    using A = CommandAction;
    // The toolbar's underlined letters keep clear of every letter a child
    // window underlines (New, Save, Edit, Cancel, Delete, Close, Print, Show,
    // the bill's Zoom In/Out and Fit Page/Width, the report options, the
    // alert kind, the shop's details in General Settings), which leaves few;
    // the keys keep clear of those the windows use (Esc, Enter, Ctrl+P,
    // Ctrl++/-).
    return {
        {.key = QStringLiteral("Dress"),
         .caption = QStringLiteral("Dress"),
         .icon = QStringLiteral("dress.svg"),
         .shortcut = QStringLiteral("F6")},
        {.key = QStringLiteral("Jewellery"),
         .caption = QStringLiteral("Jewellery"),
         .icon = QStringLiteral("jewellery.svg"),
         .shortcut = QStringLiteral("F7"),
         .underline = u'J'},
        {.key = QStringLiteral("Dress Order"),
         .caption = QStringLiteral("Order"),
         .icon = QStringLiteral("order.svg"),
         .shortcut = QStringLiteral("F2")},
        {.key = QStringLiteral("Dress Booking"),
         .caption = QStringLiteral("Booking"),
         .icon = QStringLiteral("booking.svg"),
         .shortcut = QStringLiteral("F3"),
         .underline = u'B'},
        {.key = QStringLiteral("Dress Return"),
         .caption = QStringLiteral("Return"),
         .icon = QStringLiteral("return.svg"),
         .shortcut = QStringLiteral("F4")},
        {.key = QStringLiteral("Alerts"),
         .caption = QStringLiteral("Alerts"),
         .icon = QStringLiteral("alerts.svg"),
         .shortcut = QStringLiteral("F5")},
        {.caption = QStringLiteral("Reports"),
         .icon = QStringLiteral("reports.svg"),
         .underline = u't',
         .action = A::OpenMenu},
        {.key = QStringLiteral("Report: Item History & Bookings"),
         .caption = QStringLiteral("Item History & Bookings"),
         .shortcut = QStringLiteral("Ctrl+1"),
         .menu = QStringLiteral("Reports")},
        {.key = QStringLiteral("Report: All Items Info"),
         .caption = QStringLiteral("All Items Info"),
         .shortcut = QStringLiteral("Ctrl+2"),
         .menu = QStringLiteral("Reports")},
        {.key = QStringLiteral("Report: Orders Accounts"),
         .caption = QStringLiteral("Orders Accounts"),
         .shortcut = QStringLiteral("Ctrl+3"),
         .menu = QStringLiteral("Reports"),
         .separatorBefore = true},
        {.key = QStringLiteral("Report: General Accounts"),
         .caption = QStringLiteral("General Accounts"),
         .shortcut = QStringLiteral("Ctrl+4"),
         .menu = QStringLiteral("Reports")},
        {.key = QStringLiteral("Dashboard"),
         .caption = QStringLiteral("Dashboard"),
         .shortcut = QStringLiteral("Ctrl+5"),
         .adminOnly = true,
         .menu = QStringLiteral("Reports"),
         .separatorBefore = true},
        {.caption = QStringLiteral("Others"),
         .icon = QStringLiteral("others.svg"),
         .underline = u'h',
         .action = A::OpenMenu},
        {.key = QStringLiteral("Arrange Windows"),
         .caption = QStringLiteral("Arrange Windows"),
         .menu = QStringLiteral("Others"),
         .action = A::ArrangeWindows},
        // A clerk labels new stock as it comes in.
        {.key = QStringLiteral("Item Labels"),
         .caption = QStringLiteral("Item Labels"),
         .menu = QStringLiteral("Others")},
        {.key = QStringLiteral("General Settings"),
         .caption = QStringLiteral("General Settings"),
         .icon = QStringLiteral("general_settings.svg"),
         .adminOnly = true,
         .menu = QStringLiteral("Others")},
        {.key = QStringLiteral("Reminder Texts"),
         .caption = QStringLiteral("Reminder Texts"),
         .adminOnly = true,
         .menu = QStringLiteral("Others")},
        {.key = QStringLiteral("User"),
         .caption = QStringLiteral("User"),
         .icon = QStringLiteral("user.svg"),
         .adminOnly = true,
         .menu = QStringLiteral("Others")},
        {.key = QStringLiteral("Backup"),
         .caption = QStringLiteral("Backup"),
         .icon = QStringLiteral("backup.svg"),
         .menu = QStringLiteral("Others"),
         .separatorBefore = true,
         .action = A::Backup},
        {.key = QStringLiteral("New Financial Year"),
         .caption = QStringLiteral("New Financial Year\u2026"),
         .adminOnly = true,
         .menu = QStringLiteral("Others"),
         .action = A::NewYear},
        {.key = QStringLiteral("About Software"),
         .caption = QStringLiteral("About Software"),
         .icon = QStringLiteral("about.svg"),
         .action = A::About},
        {.key = QStringLiteral("Exit"),
         .caption = QStringLiteral("Exit"),
         .icon = QStringLiteral("exit.svg"),
         .action = A::Exit},
        {.key = QStringLiteral("Restore"),
         .caption = QStringLiteral("Restore"),
         .adminOnly = true,
         .onToolbar = false,
         .action = A::Restore},
    };
}

}  // namespace

const QList<Command>& commands() {
    // Built on the first call and never changed afterwards, so pointers the lookups hand out stay
    // valid for the rest of the program; C++ initializes a function-local static once, even when
    // first calls race.
    static const QList<Command> all = buildCommands();
    return all;
}

const Command* findCommand(const QString& key) {
    // Without this guard an empty key would match the keyless Reports button, the first entry
    // whose key is empty.
    if (key.isEmpty()) return nullptr;
    for (const Command& c : commands()) {
        if (c.key == key) return &c;
    }
    return nullptr;
}

const Command* findCommandByName(const QString& name) {
    // Keys are tried before captions: Order finds Dress Order only through its caption, and
    // Reports, having no key, is found as the menu button by its caption.
    if (const Command* c = findCommand(name)) return c;
    // findCommand already refused empty text; this stops it again before the caption search.
    if (name.isEmpty()) return nullptr;
    for (const Command& c : commands()) {
        if (c.caption == name) return &c;
    }
    return nullptr;
}

QString underlinedCaption(const Command& command) {
    QString text = command.caption;
    // Doubling comes first so the marker inserted below is the only single ampersand: Item History
    // & Bookings, which underlines nothing, becomes Item History && Bookings.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (command.underline.isNull()) return text;
    // The search runs on the doubled text, so the index is where the marker belongs: Reports with
    // t gives 5 and Repor&ts, Others with h gives 2 and Ot&hers.
    const qsizetype at = text.indexOf(command.underline, 0, Qt::CaseInsensitive);
    // A letter absent from the caption leaves the text without any marker.
    if (at >= 0) text.insert(at, QLatin1Char('&'));
    return text;
}

}  // namespace kestrano
