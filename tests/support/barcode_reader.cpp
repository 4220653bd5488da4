/*
 * Test helpers that find zbarimg and pdftoppm on PATH and run them on files in a temporary folder.
 * They turn a picture into barcode text and a PDF into page pictures, and return an empty list
 * whenever a step fails.
 */
#include "barcode_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace kestrano::test {

namespace {

QString tool(const char* name) {
    // Empty when the program is not on PATH.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

}  // namespace

bool canReadBarcodes() {
    return !tool("zbarimg").isEmpty();
}

QStringList readBarcodes(const QImage& picture) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    // The picture must be written as a PNG first, because zbarimg reads from a file.
    if (!dir.isValid() || !picture.save(file, "PNG")) return {};
    QProcess zbar;
    zbar.start(tool("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // A run that does not end within a minute gives no codes.
    if (!zbar.waitForFinished(60000)) return {};
    // Exit code 4: no barcode found, which the empty list says.
    QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorting makes the result independent of the order zbarimg reports the codes in.
    std::sort(codes.begin(), codes.end());
    return codes;
}

QList<QImage> pdfPages(const QByteArray& pdf, int dpi) {
    const QString pdftoppm = tool("pdftoppm");
    QTemporaryDir dir;
    if (pdftoppm.isEmpty() || !dir.isValid()) return {};
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    // A short write counts as failure, so pdftoppm never reads a truncated PDF.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess run;
    run.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), input,
                         dir.filePath(QStringLiteral("page"))});
    if (!run.waitForFinished(120000) || run.exitCode() != 0) return {};
    QList<QImage> pages;
    // page-1.png, page-2.png ... (zero-padded when there are ten or more).
    QStringList names =
        QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    // Names are compared by length first, so page-2.png comes before page-10.png.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : names) pages << QImage(dir.filePath(name));
    return pages;
}

}  // namespace kestrano::test
