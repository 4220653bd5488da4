#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kestrano::test {

// What a run of kestrano-admin did.
struct AdminRun {
    int exitCode = -1;  // -1 when it did not start, crashed or did not end in time
    QByteArray out;
    QString err;

    QString outText() const { return QString::fromUtf8(out); }
};

// How kestrano-admin is run: as a program of another user of this computer,
// with a home and settings of its own, so that nothing the test program keeps
// is seen. By default without KESTRANO_DB_PASSWORD (the password kept in the
// settings is taken), KESTRANO_TODAY or KESTRANO_HOME.
struct AdminEnvironment {
    explicit AdminEnvironment(QString homeFolder) : home(std::move(homeFolder)) {}
    AdminEnvironment& settingsIn(const QString& folder) {
        configHome = folder;
        return *this;
    }
    AdminEnvironment& withDbPassword(const QString& password) {
        dbPassword = password;
        return *this;
    }
    AdminEnvironment& onDay(const QString& isoDay) {
        today = isoDay;
        return *this;
    }
    AdminEnvironment& withShopHome(const QString& folder) {
        shopHome = folder;
        return *this;
    }

    QString home;        // HOME
    QString configHome;  // XDG_CONFIG_HOME; empty: home/config
    std::optional<QString> dbPassword;
    QString today;
    QString shopHome;
};

// Runs kestrano-admin (the program KESTRANO_ADMIN names) with args, input on
// its standard input, and waits for it to end.
AdminRun runAdmin(const AdminEnvironment& environment, const QStringList& args,
                  const QByteArray& input = {}, int timeoutMs = 300000);

// A new database on the test server that holds nothing; its connection
// string. Its name, beginning with prefix, is added to created, for the test
// to drop.
QString createEmptyDatabase(const QString& prefix, QStringList& created);

}  // namespace kestrano::test
