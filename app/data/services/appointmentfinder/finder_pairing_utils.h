#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/therapist.h"
#include "data/services/appointmentfinder/finder_priority_utils.h"

#include <QDate>

#include <vector>

namespace halvex {

// A slot of a further plan and the therapist chosen for it.
struct Pair {
    DateTimeRange range;
    Therapist therapist;
};

// Places up to `needed` appointments of a further plan, at most one a day, so that the patient comes
// once for both plans: directly after (else before) each primary suggestion, then on the plan's own
// suggestions, then in the therapists' free windows on days without a primary suggestion. Nothing
// lands on a skipped day or over an occupied range. Sorted by start.
std::vector<Pair> pairSuggestions(const AvailabilityMap& availability, const std::vector<QDate>& skippedDays,
                                  int durationMinutes, int needed, const std::vector<DateTimeRange>& occupied,
                                  const std::vector<Therapist>& therapists,
                                  const std::vector<DateTimeRange>& ownSuggestions,
                                  const std::vector<DateTimeRange>& primarySuggestions);

}  // namespace halvex
