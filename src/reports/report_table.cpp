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
    return plain(value == 0 ? QString() : QString::number(value));
}

ReportCell ReportCell::day(const QDate& date, const QString& format) {
    return {date.isValid() ? date.toString(format) : QString(), ReportCellKind::Date, date, {}};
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
            if (!table.columns.at(c).hidden()) fields << csvField(table.cell(r, c).text);
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

}  // namespace kestrano
