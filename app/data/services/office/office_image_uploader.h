#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// A picture picked by the user: its bytes and file extension.
struct PickedImage {
    QByteArray bytes;
    QString extension;
};

// Lets the user pick one picture file (the file dialog of the user interface, set at start); none:
// nothing was picked.
using ImagePicker = std::function<QCoro::Task<std::optional<PickedImage>>()>;

// The picture operations shared by the person pictures.
class OfficeImageUploader {
public:
    // The part of the file name after its last "." (the whole name without one), letter case kept.
    static QString extensionOf(const QString& fileName);
    // The picked file read from disk; none (with a debug line) when it has no bytes or cannot be read.
    static std::optional<PickedImage> readPickedFile(const QString& localPath);
};

}  // namespace halvex
