#pragma once

#include <QString>

namespace kestrano {

struct Context;
class Dialogs;
class Grid;
class RecordSet;

// The photo cell of a grid row that shows an item: its first photo stretched to
// the cell when the item has one, else an empty cell. The row's item data keeps
// the photo marker (1 or 0). A flagged photo whose file is missing is reported.
void setRowPhotoCell(Context& ctx, Dialogs& dialogs, Grid& grid, int col, int row,
                     const RecordSet& items, qint64 itemId, const QString& windowLabel);

// Opens the photo of the item of a grid row, when the row has one.
void ViewRowPhoto(Context& ctx, Grid& grid, int row, qint64 itemId);

}  // namespace kestrano
