#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The dialogs of the appointment conflict flow: the conflict, the transfer target and the unfit question.
std::vector<ScreenshotView> therapistDialogScreenshotViews();

}  // namespace halvex::screenshots
