/*
 * Builds test shops by copying a template shop that is made once per test program and kind: one of
 * data files, and, when a test server is configured, one whose data sit in a server database.
 * TestShop's constructor copies the template folder and gives the copy a fresh shop identifier. A
 * server shop also gets its own database, cloned from the template's database, and its connection
 * string is written into the folder. The destructor releases the context before dropping that
 * database, and context() builds the context only on its first call. isolateSettings redirects
 * settings and standard paths and clears inherited environment variables.
 */
#include "test_shop.h"

#include "maintenance/shop_key.h"
#include "maintenance/shop_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace kestrano::test {

// The static temporary folder lives until the program exits, so the settings path stays valid for
// every test. Clearing the three variables keeps values from the caller's shell out of the code
// under test.
void isolateSettings() {
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir configDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());
    qunsetenv("KESTRANO_DB_PASSWORD");
    qunsetenv("KESTRANO_HOME");
    qunsetenv("KESTRANO_SERVER");
}

// The lambda runs once, on the first call, and its result is cached for the rest of the program.
// An unset variable gives an empty string, so onServer() is false. A named file that cannot be
// opened ends the program; only its first line, trimmed, is used.
QString TestShop::testServer() {
    static const QString server = [] {
        const QString file = qEnvironmentVariable("KESTRANO_TEST_SERVER_FILE");
        if (file.isEmpty()) return QString();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qFatal("Cannot read the test server's connection string from %s", qPrintable(file));
        }
        return QString::fromUtf8(f.readLine()).trimmed();
    }();
    return server;
}

namespace {

// Connects with the configured connection string as it stands. Databases are created and dropped
// through this connection.
std::unique_ptr<Database> serverDatabase() {
    return Database::connect(TestShop::testServer(), {});
}

// For example, "host=h user=u" and "kt_4321_1" give "host=h user=u dbname=kt_4321_1", which
// overrides any dbname already in the string.
QString withDatabase(const QString& database) {
    // The later of two settings of a keyword is the one libpq takes.
    return TestShop::testServer() + QStringLiteral(" dbname=") + database;
}

// Made once per test program and kind of shop, the first time one is asked
// for: the key derivation of a new shop's data files takes most of a test's time.
QString templateShop(bool onServer) {
    static QTemporaryDir dir;
    static QString folders[2];
    // Slot 0 holds the data-file template and slot 1 the server one; an empty slot means that kind
    // has not been made yet.
    QString& folder = folders[onServer ? 1 : 0];
    if (folder.isEmpty()) {
        ShopSetup setup;
        setup.folder =
            QDir(dir.path()).filePath(onServer ? QStringLiteral("server") : QStringLiteral("shop"));
        setup.openingYear = TestShop::kYear;
        setup.databasePassword = TestShop::kDbPassword;
        setup.adminPassword = TestShop::kAdminPassword;
        if (onServer) {
            // Each shop is a copy of this database, as the folder is a copy.
            const QString name = QStringLiteral("ktpl_%1").arg(QCoreApplication::applicationPid());
            auto server = serverDatabase();
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
            server->exec(QStringLiteral("CREATE DATABASE ") + name);
            setup.server = withDatabase(name);
        }
        createShop(setup);
        folder = setup.folder;
    }
    return folder;
}

void copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) throw DbError(75, QStringLiteral("Cannot create ") + to);
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            copyFolder(entry.filePath(), target);
        } else if (!QFile::copy(entry.filePath(), target)) {
            throw DbError(75, QStringLiteral("Cannot copy %1 to %2").arg(entry.filePath(), target));
        }
    }
}

}  // namespace

// m_folder is built from m_dir, which works because m_dir is declared before m_folder.
TestShop::TestShop(Storage storage)
    : m_folder(QDir(m_dir.path()).filePath(QStringLiteral("shop"))) {
    // Storage::DataFiles gives a data-file shop even when the run is on a server.
    const bool serverShop = onServer() && storage == Storage::AsTheRun;
    copyFolder(templateShop(serverShop), m_folder);
    // Its own identifier, as every shop has: passwords are kept by it.
    QString error;
    // The copied identifier is removed so that each copy gets a new one from newShopId(). If
    // either step fails, the constructor throws.
    if (!QFile::remove(shopIdFilePath(m_folder)) || !writeShopId(m_folder, newShopId(), &error)) {
        throw DbError(75, QStringLiteral("Cannot give the shop its identifier: ") + error);
    }
    if (serverShop) {
        // The counter is shared by all shops of the program. For example, the third server shop in
        // process 4321 gets kt_4321_3. The template name must match the one templateShop built for
        // this process.
        static int made = 0;
        m_database = QStringLiteral("kt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        auto server = serverDatabase();
        server->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE ktpl_%2")
                         .arg(m_database)
                         .arg(QCoreApplication::applicationPid()));
        m_server = withDatabase(m_database);
        // Recording the connection string in the folder points the shop at its own database
        // instead of the template's.
        if (!writeShopServer(m_folder, m_server, &error)) throw DbError(75, error);
    }
}

// The context is reset first so that its connections close before the drop. FORCE also ends any
// connections still open, such as those from openData. A failed drop is only warned about, because
// a destructor must not throw.
TestShop::~TestShop() {
    m_ctx.reset();
    if (m_database.isEmpty()) return;
    try {
        serverDatabase()->exec(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    } catch (const DbError& e) {
        qWarning("Cannot drop the test database %s: %s", qPrintable(m_database), e.what());
    }
}

// A server shop connects to its own database, in the schema serverSchemaOf gives for that file;
// otherwise the file is opened with the test password.
std::unique_ptr<Database> TestShop::openData(const QString& dataFile) const {
    if (!m_server.isEmpty()) return Database::connect(m_server, serverSchemaOf(dataFile));
    return Database::open(dataFile, kDbPassword);
}

QString TestShop::generalFile() const {
    return generalDataFile(m_folder);
}
QString TestShop::yearFile() const {
    return yearDataFile(m_folder, kYear);
}

// Built on first use, with errors recorded in m_errors. If Set_Basic_Values fails, the current
// test is marked failed, but the context is still returned.
Context& TestShop::context() {
    if (!m_ctx) {
        m_ctx = std::make_unique<Context>(m_folder, kDbPassword, &m_errors);
        m_ctx->clock.set(kToday);
        if (!Set_Basic_Values(*m_ctx)) QTest::qFail("Set_Basic_Values failed", __FILE__, __LINE__);
    }
    return *m_ctx;
}

}  // namespace kestrano::test
