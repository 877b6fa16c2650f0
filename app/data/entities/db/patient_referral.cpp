#include "data/entities/db/patient_referral.h"

#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kPatientReferralTable = u"patient_referral";
}

PatientReferral PatientReferral::fromJson(const Json& row) {
    const DecryptedRow plain(kPatientReferralTable, row);
    const JsonRow r(plain, kPatientReferralTable);
    return {
        .id = r.strictInt("id"),
        .createdAt = r.dateTime("created_at"),
        .officeId = r.requiredInt("office_id"),
        .patientId = r.requiredInt("patient_id"),
        .name = r.strictText("name", QString()),
        .phone = r.strictText("phone"),
        .email = r.strictText("email"),
        .contacted = r.strictBool("contacted", false),
        .deleted = r.strictBool("deleted", false),
    };
}

Json PatientReferral::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("name", name)
        .set("phone", phone)
        .set("email", email)
        .set("contacted", contacted)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kPatientReferralTable, w.take());
}

}  // namespace halvex
