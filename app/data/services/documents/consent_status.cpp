#include "data/services/documents/consent_status.h"

#include "data/services/documents/practice_documents.h"

#include <vector>

namespace halvex {

ConsentStatus consentStatusFor(const QString& documentKey, const std::optional<Office>& office,
                               std::span<const OfficeDocument> documents, std::span<const PatientSignature> signatures) {
    const PatientSignature* latest = nullptr;
    for (const PatientSignature& s : signatures)
        if (!s.deleted && s.documentType == documentKey && (!latest || latest->signedAt < s.signedAt)) latest = &s;
    if (!latest) return ConsentStatus::unsigned_;
    const std::vector<OfficeDocument> docs(documents.begin(), documents.end());
    return latest->documentVersion == practiceDocumentVersionFor(documentKey, docs, office) ? ConsentStatus::signed_
                                                                                             : ConsentStatus::outdated;
}

int pendingConsentCountOf(const std::optional<Office>& office, std::span<const OfficeDocument> documents,
                          std::span<const PatientSignature> signatures) {
    int count = 0;
    for (const QString key : {u"datenschutz"_qs, u"einwilligung"_qs})
        if (consentStatusFor(key, office, documents, signatures) != ConsentStatus::signed_) ++count;
    return count;
}

}  // namespace halvex
