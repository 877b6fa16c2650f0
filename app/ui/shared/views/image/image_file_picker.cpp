/*
 * Puts a picture title and filter on the general file dialog; pickImageFile() awaits that path and
 * has OfficeImageUploader read the file.
 */
#include "ui/shared/views/image/image_file_picker.h"

#include "core/debug_log.h"
#include "ui/shared/views/open_file_dialog.h"

namespace halvex {

QCoro::Task<std::optional<QString>> pickImagePath() {
    // Both spellings are listed because a chooser may match names by case.
    return pickLocalFile(u"Bild auswählen"_qs,
                         u"Bilder (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.webp *.WEBP *.heic *.HEIC *.gif *.GIF *.bmp *.BMP)"_qs);
}

QCoro::Task<std::optional<PickedImage>> pickImageFile() {
    const std::optional<QString> path = co_await pickImagePath();
    if (!path) {
        debugLog(u"ℹ️ Bildauswahl abgebrochen."_qs);
        co_return std::nullopt;
    }
    co_return OfficeImageUploader::readPickedFile(*path);
}

}  // namespace halvex
