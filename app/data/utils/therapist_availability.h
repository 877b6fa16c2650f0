#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"

#include <optional>
#include <vector>

namespace halvex {

// The number of active therapists without availability: without weekly working hours, or, when the
// practice schedules by roster, without dated shifts.
int therapistsWithoutAvailabilityCount(const std::vector<TherapistWithDetails>& therapists, const std::optional<Office>& office);

}  // namespace halvex
