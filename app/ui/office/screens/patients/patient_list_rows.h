#pragma once

#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist.h"

#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace halvex {

// How a row shows the start of the patient's next appointment.
enum class NextAppointmentText {
    // "Heute 10:00", "Morgen 10:00", else "Mi., 18.03. 10:00" (the patient list).
    relative,
    // "Mi., 18.03. 10:00" (the patient picker).
    shortWeekday,
};

// One patient row for the list views: id, firstName, lastName, imageUrl, name, birthDate ("dd.MM.yyyy"
// or ""), birthdayToday, phone, nextAppointment, address, therapistId (0 without), therapistName,
// therapistColor (transparent without) and pending.
QVariantMap patientListRow(const PatientWithDetails& p, bool pending, NextAppointmentText next);

// The therapist chips of the filter row: {id, name, color} of each therapist with an id, in list order.
QVariantList therapistChipList(const std::vector<Therapist>& therapists);

}  // namespace halvex
