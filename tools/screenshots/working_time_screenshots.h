#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The working-hours section (one and two weeks) and its editor per rhythm, with its questions and the
// time-range dialog; the roster section, the roster page and its day dialog with the overlap notice.
std::vector<ScreenshotView> workingTimeScreenshotViews();

}  // namespace halvex::screenshots
