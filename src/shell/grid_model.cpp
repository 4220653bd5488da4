/*
 * Keeps the grid's cells as rows of small Cell records: each holds a std::string text and the id
 * of a Format (type, lock, alignment, colours) interned in m_formats, so equal formats are stored
 * once and cells share them. New rows copy each column's default format id, which is how column
 * and whole-grid settings reach rows added later. The public API counts columns and rows from 1
 * with row 0 the header, while the Qt model interface underneath is 0-based. A picture cell's text
 * slot holds its file path, and in-memory pixmaps live in an optional per-row vector. Row-header
 * numbers are rebuilt lazily whenever m_numbersStale is set.
 */
#include "shell/grid_model.h"

#include "shell/inputs.h"

#include <QBrush>
#include <QDate>
#include <QStringListModel>

#include <algorithm>
#include <limits>
#include <numeric>

namespace kestrano {

namespace {

// Marks a slot of changeFormats' cache whose mapped format id has not been computed yet.
constexpr quint32 kNoFormat = std::numeric_limits<quint32>::max();

// Kinds whose stored string is shown as display text; a button shows its caption instead, and
// check boxes and pictures show none.
bool isTextKind(CellKind k) {
    return k == CellKind::StaticText || k == CellKind::EditText || k == CellKind::Number ||
           k == CellKind::Date || k == CellKind::Combo;
}

// Kinds that may get ItemIsEditable; StaticText is a text kind but never opens an editor.
bool isEditableKind(CellKind k) {
    return k == CellKind::EditText || k == CellKind::Number || k == CellKind::Date ||
           k == CellKind::Combo;
}

// Used wherever a format's align is zero, meaning none was set: numbers to the right, painted
// kinds centred, everything else to the left.
Qt::Alignment defaultAlignment(CellKind k) {
    switch (k) {
        case CellKind::Number:
            return Qt::AlignRight;
        case CellKind::Button:
        case CellKind::CheckBox:
        case CellKind::Picture:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {
    intern(Format{});  // format 0: static text, unlocked, default colours
}

GridModel::~GridModel() = default;

// Returns the id of an equal format when there is one, else appends; ids are indices into
// m_formats, so equal formats always share one id.
quint32 GridModel::intern(const Format& f) {
    const auto it = m_formatIds.constFind(f);
    if (it != m_formatIds.constEnd()) return *it;
    const auto id = static_cast<quint32>(m_formats.size());
    m_formats.push_back(f);
    m_formatIds.insert(f, id);
    return id;
}

// Rejects indexes from another model and ones beyond the current size, such as a view's index left
// over after rows were removed.
bool GridModel::inModel(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() < rows() &&
           index.column() < cols();
}

// A 1-based bounds check; row 0, the header, fails here and is handled on its own by text() and
// setText().
bool GridModel::valid(int col, int row) const {
    return col >= 1 && col <= cols() && row >= 1 && row <= rows();
}

// Out-of-range cells read as format 0, so every getter on them returns the default type, lock and
// colours.
const GridModel::Format& GridModel::formatOf(int col, int row) const {
    if (!valid(col, row)) return m_formats[0];
    return m_formats[m_rows[row - 1].cells[col - 1].format];
}

// ------------------------------------------------------------ model interface

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!inModel(index)) return {};
    const Row& row = m_rows[index.row()];
    const Cell& cell = row.cells[index.column()];
    const Format& f = m_formats[cell.format];
    const CellKind kind = f.type.kind;
    switch (role) {
        case Qt::DisplayRole:
            if (isTextKind(kind)) return fromStd(cell.text);
            if (kind == CellKind::Button) return f.type.caption;
            return {};
        case Qt::EditRole:
            return text(index.column() + 1, index.row() + 1);
        case Qt::TextAlignmentRole:
            // Vertical centring is always added; a Number cell with no alignment set yields
            // AlignRight | AlignVCenter.
            return int((f.align ? f.align : defaultAlignment(kind)) | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (f.hasFore) return QBrush(QColor::fromRgb(f.fore));
            return {};
        case Qt::BackgroundRole:
            if (f.hasBack) return QBrush(QColor::fromRgb(f.back));
            return {};
        case Qt::CheckStateRole:
            // Only a stored "1" reads as checked; any other text reads as unchecked.
            if (kind == CellKind::CheckBox)
                return int(cell.text == "1" ? Qt::Checked : Qt::Unchecked);
            return {};
        case KindRole:
            return int(kind);
        case LockedRole:
            return f.locked;
        case PictureRole:
            // Only pixmaps given by setPicture(QPixmap) are here; pictures given by path are read
            // by the delegate from PicturePathRole.
            if (const QPixmap* pm = pixmapOf(row, index.column())) return *pm;
            return {};
        case PicturePathRole:
            if (kind == CellKind::Picture) return fromStd(cell.text);
            return {};
        default:
            return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!inModel(index)) return false;
    // A check box toggled through CheckStateRole is stored as "1" or "0", the same form text()
    // returns.
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    QString t = value.toString();
    if (role == Qt::CheckStateRole)
        t = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    // setText() ignores picture cells, so this setData still reports true for them without
    // changing anything.
    setText(index.column() + 1, index.row() + 1, t);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!inModel(index)) return Qt::NoItemFlags;
    const Format& f = m_formats[m_rows[index.row()].cells[index.column()].format];
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Locked cells and non-editable kinds stay enabled and selectable, so clicks still reach the
    // view, but no editor opens.
    if (!f.locked && isEditableKind(f.type.kind)) fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= cols()) return {};
        if (role == Qt::DisplayRole) {
            QString caption = m_columns[section].caption;
            // The caption is a local copy: the view draws a second line at "\n" while text(col, 0)
            // still returns the "\r\n" form.
            return caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    if (section < 0 || section >= rows()) return {};
    if (role != Qt::DisplayRole || !m_rows[section].numbered) return {};
    // With every row numbered, a row's number is simply its position and no cache is needed.
    if (m_unnumbered == 0) return section + 1;
    // Otherwise numbers are counted once after any change; with four rows and row 3 unnumbered the
    // header shows 1, 2, blank, 3.
    if (m_numbersStale) {
        m_numbers.resize(m_rows.size());
        int number = 0;
        for (size_t r = 0; r < m_rows.size(); ++r) m_numbers[r] = m_rows[r].numbered ? ++number : 0;
        m_numbersStale = false;
    }
    return m_numbers[section];
}

// ------------------------------------------------------------------ size

void GridModel::setCols(int count) {
    // A negative count is taken as zero.
    count = qMax(0, count);
    const int old = cols();
    if (count == old) return;
    if (count > old) {
        beginInsertColumns({}, old, count - 1);
        m_columns.resize(count);
        for (Row& r : m_rows) r.cells.resize(count);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, count, old - 1);
        m_columns.resize(count);
        for (Row& r : m_rows) {
            r.cells.resize(count);
            // Gives back the memory of the removed cells.
            r.cells.shrink_to_fit();
            // Pixmaps of removed columns go too, so pixmapOf() never finds one beyond cols().
            if (r.pixmaps)
                std::erase_if(*r.pixmaps, [count](const auto& p) { return p.first >= count; });
        }
        endRemoveColumns();
    }
}

void GridModel::setRows(int count) {
    count = qMax(0, count);
    const int old = rows();
    if (count == old) return;
    if (count > old) {
        beginInsertRows({}, old, count - 1);
        m_rows.resize(count);
        m_numbersStale = true;
        for (int r = old; r < count; ++r) {
            auto& cells = m_rows[r].cells;
            cells.resize(m_columns.size());
            // Each new cell takes its column's default format id; this is what makes column-wide
            // settings apply to rows added later.
            for (size_t c = 0; c < cells.size(); ++c) cells[c].format = m_columns[c].format;
        }
        endInsertRows();
    } else {
        beginRemoveRows({}, count, old - 1);
        // m_unnumbered counts rows whose numbered flag is false; leaving rows are subtracted so
        // the fast path in headerData() stays exact.
        for (int r = count; r < old; ++r) m_unnumbered -= m_rows[r].numbered ? 0 : 1;
        m_numbersStale = true;
        m_rows.erase(m_rows.begin() + count, m_rows.end());
        // Storage is released only when every row is gone.
        if (count == 0) m_rows.shrink_to_fit();
        endRemoveRows();
    }
}

void GridModel::removeGridRows(int row, int count) {
    // row is 1-based; a start outside the grid or a count below 1 does nothing.
    if (row < 1 || row > rows() || count < 1) return;
    // Clipped to the rows that remain: with 10 rows, row 8 and count 5 removes rows 8 to 10, model
    // rows 7 to 9.
    count = qMin(count, rows() - row + 1);
    beginRemoveRows({}, row - 1, row + count - 2);
    for (int r = row - 1; r < row - 1 + count; ++r) m_unnumbered -= m_rows[r].numbered ? 0 : 1;
    m_numbersStale = true;
    m_rows.erase(m_rows.begin() + (row - 1), m_rows.begin() + (row - 1 + count));
    endRemoveRows();
}

// ------------------------------------------------------------------ cells

QString GridModel::text(int col, int row) const {
    if (row == 0) return col >= 1 && col <= cols() ? m_columns[col - 1].caption : QString();
    if (!valid(col, row)) return {};
    const Cell& cell = m_rows[row - 1].cells[col - 1];
    switch (m_formats[cell.format].type.kind) {
        case CellKind::CheckBox:
            // Normalised, so a check box never reads anything but "1" or "0".
            return cell.text == "1" ? QStringLiteral("1") : QStringLiteral("0");
        case CellKind::Picture:
            // The stored path is not text; picturePath() returns it.
            return {};
        default:
            return fromStd(cell.text);
    }
}

void GridModel::setText(int col, int row, const QString& text) {
    if (row == 0) {
        if (col < 1 || col > cols()) return;
        m_columns[col - 1].caption = text;
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    if (!valid(col, row)) return;
    Cell& cell = m_rows[row - 1].cells[col - 1];
    if (m_formats[cell.format].type.kind == CellKind::Picture) return;  // see setPicture()
    // Told to the view even when equal: an edit that typed the same text
    // again still needs the view to redraw the cell it wrote silently.
    cell.text = text.toStdString();
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

// Writes without emitting dataChanged, so no view redraws from this call; the setText() comment
// explains why the later write of the same text still signals.
void GridModel::setTypedText(int col, int row, const QString& text) {
    if (!valid(col, row)) return;
    m_rows[row - 1].cells[col - 1].text = text.toStdString();
}

CellType GridModel::cellType(int col, int row) const {
    return formatOf(col, row).type;
}
bool GridModel::isLocked(int col, int row) const {
    return formatOf(col, row).locked;
}

Qt::Alignment GridModel::alignment(int col, int row) const {
    const Format& f = formatOf(col, row);
    return f.align ? f.align : defaultAlignment(f.type.kind);
}

QColor GridModel::foreColor(int col, int row) const {
    const Format& f = formatOf(col, row);
    return f.hasFore ? QColor::fromRgb(f.fore) : QColor();
}

QColor GridModel::backColor(int col, int row) const {
    const Format& f = formatOf(col, row);
    return f.hasBack ? QColor::fromRgb(f.back) : QColor();
}

// Applies change(format) to every cell of the range, and to the column
// defaults when the range covers whole columns. Cells that share a format
// share the result, so a whole-grid change costs one lookup per cell.
template <typename Change>
void GridModel::changeFormats(const CellRange& range, Change change) {
    // A negative bound means open-ended: col1 = col2 = -1 on five columns gives 1 to 5; the result
    // is clipped to the grid.
    const int c1 = qMax(1, range.col1 < 0 ? 1 : range.col1);
    const int c2 = qMin(cols(), range.col2 < 0 ? cols() : range.col2);
    if (c1 > c2) return;
    // Maps old format id to new id for this call, so change() and intern() run once per distinct
    // format rather than once per cell; ids interned during the call lie past the cache and are
    // mapped uncached.
    std::vector<quint32> cache(m_formats.size(), kNoFormat);
    auto mapped = [&](quint32 id) {
        if (id < cache.size() && cache[id] != kNoFormat) return cache[id];
        Format f = m_formats[id];
        change(f);
        const quint32 result = intern(f);
        if (id < cache.size()) cache[id] = result;
        return result;
    };
    if (range.wholeColumns())
        for (int c = c1; c <= c2; ++c) m_columns[c - 1].format = mapped(m_columns[c - 1].format);
    const int r1 = qMax(1, range.row1 < 0 ? 1 : range.row1);
    const int r2 = qMin(rows(), range.row2 < 0 ? rows() : range.row2);
    // With no rows in range the call returns without emitting dataChanged.
    if (r1 > r2) return;
    for (int r = r1; r <= r2; ++r) {
        Row& row = m_rows[r - 1];
        for (int c = c1; c <= c2; ++c) {
            Cell& cell = row.cells[c - 1];
            const quint32 before = cell.format;
            cell.format = mapped(before);
            // A cell that becomes or stops being a picture cell starts empty:
            // its text slot holds either a path or a text.
            const bool wasPicture = m_formats[before].type.kind == CellKind::Picture;
            const bool isPicture = m_formats[cell.format].type.kind == CellKind::Picture;
            if (wasPicture != isPicture) {
                cell.text.clear();
                dropPixmap(row, c - 1);
            }
        }
    }
    // One signal covers the whole block instead of one per cell.
    emit dataChanged(index(r1 - 1, c1 - 1), index(r2 - 1, c2 - 1));
}

void GridModel::setCellType(const CellRange& range, const CellType& type) {
    changeFormats(range, [&type](Format& f) { f.type = type; });
}

void GridModel::setLocked(const CellRange& range, bool locked) {
    changeFormats(range, [locked](Format& f) { f.locked = locked; });
}

void GridModel::setAlignment(const CellRange& range, Qt::Alignment alignment) {
    // Only the horizontal bits are kept; data() always adds vertical centring.
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    changeFormats(range, [h](Format& f) { f.align = h; });
}

void GridModel::setForeColor(const CellRange& range, const QColor& color) {
    changeFormats(range, [&color](Format& f) {
        // An invalid colour clears the override, bringing back the default colour.
        f.hasFore = color.isValid();
        f.fore = color.isValid() ? color.rgb() : 0;
    });
}

void GridModel::setBackColor(const CellRange& range, const QColor& color) {
    changeFormats(range, [&color](Format& f) {
        f.hasBack = color.isValid();
        f.back = color.isValid() ? color.rgb() : 0;
    });
}

// The per-row vector is freed once empty, so rows without pixmaps carry only a null pointer.
void GridModel::dropPixmap(Row& row, int colIndex) {
    if (!row.pixmaps) return;
    std::erase_if(*row.pixmaps, [colIndex](const auto& p) { return p.first == colIndex; });
    if (row.pixmaps->empty()) row.pixmaps.reset();
}

const QPixmap* GridModel::pixmapOf(const Row& row, int colIndex) const {
    if (!row.pixmaps) return nullptr;
    for (const auto& [c, pm] : *row.pixmaps)
        if (c == colIndex) return &pm;
    return nullptr;
}

void GridModel::setPicture(int col, int row, const QString& path) {
    if (!valid(col, row)) return;
    // Turning the cell into a picture cell first goes through changeFormats(), which empties the
    // text slot before the path is written into it.
    if (cellType(col, row).kind != CellKind::Picture)
        setCellType(CellRange::cell(col, row), CellType::picture());
    Row& r = m_rows[row - 1];
    dropPixmap(r, col - 1);
    r.cells[col - 1].text = path.toStdString();
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

void GridModel::setPicture(int col, int row, const QPixmap& pixmap) {
    if (!valid(col, row)) return;
    if (cellType(col, row).kind != CellKind::Picture)
        setCellType(CellRange::cell(col, row), CellType::picture());
    Row& r = m_rows[row - 1];
    dropPixmap(r, col - 1);
    r.cells[col - 1].text.clear();
    // A null pixmap leaves an empty picture cell.
    if (!pixmap.isNull()) {
        if (!r.pixmaps) r.pixmaps = std::make_unique<std::vector<std::pair<int, QPixmap>>>();
        r.pixmaps->emplace_back(col - 1, pixmap);
    }
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

QString GridModel::picturePath(int col, int row) const {
    if (!valid(col, row) || formatOf(col, row).type.kind != CellKind::Picture) return {};
    return fromStd(m_rows[row - 1].cells[col - 1].text);
}

int GridModel::itemData(int row) const {
    return row >= 1 && row <= rows() ? m_rows[row - 1].itemData : 0;
}

void GridModel::setItemData(int row, int value) {
    if (row >= 1 && row <= rows()) m_rows[row - 1].itemData = value;
}

int GridModel::rowHeightTwips(int row) const {
    // -1 for a row outside the grid.
    return row >= 1 && row <= rows() ? m_rows[row - 1].heightTwips : -1;
}

void GridModel::setRowHeightTwips(int row, int twips) {
    if (row >= 1 && row <= rows()) m_rows[row - 1].heightTwips = twips;
}

bool GridModel::isRowNumbered(int row) const {
    return row >= 1 && row <= rows() && m_rows[row - 1].numbered;
}

void GridModel::setRowNumbered(int row, bool numbered) {
    // An unchanged flag returns early so m_unnumbered is never counted twice.
    if (row < 1 || row > rows() || m_rows[row - 1].numbered == numbered) return;
    m_rows[row - 1].numbered = numbered;
    m_unnumbered += numbered ? -1 : 1;
    m_numbersStale = true;
    // The rows after it are counted again.
    emit headerDataChanged(Qt::Vertical, row - 1, rows() - 1);
}

// ------------------------------------------------------- search and sort

int GridModel::search(int col, int afterRow, const QString& text, Qt::CaseSensitivity cs) const {
    if (col < 1 || col > cols()) return -1;
    const std::string needle = text.toStdString();
    // afterRow 0 or below starts at row 1.
    for (int r = qMax(1, afterRow + 1); r <= rows(); ++r) {
        const Cell& cell = m_rows[r - 1].cells[col - 1];
        const CellKind kind = m_formats[cell.format].type.kind;
        // The fast path compares the stored bytes directly; check boxes and pictures go through
        // text() because what they store differs from what they read.
        if (cs == Qt::CaseSensitive && kind != CellKind::CheckBox && kind != CellKind::Picture) {
            if (cell.text == needle) return r;
        } else if (this->text(col, r).compare(text, cs) == 0) {
            return r;
        }
    }
    return -1;
}

namespace {

// Classifies a cell's text once so the sort compares values rather than strings.
struct SortKey {
    int rank = 0;  // empty, number, date, text: a strict order between kinds
    qint64 number = 0;
    QDate date;
    QString text;

    // Trimmed, then tried as a whole number, then as a date with '/' or '-' separators, else taken
    // as text: "007" sorts as 7, and an empty cell gets rank 0 and sorts first when ascending.
    static SortKey of(const QString& raw) {
        SortKey k;
        const QString t = raw.trimmed();
        if (t.isEmpty()) return k;
        bool ok = false;
        k.number = t.toLongLong(&ok);
        if (ok) {
            k.rank = 1;
            return k;
        }
        k.date = DatePicker::parse(t, u'/');
        if (!k.date.isValid()) k.date = DatePicker::parse(t, u'-');
        if (k.date.isValid()) {
            k.rank = 2;
            return k;
        }
        k.rank = 3;
        k.text = t;
        return k;
    }

    // Kinds never interleave: every number sorts before every date, and every date before any
    // text.
    bool operator<(const SortKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        switch (rank) {
            case 1:
                return number < o.number;
            case 2:
                return date < o.date;
            case 3:
                // Text compares without case; equal keys keep their order because the sort is
                // stable.
                return text.compare(o.text, Qt::CaseInsensitive) < 0;
            default:
                return false;
        }
    }
};

}  // namespace

void GridModel::sortRows(int col, Qt::SortOrder order, int footerRows) {
    // The footer rows are left out; fewer than two rows leaves nothing to sort.
    const int n = rows() - qMax(0, footerRows);
    if (col < 1 || col > cols() || n < 2) return;
    std::vector<SortKey> keys;
    keys.reserve(n);
    for (int r = 1; r <= n; ++r) keys.push_back(SortKey::of(text(col, r)));
    std::vector<int> perm(n);  // perm[new] = old
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        // Descending swaps the arguments rather than negating the result, so equal keys keep their
        // original order either way.
        return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    std::vector<int> newRowOf(n);
    // The inverse permutation: perm {2, 0, 1} gives newRowOf {1, 2, 0}.
    for (int i = 0; i < n; ++i) newRowOf[perm[i]] = i;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_numbersStale = true;
    std::vector<Row> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) sorted.push_back(std::move(m_rows[perm[i]]));
    // Moved back into the first n slots; the footer rows are not touched.
    std::move(sorted.begin(), sorted.end(), m_rows.begin());
    // Persistent indexes, such as a view's current cell, follow their rows to the new positions;
    // indexes in footer rows stay as they are.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(i.row() < n ? index(newRowOf[i.row()], i.column()) : i);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// One list model per distinct tab-separated string, owned by this model and shared by every combo
// editor showing that list; an empty string gives an empty list.
QStringListModel* GridModel::comboItems(const QString& tabSeparatedList) const {
    auto it = m_comboModels.constFind(tabSeparatedList);
    if (it != m_comboModels.constEnd()) return *it;
    auto* model = new QStringListModel(
        tabSeparatedList.isEmpty() ? QStringList() : tabSeparatedList.split(u'\t'),
        const_cast<GridModel*>(this));
    m_comboModels.insert(tabSeparatedList, model);
    return model;
}

// An estimate of the cell storage: row and cell vectors by capacity, plus string capacity above a
// threshold; formats, captions and pixmaps are not counted.
size_t GridModel::storageBytes() const {
    size_t bytes = m_rows.capacity() * sizeof(Row);
    for (const Row& r : m_rows) {
        bytes += r.cells.capacity() * sizeof(Cell);
        for (const Cell& c : r.cells)
            if (c.text.capacity() > 15) bytes += c.text.capacity() + 1;
    }
    return bytes;
}

}  // namespace kestrano
