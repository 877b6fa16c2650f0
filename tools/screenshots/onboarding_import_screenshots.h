#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The wizard's patient import (idle, unreadable file, mapping, preview, no name column, importing,
// finished), calendar import (idle, loaded, nothing matched, no therapist, the export help) and the bank
// and sender-domain steps (before, started or connected, and failed).
std::vector<ScreenshotView> onboardingImportScreenshotViews();

}  // namespace halvex::screenshots
