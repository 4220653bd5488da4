/*
 * Reads a chosen picture file into PNG bytes for the shop's logo. Qt's image reader turns the
 * picture upright and decodes it already shrunk to fit kLogoSide. The PNG is then re-encoded at
 * three quarters of its size until it fits shop_limits::kLogoBytes.
 */
#include "maintenance/shop_logo.h"

#include "maintenance/shop_details.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kestrano {

QByteArray logoFromFile(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 is not there.").arg(shown);
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A reader that reports no valid size leaves the picture at its full size here.
    if (size.isValid() && (size.width() > kLogoSide || size.height() > kLogoSide))
        reader.setScaledSize(size.scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("%1 is not a picture that can be read (%2).")
                     .arg(shown, reader.errorString());
        return {};
    }
    // A photograph makes a large PNG: smaller until it fits what is stored.
    for (;;) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) break;
        if (png.size() <= shop_limits::kLogoBytes) return png;
        // The loop stops once the longer side drops below 64 pixels, so it always ends. For
        // example, a 480-pixel side goes to 360, then 270, and so on.
        if (qMax(image.width(), image.height()) < 64) break;
        image = image.scaled(image.size() * 3 / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    *error = QStringLiteral("%1 could not be made into a logo.").arg(shown);
    return {};
}

}  // namespace kestrano
