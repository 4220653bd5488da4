#pragma once

#include "reports/report_table.h"

#include <QPageLayout>

class QPagedPaintDevice;

namespace kestrano {

// Reports on paper and as PDF, drawn the same way for both: each block's
// title, its header row (again on every page it goes on to), the shown
// columns stretched or shrunk to the page width, the rows in their colours,
// total rows bold, small pictures where a cell names a file that exists, and
// "Page n of m" at the foot. A4; landscape when the widest block's shown
// columns are wider than kPortraitTwips.

constexpr int kPortraitTwips = 10000;
// Pictures read for one document at most; cells beyond that stay blank, so a
// long list with a photo on every row still prints in reasonable time and memory.
constexpr int kMaxPrintedPictures = 300;

QPageLayout::Orientation reportOrientation(const QVector<ReportTable>& blocks);
// Sets A4, the orientation and the margins. Call before painting.
void prepareReportPage(QPagedPaintDevice& device, const QVector<ReportTable>& blocks);
// Draws the blocks on the device as it is laid out; false (with the reason)
// when the device cannot be painted on.
bool paintReport(QPagedPaintDevice& device, const QVector<ReportTable>& blocks, QString* error);
// The pages paintReport() fills on a device laid out by prepareReportPage().
int reportPageCount(const QVector<ReportTable>& blocks);

// The blocks as a PDF file, written whole or not at all.
bool writePdfFile(const QString& path, const QVector<ReportTable>& blocks, QString* error);

}  // namespace kestrano
