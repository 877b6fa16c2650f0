/*
 * Chooses a therapist for an appointment slot from an ordered list and from maps of ranges keyed
 * by therapist id. List order is the priority: cutAvailabilityByPriority gives shared time to the
 * earlier therapist, and resolveTherapistForSlot takes the first match in each of its passes.
 * therapistForDroppedSlot builds on that choice but checks it again for blocked time, because the
 * resolver's last fallback ignores blocks. The functions keep no state between calls.
 */
#include "data/services/appointmentfinder/finder_priority_utils.h"

#include "data/services/appointmentfinder/appointment_finder.h"
#include "data/services/appointmentfinder/local_time.h"

namespace halvex {

namespace {

// A missing id yields a static empty vector, so the returned reference stays valid after the call.
// For a known id it points into the map, which must outlive its use.
const std::vector<DateTimeRange>& rangesOf(const std::map<qint64, std::vector<DateTimeRange>>& map, qint64 id) {
    static const std::vector<DateTimeRange> none;
    const auto it = map.find(id);
    return it == map.end() ? none : it->second;
}

bool overlapsAny(const std::vector<DateTimeRange>& ranges, const DateTimeRange& slot) {
    for (const auto& r : ranges)
        if (rangesOverlap(r, slot)) return true;
    return false;
}

bool coversSlot(const std::vector<DateTimeRange>& ranges, const DateTimeRange& slot) {
    // One range has to cover the slot alone: 09:00–10:00 and 10:00–11:00 together do not cover
    // 09:30–10:30.
    for (const auto& r : ranges)
        if (rangeCovers(r, slot)) return true;
    return false;
}

}  // namespace

std::vector<DateTimeRange> subtractRanges(const std::vector<DateTimeRange>& ranges,
                                          const std::vector<DateTimeRange>& cuts) {
    return cutOutRanges(ranges, cuts);
}

AvailabilityMap cutAvailabilityByPriority(const std::vector<qint64>& therapistIds,
                                          const AvailabilityMap& availability) {
    std::vector<DateTimeRange> taken;
    AvailabilityMap result;
    for (const qint64 id : therapistIds) {
        // With A free 09:00–12:00 and B free 10:00–14:00, the order A, B leaves B 12:00–14:00. Ids
        // must be distinct, since a repeated one is cut by its own time and overwrites its first
        // entry.
        std::vector<DateTimeRange> remaining = subtractRanges(rangesOf(availability, id), taken);
        // Copying into taken has to come before the move below, which gives the ranges away.
        taken.insert(taken.end(), remaining.begin(), remaining.end());
        result[id] = std::move(remaining);
    }
    return result;
}

std::optional<Therapist> resolveTherapistForSlot(const DateTimeRange& slot, const std::vector<Therapist>& therapists,
                                                 const AvailabilityMap& availability, const BlockedMap& blocked) {
    if (therapists.empty()) return std::nullopt;
    for (const Therapist& t : therapists)
        if (t.id && coversSlot(rangesOf(availability, *t.id), slot)) return t;
    for (const Therapist& t : therapists)
        if (t.id && !overlapsAny(rangesOf(blocked, *t.id), slot)) return t;
    return therapists.front();
}

bool isTherapistBlockedForSlot(const DateTimeRange& slot, const Therapist& therapist, const BlockedMap& blocked) {
    return therapist.id && overlapsAny(rangesOf(blocked, *therapist.id), slot);
}

std::optional<Therapist> therapistForDroppedSlot(const DateTimeRange& slot, const Therapist& preferred,
                                                 const std::vector<Therapist>& therapists,
                                                 const AvailabilityMap& availability, const BlockedMap& blocked) {
    // A preferred therapist without an id counts as not blocked and is returned here.
    if (!isTherapistBlockedForSlot(slot, preferred, blocked)) return preferred;
    const auto resolved = resolveTherapistForSlot(slot, therapists, availability, blocked);
    if (resolved && !isTherapistBlockedForSlot(slot, *resolved, blocked)) return resolved;
    return std::nullopt;
}

bool therapistMatchesType(const Therapist& therapist, AppointmentType type) {
    switch (type) {
        case AppointmentType::physiotherapie:
            return therapist.isPhysiotherapist();
        case AppointmentType::sporttherapie:
            return therapist.isSportTherapist();
        case AppointmentType::heilpraktiker:
            return therapist.isHeilpraktiker();
    }
    // Reached when the value matches none of the enumerators above.
    return false;
}

std::vector<Therapist> therapistsForPrescriptionType(const std::vector<Therapist>& therapists,
                                                     std::optional<AppointmentType> type) {
    if (!type) return therapists;
    std::vector<Therapist> out;
    for (const Therapist& t : therapists)
        if (therapistMatchesType(t, *type)) out.push_back(t);
    return out;
}

}  // namespace halvex
