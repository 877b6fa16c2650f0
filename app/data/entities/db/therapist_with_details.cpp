/*
 * Assembles read models from flat record lists. join groups the lists by therapist id once and
 * then looks each therapist up, while joinOne scans them for a single therapist. Both copy the
 * records, so a result outlives its Sources.
 */
#include "data/entities/db/therapist_with_details.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace halvex {

namespace {

template <typename T>
std::unordered_map<qint64, std::vector<T>> byTherapist(const std::vector<T>& rows) {
    std::unordered_map<qint64, std::vector<T>> out;
    // Appending keeps list order within each group.
    for (const auto& r : rows) out[r.therapistId].push_back(r);
    return out;
}

template <typename T>
std::vector<T> rowsOf(const std::unordered_map<qint64, std::vector<T>>& groups, const std::optional<qint64>& id) {
    // A therapist not saved yet owns nothing, not even rows whose therapistId is still 0.
    if (!id) return {};
    const auto it = groups.find(*id);
    return it == groups.end() ? std::vector<T>() : it->second;
}

}  // namespace

std::vector<TherapistWithDetails> TherapistWithDetails::join(const Sources& s) {
    // Points into s.catalogue to avoid copies. If an id occurs twice, emplace keeps the first
    // entry.
    std::unordered_map<qint64, const Treatment*> catalogue;
    for (const auto& t : s.catalogue)
        if (t.id) catalogue.emplace(*t.id, &t);
    const auto links = byTherapist(s.links);
    const auto absences = byTherapist(s.absences);
    const auto hours = byTherapist(s.workingHours);
    const auto shifts = byTherapist(s.shifts);

    std::vector<TherapistWithDetails> out;
    out.reserve(s.therapists.size());
    for (const auto& t : s.therapists) {
        if (t.deleted) continue;
        TherapistWithDetails d{.therapist = t};
        for (const auto& link : rowsOf(links, t.id)) {
            const auto it = catalogue.find(link.treatmentId);
            // Two links to the same treatment add it twice here.
            if (it != catalogue.end()) d.treatments.push_back(*it->second);
        }
        d.absences = rowsOf(absences, t.id);
        d.workingHours = rowsOf(hours, t.id);
        d.shifts = rowsOf(shifts, t.id);
        d.meetings = s.meetings;
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<TherapistWithDetails> TherapistWithDetails::joinOne(const Sources& s) {
    const auto live = std::find_if(s.therapists.begin(), s.therapists.end(), [](const Therapist& t) { return !t.deleted; });
    if (live == s.therapists.end()) return std::nullopt;
    const std::optional<qint64> id = live->id;
    auto own = [&id](const auto& rows) {
        std::decay_t<decltype(rows)> out;
        for (const auto& r : rows)
            if (id && r.therapistId == *id) out.push_back(r);
        return out;
    };
    std::unordered_set<qint64> linked;
    for (const auto& link : own(s.links)) linked.insert(link.treatmentId);
    TherapistWithDetails d{.therapist = *live};
    // erase returns 1 for the first match and 0 afterwards, so a treatment is added once however
    // many links or catalogue rows repeat its id.
    for (const auto& t : s.catalogue)
        if (t.id && linked.erase(*t.id)) d.treatments.push_back(t);
    d.absences = own(s.absences);
    d.workingHours = own(s.workingHours);
    d.shifts = own(s.shifts);
    d.meetings = s.meetings;
    return d;
}

}  // namespace halvex
