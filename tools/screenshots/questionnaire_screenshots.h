#pragma once

#include "screenshot_views.h"

#include <vector>

namespace halvex::screenshots {

// The documents page of the questionnaire: to read, signed and checked, rejected, one changed document.
std::vector<ScreenshotView> questionnaireScreenshotViews();

}  // namespace halvex::screenshots
