#pragma once

#include "data/entities/db/therapist.h"
#include "data/entities/enums/appointment_enums.h"

#include <vector>

namespace halvex {

// Which practice functions the practice's therapists fill, and what the practice therefore offers:
// appointment and prescription types and the catalogue sections. Deleted therapists do not count,
// inactive ones do; a therapist with several roles counts for each.
struct TherapistRoleUsage {
    bool hasPhysiotherapist = false;
    bool hasSportTherapist = false;
    bool hasHeilpraktiker = false;

    static TherapistRoleUsage fromTherapists(const std::vector<Therapist>& therapists);

    // physiotherapie, sporttherapie, heilpraktiker for the roles in use, in this order; physiotherapie
    // alone when none is.
    std::vector<AppointmentType> appointmentTypes() const;
    // The same without heilpraktiker (a Heilpraktiker takes no prescriptions).
    std::vector<AppointmentType> prescriptionTypes() const;
    // A practice without any role in use uses every catalogue section; one with roles those of its roles.
    bool usesTreatments() const { return hasPhysiotherapist || (!hasSportTherapist && !hasHeilpraktiker); }
    bool usesSportTherapies() const { return hasSportTherapist || (!hasPhysiotherapist && !hasHeilpraktiker); }
    bool usesServiceBlocks() const { return hasHeilpraktiker || (!hasPhysiotherapist && !hasSportTherapist); }

    friend bool operator==(const TherapistRoleUsage&, const TherapistRoleUsage&) = default;
};

}  // namespace halvex
