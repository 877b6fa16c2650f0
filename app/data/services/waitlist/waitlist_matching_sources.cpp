/*
 * Bundles the queries of the waitlist matching into callables. Nothing is read while the object is
 * built: a lambda calls its service or the DAO when the matching invokes it. The lambdas hold
 * references, so the three services and the DAO have to outlive the returned object.
 */
#include "data/services/waitlist/waitlist_matching_sources.h"

#include "data/database/daos/office_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

WaitlistMatchingSources localWaitlistMatchingSources(UniversalEntityService& entities, TherapistService& therapists,
                                                     AppointmentService& appointments, db::OfficeDao& offices) {
    return WaitlistMatchingSources{
        .entries = [&entities] { return entities.observe<WaitlistEntry>(); },
        .therapists = [&therapists] { return therapists.observeTherapistsWithDetails(); },
        .appointments = [&appointments] { return appointments.observeAppointmentsWithDetails(); },
        .office = [&offices] { return offices.watchOffice(); },
        .patients =
            [&entities] {
                // Each emitted list is rebuilt in the same order with only `patient` set; the
                // other fields of PatientWithDetails keep their defaults.
                return entities.observe<Patient>().map([](const std::vector<Patient>& patients) {
                    std::vector<PatientWithDetails> out;
                    out.reserve(patients.size());
                    for (const auto& p : patients) out.push_back(PatientWithDetails{.patient = p});
                    return out;
                });
            },
        .getOffice = [&offices] { return offices.getOffice(); },
    };
}

}  // namespace halvex
