/*
 * Fills and opens the photo cell of a grid row. setRowPhotoCell keeps the row's photo marker as
 * the row's item data, and ViewRowPhoto reads that marker back through rowPhotoFile, so only a row
 * filled with marker 1 opens a picture.
 */
#include "masters/photo_cells.h"

#include "core/dialogs.h"
#include "masters/photo_store.h"
#include "shell/grid.h"
#include "shell/picture_viewer.h"
#include "store/helpers.h"

#include <QApplication>

namespace kestrano {

void setRowPhotoCell(Context& ctx, Dialogs& dialogs, Grid& grid, int col, int row,
                     const RecordSet& items, qint64 itemId, const QString& windowLabel) {
    const QString marker = Get_Pictures_Name_Format(ctx, items, itemId, windowLabel);
    // The marker is "1" only when the item's row is flagged; an empty marker gives an empty static
    // cell.
    if (marker == QStringLiteral("1")) {
        const QString file = itemPhotoPath(ctx, itemId, 1);
        if (Is_File_Exists(file)) {
            grid.setPicture(col, row, file);
        } else {
            grid.setCellType(CellRange::cell(col, row), CellType::picture());
            dialogs.fail(QStringLiteral("Image Not Found."));
        }
    } else {
        grid.setCellType(CellRange::cell(col, row), CellType::staticText());
        grid.setText(col, row, QString());
    }
    // An empty marker converts to 0, so the item data is 1 or 0.
    grid.setRowItemData(row, marker.toInt());
}

void ViewRowPhoto(Context& ctx, Grid& grid, int row, qint64 itemId) {
    const QString file = rowPhotoFile(ctx, itemId, grid.rowItemData(row));
    if (file.isEmpty()) return;
    // The wait cursor covers the loading of the picture, and it is restored once open returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PictureViewer::open(file, grid.window());
    QApplication::restoreOverrideCursor();
}

}  // namespace kestrano
