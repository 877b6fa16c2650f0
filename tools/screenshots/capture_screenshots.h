#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The capture tabs' panes, the prescription scanner dialog and the AI scanner screen.
std::vector<ScreenshotView> captureScreenshotViews();

}  // namespace halvex::screenshots
