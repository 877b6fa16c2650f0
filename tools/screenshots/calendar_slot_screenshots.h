#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The week view's slot layer (working time, an absence, a meeting, a holiday and the ghosts) with two
// and with four therapists, and the slot chooser with its confirmations.
std::vector<ScreenshotView> calendarSlotScreenshotViews();

}  // namespace halvex::screenshots
