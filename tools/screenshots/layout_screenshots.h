#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The pages of the layout kit's gallery.
std::vector<ScreenshotView> layoutScreenshotViews();

}  // namespace halvex::screenshots
