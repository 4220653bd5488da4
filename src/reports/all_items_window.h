#pragma once

#include "reports/all_items.h"
#include "reports/report_grid_window.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace kestrano {

class ListCombo;
class NumberBox;

// Every item of the catalogue in code order, one row each, with its order
// count, whether it is out now, its next booking and its earnings; a star (or
// with "Show Item Image" the picture itself) where its photo is there to be
// seen. The code box and Jump find an item's row and mark it. It opens empty.
class AllItemsWindow : public ReportGridWindow {
    Q_OBJECT
  public:
    static inline const QColor kJumpColor{192, 255, 255};
    // With pictures the fill stops to ask after every so many rows.
    static constexpr int kRowsPerQuestion = 25;
    static inline const QString kContinueQuestion = QStringLiteral("Do you want to Continue?");
    // What the end of a fill says: the whole list, the operator's stop, or a
    // failure already reported.
    static inline const QString kCompleted = QStringLiteral("Completed.");
    static QString stoppedText(int written, int count) {
        return QStringLiteral("Stopped after %1 of %2 items.").arg(written).arg(count);
    }
    static inline const QString kNotCompleted =
        QStringLiteral("Not completed: the list stopped at an error.");
    static inline const QString kLastCodeCaption = QStringLiteral("(Last Dress Code)");
    static inline const QString kStarPicture = QStringLiteral(":/icons/star.svg");

    AllItemsWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    ListCombo* cboType() const { return m_type; }
    QCheckBox* chkShow_Dress_Image() const { return m_showImages; }
    QLabel* lblLast_Dress_Code() const { return m_lastCode; }
    NumberBox* txtDress_Code() const { return m_code; }
    QPushButton* cmdJump() const { return m_jump; }
    QProgressBar* PrBar() const { return m_progress; }
    Grid* sprDress() const { return grid(); }

    // The filter on screen.
    AllItemsFilter filter() const;
    // Every cell white, then the row of the code in the code box light cyan
    // and active; nothing marked when no row has it.
    void Jump();

  protected:
    void fill() override;
    // The rows written and their total row.
    QVector<ReportTable> exportBlocks() const override;

  private:
    ReportTable m_written;  // the rows shown and their total, for the export buttons
    void clearList();
    void Add_Row(int row, const ReportRow& item);
    void viewPhoto(int row);

    ListCombo* m_type;
    QCheckBox* m_showImages;
    QLabel* m_lastCode;
    NumberBox* m_code;
    QPushButton* m_jump;
    QProgressBar* m_progress;
};

}  // namespace kestrano
