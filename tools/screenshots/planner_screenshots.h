#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The appointment planner: suggestions, confirmed slots of two plans in column mode, a slot being
// dragged over the drop zones, the skipped-prescription banner, the therapist cover, the waitlist's
// two weeks, and a close view of one day's backgrounds with their concave corners.
std::vector<ScreenshotView> plannerScreenshotViews();

}  // namespace halvex::screenshots
