#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The appointment tiles in every variant and the planner's preview tiles.
std::vector<ScreenshotView> tileScreenshotViews();

}  // namespace halvex::screenshots
