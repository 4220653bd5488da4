#pragma once

#include "reports/report_table.h"

#include <QDateTime>
#include <QPageLayout>

class QPagedPaintDevice;

namespace kestrano {

// Reports on paper and as PDF, drawn the same way for both: on the first
// page the report's title block (the heading of the first block that has
// one: the shop's name, the report's name, its period, view and filters, and
// when it was printed); then each block's title, its header row (again on
// every page it goes on to), the shown columns stretched or shrunk to the
// page width, the rows in their colours, total rows bold, text too long for
// its column wrapped onto more lines of a taller row, small pictures where a
// cell names a file that exists, and at the foot the shop and the report's
// name and "Page n of m". A column of pictures with no picture in any row is
// left out. A4; landscape when the widest block's shown columns are wider
// than kPortraitTwips.

constexpr int kPortraitTwips = 10000;
// Pictures read for one document at most; cells beyond that stay blank, so a
// long list with a photo on every row still prints in reasonable time and memory.
constexpr int kMaxPrintedPictures = 300;

QPageLayout::Orientation reportOrientation(const QVector<ReportTable>& blocks);
// Sets A4, the orientation and the margins. Call before painting.
void prepareReportPage(QPagedPaintDevice& device, const QVector<ReportTable>& blocks);
// Draws the blocks on the device as it is laid out, with the title block
// saying it was printed at `printed`; false (with the reason) when the device
// cannot be painted on.
bool paintReport(QPagedPaintDevice& device, const QVector<ReportTable>& blocks, QString* error,
                 const QDateTime& printed);
// The pages paintReport() fills on a device laid out by prepareReportPage().
int reportPageCount(const QVector<ReportTable>& blocks);

// The blocks as a PDF file printed at `printed`, written whole or not at all.
bool writePdfFile(const QString& path, const QVector<ReportTable>& blocks, QString* error,
                  const QDateTime& printed);

}  // namespace kestrano
