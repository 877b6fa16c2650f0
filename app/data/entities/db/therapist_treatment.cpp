/*
 * Converts the links between therapists and treatments to and from JSON. Keys beyond the four read
 * here are ignored, so they are gone once the row is written again.
 */
#include "data/entities/db/therapist_treatment.h"

#include "data/entities/row/json_row.h"

namespace halvex {

TherapistTreatment TherapistTreatment::fromJson(const Json& json) {
    const JsonRow r(json, u"therapist_treatment");
    return TherapistTreatment{
        .id = r.strictInt("id"),
        .therapistId = r.requiredInt("therapist_id"),
        .treatmentId = r.requiredInt("treatment_id"),
        .officeId = r.requiredInt("office_id"),
    };
}

Json TherapistTreatment::toJson() const {
    JsonRowWriter w;
    w.set("id", id).set("therapist_id", therapistId).set("treatment_id", treatmentId).set("office_id", officeId);
    return w.take();
}

}  // namespace halvex
