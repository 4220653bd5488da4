#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QStringListModel;

namespace kestrano {

// What a grid cell is.
enum class CellKind : quint8 {
    StaticText,
    EditText,
    Number,
    Date,
    Combo,
    Button,
    CheckBox,
    Picture
};

// A cell kind with its settings. Build one with the factories:
//   grid.setCellType(CellRange::column(6), CellType::number(0, 99999));
struct CellType {
    CellKind kind = CellKind::StaticText;
    int maxLength = 0;         // EditText: most characters; 0 for no limit
    int minimum = -999999999;  // Number: whole numbers within [minimum, maximum]
    int maximum = 999999999;
    QChar dateSeparator = u'/';  // Date: "dd/MM/yyyy", or with '-' "dd-MM-yyyy"
    QString list;                // Combo: the items joined by tab characters
    QString caption;             // Button
    QString picturePath;         // Button: a picture file, shown beside or instead of the caption

    static CellType staticText() { return {}; }
    static CellType editText(int maxLength) {
        CellType t;
        t.kind = CellKind::EditText;
        t.maxLength = maxLength;
        return t;
    }
    static CellType number(int minimum, int maximum) {
        CellType t;
        t.kind = CellKind::Number;
        t.minimum = minimum;
        t.maximum = maximum;
        return t;
    }
    static CellType date(QChar separator = u'/') {
        CellType t;
        t.kind = CellKind::Date;
        t.dateSeparator = separator;
        return t;
    }
    static CellType combo(const QString& tabSeparatedList) {
        CellType t;
        t.kind = CellKind::Combo;
        t.list = tabSeparatedList;
        return t;
    }
    static CellType button(const QString& caption, const QString& picturePath = {}) {
        CellType t;
        t.kind = CellKind::Button;
        t.caption = caption;
        t.picturePath = picturePath;
        return t;
    }
    static CellType checkBox() {
        CellType t;
        t.kind = CellKind::CheckBox;
        return t;
    }
    static CellType picture() {
        CellType t;
        t.kind = CellKind::Picture;
        return t;
    }

    bool operator==(const CellType&) const = default;
};

// The cells that one call addresses, in grid coordinates (columns and rows from
// 1). A range that covers whole columns (column() and all()) also sets the
// columns' defaults, which rows added later take.
struct CellRange {
    int col1 = -1, row1 = -1, col2 = -1, row2 = -1;  // -1: every column / every row

    static CellRange cell(int col, int row) { return {col, row, col, row}; }
    static CellRange row(int row) { return {-1, row, -1, row}; }
    static CellRange column(int col) { return {col, -1, col, -1}; }
    static CellRange all() { return {}; }
    static CellRange block(int col1, int row1, int col2, int row2) {
        return {qMin(col1, col2), qMin(row1, row2), qMax(col1, col2), qMax(row1, row2)};
    }
    bool wholeColumns() const { return row1 < 0; }
};

// The storage behind a Grid. Cells hold their text (UTF-8, short texts need no
// allocation) and the number of an interned format (kind, settings, lock,
// alignment, colours): a report of 20,000 rows shares a handful of formats.
// The public helpers use grid coordinates (from 1); the model interface is
// Qt's (from 0).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role { KindRole = Qt::UserRole + 1, LockedRole, PictureRole, PicturePathRole };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Size
    int cols() const { return static_cast<int>(m_columns.size()); }
    int rows() const { return static_cast<int>(m_rows.size()); }
    void setCols(int count);
    void setRows(int count);
    void removeGridRows(int row, int count);

    // Cells
    QString text(int col, int row) const;  // row 0: the caption
    void setText(int col, int row, const QString& text);
    // Writes the text typed into an open editor without telling the view, so
    // the editor keeps its cursor.
    void setTypedText(int col, int row, const QString& text);
    CellType cellType(int col, int row) const;
    bool isLocked(int col, int row) const;
    Qt::Alignment alignment(int col, int row) const;  // horizontal part only
    QColor foreColor(int col, int row) const;         // invalid: the default
    QColor backColor(int col, int row) const;

    void setCellType(const CellRange& range, const CellType& type);
    void setLocked(const CellRange& range, bool locked);
    void setAlignment(const CellRange& range, Qt::Alignment alignment);
    void setForeColor(const CellRange& range, const QColor& color);
    void setBackColor(const CellRange& range, const QColor& color);

    void setPicture(int col, int row, const QString& path);
    void setPicture(int col, int row, const QPixmap& pixmap);
    QString picturePath(int col, int row) const;

    int itemData(int row) const;
    void setItemData(int row, int value);
    int rowHeightTwips(int row) const;  // -1: the grid's default
    void setRowHeightTwips(int row, int twips);
    // Whether the row header shows a number: the rows that are entries are
    // counted 1, 2, ... in the order shown; a total or a caption row has none.
    bool isRowNumbered(int row) const;
    void setRowNumbered(int row, bool numbered);

    int search(int col, int afterRow, const QString& text, Qt::CaseSensitivity cs) const;
    // Orders rows 1 .. rowCount - footerRows by the column's text: numbers as
    // numbers, dates as dates, other text ignoring case; stable.
    void sortRows(int col, Qt::SortOrder order, int footerRows);

    // The items of a combo list, shared by every editor opened on that list.
    QStringListModel* comboItems(const QString& tabSeparatedList) const;

    // Bytes held by cells and rows, for the benchmark.
    size_t storageBytes() const;

  private:
    struct Format {
        CellType type;
        Qt::Alignment align = {};  // horizontal; none: by kind
        bool locked = false;
        bool hasFore = false;
        bool hasBack = false;
        QRgb fore = 0;
        QRgb back = 0;
        bool operator==(const Format&) const = default;
    };
    friend size_t qHash(const Format& f, size_t seed) {
        const CellType& t = f.type;
        return qHashMulti(seed, int(t.kind), t.maxLength, t.minimum, t.maximum, t.dateSeparator,
                          t.list, t.caption, t.picturePath, f.align.toInt(), f.locked, f.hasFore,
                          f.hasBack, f.fore, f.back);
    }

    struct Cell {
        std::string text;  // a picture cell keeps its file path here
        quint32 format = 0;
    };
    struct Row {
        std::vector<Cell> cells;
        int itemData = 0;
        int heightTwips = -1;
        bool numbered = true;
        // Pictures given as pixmaps, by column index; rare, so kept aside.
        std::unique_ptr<std::vector<std::pair<int, QPixmap>>> pixmaps;
    };
    struct Column {
        quint32 format = 0;
        QString caption;
    };

    quint32 intern(const Format& f);
    const Format& formatOf(int col, int row) const;
    bool valid(int col, int row) const;
    bool inModel(const QModelIndex& index) const;
    template <typename Change>
    void changeFormats(const CellRange& range, Change change);
    static QString fromStd(const std::string& s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }
    void dropPixmap(Row& row, int colIndex);
    const QPixmap* pixmapOf(const Row& row, int colIndex) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    // The row header's numbers, worked out again after a change while some
    // row has none; with every row numbered a row's number is its place.
    int m_unnumbered = 0;
    mutable std::vector<int> m_numbers;
    mutable bool m_numbersStale = true;
    std::vector<Format> m_formats;
    QHash<Format, quint32> m_formatIds;
    mutable QHash<QString, QStringListModel*> m_comboModels;
};

}  // namespace kestrano
