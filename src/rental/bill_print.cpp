#include "rental/bill_print.h"

#include "core/notice.h"
#include "reports/barcode.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <utility>
#include <vector>

namespace kestrano {

namespace {

constexpr int kQrObject = QTextFormat::UserObject + 1;

// Draws an image of the bill whose source is a UPI link as the link's QR
// code, in vector shapes: a picture would blur when printed.
class QrCodeObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
  public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        // The img tag's size is in screen pixels, as for any other picture.
        const QTextImageFormat image = format.toImageFormat();
        qreal scale = 1.0;
        if (QPaintDevice* device = doc->documentLayout()->paintDevice()) {
            scale = device->logicalDpiY() / 96.0;
        }
        const qreal width = image.width() > 0 ? image.width() : 96;
        const qreal height = image.height() > 0 ? image.height() : width;
        return QSizeF(width, height) * scale;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        Barcode::encode(BarcodeKind::Qr, format.toImageFormat().name()).paint(*painter, rect);
    }
};

// Turns the images whose source is a UPI link into QR code objects.
void drawUpiLinksAsCodes(QTextDocument& doc) {
    std::vector<std::pair<int, QTextCharFormat>> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() &&
                format.toImageFormat().name().startsWith(QLatin1String("upi:"))) {
                // One fragment per picture: each image is one character.
                for (int i = 0; i < fragment.length(); ++i) {
                    images.emplace_back(fragment.position() + i, format);
                }
            }
        }
    }
    if (images.empty()) return;
    doc.documentLayout()->registerHandler(kQrObject, new QrCodeObject(&doc));
    for (auto& [position, format] : images) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        format.setObjectType(kQrObject);
        cursor.setCharFormat(format);
    }
}

}  // namespace

QPageLayout billPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

namespace {

// The bill laid out for `device`, on pages of `page` (in the device's units).
void layOutBill(QTextDocument& doc, const QString& html, QPaintDevice& device, const QSizeF& page) {
    // Laid out at the device's own resolution and on its page: the document
    // counts as paginated, so no page number is added.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    drawUpiLinksAsCodes(doc);
    // Paper narrower than the A4 text width (A5) gets the A4 layout scaled
    // down, so that the item columns keep their room.
    const qreal a4Width =
        billPageLayout().paintRect(QPageLayout::Inch).width() * device.logicalDpiX();
    const qreal scale = page.width() < a4Width ? a4Width / page.width() : 1.0;
    doc.setPageSize(page * scale);
}

}  // namespace

void paintBill(const QString& html, QPagedPaintDevice& device) {
    QTextDocument doc;
    layOutBill(doc, html, device, QSizeF(device.width(), device.height()));
    doc.print(&device);
}

QImage billPageImage(const QString& html, int dpi) {
    const QSizeF inches = billPageLayout().paintRect(QPageLayout::Inch).size();
    QImage image((inches * dpi).toSize(), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QTextDocument doc;
    layOutBill(doc, html, image, image.size());
    QPainter painter(&image);
    doc.drawContents(&painter, QRectF(QPointF(0, 0), doc.pageSize()));
    return image;
}

QByteArray billPdf(const QString& html, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(billPageLayout());
        writer.setTitle(title);
        writer.setCreator(kAppTitle);
        paintBill(html, writer);
    }
    return bytes;
}

QString billTitle(qint64 orderNumber) {
    return QStringLiteral("Bill ") + QString::number(orderNumber);
}

}  // namespace kestrano

#include "bill_print.moc"
