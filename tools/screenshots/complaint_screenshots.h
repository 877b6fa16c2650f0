#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The complaints page (active list, completed list, no complaints), the form of a new complaint with
// a drawing, and the complaints body map of the patient page (plain, with the tooltip of two
// crossing strokes, and with the long-press dialog).
std::vector<ScreenshotView> complaintScreenshotViews();

}  // namespace halvex::screenshots
