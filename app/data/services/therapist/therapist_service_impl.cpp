#include "data/services/therapist/therapist_service_impl.h"

#include "data/services/details/universal_details_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

namespace halvex {

Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails(UniversalEntityService& entities,
                                                                       UniversalOneToManyService& children,
                                                                       UniversalAssociationService& links,
                                                                       UniversalDetailsService& details) {
    // The combiner reads the related inputs by position: absences, treatment links, working hours,
    // treatments, shifts, meetings.
    return details.observeList(
        entities.observe<Therapist>(),
        std::tuple{children.observe<TherapistAbsence>(), links.observe<TherapistTreatment>(),
                   children.observe<TherapistWorkingHour>(), entities.observeAllIncludingDeleted<Treatment>(),
                   children.observe<TherapistShift>(), children.observe<TherapistMeeting>()},
        [](const std::vector<Therapist>& therapists, const std::vector<TherapistAbsence>& absences,
           const std::vector<TherapistTreatment>& treatmentLinks, const std::vector<TherapistWorkingHour>& hours,
           const std::vector<Treatment>& catalogue, const std::vector<TherapistShift>& shifts,
           const std::vector<TherapistMeeting>& meetings) -> QCoro::Task<std::vector<TherapistWithDetails>> {
            co_return TherapistWithDetails::join({therapists, absences, treatmentLinks, hours, catalogue, shifts, meetings});
        });
}

Stream<std::vector<TherapistWithDetails>> TherapistServiceImpl::observeTherapistsWithDetails() {
    return halvex::observeTherapistsWithDetails(m_entities, m_children, m_links, m_details);
}

}  // namespace halvex
