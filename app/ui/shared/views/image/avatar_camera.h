#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvex {

// Shows the camera dialog of an avatar photo. A taken photo closes the dialog first; then the
// action runs with the photo's JPEG bytes and is awaited. Completes when the dialog has closed
// (and the action has finished); a dismissed dialog runs nothing.
QCoro::Task<void> showAvatarCameraDialog(std::function<QCoro::Task<void>(QByteArray)> onPhotoTaken);

}  // namespace halvex
