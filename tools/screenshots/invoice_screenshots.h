#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The invoice area's bank receipts views (all statuses, the chargeback hint, empty) and its settings
// tab (read, edit, without bank) with the invoice number section.
std::vector<ScreenshotView> invoiceScreenshotViews();

}  // namespace halvex::screenshots
