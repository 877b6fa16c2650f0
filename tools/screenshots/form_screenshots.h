#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The views of the form fields and dialogs.
std::vector<ScreenshotView> formScreenshotViews();

}  // namespace halvex::screenshots
