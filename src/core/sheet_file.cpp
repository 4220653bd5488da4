/*
 * Reads one sheet of rows, each keeping its line number, from either a workbook (.xlsx) or a
 * delimited text file. readSheetFile chooses by suffix. A workbook goes through Zip, which pulls
 * single parts from the archive: first the shared-string table, then the first sheet's part as the
 * workbook and its relations name it, then its cell XML. Any other file is decoded as UTF-8 or,
 * failing that, through the single-byte table, and split by parseCsv. Failures inside the workbook
 * path are thrown as QString reasons and caught once in readXlsx, which returns them as the error
 * with no rows. Blank rows are dropped on both paths.
 */
#include "core/sheet_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unzip.h>

#include <array>
#include <cmath>
#include <memory>

namespace kestrano {

namespace {

// A workbook's part larger than this is refused rather than read into memory:
// a small zip can unpack to gigabytes.
constexpr qint64 kMaxPartSize = 256LL * 1024 * 1024;

// Windows-1252 where it differs from Latin-1. The five unassigned bytes keep
// their own value, as Windows itself reads them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes from 0x80 to 0x9F are looked up in the table by their offset from 0x80; every other byte
// becomes the code point of the same value, one character per byte.
QString fromCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// Cells of whitespace only count as blank, and an empty list is blank.
bool isBlank(const QStringList& cells) {
    for (const QString& c : cells) {
        if (!c.trimmed().isEmpty()) return false;
    }
    return true;
}

// Only the first line decides: a semicolon with no comma there gives ';', so "a;b;c" splits on
// semicolons, while "a;b,c" and a line with neither use ','. Without a line break, indexOf gives
// -1 and left(-1) takes the whole text.
QChar csvSeparator(const QString& text) {
    const QString first = text.left(text.indexOf(QLatin1Char('\n')));
    return first.contains(QLatin1Char(';')) && !first.contains(QLatin1Char(',')) ? QLatin1Char(';')
                                                                                 : QLatin1Char(',');
}

class Zip {
  public:
    // unzOpen64 gives null for a file it cannot read as a zip; isOpen reports that, and the
    // destructor closes only an open handle.
    explicit Zip(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip() {
        if (m_zip) unzClose(m_zip);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // The part's bytes; found false when the workbook has no such part.
    // Throws the reason when it is there but cannot be read.
    QByteArray part(const QString& name, bool* found) {
        *found = false;
        // 2: names compared without regard to case, as Excel finds its parts.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) return {};
        *found = true;
        // Reading the entry's information and opening it both have to succeed before any bytes are
        // read; a failure of either is thrown as unreadable.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK) {
            throw QStringLiteral("its part %1 cannot be read").arg(name);
        }
        QByteArray out;
        char buffer[1 << 16];
        int got = 0;
        // Read in 64 KiB chunks while the size is checked as it grows, so an oversized part is
        // refused as soon as it passes kMaxPartSize, not after it is unpacked whole.
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            out.append(buffer, got);
            if (out.size() > kMaxPartSize) {
                // The entry is closed before throwing so the archive is left with no entry open.
                unzCloseCurrentFile(m_zip);
                throw QStringLiteral("its part %1 is too large").arg(name);
            }
        }
        // A damaged entry shows as a read error or a failed check at its close.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || got < 0) {
            // got is 0 after a clean end and negative after a read error; a negative got or a
            // failed close check lands here.
            throw QStringLiteral("its part %1 is damaged").arg(name);
        }
        return out;
    }

  private:
    unzFile m_zip;
};

// The text of a string item (<si> or <is>): its runs, without the phonetic
// guides that Japanese text carries.
QString stringItem(QXmlStreamReader& xml) {
    QString text;
    // depth starts at 1 for the item itself and its end tag brings it to 0. readElementText and
    // skipCurrentElement consume their own end tags, so only other elements change depth. Every t
    // at any depth is joined, while an rPh subtree is skipped whole, its t included.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == QLatin1String("t")) {
                    text += xml.readElementText();
                } else if (xml.name() == QLatin1String("rPh")) {
                    xml.skipCurrentElement();
                } else {
                    ++depth;
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
        }
    }
    return text;
}

QString xmlError(const QXmlStreamReader& xml, const QString& part) {
    return QStringLiteral("its part %1 is damaged (%2)").arg(part, xml.errorString());
}

// The list's order matters: a cell of type s stores its index into it.
QStringList sharedStrings(const QByteArray& data) {
    QStringList out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            out << stringItem(xml);
        }
    }
    // A parse error throws away the whole table through the thrown reason.
    if (xml.hasError()) throw xmlError(xml, QStringLiteral("xl/sharedStrings.xml"));
    return out;
}

// The part of the workbook's first sheet.
QString firstSheetPart(Zip& zip) {
    // Used when the workbook part, a sheet's relation id or its relation is missing.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    bool found = false;
    const QByteArray workbook = zip.part(QStringLiteral("xl/workbook.xml"), &found);
    if (!found) return fallback;
    QString relationId;
    QXmlStreamReader xml(workbook);
    // The loop stops at the first sheet element that carries a namespaced id attribute.
    while (!xml.atEnd() && relationId.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.name() != QLatin1String("sheet"))
            continue;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            // Only an attribute whose local name is id and which has a namespace counts, as r:id
            // does.
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                relationId = a.value().toString();
        }
    }
    if (relationId.isEmpty()) return fallback;
    const QByteArray rels = zip.part(QStringLiteral("xl/_rels/workbook.xml.rels"), &found);
    if (!found) return fallback;
    QXmlStreamReader relations(rels);
    while (!relations.atEnd()) {
        // Any element whose Id equals the sheet's relation id is taken, whatever its name.
        if (relations.readNext() != QXmlStreamReader::StartElement ||
            relations.attributes().value(QStringLiteral("Id")) != relationId)
            continue;
        const QString target = relations.attributes().value(QStringLiteral("Target")).toString();
        // A target starting with '/' is taken from the archive root; any other is relative to xl/,
        // so "worksheets/sheet3.xml" gives "xl/worksheets/sheet3.xml".
        if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
        return QStringLiteral("xl/") + target;
    }
    return fallback;
}

// "C12" gives 2 (columns from 0); -1 when the reference has no letters.
int columnOfReference(QStringView ref) {
    // Letters count base 26 with no zero, A=1 to Z=26. "C12" gives 3, less one is 2; "AB7" gives
    // 1*26+2=28, so 27. A fourth letter, or a first character that is not a letter, gives -1.
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3) return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// A number cell as the operator sees it typed: 1500, not 1500.0 or 1.5E3.
QString numberText(const QString& stored) {
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok) return stored;
    // Whole values under 1e15 in size print as integers, so "1500.0" and "1.5E3" give "1500".
    // Others keep 15 significant digits, so "0.1" stays "0.1", and text that is not a number, the
    // empty text included, comes back unchanged.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString cellValue(QXmlStreamReader& xml, const QStringList& shared) {
    // The type is read before the child loop, because readNextStartElement moves the reader off
    // the c element.
    const QString type = xml.attributes().value(QStringLiteral("t")).toString();
    QString stored;
    QString inlineText;
    // Children are read up to the c element's end; any but v and is, such as a formula, are
    // skipped.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v")) {
            stored = xml.readElementText();
        } else if (xml.name() == QLatin1String("is")) {
            inlineText = stringItem(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = stored.toInt(&ok);
        // An index that is not a number or falls outside the shared table gives an empty cell.
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == QLatin1String("inlineStr")) return inlineText;
    if (type == QLatin1String("b")) {
        return stored == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (type.isEmpty() || type == QLatin1String("n")) return numberText(stored);
    return stored;  // str (a formula's text), e (an error), d (an ISO date)
}

QVector<SheetRow> sheetRows(const QByteArray& data, const QStringList& shared,
                            const QString& part) {
    QVector<SheetRow> rows;
    QXmlStreamReader xml(data);
    int lastRow = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        bool numbered = false;
        const int r = xml.attributes().value(QStringLiteral("r")).toInt(&numbered);
        SheetRow row{numbered && r > 0 ? r : lastRow + 1, {}};
        lastRow = row.line;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            int column = columnOfReference(xml.attributes().value(QStringLiteral("r")));
            // A cell without a usable reference goes into the column after those already present.
            if (column < 0) column = int(row.cells.size());
            // Read before the column test, so a dropped cell is still consumed up to its end tag.
            const QString value = cellValue(xml, shared);
            // Columns past any this program reads are of no use and could be
            // far off (XFD1 is column 16384).
            if (column >= 1024) continue;
            while (row.cells.size() <= column) row.cells << QString();
            // Columns before this one are padded with empty strings, so a lone "C1" gives three
            // cells, the first two empty.
            row.cells[column] = value;
        }
        // A blank row is dropped, but lastRow has already advanced past it.
        if (!isBlank(row.cells)) rows.append(row);
    }
    if (xml.hasError()) throw xmlError(xml, part);
    return rows;
}

}  // namespace

QString decodeText(const QByteArray& bytes) {
    // A leading three-byte mark is dropped and the rest is read as UTF-8, without the validity
    // test below.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Any invalid UTF-8 sequence sends the whole text to the single-byte decoding; one file is
    // never decoded two ways.
    return utf8.hasError() ? fromCp1252(bytes) : text;
}

QVector<SheetRow> parseCsv(const QString& text) {
    const QChar separator = csvSeparator(text);
    QVector<SheetRow> rows;
    // A row's line is the line it starts on; endRow is called after the line count has passed the
    // break, so the next row starts with the right number.
    SheetRow row{1, {}};
    QString cell;
    int line = 1;
    bool quoted = false;
    bool cellStarted = false;  // anything of the cell seen, its opening quote too
    // The pending cell is always appended, so "a,b" gives two cells and a line "a," gives "a" and
    // an empty cell.
    auto endRow = [&] {
        row.cells << cell;
        if (!isBlank(row.cells)) rows.append(row);
        row = SheetRow{line, {}};
        cell.clear();
        cellStarted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // CR LF counts as one break by stepping over the LF, while c stays the CR.
        if (lineBreak && c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote, so the quoted text a""b
                // reads a"b.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    // Closing quote. Text after it up to the separator is kept as plain text,
                    // since cellStarted stays true and later quotes are not special.
                    quoted = false;
                }
            } else if (lineBreak) {
                // A break inside quotes becomes one LF in the cell whatever its form, and the line
                // count still advances, so later rows keep their true numbers.
                cell += QLatin1Char('\n');
                ++line;
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only as the cell's first character; anywhere else it is kept as
        // text.
        if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == separator) {
            row.cells << cell;
            cell.clear();
            cellStarted = false;
        } else if (lineBreak) {
            ++line;
            endRow();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Text without a final break still closes its last row; text ending in a break has closed it
    // already.
    if (cellStarted || !row.cells.isEmpty()) endRow();
    return rows;
}

SheetFile readXlsx(const QString& path) {
    SheetFile out;
    // The Zip destructor closes the archive on every return, the thrown ones included.
    Zip zip(path);
    if (!zip.isOpen()) {
        out.error = QStringLiteral("%1 is not an Excel workbook (.xlsx).").arg(path);
        return out;
    }
    try {
        bool found = false;
        const QByteArray strings = zip.part(QStringLiteral("xl/sharedStrings.xml"), &found);
        // A workbook without a shared-string table is read with an empty one, and its string cells
        // come out empty.
        const QStringList shared = found ? sharedStrings(strings) : QStringList();
        const QString part = firstSheetPart(zip);
        const QByteArray sheet = zip.part(part, &found);
        if (!found) {
            out.error =
                QStringLiteral("%1 is not an Excel workbook (.xlsx): it has no sheet.").arg(path);
            return out;
        }
        out.rows = sheetRows(sheet, shared, part);
    } catch (const QString& why) {
        // No rows are returned together with an error.
        out.rows.clear();
        out.error = QStringLiteral("%1 cannot be read: %2.").arg(path, why);
    }
    return out;
}

SheetFile readSheetFile(const QString& path) {
    SheetFile out;
    const QFileInfo info(path);
    // A directory or a missing path is refused here.
    if (!info.isFile()) {
        out.error = QStringLiteral("There is no file %1.").arg(path);
        return out;
    }
    // The suffix is compared without regard to case, so "Book.XLSX" is a workbook; any other
    // suffix is read as delimited text.
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        return readXlsx(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return out;
    }
    // The whole file is read into memory before decoding.
    out.rows = parseCsv(decodeText(file.readAll()));
    return out;
}

}  // namespace kestrano
