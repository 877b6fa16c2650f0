#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/therapist.h"
#include "data/entities/enums/appointment_enums.h"

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// Therapist id -> ranges (a missing id has none).
using AvailabilityMap = std::map<qint64, std::vector<DateTimeRange>>;
// Therapist id -> ranges in which the therapist cannot work.
using BlockedMap = std::map<qint64, std::vector<DateTimeRange>>;

// Each therapist keeps only the time that no therapist before it in the priority order offers.
AvailabilityMap cutAvailabilityByPriority(const std::vector<qint64>& therapistIds, const AvailabilityMap& availability);
// The rule of cutOutRanges: each cut removes its span from every range it overlaps.
std::vector<DateTimeRange> subtractRanges(const std::vector<DateTimeRange>& ranges,
                                          const std::vector<DateTimeRange>& cuts);

// The first therapist (with an id) whose availability covers the slot; else the first one (with an
// id) not blocked during it; else the first of the list; none for an empty list.
std::optional<Therapist> resolveTherapistForSlot(const DateTimeRange& slot, const std::vector<Therapist>& therapists,
                                                 const AvailabilityMap& availability, const BlockedMap& blocked);
// A moved slot keeps its therapist when that one is free; else the resolved therapist when free; else none.
std::optional<Therapist> therapistForDroppedSlot(const DateTimeRange& slot, const Therapist& preferred,
                                                 const std::vector<Therapist>& therapists,
                                                 const AvailabilityMap& availability, const BlockedMap& blocked);
// False for a therapist without id.
bool isTherapistBlockedForSlot(const DateTimeRange& slot, const Therapist& therapist, const BlockedMap& blocked);

bool therapistMatchesType(const Therapist& therapist, AppointmentType type);
// All therapists without a type; else those of the type, in their order.
std::vector<Therapist> therapistsForPrescriptionType(const std::vector<Therapist>& therapists,
                                                     std::optional<AppointmentType> type);

}  // namespace halvex
