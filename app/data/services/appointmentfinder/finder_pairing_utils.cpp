/*
 * Places a further plan's appointments in three passes of falling preference: next to primary
 * suggestions, on the plan's own suggestions, then in free therapist windows. The passes share the
 * result list, the occupied ranges and the used days, and one helper updates all three together.
 * Each pass stops once enough slots are placed, so a later pass only fills what the earlier ones
 * left open.
 */
#include "data/services/appointmentfinder/finder_pairing_utils.h"

#include "data/services/appointmentfinder/local_time.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

bool byStart(const DateTimeRange& a, const DateTimeRange& b) { return a.start < b.start; }

bool overlapsAny(const std::vector<DateTimeRange>& ranges, const DateTimeRange& slot) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const DateTimeRange& r) { return rangesOverlap(r, slot); });
}

// One single range must hold the whole slot; 08:00–10:00 and 10:00–12:00 as separate ranges don't
// cover 09:30–10:30.
bool coveredBy(const std::vector<DateTimeRange>& ranges, const DateTimeRange& slot) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const DateTimeRange& r) { return rangeCovers(r, slot); });
}

// The first therapist in priority order, with an id, one of whose available ranges covers the slot.
const Therapist* therapistCovering(const DateTimeRange& slot, const std::vector<Therapist>& therapists,
                                   const AvailabilityMap& availability) {
    for (const Therapist& t : therapists) {
        if (!t.id) continue;
        const auto it = availability.find(*t.id);
        if (it != availability.end() && coveredBy(it->second, slot)) return &t;
    }
    return nullptr;
}

// The pointer refers into the caller's therapist list, which outlives the window list. The rank is
// the position in that list, lower meaning preferred.
struct TherapistWindow {
    int rank;
    const Therapist* therapist;
    DateTimeRange window;
};

}  // namespace

std::vector<Pair> pairSuggestions(const AvailabilityMap& availability, const std::vector<QDate>& skippedDays,
                                  int durationMinutes, int needed, const std::vector<DateTimeRange>& occupiedIn,
                                  const std::vector<Therapist>& therapists,
                                  const std::vector<DateTimeRange>& ownSuggestions,
                                  const std::vector<DateTimeRange>& primarySuggestions) {
    std::vector<Pair> pairs;
    if (needed <= 0 || therapists.empty()) return pairs;

    // A working copy that grows with each accepted slot, so later slots can't land on earlier
    // ones.
    std::vector<DateTimeRange> occupied = occupiedIn;
    std::set<QDate> usedDays;
    const std::set<QDate> skipped(skippedDays.begin(), skippedDays.end());
    const auto isSkipped = [&](const Timestamp& t) { return skipped.contains(localDate(t)); };
    const auto isUsed = [&](const Timestamp& t) { return usedDays.contains(localDate(t)); };
    const auto full = [&] { return int(pairs.size()) >= needed; };
    // All slots must be recorded through here: leaving out the occupied range or the used day
    // would let a later pass reuse that time or day.
    const auto accept = [&](const DateTimeRange& r, const Therapist& t) {
        pairs.push_back({r, t});
        occupied.push_back(r);
        usedDays.insert(localDate(r.start));
    };

    std::vector<DateTimeRange> primary = primarySuggestions;
    std::stable_sort(primary.begin(), primary.end(), byStart);
    std::vector<DateTimeRange> own = ownSuggestions;
    std::stable_sort(own.begin(), own.end(), byStart);

    // Directly after, else directly before, each primary suggestion.
    for (const DateTimeRange& p : primary) {
        if (full()) break;
        if (isSkipped(p.start)) continue;
        // The order gives the slot after precedence. For a primary of 10:00–10:30 and 30 minutes,
        // 10:30–11:00 is tried first, then 09:30–10:00.
        const DateTimeRange tries[] = {{p.end, addMinutes(p.end, durationMinutes)},
                                       {addMinutes(p.start, -durationMinutes), p.start}};
        for (const DateTimeRange& r : tries) {
            if (overlapsAny(occupied, r)) continue;
            // Without a covering therapist the loop goes on to the other side, and the primary
            // suggestion may end up with no neighbour.
            if (const Therapist* t = therapistCovering(r, therapists, availability)) {
                accept(r, *t);
                break;
            }
        }
    }

    // The plan's own suggestions on days not used yet.
    for (const DateTimeRange& s : own) {
        if (full()) break;
        if (isUsed(s.start) || isSkipped(s.start) || overlapsAny(occupied, s)) continue;
        // The empty map passes no blocked times, so blocking plays no part in this choice.
        if (const auto t = resolveTherapistForSlot(s, therapists, availability, BlockedMap{})) accept(s, *t);
    }

    // Free windows of the therapists on days without a primary suggestion.
    if (!full()) {
        // Holds the days of all primary suggestions, including those that got no neighbour above,
        // so the window pass leaves such days alone.
        std::set<QDate> primaryDays;
        for (const DateTimeRange& p : primary) primaryDays.insert(localDate(p.start));
        std::vector<TherapistWindow> windows;
        for (size_t rank = 0; rank < therapists.size(); ++rank) {
            const Therapist& t = therapists[rank];
            if (!t.id) continue;
            const auto it = availability.find(*t.id);
            if (it == availability.end()) continue;
            for (const DateTimeRange& w : it->second) windows.push_back({int(rank), &t, w});
        }
        // Earliest start wins across all therapists, and list order only breaks ties. As the first
        // fit uses up its day, this sort also decides who gets that day.
        std::stable_sort(windows.begin(), windows.end(), [](const TherapistWindow& a, const TherapistWindow& b) {
            if (!a.window.start.isSameInstant(b.window.start)) return a.window.start < b.window.start;
            return a.rank < b.rank;
        });
        for (const TherapistWindow& w : windows) {
            if (full()) break;
            const Timestamp& ws = w.window.start;
            if (isUsed(ws) || isSkipped(ws) || primaryDays.contains(localDate(ws))) continue;
            // Steps count from the window's start, not from the full hour. In a window 08:10–09:00
            // with 30 minutes, 08:10 and 08:25 are tried; 08:40 would end at 09:10, past the
            // window. A slot may end exactly with the window.
            for (Timestamp s = ws; addMinutes(s, durationMinutes) <= w.window.end; s = addMinutes(s, 15)) {
                const DateTimeRange r{s, addMinutes(s, durationMinutes)};
                if (overlapsAny(occupied, r)) continue;
                accept(r, *w.therapist);
                break;
            }
        }
    }

    // Slots were added pass by pass, so a window slot can precede an earlier-dated own suggestion
    // until this sort.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.range.start < b.range.start; });
    return pairs;
}

}  // namespace halvex
