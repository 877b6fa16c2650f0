#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The services catalogue: each tab of the full sample practice in landscape and portrait, the
// sport-only practice, the empty catalogue and the read-only one; the treatment editor, the block editor,
// its position dialog and the block picker.
std::vector<ScreenshotView> leistungenScreenshotViews();

}  // namespace halvex::screenshots
