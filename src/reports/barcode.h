#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;

namespace kestrano {

enum class BarcodeKind { Code128, Qr };

// A barcode as the dark rectangles of its modules, drawn as vector shapes so
// that it stays sharp at any size on paper, in a PDF and on screen. Every
// barcode the program prints (bills, item labels) is made here.
class Barcode {
  public:
    Barcode() = default;

    // Encodes UTF-8 text with its quiet zones. A null barcode, with the
    // reason in `error`, when the text cannot be encoded (empty, too long,
    // characters Code 128 cannot carry).
    static Barcode encode(BarcodeKind kind, const QString& text, QString* error = nullptr);

    bool isNull() const { return m_bars.isEmpty(); }
    BarcodeKind kind() const { return m_kind; }
    // The symbol's size with its quiet zones, in modules.
    QSizeF moduleSize() const { return m_size; }
    // Modules across, quiet zones included: how narrow a module gets in a
    // given width.
    qreal modulesAcross() const { return m_size.width(); }

    // Draws black modules on the painter's current background inside
    // `target`: a QR code square and centred, a Code 128 symbol stretched
    // across the width and to the full height (its bars only grow taller).
    void paint(QPainter& painter, const QRectF& target) const;

  private:
    BarcodeKind m_kind = BarcodeKind::Code128;
    QSizeF m_size;
    QVector<QRectF> m_bars;
};

}  // namespace kestrano
