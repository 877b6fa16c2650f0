#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The anamnesis form editor (a stored form, a new one, one after an import), its preview with answers,
// the complaints sample with a drawing, and the import dialog choosing and analysing a photo.
std::vector<ScreenshotView> anamnesisScreenshotViews();

}  // namespace halvex::screenshots
