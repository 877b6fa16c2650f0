/*
 * Pure rules over therapist lists: which one is the sole one not deleted, which are offered for a
 * choice, and a flag stream that applies the first rule to each list.
 */
#include "data/services/therapist/therapist_service.h"

namespace halvex {

std::optional<Therapist> TherapistService::soleActiveTherapist(const std::vector<Therapist>& therapists) {
    std::optional<Therapist> sole;
    for (const Therapist& t : therapists) {
        if (t.deleted) continue;
        // A second one settles it: two live therapists give none without reading further, and an
        // empty list ends at none too.
        if (sole) return std::nullopt;
        sole = t;
    }
    return sole;
}

std::vector<Therapist> TherapistService::selectableTherapists(const std::vector<Therapist>& therapists,
                                                              std::optional<qint64> keepId) {
    std::vector<Therapist> out;
    for (const Therapist& t : therapists)
        if (t.active || (keepId && t.id == keepId)) out.push_back(t);
    return out;
}

Stream<bool> TherapistService::isSingleTherapistPractice(const Stream<std::vector<Therapist>>& therapists) {
    return therapists.map([](const std::vector<Therapist>& list) { return soleActiveTherapist(list).has_value(); })
        .distinct();
}

}  // namespace halvex
