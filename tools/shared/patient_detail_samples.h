#pragma once

// Patient pages of the sample practice for QML tests and pictures, without services: the view model
// starts from the patient and is given the rest of its state directly.
// Kinds: "read" (a complete patient), "edit", "new", "incomplete" (missing fields, read mode),
// "highlight" (incomplete, edit mode with the empty fields marked), "private", "single" (a practice
// with one therapist), "anamnesis" (a practice form answered), "therapist" (the therapist role),
// "empty" (no prescriptions, mails or consents), "rezepte" and "nachrichten" (opened on that tab),
// "proposals" (changes and complaints the patient proposed in the questionnaire).
// Saved patients but "empty" have four prescriptions, four mails and one of two consents.
#include "ui/office/screens/patients/detail/patientdetail/images/patient_image_viewer_view_model.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"

#include <QString>

namespace halvex::samples {

void fillPatientDetailPage(PatientDetailPage& page, const QString& kind);
// The media of the kinds "media" (opened on the media tab; also "mediaEmpty" without media): newest
// first two pictures, a video, a document stored as "image" with a .PDF path, a picture without
// address and a document; pictures are inline PNG addresses, the video a storage address.
std::vector<PatientImage> sampleMedia(const QDate& today);
// The storage address of the sample video.
QString sampleVideoAddress();
// A viewer over the sample media: "picture" (the first), "video" (the video), "last", "empty".
void fillPatientImageViewerPage(PatientImageViewerPage& page, const QString& kind);
// The pending proposals of the "proposals" kind, or none.
void setSampleProposals(PatientDetailPage& page, bool present);

}  // namespace halvex::samples
