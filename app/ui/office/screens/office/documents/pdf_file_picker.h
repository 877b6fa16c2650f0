#pragma once

#include "ui/office/screens/office/office_view_model.h"

namespace halvex {

// The file-open dialog for one PDF over the dialog host: the chosen file's name and content; none when
// cancelled or without a dialog host.
QCoro::Task<std::optional<PickedDocumentFile>> pickPdfFile();

}  // namespace halvex
