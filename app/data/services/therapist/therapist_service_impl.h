#pragma once

#include "data/services/therapist/therapist_service.h"

namespace halvex {

class UniversalEntityService;
class UniversalOneToManyService;
class UniversalAssociationService;
class UniversalDetailsService;

// A new combination of the live therapists with their absences, treatment links, working hours,
// treatments (deleted ones included), shifts and meetings, paced by the details service. Each call has
// its own pacing; the related inputs are the sync services' shared streams.
Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails(UniversalEntityService& entities,
                                                                       UniversalOneToManyService& children,
                                                                       UniversalAssociationService& links,
                                                                       UniversalDetailsService& details);

class TherapistServiceImpl : public TherapistService {
public:
    TherapistServiceImpl(UniversalEntityService& entities, UniversalOneToManyService& children,
                         UniversalAssociationService& links, UniversalDetailsService& details)
        : m_entities(entities), m_children(children), m_links(links), m_details(details) {}

    Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails() override;

private:
    UniversalEntityService& m_entities;
    UniversalOneToManyService& m_children;
    UniversalAssociationService& m_links;
    UniversalDetailsService& m_details;
};

}  // namespace halvex
