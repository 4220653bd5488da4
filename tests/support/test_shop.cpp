#include "test_shop.h"

#include "maintenance/shop_key.h"
#include "maintenance/shop_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace kestrano::test {

void isolateSettings() {
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir configDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());
    qunsetenv("KESTRANO_DB_PASSWORD");
    qunsetenv("KESTRANO_HOME");
}

namespace {

// Made once per test program, the first time a shop is asked for: the key
// derivation of a new shop's data files takes most of a test's time.
QString templateShop() {
    static QTemporaryDir dir;
    static QString folder;
    if (folder.isEmpty()) {
        ShopSetup setup;
        setup.folder = QDir(dir.path()).filePath(QStringLiteral("shop"));
        setup.openingYear = TestShop::kYear;
        setup.databasePassword = TestShop::kDbPassword;
        setup.adminPassword = TestShop::kAdminPassword;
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

TestShop::TestShop() : m_folder(QDir(m_dir.path()).filePath(QStringLiteral("shop"))) {
    copyFolder(templateShop(), m_folder);
    // Its own identifier, as every shop has: passwords are kept by it.
    QString error;
    if (!QFile::remove(shopIdFilePath(m_folder)) || !writeShopId(m_folder, newShopId(), &error)) {
        throw DbError(75, QStringLiteral("Cannot give the shop its identifier: ") + error);
    }
}

QString TestShop::generalFile() const {
    return generalDataFile(m_folder);
}
QString TestShop::yearFile() const {
    return yearDataFile(m_folder, kYear);
}

Context& TestShop::context() {
    if (!m_ctx) {
        m_ctx = std::make_unique<Context>(m_folder, kDbPassword, &m_errors);
        m_ctx->clock.set(kToday);
        if (!Set_Basic_Values(*m_ctx)) QTest::qFail("Set_Basic_Values failed", __FILE__, __LINE__);
    }
    return *m_ctx;
}

}  // namespace kestrano::test
