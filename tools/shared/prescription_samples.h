#pragma once

// Prescription pages of the sample practice for QML tests and pictures, without services: the view
// model starts from the patient and the prescription, and the page is given the rest directly.
// Kinds: "new", "newBooking", "read", "edit", "orphan", "billable", "deadlines", "history", "emptyFields",
// "mixedHistory" (a sport-therapy one among them), "upcoming" (future appointments only), "noAppointments",
// "billed" (read, with an issued invoice), "completeBanner" (in edit mode with a scan, only the findings
// missing).
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include <QString>

namespace halvex::samples {

void fillPrescriptionPage(PrescriptionDetailPage& page, const QString& kind);
// A photographed paper prescription (JPEG).
QByteArray samplePrescriptionScan();

}  // namespace halvex::samples
