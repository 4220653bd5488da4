#pragma once

#include "masters/item_labels.h"
#include "reports/barcode.h"

#include <QByteArray>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

namespace kestrano {

// How labels sit on the paper: A4 sheets of 3 x 8 or 4 x 10 labels, moved by
// the offsets so that the print meets the shop's own sheets, or a roll
// printer's labels, one to a page.
struct LabelLayout {
    enum class Kind { Sheet3x8, Sheet4x10, Roll };
    Kind kind = Kind::Sheet3x8;
    qreal topMm = 0;   // sheets: moves every label down (negative: up)
    qreal leftMm = 0;  // sheets: moves every label right (negative: left)
    qreal rollWidthMm = 50;
    qreal rollHeightMm = 25;

    static constexpr qreal kMaxOffsetMm = 20;
    static constexpr qreal kMinRollMm = 15;
    static constexpr qreal kMaxRollMm = 150;
};

// "3x8", "4x10", "roll"; false for anything else.
bool labelKindFromName(const QString& name, LabelLayout::Kind* kind);
// Why the layout cannot be printed; empty when it can.
QString labelLayoutProblem(const LabelLayout& layout);

// The page of the layout (A4, or the roll label's own size).
QPageSize labelPageSize(const LabelLayout& layout);
// Where each label of a page sits, in millimetres from the paper's top left
// corner, row by row.
QVector<QRectF> labelCells(const LabelLayout& layout);

// Draws one label into `cell` (in the painter's units, `mm` of them to a
// millimetre).
void paintLabel(QPainter& painter, const QRectF& cell, qreal mm, const LabelItem& item,
                BarcodeKind barcode, const QString& currency);

// Draws one page's labels (as many as the layout's cells at most), the
// painter's origin at the paper's top left corner, `mm` units to a millimetre.
void paintLabelPage(QPainter& painter, qreal mm, const QVector<LabelItem>& page,
                    const LabelLayout& layout, BarcodeKind barcode, const QString& currency);

// Draws the labels on the device page after page; false (with the reason)
// when the device cannot be painted on or a code cannot be encoded.
bool paintLabels(QPagedPaintDevice& device, const QVector<LabelItem>& items,
                 const LabelLayout& layout, BarcodeKind barcode, const QString& currency,
                 QString* error);

// The labels as PDF bytes; empty (with the reason) when they cannot be drawn.
QByteArray labelsPdf(const QVector<LabelItem>& items, const LabelLayout& layout,
                     BarcodeKind barcode, const QString& currency, QString* error);

}  // namespace kestrano
