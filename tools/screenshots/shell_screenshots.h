#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The main shell, its "Mehr" sheet, what's new and the information screens.
std::vector<ScreenshotView> shellScreenshotViews();

}  // namespace halvex::screenshots
