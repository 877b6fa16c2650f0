#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient_signature.h"

#include <QString>

#include <optional>
#include <span>

namespace halvex {

// Whether a patient agreed to a practice document, and to its current version.
enum class ConsentStatus { signed_, outdated, unsigned_ };

// The one rule of every signed document: of the live signatures of the kind, the one signed last
// decides, its version against `version`; none is `unsigned_`.
ConsentStatus signatureStatusFor(const QString& documentKey, const QString& version,
                                 std::span<const PatientSignature> signatures);
// Whether the kind still needs the patient's signature in `version` (not `signed_`).
bool needsSigning(const QString& documentKey, const QString& version, std::span<const PatientSignature> signatures);

// The rule against the version of the practice's current text of the kind.
ConsentStatus consentStatusFor(const QString& documentKey, const std::optional<Office>& office,
                               std::span<const OfficeDocument> documents, std::span<const PatientSignature> signatures);
// How many of "datenschutz" and "einwilligung" are unsigned or outdated (the fee agreement never counts).
int pendingConsentCount(const std::optional<Office>& office, std::span<const OfficeDocument> documents,
                        std::span<const PatientSignature> signatures);

}  // namespace halvex
