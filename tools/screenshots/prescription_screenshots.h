#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The prescription page of the sample practice: new (from a patient and from a booking), read, edit,
// orphan, billable, with deadline warnings, with other prescriptions, and the reports and notes tabs.
std::vector<ScreenshotView> prescriptionScreenshotViews();

}  // namespace halvex::screenshots
