#pragma once

#include "data/entities/db/office_document.h"
#include "data/entities/db/patient_signature.h"
#include "data/services/signature/signature_verification_service.h"

#include <QMetaType>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// One document the patient is shown: label, kind and the version of its current text.
struct DocumentPage {
    QString label;
    QString type;
    QString version;
    friend bool operator==(const DocumentPage&, const DocumentPage&) = default;
};

// The documents page's state. One signature covers every page, so `currentIndex` stays 0 and entry 0 of
// `signedDocuments` says whether a captured signature is held.
struct PatientDocumentsState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool documentsRead MEMBER documentsRead)
    Q_PROPERTY(QString place MEMBER place)
    Q_PROPERTY(bool isVerifyingSignature MEMBER isVerifyingSignature)
public:
    std::vector<OfficeDocument> documents;
    std::vector<PatientSignature> existingSignatures;
    int currentIndex = 0;
    std::map<int, bool> signedDocuments;
    bool isSaving = false;
    bool documentsRead = false;
    QString place;
    bool isVerifyingSignature = false;
    std::optional<SignatureVerdict> signatureVerdict;

    friend bool operator==(const PatientDocumentsState&, const PatientDocumentsState&) = default;
};

}  // namespace halvex
