/*
 * Converts absences between enciphered backend rows and plain fields, and makes edited copies.
 * Reading deciphers first and then applies strict readers with defaults for missing keys; writing
 * enciphers the finished row.
 */
#include "data/entities/db/therapist_absence.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

TherapistAbsence TherapistAbsence::fromJson(const Json& json) {
    const DecryptedRow plain(u"therapist_absence", json);
    const JsonRow r(plain, u"therapist_absence");
    // The epoch in local form stands in for a missing start or end, so an absence without dates
    // lies in 1970 and not around today.
    const Timestamp epoch = Timestamp::fromMicros(0, false);
    auto createdAt = r.strictDateTime("created_at");
    return TherapistAbsence{
        .id = r.strictInt("id"),
        .therapistId = r.strictInt("therapist_id", 0),
        .officeId = r.strictInt("office_id", 0),
        .createdAt = createdAt ? *createdAt : Clock::now(),
        .startDate = r.strictDateTime("start_date").value_or(epoch),
        .endDate = r.strictDateTime("end_date").value_or(epoch),
        .reason = r.strictText("reason", QString()),
        .status = r.strictText("status"),
        .deleted = r.strictBool("deleted", false),
    };
}

Json TherapistAbsence::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("therapist_id", therapistId)
        .set("office_id", officeId)
        .utc("created_at", createdAt)
        .utc("start_date", startDate)
        .utc("end_date", endDate)
        .set("reason", reason)
        .set("status", status)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(u"therapist_absence", w.take());
}

TherapistAbsence TherapistAbsence::copyWith(const Changes& c) const {
    // Id, therapist, office, creation time and deleted flag carry over unchanged. Start and end
    // are replaced independently, and their order is not checked here.
    TherapistAbsence a = *this;
    a.startDate = keepOr(c.startDate, startDate);
    a.endDate = keepOr(c.endDate, endDate);
    a.reason = keepOr(c.reason, reason);
    a.status = c.status.apply(status);
    return a;
}

}  // namespace halvex
