/*
 * Converts roster shifts to and from JSON, keeping created_at and date in the zone their text was
 * written in.
 */
#include "data/entities/db/therapist_shift.h"

namespace halvex {

TherapistShift TherapistShift::fromJson(const Json& json) {
    const JsonRow r(json, u"therapist_shifts");
    return TherapistShift{
        .id = r.strictInt("id"),
        .createdAt = requiredDateTimeAsWritten(r, "created_at"),
        .therapistId = r.requiredInt("therapist_id"),
        .date = requiredDateTimeAsWritten(r, "date"),
        .startTime = requiredTimeOfDay(r, "start_time"),
        .endTime = requiredTimeOfDay(r, "end_time"),
        .officeId = r.requiredInt("office_id"),
    };
}

Json TherapistShift::toJson() const {
    JsonRowWriter w;
    // The date is cut to its own calendar day, so "2025-03-02T00:00:00Z" goes out as "2025-03-02"
    // whatever the local zone.
    w.set("id", id)
        .asHeld("created_at", createdAt)
        .set("therapist_id", therapistId)
        .set("date", paddedDateText(date))
        .set("start_time", backendTimeText(startTime))
        .set("end_time", backendTimeText(endTime))
        .set("office_id", officeId);
    return w.take();
}

}  // namespace halvex
