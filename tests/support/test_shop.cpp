#include "test_shop.h"

#include "maintenance/shop_setup.h"

#include <QDir>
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

TestShop::TestShop() : m_folder(QDir(m_dir.path()).filePath(QStringLiteral("shop"))) {
    ShopSetup setup;
    setup.folder = m_folder;
    setup.openingYear = kYear;
    setup.databasePassword = kDbPassword;
    setup.adminPassword = kAdminPassword;
    createShop(setup);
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
