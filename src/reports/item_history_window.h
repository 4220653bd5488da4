#pragma once

#include "reports/item_history.h"
#include "reports/report_grid_window.h"

#include <QLabel>
#include <QPixmap>

#include <functional>

namespace kestrano {

class NumberBox;

// A picture fitted whole into a framed box; a double-click asks for more.
class ItemPhotoLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ItemPhotoLabel(QWidget* parent = nullptr);

    // Reads the file at the box's size; an empty path empties the box.
    void showFile(const QString& path);
    const QPixmap& picture() const { return m_picture; }
    std::function<void()> doubleClicked;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QPixmap m_picture;
};

// Everything about one item chosen by its code: its first photo, how often it
// was ordered and what it earned, its hand-overs (returned ones blue) and the
// orders still waiting for it. It opens empty; Show (or Enter in the code
// box) fills it, and typing a code empties it again.
class ItemHistoryWindow : public ReportGridWindow {
    Q_OBJECT
  public:
    ItemHistoryWindow(Context& ctx, Dialogs& dialogs, QWidget* parent = nullptr);

    NumberBox* txtDress_Code() const { return m_code; }
    ItemPhotoLabel* imgPhoto() const { return m_photo; }
    QLabel* lblOrder_Count() const { return m_orderCount; }
    QLabel* lblEarnings() const { return m_earnings; }
    Grid* sprHisotry() const { return grid(); }
    Grid* sprBooking() const { return m_booking; }

    // The item shown (0 when none) and its photo's file (empty when none).
    qint64 itemId() const { return m_itemId; }
    const QString& photoPath() const { return m_photoPath; }

    // Opens the shown photo in the picture viewer; nothing without one.
    void enlargePhoto();

  protected:
    bool canFill() override;
    void fill() override;
    // The item's figures, its history in the grid's order, and its bookings.
    QVector<ReportTable> exportBlocks() const override;
    bool hasExportRows() const override { return m_itemId > 0; }

  private:
    void clearItem();
    void showBookings(const ReportTable& table);

    NumberBox* m_code;
    ItemPhotoLabel* m_photo;
    QLabel* m_orderCount;
    QLabel* m_earnings;
    Grid* m_booking;
    qint64 m_itemId = 0;
    ItemHistory m_shown;  // what the window shows, for the export buttons
    QString m_photoPath;
};

}  // namespace kestrano
