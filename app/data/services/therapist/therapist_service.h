#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist_with_details.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace halvex {

// Which roles the practice's therapists fill: each flag is true when a therapist of the role exists, and
// all are true when no role is in use at all. Deleted therapists do not count.
struct TherapistRoleUsage {
    bool usesTreatments = true;
    bool usesSportTherapies = true;
    bool usesServiceBlocks = true;

    static TherapistRoleUsage fromTherapists(const std::vector<Therapist>& therapists) {
        bool physio = false, sport = false, heilpraktiker = false;
        for (const Therapist& t : therapists) {
            if (t.deleted) continue;
            for (TherapistRole r : t.roleList()) {
                physio |= r == TherapistRole::physiotherapist;
                sport |= r == TherapistRole::sportTherapist;
                heilpraktiker |= r == TherapistRole::heilpraktiker;
            }
        }
        if (!physio && !sport && !heilpraktiker) return {};
        return {physio, sport, heilpraktiker};
    }
    friend bool operator==(const TherapistRoleUsage&, const TherapistRoleUsage&) = default;
};

// The practice's therapists, as the shell, the onboarding overlay and the openers read them.
class TherapistService {
public:
    virtual ~TherapistService() = default;
    // Every therapist that is not deleted, active or not, in table order, with its details; a new value
    // whenever one of the joined local tables changes (paced by the details service).
    virtual Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails() = 0;

    // The only therapist that is not deleted (`active` is not looked at); none for none or several.
    static std::optional<Therapist> soleActiveTherapist(const std::vector<Therapist>& therapists) {
        std::optional<Therapist> sole;
        for (const Therapist& t : therapists) {
            if (t.deleted) continue;
            if (sole) return std::nullopt;
            sole = t;
        }
        return sole;
    }
};

}  // namespace halvex
