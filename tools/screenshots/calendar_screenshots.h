#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The calendar's day, week and nine-week views over a demo-like practice.
std::vector<ScreenshotView> calendarScreenshotViews();

}  // namespace halvex::screenshots
