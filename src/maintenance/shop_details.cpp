/*
 * Keeps the shop's details, such as name, address, currency, terms, logo and UPI payee, in the
 * ShopDetails table of the general data, one row for each profile. readShopDetails falls back to
 * the defaults when the table or the profile's row is missing. validateShopDetails tidies every
 * text field in place and then checks the limits one by one. writeShopDetails updates the row, or
 * inserts it when there is none, inside a transaction. loadShopDetails and saveShopDetails wrap
 * these for the context and report database errors through ErrorReport. Saving is refused to
 * anyone who is not an administrator and to details that fail validation.
 */
#include "maintenance/shop_details.h"

#include "core/context.h"
#include "core/upi.h"
#include "store/database.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("General Settings");
const QString kTable = QStringLiteral("ShopDetails");
// The eight bytes every PNG file begins with, compared against the start of the logo.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Trims both ends and turns every run of whitespace, line breaks included, into one space: " A\n
// B " gives "A B".
QString oneLine(const QString& text) {
    return text.simplified();
}

// Keeps the line breaks but trims each line and drops the blank ones. "\r\n" is turned into "\n"
// first, so no "\r" is left behind: " 12 Main St \r\n\r\n City" gives "12 Main St\nCity".
QString lineByLine(const QString& text) {
    QStringList lines;
    for (const QString& line : QString(text)
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                   .split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}

// Names the field so the form can point at it: ("Tagline", 80, …) reads "The Tagline can have at
// most 80 characters."
CheckFailure tooLong(const QString& what, int limit, const QString& field) {
    return {QStringLiteral("The %1 can have at most %2 characters.").arg(what).arg(limit), field};
}

}  // namespace

ShopDetails defaultShopDetails() {
    ShopDetails d;
    d.name = QStringLiteral("Kestrano");
    d.tagline = QStringLiteral("Dress & Jewellery Rentals");
    d.currency = kDefaultCurrency;
    d.terms = QStringLiteral(
        "Items are to be returned on the return date shown, clean and in the condition "
        "received. A deposit is collected when an item is handed over and refunded on its "
        "return, less any charges for damage or late return. Rent received is not refunded on "
        "cancellation.");
    return d;
}

// With no UPI name set, the payee shown is the shop name.
QString upiPayeeName(const ShopDetails& details) {
    return details.upiName.isEmpty() ? details.name : details.upiName;
}

ShopDetails readShopDetails(const Database& general, qint64 profileId) {
    if (!general.hasTable(kTable)) return defaultShopDetails();
    // A file from before the UPI details were kept gets their columns at the
    // start; until then (kestrano-admin reads it too) it has none.
    const bool hasUpi =
        general.columns(kTable).contains(QStringLiteral("UpiID"), Qt::CaseInsensitive);
    // Without the UPI columns, NULL, NULL keep the column count at eleven, so positions 9 and 10
    // still exist and read as empty text.
    const RecordSet rs = general.query(
        QStringLiteral("SELECT ShopName, Tagline, Address, Phones, Email, TaxID, CurrencySymbol, "
                       "BillTerms, Logo, ") +
            (hasUpi ? QStringLiteral("UpiID, UpiName") : QStringLiteral("NULL, NULL")) +
            QStringLiteral(" FROM ShopDetails WHERE YourProfileID = ?"),
        {profileId});
    // When the profile has no row yet, it gets the defaults rather than an empty record.
    if (rs.isEmpty()) return defaultShopDetails();
    const auto text = [&](int c) { return rs.value(0, c).toString(); };
    ShopDetails d;
    d.name = text(0);
    d.tagline = text(1);
    d.address = text(2);
    d.phones = text(3);
    d.email = text(4);
    d.taxId = text(5);
    d.currency = text(6);
    d.terms = text(7);
    d.logo = rs.value(0, 8).toByteArray();
    d.upiId = text(9);
    d.upiName = text(10);
    return d;
}

void writeShopDetails(Database& general, qint64 profileId, const ShopDetails& details,
                      qint64 userId) {
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An empty logo is stored as Null, not as a picture of no bytes.
    const QVariant logo = details.logo.isEmpty() ? QVariant() : QVariant(details.logo);
    // The order matches the placeholders of both statements: profileId comes last, as the UPDATE's
    // WHERE value and as the INSERT's last column.
    const QVariantList values{details.name,  details.tagline, details.address,  details.phones,
                              details.email, details.taxId,   details.currency, details.terms,
                              logo,          details.upiId,   details.upiName,  userId,
                              now,           profileId};
    Transaction tx(general);
    const qint64 changed = general.exec(
        QStringLiteral("UPDATE ShopDetails SET ShopName = ?, Tagline = ?, Address = ?, "
                       "Phones = ?, Email = ?, TaxID = ?, CurrencySymbol = ?, BillTerms = ?, "
                       "Logo = ?, UpiID = ?, UpiName = ?, ModUserID = ?, ModDate = ? "
                       "WHERE YourProfileID = ?"),
        values);
    // No row was changed, taken to mean the profile has no row yet, so one is inserted with the
    // same values inside the same transaction.
    if (changed == 0) {
        general.exec(
            QStringLiteral("INSERT INTO ShopDetails (ShopName, Tagline, Address, Phones, Email, "
                           "TaxID, CurrencySymbol, BillTerms, Logo, UpiID, UpiName, ModUserID, "
                           "ModDate, YourProfileID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            values);
    }
    tx.commit();
}

// Fields are tidied first, so limits are counted on the tidied text and the caller keeps it even
// when a check fails. Only the first failing check is returned; nullopt means every check passed.
CheckResult validateShopDetails(ShopDetails& d) {
    d.name = oneLine(d.name);
    d.tagline = oneLine(d.tagline);
    d.address = lineByLine(d.address);
    d.phones = oneLine(d.phones);
    d.email = oneLine(d.email);
    d.taxId = oneLine(d.taxId);
    d.currency = oneLine(d.currency);
    d.terms = lineByLine(d.terms);
    d.upiId = oneLine(d.upiId);
    d.upiName = oneLine(d.upiName);

    using namespace shop_limits;
    // Checked after tidying, so a name made only of spaces is refused.
    if (d.name.isEmpty())
        return CheckFailure{QStringLiteral("Enter the Shop Name."), shop_fields::Name};
    if (d.name.size() > kName)
        return tooLong(QStringLiteral("Shop Name"), kName, shop_fields::Name);
    if (d.tagline.size() > kTagline)
        return tooLong(QStringLiteral("Tagline"), kTagline, shop_fields::Tagline);
    if (d.address.size() > kAddress)
        return tooLong(QStringLiteral("Address"), kAddress, shop_fields::Address);
    if (d.phones.size() > kPhones)
        return tooLong(QStringLiteral("Phone Numbers"), kPhones, shop_fields::Phones);
    if (d.email.size() > kEmail)
        return tooLong(QStringLiteral("E-mail"), kEmail, shop_fields::Email);
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!d.email.isEmpty() && !email.match(d.email).hasMatch()) {
        return CheckFailure{
            QStringLiteral("Enter the E-mail as name@example.com, or leave it empty."),
            shop_fields::Email};
    }
    if (d.taxId.size() > kTaxId)
        return tooLong(QStringLiteral("Tax Registration No."), kTaxId, shop_fields::TaxId);
    if (d.currency.isEmpty()) {
        return CheckFailure{QStringLiteral("Enter the Currency Symbol."), shop_fields::Currency};
    }
    if (d.currency.size() > kCurrency)
        return tooLong(QStringLiteral("Currency Symbol"), kCurrency, shop_fields::Currency);
    if (d.upiId.size() > kUpiId)
        return tooLong(QStringLiteral("UPI ID"), kUpiId, shop_fields::UpiId);
    if (!d.upiId.isEmpty() && !isValidUpiId(d.upiId)) {
        return CheckFailure{
            QStringLiteral("Enter the UPI ID as name@handle: letters, digits, '.', '-' or '_' "
                           "before the @, letters and digits after it. Leave it empty for no "
                           "UPI code on the bills."),
            shop_fields::UpiId};
    }
    if (d.upiName.size() > kUpiName)
        return tooLong(QStringLiteral("UPI Payee Name"), kUpiName, shop_fields::UpiName);
    if (d.terms.size() > kTerms)
        return tooLong(QStringLiteral("Terms"), kTerms, shop_fields::Terms);
    // The logo is made into a PNG when it is chosen; anything else here did
    // not come through that door.
    if (!d.logo.isEmpty() && !d.logo.startsWith(kPngSignature)) {
        return CheckFailure{QStringLiteral("The logo must be a PNG picture."), shop_fields::Logo};
    }
    // The limit is in bytes; the message shows it in whole KB by integer division.
    if (d.logo.size() > kLogoBytes) {
        return CheckFailure{
            QStringLiteral("The logo can take at most %1 KB.").arg(kLogoBytes / 1024),
            shop_fields::Logo};
    }
    return std::nullopt;
}

// nullopt after a reported DbError, which sets a failed read apart from a shop that simply has the
// defaults.
std::optional<ShopDetails> loadShopDetails(Context& ctx) {
    try {
        return readShopDetails(ctx.generalDb(), ctx.CurrentProfileID);
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Fill_Shop_Details"), e);
        return std::nullopt;
    }
}

// Permission is checked before validation, so a refused non-administrator's details are left
// untouched; validation then tidies them in place before any write.
SaveResult saveShopDetails(Context& ctx, ShopDetails& details) {
    if (!ctx.CurrentUserIsAdmin) {
        return SaveResult::refused(CheckFailure{QStringLiteral("You don't have permission.")});
    }
    if (CheckResult failed = validateShopDetails(details)) return SaveResult::refused(*failed);
    try {
        writeShopDetails(ctx.generalDb(), ctx.CurrentProfileID, details, ctx.CurrentUserID);
        return SaveResult::saved();
    } catch (const DbError& e) {
        ctx.ErrorReport(kModule, QStringLiteral("Save_Shop_Details"), e);
        return SaveResult::failed();
    }
}

}  // namespace kestrano
