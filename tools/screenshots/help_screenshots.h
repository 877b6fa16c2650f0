#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The help chat, a one-time hint and the profile screen for each role.
std::vector<ScreenshotView> helpScreenshotViews();

}  // namespace halvex::screenshots
