#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The lock screen with its tiles, the PIN prompt of one person and the questionnaire lock.
std::vector<ScreenshotView> lockScreenshotViews();

}  // namespace halvex::screenshots
