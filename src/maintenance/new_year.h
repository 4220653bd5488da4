#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kestrano {

struct Context;

// Opening the shop's next financial year.
//
// The new year's file is built beside the data under a name of its own: the
// whole catalogue (same item numbers, so photos and the out status go on),
// and every order that still has work to do or holds an item on a day of the
// new year, with all its rows and its Bookings and Returns, under the same
// numbers. Orders, Bookings and Returns carried so are marked with the year
// they came from, and each item row keeps the earnings its old year counted:
// the new year's reports count a carried order's money only where it moved in
// the new year. New numbers continue after every number the old year gave.
// Only when the file is complete and checked does it take its name, and the
// year is then added to the general data file in one write. The old year's
// file is never written, so its reports stay as they were.
//
// On a server shop the new year is a schema of the shop's database, made,
// filled by the same statements and listed in one transaction: a failure at
// any point leaves the database as it was. The whole database is backed up
// first (generalBackup; yearBackup stays empty).

struct NewYearOptions {
    // Told before each step: how far (0 to 100) and what comes next.
    std::function<void(int percent, const QString& step)> progress;
    // Called before each step with its name; a test throws from it to see that
    // a failure at that point leaves every file as it was.
    std::function<void(const QString& step)> beforeStep;
    QDateTime now;  // names the backups; invalid: the context's clock
};

struct NewYearOutcome {
    bool opened = false;
    bool refused = false;  // not opened for a reason the operator can act on; else it failed
    // Why nothing was done, or what was done.
    QString message;
    int openingYear = 0;
    qint64 items = 0;
    qint64 carriedOrders = 0;
    // Empty on a server shop.
    QString generalBackup;
    QString yearBackup;
};

inline const QString kNewYearCaption = QStringLiteral("New Financial Year");

// Why the next year cannot be opened now, or nothing. Told before the
// question; openNextYear checks again.
std::optional<QString> newYearRefusal(Context& ctx);

// The question the operator answers before the year is opened.
QString newYearQuestion(const Context& ctx);

// Opens the year after the context's current year, after a checked backup of
// the general data file and of the current year's (data files only). Refused
// unless the logged in user is an administrator, while another program works
// on the shop (on a server: also any other connection to its database), and
// when the next year is listed already. A failure at any point leaves both
// files as they were. The current year's file must have every column, as the
// program's start leaves it. Once opened, the context works on the new year.
NewYearOutcome openNextYear(Context& ctx, const NewYearOptions& options = {});

}  // namespace kestrano
