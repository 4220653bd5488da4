#include "rental/bill_print.h"

#include "core/notice.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>

namespace kestrano {

QPageLayout billPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

void paintBill(const QString& html, QPagedPaintDevice& device) {
    QTextDocument doc;
    // Laid out at the device's own resolution and on its page: the document
    // counts as paginated, so no page number is added.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    // Paper narrower than the A4 text width (A5) gets the A4 layout scaled
    // down, so that the item columns keep their room.
    const QSizeF page(device.width(), device.height());
    const qreal a4Width =
        billPageLayout().paintRect(QPageLayout::Inch).width() * device.logicalDpiX();
    const qreal scale = page.width() < a4Width ? a4Width / page.width() : 1.0;
    doc.setPageSize(page * scale);
    doc.print(&device);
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
