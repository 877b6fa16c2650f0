#include "data/entities/db/patient_signature.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

constexpr QStringView kPatientSignatureTable = u"patient_signature";

qint64 requiredParsedInt(const JsonRow& r, const char* key) {
    if (const auto v = r.lenientInt(key)) return *v;
    const Json* value = r.find(key);
    throw FormatError(u"patient_signature."_qs + QString::fromLatin1(key) + u": invalid integer \""_qs +
                      (value ? textForm(*value) : u"null"_qs) + u'"');
}

std::optional<Json> readProposedData(const JsonRow& r) {
    const Json* v = r.find("proposed_data");
    if (!v) return std::nullopt;
    if (v->is_object()) return *v;
    if (!v->is_string()) return std::nullopt;
    Json decoded;
    try {
        decoded = Json::parse(v->get_ref<const std::string&>());
    } catch (const Json::exception& e) {
        throw FormatError(u"patient_signature.proposed_data: "_qs + QString::fromUtf8(e.what()));
    }
    if (decoded.is_null()) return std::nullopt;
    if (!decoded.is_object())
        throw FormatError(u"patient_signature.proposed_data: expected an object, got "_qs + kindName(decoded));
    return decoded;
}

}  // namespace

PatientSignature PatientSignature::fromJson(const Json& row) {
    const DecryptedRow plain(kPatientSignatureTable, row);
    const JsonRow r(plain, kPatientSignatureTable);
    return {
        .id = r.lenientInt("id"),
        .officeId = requiredParsedInt(r, "office_id"),
        .patientId = requiredParsedInt(r, "patient_id"),
        .documentType = r.text("document_type", QString()),
        .documentVersion = r.text("document_version", u"1.0"_qs),
        .storagePath = r.text("storage_path", QString()),
        .documentPdfPath = r.text("document_pdf_path"),
        .proposedData = readProposedData(r),
        .reviewStatus = r.text("review_status"),
        .signedAt = r.dateTime("signed_at").value_or(Clock::now()),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .deleted = r.strictBool("deleted", false),
    };
}

Json PatientSignature::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("document_type", documentType)
        .set("document_version", documentVersion)
        .set("storage_path", storagePath)
        .set("document_pdf_path", documentPdfPath);
    if (proposedData) w.set("proposed_data", *proposedData);
    if (reviewStatus) w.set("review_status", *reviewStatus);
    w.utc("signed_at", signedAt).utc("created_at", createdAt).set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kPatientSignatureTable, w.take());
}

}  // namespace halvex
