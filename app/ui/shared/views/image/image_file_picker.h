#pragma once

#include "data/services/office/office_image_uploader.h"

namespace halvex {

// The file-open dialog for one picture (ImageFileDialog over the dialog host): the chosen file's bytes
// and extension; none when cancelled, when no dialog host exists or the file has no bytes.
QCoro::Task<std::optional<PickedImage>> pickImageFile();

}  // namespace halvex
