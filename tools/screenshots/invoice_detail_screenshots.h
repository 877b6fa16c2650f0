#pragma once

#include "screenshot_views.h"

#include <vector>

namespace halvex::screenshots {

// The invoice page in each of its states, and its dialogs: the assign dialog, the partial-payment
// question, the refund question.
std::vector<ScreenshotView> invoiceDetailScreenshotViews();

}  // namespace halvex::screenshots
