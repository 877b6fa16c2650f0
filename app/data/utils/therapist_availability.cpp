/*
 * Counts therapists who are active, not deleted and have no entries of the kind the office's
 * scheduling mode uses.
 */
#include "data/utils/therapist_availability.h"

namespace halvex {

int therapistsWithoutAvailabilityCount(const std::vector<TherapistWithDetails>& therapists, const std::optional<Office>& office) {
    // Without an office the weekly working hours decide.
    const bool roster = office && office->effectiveSchedulingMode() == SchedulingMode::roster;
    int count = 0;
    for (const TherapistWithDetails& t : therapists) {
        if (!t.therapist.active || t.therapist.deleted) continue;
        if (roster ? t.shifts.empty() : t.workingHours.empty()) ++count;
    }
    return count;
}

}  // namespace halvex
