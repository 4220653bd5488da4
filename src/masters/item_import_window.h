#pragma once

#include "masters/item_import.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kestrano {

template <class Row>
class RowTable;

// Every row of a catalogue file with what the import does or did with it.
// As a preview it offers Import (and, when rows are refused, to leave them
// out); as a result it only closes.
class ItemImportDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Preview, Result };
    ItemImportDialog(const QString& file, const ImportResult& result, Mode mode,
                     QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }
    QCheckBox* leaveOutRefused() const { return m_leaveOut; }  // null when none is refused
    QPushButton* importButton() const { return m_import; }     // null for a result

    bool leavesRefusedOut() const;

  private:
    void updateImportButton();

    ImportResult m_result;
    RowTable<ImportRow>* m_rows;
    QTableView* m_table;
    QLabel* m_summary;
    QCheckBox* m_leaveOut = nullptr;
    QPushButton* m_import = nullptr;
};

}  // namespace kestrano
