#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The dialogs of the calendar's actions: blocker label, blocker, day note, other therapist, absence.
std::vector<ScreenshotView> calendarDialogScreenshotViews();

}  // namespace halvex::screenshots
