/*
 * Turns a spreadsheet of catalogue rows into item saves in two passes. read matches the header
 * cells to the known columns and keeps every later line as a FileRow. check or write then runs
 * each kept row through decide, and reports one ImportRow per row. decide works out the type,
 * code, amounts and photo files, loads the stored item when the profile already has that type and
 * code, and lets the item service validate it. run holds the whole pass in one transaction, saves
 * only when writing, and copies photo files only after the commit. read must succeed first, since
 * run works from m_rows and m_present, which read resets.
 */
#include "masters/item_import.h"

#include "core/context.h"
#include "store/database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace kestrano {

namespace {

// Module name given to ErrorReport when a database error ends a check or a write.
const QString kModule = QStringLiteral("Item Import");

// A read whose failure was reported already ends the import.
struct ReadFailed {};

// A header cell as it is matched: any case, blanks left out.
QString headerKey(const QString& text) {
    QString key = text.toLower();
    // Example: "Photo 1", " photo1" and "PHOTO 1" all give "photo1", so a header matches however
    // its spaces and letter case are typed.
    key.remove(QRegularExpression(QStringLiteral("\\s")));
    return key;
}

// Returns the canonical spelling, so " jewellery " gives "Jewellery"; any other text gives empty,
// which decide refuses as an unknown type.
QString typeOf(const QString& text) {
    const QString word = text.trimmed();
    for (const QString& type : {QStringLiteral("Dress"), QStringLiteral("Jewellery")}) {
        if (word.compare(type, Qt::CaseInsensitive) == 0) return type;
    }
    return {};
}

// A whole number as a spreadsheet writes one: 1500, +1500, 1500.00; nothing
// for anything else.
std::optional<qint64> wholeNumber(const QString& text) {
    // At most 15 digits keeps the value inside qint64. A fraction is taken only when it is all
    // zeros, so "1500.00" gives 1500 while "1500.50" and "1,500" give nothing.
    static const QRegularExpression whole(QStringLiteral("^([+-]?[0-9]{1,15})(\\.0*)?$"));
    const QRegularExpressionMatch m = whole.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toLongLong();
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// Refused reads the same either way. written picks the past form ("added") over the pending form
// ("to add") that a preview shows.
QString outcomeText(ImportRow::Outcome outcome, bool written) {
    switch (outcome) {
        case ImportRow::Outcome::Added:
            return written ? QStringLiteral("added") : QStringLiteral("to add");
        case ImportRow::Outcome::Updated:
            return written ? QStringLiteral("updated") : QStringLiteral("to update");
        case ImportRow::Outcome::Refused:
            break;
    }
    return QStringLiteral("refused");
}

int ImportResult::count(ImportRow::Outcome outcome) const {
    int n = 0;
    for (const ImportRow& r : rows) n += r.outcome == outcome ? 1 : 0;
    return n;
}

// The order is Added, Updated, Refused, and outcomes with no rows are left out. Example: 3 added,
// 0 updated and 2 refused give "3 added, 2 refused". The tense follows written(), so it is past
// only for an Imported result.
QString ImportResult::counts() const {
    QStringList parts;
    for (const auto outcome :
         {ImportRow::Outcome::Added, ImportRow::Outcome::Updated, ImportRow::Outcome::Refused}) {
        if (const int n = count(outcome)) {
            parts << QString::number(n) + QLatin1Char(' ') + outcomeText(outcome, written());
        }
    }
    return parts.isEmpty() ? QStringLiteral("no rows") : parts.join(QStringLiteral(", "));
}

const QStringList& ItemImport::columnCaptions() {
    // Index c is the caption of Column c, so the list must keep the enum's order; header cells are
    // matched against these captions through headerKey.
    static const QStringList captions = {QStringLiteral("Type"),    QStringLiteral("Code"),
                                         QStringLiteral("Name"),    QStringLiteral("Rent"),
                                         QStringLiteral("Deposit"), QStringLiteral("Colour"),
                                         QStringLiteral("Size"),    QStringLiteral("Remarks"),
                                         QStringLiteral("Photo 1"), QStringLiteral("Photo 2")};
    return captions;
}

// One ItemService per type; decide picks one of them by each row's type.
ItemImport::ItemImport(Context& ctx)
    : m_ctx(ctx),
      m_dresses(ctx, QStringLiteral("Dress")),
      m_jewellery(ctx, QStringLiteral("Jewellery")) {}

QString ItemImport::read(const QString& file, const QString& photoFolder) {
    // Cleared first, so a second read never keeps rows or columns from the first, even when it
    // fails.
    m_rows.clear();
    m_present.fill(false);
    m_file = file;
    // Empty photoFolder falls back to the sheet's own folder, e.g. "/data/items.csv" looks for
    // photos in "/data".
    m_photoFolder = photoFolder.isEmpty() ? QFileInfo(file).absolutePath() : photoFolder;
    // The permission is checked after the reset, so a refused read leaves no rows for check or
    // write.
    if (!canImport(m_ctx)) return QStringLiteral("Only an administrator can import items.");

    SheetFile sheet = readSheetFile(file);
    if (!sheet.ok()) return sheet.error;
    const QString expected =
        QStringLiteral(
            "Its first line names the columns, in any order: %1; Type, Code and Name "
            "must be there.")
            .arg(columnCaptions().join(QStringLiteral(", ")));
    if (sheet.rows.isEmpty()) {
        return QStringLiteral("%1 holds nothing to import. %2").arg(file, expected);
    }

    // Where each header cell's column goes; -1 for an empty header cell.
    const SheetRow& header = sheet.rows.first();
    // columnAt[i] is the Column of header cell i; its size is the header's width, which the data
    // rows are measured against.
    QVector<int> columnAt;
    QStringList problems;
    for (const QString& cell : header.cells) {
        const QString key = headerKey(cell);
        int column = -1;
        // An empty key skips matching, so an empty header cell keeps -1 and raises no problem.
        for (int c = 0; c < Count && !key.isEmpty(); ++c) {
            if (key == headerKey(columnCaptions().at(c))) column = c;
        }
        if (key == QLatin1String("color")) column = Colour;  // as the item window spells it
        if (!key.isEmpty() && column < 0) {
            problems << QStringLiteral("an unknown column ") + quoted(cell.trimmed());
        } else if (column >= 0 && m_present[column]) {
            problems << QStringLiteral("the column %1 twice").arg(columnCaptions().at(column));
            column = -1;
        }
        if (column >= 0) m_present[column] = true;
        columnAt << column;
    }
    QStringList missing;
    // Type, Code and Name must be present; the other columns may be missing, and decide then
    // leaves those fields alone.
    for (const Column c : {Type, Code, Name}) {
        if (!m_present[c]) missing << columnCaptions().at(c);
    }
    if (!missing.isEmpty()) {
        // Example: with Code and Name missing this reads "no column Code, no column Name", put
        // ahead of the other problems.
        problems.prepend(QStringLiteral("no column ") +
                         missing.join(QStringLiteral(", no column ")));
    }
    if (!problems.isEmpty()) {
        return QStringLiteral("Line %1 of %2 is not a catalogue header: it has %3. %4")
            .arg(header.line)
            .arg(file, problems.join(QStringLiteral(", ")), expected);
    }
    // A header with no rows under it is an error of its own, apart from an empty file.
    if (sheet.rows.size() == 1) {
        return QStringLiteral("%1 holds no items under its header.").arg(file);
    }

    // Starts at 1 to skip the header; each FileRow keeps the sheet's line number for the messages.
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        const SheetRow& in = sheet.rows.at(r);
        FileRow row;
        row.line = in.line;
        for (qsizetype i = 0; i < in.cells.size(); ++i) {
            // Cells past the header's width map to -1; those under an empty header cell are
            // dropped without a flag.
            const int column = i < columnAt.size() ? columnAt.at(i) : -1;
            if (column >= 0) {
                // Stored untrimmed; decide trims where it compares or parses.
                row.cells[std::size_t(column)] = in.cells.at(i);
            } else if (i >= columnAt.size() && !in.cells.at(i).trimmed().isEmpty()) {
                row.extraCells = true;
            }
        }
        m_rows.append(row);
    }
    return {};
}

// What decide makes of one row: the ImportRow to report and, for a row not refused, the service,
// the entry to save, whether it is new and the photo paths.
struct ItemImport::Decision {
    ImportRow row;
    // Stays null when the row is refused before the type's service is chosen.
    ItemService* service = nullptr;
    ItemEntry entry;
    bool isNew = true;
    std::array<QString, 2> photos;  // the files to copy into slots 1 and 2
};

ItemImport::Decision ItemImport::decide(const FileRow& in, QHash<QString, int>& seen) {
    Decision d;
    d.row.line = in.line;
    d.row.code = in.cells[Code].trimmed();
    d.row.name = in.cells[Name].trimmed();
    const QString type = typeOf(in.cells[Type]);
    // The reported type is the canonical spelling when known, else the cell as typed, so the
    // refusal message shows what the file holds.
    d.row.type = type.isEmpty() ? in.cells[Type].trimmed() : type;
    // Marks the row refused and returns a copy of d as it stands, so refused rows keep the code
    // and name read so far.
    auto refuse = [&d](const QString& reason) {
        d.row.outcome = ImportRow::Outcome::Refused;
        d.row.reason = reason;
        return d;
    };

    if (in.extraCells) return refuse(QStringLiteral("The row has more cells than the header."));
    if (type.isEmpty()) {
        return refuse(
            QStringLiteral("Type should be Dress or Jewellery, not %1.").arg(quoted(d.row.type)));
    }
    // A code that is no number is no code, as an empty code box is none.
    const qint64 code = wholeNumber(d.row.code).value_or(0);
    // Only positive codes take part in the duplicate check. The key joins type and code, so Dress
    // 12 and Jewellery 12 do not clash, while "12" and "12.00" do.
    if (code > 0) {
        const QString key = type + QLatin1Char(' ') + QString::number(code);
        const auto first = seen.constFind(key);
        if (first != seen.constEnd()) {
            return refuse(QStringLiteral("%1 Code %2 is on line %3 already.")
                              .arg(type)
                              .arg(code)
                              .arg(*first));
        }
        // The code is taken before the amounts and item checks below, so a later row with the same
        // code is refused even if this row is refused afterwards.
        seen.insert(key, in.line);
    }
    std::array<qint64, 2> amounts{};
    for (const Column c : {Rent, Deposit}) {
        const QString text = in.cells[c].trimmed();
        // An empty amount counts as 0; any other text must be a whole number, e.g. "12.5" refuses
        // the row.
        const std::optional<qint64> amount = text.isEmpty() ? 0 : wholeNumber(text);
        if (!amount) {
            return refuse(QStringLiteral("%1 should be a whole amount, not %2.")
                              .arg(columnCaptions().at(c), quoted(text)));
        }
        amounts[c == Rent ? 0 : 1] = *amount;
    }

    d.service = type == QLatin1String("Jewellery") ? &m_jewellery : &m_dresses;
    // Looks for the item by profile, type and code; an invalid result is taken as no stored item,
    // and the row becomes an add.
    const QVariant id = m_ctx.yearDb().scalar(
        QStringLiteral(
            "SELECT ID FROM Master WHERE YourProfileID = ? AND Type = ? AND Code = ? LIMIT 1"),
        {m_ctx.CurrentProfileID, type, code});
    d.isNew = !id.isValid();
    if (d.isNew) {
        d.entry = d.service->newEntry();
    } else {
        std::optional<ItemEntry> stored = d.service->FillFields(id.toLongLong());
        // run catches this and returns its result with the default Failed status.
        if (!stored) throw ReadFailed{};
        d.entry = *stored;
    }
    // Code and Name are always set; the optional fields change only when their column is present,
    // so an update keeps the values of columns the file lacks.
    d.entry.code = code;
    d.entry.name = in.cells[Name];
    if (m_present[Rent]) d.entry.rentAmount = amounts[0];
    if (m_present[Deposit]) d.entry.depositAmount = amounts[1];
    if (m_present[Colour]) d.entry.color = in.cells[Colour];
    if (m_present[Size]) d.entry.size = in.cells[Size];
    if (m_present[Remarks]) d.entry.remarks = in.cells[Remarks];
    // A CheckResult that tests true is the item window's refusal, and its message becomes the
    // row's reason.
    if (const CheckResult refusal = d.service->ValidateEntry(d.entry)) {
        return refuse(refusal->message);
    }
    d.row.name = d.entry.name;

    for (int slot = 1; slot <= 2; ++slot) {
        const Column column = slot == 1 ? Photo1 : Photo2;
        const QString given = in.cells[column].trimmed();
        if (given.isEmpty()) continue;
        // Only the name: a path in the file never reaches outside the photo folder.
        const QString name = given.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        const QString caption = columnCaptions().at(column);
        if (QFileInfo(name).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0) {
            return refuse(
                QStringLiteral("%1 should be a .jpg file, not %2.").arg(caption, quoted(given)));
        }
        const QString path = QDir(m_photoFolder).filePath(name);
        // The file must exist now; it is not copied until after the commit in run.
        if (!QFileInfo(path).isFile()) {
            return refuse(
                QStringLiteral("%1: there is no file %2 in %3.").arg(caption, name, m_photoFolder));
        }
        d.photos[std::size_t(slot - 1)] = path;
        // Flagged with the row; the file follows once the rows are saved.
        PhotoSlot& photo = slot == 1 ? d.entry.photo1 : d.entry.photo2;
        // reset clears the slot before hasPicture is set.
        photo.reset();
        photo.hasPicture = true;
    }
    // A row that reaches here is Added or Updated; check reports it in the pending form.
    d.row.outcome = d.isNew ? ImportRow::Outcome::Added : ImportRow::Outcome::Updated;
    return d;
}

ImportResult ItemImport::check() {
    // Never saves, so skipRefused has no effect on a check.
    return run(false, false);
}

ImportResult ItemImport::write(bool skipRefused) {
    return run(true, skipRefused);
}

ImportResult ItemImport::run(bool writing, bool skipRefused) {
    ImportResult result;
    // A caller who may not import gets no rows and the default Failed status.
    if (!canImport(m_ctx)) return result;
    // Duplicate codes are tracked afresh on each run, across all rows of that run.
    QHash<QString, int> seen;
    // The saved items' IDs and their photo files, copied once all is kept.
    QVector<std::pair<int, std::array<QString, 2>>> photos;
    // ids[p] is the saved item's id for photos[p]; the two vectors grow together.
    QVector<qint64> ids;
    try {
        Database& db = m_ctx.yearDb();
        // Checking reads one state of the file; writing holds the write lock
        // from the first check to the last save.
        Transaction tx(db, writing ? Transaction::Kind::Write : Transaction::Kind::Read);
        // Set once any row so far was refused, by decide or by the save.
        bool refused = false;
        const int total = rowCount();
        for (int i = 0; i < total; ++i) {
            Decision d = decide(m_rows.at(i), seen);
            // After a refusal without skipRefused, later rows are still decided but not saved, so
            // the report covers every row while the transaction is left uncommitted.
            if (writing && d.row.outcome != ImportRow::Outcome::Refused &&
                (skipRefused || !refused)) {
                const SaveResult saved = d.service->SaveFields(d.entry, d.isNew);
                // A refusal from the save itself turns the row refused like any other.
                if (saved.isRefused()) {
                    d.row.outcome = ImportRow::Outcome::Refused;
                    d.row.reason = saved.refusal.message;
                } else if (!saved) {
                    return result;  // reported; the guard rolls back
                } else if (!d.photos[0].isEmpty() || !d.photos[1].isEmpty()) {
                    // The row's position in result.rows, taken before the append below, so the
                    // photo loop can add to its reason.
                    photos.append({int(result.rows.size()), d.photos});
                    ids.append(d.entry.id);
                }
            }
            refused = refused || d.row.outcome == ImportRow::Outcome::Refused;
            result.rows.append(d.row);
            // onProgress gets a one-based count; returning false ends the run as Stopped with
            // nothing committed.
            if (onProgress && !onProgress(i + 1, total)) {
                result.status = ImportResult::Status::Stopped;
                return result;
            }
        }
        // A check ends here with no commit, so the read transaction changes nothing.
        if (!writing) {
            result.status = ImportResult::Status::Checked;
            return result;
        }
        // Without skipRefused a single refused row keeps every earlier save out of the commit.
        if (refused && !skipRefused) {
            result.status = ImportResult::Status::Refused;
            return result;
        }
        // Only reached when writing and either no row was refused or skipRefused is set.
        tx.commit();
    } catch (const ReadFailed&) {
        return result;
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kModule, writing ? QStringLiteral("write") : QStringLiteral("check"), e,
                          e.statement());
        result.status = ImportResult::Status::Failed;
        return result;
    }
    result.status = ImportResult::Status::Imported;
    // Runs only after the commit, so a failed copy never undoes saved rows.
    for (qsizetype p = 0; p < photos.size(); ++p) {
        ImportRow& row = result.rows[photos.at(p).first];
        for (int slot = 1; slot <= 2; ++slot) {
            const QString& file = photos.at(p).second[std::size_t(slot - 1)];
            if (file.isEmpty()) continue;
            PhotoSlot photo;
            photo.choose(file);
            // A failure is reported and the row stays saved, as in the window.
            if (!Save_Image_Photo(m_ctx, ids.at(p), slot, photo)) {
                ++result.photosNotCopied;
                // Reasons are joined by a space, e.g. "Photo 1 was not copied. Photo 2 was not
                // copied."
                row.reason += (row.reason.isEmpty() ? QString() : QStringLiteral(" ")) +
                              QStringLiteral("%1 was not copied.")
                                  .arg(columnCaptions().at(slot == 1 ? Photo1 : Photo2));
            }
        }
    }
    return result;
}

}  // namespace kestrano
