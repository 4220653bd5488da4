/*
 * Turns text into a Barcode by having zint build a vector symbol, then keeps only the symbol's
 * size in modules and the dark rectangles. paint later scales those rectangles into any target
 * rectangle on a QPainter. encode sets m_kind, m_size and m_bars once, and paint only reads them,
 * so one barcode can be drawn any number of times at any size.
 */
#include "reports/barcode.h"

#include <QPainter>
#include <QPainterPath>

#include <zint.h>

#include <memory>

namespace kestrano {

namespace {

// Lets the unique_ptr free the zint symbol on every return path of encode, the failure returns
// included.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Error correction level M: a code on a folded or creased bill still reads.
constexpr int kQrLevelM = 2;

}  // namespace

Barcode Barcode::encode(BarcodeKind kind, const QString& text, QString* error) {
    // A failure writes the reason only when the caller passed somewhere to put it. It then returns
    // a default Barcode, whose empty bar list makes isNull true.
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return Barcode();
    };
    if (text.isEmpty()) return fail(QStringLiteral("There is nothing to put in the barcode."));
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return fail(QStringLiteral("Out of memory making the barcode."));
    symbol->symbology = kind == BarcodeKind::Qr ? BARCODE_QRCODE : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->show_hrt = 0;  // the text is printed by whoever draws the code
    if (kind == BarcodeKind::Qr) symbol->option_1 = kQrLevelM;
    const QByteArray data = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    // A return code below ZINT_ERROR is only a warning and still leaves a usable symbol. A missing
    // vector is treated as a failure too.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        return fail(QStringLiteral("The barcode cannot be made: ") +
                    QString::fromUtf8(symbol->errtxt));
    }
    Barcode code;
    code.m_kind = kind;
    code.m_size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // Only rectangles whose colour is -1 become bars; any others are dropped, so the result
        // holds dark modules only.
        if (r->colour == -1) code.m_bars << QRectF(r->x, r->y, r->width, r->height);
    }
    if (code.m_bars.isEmpty() || code.m_size.isEmpty()) {
        return fail(QStringLiteral("The barcode cannot be made: it has no bars."));
    }
    return code;
}

void Barcode::paint(QPainter& painter, const QRectF& target) const {
    if (isNull() || target.isEmpty()) return;
    // Code 128 scales width and height separately. A QR code uses the smaller factor on both axes
    // and splits the spare room evenly. For example, a 30 by 30 symbol in a 300 by 200 target gets
    // scale 200/30, is 200 wide and is shifted 50 to the right.
    qreal sx = target.width() / m_size.width();
    qreal sy = target.height() / m_size.height();
    QPointF origin = target.topLeft();
    if (m_kind == BarcodeKind::Qr) {
        sx = sy = std::min(sx, sy);
        origin += QPointF((target.width() - m_size.width() * sx) / 2,
                          (target.height() - m_size.height() * sy) / 2);
    }
    // One path of all the modules: neighbouring modules merge into one
    // shape, so no hairline seam shows between them at any zoom.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& bar : m_bars) {
        path.addRect(QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx,
                            bar.height() * sy));
    }
    painter.save();
    // With antialiasing off, module edges stay hard instead of being blended into grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.restore();
}

}  // namespace kestrano
