/*
 * Turns a remembered folder into a dialog's start folder, and a chosen file into the folder to
 * remember. Both pairs of functions use the same key, one through the given preferences and one
 * through RememberedText, and both check the folder on reading, so one deleted meanwhile gives way
 * to the fallback.
 */
#include "ui/shared/views/file_dialog_folder.h"

#include "data/services/preferences/preferences.h"
#include "ui/shared/views/remembered_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace halvex {

namespace {

const QString kKey = u"file_dialog_last_folder"_qs;

QString fallbackFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform can name a documents folder that was never created, hence the check on disk.
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

QString existingOrFallback(const QString& folder) {
    return !folder.isEmpty() && QDir(folder).exists() ? folder : fallbackFolder();
}

QString folderOf(const QString& filePath) {
    if (filePath.isEmpty()) return {};
    // Works on the path text alone, so the file itself need not exist yet.
    return QFileInfo(filePath).absoluteDir().absolutePath();
}

}  // namespace

QString fileDialogStartFolder(const Preferences* preferences) {
    QString stored;
    if (preferences) {
        // A store that throws counts as nothing stored, and the dialog still opens.
        try {
            stored = preferences->getString(kKey).value_or(QString());
        } catch (...) {
        }
    }
    return existingOrFallback(stored);
}

void rememberFileDialogFolder(Preferences* preferences, const QString& filePath) {
    const QString folder = folderOf(filePath);
    if (folder.isEmpty() || !preferences) return;
    try {
        preferences->setString(kKey, folder);
    } catch (...) {
    }
}

QString fileDialogStartFolder() { return existingOrFallback(RememberedText(kKey).value()); }

void rememberFileDialogFolder(const QString& filePath) {
    if (const QString folder = folderOf(filePath); !folder.isEmpty()) RememberedText(kKey).remember(folder);
}

}  // namespace halvex
