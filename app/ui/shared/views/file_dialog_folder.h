#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace halvex {

class Preferences;

// Where the file dialogs open: the folder of the file picked or saved last on this device (the
// preference "file_dialog_last_folder") while it still exists, else the user's documents, else home.
QString fileDialogStartFolder(const Preferences* preferences);
// Keeps the folder of a picked or saved file (a local path) for the next dialog.
void rememberFileDialogFolder(Preferences* preferences, const QString& filePath);
// The same with the registry's preferences, in memory for this run when there are none.
QString fileDialogStartFolder();
void rememberFileDialogFolder(const QString& filePath);

// The two for the views' own file dialogs (singleton FileDialogFolder).
class FileDialogFolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QUrl startFolder() const { return QUrl::fromLocalFile(fileDialogStartFolder()); }
    // A file URL as the dialog gives it; anything else is not kept.
    Q_INVOKABLE void rememberFile(const QUrl& file) const {
        if (file.isLocalFile()) rememberFileDialogFolder(file.toLocalFile());
    }
};

}  // namespace halvex
