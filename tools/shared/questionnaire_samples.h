#pragma once

// The questionnaire's pages for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// A private patient of the sample practice with a prescription: variant "three" (privacy notice,
// consent and fee agreement to sign), "consent" (only the changed consent declaration), "formal" (as
// "three" with "Sie"), "signed" (nothing left to sign) or "slow" (as "three", the signature check never
// answers). The check answers "signature" unless the drawing's PNG is smaller than 2 kB ("scribble").
// Saves succeed without a backend.
QObject* samplePatientDocumentsViewModel(const QString& variant, QObject* parent);

// The overview for Ida Brandt: variant "documents" (privacy notice and consent still to sign, anamnesis
// follows), "short" (all signed, no anamnesis) or "formal" (as "documents" with "Sie"). Starting pushes
// nothing.
QObject* samplePatientFormOverviewViewModel(const QString& variant, QObject* parent);
// The master-data page for Ida Brandt (page 3 of 4): variant "filled" (stored data), "new" (only the
// name) or "private" (a private patient with Beihilfe). Saves succeed without a backend; records what
// it stored in the property "stored" (a count) of the view model.
QObject* samplePatientQuestionnaireViewModel(const QString& variant, QObject* parent);
// The anamnesis page (page 4 of 4): variant "default" (the default questions), "form" (the practice's
// first-visit form) or "answered" (the default questions with a complaint and answers). Saves succeed.
QObject* samplePatientAnamneseViewModel(const QString& variant, QObject* parent);

}  // namespace halvex::samples
