#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The PDF viewer with a branded document of three pages, and document thumbnails with the QR code.
std::vector<ScreenshotView> pdfScreenshotViews();

}  // namespace halvex::screenshots
