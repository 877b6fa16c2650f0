#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The invoice editor: one sheet, three sheets, an empty first sheet, the inline row with its options,
// the line dialog (with its errors), the dialogs of the screen and the loading page.
std::vector<ScreenshotView> invoiceEditorScreenshotViews();

}  // namespace halvex::screenshots
