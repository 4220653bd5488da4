/*
 * Test helpers that run kestrano-admin as a child process and create empty databases on the test
 * server. runAdmin builds the child's environment from an AdminEnvironment, feeds it standard
 * input and gathers its exit code and output into an AdminRun.
 */
#include "support/admin_process.h"

#include "support/test_shop.h"

#include "store/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace kestrano::test {

AdminRun runAdmin(const AdminEnvironment& environment, const QStringList& args,
                  const QByteArray& input, int timeoutMs) {
    // Starts from the runner's environment. HOME and XDG_CONFIG_HOME are overridden so the child
    // reads settings from the test's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), environment.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               environment.configHome.isEmpty()
                   ? QDir(environment.home).filePath(QStringLiteral("config"))
                   : environment.configHome);
    // Removed first so the runner's own value never reaches the child. It is set again only when
    // the test gives one.
    env.remove(QStringLiteral("KESTRANO_HOME"));
    if (!environment.shopHome.isEmpty())
        env.insert(QStringLiteral("KESTRANO_HOME"), environment.shopHome);
    env.remove(QStringLiteral("KESTRANO_DB_PASSWORD"));
    if (environment.dbPassword)
        env.insert(QStringLiteral("KESTRANO_DB_PASSWORD"), *environment.dbPassword);
    if (!environment.today.isEmpty())
        env.insert(QStringLiteral("KESTRANO_TODAY"), environment.today);

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KESTRANO_ADMIN"), args);
    AdminRun run;
    if (!p.waitForStarted()) {
        run.err = QStringLiteral("did not start");
        return run;
    }
    if (!input.isEmpty()) p.write(input);
    // Closing the write channel gives the child end-of-file even with no input, so it never waits
    // on standard input.
    p.closeWriteChannel();
    // On timeout the child is killed and reaped. exitCode stays -1 and the output stays empty.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.err = QStringLiteral("did not end in time");
        return run;
    }
    // A crash also yields -1, never the exit code of a crashed run.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QString createEmptyDatabase(const QString& prefix, QStringList& created) {
    // For example, prefix "shop", pid 4242 and one database already created gives "shop_4242_1".
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(created.size());
    Database::connect(TestShop::testServer(), {})->exec(QStringLiteral("CREATE DATABASE ") + name);
    created << name;
    // The later of two settings of a keyword is the one libpq takes.
    return TestShop::testServer() + QStringLiteral(" dbname=") + name;
}

}  // namespace kestrano::test
