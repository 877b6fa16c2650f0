#pragma once

#include "screenshot_views.h"

#include <vector>

namespace halvex::screenshots {

// The bank receipt page (fitting, short from another name, unassigned, loading) and its assignment
// dialog, plain and searched.
std::vector<ScreenshotView> bankReceiptScreenshotViews();

}  // namespace halvex::screenshots
