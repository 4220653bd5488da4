#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

namespace kestrano::test {

// Barcodes read back from what the program prints, with zbarimg (zbar-tools),
// as a scanner at the counter would read them.

// Whether zbarimg is on this machine; tests that need it skip without it.
bool canReadBarcodes();
inline const char* const kNoBarcodeReader =
    "zbarimg (zbar-tools) is not installed: the printed barcodes cannot be read back";

// The data of each barcode zbarimg finds in the picture, sorted.
QStringList readBarcodes(const QImage& picture);

// The pages of a PDF as pictures at `dpi`, drawn by pdftoppm (poppler-utils);
// empty when pdftoppm is not on this machine.
QList<QImage> pdfPages(const QByteArray& pdf, int dpi);

}  // namespace kestrano::test
