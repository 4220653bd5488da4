#include "shell/icons.h"

#include "core/commands.h"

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
    if (const Command* command = findCommandByName(name)) return command->icon;
    // The bill's window belongs to no command.
    if (name == QStringLiteral("Report")) return QStringLiteral("report.svg");
    return {};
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
