#pragma once

#include "data/services/waitlist/waitlist_matching_service.h"

namespace halvex {

class AppointmentService;
class TherapistService;
class UniversalEntityService;
namespace db {
class OfficeDao;
}

// The matching's inputs: the live waitlist entries, the therapist service's joined therapists, the
// shared appointment stream, the practice row and the patients of the local cache.
WaitlistMatchingSources localWaitlistMatchingSources(UniversalEntityService& entities, TherapistService& therapists,
                                                     AppointmentService& appointments, db::OfficeDao& offices);

}  // namespace halvex
