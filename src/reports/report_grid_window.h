#pragma once

#include "reports/report_table.h"
#include "shell/child_window.h"

#include <QColor>

class QComboBox;
class QHBoxLayout;
class QLayout;
class QPushButton;

namespace kestrano {

class Grid;

// The frame the report windows and the alerts list share: a window on a grey
// ground, filters over one read-only grid, a Show and a Close button (Esc).
// It opens at the size its columns need and may be resized or maximised, the
// grid taking the room. The figures come from the report logic; the window
// shows the table it returns, and empties the grid whenever a filter changes
// so that what is shown always belongs to the filters on screen.
class ReportGridWindow : public ChildWindow {
    Q_OBJECT
  public:
    static inline const QColor kBackground{224, 224, 224};
    static inline const QColor kWhite{255, 255, 255};
    static inline const QColor kHighlight{249, 219, 242};
    static constexpr int kHeaderTwips = 520;
    // A row that shows a picture; the others are as tall as their text.
    static constexpr int kPictureRowTwips = 850;
    // Show has the same letter in every report window.
    static inline const QString kShowCaption = QStringLiteral("&Show");
    // Pixels beside a caption: the margins and the sort arrow.
    static constexpr int kCaptionRoom = 32;

    ReportGridWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                     const QString& caption, QWidget* parent = nullptr);

    Grid* grid() const { return m_grid; }
    QPushButton* cmdShow() const { return m_show; }
    QPushButton* cmdClose() const { return m_close; }

    // Empties the grid and fills it from the filters on screen, with Show
    // disabled and the wait cursor until it is done (also after a failure).
    void Show();
    bool isFilling() const { return m_filling; }

    // Every cell white, then the row (when above 0) pale pink; row 0, the
    // header, only clears.
    static void Highlight_Row(Grid& grid, int row);

    // Any report grid of a window: a grid of its own first gets the report
    // look (prepareGrid: rows as tall as their text), then its columns
    // (setUpColumns), their widths at the scale and never narrower than the
    // caption and captionRoom pixels (the sort arrow's room), read-only white
    // cells, the grid asking for the width of its columns.
    static void prepareGrid(Grid& g);
    static void setUpColumns(Grid& g, const QVector<ReportColumn>& columns, double scale,
                             int captionRoom = kCaptionRoom);
    // How much the widths grow with the grid's font (1 to 1.5).
    static double fontScale(const Grid& g);

    // ---- export: what the grid shows, as a file or on paper. The buttons
    // sit under the grid, disabled while there is nothing to export. The
    // rows go out in the order the grid shows them, sorted or not. A file
    // that exists is replaced only when the operator says so; a failure is
    // shown, a success says nothing.
    QPushButton* cmdCsv() const { return m_csv; }
    QPushButton* cmdExcel() const { return m_excel; }
    QPushButton* cmdPdf() const { return m_pdf; }
    QPushButton* cmdPrint() const { return m_print; }
    void exportCsv();
    void exportExcel();
    void exportPdf();
    // The print preview, from which the operator prints.
    void printReport();

    // The year the report reads: 0 for the current year, else a past year's
    // opening year (chosen in the Year list under the grid; read only).
    int readYear() const { return m_readYear; }
    QComboBox* cboYear() const { return m_year; }

  protected:
    // Whether the window offers the shop's past years (the reports do).
    virtual bool offersPastYears() const { return true; }
    // Told after another year was chosen, with the grid emptied.
    virtual void yearChanged() {}
    // Whether the filters allow a fill; tells the operator when not. Runs
    // with the grid emptied, before the busy state.
    virtual bool canFill() { return true; }
    // Asks the logic for the report and shows it.
    virtual void fill() = 0;
    // The first filter takes the focus when the window opens.
    void placeFocus() override;

    // The grid's columns: captions (two lines joined by "\r\n"), widths (at
    // least as wide as the caption), alignment; the header 520 twips high.
    void setColumns(const QVector<ReportColumn>& columns);
    // Shows the table's rows in one go. With sortable on, a click on a
    // column's header sorts the rows by it; the total rows at the end stay.
    // Only the entries are numbered, not the totals and captions between
    // them; a row showing a picture is tall enough for it.
    void showTable(const ReportTable& table, bool sortable);
    void clearGrid();
    // Lays the window out: the filters above the grid (the height in pixels
    // it opens with), and optionally something under it. The keyboard goes through the
    // inputs in the order given, then Show, Close and the grid. Call once
    // every input exists.
    void buildLayout(QLayout* filters, const QList<QWidget*>& inputs, int gridHeightPixels,
                     QWidget* underGrid = nullptr);

    // What the export buttons write: by default the table showTable() last
    // showed, in the grid's order. A window with more grids, or one that
    // fills its grid otherwise, gives its own blocks.
    virtual QVector<ReportTable> exportBlocks() const;
    // Whether there is anything to export: by default, rows in the grid.
    virtual bool hasExportRows() const;
    // Enables the export buttons when there is something to export. Follows
    // the grid by itself; a window with grids of its own calls it too.
    void updateExportButtons();
    // The table last shown, its rows in the order the grid shows them now.
    ReportTable shownTable() const;

  private:
    enum class FileKind { Csv, Excel, Pdf };
    void addYearChoice(QHBoxLayout* row);
    void exportFile(FileKind kind);
    QString proposedFileName() const;

    Grid* m_grid;
    QPushButton* m_show;
    QPushButton* m_close;
    QWidget* m_firstInput = nullptr;
    QComboBox* m_year = nullptr;
    int m_readYear = 0;
    QString m_caption;
    QVector<ReportColumn> m_columns;
    bool m_filling = false;

    QPushButton* m_csv;
    QPushButton* m_excel;
    QPushButton* m_pdf;
    QPushButton* m_print;
    ReportTable m_shown;
};

}  // namespace kestrano
