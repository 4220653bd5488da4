#pragma once

#include "core/notice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrano {

struct Context;

// The bill template inside the shop folder. The shop edits it as an HTML file
// with mustache tags ({{customer}}, {{#items}}...{{/items}}); values are
// HTML-escaped by {{ }}. The shop's details come from the general data file
// ({{shop_name}}, ...); each amount also comes as it is printed, with the
// currency symbol and Indian digit grouping ({{total_rent_amount}}).
inline const QString kBillTemplateName = QStringLiteral("Reports/Register_Bill.html");
QString billTemplatePath(const QString& shopFolder);

// The bill layout every new shop starts with, built into the program.
QByteArray defaultBillTemplate();
// Writes the default layout into the shop's Reports folder. An existing
// template is kept unless `replace`; false with the reason in `error`.
bool writeDefaultBillTemplate(const QString& shopFolder, bool replace, QString* error = nullptr);

struct ShopDetails;

// The UPI link the bill's QR code carries: the balance due paid to the
// shop's UPI ID, the order named in the note. Empty when the shop has no UPI
// ID or nothing is due.
QString billUpiLink(const ShopDetails& shop, qint64 orderNumber, qint64 balanceDue);

// A filled bill, or the message that says why there is none.
struct BillResult {
    QString html;
    qint64 orderNumber = 0;
    std::optional<Notice> message;
    bool noSuchOrder = false;  // the message says the order is not there

    bool ok() const { return !message.has_value(); }
};

// Fills the shop's bill template with the order, its item rows (names read
// from Master) and its totals. Never shows anything: a missing or broken
// template, an order that is not there or a failing read come back as the
// message.
BillResult renderBill(Context& ctx, qint64 orderId);

}  // namespace kestrano
