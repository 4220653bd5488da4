/*
 * Lays out report tables and paints them onto a paged device, either a printer or a PDF writer.
 * Layout first measures fonts on the device (Metrics) and wraps the heading's details
 * (TitleBlock). It then works out each block's column edges and row heights (shapesOf) and splits
 * the blocks into per-page Segments (layOut). Painter draws the title block once, then each page's
 * segments with their titles, headers, rows and rules, and a footer. prepareReportPage must run
 * before any Layout is built, because every size is taken from the device's width and height.
 */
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
#include <QTextLayout>

namespace kestrano {

namespace {

// The margins are in millimetres. Text sizes are in points, which Metrics turns into device units
// through QFontMetricsF on the device.
constexpr double kMarginMm = 10;
constexpr double kFontPoints = 8;
constexpr double kTitlePoints = 11;
constexpr double kShopPoints = 14;
// Pictures are read no larger than this, in pixels: they are drawn a few
// millimetres wide.
constexpr int kPictureSide = 160;
// The grey behind the header row and the colour of the rules, which are drawn hair-thin.
const QColor kHeaderGround{224, 224, 224};
const QColor kLine{176, 176, 176};
const QString kDetailSeparator = QStringLiteral("   \u00B7   ");  // a middle dot between blanks

// Only checks that some picture cell names a file, not that the file exists. A column naming only
// missing files stays on paper, and its cells are left blank.
bool columnHasPicture(const ReportTable& table, int col) {
    for (int r = 0; r < table.rows.size(); ++r) {
        const ReportCell& cell = table.cell(r, col);
        if (cell.kind == ReportCellKind::Picture && !cell.picture.isEmpty()) return true;
    }
    return false;
}

// The columns that go on paper: not hidden, and not a column of pictures
// without one.
QVector<int> paperColumns(const ReportTable& table) {
    QVector<int> cols;
    for (int c = 0; c < table.columns.size(); ++c) {
        const ReportColumn& column = table.columns[c];
        if (column.hidden() || (column.pictures && !columnHasPicture(table, c))) continue;
        cols << c;
    }
    return cols;
}

// shapeOf scales this total to the page width, and reportOrientation compares it with
// kPortraitTwips.
int shownTwips(const ReportTable& table) {
    int twips = 0;
    for (int c : paperColumns(table)) twips += table.columns[c].widthTwips;
    return twips;
}

// A caption without "\r\n" gives one line. The longest list among the shown columns sets the
// header's height.
QStringList captionLines(const ReportColumn& column) {
    return column.caption.split(QStringLiteral("\r\n"));
}

// One picture in any paper column makes every row of the block at least pictureRow tall.
bool hasPictures(const ReportTable& table) {
    for (int c : paperColumns(table)) {
        if (columnHasPicture(table, c)) return true;
    }
    return false;
}

// The heading the document's title block shows: the first block's that has one.
const ReportHeading* documentHeading(const QVector<ReportTable>& blocks) {
    for (const ReportTable& t : blocks) {
        if (!t.heading.isEmpty()) return &t.heading;
    }
    return nullptr;
}

// The text in lines no wider than the width: broken at blanks, and inside a
// word only when the word alone is wider. Line breaks in the text are kept.
QStringList wrappedLines(const QFont& font, QPaintDevice* device, const QString& text,
                         double width) {
    // Each paragraph is laid out on its own. Each line's text is cut from the paragraph by the
    // layout's start and length, then trimmed, so blanks at a break are dropped. shapeOf takes the
    // number of strings as the row's line count.
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// Fonts and heights in the device's units.
struct Metrics {
    QFont font;
    QFont bold;
    QFont title;
    QFont shop;
    double line = 0;  // one text line
    double row = 0;   // a text row
    double pictureRow = 0;
    double titleHeight = 0;
    double shopHeight = 0;
    double footer = 0;
    double blockGap = 0;
    double pad = 0;  // inside a cell, left and right

    // Every height follows from one text line. For example, a line of 40 units gives a row of 56,
    // a picture row of 140, and rowFor(3) = 120 + 16 = 136, keeping the row's extra 16 as padding.
    explicit Metrics(QPaintDevice& device) {
        font.setPointSizeF(kFontPoints);
        bold = font;
        bold.setBold(true);
        title = font;
        title.setPointSizeF(kTitlePoints);
        title.setBold(true);
        shop = title;
        shop.setPointSizeF(kShopPoints);
        const QFontMetricsF fm(font, &device);
        line = fm.height();
        row = line * 1.4;
        pictureRow = row * 2.5;
        titleHeight = QFontMetricsF(title, &device).height() * 1.5;
        shopHeight = QFontMetricsF(shop, &device).height() * 1.2;
        footer = line * 2;
        blockGap = line * 2;
        pad = fm.horizontalAdvance(QLatin1Char('0')) * 0.5;
    }

    // A row of so many text lines.
    double rowFor(int lines) const { return line * lines + (row - line); }
};

// The title block: the shop's name, the report's name, its details (wrapped
// to the page), and when it was printed.
struct TitleBlock {
    const ReportHeading* heading = nullptr;
    QStringList details;  // the details' lines as wrapped
    double height = 0;

    // height stays 0 when no block has a heading, so layOut starts the first block at the page
    // top. The details are joined into one string before wrapping, so several short details can
    // share a line.
    TitleBlock(const QVector<ReportTable>& blocks, const Metrics& m, QPaintDevice& device,
               double width)
        : heading(documentHeading(blocks)) {
        if (!heading) return;
        if (!heading->details.isEmpty()) {
            details = wrappedLines(m.font, &device, heading->details.join(kDetailSeparator), width);
        }
        // The shop, the report, the details, the time printed, and a gap.
        height = (heading->shop.isEmpty() ? 0 : m.shopHeight) + m.titleHeight +
                 m.line * (details.size() + 1) + m.blockGap;
    }
};

// A block's rows on one page.
struct Segment {
    // top is the page y where the block's title is drawn. firstRow and rowCount index the table's
    // rows.
    int block = 0;
    int firstRow = 0;
    int rowCount = 0;
    bool continued = false;  // not the block's first page
    double top = 0;
};
using Page = QVector<Segment>;

// lefts and widths run parallel to cols, so index i is a position among the shown columns, not a
// column number. rows is indexed by table row.
struct BlockShape {
    QVector<int> cols;  // the columns on paper
    QVector<double> lefts;
    QVector<double> widths;
    double right = 0;  // the right edge of the last column
    int headerLines = 1;
    double header = 0;
    QVector<double> rows;  // each row's height
};

// The room a text cell has for its text.
double textRoom(const BlockShape& s, int i, const Metrics& m) {
    return s.widths[i] - 2 * m.pad;
}

// For example, a page 2000 units wide with columns of 3000 and 1000 twips gives a scale of 0.5,
// widths 1500 and 500, lefts 0 and 1500, and right 2000. qMax(1, ...) avoids dividing by zero when
// no column is shown.
BlockShape shapeOf(const ReportTable& table, const Metrics& m, QPaintDevice& device, double width,
                   double maxRow) {
    BlockShape s;
    s.cols = paperColumns(table);
    // The shown columns' left edges and widths, scaled to the page width.
    const double scale = width / qMax(1, shownTwips(table));
    for (int c : s.cols) {
        s.lefts << s.right;
        s.widths << table.columns[c].widthTwips * scale;
        s.right += s.widths.last();
        s.headerLines = qMax(s.headerLines, int(captionLines(table.columns[c]).size()));
    }
    // One line for each line of the tallest caption, plus half a line.
    s.header = m.line * s.headerLines + m.line * 0.5;
    const double base = hasPictures(table) ? m.pictureRow : m.row;
    const QFontMetricsF fm(m.font, &device);
    const QFontMetricsF boldFm(m.bold, &device);
    s.rows.reserve(table.rows.size());
    for (int r = 0; r < table.rows.size(); ++r) {
        const bool total = table.rows[r].kind == ReportRow::Kind::Total;
        int lines = 1;
        for (int i = 0; i < s.cols.size(); ++i) {
            const ReportCell& cell = table.cell(r, s.cols[i]);
            // Only text cells wrap. Number and date cells are drawn on one line and elided, so
            // they never make a row taller.
            if (cell.kind != ReportCellKind::Text || cell.text.isEmpty()) continue;
            const double room = textRoom(s, i, m);
            // Total rows are measured in bold because they are drawn in bold, and bold text can
            // need more lines.
            const QFontMetricsF& f = total ? boldFm : fm;
            // This is the same test drawWrapped uses, so a cell counted as one line here is also
            // drawn as one line.
            if (!cell.text.contains(QLatin1Char('\n')) && f.horizontalAdvance(cell.text) <= room)
                continue;
            lines =
                qMax(lines,
                     int(wrappedLines(total ? m.bold : m.font, &device, cell.text, qMax(1.0, room))
                             .size()));
        }
        // Every row is at least base tall and at most maxRow. A text taller than maxRow is cut by
        // drawWrapped.
        s.rows << qMin(maxRow, qMax(base, m.rowFor(lines)));
    }
    return s;
}

QVector<BlockShape> shapesOf(const QVector<ReportTable>& blocks, const Metrics& m,
                             QPaintDevice& device, double width, double pageHeight) {
    QVector<BlockShape> shapes;
    shapes.reserve(blocks.size());
    // A row never needs more than a page of its own: what does not fit is cut.
    const double maxRow = qMax(m.row, pageHeight - m.footer - m.titleHeight - m.line * 4);
    for (const ReportTable& t : blocks) shapes << shapeOf(t, m, device, width, maxRow);
    return shapes;
}

// y runs down the page in device units. The first page begins below the title block.
QVector<Page> layOut(const QVector<ReportTable>& blocks, const QVector<BlockShape>& shapes,
                     const Metrics& m, double pageHeight, double titleBlock) {
    QVector<Page> pages(1);
    const double bottom = pageHeight - m.footer;
    double y = titleBlock;
    for (int b = 0; b < blocks.size(); ++b) {
        const BlockShape& s = shapes[b];
        const int rows = int(blocks[b].rows.size());
        // start is the room a block needs for its title, header and first row. When that does not
        // fit, the block moves to a new page. This never happens while y equals titleBlock, so the
        // first page always holds something.
        const double start = m.titleHeight + s.header + (rows > 0 ? s.rows.first() : 0);
        if (y > titleBlock && y + start > bottom) {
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
            // At least one row on each page, so that a long list always ends.
            while (r < rows && (r == seg.firstRow || y + s.rows[r] <= bottom)) {
                y += s.rows[r];
                ++r;
            }
            seg.rowCount = r - seg.firstRow;
            pages.last().append(seg);
            if (r >= rows) break;
            // The rest of the block continues at the top of a new page, where segment() repeats
            // the header and adds "(continued)" to the title.
            pages.append(Page());
            y = 0;
        }
        // The gap is added even after the last block. Nothing is drawn in it.
        y += m.blockGap;
    }
    return pages;
}

// Puts the baseline so the text's height is centred in the box. For example, a top of 100, a
// height of 56, a font height of 40 and an ascent of 32 give a baseline of 100 + 8 + 32 = 140.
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
    // elidedText returns an empty string when not even the ellipsis fits, and then nothing is
    // drawn.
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

// Draws a text cell: on one line when it fits, else wrapped onto as many
// lines as the row holds, the block of lines in the middle of the row.
void drawWrapped(QPainter& p, const QFont& font, const QFontMetricsF& fm, const QString& text,
                 double left, double width, double top, double height, ReportAlign align,
                 double line) {
    if (text.isEmpty() || width <= 0) return;
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width) {
        drawFitted(p, fm, text, left, width, top, height, align);
        return;
    }
    QStringList lines = wrappedLines(font, p.device(), text, width);
    // For example, a row height of 136 with 40-unit lines holds 3 lines. qMax keeps at least one
    // line.
    const int room = qMax(1, int(height / line));
    if (lines.size() > room) {
        // Cut at the foot of a row that would be taller than a page.
        lines = lines.mid(0, room);
        // The ellipsis is appended and then elided to the width, so the last kept line ends in a
        // mark whether it was full or not.
        lines.last() =
            fm.elidedText(lines.last() + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }
    // The block of lines is centred in the row's height.
    double y = top + (height - line * lines.size()) / 2;
    for (const QString& l : lines) {
        drawFitted(p, fm, l, left, width, y, line, align);
        y += line;
    }
}

// Pictures read once per document, small, up to kMaxPrintedPictures files.
class Pictures {
  public:
    // Each path is read at most once. A missing or unreadable file is stored as a null image, so
    // later calls return nullptr at once. m_read counts every attempted read, failures included.
    // Once it reaches the limit, new paths return nullptr and are not stored.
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
            // Only shrinks. Reading at the reduced size keeps each image at most kPictureSide on a
            // side. Auto-transform applies the orientation stored in the file.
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

// Keeps references to the blocks, shapes and metrics, so they must outlive the Painter. The
// picture cache lives as long as the Painter, which is one paintReport call.
class Painter {
  public:
    Painter(QPainter& p, const QVector<ReportTable>& blocks, const QVector<BlockShape>& shapes,
            const Metrics& m, double width)
        : m_p(p), m_blocks(blocks), m_shapes(shapes), m_m(m), m_width(width) {}

    // The footer sits 1.2 lines above the bottom, inside the two-line band that layOut leaves
    // free.
    void page(const Page& page, int number, int count, double height) {
        for (const Segment& s : page) segment(s);
        m_p.setFont(m_m.font);
        m_p.setPen(Qt::black);
        const QFontMetricsF fm(m_m.font, m_p.device());
        const double top = height - m_m.line * 1.2;
        const QString text = QStringLiteral("Page %1 of %2").arg(number).arg(count);
        const double pageWidth = fm.horizontalAdvance(text);
        drawFitted(m_p, fm, text, 0, m_width, top, m_m.line * 1.2, ReportAlign::Right);
        // Which shop's which report, on every page.
        if (const ReportHeading* h = documentHeading(m_blocks)) {
            // Empty parts are removed so no stray dot is drawn. The name gets the width left of
            // the page number, less one line's gap.
            QStringList names{h->shop, h->report};
            names.removeAll(QString());
            drawFitted(m_p, fm, names.join(QStringLiteral(" \u00B7 ")), 0,
                       m_width - pageWidth - m_m.line, top, m_m.line * 1.2, ReportAlign::Left);
        }
    }

    // Uses the same heights that TitleBlock::height adds up, so the first segment, which starts at
    // that height, does not overlap it.
    void titleBlock(const TitleBlock& t, const QDateTime& printed) {
        if (!t.heading) return;
        double y = 0;
        m_p.setPen(Qt::black);
        if (!t.heading->shop.isEmpty()) {
            m_p.setFont(m_m.shop);
            drawFitted(m_p, QFontMetricsF(m_m.shop, m_p.device()), t.heading->shop, 0, m_width, y,
                       m_m.shopHeight, ReportAlign::Left);
            y += m_m.shopHeight;
        }
        m_p.setFont(m_m.title);
        drawFitted(m_p, QFontMetricsF(m_m.title, m_p.device()), t.heading->report, 0, m_width, y,
                   m_m.titleHeight, ReportAlign::Left);
        y += m_m.titleHeight;
        m_p.setFont(m_m.font);
        const QFontMetricsF fm(m_m.font, m_p.device());
        for (const QString& line : t.details) {
            drawFitted(m_p, fm, line, 0, m_width, y, m_m.line, ReportAlign::Left);
            y += m_m.line;
        }
        drawFitted(
            m_p, fm,
            QStringLiteral("Printed on ") + printed.toString(QStringLiteral("dd-MM-yyyy hh:mm")), 0,
            m_width, y, m_m.line, ReportAlign::Left);
    }

  private:
    void segment(const Segment& s) {
        const ReportTable& table = m_blocks[s.block];
        const BlockShape& shape = m_shapes[s.block];
        const QVector<int>& cols = shape.cols;
        // x is the right edge of the last column. The header fill and the horizontal rules span
        // from 0 to x.
        const double x = shape.right;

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
                drawFitted(m_p, boldFm, line, shape.lefts[i] + m_m.pad, textRoom(shape, i, m_m),
                           lineTop, m_m.line, column.align);
                lineTop += m_m.line;
            }
        }
        y += shape.header;

        const QFontMetricsF fm(m_m.font, m_p.device());
        QVector<QLineF> lines;
        lines.reserve(s.rowCount + cols.size() + 4);
        // The rules above and below the header.
        lines << QLineF(0, headerTop, x, headerTop) << QLineF(0, y, x, y);
        for (int r = s.firstRow; r < s.firstRow + s.rowCount; ++r) {
            const ReportRow& row = table.rows[r];
            const double height = shape.rows[r];
            const bool total = row.kind == ReportRow::Kind::Total;
            const QFont& font = total ? m_m.bold : m_m.font;
            m_p.setFont(font);
            const QFontMetricsF& rowFm = total ? boldFm : fm;
            // 0xFFFFFFFF matches no 0xRRGGBB value, so the row's first text cell always sets the
            // pen.
            QRgb current = 0xFFFFFFFF;  // no pen set yet on this row
            for (int i = 0; i < cols.size(); ++i) {
                const ReportCell& cell = table.cell(r, cols[i]);
                if (cell.kind == ReportCellKind::Picture) {
                    if (!cell.picture.isEmpty())
                        picture(cell.picture, shape.lefts[i], y, shape.widths[i], height);
                    continue;
                }
                if (cell.text.isEmpty()) continue;
                // The cell's own colour when set, otherwise the row's.
                const QRgb color = QRgb(cell.color >= 0 ? quint32(cell.color) : row.color);
                if (color != current) {
                    m_p.setPen(QColor::fromRgb(color));
                    current = color;
                }
                const double left = shape.lefts[i] + m_m.pad;
                const ReportAlign align = table.columns[cols[i]].align;
                // Text cells may wrap within the row's height. Number and date cells stay on one
                // line and are elided.
                if (cell.kind == ReportCellKind::Text) {
                    drawWrapped(m_p, font, rowFm, cell.text, left, textRoom(shape, i, m_m), y,
                                height, align, m_m.line);
                } else {
                    drawFitted(m_p, rowFm, cell.text, left, textRoom(shape, i, m_m), y, height,
                               align);
                }
            }
            y += height;
            lines << QLineF(0, y, x, y);
        }

        // The rules: one line under the header and under each row, one down
        // each column edge.
        QPen rule(kLine);
        // A width of 0 gives a cosmetic pen, one device pixel wide at any resolution.
        rule.setWidthF(0);
        m_p.setPen(rule);
        for (int i = 0; i < cols.size(); ++i)
            lines << QLineF(shape.lefts[i], headerTop, shape.lefts[i], y);
        lines << QLineF(x, headerTop, x, y);
        m_p.drawLines(lines);
    }

    void picture(const QString& path, double left, double top, double width, double height) {
        const QImage* image = m_pictures.get(path);
        if (!image) return;
        // The picture is fitted inside the cell less the padding on every side, keeping its aspect
        // ratio. It may be enlarged, and it is centred both ways.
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

// Everything the pages need, measured on the device as it is laid out.
struct Layout {
    Metrics m;
    TitleBlock title;
    QVector<BlockShape> shapes;
    QVector<Page> pages;

    // Members are initialised in declaration order, and that order matters here: title and shapes
    // use m, and pages uses shapes and title.height.
    Layout(QPagedPaintDevice& device, const QVector<ReportTable>& blocks)
        : m(device),
          title(blocks, m, device, device.width()),
          shapes(shapesOf(blocks, m, device, device.width(), device.height())),
          pages(layOut(blocks, shapes, m, device.height(), title.height)) {}
};

}  // namespace

// For example, blocks of 9000 and 12000 shown twips give a widest of 12000, which is more than
// 10000, so the page is landscape.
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

// The title block is drawn first, on the first page. Every page gets "Page n of m" because the
// page count is known from the layout before any drawing.
bool paintReport(QPagedPaintDevice& device, const QVector<ReportTable>& blocks, QString* error,
                 const QDateTime& printed) {
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = QStringLiteral("The report could not be drawn on this device.");
        return false;
    }
    const Layout layout(device, blocks);
    const double width = device.width();
    const double height = device.height();
    Painter painter(p, blocks, layout.shapes, layout.m, width);
    painter.titleBlock(layout.title, printed);
    for (int i = 0; i < layout.pages.size(); ++i) {
        // Each page after the first is started explicitly. On failure the painter is ended before
        // returning.
        if (i > 0 && !device.newPage()) {
            if (error) *error = QStringLiteral("A new page could not be started.");
            p.end();
            return false;
        }
        painter.page(layout.pages[i], i + 1, int(layout.pages.size()), height);
    }
    if (!p.end()) {
        if (error) *error = QStringLiteral("The report could not be finished.");
        return false;
    }
    return true;
}

// Lays out on a PDF writer over an unopened buffer. Nothing is painted; only the layout's page
// count is used.
int reportPageCount(const QVector<ReportTable>& blocks) {
    QBuffer none;
    QPdfWriter writer(&none);
    prepareReportPage(writer, blocks);
    return int(Layout(writer, blocks).pages.size());
}

// replaceWholeFile passes the output device to the lambda. The lambda's result and reason decide
// whether the file is put in place.
bool writePdfFile(const QString& path, const QVector<ReportTable>& blocks, QString* error,
                  const QDateTime& printed) {
    return replaceWholeFile(
        path,
        [&](QIODevice& out, QString* why) {
            // Gone with the lambda: the document is finished before it is put in place.
            QPdfWriter writer(&out);
            writer.setCreator(QStringLiteral("Kestrano"));
            // The PDF's title metadata comes from the first block, and is empty when there are no
            // blocks.
            writer.setTitle(blocks.isEmpty() ? QString() : blocks.first().title);
            prepareReportPage(writer, blocks);
            return paintReport(writer, blocks, why, printed);
        },
        error);
}

}  // namespace kestrano
