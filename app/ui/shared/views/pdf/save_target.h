#pragma once

#include <QByteArray>
#include <QString>

namespace halvex {

// The local file a save dialog's answer names, with the allowed extension (without dot). The answer is
// a file URL, or a plain path: Qt Quick's own dialog joins its folder and the typed name with "/", so
// that a typed absolute path shows as a "//" after the folder. The file name is trimmed, trailing dots
// dropped and the extension appended unless it ends with it. Empty when no file is named.
QString savedFilePath(const QString& answer, const QString& extension);

// Writes the bytes to the file, replacing it only once all are written. Empty on success, otherwise
// the reason in the words of the user.
QString writeSavedFile(const QString& path, const QByteArray& bytes);

}  // namespace halvex
