#include "reports/report_table.h"

#include "store/helpers.h"

namespace kestrano {

QString ReportColumn::oneLineCaption() const {
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

ReportCell ReportCell::number(qint64 value) {
    return {QString::number(value), ReportCellKind::Number, {}, {}};
}

ReportCell ReportCell::amountOrEmpty(qint64 value) {
    return {value == 0 ? QString() : QString::number(value), ReportCellKind::Number, {}, {}};
}

ReportCell ReportCell::day(const QDate& date, const QString& format) {
    return {date.isValid() ? date.toString(format) : QString(), ReportCellKind::Date, date, {}};
}

ReportCell ReportCell::overdueDay(const QDate& date, const QString& format) {
    ReportCell cell = day(date, format);
    if (date.isValid()) cell.text += kOverdueMark;
    cell.color = rgb::kRed;
    return cell;
}

qint64 ReportCell::value() const {
    return qRound64(leadingNumber(text));
}

const ReportCell& ReportTable::cell(int row, int col) const {
    static const ReportCell empty;
    if (row < 0 || row >= rows.size()) return empty;
    const QVector<ReportCell>& cells = rows.at(row).cells;
    return col >= 0 && col < cells.size() ? cells.at(col) : empty;
}

namespace {

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool isWholeNumber(const QString& text) {
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    if (text.size() == start) return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9') return false;
    }
    return true;
}

// A spreadsheet opening the file would take a field beginning with one of
// these for a formula (some skip a leading tab or carriage return first), and
// a customer's name or remark may begin with anything. An apostrophe before it
// makes the spreadsheet show the text as it is. Number cells hold our own
// whole numbers, negative ones too, and stay numbers; a lone "-" is the grids'
// mark for nothing, which no spreadsheet reads as a formula.
QString csvCell(const ReportCell& cell) {
    const QString& text = cell.text;
    if (text.isEmpty() || text == u"-") return csvField(text);
    if (cell.kind == ReportCellKind::Number && isWholeNumber(text)) return csvField(text);
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!kFormulaStarts.contains(text.front())) return csvField(text);
    return csvField(u'\'' + text);
}

}  // namespace

QString toCsv(const ReportTable& table) {
    QString out;
    QStringList fields;
    for (const ReportColumn& column : table.columns) {
        if (!column.hidden()) fields << csvField(column.oneLineCaption());
    }
    out += fields.join(u',') + u'\n';
    for (int r = 0; r < table.rows.size(); ++r) {
        fields.clear();
        for (int c = 0; c < table.columns.size(); ++c) {
            if (!table.columns.at(c).hidden()) fields << csvCell(table.cell(r, c));
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

}  // namespace kestrano
