/*
 * Writes report tables as CSV or xlsx files, every one through replaceWholeFile. That function
 * writes through a QSaveFile and commits only after fill succeeds, and it refuses a read-only
 * target. CSV is the whole text as UTF-8, written at once. For xlsx, libxlsxwriter builds the
 * workbook in a temporary folder, one sheet per block: Formats shares one lxw_format per look, and
 * sheetName keeps names legal and unique. copyInto then streams the finished file into the save
 * file.
 */
#include "reports/report_export.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace kestrano {

QString toCsv(const QVector<ReportTable>& blocks) {
    // A single block gets no title line, the same as the one-table toCsv.
    if (blocks.size() == 1) return toCsv(blocks.first());
    QString out;
    for (int i = 0; i < blocks.size(); ++i) {
        // A newline goes before every block after the first.
        if (i > 0) out += u'\n';
        out += blocks.at(i).title + u'\n' + toCsv(blocks.at(i));
    }
    return out;
}

bool replaceWholeFile(const QString& path,
                      const std::function<bool(QIODevice& out, QString* why)>& fill,
                      QString* error) {
    // QSaveFile writes beside the target, puts the bytes on the disk and
    // renames over the target on commit; uncommitted, it removes what it wrote.
    QSaveFile file(path);
    // Every failure prefixes the path to the reason and discards the uncommitted bytes.
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        file.cancelWriting();
        return false;
    };
    // Marked read-only, a saved report is kept, whoever asks: the rename
    // would replace it even where the file itself could not be written.
    const QFileInfo existing(path);
    // The file counts as read-only when none of the owner, group or other write bits is set.
    if (existing.exists() &&
        !(existing.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))) {
        return fail(QStringLiteral("the file is read-only."));
    }
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    QString why;
    // fill's own reason is preferred; without one, the save file's error is used.
    if (!fill(file, &why)) return fail(why.isEmpty() ? file.errorString() : why);
    if (!file.commit()) return fail(file.errorString());
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    return replaceWholeFile(
        path, [&bytes](QIODevice& out, QString*) { return out.write(bytes) == bytes.size(); },
        error);
}

bool writeCsvFile(const QString& path, const QVector<ReportTable>& blocks, QString* error) {
    const QByteArray bytes = toCsv(blocks).toUtf8();
    return writeWholeFile(path, bytes, error);
}

namespace {

// The formats of one workbook, made once per look.
class Formats {
  public:
    explicit Formats(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(bool bold, quint32 color, ReportCellKind kind, ReportAlign align,
                    bool wrap = false) {
        // Every look maps to one key: colour from bit 16, bold at bit 12, kind at bits 8 to 11,
        // align at bits 4 to 7, wrap at bit 0. Equal looks therefore reuse one format.
        const quint64 key = (quint64(color) << 16) | (quint64(bold) << 12) | (quint64(kind) << 8) |
                            (quint64(align) << 4) | quint64(wrap);
        auto it = m_formats.find(key);
        if (it != m_formats.end()) return it.value();
        lxw_format* f = workbook_add_format(m_book);
        if (bold) format_set_bold(f);
        // Black keeps the default font colour, with no explicit colour set.
        if (color != rgb::kBlack) format_set_font_color(f, lxw_color_t(color));
        // The "0" format shows whole numbers.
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
    // Excel's limit on sheet names is 31 characters.
    name = name.trimmed().left(31);
    // A title that is emptied becomes Sheet1, Sheet2 and so on, numbered by block.
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    // Names are compared ignoring case. Example: a second "Bookings" becomes "Bookings (2)", a
    // third "Bookings (3)".
    for (int n = 2; used.contains(unique, Qt::CaseInsensitive); ++n) {
        unique = name.left(27) + QStringLiteral(" (%1)").arg(n);
    }
    used << unique;
    return unique;
}

bool writeSheet(lxw_workbook* book, Formats& formats, const ReportTable& table, int index,
                QStringList& used) {
    // The UTF-8 bytes stay alive for the call that reads them.
    const QByteArray name = sheetName(table.title, index, used).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    if (!sheet) return false;
    QVector<int> shown;
    for (int c = 0; c < table.columns.size(); ++c) {
        // shown maps each sheet column to its table column, so hidden columns leave no gap.
        if (!table.columns.at(c).hidden()) shown << c;
    }
    // Twips to Excel's character widths: about 105 twips to a character.
    for (int i = 0; i < shown.size(); ++i) {
        const ReportColumn& col = table.columns.at(shown.at(i));
        // Example: 1200 twips / 105 is about 11.4 characters.
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), col.widthTwips / 105.0, nullptr);
        QString caption = col.caption;
        // The wrapped caption format shows a two-line caption on two lines.
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        worksheet_write_string(
            sheet, 0, lxw_col_t(i), caption.toUtf8().constData(),
            formats.get(true, rgb::kBlack, ReportCellKind::Text, col.align, true));
    }
    // Freezes the caption row.
    worksheet_freeze_panes(sheet, 1, 0);
    for (int r = 0; r < table.rows.size(); ++r) {
        const ReportRow& row = table.rows.at(r);
        const bool bold = row.kind == ReportRow::Kind::Total;
        for (int i = 0; i < shown.size(); ++i) {
            const ReportCell& cell = table.cell(r, shown.at(i));
            // A cell's own colour, when it has one (0 or more), overrides the row's colour.
            const quint32 color = cell.color >= 0 ? quint32(cell.color) : row.color;
            const ReportAlign align = table.columns.at(shown.at(i)).align;
            // Sheet row 0 holds the captions, so table row r goes to sheet row r + 1.
            const lxw_row_t xr = lxw_row_t(r + 1);
            const lxw_col_t xc = lxw_col_t(i);
            lxw_error err = LXW_NO_ERROR;
            // A number cell with empty text writes nothing, leaving the cell blank rather than 0.
            // The same holds for invalid dates and empty text below.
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
            // The first cell that fails stops the sheet.
            if (err != LXW_NO_ERROR) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

bool writeWorkbook(const QString& file, const QVector<ReportTable>& blocks, QString* why) {
    // encodeName gives the path in the platform's file-name encoding.
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook_options options{};
    // With constant_memory off, the whole workbook is held in memory until workbook_close writes
    // it.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    if (!book) {
        *why = QStringLiteral("the workbook could not be made.");
        return false;
    }
    Formats formats(book);
    QStringList used;
    bool ok = true;
    // Stops at the first sheet that fails.
    for (int i = 0; i < blocks.size() && ok; ++i)
        ok = writeSheet(book, formats, blocks.at(i), i, used);
    // workbook_close runs even after a failure, so the workbook is always released.
    const lxw_error closed = workbook_close(book);
    // A sheet failure is reported before any error from closing.
    if (!ok) {
        *why = QStringLiteral("the workbook could not be written.");
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *why = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    return true;
}

bool copyInto(const QString& file, QIODevice& out, QString* why) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // Reads in 64 KiB chunks.
        const QByteArray chunk = in.read(1 << 16);
        // An empty read before the end is a read error. After a short write, why stays empty, so
        // replaceWholeFile reports the save file's own error.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            if (chunk.isEmpty()) *why = in.errorString();
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeXlsxFile(const QString& path, const QVector<ReportTable>& blocks, QString* error) {
    // libxlsxwriter writes only to a file it names itself: the workbook is
    // made in a folder of our own (readable by us alone, as it holds the
    // customers' names and numbers), then put in place as every report file is.
    const QTemporaryDir work;
    QString why;
    if (!work.isValid()) {
        why = QStringLiteral("no temporary folder for the workbook: ") + work.errorString();
    } else if (writeWorkbook(work.filePath(QStringLiteral("report.xlsx")), blocks, &why)) {
        // On this path any error message is set by replaceWholeFile, with the path prefixed.
        return replaceWholeFile(
            path,
            [&](QIODevice& out, QString* copyWhy) {
                return copyInto(work.filePath(QStringLiteral("report.xlsx")), out, copyWhy);
            },
            error);
    }
    if (error) *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

}  // namespace kestrano
