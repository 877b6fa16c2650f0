#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// One row of a patient's inbox: a signed practice document ("datenschutz", "einwilligung",
// "honorarvereinbarung"), a proposal ("questionnaire", "complaint_proposal": "pending" until reviewed
// as "accepted" or "rejected") or anamnesis answers ("anamnese", status "new").
struct PatientSignature {
    friend bool operator==(const PatientSignature&, const PatientSignature&) = default;
    std::optional<qint64> id;
    qint64 officeId = 0;
    qint64 patientId = 0;
    QString documentType;
    QString documentVersion = u"1.0"_qs;
    QString storagePath;  // signature image in the bucket "signatures"; empty on other rows
    std::optional<QString> documentPdfPath;
    std::optional<Json> proposedData;  // a JSON object
    std::optional<QString> reviewStatus;
    Timestamp signedAt;
    Timestamp createdAt;
    bool deleted = false;

    PatientSignature copyWith(const QString& newReviewStatus) const {
        PatientSignature out = *this;
        out.reviewStatus = newReviewStatus;
        return out;
    }

    // Deciphers the row first. Throws FormatError for ids that do not read as integers and for a
    // proposed_data text that is no JSON object, TypeError for a non-boolean "deleted".
    static PatientSignature fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
