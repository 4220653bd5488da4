#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kestrano {

// One row of a spreadsheet or CSV file as its cells' texts, with the line
// the operator finds it on: the CSV line it starts on, or the sheet's row
// number.
struct SheetRow {
    int line = 0;
    QStringList cells;
};

// What a file read gives: its rows without the blank ones, or why it could
// not be read.
struct SheetFile {
    QVector<SheetRow> rows;
    QString error;  // empty when the file was read
    bool ok() const { return error.isEmpty(); }
};

// Reads a CSV file, or an XLSX workbook's first sheet when the name ends in
// .xlsx.
SheetFile readSheetFile(const QString& path);

// CSV text as spreadsheets write it: commas (semicolons when the first line
// has semicolons and no comma), cells in double quotes holding commas, quotes
// and line breaks. Rows without any text are left out.
QVector<SheetRow> parseCsv(const QString& text);

// A text file's bytes: UTF-8 with or without its byte-order mark, else
// Windows-1252, which is what a spreadsheet saves on a Windows computer.
QString decodeText(const QByteArray& bytes);

// The first sheet of an XLSX workbook's bytes on disk; error set when the file
// is no workbook.
SheetFile readXlsx(const QString& path);

}  // namespace kestrano
