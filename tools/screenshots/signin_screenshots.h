#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The sign-in screens in each of their states.
std::vector<ScreenshotView> signinScreenshotViews();

}  // namespace halvex::screenshots
