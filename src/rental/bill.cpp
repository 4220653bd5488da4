/*
 * Produces an order's bill as HTML by filling the shop's editable mustache template. renderBill
 * reads the template from the shop folder. A file whose SHA-256 matches one of kFormerDefaults is
 * swapped for the built-in layout, which is also written back. The order, the shop details and the
 * item names from Master are then read, and billData turns them into one mustache data tree for
 * rendering. Failures never open a box of their own: ReportCatcher stands in for ctx.reporter
 * while the reads run, and every failure returns as BillResult::message. writeDefaultBillTemplate
 * copies the built-in layout into the shop folder, and billUpiLink builds the payment link for the
 * balance due.
 */
#include "rental/bill.h"

#include "core/context.h"
#include "core/money.h"
#include "core/upi.h"
#include "core/years.h"
#include "maintenance/shop_details.h"
#include "rental/order_service.h"
#include "store/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <iterator>

namespace kestrano {

namespace mustache = kainjow::mustache;

namespace {

// The built-in layout, read by defaultBillTemplate; when this resource cannot be opened, that
// function returns an empty array.
const QString kResourcePath = QStringLiteral(":/kestrano/rental/Register_Bill.html");
// SHA-256 of the layouts earlier versions installed as the default. A shop's
// file that is still one of them was never edited: it gives way to the
// current default, which shows the shop's own details.
const QByteArray kFormerDefaults[] = {
    QByteArrayLiteral("75ff8dbe7e430cdfbc61da683f1c1897dfa21a51c5efc375d4b001993a049f35"),
    QByteArrayLiteral("788a36bf1c346fc81bed21e067aae2bd2f47e9eef8d76ecdadb2d38c408d059a"),
    QByteArrayLiteral("d8c74fe11fb436c1fd97f225ebfa8ad50c0466d0b7366e4c6e348f39a4b7671a"),
};
const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
// Where the operator is sent when the template is gone.
const QString kRestoreHint = QStringLiteral(
    "The administrator can write the default bill again with: kestrano-admin bill-template");

// QString::toStdString encodes as UTF-8, which is the encoding the mustache library receives for
// every value.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// An invalid date gives an empty string, so setText leaves the key out instead of printing a blank
// date.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

// Empty values are left out, so that a template can write {{#remarks}}...{{/remarks}}.
void setText(mustache::data& data, const char* name, const QString& value) {
    if (!value.isEmpty()) data.set(name, utf8(value));
}

// An amount under two names: the plain figure ("123456") that templates
// written before the shop's details were kept use, and "<name>_amount", as
// the bill shows it ("₹1,23,456").
void setAmount(mustache::data& data, const std::string& name, qint64 amount,
               const QString& currency) {
    // Unlike setText, both keys are set even for zero. A rent of 0 still prints "0", and a
    // {{#rent}} section is still entered, because "0" is a non-empty string.
    data.set(name, utf8(QString::number(amount)));
    data.set(name + "_amount", utf8(moneyText(amount, currency)));
}

// A text of several lines as a list, for {{#name}}{{.}}{{/name}}; left out
// when it has none.
void setLines(mustache::data& data, const char* name, const QString& text) {
    // Each line is trimmed and blank lines are dropped: "12 Main St\n\n  Town " becomes the list
    // ["12 Main St", "Town"].
    mustache::data lines{mustache::data::type::list};
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.push_back(utf8(trimmed));
    }
    if (!lines.is_empty_list()) data.set(name, lines);
}

// The address and the terms are each given twice, as the whole text and as a list of lines, so a
// template can choose either form.
void setShop(mustache::data& data, const ShopDetails& shop) {
    setText(data, "shop_name", shop.name);
    setText(data, "shop_tagline", shop.tagline);
    setText(data, "shop_address", shop.address);
    setLines(data, "shop_address_lines", shop.address);
    setText(data, "shop_phones", shop.phones);
    setText(data, "shop_email", shop.email);
    setText(data, "shop_tax_id", shop.taxId);
    setText(data, "shop_terms", shop.terms);
    setLines(data, "shop_terms_lines", shop.terms);
    setText(data, "currency", shop.currency);
    // The picture travels inside the bill, so that the bill needs no file.
    if (!shop.logo.isEmpty()) {
        // The logo bytes are base64-encoded into a data URI, so the bill carries the picture
        // itself.
        setText(
            data, "shop_logo",
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(shop.logo.toBase64()));
    }
}

// A Master row's name and type, looked up by item ID when each bill line is built.
struct ItemName {
    QString name;
    QString type;
};

// Takes the error reports of the calls it wraps, so that a failed read comes
// back as the bill's message instead of a second box.
class ReportCatcher : public ErrorReporter {
  public:
    // Installs itself as ctx.reporter and keeps the reporter it replaced; the destructor puts that
    // one back. Copies are deleted because two copies would each restore the reporter.
    explicit ReportCatcher(Context& ctx) : m_ctx(ctx), m_previous(ctx.reporter) {
        ctx.reporter = this;
    }
    ~ReportCatcher() override { m_ctx.reporter = m_previous; }
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    // Every report is kept, and text() joins them with newlines, so several failures come back
    // together in one message.
    void showError(const QString& text) override { m_texts << text; }
    bool caught() const { return !m_texts.isEmpty(); }
    QString text() const { return m_texts.join(QStringLiteral("\n")); }

  private:
    Context& m_ctx;
    ErrorReporter* m_previous;
    QStringList m_texts;
};

// Builds the whole data tree. It covers the shop, the print date and year, the order header, one
// list entry per item row, and the totals and UPI keys.
mustache::data billData(const Context& ctx, const ShopDetails& shop, const OrderEntry& order,
                        const QHash<qint64, ItemName>& names) {
    const QString& currency = shop.currency;
    mustache::data data;
    setShop(data, shop);
    data.set("program", utf8(kAppTitle));
    data.set("printed_on", utf8(dateText(ctx.clock.today())));
    setText(data, "year", ctx.YearLabel);
    // carried_from is left out when carriedOrigin gives no text.
    setText(data, "carried_from", carriedOrigin(order.id, order.carriedFromYear));

    data.set("number", utf8(QString::number(order.id)));
    setText(data, "date", dateText(order.entryDate));
    setText(data, "customer", order.customerName);
    setText(data, "mobile1", order.mobileNo1);
    setText(data, "mobile2", order.mobileNo2);
    // removeAll(QString()) also removes empty strings, because QString compares null and empty as
    // equal. The numbers "98" and "" give "98"; both numbers give "98 / 76"; neither gives no key.
    QStringList mobiles{order.mobileNo1, order.mobileNo2};
    mobiles.removeAll(QString());
    setText(data, "mobiles", mobiles.join(QStringLiteral(" / ")));
    setText(data, "address", order.address);
    // Built the same way as setLines: trimmed lines with blanks dropped, and no key when the list
    // is empty.
    mustache::data addressLines{mustache::data::type::list};
    for (const QString& line : order.address.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) addressLines.push_back(utf8(trimmed));
    }
    if (!addressLines.is_empty_list()) data.set("address_lines", addressLines);
    setText(data, "place", order.place);
    setText(data, "paymode", order.payMode);
    setText(data, "remarks", order.remarks);

    mustache::data items{mustache::data::type::list};
    int line = 0;
    for (const OrderItemRow& row : order.rows) {
        if (row.itemId <= 0) continue;
        // An ID missing from names gives an empty ItemName, so name and type are left out of that
        // line.
        const ItemName item = names.value(row.itemId);
        mustache::data d;
        d.set("line", utf8(QString::number(++line)));
        d.set("odd", line % 2 == 1);
        setText(d, "code", row.itemCode);
        setText(d, "name", item.name);
        setText(d, "type", item.type);
        setText(d, "booking_date", dateText(row.bookingDate));
        setText(d, "return_date", dateText(row.returnDate));
        setAmount(d, "rent", row.rent, currency);
        setAmount(d, "discount", row.discount, currency);
        setAmount(d, "received", row.received, currency);
        setAmount(d, "balance", row.balance(), currency);
        setText(d, "measurement", row.measurement);
        d.set("cancelled", row.cancelled);
        d.set("handed_over", row.handedOver());
        QStringList status;
        // A row that is both cancelled and handed over shows "Cancelled, Handed over"; a row that
        // is neither has no status key.
        if (row.cancelled) status << QStringLiteral("Cancelled");
        if (row.handedOver()) status << QStringLiteral("Handed over");
        setText(d, "status", status.join(QStringLiteral(", ")));
        items.push_back(d);
    }
    data.set("items", items);
    data.set("item_count", utf8(QString::number(line)));

    // The totals are computed by RecomputeTotals from the whole of order.rows, not from the list
    // built above.
    const OrderTotals totals = RecomputeTotals(order.rows);
    setAmount(data, "total_rent", totals.rent, currency);
    setAmount(data, "total_discount", totals.discount, currency);
    setAmount(data, "total_received", totals.received, currency);
    setAmount(data, "total_balance", totals.balance, currency);
    // The UPI keys are set only together with a non-empty link, so a template can wrap the QR code
    // in {{#upi_link}}.
    const QString upi = billUpiLink(shop, order.id, totals.balance);
    if (!upi.isEmpty()) {
        data.set("upi_link", utf8(upi));
        data.set("upi_id", utf8(shop.upiId));
        data.set("upi_name", utf8(upiPayeeName(shop)));
    }
    return data;
}

// The result has empty html and orderNumber 0; the message being set makes ok() false.
BillResult failed(const QString& text) {
    BillResult r;
    r.message = Notice::error(text);
    return r;
}

}  // namespace

QString billUpiLink(const ShopDetails& shop, qint64 orderNumber, qint64 balanceDue) {
    // No link is built for a zero or negative balance. The amount is passed in hundredths: a
    // balance of 1500 is passed as 150000.
    if (shop.upiId.isEmpty() || balanceDue <= 0) return {};
    // Amounts are kept in whole rupees.
    return upiPayLink(shop.upiId, upiPayeeName(shop), balanceDue * 100,
                      QStringLiteral("Order No. ") + QString::number(orderNumber));
}

QString billTemplatePath(const QString& shopFolder) {
    return QDir(shopFolder).filePath(kBillTemplateName);
}

QByteArray defaultBillTemplate() {
    QFile file(kResourcePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool writeDefaultBillTemplate(const QString& shopFolder, bool replace, QString* error) {
    // The reason is written only when the caller passed somewhere to put it; the return value
    // alone always tells failure.
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString path = billTemplatePath(shopFolder);
    // Without replace, an existing file counts as success and is left untouched, whatever it
    // contains.
    if (!replace && QFileInfo::exists(path)) return true;
    const QByteArray text = defaultBillTemplate();
    if (text.isEmpty()) return fail(QStringLiteral("The default bill template is not built in."));
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return fail(QStringLiteral("Cannot create the folder ") + QFileInfo(path).absolutePath());
    }
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed or
    // short write leaves the old template in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                    file.errorString());
    }
    return true;
}

BillResult renderBill(Context& ctx, qint64 orderId) {
    // The template is always taken from ctx.ProgramFolder, the same folder
    // writeDefaultBillTemplate writes into.
    const QString path = billTemplatePath(ctx.ProgramFolder);
    QFile file(path);
    if (!file.exists()) {
        return failed(QStringLiteral("The bill template ") + QDir::toNativeSeparators(path) +
                      QStringLiteral(" is missing.\n") + kRestoreHint);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(QStringLiteral("The bill template ") + QDir::toNativeSeparators(path) +
                      QStringLiteral(" cannot be read: ") + file.errorString());
    }
    QByteArray layout = file.readAll();
    file.close();
    // The hex digest of the file's exact bytes is compared, so a change of even one byte keeps the
    // shop's own file.
    const QByteArray digest = QCryptographicHash::hash(layout, QCryptographicHash::Sha256).toHex();
    if (std::find(std::begin(kFormerDefaults), std::end(kFormerDefaults), digest) !=
        std::end(kFormerDefaults)) {
        layout = defaultBillTemplate();
        // Kept for next time where the folder can be written; used either way.
        writeDefaultBillTemplate(ctx.ProgramFolder, true);
    }
    // Constructing the template parses it. is_valid is checked before rendering so a syntax error
    // is reported with its message.
    mustache::mustache tmpl{layout.toStdString()};
    auto brokenTemplate = [&] {
        return failed(QStringLiteral("The bill template ") + QDir::toNativeSeparators(path) +
                      QStringLiteral(" has a mistake: ") +
                      QString::fromStdString(tmpl.error_message()));
    };
    if (!tmpl.is_valid()) return brokenTemplate();

    // The catcher covers both reads and is removed by its destructor on every return below. Each
    // read is checked for reports before its result is used. A missing order with no report means
    // the order is not there, not that the read failed.
    ReportCatcher catcher(ctx);
    const std::optional<OrderEntry> order = OrderService(ctx).FillFields(orderId);
    if (catcher.caught()) return failed(catcher.text());
    const std::optional<ShopDetails> shop = loadShopDetails(ctx);
    if (catcher.caught()) return failed(catcher.text());
    if (!order) {
        BillResult none = failed(QStringLiteral("Order ") + QString::number(orderId) +
                                 QStringLiteral(" is not there: it may have been deleted."));
        none.noSuchOrder = true;
        return none;
    }

    QHash<qint64, ItemName> names;
    // Only the items this order's rows refer to are read, so names holds no more than the bill can
    // use.
    const QString sql = QStringLiteral(
        "SELECT ID, Name, Type FROM Master WHERE ID IN"
        " (SELECT DressID FROM Dress_OBR_Details WHERE ParentID = ?)");
    try {
        // A database error becomes the message in the same report text the order form uses, with
        // the SQL included.
        ctx.yearDb().forEachRow(sql, {orderId}, [&](const QVector<QVariant>& r) {
            names.insert(r.at(0).toLongLong(), ItemName{r.at(1).toString(), r.at(2).toString()});
            return true;
        });
    } catch (const DbError& e) {
        return failed(ErrorReportText(OrderService::kFormName, QStringLiteral("PrintBill"),
                                      e.description(), e.number(), sql));
    }

    const std::string html = tmpl.render(billData(ctx, *shop, *order, names));
    // Rendering can also set the template's error, so it is checked again and no half-filled bill
    // is returned.
    if (!tmpl.is_valid()) return brokenTemplate();
    BillResult result;
    result.html = QString::fromStdString(html);
    result.orderNumber = order->id;
    return result;
}

}  // namespace kestrano
