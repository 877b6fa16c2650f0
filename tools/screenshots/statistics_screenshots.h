#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The statistics screen's first tab over the demo practice, while loading, with no appointment, and with
// a narrowed selection (female, 25-34) and messaging switched off; its weekly utilisation (all, the last
// 30 days, empty); the utilisation per therapist on the operations tab (demo and empty); the operations tab (demo, scrolled to
// the peak hours, empty); the finance tab (demo, scrolled down, near the small-business limit, over three
// months, empty).
std::vector<ScreenshotView> statisticsScreenshotViews();

}  // namespace halvex::screenshots
