#pragma once

#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment.h"

#include <optional>
#include <vector>

namespace halvex {

// A therapist with the records around it. Never stored.
struct TherapistWithDetails {
    Therapist therapist;
    std::vector<Treatment> treatments;  // catalogue entries of the therapist's links, deleted ones included
    std::vector<TherapistAbsence> absences;
    std::vector<TherapistWorkingHour> workingHours;  // slots of all rotation weeks
    std::vector<TherapistShift> shifts;
    std::vector<TherapistMeeting> meetings;  // every meeting of the practice, the same for each therapist

    // The lists the read models are built from.
    struct Sources {
        std::vector<Therapist> therapists;
        std::vector<TherapistAbsence> absences;
        std::vector<TherapistTreatment> links;
        std::vector<TherapistWorkingHour> workingHours;
        std::vector<Treatment> catalogue;  // the whole catalogue, deleted entries included
        std::vector<TherapistShift> shifts;
        std::vector<TherapistMeeting> meetings;
    };

    // One read model per live therapist, in the order of `therapists`. Each gets its own absences,
    // working hours and shifts (in list order), the catalogue entries its links name (in link order;
    // a link to an id the catalogue lacks is left out) and all meetings.
    static std::vector<TherapistWithDetails> join(const Sources& sources);
    // The read model of the live therapist in `therapists` (a list of one), none without it. Its
    // treatments are the linked catalogue entries in catalogue order, each once.
    static std::optional<TherapistWithDetails> joinOne(const Sources& sources);
};

}  // namespace halvex
