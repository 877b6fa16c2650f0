/*
 * Waits for the camera dialog to close, then awaits the caller's action, but only for a result
 * that really holds non-empty bytes; a result of another type counts as dismissed.
 */
#include "ui/shared/views/image/avatar_camera.h"

#include "ui/shared/views/dialog_host.h"

namespace halvex {

QCoro::Task<void> showAvatarCameraDialog(std::function<QCoro::Task<void>(QByteArray)> onPhotoTaken) {
    const DialogResult result = co_await DialogHost::shared().show(u"image/AvatarCameraDialog"_qs, {});
    if (!result || result->typeId() != QMetaType::QByteArray) co_return;
    const QByteArray bytes = result->toByteArray();
    if (bytes.isEmpty() || !onPhotoTaken) co_return;
    co_await onPhotoTaken(bytes);
}

}  // namespace halvex
