#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The practice screen's rooms and accident insurers tabs over sample lists (with their dialogs, an
// empty list and a search without result), its documents tabs (print templates, the texts patients
// sign, portrait) and the text editor with the standard and the practice's own text.
std::vector<ScreenshotView> officeCatalogScreenshotViews();

}  // namespace halvex::screenshots
