#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kestrano {

// The program's own settings (window positions, the financial year), an INI
// file of the application "KESTRANO" in the user's configuration folder.
std::unique_ptr<QSettings> appSettings();

// KESTRANO_DB_PASSWORD: when set, the database password of every shop.
QString databasePasswordFromEnvironment();

// Settings kept outside the data: each shop's database password and the log-in
// pre-fill. Their file is readable by its owner only. A write gives false when
// the file could not be written or made owner-only: a lost database password
// locks the shop for good, so callers must not carry on as if it were kept.
//
// A shop's password is kept under the shop's key (see maintenance/shop_key.h),
// beside the folder it was kept from, which is only there for a reader of the
// file: a moved shop is found by its key.
class PrivateSettings {
  public:
    PrivateSettings();

    QString fileName() const;

    // KESTRANO_DB_PASSWORD overrides the stored password.
    QString databasePassword(const QString& shopKey) const;
    bool hasStoredDatabasePassword(const QString& shopKey) const;
    [[nodiscard]] bool setDatabasePassword(const QString& shopKey, const QString& password,
                                           const QString& folder);
    bool removeDatabasePassword(const QString& shopKey);
    // The one password that earlier versions kept for whichever shop was set
    // last. Never written now; read only to find the shop it opens.
    QString earlierDatabasePassword() const;

    QStringList loginPrefillMachines() const;
    QString loginPrefillUserName() const;
    [[nodiscard]] bool setLoginPrefill(const QStringList& machines, const QString& userName);

  private:
    bool write(const std::function<void(QSettings&)>& change);
    std::unique_ptr<QSettings> m_settings;
};

// The shop folder: KESTRANO_HOME when set, else the folder remembered by the
// set-up tool, else ~/Kestrano.
QString resolveShopFolder();
void rememberShopFolder(const QString& folder);

}  // namespace kestrano
