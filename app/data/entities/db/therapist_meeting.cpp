/*
 * Translates meeting rows between JSON and the struct. Reading moves created_at to local time and
 * writing sends it back in UTC, so the instant survives a round trip even where the text changes.
 */
#include "data/entities/db/therapist_meeting.h"

namespace halvex {

TherapistMeeting TherapistMeeting::fromJson(const Json& json) {
    const JsonRow r(json, u"therapist_meetings");
    return TherapistMeeting{
        .id = r.strictInt("id"),
        .createdAt = r.requiredDateTime("created_at"),
        .therapistId = r.strictInt("therapist_id"),
        .officeId = r.requiredInt("office_id"),
        .title = r.strictText("title", QString()),
        .weekday = int(r.requiredInt("weekday")),
        .startTime = requiredTimeOfDay(r, "start_time"),
        .endTime = requiredTimeOfDay(r, "end_time"),
        .deleted = r.strictBool("deleted", false),
    };
}

Json TherapistMeeting::toJson() const {
    JsonRowWriter w;
    // A missing id or therapistId still gets its key, with null as the value.
    w.set("id", id)
        .utc("created_at", createdAt)
        .set("therapist_id", therapistId)
        .set("office_id", officeId)
        .set("title", title)
        .set("weekday", weekday)
        .set("start_time", backendTimeText(startTime))
        .set("end_time", backendTimeText(endTime))
        .set("deleted", deleted);
    return w.take();
}

}  // namespace halvex
