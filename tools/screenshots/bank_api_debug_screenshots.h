#pragma once

#include "screenshot_views.h"

#include <vector>

namespace halvex::screenshots {

// The bank test page of test builds: with the sample, with a stored answer, and while a store and a
// fetch run.
std::vector<ScreenshotView> bankApiDebugScreenshotViews();

}  // namespace halvex::screenshots
