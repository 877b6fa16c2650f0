#include "data/entities/db/appointment.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

Appointment Appointment::fromJson(const Json& json) {
    const DecryptedRow plain(kTable, json);
    const JsonRow r(plain, kTable);
    const auto start = r.strictDateTime("start");
    const auto end = r.strictDateTime("end");
    const auto patientId = r.strictInt("patient_id");
    const auto therapistId = r.strictInt("therapist_id");
    const auto officeId = r.strictInt("office_id");
    const bool blocker = r.strictBool("blocker");
    const bool incomplete = !start || !end || !therapistId || !officeId || (!patientId && !blocker);
    const Timestamp epoch = Timestamp::fromMicros(0, false);
    return Appointment{
        .id = r.strictInt("id"),
        .patientId = patientId.value_or(0),
        .therapistId = therapistId.value_or(0),
        .prescriptionId = r.strictInt("prescription_id"),
        .officeId = officeId.value_or(0),
        .roomId = r.strictInt("room_id"),
        .start = start.value_or(epoch),
        .end = end.value_or(epoch),
        .status = r.strictText("status", u"planned"_qs),
        .type = r.strictText("type", u"physiotherapie"_qs),
        .statusReason = r.strictText("status_reason"),
        .note = r.strictText("note"),
        .report = r.strictText("report"),
        .reportUpdatedAt = r.strictDateTime("report_updated_at"),
        .createdAt = r.strictDateTime("created_at"),
        .nonBillable = r.strictBool("non_billable"),
        .homeVisit = r.strictBool("home_visit"),
        .blocker = blocker,
        .deleted = r.strictBool("deleted") || incomplete,
    };
}

Json Appointment::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("patient_id", blocker ? std::nullopt : std::optional<qint64>(patientId))
        .set("therapist_id", therapistId)
        .set("prescription_id", prescriptionId)
        .set("room_id", roomId)
        .utc("start", start)
        .utc("end", end)
        .set("status", status)
        .set("type", type)
        .set("status_reason", statusReason)
        .set("note", note)
        .set("report", report)
        .utc("report_updated_at", reportUpdatedAt)
        .utcIfPresent("created_at", createdAt)
        .set("non_billable", nonBillable)
        .set("home_visit", homeVisit)
        .set("blocker", blocker)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kTable, w.take());
}

Appointment Appointment::copyWith(const AppointmentCopy& c) const {
    Appointment a = *this;
    a.therapistId = keepOr(c.therapistId, therapistId);
    a.prescriptionId = c.prescriptionId.apply(prescriptionId);
    a.roomId = c.roomId.apply(roomId);
    a.start = keepOr(c.start, start);
    a.end = keepOr(c.end, end);
    a.status = keepOr(c.status, status);
    a.type = keepOr(c.type, type);
    a.statusReason = c.statusReason.apply(statusReason);
    a.note = c.note.apply(note);
    a.nonBillable = keepOr(c.nonBillable, nonBillable);
    a.homeVisit = keepOr(c.homeVisit, homeVisit);
    a.deleted = keepOr(c.deleted, deleted);
    return a;
}

bool Appointment::wasCanceled() const {
    const auto s = appointmentStatus();
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

bool Appointment::incursNoShowFee() const {
    const auto s = appointmentStatus();
    return s == AppointmentStatus::didNotShowUp || s == AppointmentStatus::canceledLate;
}

bool Appointment::hasRecordedOutcome() const {
    const auto s = appointmentStatus();
    return s == AppointmentStatus::completed || s == AppointmentStatus::didNotShowUp ||
           s == AppointmentStatus::canceledLate;
}

bool Appointment::isRunningNow() const {
    const Timestamp now = Clock::now();
    return appointmentStatus() == AppointmentStatus::planned && start <= now && end > now;
}

bool Appointment::isPastPlanned() const {
    return appointmentStatus() == AppointmentStatus::planned && end < Clock::now();
}

QString Appointment::displayStatusLabel() const {
    if (isPastPlanned()) return u"Status fehlt"_qs;
    if (isRunningNow()) return u"Findet gerade statt"_qs;
    return label(appointmentStatus());
}

bool Appointment::isRecentlyCreated() const {
    if (!createdAt) return false;
    const qint64 minutes = (Clock::now().micros() - createdAt->micros()) / 60'000'000;  // toward zero
    return minutes < 180;
}

}  // namespace halvex
