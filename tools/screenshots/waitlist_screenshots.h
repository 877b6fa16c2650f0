#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The waitlist (empty, with urgent, matched and expired rows), the entry editor (new, existing over two
// weeks, three days over one week) and the online requests (empty, with a past one), on Wednesday
// 11 March 2026 at 10:40.
std::vector<ScreenshotView> waitlistScreenshotViews();

}  // namespace halvex::screenshots
