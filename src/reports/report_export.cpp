#include "reports/report_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace kestrano {

QString toCsv(const QVector<ReportTable>& blocks) {
    if (blocks.size() == 1) return toCsv(blocks.first());
    QString out;
    for (int i = 0; i < blocks.size(); ++i) {
        if (i > 0) out += u'\n';
        out += blocks.at(i).title + u'\n' + toCsv(blocks.at(i));
    }
    return out;
}

bool writeCsvFile(const QString& path, const QVector<ReportTable>& blocks, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toCsv(blocks).toUtf8()) < 0 ||
        !file.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

namespace {

// The formats of one workbook, made once per look.
class Formats {
  public:
    explicit Formats(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(bool bold, quint32 color, ReportCellKind kind, ReportAlign align,
                    bool wrap = false) {
        const quint64 key = (quint64(color) << 16) | (quint64(bold) << 12) | (quint64(kind) << 8) |
                            (quint64(align) << 4) | quint64(wrap);
        auto it = m_formats.find(key);
        if (it != m_formats.end()) return it.value();
        lxw_format* f = workbook_add_format(m_book);
        if (bold) format_set_bold(f);
        if (color != rgb::kBlack) format_set_font_color(f, lxw_color_t(color));
        if (kind == ReportCellKind::Number) format_set_num_format(f, "0");
        if (kind == ReportCellKind::Date) format_set_num_format(f, "dd-mm-yyyy");
        format_set_align(f, align == ReportAlign::Centre  ? LXW_ALIGN_CENTER
                            : align == ReportAlign::Right ? LXW_ALIGN_RIGHT
                                                          : LXW_ALIGN_LEFT);
        if (wrap) format_set_text_wrap(f);
        m_formats.insert(key, f);
        return f;
    }

  private:
    lxw_workbook* m_book;
    QMap<quint64, lxw_format*> m_formats;
};

// Sheet names: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString& title, int index, QStringList& used) {
    QString name = title;
    for (const QChar c : QStringLiteral("[]:*?/\\")) name.remove(c);
    name = name.trimmed().left(31);
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    for (int n = 2; used.contains(unique, Qt::CaseInsensitive); ++n) {
        unique = name.left(27) + QStringLiteral(" (%1)").arg(n);
    }
    used << unique;
    return unique;
}

bool writeSheet(lxw_workbook* book, Formats& formats, const ReportTable& table, int index,
                QStringList& used) {
    const QByteArray name = sheetName(table.title, index, used).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    if (!sheet) return false;
    QVector<int> shown;
    for (int c = 0; c < table.columns.size(); ++c) {
        if (!table.columns.at(c).hidden()) shown << c;
    }
    // Twips to Excel's character widths: about 105 twips to a character.
    for (int i = 0; i < shown.size(); ++i) {
        const ReportColumn& col = table.columns.at(shown.at(i));
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), col.widthTwips / 105.0, nullptr);
        QString caption = col.caption;
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        worksheet_write_string(
            sheet, 0, lxw_col_t(i), caption.toUtf8().constData(),
            formats.get(true, rgb::kBlack, ReportCellKind::Text, col.align, true));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (int r = 0; r < table.rows.size(); ++r) {
        const ReportRow& row = table.rows.at(r);
        const bool bold = row.kind == ReportRow::Kind::Total;
        for (int i = 0; i < shown.size(); ++i) {
            const ReportCell& cell = table.cell(r, shown.at(i));
            const quint32 color = cell.color >= 0 ? quint32(cell.color) : row.color;
            const ReportAlign align = table.columns.at(shown.at(i)).align;
            const lxw_row_t xr = lxw_row_t(r + 1);
            const lxw_col_t xc = lxw_col_t(i);
            lxw_error err = LXW_NO_ERROR;
            if (cell.kind == ReportCellKind::Number && !cell.text.isEmpty()) {
                err = worksheet_write_number(sheet, xr, xc, double(cell.value()),
                                             formats.get(bold, color, cell.kind, align));
            } else if (cell.kind == ReportCellKind::Date && cell.date.isValid()) {
                lxw_datetime when{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
                err = worksheet_write_datetime(sheet, xr, xc, &when,
                                               formats.get(bold, color, cell.kind, align));
            } else if (!cell.text.isEmpty()) {
                err = worksheet_write_string(sheet, xr, xc, cell.text.toUtf8().constData(),
                                             formats.get(bold, color, ReportCellKind::Text, align));
            }
            if (err != LXW_NO_ERROR) return false;
        }
    }
    return true;
}

}  // namespace

bool writeXlsxFile(const QString& path, const QVector<ReportTable>& blocks, QString* error) {
    const QFileInfo target(path);
    // Written beside the target and moved into place, so a failure leaves no
    // half-written workbook.
    QString temporary;
    {
        QTemporaryFile probe(
            QDir(target.absolutePath()).filePath(QStringLiteral(".kestrano-XXXXXX.xlsx")));
        if (!probe.open()) {
            if (error) *error = QStringLiteral("%1: %2").arg(path, probe.errorString());
            return false;
        }
        temporary = probe.fileName();
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(temporaryName.constData(), &options);
    bool ok = book != nullptr;
    if (ok) {
        Formats formats(book);
        QStringList used;
        for (int i = 0; i < blocks.size() && ok; ++i) {
            ok = writeSheet(book, formats, blocks.at(i), i, used);
        }
        const lxw_error closed = workbook_close(book);
        if (ok && closed != LXW_NO_ERROR) {
            ok = false;
            if (error)
                *error =
                    QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(closed)));
        }
    }
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(temporary, path);
        if (!ok && error) *error = QStringLiteral("%1: the file could not be written.").arg(path);
    } else if (error && error->isEmpty()) {
        *error = QStringLiteral("%1: the workbook could not be written.").arg(path);
    }
    if (!ok) QFile::remove(temporary);
    return ok;
}

}  // namespace kestrano
