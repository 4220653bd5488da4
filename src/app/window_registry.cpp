/*
 * Fills the main window's hooks for one session: the settings loader, the three backup actions,
 * the new-year action, and a factory for each command that opens a window, keyed by that command's
 * key. Every lambda captures ctx and dialogs (and some also main) by reference, so those objects
 * must outlive every call the main window makes through them. Nothing here opens a window; a
 * factory runs only when the main window calls it, and most of them ignore the command text they
 * are passed.
 */
#include "app/window_registry.h"

#include "alerts/alerts_window.h"
#include "maintenance/backup_commands.h"
#include "maintenance/general_settings.h"
#include "maintenance/general_settings_window.h"
#include "maintenance/new_year_command.h"
#include "masters/item_labels_window.h"
#include "masters/item_window.h"
#include "masters/user_window.h"
#include "reach/reminder_texts_window.h"
#include "rental/booking_return_window.h"
#include "rental/order_window.h"
#include "rental/report_window.h"
#include "reports/all_items_window.h"
#include "reports/dashboard_window.h"
#include "reports/general_accounts_window.h"
#include "reports/item_history_window.h"
#include "reports/orders_accounts_window.h"
#include "shell/main_window.h"

namespace kestrano {

void registerWindows(MainWindow& main, Context& ctx, Dialogs& dialogs) {
    // Only wraps the call, so the settings are read when the main window invokes the loader, not
    // while registering.
    main.setSettingsLoader([&ctx] { Set_General_Settings(ctx); });
    main.setBackupActions([&ctx, &dialogs] { manualBackup(ctx, dialogs); },
                          [&ctx, &dialogs] { restoreBackup(ctx, dialogs); },
                          [&ctx, &dialogs] { autoBackup(ctx, dialogs); });
    // Hands back what openNewYear returns, so the main window can act on how the new year ended.
    main.setNewYearAction([&main, &ctx, &dialogs] { return openNewYear(ctx, dialogs, &main); });
    // Dress and Jewellery share ItemWindow; the command text it receives is what tells the two
    // forms apart.
    for (const QString& type : {QStringLiteral("Dress"), QStringLiteral("Jewellery")}) {
        main.setWindowFactory(type, [&ctx, &dialogs](const QString& command) {
            return new ItemWindow(ctx, dialogs, command);
        });
    }
    main.setWindowFactory(QStringLiteral("Dress Order"), [&main, &ctx, &dialogs](const QString&) {
        // billPrinter is called anew each time the factory builds an order window, not once at
        // registration.
        return new OrderWindow(ctx, dialogs, billPrinter(main, ctx, dialogs));
    });
    // One window class for both; the command is its form name.
    for (const QString& form : {QStringLiteral("Dress Booking"), QStringLiteral("Dress Return")}) {
        main.setWindowFactory(form, [&ctx, &dialogs](const QString& command) {
            return new BookingReturnWindow(ctx, dialogs, command);
        });
    }
    // From here on each window class serves a single command, so the factory drops the command
    // text it is given.
    main.setWindowFactory(kAlertsCaption, [&ctx, &dialogs](const QString&) {
        return new AlertsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kGeneralAccountsCaption, [&ctx, &dialogs](const QString&) {
        return new GeneralAccountsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kOrdersAccountsCaption, [&ctx, &dialogs](const QString&) {
        return new OrdersAccountsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kItemHistoryCaption, [&ctx, &dialogs](const QString&) {
        return new ItemHistoryWindow(ctx, dialogs);
    });
    main.setWindowFactory(kAllItemsCaption, [&ctx, &dialogs](const QString&) {
        return new AllItemsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kDashboardCaption, [&ctx, &dialogs](const QString&) {
        return new DashboardWindow(ctx, dialogs);
    });
    main.setWindowFactory(QStringLiteral("User"), [&ctx, &dialogs](const QString&) {
        return new UserWindow(ctx, dialogs);
    });
    main.setWindowFactory(QStringLiteral("General Settings"), [&ctx, &dialogs](const QString&) {
        return new GeneralSettingsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kReminderTextsCaption, [&ctx, &dialogs](const QString&) {
        return new ReminderTextsWindow(ctx, dialogs);
    });
    main.setWindowFactory(kItemLabelsCaption, [&ctx, &dialogs](const QString&) {
        return new ItemLabelsWindow(ctx, dialogs);
    });
}

}  // namespace kestrano
