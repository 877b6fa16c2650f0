#pragma once

// Appointment planners of the sample practice for QML tests and pictures: the real finder and the
// device's availability parser over fixed feeds, around the clock's today. Kinds:
// "suggestions" (one physiotherapy plan, Lena available Mo–Fr 9–12 Uhr: suggestions in every week),
// "columns" (a physiotherapy and a sport-therapy plan, both with confirmed slots: column mode), "creating" (the
// same, allowed to create, without the services that store: creating starts and fails),
// "banner" (opened without the prescription step, two active prescriptions), "created" (the same just
// created), "skipped" (one plan opened without the prescription step), "noTherapist" (the plan has no therapist yet: the weeks are covered), "waitlist" (two weeks
// from a waitlist entry), "single" (a single-therapist practice with one plan), "empty" (no availability).
#include "ui/office/screens/patients/detail/addappointment/add_appointment_finder_page.h"

#include <QString>

namespace halvex::samples {

void openSamplePlanner(AddAppointmentFinderPage& page, const QString& kind);

}  // namespace halvex::samples
