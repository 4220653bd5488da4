#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace kestrano {

// The bill on paper and as PDF, without widgets: the window program's Report
// window and kestrano-admin draw it through these, so both give one PDF.

// The page a bill is laid out on until the operator picks another when printing.
QPageLayout billPageLayout();

// Lays the bill out on a page device, the same way for the preview, a printer
// and a PDF file.
void paintBill(const QString& html, QPagedPaintDevice& device);

// The first page of the bill as a picture at `dpi`, laid out as for paper:
// what a scanner or a screen sees of it.
QImage billPageImage(const QString& html, int dpi);

// The bill as PDF bytes; empty when nothing could be drawn.
QByteArray billPdf(const QString& html, const QString& title);

// The document title of an order's bill: "Bill 12".
QString billTitle(qint64 orderNumber);

}  // namespace kestrano
