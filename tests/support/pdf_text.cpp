/*
 * Reads back the text a QPdfWriter PDF draws without needing a PDF library. objects splits the
 * file into numbered objects, cuts each stream to its /Length and inflates Flate data. pdfTexts
 * then builds a glyph-to-text map from each font's ToUnicode stream and names fonts by the
 * resource entries that point at them. It feeds the content stream of each page listed under a
 * /Pages node's /Kids to readContent, which tokenizes it and keeps one string per BT…ET block.
 * Positions found in the Latin-1 copy of the bytes are used on the bytes themselves, which works
 * because Latin-1 gives one character per byte.
 */
#include "pdf_text.h"

#include <QHash>
#include <QRegularExpression>

namespace kestrano::test {

namespace {

// An object with no stream keyword followed by an endstream keeps its whole body in dict and an
// empty stream.
struct PdfObject {
    QByteArray dict;    // what comes before the stream, or the whole object
    QByteArray stream;  // decompressed when it was
};

// Prepends the 4-byte big-endian size that qUncompress expects in front of zlib data, guessing
// four times the compressed size; 100 input bytes give a hint of 400.
QByteArray inflate(const QByteArray& data) {
    // qUncompress wants the expected size in front; it grows its buffer as needed.
    QByteArray framed(4, '\0');
    const quint32 hint = quint32(data.size()) * 4;
    framed[0] = char(hint >> 24);
    framed[1] = char(hint >> 16);
    framed[2] = char(hint >> 8);
    framed[3] = char(hint);
    return qUncompress(framed + data);
}

// The stream's length from its dictionary, given there or as a reference to
// a number object (which QPdfWriter writes after the stream); -1 when unknown.
qsizetype streamLength(const QByteArray& dict, const QHash<int, QByteArray>& bodies) {
    // The lookahead refuses a number followed by a generation and R, so "/Length 12 0 R" falls to
    // the second pattern; \b stops \d+ from backtracking to "1" and matching anyway.
    static const QRegularExpression direct(QStringLiteral("/Length (\\d+)\\b(?!\\s+\\d+\\s+R)"));
    static const QRegularExpression reference(QStringLiteral("/Length (\\d+) 0 R"));
    const QString text = QString::fromLatin1(dict);
    if (const QRegularExpressionMatch m = direct.match(text); m.hasMatch())
        return m.captured(1).toLongLong();
    if (const QRegularExpressionMatch m = reference.match(text); m.hasMatch()) {
        bool ok = false;
        // The referenced body is parsed whole, so it must hold only the number; an absent or
        // non-numeric object gives -1.
        const qsizetype length = bodies.value(m.captured(1).toInt()).trimmed().toLongLong(&ok);
        return ok ? length : -1;
    }
    return -1;
}

QHash<int, PdfObject> objects(const QByteArray& pdf) {
    // Only generation-0 headers count, and only at the start or after whitespace, so "10 0 obj" is
    // not also read as "0 0 obj".
    static const QRegularExpression header(QStringLiteral("(?:^|\\s)(\\d+) 0 obj\\b"));
    QHash<int, QByteArray> bodies;
    const QString text = QString::fromLatin1(pdf);
    auto it = header.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedEnd();
        // The body runs from just after "obj" to the next "endobj"; an object number that repeats
        // keeps its last body.
        const qsizetype end = pdf.indexOf("endobj", start);
        // A header without a later endobj ends the scan, dropping that object and every one after
        // it.
        if (end < 0) break;
        bodies.insert(m.captured(1).toInt(), pdf.mid(start, end - start));
    }
    QHash<int, PdfObject> out;
    for (auto b = bodies.cbegin(); b != bodies.cend(); ++b) {
        const QByteArray& body = b.value();
        PdfObject object;
        const qsizetype stream = body.indexOf("stream");
        // When the only "stream" is the one inside "endstream", endstream is found first and the
        // body is kept as a plain dictionary.
        if (stream >= 0 && body.indexOf("endstream") > stream) {
            object.dict = body.left(stream);
            // Skips the 6-byte keyword and the one CRLF or LF after it, which is not part of the
            // data.
            qsizetype from = stream + 6;
            if (body.mid(from, 2) == "\r\n") {
                from += 2;
            } else if (body.at(from) == '\n') {
                from += 1;
            }
            // Cutting at the last "endstream" keeps those bytes inside compressed data from ending
            // it early.
            QByteArray data = body.mid(from, body.lastIndexOf("endstream") - from);
            // The data's own last bytes may be line ends too: only the length
            // tells them from the line end before "endstream".
            const qsizetype length = streamLength(object.dict, bodies);
            // A length that fits the data found wins; otherwise one trailing CRLF, LF or CR is
            // dropped as the line end before the keyword.
            if (length >= 0 && length <= data.size()) {
                data.truncate(length);
            } else if (data.endsWith("\r\n")) {
                data.chop(2);
            } else if (data.endsWith('\n') || data.endsWith('\r')) {
                data.chop(1);
            }
            // Only a /FlateDecode filter is undone; streams with any other filter are kept as
            // stored.
            object.stream = object.dict.contains("/FlateDecode") ? inflate(data) : data;
        } else {
            object.dict = body;
        }
        out.insert(b.key(), object);
    }
    return out;
}

// Each 4 hex digits become one UTF-16 code unit, so surrogate pairs arrive as two units; a
// trailing group shorter than 4 digits is ignored.
QString fromHexUtf16(const QString& hex) {
    QString out;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        out += QChar(hex.mid(i, 4).toUShort(nullptr, 16));
    return out;
}

// Glyph code -> characters, from a ToUnicode map's bfchar and bfrange sections.
QHash<uint, QString> toUnicode(const QByteArray& cmap) {
    // Ranges are read after single chars, so a code given in both keeps the range's value.
    QHash<uint, QString> map;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (auto it = chars.globalMatch(text); it.hasNext();) {
        const QString section = it.next().captured(1);
        for (auto p = pair.globalMatch(section); p.hasNext();) {
            const QRegularExpressionMatch m = p.next();
            map.insert(m.captured(1).toUInt(nullptr, 16), fromHexUtf16(m.captured(2)));
        }
    }
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(QStringLiteral(
        "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto it = ranges.globalMatch(text); it.hasNext();) {
        const QString section = it.next().captured(1);
        for (auto r = range.globalMatch(section); r.hasNext();) {
            const QRegularExpressionMatch m = r.next();
            const uint lo = m.captured(1).toUInt(nullptr, 16);
            const uint hi = m.captured(2).toUInt(nullptr, 16);
            if (!m.captured(3).isEmpty()) {
                const QString first = fromHexUtf16(m.captured(3));
                // Each code from lo to hi gets the first destination with its last unit raised by
                // the code's offset from lo: for lo 3 and hi 5, code 5 adds 2. An empty
                // destination maps nothing.
                for (uint code = lo; code <= hi && !first.isEmpty(); ++code) {
                    QString mapped = first;
                    mapped.back() = QChar(ushort(first.back().unicode() + (code - lo)));
                    map.insert(code, mapped);
                }
            } else {
                // Array form: the listed strings go to lo, lo+1, and so on in order, stopping at
                // hi or at the array's end, whichever comes first.
                uint code = lo;
                for (auto h = hex.globalMatch(m.captured(4)); h.hasNext() && code <= hi; ++code)
                    map.insert(code, fromHexUtf16(h.next().captured(1)));
            }
        }
    }
    return map;
}

// The text of the glyphs of one hex string, two bytes a glyph.
QString glyphs(const QByteArray& hexDigits, const QHash<uint, QString>& map) {
    // fromHex skips non-hex characters. Each two bytes form one big-endian code, so 0x01 0x2A
    // gives 298, and an odd last byte is dropped. A code missing from the map adds nothing.
    const QByteArray bytes = QByteArray::fromHex(hexDigits);
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const uint code = (uint(uchar(bytes[i])) << 8) | uchar(bytes[i + 1]);
        QString c = map.value(code);
        // Qt maps the blank between words to a tab.
        if (c == QStringLiteral("\t")) c = QStringLiteral(" ");
        out += c;
    }
    return out;
}

void readContent(const QByteArray& content, const QHash<QByteArray, QHash<uint, QString>>& fonts,
                 QStringList& texts) {
    // Stays null until a Tf names a font that has a map; Tj and TJ draw nothing while it is null.
    const QHash<uint, QString>* font = nullptr;
    QByteArray lastName;
    QList<QByteArray> hexStrings;  // operands since the last operator
    QString run;
    bool inText = false;
    qsizetype i = 0;
    const qsizetype n = content.size();
    auto isDelimiter = [](char c) {
        return QByteArray("()<>[]{}/%").contains(c) || QByteArray(" \t\r\n\f").contains(c);
    };
    while (i < n) {
        const char c = content.at(i);
        // Array brackets are skipped like whitespace, so a TJ array's strings reach hexStrings as
        // if listed directly.
        if (QByteArray(" \t\r\n\f[]").contains(c)) {
            ++i;
        } else if (c == '<') {
            const qsizetype end = content.indexOf('>', i);
            hexStrings << content.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '/') {
            qsizetype end = i + 1;
            while (end < n && !isDelimiter(content.at(end))) ++end;
            lastName = content.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == '(') {
            // Literal strings are not how Qt writes text; skipped whole.
            int depth = 0;
            // Starts on the opening parenthesis, so depth is 1 after it; escaped characters are
            // stepped over, and the string ends when depth returns to 0.
            for (; i < n; ++i) {
                if (content.at(i) == '\\') {
                    ++i;
                } else if (content.at(i) == '(') {
                    ++depth;
                } else if (content.at(i) == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            qsizetype end = i;
            while (end < n && !isDelimiter(content.at(end))) ++end;
            // A delimiter not handled above, such as ")" or "%", becomes a one-character word so
            // the scan always moves on.
            if (end == i) end = i + 1;
            const QByteArray word = content.mid(i, end - i);
            i = end;
            if (word == "BT") {
                inText = true;
                run.clear();
            } else if (word == "ET") {
                // Only a block that gathered text adds an entry, so blocks that draw nothing leave
                // no empty string.
                if (inText && !run.isEmpty()) texts << run;
                inText = false;
            } else if (word == "Tf") {
                // Looks up the last name seen, which in "/F1 12 Tf" is the name before the size.
                const auto found = fonts.constFind(lastName);
                font = found == fonts.constEnd() ? nullptr : &found.value();
            } else if ((word == "Tj" || word == "TJ") && font) {
                for (const QByteArray& h : hexStrings) run += glyphs(h, *font);
            }
            // Numbers, including the kerning offsets inside TJ arrays, keep the collected strings;
            // any other word is an operator that has used its operands, so they are cleared.
            const bool operand =
                !word.isEmpty() && (QByteArray("+-.0123456789").contains(word.at(0)));
            if (!operand) hexStrings.clear();
        }
    }
}

}  // namespace

QStringList pdfTexts(const QByteArray& pdf) {
    const QHash<int, PdfObject> all = objects(pdf);
    // Keyed by the number of the object that points at the ToUnicode stream, which is the font
    // object.
    static const QRegularExpression ref(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    // Picks up resource entries whose name is F and digits, and keeps only those whose object has
    // a map.
    static const QRegularExpression fontRef(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    QHash<int, QHash<uint, QString>> mapsByObject;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QRegularExpressionMatch m = ref.match(QString::fromLatin1(it->dict));
        if (m.hasMatch())
            mapsByObject.insert(it.key(), toUnicode(all.value(m.captured(1).toInt()).stream));
    }
    QHash<QByteArray, QHash<uint, QString>> fonts;
    for (const PdfObject& o : all) {
        for (auto f = fontRef.globalMatch(QString::fromLatin1(o.dict)); f.hasNext();) {
            const QRegularExpressionMatch m = f.next();
            const int object = m.captured(2).toInt();
            if (mapsByObject.contains(object))
                fonts.insert(m.captured(1).toLatin1(), mapsByObject.value(object));
        }
    }
    // The pages in their order, each with its content stream.
    static const QRegularExpression kids(QStringLiteral("/Type /Pages.*?/Kids\\s*\\[([^\\]]*)\\]"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Kids are taken in their listed order; a kid without a single "/Contents N 0 R" reference
    // adds nothing.
    static const QRegularExpression pageRef(QStringLiteral("(\\d+) 0 R"));
    static const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
    QStringList texts;
    for (const PdfObject& o : all) {
        const QRegularExpressionMatch k = kids.match(QString::fromLatin1(o.dict));
        if (!k.hasMatch()) continue;
        for (auto p = pageRef.globalMatch(k.captured(1)); p.hasNext();) {
            const PdfObject page = all.value(p.next().captured(1).toInt());
            const QRegularExpressionMatch c = contents.match(QString::fromLatin1(page.dict));
            if (c.hasMatch()) readContent(all.value(c.captured(1).toInt()).stream, fonts, texts);
        }
    }
    return texts;
}

QString pdfText(const QByteArray& pdf) {
    // No newline follows the last entry; an empty list gives an empty string.
    return pdfTexts(pdf).join(QLatin1Char('\n'));
}

}  // namespace kestrano::test
