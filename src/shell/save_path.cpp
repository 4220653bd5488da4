/*
 * Chooses a save path through the Dialogs interface, adds the default suffix, and asks before an
 * existing file is replaced.
 */
#include "shell/save_path.h"

#include "core/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kestrano {

QString askSavePath(Dialogs& dialogs, const QString& title, const QString& folder,
                    const QString& proposedName, const QString& filter, const QString& suffix) {
    QString path = dialogs.saveFile(title, folder, proposedName, filter);
    if (path.isEmpty()) return {};
    // A typed "report" with suffix "csv" becomes "report.csv", while "report.txt" keeps its own
    // suffix.
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + suffix;
    // The file dialog leaves the question of an existing file to its caller.
    if (QFileInfo::exists(path) && !dialogs.ask(QDir::toNativeSeparators(path) +
                                                    QStringLiteral(" already exists. Replace it?"),
                                                true)) {
        // Declining cancels the whole save, and No is the default answer.
        return {};
    }
    return path;
}

}  // namespace kestrano
