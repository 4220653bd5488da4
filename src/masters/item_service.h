#pragma once

#include "core/check_result.h"
#include "masters/photo_store.h"
#include "store/helpers.h"
#include "store/usage_checks.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace kestrano {

struct Context;

// One row of the item list.
struct ItemListRow {
    qint64 id = 0;
    qint64 code = 0;
    QString name;
};

// The details of one item as the window holds them.
struct ItemEntry {
    qint64 id = 0;    // 0 for a new item
    qint64 code = 0;  // 0 when the box is empty
    QString name;
    qint64 rentAmount = 0;
    qint64 depositAmount = 0;
    QString color;
    QString size;
    QString status;  // shown only; bookings and returns keep it
    bool isActive = false;
    QString remarks;
    PhotoSlot photo1;
    PhotoSlot photo2;
};

// What the item window does with the catalogue, for one item type. The mode
// ("Dress" or "Jewellery") is the window's caption and the word of its
// messages; reports go out under it.
class ItemService {
  public:
    static constexpr qint64 kFirstJewelleryCode = 5001;
    static constexpr qint64 kLastCode = 9999;
    // What the Master row holds; the window's boxes take no more.
    static constexpr qint64 kMaxAmount = 99999;
    static constexpr int kNameLength = 98;
    static constexpr int kColorLength = 48;
    static constexpr int kSizeLength = 48;
    static constexpr int kRemarksLength = 250;
    static inline const QString kCodeField = QStringLiteral("txtCode");

    ItemService(Context& ctx, QString formName);

    const QString& formName() const { return m_formName; }
    // Master.Type: "Jewellery" for the Jewellery mode in any letter case, else "Dress".
    const QString& itemType() const { return m_itemType; }
    bool isJewellery() const;

    // Saved items are changed and deleted by administrators alone; anyone may add.
    static bool canEdit(const Context& ctx);

    // The items of the type, by code and name, of every profile. A search text
    // that starts with a number above 0 keeps the item with that code and the
    // items whose name starts with the text; any other text keeps them all.
    QVector<ItemListRow> Fill_List(const QString& searchText) const;

    // The item of this type with the ID, its stored photos loaded into the
    // slots; nothing when there is none or after a reported failure.
    std::optional<ItemEntry> FillFields(qint64 id) const;

    // A new, empty entry: Active is ticked.
    ItemEntry newEntry() const;

    // The checks of Save, in order: the code, then what the window's boxes
    // already keep in bounds, for entries that come from elsewhere (a file).
    // Trims the name, colour and size and the remarks' trailing breaks in the
    // entry, as the window shows them.
    CheckResult ValidateEntry(ItemEntry& entry) const;
    QString saveQuestion() const;  // "Save Dress Details?"

    // Writes the entry, after the checks have passed again under the write
    // lock: a new item takes an ID never given before (set in the entry), a
    // saved one is changed in place; then the photos are stored. Unless it is
    // saved, nothing was written and the entry is as it was. A photo failure
    // is reported but keeps the written row.
    SaveResult SaveFields(ItemEntry& entry, bool isNew);

    // Why the item may not be deleted, before the questions: the operator is
    // no administrator (no message), or something refers to it (the message
    // names the table; empty when the check failed and was reported).
    CheckResult checkDelete(qint64 id) const;
    QString deleteQuestion() const;  // "Delete Dress Details?"
    // Deletes the item of this type and its photo files, all or nothing,
    // after the usage check has passed again under the write lock.
    SaveResult deleteItem(qint64 id);

    // The Jewellery window's own icon, when the file is there; else empty.
    QString windowIconPath() const;

  private:
    QString deletedMeanwhile(qint64 code) const;

    Context& m_ctx;
    QString m_formName;
    QString m_itemType;
};

// Enter twice in a row in the remarks box moves on to Save; a single Enter is
// a line break.
class RemarksKeys {
  public:
    // Each character typed into the box; true when the focus should move to Save.
    bool typed(QChar key);
    void reset() { m_last = QChar(); }

  private:
    QChar m_last;
};

}  // namespace kestrano
