/*
 * Computes when a waiting-list entry expires and converts entries from and to enciphered backend
 * rows. The expiry methods all rest on lastValidDay, so the counting rule lives in one place.
 * fromJson deciphers the row before it reads columns, and toJson enciphers the finished row as its
 * last step. Both pass the same table name, which must match for a written row to be readable
 * again.
 */
#include "data/entities/db/waitlist_entry.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kWaitlistEntryTable = u"waitlist_entries";
}

// The creation day is day one, hence the minus 1: 14 days from 10 March end on 23 March. The date
// is taken in createdAt's own zone, so a UTC time counts by its UTC day.
QDate WaitlistEntry::lastValidDay() const { return createdAt.date().addDays(durationDays - 1); }

// This is the start of the last valid day; the entry stays open until that day ends.
Timestamp WaitlistEntry::expiresAt() const { return Timestamp::localMidnight(lastValidDay()); }

bool WaitlistEntry::isExpiredOn(const QDate& today) const { return lastValidDay() < today; }

// The clock is converted to local time first, so an entry expires at local midnight.
bool WaitlistEntry::isExpired() const { return isExpiredOn(Clock::now().toLocal().date()); }

WaitlistEntry WaitlistEntry::copyWith(const Changes& c) const {
    WaitlistEntry out = *this;
    // These two fields can be empty, so a plain optional could not tell "keep" from "clear". apply
    // gets the present value to fall back on.
    out.appointmentMinutes = c.appointmentMinutes.apply(appointmentMinutes);
    out.preferredTherapistId = c.preferredTherapistId.apply(preferredTherapistId);
    if (c.availabilityText) out.availabilityText = *c.availabilityText;
    if (c.durationDays) out.durationDays = *c.durationDays;
    if (c.note) out.note = *c.note;
    if (c.officeId) out.officeId = *c.officeId;
    if (c.patientId) out.patientId = *c.patientId;
    if (c.urgency) out.urgency = *c.urgency;
    return out;
}

WaitlistEntry WaitlistEntry::fromJson(const Json& row) {
    // Without this step the text columns would be read as cipher text.
    const DecryptedRow plain(kWaitlistEntryTable, row);
    const JsonRow r(plain, kWaitlistEntryTable);
    WaitlistEntry e;
    e.id = r.strictInt("id");
    // The text is parsed without zone conversion, since the zone decides both the expiry day and
    // the form in which toJson writes it back.
    if (const auto text = r.strictText("created_at")) {
        const auto t = Timestamp::parseIso(*text);
        if (!t) throw FormatError(u"waitlist_entries.created_at: invalid date-time \""_qs + *text + u'"');
        e.createdAt = *t;
    } else {
        // A fixed time makes repeated reads of the same row equal. With the default 14 days such
        // an entry counts as expired.
        e.createdAt = Timestamp::fromMicros(0, false);
    }
    e.officeId = r.requiredInt("office_id");
    e.patientId = r.requiredInt("patient_id");
    e.preferredTherapistId = r.strictInt("preferred_therapist_id");
    e.urgency = r.strictText("urgency", u"normal"_qs);
    e.durationDays = r.strictInt("duration_days", 14);
    e.appointmentMinutes = r.strictInt("appointment_minutes");
    e.note = r.strictText("note", QString());
    e.availabilityText = r.strictText("availability_text", QString());
    // A text is taken as it stands and other JSON is turned into compact text. Without the column
    // the member default "[]" remains.
    if (const Json* slots = r.find("availability_slots"))
        e.availabilitySlots = slots->is_string() ? jsonText(*slots) : QString::fromStdString(slots->dump());
    e.deleted = r.strictBool("deleted", false);
    return e;
}

Json WaitlistEntry::toJson() const {
    Json slots;
    try {
        // The text is parsed so that the row holds real JSON; set as text, it would arrive as a
        // quoted string. A parse error is rethrown with the column name, before anything is
        // written.
        slots = Json::parse(availabilitySlots.toStdString());
    } catch (const Json::exception& ex) {
        throw FormatError(u"waitlist_entries.availability_slots: "_qs + QString::fromUtf8(ex.what()));
    }
    JsonRowWriter w;
    w.set("id", id)
        .asHeld("created_at", createdAt)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("preferred_therapist_id", preferredTherapistId)
        .set("urgency", urgency)
        .set("duration_days", durationDays)
        .set("appointment_minutes", appointmentMinutes)
        .set("note", note)
        .set("availability_text", availabilityText)
        .set("availability_slots", std::move(slots))
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kWaitlistEntryTable, w.take());
}

}  // namespace halvex
