/*
 * Lays out and paints item labels, each with its code, name, rent and barcode, onto A4 label
 * sheets or single roll labels. paintLabels checks the layout and every item's code before it
 * touches the device, then sets the page size and zero margins. It paints pages holding as many
 * items as the layout has cells: labelCells gives each cell in millimetres, and paintLabelPage
 * converts the cells to device units. labelsPdf runs all of this into an in-memory PDF and returns
 * the bytes only when painting succeeded.
 */
#include "reports/label_print.h"

#include "core/money.h"
#include "core/notice.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace kestrano {

namespace {

struct Sheet {
    int columns;
    int rows;
    QSizeF label;   // mm
    QPointF first;  // mm, the top left corner of the first label
};

// The common A4 sheets: 24 labels of 70 x 37 mm and 40 of 52.5 x 29.7 mm.
Sheet sheetOf(LabelLayout::Kind kind) {
    // 4 × 52.5 = 210 mm and 10 × 29.7 = 297 mm fill A4 exactly. For the other sheet, 3 × 70 = 210
    // mm and 8 × 37 = 296 mm, so the 0.5 mm top start splits the spare millimetre between top and
    // bottom.
    if (kind == LabelLayout::Kind::Sheet4x10) return {4, 10, QSizeF(52.5, 29.7), QPointF(0, 0)};
    return {3, 8, QSizeF(70, 37), QPointF(0, 0.5)};
}

QFont labelFont(qreal pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // At least one pixel, so a very small cell still gets a usable font size.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

void drawLine(QPainter& painter, const QRectF& box, const QString& text, qreal pixels, bool bold,
              Qt::Alignment align) {
    const QFont font = labelFont(pixels, bold);
    painter.setFont(font);
    // The metrics are bound to the painter's device, so eliding measures text at the device's
    // resolution.
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(box, int(align | Qt::AlignVCenter),
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

bool labelKindFromName(const QString& name, LabelLayout::Kind* kind) {
    // Case and surrounding spaces are ignored; on an unknown name *kind is left untouched and
    // false is returned.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("3x8")) {
        *kind = LabelLayout::Kind::Sheet3x8;
    } else if (n == QLatin1String("4x10")) {
        *kind = LabelLayout::Kind::Sheet4x10;
    } else if (n == QLatin1String("roll")) {
        *kind = LabelLayout::Kind::Roll;
    } else {
        return false;
    }
    return true;
}

QString labelLayoutProblem(const LabelLayout& layout) {
    // A roll is checked only for its size and a sheet only for its offsets; a roll's offsets are
    // never used.
    if (layout.kind == LabelLayout::Kind::Roll) {
        for (const qreal side : {layout.rollWidthMm, layout.rollHeightMm}) {
            if (side < LabelLayout::kMinRollMm || side > LabelLayout::kMaxRollMm) {
                return QStringLiteral("A roll label's width and height must be from %1 to %2 mm.")
                    .arg(LabelLayout::kMinRollMm)
                    .arg(LabelLayout::kMaxRollMm);
            }
        }
        return {};
    }
    for (const qreal offset : {layout.topMm, layout.leftMm}) {
        if (offset < -LabelLayout::kMaxOffsetMm || offset > LabelLayout::kMaxOffsetMm) {
            return QStringLiteral("The top and left offsets must be from -%1 to %1 mm.")
                .arg(LabelLayout::kMaxOffsetMm);
        }
    }
    return {};
}

QPageSize labelPageSize(const LabelLayout& layout) {
    if (layout.kind == LabelLayout::Kind::Roll) {
        return QPageSize(QSizeF(layout.rollWidthMm, layout.rollHeightMm), QPageSize::Millimeter,
                         QStringLiteral("Label"), QPageSize::ExactMatch);
    }
    return QPageSize(QPageSize::A4);
}

QVector<QRectF> labelCells(const LabelLayout& layout) {
    if (layout.kind == LabelLayout::Kind::Roll) {
        return {QRectF(0, 0, layout.rollWidthMm, layout.rollHeightMm)};
    }
    const Sheet sheet = sheetOf(layout.kind);
    QVector<QRectF> cells;
    for (int r = 0; r < sheet.rows; ++r) {
        for (int c = 0; c < sheet.columns; ++c) {
            // Each cell sits at the sheet start plus the offset plus its index times the label
            // size. On the 3x8 sheet with zero offsets, row 2 column 1 starts at x = 70, y = 0.5 +
            // 2 × 37 = 74.5 mm.
            cells << QRectF(sheet.first.x() + layout.leftMm + c * sheet.label.width(),
                            sheet.first.y() + layout.topMm + r * sheet.label.height(),
                            sheet.label.width(), sheet.label.height());
        }
    }
    return cells;
}

void paintLabel(QPainter& painter, const QRectF& cell, qreal mm, const LabelItem& item,
                BarcodeKind barcode, const QString& currency) {
    // The margins are 2 mm at the sides and 1.5 mm at top and bottom, so nothing is drawn at the
    // cell's edge.
    const QRectF inner = cell.adjusted(2 * mm, 1.5 * mm, -2 * mm, -1.5 * mm);
    const QString code = QString::number(item.code);
    const QString rent = moneyText(item.rent, currency);
    const Barcode symbol = Barcode::encode(barcode, code);
    painter.save();
    painter.setPen(Qt::black);
    if (barcode == BarcodeKind::Qr) {
        // The code square on the left, the words beside it.
        const qreal side = std::min(inner.height(), inner.width() / 2);
        symbol.paint(painter, QRectF(inner.topLeft(), QSizeF(side, side)));
        const QRectF text = inner.adjusted(side + 1.5 * mm, 0, 0, 0);
        // A line is a quarter of the text area, capped at 4.5 mm. The code is drawn 1.1 lines
        // tall, the name starts 1.4 lines down and the rent 2.5 lines down.
        const qreal line = std::min(text.height() / 4, 4.5 * mm);
        drawLine(painter, QRectF(text.left(), text.top(), text.width(), line * 1.3), code,
                 line * 1.1, true, Qt::AlignLeft);
        drawLine(painter, QRectF(text.left(), text.top() + line * 1.4, text.width(), line),
                 item.name, line * 0.8, false, Qt::AlignLeft);
        drawLine(painter, QRectF(text.left(), text.top() + line * 2.5, text.width(), line), rent,
                 line * 0.8, false, Qt::AlignLeft);
    } else {
        // The name above the bars, the code and the rent below them.
        const qreal line = std::min(inner.height() / 5, 4 * mm);
        drawLine(painter, QRectF(inner.left(), inner.top(), inner.width(), line), item.name,
                 line * 0.8, false, Qt::AlignHCenter);
        const QRectF bottom(inner.left(), inner.bottom() - line, inner.width(), line);
        drawLine(painter, bottom, code, line * 0.9, true, Qt::AlignLeft);
        // The code and the rent share the bottom line, one aligned left and one right.
        drawLine(painter, bottom, rent, line * 0.8, false, Qt::AlignRight);
        symbol.paint(painter, QRectF(inner.left(), inner.top() + line + 0.5 * mm, inner.width(),
                                     inner.height() - 2 * line - 1 * mm));
    }
    painter.restore();
}

void paintLabelPage(QPainter& painter, qreal mm, const QVector<LabelItem>& page,
                    const LabelLayout& layout, BarcodeKind barcode, const QString& currency) {
    const QVector<QRectF> cells = labelCells(layout);
    // Items beyond the layout's cells are not drawn; paintLabels passes at most one page's worth.
    for (qsizetype i = 0; i < page.size() && i < cells.size(); ++i) {
        const QRectF& cell = cells.at(i);
        // Cells are in millimetres and are multiplied by mm to give device units.
        paintLabel(painter,
                   QRectF(cell.x() * mm, cell.y() * mm, cell.width() * mm, cell.height() * mm), mm,
                   page.at(i), barcode, currency);
    }
}

bool paintLabels(QPagedPaintDevice& device, const QVector<LabelItem>& items,
                 const LabelLayout& layout, BarcodeKind barcode, const QString& currency,
                 QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (const QString problem = labelLayoutProblem(layout); !problem.isEmpty())
        return fail(problem);
    if (items.isEmpty()) return fail(QStringLiteral("There are no items to print labels for."));
    // Every code is encoded before the device is touched, so one bad code fails the run with
    // nothing drawn.
    for (const LabelItem& item : items) {
        QString why;
        if (Barcode::encode(barcode, QString::number(item.code), &why).isNull()) return fail(why);
    }
    device.setPageSize(labelPageSize(layout));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) return fail(QStringLiteral("The labels cannot be drawn here."));
    // Device units per millimetre; at 300 dpi this is about 11.81.
    const qreal mm = device.logicalDpiX() / 25.4;
    const qsizetype perPage = labelCells(layout).size();
    // With 24 cells per page, 30 items give two pages of 24 and 6. A roll has one cell, so it
    // gives one page per item.
    for (qsizetype first = 0; first < items.size(); first += perPage) {
        if (first > 0) device.newPage();
        paintLabelPage(painter, mm, items.mid(first, perPage), layout, barcode, currency);
    }
    painter.end();
    return true;
}

QByteArray labelsPdf(const QVector<LabelItem>& items, const LabelLayout& layout,
                     BarcodeKind barcode, const QString& currency, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        // The writer lives in its own block, so it is gone before the buffer's bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Item Labels"));
        writer.setCreator(kAppTitle);
        painted = paintLabels(writer, items, layout, barcode, currency, error);
    }
    // On failure the bytes are dropped and an empty array is returned; the reason is in *error
    // when one was given.
    return painted ? bytes : QByteArray();
}

}  // namespace kestrano
