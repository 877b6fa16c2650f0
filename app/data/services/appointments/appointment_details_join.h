#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/treatment_links.h"

#include <vector>

namespace halvex {

// The current lists the appointment read model joins, in the order of the related streams.
struct AppointmentJoinInputs {
    const std::vector<Appointment>& appointments;  // deleted ones included
    const std::vector<Therapist>& therapists;
    const std::vector<Patient>& patients;
    const std::vector<AppointmentTreatment>& links;
    const std::vector<Treatment>& treatments;
    const std::vector<Complaint>& complaints;
    const std::vector<OfficeDocument>& documents;
    const std::vector<PatientSignature>& signatures;
    const std::vector<Prescription>& prescriptions;
    const std::vector<Room>& rooms;
    const std::vector<Office>& offices;  // the first one is the practice
    const std::vector<SentEmail>& sentEmails;
};

// One details value per appointment that has its records, in the order of the appointments. Index maps
// are built once, then one pass over the appointments: linear in the sizes of the lists.
std::vector<AppointmentWithDetails> joinAppointmentsWithDetails(const AppointmentJoinInputs& in);

}  // namespace halvex
