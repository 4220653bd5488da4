#pragma once

#include "reports/report_table.h"

#include <QIODevice>

#include <functional>

namespace kestrano {

// A report as files: one table, or several titled blocks (an item's details,
// history and bookings). Each writer writes the whole file or leaves none, and
// a file it replaces stays as it was until the new one is complete.

// Writes a file through fill into a file beside it, which is renamed over it
// only once fill and the disk have taken every byte: on any failure the file
// that was there keeps its bytes, and no partial file is left. A read-only
// file is not replaced. fill gives false, with why, when it could not write.
bool replaceWholeFile(const QString& path,
                      const std::function<bool(QIODevice& out, QString* why)>& fill,
                      QString* error);

// The bytes as the whole file, replaced as replaceWholeFile replaces it.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);

// One table: its CSV. Several: each block as its title line, its captions and
// its rows, the blocks separated by an empty line.
QString toCsv(const QVector<ReportTable>& blocks);

bool writeCsvFile(const QString& path, const QVector<ReportTable>& blocks, QString* error);

// An Excel workbook, one sheet per block: the captions bold, numbers as
// numbers and dates as dates, total rows bold, text in the grid's colours,
// hidden columns left out.
bool writeXlsxFile(const QString& path, const QVector<ReportTable>& blocks, QString* error);

}  // namespace kestrano
