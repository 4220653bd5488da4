#pragma once

#include <QString>

namespace kestrano {

// A UPI ID (virtual payment address) as the shop types it: "name@handle",
// with letters, digits, '.', '-' and '_' before the '@' and letters and
// digits after it.
bool isValidUpiId(const QString& id);

// An amount in paise as a UPI link writes it: rupees with two decimals
// ("2300.00", "0.05").
QString upiAmountText(qint64 paise);

// The link any UPI app opens to pay `paise` to the payee, with `note` shown
// as what the payment is for:
// upi://pay?pa=<id>&pn=<name>&am=<amount>&cu=INR&tn=<note>. Every value is
// percent-encoded as UTF-8 (a space as %20); the '@' of the UPI ID stays as
// it is, as UPI IDs are written.
QString upiPayLink(const QString& upiId, const QString& payeeName, qint64 paise,
                   const QString& note);

}  // namespace kestrano
