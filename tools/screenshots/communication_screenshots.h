#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The messages screen's tabs for an admin and a receptionist, the empty and loading lists, messaging off,
// the settings of a practice without statutory patients and after a failed read, the correction dialog,
// the footer editor and both footer dialogs.
std::vector<ScreenshotView> communicationScreenshotViews();

}  // namespace halvex::screenshots
