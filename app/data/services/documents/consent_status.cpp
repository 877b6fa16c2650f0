#include "data/services/documents/consent_status.h"

#include "data/services/documents/practice_documents.h"

#include <vector>

namespace halvex {

ConsentStatus signatureStatusFor(const QString& documentKey, const QString& version,
                                 std::span<const PatientSignature> signatures) {
    const PatientSignature* latest = nullptr;
    for (const PatientSignature& s : signatures)
        if (!s.deleted && s.documentType == documentKey && (!latest || latest->signedAt < s.signedAt)) latest = &s;
    if (!latest) return ConsentStatus::unsigned_;
    return latest->documentVersion == version ? ConsentStatus::signed_ : ConsentStatus::outdated;
}

bool needsSigning(const QString& documentKey, const QString& version, std::span<const PatientSignature> signatures) {
    return signatureStatusFor(documentKey, version, signatures) != ConsentStatus::signed_;
}

ConsentStatus consentStatusFor(const QString& documentKey, const std::optional<Office>& office,
                               std::span<const OfficeDocument> documents, std::span<const PatientSignature> signatures) {
    const std::vector<OfficeDocument> docs(documents.begin(), documents.end());
    return signatureStatusFor(documentKey, practiceDocumentVersionFor(documentKey, docs, office), signatures);
}

int pendingConsentCount(const std::optional<Office>& office, std::span<const OfficeDocument> documents,
                        std::span<const PatientSignature> signatures) {
    int count = 0;
    for (const QString key : {u"datenschutz"_qs, u"einwilligung"_qs})
        if (consentStatusFor(key, office, documents, signatures) != ConsentStatus::signed_) ++count;
    return count;
}

}  // namespace halvex
