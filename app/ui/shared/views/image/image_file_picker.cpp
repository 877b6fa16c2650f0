#include "ui/shared/views/image/image_file_picker.h"

#include "core/debug_log.h"
#include "ui/shared/views/dialog_host.h"

#include <QUrl>

namespace halvex {

QCoro::Task<std::optional<PickedImage>> pickImageFile() {
    const DialogResult result =
        co_await DialogHost::shared().show(u"image/ImageFileDialog"_qs, {}, {.barrierDismissible = false});
    const QString path = result ? QUrl(result->toString()).toLocalFile() : QString();
    if (path.isEmpty()) {
        debugLog(u"ℹ️ Bildauswahl abgebrochen."_qs);
        co_return std::nullopt;
    }
    co_return OfficeImageUploader::readPickedFile(path);
}

}  // namespace halvex
