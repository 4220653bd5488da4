#pragma once

#include "core/check_result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrano {

struct Context;
class Database;

// What the bills and the printed reports say about the shop. Kept in the
// general data file (ShopDetails), one row per profile; the logo as PNG bytes,
// so that nothing outside the data file is ever read for it.
struct ShopDetails {
    QString name;
    QString tagline;  // the line under the name
    QString address;  // its lines separated by "\n"
    QString phones;
    QString email;
    QString taxId;     // the tax registration number
    QString currency;  // the symbol written before amounts
    QString terms;     // the bill's terms; paragraphs separated by "\n"
    QByteArray logo;   // PNG; empty for none
    QString upiId;     // where customers pay by UPI (name@handle); empty for none
    QString upiName;   // the payee name UPI apps show; empty for the shop's name

    bool operator==(const ShopDetails&) const = default;
};

// Limits of each detail, in characters; the logo in bytes.
namespace shop_limits {
constexpr int kName = 60;
constexpr int kTagline = 80;
constexpr int kAddress = 200;
constexpr int kPhones = 60;
constexpr int kEmail = 80;
constexpr int kTaxId = 30;
constexpr int kCurrency = 5;
constexpr int kTerms = 1000;
constexpr int kLogoBytes = 512 * 1024;
constexpr int kUpiId = 60;
constexpr int kUpiName = 60;
}  // namespace shop_limits

// Names of the controls a failed check puts the focus into.
namespace shop_fields {
inline const QString Name = QStringLiteral("txtShopName");
inline const QString Tagline = QStringLiteral("txtTagline");
inline const QString Address = QStringLiteral("txtAddress");
inline const QString Phones = QStringLiteral("txtPhones");
inline const QString Email = QStringLiteral("txtEmail");
inline const QString TaxId = QStringLiteral("txtTaxID");
inline const QString Currency = QStringLiteral("txtCurrency");
inline const QString Terms = QStringLiteral("txtTerms");
inline const QString Logo = QStringLiteral("cmdLogo");
inline const QString UpiId = QStringLiteral("txtUpiID");
inline const QString UpiName = QStringLiteral("txtUpiName");
}  // namespace shop_fields

inline const QString kDefaultCurrency = QStringLiteral("\u20B9");  // ₹

// What a new shop starts with, and what a general data file from before the
// details were kept gives: the bill as it looked then.
ShopDetails defaultShopDetails();

// The name UPI apps show for the shop: the payee name, else the shop's name.
QString upiPayeeName(const ShopDetails& details);

// The profile's details; the defaults when the file has none. Throws DbError.
ShopDetails readShopDetails(const Database& general, qint64 profileId);
// Stores them as they are, in one transaction. Throws DbError.
void writeShopDetails(Database& general, qint64 profileId, const ShopDetails& details,
                      qint64 userId);

// The checks of a save, in the order of the fields. Tidies the entry as it
// is stored: single-line details trimmed with their blanks and line breaks
// made single spaces, the address and the terms trimmed line by line with
// empty lines dropped. The first failure comes back with its focus.
CheckResult validateShopDetails(ShopDetails& details);

// The current profile's details; nothing after a report ("General Settings",
// "Fill_Shop_Details").
std::optional<ShopDetails> loadShopDetails(Context& ctx);

// Saves the details for the current profile: refused for anyone but an
// administrator, and when a check fails (the details are tidied as for
// validateShopDetails). A failed write has been reported ("General Settings",
// "Save_Shop_Details").
SaveResult saveShopDetails(Context& ctx, ShopDetails& details);

}  // namespace kestrano
