#include "ui/shared/views/file_dialog_folder.h"

#include "data/di/service_registry.h"
#include "data/services/preferences/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace halvex {

namespace {

const QString kKey = u"file_dialog_last_folder"_qs;

QString& inMemory() {
    static QString folder;
    return folder;
}

Preferences* registryPreferences() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Preferences>()) return nullptr;
    try {
        return &registry.get<Preferences>();
    } catch (...) {
        return nullptr;
    }
}

QString fallbackFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

QString existingOrFallback(const QString& folder) {
    return !folder.isEmpty() && QDir(folder).exists() ? folder : fallbackFolder();
}

QString folderOf(const QString& filePath) {
    if (filePath.isEmpty()) return {};
    return QFileInfo(filePath).absoluteDir().absolutePath();
}

}  // namespace

QString fileDialogStartFolder(const Preferences* preferences) {
    QString stored;
    if (preferences) {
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

QString fileDialogStartFolder() {
    if (const Preferences* p = registryPreferences()) return fileDialogStartFolder(p);
    return existingOrFallback(inMemory());
}

void rememberFileDialogFolder(const QString& filePath) {
    if (Preferences* p = registryPreferences()) return rememberFileDialogFolder(p, filePath);
    if (const QString folder = folderOf(filePath); !folder.isEmpty()) inMemory() = folder;
}

}  // namespace halvex
