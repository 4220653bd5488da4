#pragma once

#include "reports/report_table.h"

namespace kestrano {

// A report as files: one table, or several titled blocks (an item's details,
// history and bookings). Each writer writes the whole file or leaves none.

// One table: its CSV. Several: each block as its title line, its captions and
// its rows, the blocks separated by an empty line.
QString toCsv(const QVector<ReportTable>& blocks);

bool writeCsvFile(const QString& path, const QVector<ReportTable>& blocks, QString* error);

// An Excel workbook, one sheet per block: the captions bold, numbers as
// numbers and dates as dates, total rows bold, text in the grid's colours,
// hidden columns left out.
bool writeXlsxFile(const QString& path, const QVector<ReportTable>& blocks, QString* error);

}  // namespace kestrano
