#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The message to one patient: empty, with a template applied, while sending, and its template dialog.
std::vector<ScreenshotView> patientScreenshotViews();

}  // namespace halvex::screenshots
