#include "data/services/waitlist/waitlist_matching_sources.h"

#include "data/database/daos/office_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

namespace halvex {

WaitlistMatchingSources localWaitlistMatchingSources(UniversalEntityService& entities,
                                                     UniversalOneToManyService& children,
                                                     UniversalAssociationService& links,
                                                     UniversalDetailsService& details, AppointmentService& appointments,
                                                     db::OfficeDao& offices) {
    return WaitlistMatchingSources{
        .entries = [&entities] { return entities.observe<WaitlistEntry>(); },
        .therapists = [&entities, &children, &links,
                       &details] { return observeTherapistsWithDetails(entities, children, links, details); },
        .appointments = [&appointments] { return appointments.observeAppointmentsWithDetails(); },
        .office = [&offices] { return offices.watchOffice(); },
        .patients =
            [&entities] {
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
