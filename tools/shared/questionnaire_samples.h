#pragma once

// The documents page of the questionnaire for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// A private patient of the sample practice with a prescription: variant "three" (privacy notice,
// consent and fee agreement to sign), "consent" (only the changed consent declaration), "formal" (as
// "three" with "Sie"), "signed" (nothing left to sign) or "slow" (as "three", the signature check never
// answers). The check answers "signature" unless the drawing's PNG is smaller than 2 kB ("scribble").
// Saves succeed without a backend.
QObject* samplePatientDocumentsViewModel(const QString& variant, QObject* parent);

}  // namespace halvex::samples
