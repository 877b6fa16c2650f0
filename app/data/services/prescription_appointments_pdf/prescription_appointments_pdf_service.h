#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

// Builds, prints and files the list of one prescription's appointments.
class PrescriptionAppointmentsPdfService {
public:
    virtual ~PrescriptionAppointmentsPdfService() = default;
    // False without a practice record; true once the list went to printing (or sharing) and was filed
    // among the patient's documents.
    virtual QCoro::Task<bool> printAppointments(std::vector<AppointmentWithDetails> canceledAppointments,
                                                qint64 numberOfAppointments, PatientWithDetails patient,
                                                std::vector<AppointmentWithDetails> appointments,
                                                PrescriptionWithDetails prescription) = 0;
};

}  // namespace halvex
