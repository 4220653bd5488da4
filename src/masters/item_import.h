#pragma once

#include "core/sheet_file.h"
#include "masters/item_service.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

namespace kestrano {

struct Context;

// One row of a catalogue file and what the import makes of it.
struct ImportRow {
    enum class Outcome { Added, Updated, Refused };
    int line = 0;
    QString type;  // Dress or Jewellery; an unknown type as the file spells it
    QString code;  // as the file has it
    QString name;
    Outcome outcome = Outcome::Refused;
    // Why the row was refused, with the item window's message where it has
    // one; for a row written, a photo that could not be copied.
    QString reason;
};

// "added", "updated", "refused"; "to add" and "to update" for rows not
// written (yet).
QString outcomeText(ImportRow::Outcome outcome, bool written = true);

struct ImportResult {
    enum class Status {
        Checked,   // nothing was to be written: what an import would do now
        Imported,  // written; refused rows, if any, were left out
        Refused,   // rows were refused, so nothing was written
        Stopped,   // the operator stopped it; nothing was written
        Failed     // a data file failure, reported; nothing was written
    };
    Status status = Status::Failed;
    QVector<ImportRow> rows;
    int photosNotCopied = 0;

    bool written() const { return status == Status::Imported; }
    int count(ImportRow::Outcome outcome) const;
    // "3 added, 1 updated, 2 refused" (or "3 to add, ..."): the outcomes rows have.
    QString counts() const;
};

// Adds and updates the catalogue from a CSV or XLSX file, one item a row,
// through the item window's checks and saves. A row whose type and code are
// an item's updates it: the columns the file has replace its values, and a
// photo given replaces its photo; the rest, Status and Active among them,
// stay. Only administrators import.
class ItemImport {
  public:
    // The columns of a catalogue file, in the order they are listed.
    enum Column { Type, Code, Name, Rent, Deposit, Colour, Size, Remarks, Photo1, Photo2, Count };
    static const QStringList& columnCaptions();

    explicit ItemImport(Context& ctx);

    static bool canImport(const Context& ctx) { return ItemService::canEdit(ctx); }

    // Reads the file. Photo cells name .jpg files in the photo folder (the
    // file's own folder when none is given); only their file name counts.
    // Empty when the rows can be checked, else the one message why not.
    QString read(const QString& file, const QString& photoFolder = {});
    int rowCount() const { return int(m_rows.size()); }

    // What an import would do with each row on what the data file holds
    // now. Writes nothing.
    ImportResult check();
    // Checks each row again under the write lock and writes the rows: all of
    // them or, when one is refused, none; with skipRefused the refused rows
    // are left out and the others written. The photos are copied once the
    // rows are saved, as the item window copies them.
    ImportResult write(bool skipRefused);

    // Told after each row; false stops before anything is kept.
    std::function<bool(int done, int total)> onProgress;

  private:
    struct FileRow {
        int line = 0;
        std::array<QString, Count> cells;
        bool extraCells = false;  // text past the header's columns
    };
    struct Decision;

    Decision decide(const FileRow& row, QHash<QString, int>& seen);
    ImportResult run(bool writing, bool skipRefused);

    Context& m_ctx;
    ItemService m_dresses;
    ItemService m_jewellery;
    QString m_file;
    QString m_photoFolder;
    std::array<bool, Count> m_present{};
    QVector<FileRow> m_rows;
};

}  // namespace kestrano
