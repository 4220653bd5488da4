#pragma once

#include <QByteArray>
#include <QStringList>

namespace kestrano::test {

// The texts a PDF made by QPdfWriter draws, one entry per text object (a
// string drawn, or a line of a laid-out document), page by page in drawing
// order: each glyph mapped back to its characters through its font's
// ToUnicode map. Only what QPdfWriter writes is understood; tests read their
// PDFs back with it instead of with a tool the machine may not have.
QStringList pdfTexts(const QByteArray& pdf);

// The same, as one text: the entries on lines of their own.
QString pdfText(const QByteArray& pdf);

}  // namespace kestrano::test
