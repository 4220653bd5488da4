/*
 * Builds the list panel of an entry window: a search row above a locked grid that starts with a
 * zero-width ID column, followed by the caller's columns. In the grid, row 0 holds the captions,
 * so grid row r shows rows[r-1] from setRows. A double-click on a data cell, or Enter on an active
 * data row, emits rowChosen with the grid row. idOfRow turns that row back into its stored ID, or
 * 0 for the caption row or a row out of range.
 */
#include "shell/search_list.h"

#include "shell/grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrano {

namespace {
constexpr int kIdColumn = 1;
}  // namespace

SearchList::SearchList(const QString& searchCaption, const QString& gridName,
                       const QList<Column>& columns, QWidget* parent)
    : QGroupBox(parent),
      m_search(new QLineEdit(this)),
      m_button(new QToolButton(this)),
      m_grid(new Grid(this)),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("fraList"));
    m_search->setObjectName(QStringLiteral("txtSearch_Name"));
    m_search->setMaxLength(48);
    m_search->setToolTip(QStringLiteral("Press 'Enter' key for Search"));
    m_button->setObjectName(QStringLiteral("cmdSearch"));
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Search"));

    m_grid->setObjectName(gridName);
    m_grid->setColumnCount(int(columns.size()) + 1);
    m_grid->setText(kIdColumn, 0, QStringLiteral("ID"));
    // With zero width the ID column is hidden, but idOfRow can still read its texts.
    m_grid->setColumnWidthTwips(kIdColumn, 0);
    int widthTwips = 0;
    for (int i = 0; i < columns.size(); ++i) {
        m_grid->setText(kIdColumn + 1 + i, 0, columns[i].header);
        m_grid->setColumnWidthTwips(kIdColumn + 1 + i, columns[i].widthTwips);
        widthTwips += columns[i].widthTwips;
    }
    m_grid->setLocked(CellRange::all(), true);
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The rows are one line each, and numbering them would only repeat a code.
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // Twips become pixels at 15 per pixel, so two columns of 1500 twips give 3000/15 + 60 = 260
    // pixels.
    m_grid->setMinimumWidth(widthTwips / 15 + 60);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(searchCaption, this));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_button);
    m_layout->addLayout(searchRow);
    m_layout->addWidget(m_grid, 1);

    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int col, int row) {
        // A double-click on a caption row or caption column chooses nothing.
        if (col > 0 && row > 0) emit rowChosen(row);
    });
    connect(m_grid, &Grid::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->activeRow() > 0) {
            emit rowChosen(m_grid->activeRow());
        }
    });
}

void SearchList::addAboveSearch(QLayout* row) {
    // The counter moves the insert position down, so each added row goes below the one before it
    // but stays above the search row.
    m_layout->insertLayout(m_aboveSearch++, row);
}

void SearchList::setRows(const QList<QPair<qint64, QStringList>>& rows) {
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setText(kIdColumn, r + 1, QString::number(rows[r].first));
        const QStringList& texts = rows[r].second;
        for (int c = 0; c < texts.size(); ++c) m_grid->setText(kIdColumn + 1 + c, r + 1, texts[c]);
    }
}

qint64 SearchList::idOfRow(int row) const {
    if (row <= 0 || row > m_grid->rowCount()) return 0;
    // A non-numeric text gives 0 from toLongLong, the same as a row out of range.
    return m_grid->text(kIdColumn, row).toLongLong();
}

}  // namespace kestrano
