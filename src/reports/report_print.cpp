#include "reports/report_print.h"

#include "reports/report_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace kestrano {

namespace {

constexpr double kMarginMm = 10;
constexpr double kFontPoints = 8;
constexpr double kTitlePoints = 11;
// Pictures are read no larger than this, in pixels: they are drawn a few
// millimetres wide.
constexpr int kPictureSide = 160;
const QColor kHeaderGround{224, 224, 224};
const QColor kLine{176, 176, 176};

int shownTwips(const ReportTable& table) {
    int twips = 0;
    for (const ReportColumn& c : table.columns) twips += qMax(0, c.widthTwips);
    return twips;
}

QStringList captionLines(const ReportColumn& column) {
    return column.caption.split(QStringLiteral("\r\n"));
}

bool hasPictures(const ReportTable& table) {
    for (int c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].hidden()) continue;
        for (int r = 0; r < table.rows.size(); ++r) {
            const ReportCell& cell = table.cell(r, c);
            if (cell.kind == ReportCellKind::Picture && !cell.picture.isEmpty()) return true;
        }
    }
    return false;
}

// Fonts and heights in the device's units.
struct Metrics {
    QFont font;
    QFont bold;
    QFont title;
    double line = 0;  // one text line
    double row = 0;   // a text row
    double pictureRow = 0;
    double titleHeight = 0;
    double footer = 0;
    double blockGap = 0;
    double pad = 0;  // inside a cell, left and right

    explicit Metrics(QPaintDevice& device) {
        font.setPointSizeF(kFontPoints);
        bold = font;
        bold.setBold(true);
        title = font;
        title.setPointSizeF(kTitlePoints);
        title.setBold(true);
        const QFontMetricsF fm(font, &device);
        line = fm.height();
        row = line * 1.4;
        pictureRow = row * 2.5;
        titleHeight = QFontMetricsF(title, &device).height() * 1.5;
        footer = line * 2;
        blockGap = line * 2;
        pad = fm.horizontalAdvance(QLatin1Char('0')) * 0.5;
    }
};

// A block's rows on one page.
struct Segment {
    int block = 0;
    int firstRow = 0;
    int rowCount = 0;
    bool continued = false;  // not the block's first page
    double top = 0;
};
using Page = QVector<Segment>;

struct BlockShape {
    int headerLines = 1;
    double header = 0;
    double row = 0;
};

BlockShape shapeOf(const ReportTable& table, const Metrics& m) {
    BlockShape s;
    for (const ReportColumn& c : table.columns) {
        if (!c.hidden()) s.headerLines = qMax(s.headerLines, int(captionLines(c).size()));
    }
    s.header = m.line * s.headerLines + m.line * 0.5;
    s.row = hasPictures(table) ? m.pictureRow : m.row;
    return s;
}

QVector<Page> layOut(const QVector<ReportTable>& blocks, const QVector<BlockShape>& shapes,
                     const Metrics& m, double pageHeight) {
    QVector<Page> pages(1);
    const double bottom = pageHeight - m.footer;
    double y = 0;
    for (int b = 0; b < blocks.size(); ++b) {
        const BlockShape& s = shapes[b];
        const int rows = int(blocks[b].rows.size());
        const double start = m.titleHeight + s.header + (rows > 0 ? s.row : 0);
        if (y > 0 && y + start > bottom) {
            pages.append(Page());
            y = 0;
        }
        int r = 0;
        for (;;) {
            Segment seg;
            seg.block = b;
            seg.firstRow = r;
            seg.continued = r > 0;
            seg.top = y;
            y += m.titleHeight + s.header;
            const int room = qMax(1, int((bottom - y) / s.row));
            seg.rowCount = qMin(room, rows - r);
            y += seg.rowCount * s.row;
            r += seg.rowCount;
            pages.last().append(seg);
            if (r >= rows) break;
            pages.append(Page());
            y = 0;
        }
        y += m.blockGap;
    }
    return pages;
}

QPointF textOrigin(const QFontMetricsF& fm, double left, double width, double top, double height,
                   ReportAlign align, double textWidth) {
    double x = left;
    if (align == ReportAlign::Right) x = left + width - textWidth;
    if (align == ReportAlign::Centre) x = left + (width - textWidth) / 2;
    return {x, top + (height - fm.height()) / 2 + fm.ascent()};
}

// Draws one text fitted into a cell, shortened with "…" when it does not fit.
void drawFitted(QPainter& p, const QFontMetricsF& fm, const QString& text, double left,
                double width, double top, double height, ReportAlign align) {
    if (text.isEmpty() || width <= 0) return;
    double w = fm.horizontalAdvance(text);
    QString shown = text;
    if (w > width) {
        shown = fm.elidedText(text, Qt::ElideRight, width);
        if (shown.isEmpty()) return;
        w = fm.horizontalAdvance(shown);
    }
    p.drawText(textOrigin(fm, left, width, top, height, align, w), shown);
}

// Pictures read once per document, small, up to kMaxPrintedPictures files.
class Pictures {
  public:
    const QImage* get(const QString& path) {
        auto it = m_images.constFind(path);
        if (it != m_images.constEnd()) return it->isNull() ? nullptr : &*it;
        if (m_read >= kMaxPrintedPictures) return nullptr;
        ++m_read;
        QImage image;
        if (QFileInfo::exists(path)) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid() && (size.width() > kPictureSide || size.height() > kPictureSide))
                reader.setScaledSize(size.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio));
            image = reader.read();
        }
        it = m_images.insert(path, image);
        return image.isNull() ? nullptr : &*it;
    }

  private:
    QHash<QString, QImage> m_images;
    int m_read = 0;
};

class Painter {
  public:
    Painter(QPainter& p, const QVector<ReportTable>& blocks, const QVector<BlockShape>& shapes,
            const Metrics& m, double width)
        : m_p(p), m_blocks(blocks), m_shapes(shapes), m_m(m), m_width(width) {}

    void page(const Page& page, int number, int count, double height) {
        for (const Segment& s : page) segment(s);
        m_p.setFont(m_m.font);
        m_p.setPen(Qt::black);
        const QFontMetricsF fm(m_m.font, m_p.device());
        const QString text = QStringLiteral("Page %1 of %2").arg(number).arg(count);
        drawFitted(m_p, fm, text, 0, m_width, height - m_m.line * 1.2, m_m.line * 1.2,
                   ReportAlign::Right);
    }

  private:
    void segment(const Segment& s) {
        const ReportTable& table = m_blocks[s.block];
        const BlockShape& shape = m_shapes[s.block];
        // The shown columns' left edges and widths, scaled to the page width.
        QVector<int> cols;
        QVector<double> lefts, widths;
        const double scale = m_width / qMax(1, shownTwips(table));
        double x = 0;
        for (int c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c].hidden()) continue;
            cols << c;
            lefts << x;
            widths << table.columns[c].widthTwips * scale;
            x += widths.last();
        }

        double y = s.top;
        m_p.setFont(m_m.title);
        m_p.setPen(Qt::black);
        const QString title =
            s.continued ? table.title + QStringLiteral(" (continued)") : table.title;
        drawFitted(m_p, QFontMetricsF(m_m.title, m_p.device()), title, 0, m_width, y,
                   m_m.titleHeight, ReportAlign::Left);
        y += m_m.titleHeight;

        const double headerTop = y;
        m_p.fillRect(QRectF(0, y, x, shape.header), kHeaderGround);
        m_p.setFont(m_m.bold);
        const QFontMetricsF boldFm(m_m.bold, m_p.device());
        for (int i = 0; i < cols.size(); ++i) {
            const ReportColumn& column = table.columns[cols[i]];
            const QStringList lines = captionLines(column);
            // Captions sit at the foot of the header, as in the grid.
            double lineTop = y + shape.header - m_m.line * 0.25 - m_m.line * lines.size();
            for (const QString& line : lines) {
                drawFitted(m_p, boldFm, line, lefts[i] + m_m.pad, widths[i] - 2 * m_m.pad, lineTop,
                           m_m.line, column.align);
                lineTop += m_m.line;
            }
        }
        y += shape.header;

        const QFontMetricsF fm(m_m.font, m_p.device());
        for (int r = s.firstRow; r < s.firstRow + s.rowCount; ++r) {
            const ReportRow& row = table.rows[r];
            const bool total = row.kind == ReportRow::Kind::Total;
            m_p.setFont(total ? m_m.bold : m_m.font);
            const QFontMetricsF& rowFm = total ? boldFm : fm;
            QRgb current = 0xFFFFFFFF;  // no pen set yet on this row
            for (int i = 0; i < cols.size(); ++i) {
                const ReportCell& cell = table.cell(r, cols[i]);
                if (cell.kind == ReportCellKind::Picture) {
                    if (!cell.picture.isEmpty())
                        picture(cell.picture, lefts[i], y, widths[i], shape.row);
                    continue;
                }
                if (cell.text.isEmpty()) continue;
                const QRgb color = QRgb(cell.color >= 0 ? quint32(cell.color) : row.color);
                if (color != current) {
                    m_p.setPen(QColor::fromRgb(color));
                    current = color;
                }
                drawFitted(m_p, rowFm, cell.text, lefts[i] + m_m.pad, widths[i] - 2 * m_m.pad, y,
                           shape.row, table.columns[cols[i]].align);
            }
            y += shape.row;
        }

        // The rules: one line under the header and under each row, one down
        // each column edge.
        QPen rule(kLine);
        rule.setWidthF(0);
        m_p.setPen(rule);
        QVector<QLineF> lines;
        lines.reserve(s.rowCount + cols.size() + 4);
        lines << QLineF(0, headerTop, x, headerTop);
        for (double ly = headerTop + shape.header; ly <= y + shape.row / 2; ly += shape.row)
            lines << QLineF(0, ly, x, ly);
        for (int i = 0; i < cols.size(); ++i) lines << QLineF(lefts[i], headerTop, lefts[i], y);
        lines << QLineF(x, headerTop, x, y);
        m_p.drawLines(lines);
    }

    void picture(const QString& path, double left, double top, double width, double height) {
        const QImage* image = m_pictures.get(path);
        if (!image) return;
        const QRectF room(left + m_m.pad, top + m_m.pad, width - 2 * m_m.pad, height - 2 * m_m.pad);
        if (room.width() <= 0 || room.height() <= 0) return;
        QSizeF size = QSizeF(image->size()).scaled(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.left() + (room.width() - size.width()) / 2,
                            room.top() + (room.height() - size.height()) / 2, size.width(),
                            size.height());
        m_p.drawImage(target, *image);
    }

    QPainter& m_p;
    const QVector<ReportTable>& m_blocks;
    const QVector<BlockShape>& m_shapes;
    const Metrics& m_m;
    double m_width;
    Pictures m_pictures;
};

QVector<BlockShape> shapesOf(const QVector<ReportTable>& blocks, const Metrics& m) {
    QVector<BlockShape> shapes;
    shapes.reserve(blocks.size());
    for (const ReportTable& t : blocks) shapes << shapeOf(t, m);
    return shapes;
}

}  // namespace

QPageLayout::Orientation reportOrientation(const QVector<ReportTable>& blocks) {
    int widest = 0;
    for (const ReportTable& t : blocks) widest = qMax(widest, shownTwips(t));
    return widest > kPortraitTwips ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void prepareReportPage(QPagedPaintDevice& device, const QVector<ReportTable>& blocks) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), reportOrientation(blocks),
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

bool paintReport(QPagedPaintDevice& device, const QVector<ReportTable>& blocks, QString* error) {
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = QStringLiteral("The report could not be drawn on this device.");
        return false;
    }
    const Metrics m(device);
    const double width = device.width();
    const double height = device.height();
    const QVector<BlockShape> shapes = shapesOf(blocks, m);
    const QVector<Page> pages = layOut(blocks, shapes, m, height);
    Painter painter(p, blocks, shapes, m, width);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            if (error) *error = QStringLiteral("A new page could not be started.");
            p.end();
            return false;
        }
        painter.page(pages[i], i + 1, int(pages.size()), height);
    }
    if (!p.end()) {
        if (error) *error = QStringLiteral("The report could not be finished.");
        return false;
    }
    return true;
}

int reportPageCount(const QVector<ReportTable>& blocks) {
    QBuffer none;
    QPdfWriter writer(&none);
    prepareReportPage(writer, blocks);
    const Metrics m(writer);
    return int(layOut(blocks, shapesOf(blocks, m), m, writer.height()).size());
}

bool writePdfFile(const QString& path, const QVector<ReportTable>& blocks, QString* error) {
    return replaceWholeFile(
        path,
        [&](QIODevice& out, QString* why) {
            // Gone with the lambda: the document is finished before it is put in place.
            QPdfWriter writer(&out);
            writer.setCreator(QStringLiteral("Kestrano"));
            writer.setTitle(blocks.isEmpty() ? QString() : blocks.first().title);
            prepareReportPage(writer, blocks);
            return paintReport(writer, blocks, why);
        },
        error);
}

}  // namespace kestrano
