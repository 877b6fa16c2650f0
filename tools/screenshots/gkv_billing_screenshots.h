#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The GKV billing tab (groups by insurer with their pills, runs, the practice's IK hint) and the
// master-data import screen.
std::vector<ScreenshotView> gkvBillingScreenshotViews();

}  // namespace halvex::screenshots
