#pragma once

#include "screenshot_views.h"

#include <QString>

namespace halvex::screenshots {

// Puts the sample practice screen of that kind (office_samples.h) into the page's practice screen and
// opens the tab with that key.
void setUpOfficeScreen(QQuickItem* root, const QString& kind, const QString& tabKey);

// The practice screen's tabs for an admin and a receptionist, the settings with and without a
// questionnaire PIN and without a practice record, and the meeting's delete question; the master data
// per bank status and for a private practice, the bank removal question, and the edit screen (editable,
// read-only for a receptionist, its discard dialog and a refused IBAN).
std::vector<ScreenshotView> officeScreenshotViews();

}  // namespace halvex::screenshots
