#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace kestrano {

struct Context;
class RecordSet;

// Error number of a photo file that could not be copied, moved or removed.
constexpr int kFileAccessError = 75;

// One picture place of a window: whether it shows a picture and where the
// picture came from. The window draws the picture; this keeps the state that
// decides what the owner's save writes.
struct PhotoSlot {
    QString storedPath;       // the stored file the picture was loaded from; empty when none
    QString chosenFile;       // the file picked with Browse since the entry was shown
    bool hasPicture = false;  // the slot shows a picture

    // Empties the slot: picture, stored path and chosen file.
    void reset();
    // Shows the stored file when its flag is set and the file exists.
    void loadStored(bool flag, const QString& path);
    // The operator picked a file: it is shown, and stored by the next save.
    void choose(const QString& file);
    // Removes the picture, so the next save removes the stored file.
    void clearPicture();
    // The picture could not be loaded: the slot shows none and the next save
    // treats it as cleared.
    void pictureFailed();

    // The file whose picture the slot shows, for drawing it and for the
    // viewer; empty when it shows none.
    QString shownFile() const;
    // The owner's flag (IsPhoto_1, IsPhoto_2, IsPhoto): true exactly when the
    // slot shows a picture.
    bool flagToSave() const { return hasPicture; }
};

// The names the windows read a photo under.
QString itemPhotoPath(const Context& ctx, qint64 itemId, int slot);  // PhotosFolder/<ID>_<slot>.jpg
QString idPhotoPath(const Context& ctx, qint64 orderId);             // IDsFolder/<ID>.jpg
// Where a chosen picture is copied before it is moved into place.
QString stagingFolder(const Context& ctx);

// The file dialog of Browse.
inline const QString kBrowseTitle = QStringLiteral("Open File");
inline const QString kBrowseFilter = QStringLiteral("Image Files (*.jpg)");
QString browseFolder(const Context& ctx);  // program folder/samples

// The message of a picture that cannot be loaded.
QString pictureErrorText(int number, const QString& description);

// Store the slot's picture for its saved owner: a slot without a picture
// removes the stored file; a chosen file is copied into place under the
// owner's name with the chosen file's extension; otherwise nothing changes.
// A failure is reported and gives false; the owner's row stays saved.
bool Save_Image_Photo(Context& ctx, qint64 itemId, int slot, const PhotoSlot& photo);
bool Save_ID_Photo(Context& ctx, qint64 orderId, const PhotoSlot& photo);

// "1" when the item's row in the window's record set of Master rows has
// IsPhoto_1 set, otherwise empty. A failure is reported under the window's label.
QString Get_Pictures_Name_Format(Context& ctx, const RecordSet& items, qint64 itemId,
                                 const QString& windowLabel);

// The picture a grid row's photo cell opens, given the row's stored marker
// value; empty when the row has none.
QString rowPhotoFile(const Context& ctx, qint64 itemId, int rowMarker);

// Every photo file of an item, both slots, whatever the extension.
QStringList itemPhotoFiles(const Context& ctx, qint64 itemId);

// Photo files of a record being deleted, moved aside into the staging folder
// so that the delete can still be undone: commit() removes them for good,
// otherwise they go back when this ends. Throws DbError when one cannot be
// moved; those moved already go back.
class PhotoFilesRemoval {
  public:
    PhotoFilesRemoval(const QString& stagingFolder, const QStringList& files);
    ~PhotoFilesRemoval();
    PhotoFilesRemoval(const PhotoFilesRemoval&) = delete;
    PhotoFilesRemoval& operator=(const PhotoFilesRemoval&) = delete;
    void commit();

  private:
    void restore();
    QVector<std::pair<QString, QString>> m_moved;  // original, aside
    bool m_done = false;
};

}  // namespace kestrano
