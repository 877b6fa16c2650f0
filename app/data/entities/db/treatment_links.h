#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <optional>

namespace halvex {

// One treatment prescribed on one prescription (table "prescription_treatment"). Links are never
// changed in place: only created, replaced or removed.
struct PrescriptionTreatment {
    std::optional<qint64> id;
    Timestamp createdAt;
    qint64 officeId = 0;
    qint64 prescriptionId = 0;
    qint64 treatmentId = 0;
    qint64 count = 1;  // prescribed units

    static PrescriptionTreatment fromJson(const Json& row);
    // "created_at" is written as held: a UTC value with "Z", a local one without zone designator.
    Json toJson() const;
};

// One treatment given in one appointment (table "appointment_treatment").
struct AppointmentTreatment {
    std::optional<qint64> id;
    Timestamp createdAt;
    qint64 officeId = 0;
    qint64 appointmentId = 0;
    qint64 treatmentId = 0;

    static AppointmentTreatment fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
