#include "rental/bill.h"

#include "core/context.h"
#include "rental/order_service.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <kainjow/mustache.hpp>

namespace kestrano {

namespace mustache = kainjow::mustache;

namespace {

const QString kResourcePath = QStringLiteral(":/kestrano/rental/Register_Bill.html");
const QString kDateFormat = QStringLiteral("dd-MM-yyyy");
// Where the operator is sent when the template is gone.
const QString kRestoreHint = QStringLiteral(
    "The administrator can write the default bill again with: kestrano-admin bill-template");

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

// Empty values are left out, so that a template can write {{#remarks}}...{{/remarks}}.
void setText(mustache::data& data, const char* name, const QString& value) {
    if (!value.isEmpty()) data.set(name, utf8(value));
}

void setAmount(mustache::data& data, const char* name, qint64 amount) {
    data.set(name, utf8(QString::number(amount)));
}

struct ItemName {
    QString name;
    QString type;
};

// Takes the error reports of the calls it wraps, so that a failed read comes
// back as the bill's message instead of a second box.
class ReportCatcher : public ErrorReporter {
  public:
    explicit ReportCatcher(Context& ctx) : m_ctx(ctx), m_previous(ctx.reporter) {
        ctx.reporter = this;
    }
    ~ReportCatcher() override { m_ctx.reporter = m_previous; }
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    void showError(const QString& text) override { m_texts << text; }
    bool caught() const { return !m_texts.isEmpty(); }
    QString text() const { return m_texts.join(QStringLiteral("\n")); }

  private:
    Context& m_ctx;
    ErrorReporter* m_previous;
    QStringList m_texts;
};

mustache::data billData(const Context& ctx, const OrderEntry& order,
                        const QHash<qint64, ItemName>& names) {
    mustache::data data;
    data.set("program", utf8(kAppTitle));
    data.set("printed_on", utf8(dateText(QDate::currentDate())));
    setText(data, "year", ctx.YearLabel);

    data.set("number", utf8(QString::number(order.id)));
    setText(data, "date", dateText(order.entryDate));
    setText(data, "customer", order.customerName);
    setText(data, "mobile1", order.mobileNo1);
    setText(data, "mobile2", order.mobileNo2);
    QStringList mobiles{order.mobileNo1, order.mobileNo2};
    mobiles.removeAll(QString());
    setText(data, "mobiles", mobiles.join(QStringLiteral(" / ")));
    setText(data, "address", order.address);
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
        const ItemName item = names.value(row.itemId);
        mustache::data d;
        d.set("line", utf8(QString::number(++line)));
        d.set("odd", line % 2 == 1);
        setText(d, "code", row.itemCode);
        setText(d, "name", item.name);
        setText(d, "type", item.type);
        setText(d, "booking_date", dateText(row.bookingDate));
        setText(d, "return_date", dateText(row.returnDate));
        setAmount(d, "rent", row.rent);
        setAmount(d, "discount", row.discount);
        setAmount(d, "received", row.received);
        setAmount(d, "balance", row.balance());
        setText(d, "measurement", row.measurement);
        d.set("cancelled", row.cancelled);
        d.set("handed_over", row.handedOver());
        QStringList status;
        if (row.cancelled) status << QStringLiteral("Cancelled");
        if (row.handedOver()) status << QStringLiteral("Handed over");
        setText(d, "status", status.join(QStringLiteral(", ")));
        items.push_back(d);
    }
    data.set("items", items);
    data.set("item_count", utf8(QString::number(line)));

    const OrderTotals totals = RecomputeTotals(order.rows);
    setAmount(data, "total_rent", totals.rent);
    setAmount(data, "total_discount", totals.discount);
    setAmount(data, "total_received", totals.received);
    setAmount(data, "total_balance", totals.balance);
    return data;
}

BillResult failed(const QString& text) {
    BillResult r;
    r.message = Notice::error(text);
    return r;
}

}  // namespace

QString billTemplatePath(const QString& shopFolder) {
    return QDir(shopFolder).filePath(kBillTemplateName);
}

QByteArray defaultBillTemplate() {
    QFile file(kResourcePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool writeDefaultBillTemplate(const QString& shopFolder, bool replace, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString path = billTemplatePath(shopFolder);
    if (!replace && QFileInfo::exists(path)) return true;
    const QByteArray text = defaultBillTemplate();
    if (text.isEmpty()) return fail(QStringLiteral("The default bill template is not built in."));
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return fail(QStringLiteral("Cannot create the folder ") + QFileInfo(path).absolutePath());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                    file.errorString());
    }
    return true;
}

BillResult renderBill(Context& ctx, qint64 orderId) {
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
    mustache::mustache tmpl{file.readAll().toStdString()};
    auto brokenTemplate = [&] {
        return failed(QStringLiteral("The bill template ") + QDir::toNativeSeparators(path) +
                      QStringLiteral(" has a mistake: ") +
                      QString::fromStdString(tmpl.error_message()));
    };
    if (!tmpl.is_valid()) return brokenTemplate();

    ReportCatcher catcher(ctx);
    const std::optional<OrderEntry> order = OrderService(ctx).FillFields(orderId);
    if (catcher.caught()) return failed(catcher.text());
    if (!order) {
        return failed(QStringLiteral("Order ") + QString::number(orderId) +
                      QStringLiteral(" is not there: it may have been deleted."));
    }

    QHash<qint64, ItemName> names;
    const QString sql = QStringLiteral(
        "SELECT ID, Name, Type FROM Master WHERE ID IN"
        " (SELECT DressID FROM Dress_OBR_Details WHERE ParentID = ?)");
    try {
        ctx.yearDb().forEachRow(sql, {orderId}, [&](const QVector<QVariant>& r) {
            names.insert(r.at(0).toLongLong(), ItemName{r.at(1).toString(), r.at(2).toString()});
            return true;
        });
    } catch (const DbError& e) {
        return failed(ErrorReportText(OrderService::kFormName, QStringLiteral("PrintBill"),
                                      e.description(), e.number(), sql));
    }

    const std::string html = tmpl.render(billData(ctx, *order, names));
    if (!tmpl.is_valid()) return brokenTemplate();
    BillResult result;
    result.html = QString::fromStdString(html);
    result.orderNumber = order->id;
    return result;
}

}  // namespace kestrano
