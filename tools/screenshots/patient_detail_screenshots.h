#pragma once

#include "screenshot_views.h"

namespace halvex::screenshots {

// The patient page of the sample practice: read, edit, new patient, highlighted missing fields, the
// completeness banner (incomplete, complete), a private patient, a one-therapist practice and a
// practice-form anamnesis.
std::vector<ScreenshotView> patientDetailScreenshotViews();

}  // namespace halvex::screenshots
