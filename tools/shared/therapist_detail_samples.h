#pragma once

// Therapist pages of the sample practice for QML tests and pictures, over a real encrypted cache whose
// backend nobody answers: what the page reads comes from the cache, writes fail.
// The kind is a list of words joined by "-":
// - who uses the device: "admin" (the default), "reception" (a receptionist), "colleague" (a therapist at a
//   colleague's page), "own" (the therapist at her own page); "nomanage" and "noabsencerights" take the
//   receptionists' rights to manage therapists or absences away;
// - the page: "create" (no therapist), "edit" (in edit mode), "tab<N>" (opened on tab N);
// - the therapist, by default Katrin Engel (female, physiotherapist and Heilpraktiker, colour Grün, a picture,
//   a PIN, a feed link, 30 vacation days, Monday to Friday, treatments, one service block and one absence
//   request besides five absences in force): "male" (Daniel Brückner), "sport" (physiotherapy and sport
//   therapy), "hponly", "noroles", "nohours", "nofeed", "nopin", "nopicture", "noabsences", "tworequests",
//   "petrol" (colour Petrol), "noblocks", "notreatments" (only an initial consultation), "inactive";
// - the practice: "roster", "testpractice".
#include "ui/office/screens/therapists/detail/therapist_detail_page.h"

#include <QDate>
#include <QString>

namespace halvex::samples {

// Opens the page on a sample practice that lives as long as the page.
void openTherapistDetailSample(TherapistDetailPage& page, const QString& kind);
// An absence of the sample therapist as another device changed it, reaching the page's cache: `from` to `to`
// (whole days) for the reason, or marked deleted.
void storeSampleAbsence(TherapistDetailPage& page, qint64 id, const QDate& from, const QDate& to, const QString& reason,
                        bool deleted);
// The avatar generator of the dialogs answers with a drawn picture (true) or as it does without a backend.
void scriptSampleAvatarGenerator(bool answers);

}  // namespace halvex::samples
