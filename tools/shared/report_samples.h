#pragma once

// Report pages of the sample practice for QML tests and pictures, without services: drafts in memory,
// the AI and the save answered here. Kinds: "empty" (no report yet, a previous one to take over),
// "written" (a saved report, no previous one), "draft" (a restored draft), "ai" (the AI running),
// "saving" (a save under way), "failing" (every save and AI request fails).
#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include <QString>

namespace halvex::samples {

void openSampleReport(ReportPage& page, const QString& kind);
// How often the sample's save was called since the last opening.
int sampleReportSaves();

}  // namespace halvex::samples
