#pragma once

#include "data/entities/db/appointment.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/therapist.h"

#include <optional>

namespace halvex {

// A patient with the assigned therapist and the next appointment, for the screens; never stored.
struct PatientWithDetails {
    friend bool operator==(const PatientWithDetails&, const PatientWithDetails&) = default;
    Patient patient;
    std::optional<Therapist> therapist;          // the one whose id is the patient's therapistId
    std::optional<Appointment> nextAppointment;  // earliest planned, live appointment after now

    // The given patient; the given therapist, or the current one when none is given.
    PatientWithDetails copyWith(Patient newPatient, std::optional<Therapist> newTherapist = std::nullopt) const {
        return {.patient = std::move(newPatient),
                .therapist = newTherapist ? std::move(newTherapist) : therapist,
                .nextAppointment = nextAppointment};
    }
};

}  // namespace halvex
