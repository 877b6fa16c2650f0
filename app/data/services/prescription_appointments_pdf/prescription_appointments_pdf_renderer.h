#pragma once

#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_data.h"

#include <QByteArray>

namespace halvex {

// Draws the appointments overview: branded A4 letter with the patient's address, the prescription's
// meta lines and the table of appointments, flowing over as many pages as it needs.
class PrescriptionAppointmentsPdfRenderer {
public:
    QByteArray buildPdf(const PrescriptionAppointmentsPdfData& data) const;
};

}  // namespace halvex
