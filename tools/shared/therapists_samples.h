#pragma once

// The sample practice's therapists list for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The list's view model: "team" (five therapists: with pictures and working hours, one inactive, one
// without working hours, one with two open absence requests, one only a Heilpraktiker with two service
// blocks, one on a two-week rotation), "empty" (no therapist), "loading" (the list never arrives),
// "inactive" (only inactive therapists) and "roster" (the team in a practice that plans by roster).
// With "-norights" appended the person may neither create therapists nor manage absences. Opened
// cards and the create action are noted on the parent's property "openedTag" ("therapist_<id>",
// "therapist_null").
QObject* sampleTherapistsViewModel(const QString& kind, QObject* parent);

}  // namespace halvex::samples
