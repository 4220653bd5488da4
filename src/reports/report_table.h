#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kestrano {

// Text colours of report rows, as 0xRRGGBB.
namespace rgb {
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kBlue = 0x0000FF;
constexpr quint32 kRed = 0xFF0000;
constexpr quint32 kMagenta = 0xFF00FF;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kHighlight = 0xF9DBF2;  // the pale pink of a clicked row
}  // namespace rgb

// What follows the date of a day that is overdue.
inline const QString kOverdueMark = QStringLiteral(" (overdue)");

enum class ReportCellKind { Text, Number, Date, Picture };
enum class ReportAlign { Left, Centre, Right };

struct ReportColumn {
    QString caption;  // a two-line caption is its lines joined by "\r\n"
    int widthTwips = 1200;
    ReportAlign align = ReportAlign::Left;
    // A column of photos: left out on paper when no row has one.
    bool pictures = false;
    bool hidden() const { return widthTwips == 0; }
    // The caption on one line, its lines joined by a space ("Rent Received").
    QString oneLineCaption() const;
};

// One cell as the grid shows it. A number cell's text is a plain whole number
// ("-200"); a date cell keeps its date beside the text it shows; a picture
// cell has no text and names the file it shows.
struct ReportCell {
    QString text;
    ReportCellKind kind = ReportCellKind::Text;
    QDate date;
    QString picture;
    qint64 color = -1;  // 0xRRGGBB of this cell's text; -1: the row's colour

    static ReportCell plain(const QString& text) { return {text, ReportCellKind::Text, {}, {}}; }
    static ReportCell number(qint64 value);
    // A label or total row's amount: a number, shown empty when 0.
    static ReportCell amountOrEmpty(qint64 value);
    static ReportCell day(const QDate& date, const QString& format);
    // A day something was due that has passed: the date followed by
    // kOverdueMark, in red. The words stay when a file or a print has no colour.
    static ReportCell overdueDay(const QDate& date, const QString& format);
    static ReportCell photo(const QString& file) { return {{}, ReportCellKind::Picture, {}, file}; }
    // The cell's text read as a number, as a total row reads it back: the
    // leading whole number, 0 when there is none.
    qint64 value() const;
};

struct ReportRow {
    enum class Kind { Data, Label, Total };
    QVector<ReportCell> cells;  // one per column
    quint32 color = rgb::kBlack;
    Kind kind = Kind::Data;
    qint64 itemId = 0;  // the row's item, for its photo
    int itemData = 0;   // the photo marker of rows that show an item's photo
};

// What a report says about itself on paper, above its tables: the shop, the
// report's name, and what it was asked for (its period, view and filters,
// each as "Label: value").
struct ReportHeading {
    QString shop;
    QString report;
    QStringList details;

    bool isEmpty() const { return report.isEmpty(); }
};

// What a report shows: its columns and rows, ready for a grid, a file or a
// printer. complete is false when filling stopped at a failure (already
// reported); the rows written until then stay. The report's logic gives its
// first table the heading, so that every way of printing it says the same.
struct ReportTable {
    QString title;
    ReportHeading heading;
    QVector<ReportColumn> columns;
    QVector<ReportRow> rows;
    bool complete = true;

    // The cell of a column (from 0) of a row, or an empty cell.
    const ReportCell& cell(int row, int col) const;
};

// The table as CSV: the captions of the shown columns on one line each, then
// every row; hidden columns are left out. Fields holding a comma, a quote or a
// line break are quoted. A cell other than a number (or a lone "-") that
// begins with =, +, -, @, a tab or a carriage return is written after an
// apostrophe, so that a spreadsheet shows it as text instead of running it as
// a formula. Lines end with "\n".
QString toCsv(const ReportTable& table);

}  // namespace kestrano
