// Filling a report grid of 20,000 rows x 10 columns of mixed kinds, as the
// report windows do it (adding a row), and drawing pages of it.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_grid

#include "shell/grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kestrano;

namespace {

constexpr int kRows = 20000;
// Rows 1 to kRows hold data and row 0 holds the headers, so a filled grid has kRows + 1 rows;
// columns run from 1 to kCols.
constexpr int kCols = 10;

double g_baselineMb = 0;  // resident size with the application up, before any grid

// A /proc/self/status value in MB ("VmHWM": peak resident, "VmRSS": now).
double statusMb(const char* field) {
    // Lines look like "VmRSS:   204800 kB", which gives 204800 / 1024 = 200 MB. Where the file
    // cannot be opened or has no such field, the result is 0 rather than an error.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The colon belongs to the key, so a field whose name only starts with the same letters is not
    // matched.
    const QString key = QString::fromLatin1(field) + u':';
    QTextStream in(&f);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(u' ')[0].toDouble() / 1024;
    }
    return 0;
}

QString photoPath() {
    static QTemporaryDir dir;
    // Both statics are made once per process, so every benchmark shares one 800x600 picture, and
    // the folder holding it lives until exit.
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("1_1.jpg"));
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(QColor(200, 120, 40));
        img.save(p);
        return p;
    }();
    return path;
}

void setUp(Grid& g, bool defaultRowHeight) {
    g.setColumnCount(kCols);
    // Widths are in twips and are indexed from column 1, so column 1 gets width 0.
    const int widths[kCols] = {0, 900, 900, 1000, 1500, 1400, 1500, 1200, 1000, 500};
    for (int c = 1; c <= kCols; ++c) {
        g.setColumnWidthTwips(c, widths[c - 1]);
        g.setText(c, 0, QStringLiteral("Col\r\n%1").arg(c));
    }
    g.setRowHeightTwips(0, 520);
    // Row -1 is set to 850 only under the rowHeightDefault argument, so the two runs of
    // BM_FillReport differ in this call alone.
    if (defaultRowHeight) g.setRowHeightTwips(-1, 850);
    // These types are set for whole columns before any row exists, so each row added later takes
    // them without a call of its own.
    g.setCellType(CellRange::column(9), CellType::combo(QStringLiteral("Cash\tCard\tUPI")));
    g.setCellType(CellRange::column(10), CellType::checkBox());
}

// One row as the All Items Info report writes it, plus a combo and
// a check box: kinds, alignment, colours and locks cell by cell.
void addRow(Grid& g, int row, const QString& photo) {
    // fill() starts from zero rows, so the grid grows one row per call, as a report adds rows.
    if (g.rowCount() < row) g.setRowCount(row);
    g.setRowHeightTwips(row, 850);
    g.setText(1, row, QString::number(row));
    g.setCellType(CellRange::cell(2, row), CellType::number(0, 9999));
    g.setAlignment(CellRange::cell(2, row), Qt::AlignHCenter);
    g.setText(2, row, QString::number(row % 9999 + 1));
    // Column 3 cycles with row % 3: row 3 gets a picture, row 4 a button showing the photo, and
    // row 5 nothing.
    if (row % 3 == 0) {
        g.setPicture(3, row, photo);
    } else if (row % 3 == 1) {
        g.setCellType(CellRange::cell(3, row), CellType::button(QString(), photo));
    }
    g.setCellType(CellRange::cell(4, row), CellType::number(0, 999999));
    g.setAlignment(CellRange::cell(4, row), Qt::AlignHCenter);
    g.setText(4, row, QString::number(row % 17));
    const bool booked = row % 5 == 0;
    g.setText(5, row, booked ? QStringLiteral("Booked") : QStringLiteral("-"));
    g.setForeColor(CellRange::cell(5, row), booked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // Every fourth row gets a date: row 4 gives "05-05-2025" and row 12 gives "13-01-2025".
    if (row % 4 == 0) {
        g.setCellType(CellRange::cell(6, row), CellType::date(u'-'));
        g.setText(6, row,
                  QStringLiteral("%1-%2-2025")
                      .arg(row % 28 + 1, 2, 10, QChar(u'0'))
                      .arg(row % 12 + 1, 2, 10, QChar(u'0')));
    }
    g.setAlignment(CellRange::cell(6, row), Qt::AlignHCenter);
    g.setText(7, row, row % 2 ? QStringLiteral("Bust 34, waist 28") : QString());
    g.setCellType(CellRange::cell(8, row), CellType::number(-999999999, 999999999));
    g.setText(8, row, QString::number(row * 37 % 100000));
    g.setText(9, row, QStringLiteral("UPI"));
    g.setText(10, row, row % 2 ? QStringLiteral("1") : QStringLiteral("0"));
    g.setRowItemData(row, row % 3 == 0 ? 1 : 0);
    // Only columns 6, 9 and 10 stay unlocked.
    g.setLocked(CellRange::block(1, row, 5, row), true);
    g.setLocked(CellRange::block(7, row, 8, row), true);
}

void fill(Grid& g, const QString& photo) {
    g.setRowCount(0);
    for (int r = 1; r <= kRows; ++r) addRow(g, r, photo);
    g.setActiveCell(2, kRows);  // scrolls to the end, as the reports do
}

void BM_FillReport(benchmark::State& state) {
    const bool defaultRowHeight = state.range(0) != 0;
    const QString photo = photoPath();
    double rssFilled = 0;
    size_t storage = 0;
    for (auto _ : state) {
        // The grid is built and destroyed inside the loop, so its destruction is timed as well.
        auto g = std::make_unique<Grid>();
        g->resize(900, 600);
        g->show();
        setUp(*g, defaultRowHeight);
        fill(*g, photo);
        QApplication::processEvents();  // lay out and draw the last page once
        // Read while the filled grid is still alive; VmHWM below is read after every iteration, so
        // it gives the peak over all of them.
        rssFilled = statusMb("VmRSS");
        storage = g->gridModel()->storageBytes();
        benchmark::DoNotOptimize(g->rowCount());
    }
    state.counters["rows"] = kRows;
    state.counters["cells_MB"] = double(storage) / (1024 * 1024);
    state.counters["baseline_MB"] = g_baselineMb;
    state.counters["VmRSS_filled_MB"] = rssFilled;
    state.counters["VmHWM_MB"] = statusMb("VmHWM");
}
BENCHMARK(BM_FillReport)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("rowHeightDefault")
    ->Unit(benchmark::kMillisecond);

// Drawing one page at a random place (pictures are read when first drawn).
void BM_DrawPage(benchmark::State& state) {
    Grid g;
    g.resize(900, 600);
    g.show();
    setUp(g, true);
    fill(g, photoPath());
    QApplication::processEvents();
    int row = 1;
    for (auto _ : state) {
        // The row stays within 1 to kRows. From 1 it goes to 7920, then to 18481; the product
        // stays below 2^31.
        row = (row * 7919) % kRows + 1;
        g.setActiveCell(2, row);
        // Scrolling to the row and grabbing the viewport draws that page, so the first visit to a
        // page also reads its pictures.
        benchmark::DoNotOptimize(g.viewport()->grab());
    }
    state.counters["VmHWM_MB"] = statusMb("VmHWM");
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken after QApplication is up and before any grid exists, so VmRSS_filled_MB minus this
    // gives the cost of the grid.
    g_baselineMb = statusMb("VmRSS");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
