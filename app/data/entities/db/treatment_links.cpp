#include "data/entities/db/treatment_links.h"

#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
// An ISO-8601 text; "Z" or an offset gives a UTC value, no designator a local one.
Timestamp createdAtAsWritten(const JsonRow& r) {
    const QString s = r.requiredText("created_at");
    const auto t = Timestamp::parseIso(s);
    if (!t) throw FormatError(u"created_at: invalid date-time \""_qs + s + u'"');
    return *t;
}
}  // namespace

PrescriptionTreatment PrescriptionTreatment::fromJson(const Json& row) {
    const JsonRow r(row, u"prescription_treatment");
    return PrescriptionTreatment{
        .id = r.strictInt("id"),
        .createdAt = createdAtAsWritten(r),
        .officeId = r.requiredInt("office_id"),
        .prescriptionId = r.requiredInt("prescription_id"),
        .treatmentId = r.requiredInt("treatment_id"),
        .count = r.strictNumber("count").value_or(1),
    };
}

Json PrescriptionTreatment::toJson() const {
    return JsonRowWriter()
        .set("id", id)
        .asHeld("created_at", createdAt)
        .set("office_id", officeId)
        .set("prescription_id", prescriptionId)
        .set("treatment_id", treatmentId)
        .set("count", count)
        .take();
}

AppointmentTreatment AppointmentTreatment::fromJson(const Json& row) {
    const JsonRow r(row, u"appointment_treatment");
    return AppointmentTreatment{
        .id = r.strictInt("id"),
        .createdAt = createdAtAsWritten(r),
        .officeId = r.requiredInt("office_id"),
        .appointmentId = r.requiredInt("appointment_id"),
        .treatmentId = r.requiredInt("treatment_id"),
    };
}

Json AppointmentTreatment::toJson() const {
    return JsonRowWriter()
        .set("id", id)
        .asHeld("created_at", createdAt)
        .set("office_id", officeId)
        .set("appointment_id", appointmentId)
        .set("treatment_id", treatmentId)
        .take();
}

}  // namespace halvex
