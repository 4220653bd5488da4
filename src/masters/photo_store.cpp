/*
 * Stores, replaces and removes the picture files of items and orders, and tracks the picture of
 * one on-screen slot. A new picture is copied to a staging folder, written to disk, and then
 * renamed over the target, so the target is always either the old or the new file. Failures are
 * thrown as DbError with kFileAccessError and become a message in storeReported. PhotoSlot records
 * the stored path, any chosen file and whether a picture is held; storePhoto reads it to choose
 * between removing, keeping and replacing. PhotoFilesRemoval moves files aside and either deletes
 * them on commit or renames them back.
 */
#include "masters/photo_store.h"

#include "core/context.h"
#include "store/database.h"
#include "store/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kestrano {

namespace {

DbError fileError(const QString& description) {
    return DbError(kFileAccessError, description);
}

// QFile::encodeName gives the local 8-bit file name bytes that std::filesystem expects.
std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw fileError(QStringLiteral("Cannot create the folder ") + folder);
}

// Replaces the destination in one step, so it is always either the old file
// or the new one.
void moveReplacing(const QString& from, const QString& to) {
    // The error_code overload reports failure without throwing, so it can be turned into a DbError
    // with the system's message.
    std::error_code ec;
    std::filesystem::rename(nativePath(from), nativePath(to), ec);
    if (ec) {
        throw fileError(QStringLiteral("Cannot move %1 to %2: %3")
                            .arg(from, to, QString::fromLocal8Bit(ec.message().c_str())));
    }
}

// Removes a file even when it is read-only; a missing file is fine.
void removeFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return;
    // The owner write bit is added first, because a read-only file might otherwise not be removed
    // on some systems.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    if (!file.remove()) {
        throw fileError(QStringLiteral("Cannot delete ") + path + QStringLiteral(": ") +
                        file.errorString());
    }
}

// A fresh, empty file in the staging folder whose name starts with the hint.
QString reserveStagingName(const QString& staging, const QString& hint, const QString& extension) {
    // QTemporaryFile replaces the XXXXXX with unique characters; hint "12_1" and extension "jpg"
    // give a name such as "12_1_ab12cd.jpg".
    QString name = hint + QStringLiteral("_XXXXXX");
    if (!extension.isEmpty()) name += QLatin1Char('.') + extension;
    QTemporaryFile file(QDir(staging).filePath(name));
    if (!file.open()) {
        throw fileError(QStringLiteral("Cannot create a file in ") + staging +
                        QStringLiteral(": ") + file.errorString());
    }
    // Without this the reserved file would be deleted when the QTemporaryFile goes out of scope.
    file.setAutoRemove(false);
    return file.fileName();
}

// A complete copy of the source in the staging folder, on disk before it is
// moved into place.
QString copyToStaging(const QString& source, const QString& staging, const QString& baseName,
                      const QString& extension) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw fileError(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") +
                        in.errorString());
    }
    const QString staged = reserveStagingName(staging, baseName, extension);
    QFile out(staged);
    try {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw fileError(QStringLiteral("Cannot write ") + staged + QStringLiteral(": ") +
                            out.errorString());
        }
        while (!in.atEnd()) {
            // Copying in 65536-byte chunks keeps memory use flat for large pictures.
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
                throw fileError(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") +
                                in.errorString());
            }
            if (out.write(chunk) != chunk.size()) {
                throw fileError(QStringLiteral("Cannot write ") + staged + QStringLiteral(": ") +
                                out.errorString());
            }
        }
        if (!out.flush()) {
            throw fileError(QStringLiteral("Cannot write ") + staged + QStringLiteral(": ") +
                            out.errorString());
        }
#ifdef Q_OS_UNIX
        // On Unix the data is forced to disk before the rename, so the moved file is never a
        // partial one.
        if (::fsync(out.handle()) != 0) {
            throw fileError(QStringLiteral("Cannot write ") + staged);
        }
#endif
        out.close();
    } catch (...) {
        out.close();
        QFile::remove(staged);
        throw;
    }
    return staged;
}

// The picture files stored under a base name: the name itself and the name
// with any one extension.
QStringList pictureFiles(const QString& folder, const QString& baseName) {
    QStringList out;
    if (folder.isEmpty()) return out;
    const QDir dir(folder);
    // For baseName "12_1", the names "12_1", "12_1.jpg" and "12_1.png" match, while "12_1.old.jpg"
    // and "12_10.jpg" do not.
    const QString prefix = baseName + QLatin1Char('.');
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const bool plain = name == baseName;
        const bool withExtension =
            name.startsWith(prefix) && !name.mid(prefix.size()).contains(QLatin1Char('.'));
        if (plain || withExtension) out << dir.filePath(name);
    }
    return out;
}

// Item 12, slot 2 gives "12_2".
QString itemBaseName(qint64 itemId, int slot) {
    return QString::number(itemId) + QLatin1Char('_') + QString::number(slot);
}

void storePhoto(const Context& ctx, const QString& folder, const QString& baseName,
                const PhotoSlot& photo) {
    if (folder.isEmpty()) throw fileError(QStringLiteral("The photo folder is not set."));
    const QDir dir(folder);
    // Clearing removes the files without looking at chosenFile.
    if (!photo.hasPicture) {
        // Whatever extension it was stored under.
        for (const QString& file : pictureFiles(folder, baseName)) removeFile(file);
        return;
    }
    if (photo.chosenFile.isEmpty()) return;  // the stored picture stays as it is
    const QFileInfo source(photo.chosenFile);
    if (!source.isFile()) return;  // gone since it was chosen: nothing to store

    const QString staging = stagingFolder(ctx);
    makeFolder(staging);
    makeFolder(folder);
    // Lower case, so that a camera's ".JPG" is found again under ".jpg".
    const QString extension = source.suffix().toLower();
    // A source without a suffix is stored under the bare base name.
    const QString target =
        dir.filePath(extension.isEmpty() ? baseName : baseName + QLatin1Char('.') + extension);
    const QFileInfo existing(target);
    // The read-only check comes before any copying, so a refused target leaves nothing behind in
    // staging.
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner)) {
        throw fileError(target + QStringLiteral(" is read-only."));
    }
    // The old picture is replaced only once the new one is complete beside it;
    // choosing the stored file itself again copies it onto itself.
    const QString staged = copyToStaging(source.absoluteFilePath(), staging, baseName, extension);
    try {
        moveReplacing(staged, target);
    } catch (...) {
        QFile::remove(staged);
        throw;
    }
    // An older picture under another extension would otherwise be shown
    // instead of the new one.
    for (const QString& file : pictureFiles(folder, baseName)) {
        // existing names the target itself, so only files under the same base name with other
        // extensions are removed.
        if (QFileInfo(file).fileName() != existing.fileName()) removeFile(file);
    }
}

bool storeReported(Context& ctx, const QString& procedure, const QString& folder,
                   const QString& baseName, const PhotoSlot& photo) {
    // Only DbError is caught; it is reported through ctx.reporter when one is set, and the caller
    // gets false.
    try {
        storePhoto(ctx, folder, baseName, photo);
        return true;
    } catch (const DbError& e) {
        if (ctx.reporter) {
            ctx.reporter->showError(QStringLiteral("Error in ") + procedure +
                                    QStringLiteral("().\r\nDescription: ") + e.description());
        }
        return false;
    }
}

}  // namespace

void PhotoSlot::reset() {
    storedPath.clear();
    chosenFile.clear();
    hasPicture = false;
}

void PhotoSlot::loadStored(bool flag, const QString& path) {
    storedPath.clear();
    hasPicture = false;
    // A path is kept only when the record is flagged, the path is non-empty and the file is there;
    // otherwise the slot holds no picture.
    if (flag && !path.isEmpty() && Is_File_Exists(path)) {
        storedPath = path;
        hasPicture = true;
    }
}

void PhotoSlot::choose(const QString& file) {
    chosenFile = file;
    hasPicture = true;
}

void PhotoSlot::clearPicture() {
    storedPath.clear();
    hasPicture = false;
}

void PhotoSlot::pictureFailed() {
    hasPicture = false;
}

QString PhotoSlot::shownFile() const {
    if (!hasPicture) return {};
    // A chosen file wins over the stored one until the slot is reset.
    return chosenFile.isEmpty() ? storedPath : chosenFile;
}

QString itemPhotoPath(const Context& ctx, qint64 itemId, int slot) {
    if (ctx.PhotosFolder.isEmpty()) return {};
    // The path always ends in ".jpg", whatever extension storePhoto stored the picture under.
    return QDir(ctx.PhotosFolder).filePath(itemBaseName(itemId, slot) + QStringLiteral(".jpg"));
}

QString idPhotoPath(const Context& ctx, qint64 orderId) {
    if (ctx.IDsFolder.isEmpty()) return {};
    return QDir(ctx.IDsFolder).filePath(QString::number(orderId) + QStringLiteral(".jpg"));
}

QString stagingFolder(const Context& ctx) {
    return ctx.folder(QStringLiteral("Misc"));
}

QString browseFolder(const Context& ctx) {
    return ctx.folder(QStringLiteral("samples"));
}

QString pictureErrorText(int number, const QString& description) {
    return QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" : ") + description;
}

bool Save_Image_Photo(Context& ctx, qint64 itemId, int slot, const PhotoSlot& photo) {
    return storeReported(ctx, QStringLiteral("Save_Image_Photo"), ctx.PhotosFolder,
                         itemBaseName(itemId, slot), photo);
}

bool Save_ID_Photo(Context& ctx, qint64 orderId, const PhotoSlot& photo) {
    return storeReported(ctx, QStringLiteral("Save_ID_Photo"), ctx.IDsFolder,
                         QString::number(orderId), photo);
}

QString Get_Pictures_Name_Format(Context& ctx, const RecordSet& items, qint64 itemId,
                                 const QString& windowLabel) {
    try {
        // Rows are scanned in order, and the first one whose ID matches decides; an item that is
        // not found gives an empty marker.
        for (int r = 0; r < items.recordCount(); ++r) {
            if (FieldValueOrDefault(items.field(r, QStringLiteral("ID"))).toLongLong() != itemId) {
                continue;
            }
            const bool flagged =
                FieldValueOrDefault(items.field(r, QStringLiteral("IsPhoto_1"))).toLongLong() != 0;
            return flagged ? QStringLiteral("1") : QString();
        }
        return {};
    } catch (const DbError& e) {
        ctx.ErrorReport(windowLabel, QStringLiteral("Get_Pictures_Name_Format"), e);
        return {};
    }
}

QString rowPhotoFile(const Context& ctx, qint64 itemId, int rowMarker) {
    // Both a non-positive ID and any marker other than 1 give an empty path, which callers take as
    // no photo.
    if (itemId <= 0 || rowMarker != 1) return {};
    return itemPhotoPath(ctx, itemId, 1);
}

QStringList itemPhotoFiles(const Context& ctx, qint64 itemId) {
    return pictureFiles(ctx.PhotosFolder, itemBaseName(itemId, 1)) +
           pictureFiles(ctx.PhotosFolder, itemBaseName(itemId, 2));
}

// An empty list does nothing, so commit and the destructor have nothing to undo.
PhotoFilesRemoval::PhotoFilesRemoval(const QString& staging, const QStringList& files) {
    if (files.isEmpty()) return;
    try {
        makeFolder(staging);
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (!info.exists()) continue;
            // Each file gets its own reserved name, so two files with the same base name cannot
            // collide in staging.
            const QString aside =
                reserveStagingName(staging, info.completeBaseName(), info.suffix());
            try {
                moveReplacing(file, aside);
            } catch (...) {
                QFile::remove(aside);
                throw;
            }
            m_moved.append({file, aside});
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the files already moved are
        // put back here.
        restore();
        throw;
    }
}

PhotoFilesRemoval::~PhotoFilesRemoval() {
    // Without a commit, every moved file goes back to where it was.
    if (!m_done) restore();
}

void PhotoFilesRemoval::commit() {
    m_done = true;
    // Best effort: a copy left in the staging folder harms nothing.
    for (const auto& moved : m_moved) {
        QFile aside(moved.second);
        aside.setPermissions(aside.permissions() | QFileDevice::WriteOwner);
        aside.remove();
    }
    m_moved.clear();
}

void PhotoFilesRemoval::restore() {
    // Files are renamed back in reverse order of moving; a failed rename is ignored, and the rest
    // are still tried.
    for (auto it = m_moved.crbegin(); it != m_moved.crend(); ++it) {
        std::error_code ec;
        std::filesystem::rename(nativePath(it->second), nativePath(it->first), ec);
    }
    m_moved.clear();
}

}  // namespace kestrano
