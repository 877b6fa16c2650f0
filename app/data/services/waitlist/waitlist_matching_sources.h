#pragma once

#include "data/services/waitlist/waitlist_matching_service.h"

namespace halvex {

class AppointmentService;
class UniversalAssociationService;
class UniversalDetailsService;
class UniversalEntityService;
class UniversalOneToManyService;
namespace db {
class OfficeDao;
}

// The matching's inputs from the local cache: the live waitlist entries, therapists joined with their
// working time, the shared appointment stream, the practice row and the patients. Stands in for the
// therapist and patient services until they are registered.
WaitlistMatchingSources localWaitlistMatchingSources(UniversalEntityService& entities,
                                                     UniversalOneToManyService& children,
                                                     UniversalAssociationService& links,
                                                     UniversalDetailsService& details, AppointmentService& appointments,
                                                     db::OfficeDao& offices);

}  // namespace halvex
