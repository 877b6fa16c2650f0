#pragma once

#include "data/services/office/office_image_uploader.h"

namespace halvex {

// The file-open dialog for one picture: the chosen file's local path; none when cancelled or without a
// dialog host.
QCoro::Task<std::optional<QString>> pickImagePath();
// The same, the chosen file's bytes and extension; none also when the file has no bytes.
QCoro::Task<std::optional<PickedImage>> pickImageFile();

}  // namespace halvex
