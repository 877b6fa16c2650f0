#pragma once

// Appointment pages of the sample practice for QML tests and pictures, without services: the view model
// starts from the appointment and the page is given the rest directly. Times lie around the clock's now.
// Kinds: "planned" (in an hour, a statutory prescription, the middle of the therapist's three today),
// "pastPlanned" (ended two hours ago without status), "requested" (an online request), "canceled"
// (cancelled late with a reason), "invoiced" (not shown up, its no-show invoice exists), "heilpraktiker",
// "orphan" (without real prescription), "none" (without prescription), "blocker", "deleted" (the
// patient was deleted), "images" (with photos and videos), "uploading", "billed" (prescription billed).
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include <QString>
#include <QVariantMap>

namespace halvex::samples {

// The opened appointment of a kind; with an id, that appointment of the kind's therapist day or
// prescription instead.
AppointmentWithDetails sampleDetailAppointment(const QString& kind, std::optional<qint64> appointmentId = std::nullopt);
void fillAppointmentDetailPage(AppointmentDetailPage& page, const QString& kind,
                               std::optional<qint64> appointmentId = std::nullopt);

}  // namespace halvex::samples
