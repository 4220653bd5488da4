/*
 * ItemService reads, checks, writes and deletes the Master rows of one item type, which the
 * constructor derives from the form name. Fill_List and FillFields only read the year database.
 * ValidateEntry trims the entry in place and returns its first failed check. SaveFields and
 * deleteItem open a transaction and repeat their checks inside it; a refusal is thrown as
 * SaveRefused and becomes a refused SaveResult, while a DbError is reported under the form name
 * and becomes a failed one. Photos are stored only after the row is committed. RemarksKeys
 * remembers the last typed character so that it can spot two Enters in a row.
 */
#include "masters/item_service.h"

#include "core/context.h"
#include "store/database.h"
#include "store/helpers.h"
#include "store/new_ids.h"

#include <QDir>

#include <cmath>

namespace kestrano {

namespace {

// Table name passed to Get_RecordsCount, takeNewId and retireId; the SQL texts spell Master
// themselves, so both must change together.
const QString kTable = QStringLiteral("Master");
constexpr int kNoCurrentRecord = 3021;

// Binds a whole number as an integer and anything else as a double: 12.0 becomes qint64 12, while
// 12.5 stays 12.5 and matches no integer code.
QVariant codeValue(double number) {
    double whole = 0;
    if (std::modf(number, &whole) == 0.0) return qint64(whole);
    return number;
}

// Either line-break character counts as Enter, whichever one the key press delivers.
bool isEnter(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

}  // namespace

// The comparison ignores case, so "jewellery" and "JEWELLERY" both give "Jewellery"; any other
// name, including an empty one, gives "Dress". m_formName keeps its case as given, for captions
// and messages.
ItemService::ItemService(Context& ctx, QString formName)
    : m_ctx(ctx),
      m_formName(std::move(formName)),
      m_itemType(m_formName.toUpper() == QStringLiteral("JEWELLERY") ? QStringLiteral("Jewellery")
                                                                     : QStringLiteral("Dress")) {}

bool ItemService::isJewellery() const {
    return m_itemType == QStringLiteral("Jewellery");
}

bool ItemService::canEdit(const Context& ctx) {
    return ctx.CurrentUserIsAdmin;
}

// The Type filter always applies. With an empty or blank search text, every item of the type is
// listed.
QVector<ItemListRow> ItemService::Fill_List(const QString& searchText) const {
    QString sql = QStringLiteral("SELECT ID, Code, Name FROM Master WHERE Type = ?");
    QVariantList values{m_itemType};
    const QString text = searchText.trimmed();
    if (!text.isEmpty()) {
        // The code when the text starts with one; the name by the start of
        // any of its words, matched as typed: no character is a wildcard.
        values << codeValue(leadingNumber(text));
        // The code value is appended before likeWordStart adds its own values, so the bound values
        // follow the placeholders in order: Type, then Code, then the name pattern.
        sql += QStringLiteral(" AND (Code = ? OR ") +
               likeWordStart(QStringLiteral("Name"), text, values) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY Code, Name");
    QVector<ItemListRow> rows;
    try {
        m_ctx.yearDb().forEachRow(sql, values, [&](const QVector<QVariant>& row) {
            // Columns are read by position, in the SELECT's order: ID, Code, Name.
            rows.append(
                ItemListRow{row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toString()});
            return true;
        });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("Fill_List"), e, sql);
        // Rows gathered before the error are dropped, so after the report the caller gets an empty
        // list rather than part of one.
        rows.clear();
    }
    return rows;
}

std::optional<ItemEntry> ItemService::FillFields(qint64 id) const {
    const QString sql = QStringLiteral("SELECT * FROM Master WHERE ID = ? AND Type = ?");
    try {
        const RecordSet rs = m_ctx.yearDb().query(sql, {id, m_itemType});
        // The Type condition means the ID of an item of the other type is also treated as not
        // found, and no report is made.
        if (rs.isEmpty()) return std::nullopt;
        auto text = [&](const char* name) {
            return FieldValueOrDefault(rs.field(0, QLatin1String(name))).toString();
        };
        auto number = [&](const char* name) {
            return FieldValueOrDefault(rs.field(0, QLatin1String(name))).toLongLong();
        };
        ItemEntry e;
        e.id = number("ID");
        e.code = number("Code");
        e.name = text("Name");
        e.rentAmount = number("Rent_Amount");
        e.depositAmount = number("Deposit_Amount");
        e.color = text("Color");
        e.size = text("Size");
        e.status = text("Status");
        // Any non-zero stored value counts as active.
        e.isActive = number("IsActive") != 0;
        e.remarks = text("Remarks");
        // The stored flag says whether a picture exists; the path is built from the row's ID and
        // the slot number, 1 or 2.
        e.photo1.loadStored(number("IsPhoto_1") != 0, itemPhotoPath(m_ctx, e.id, 1));
        e.photo2.loadStored(number("IsPhoto_2") != 0, itemPhotoPath(m_ctx, e.id, 2));
        return e;
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("FillFields"), e, sql);
        return std::nullopt;
    }
}

ItemEntry ItemService::newEntry() const {
    ItemEntry e;
    e.isActive = true;
    return e;
}

CheckResult ItemService::ValidateEntry(ItemEntry& entry) const {
    // Trimming comes first, so the length limits apply to the trimmed text. The entry stays
    // trimmed even when a check fails.
    entry.name = entry.name.trimmed();
    entry.color = entry.color.trimmed();
    entry.size = entry.size.trimmed();
    entry.remarks = TrimTrailingBreaks(entry.remarks);

    auto failure = [](const QString& message) {
        return CheckResult(CheckFailure{message, kCodeField});
    };
    // The code must be 1 to 9999. 0, from an empty box, fails here first.
    if (entry.code <= 0 || entry.code > kLastCode) {
        return failure(QStringLiteral("Invalid ") + m_formName + QStringLiteral(" Code."));
    }
    // This splits the code range at 5001. A Jewellery code of 5000 is refused with "should Start
    // from 5001", and a Dress code of 5001 with "should be Within 5001". So Dress items use 1 to
    // 5000 and Jewellery items use 5001 to 9999.
    if (isJewellery()) {
        if (entry.code < kFirstJewelleryCode) {
            return failure(QStringLiteral("Jewellery Code should Start from ") +
                           QString::number(kFirstJewelleryCode) + QLatin1Char('.'));
        }
    } else if (entry.code >= kFirstJewelleryCode) {
        return failure(QStringLiteral("Dress Code should be Within ") +
                       QString::number(kFirstJewelleryCode) + QLatin1Char('.'));
    }
    // Uniqueness is checked within the type only, and the row's own ID is excluded, so an edited
    // item may keep its code.
    const qint64 used = Get_RecordsCount(m_ctx, QStringLiteral("ID"), kTable,
                                         Where(QStringLiteral("Type = ? AND Code = ? AND ID <> ?"),
                                               {m_itemType, entry.code, entry.id}));
    if (used != 0) return failure(m_formName + QStringLiteral(" Code already used."));

    // The entries refer to the entry's strings, so the trimmed values are the ones measured.
    // Checks run in the order name, colour, size, remarks, and the first too-long field wins; its
    // field name is the window box to focus.
    const struct {
        const QString& text;
        int length;
        const char* caption;
        const char* field;
    } texts[] = {{entry.name, kNameLength, "Name", "txtName"},
                 {entry.color, kColorLength, "Color", "txtColor"},
                 {entry.size, kSizeLength, "Size", "txtSize"},
                 {entry.remarks, kRemarksLength, "Remarks", "txtRemarks"}};
    for (const auto& t : texts) {
        if (t.text.size() > t.length) {
            return CheckFailure{QStringLiteral("%1 is longer than %2 characters.")
                                    .arg(QLatin1String(t.caption))
                                    .arg(t.length),
                                QLatin1String(t.field)};
        }
    }
    const struct {
        qint64 amount;
        const char* caption;
        const char* field;
    } amounts[] = {{entry.rentAmount, "Rent", "txtRent_Amount"},
                   {entry.depositAmount, "Deposit", "txtDeposit_Amount"}};
    for (const auto& a : amounts) {
        // Each amount must be 0 to 99999. Rent is checked before deposit.
        if (a.amount < 0 || a.amount > kMaxAmount) {
            return CheckFailure{QStringLiteral("%1 should be a whole amount from 0 to %2.")
                                    .arg(QLatin1String(a.caption))
                                    .arg(kMaxAmount),
                                QLatin1String(a.field)};
        }
    }
    return std::nullopt;
}

QString ItemService::saveQuestion() const {
    return QStringLiteral("Save ") + m_formName + QStringLiteral(" Details?");
}

SaveResult ItemService::SaveFields(ItemEntry& entry, bool isNew) {
    // A non-administrator's edit fails before any database access, with no message.
    if (!isNew && !canEdit(m_ctx)) return SaveResult::failed();
    QString sql;
    qint64 id = entry.id;
    try {
        Database& db = m_ctx.yearDb();
        const QDate date = m_ctx.clock.today();
        Transaction tx(db);
        // Another window or program may have taken the code meanwhile.
        if (const CheckResult refusal = ValidateEntry(entry)) throw SaveRefused(*refusal);
        if (isNew) {
            // The label is set first so that an error inside takeNewId is reported with this text
            // instead of an empty or earlier statement.
            sql = QStringLiteral("takeNewId(Master)");
            id = takeNewId(db, kTable);
            sql = QStringLiteral(
                "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, "
                "Deposit_Amount, Color, Size, IsPhoto_1, IsPhoto_2, IsActive, Remarks, "
                "CreatedUserID, ModUserID, ModDate, CreatedDate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            db.exec(sql, {m_ctx.CurrentProfileID, id, m_itemType, entry.code, entry.name,
                          entry.rentAmount, entry.depositAmount, entry.color, entry.size,
                          entry.photo1.flagToSave() ? 1 : 0, entry.photo2.flagToSave() ? 1 : 0,
                          entry.isActive ? 1 : 0, entry.remarks, m_ctx.CurrentUserID,
                          m_ctx.CurrentUserID, date, date});
        } else {
            sql = QStringLiteral(
                "UPDATE Master SET Code = ?, Name = ?, Rent_Amount = ?, Deposit_Amount = ?, "
                "Color = ?, Size = ?, IsPhoto_1 = ?, IsPhoto_2 = ?, IsActive = ?, Remarks = ?, "
                "ModUserID = ?, ModDate = ? WHERE ID = ? AND Type = ?");
            // exec returns the changed-row count. The WHERE also matches Type, so a row of the
            // other type with this ID counts as gone.
            const qint64 changed =
                db.exec(sql, {entry.code, entry.name, entry.rentAmount, entry.depositAmount,
                              entry.color, entry.size, entry.photo1.flagToSave() ? 1 : 0,
                              entry.photo2.flagToSave() ? 1 : 0, entry.isActive ? 1 : 0,
                              entry.remarks, m_ctx.CurrentUserID, date, id, m_itemType});
            // Saving onto a row that is gone must not pass for a save.
            if (changed != 1)
                throw SaveRefused(CheckFailure{deletedMeanwhile(entry.code), {}, 0, 0, true});
        }
        // Every refusal above is thrown before this point, so a refused or failed save never
        // reaches the commit.
        tx.commit();
    } catch (const SaveRefused& refused) {
        return SaveResult::refused(refused.why());
    } catch (const DbError& e) {
        m_ctx.ErrorReport(m_formName, QStringLiteral("SaveFields"), e, sql);
        return SaveResult::failed();
    }
    // The new ID reaches the entry only after the commit, so a failed insert leaves a new entry's
    // ID unchanged.
    entry.id = id;
    // The row stays saved whatever happens to the pictures; those failures
    // are reported on their own.
    Save_Image_Photo(m_ctx, id, 1, entry.photo1);
    // Each photo is saved independently of the other and of the row.
    Save_Image_Photo(m_ctx, id, 2, entry.photo2);
    return SaveResult::saved();
}

CheckResult ItemService::checkDelete(qint64 id) const {
    // An empty failure carries no message: the caller is expected to refuse silently.
    if (!canEdit(m_ctx)) return CheckFailure{};
    const RecordUse use = Is_Record_Used(m_ctx, m_formName, QString::number(id), {}, KeyType::Long);
    if (use.used) return CheckFailure{use.message};
    return std::nullopt;
}

QString ItemService::deleteQuestion() const {
    return QStringLiteral("Delete ") + m_formName + QStringLiteral(" Details?");
}

SaveResult ItemService::deleteItem(qint64 id) {
    // The admin check is repeated here because deleteItem may be called without checkDelete first.
    if (!canEdit(m_ctx)) return SaveResult::failed();
    QString sql = QStringLiteral("DELETE FROM Master WHERE ID = ? AND Type = ?");
    try {
        Database& db = m_ctx.yearDb();
        Transaction tx(db);
        // Checked again under the write lock: an order may have taken the item
        // meanwhile. A failed check was reported and counts as used.
        const RecordUse use =
            Is_Record_Used(m_ctx, m_formName, QString::number(id), {}, KeyType::Long);
        if (use.used) throw SaveRefused(CheckFailure{use.message});
        // The code is read before the DELETE so that a refusal message can still name it.
        const qint64 code =
            db.scalar(QStringLiteral("SELECT Code FROM Master WHERE ID = ?"), {id}).toLongLong();
        // Only the row of this type: another type's photos are not ours to remove.
        if (db.exec(sql, {id, m_itemType}) != 1) {
            throw SaveRefused(CheckFailure{deletedMeanwhile(code), {}, 0, 0, true});
        }
        // The ID is retired in the same transaction as the delete.
        retireId(db, kTable, id);
        PhotoFilesRemoval photos(stagingFolder(m_ctx), itemPhotoFiles(m_ctx, id));
        tx.commit();
        // The files are removed only once the database commit has succeeded. If the commit throws,
        // this line is never reached and the photos stay on disk.
        photos.commit();
        return SaveResult::saved();
    } catch (const SaveRefused& refused) {
        return SaveResult::refused(refused.why());
    } catch (const DbError& e) {
        // Reported under the delete button's name, not this method's.
        m_ctx.ErrorReport(m_formName, QStringLiteral("cmdDelete_Click"), e, sql);
        return SaveResult::failed();
    }
}

QString ItemService::deletedMeanwhile(qint64 code) const {
    return m_formName + QStringLiteral(" Code ") + QString::number(code) +
           QStringLiteral(" has been deleted meanwhile by another window or program.");
}

QString ItemService::windowIconPath() const {
    // A Dress window gets an empty path, as does a Jewellery window whose icon file is missing.
    if (!isJewellery()) return {};
    const QString path =
        QDir(m_ctx.folder(QStringLiteral("Misc"))).filePath(QStringLiteral("Jewellery.ico"));
    return Is_File_Exists(path) ? path : QString();
}

// Returns true only when this key and the previous one are both Enter. "Enter, Enter" gives true
// on the second key, while "Enter, a, Enter" gives false. After a true, the memory is cleared, so
// a third Enter counts as a first one again.
bool RemarksKeys::typed(QChar key) {
    if (isEnter(key) && isEnter(m_last)) {
        // Coming back to the box starts afresh.
        m_last = QChar();
        return true;
    }
    m_last = key;
    return false;
}

}  // namespace kestrano
