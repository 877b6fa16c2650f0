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

// Of the live signatures of the document, the one signed last decides: its version against the version
// of the practice's current text; none is `unsigned_`.
ConsentStatus consentStatusFor(const QString& documentKey, const std::optional<Office>& office,
                               std::span<const OfficeDocument> documents, std::span<const PatientSignature> signatures);
// How many of "datenschutz" and "einwilligung" are unsigned or outdated.
int pendingConsentCountOf(const std::optional<Office>& office, std::span<const OfficeDocument> documents,
                          std::span<const PatientSignature> signatures);

}  // namespace halvex
