#include "shell/icons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrano {

namespace {

// Drawn at each size rather than scaled from one, so small sizes stay sharp.
constexpr int kSizes[] = {16, 20, 24, 32, 48, 64};

QIcon renderIcon(const QString& file) {
    QSvgRenderer renderer(QStringLiteral(":/icons/") + file);
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (int size : kSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Each icon is drawn once; the toolbar and every window ask again.
QIcon cachedIcon(const QString& file) {
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(file);
    if (it == cache.constEnd()) it = cache.insert(file, renderIcon(file));
    return *it;
}

QString fileForName(const QString& name) {
    static const QHash<QString, QString> files = {
        {QStringLiteral("Dress"), QStringLiteral("dress.svg")},
        {QStringLiteral("Jewellery"), QStringLiteral("jewellery.svg")},
        {QStringLiteral("Order"), QStringLiteral("order.svg")},
        {QStringLiteral("Booking"), QStringLiteral("booking.svg")},
        {QStringLiteral("Return"), QStringLiteral("return.svg")},
        {QStringLiteral("Alerts"), QStringLiteral("alerts.svg")},
        {QStringLiteral("Reports"), QStringLiteral("reports.svg")},
        {QStringLiteral("Others"), QStringLiteral("others.svg")},
        {QStringLiteral("About Software"), QStringLiteral("about.svg")},
        {QStringLiteral("Exit"), QStringLiteral("exit.svg")},
        {QStringLiteral("User"), QStringLiteral("user.svg")},
        {QStringLiteral("General Settings"), QStringLiteral("general_settings.svg")},
        {QStringLiteral("Backup"), QStringLiteral("backup.svg")},
        {QStringLiteral("Report"), QStringLiteral("report.svg")},
        // The windows of the toolbar's commands go by their own captions.
        {QStringLiteral("Dress Order"), QStringLiteral("order.svg")},
        {QStringLiteral("Dress Booking"), QStringLiteral("booking.svg")},
        {QStringLiteral("Dress Return"), QStringLiteral("return.svg")},
    };
    return files.value(name);
}

}  // namespace

QIcon programIcon() {
    return cachedIcon(QStringLiteral("program.svg"));
}

QIcon namedIcon(const QString& name) {
    const QString file = fileForName(name);
    return file.isEmpty() ? programIcon() : cachedIcon(file);
}

}  // namespace kestrano
