#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The therapists tab over the sample team (landscape, portrait, empty, no match, the filter row open)
// and the practice tab's meetings with the meeting editor.
std::vector<ScreenshotView> therapistsScreenshotViews();

}  // namespace halvex::screenshots
