#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace kestrano {

// The program's own settings (window positions, the financial year), an INI
// file of the application "KESTRANO" in the user's configuration folder.
std::unique_ptr<QSettings> appSettings();

// Settings kept outside the data: the database password and the log-in
// pre-fill. Their file is readable by its owner only. A write gives false when
// the file could not be written or made owner-only: a lost database password
// locks the shop for good, so callers must not carry on as if it were kept.
class PrivateSettings {
  public:
    PrivateSettings();

    QString fileName() const;

    // KESTRANO_DB_PASSWORD overrides the stored password.
    QString databasePassword() const;
    bool hasStoredDatabasePassword() const;
    [[nodiscard]] bool setDatabasePassword(const QString& password);

    QStringList loginPrefillMachines() const;
    QString loginPrefillUserName() const;
    [[nodiscard]] bool setLoginPrefill(const QStringList& machines, const QString& userName);

  private:
    bool write(const QString& key, const QVariant& value);
    std::unique_ptr<QSettings> m_settings;
};

// The shop folder: KESTRANO_HOME when set, else the folder remembered by the
// set-up tool, else ~/Kestrano.
QString resolveShopFolder();
void rememberShopFolder(const QString& folder);

}  // namespace kestrano
