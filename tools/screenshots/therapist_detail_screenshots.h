#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The therapist page on each tab, in edit and create mode, for a colleague, without a feed link or
// offers, and with each of its dialogs.
std::vector<ScreenshotView> therapistDetailScreenshotViews();

}  // namespace halvex::screenshots
