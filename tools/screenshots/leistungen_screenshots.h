#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The services catalogue: each tab of the full sample practice in landscape and portrait, the
// sport-only practice and the empty catalogue.
std::vector<ScreenshotView> leistungenScreenshotViews();

}  // namespace halvex::screenshots
