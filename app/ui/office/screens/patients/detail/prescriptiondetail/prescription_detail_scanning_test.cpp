// Completing and scanning: the completeness of the form being edited, scan data filled into the form,
// scanned treatments waiting for the catalogue, the signature warning and each recognition engine.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "data/database/daos/accident_insurer_dao.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

TEST(PrescriptionDetailViewModelTest, CompletenessReadsTheFormBeingEdited) {
    Harness h;
    auto vm = h.openStored();
    // The stored row lacks most fields; the form's texts count, untrimmed blanks as missing.
    vm->editPrescription(true);
    vm->diagnosisController.setText(u"  "_qs);
    vm->doctorController.setText(u"Dr. Roth"_qs);
    // The input carries the raw form text, so the two blanks arrive unchanged. Only the check for
    // missing fields treats them as empty.
    const PrescriptionCompletenessInput in = vm->completenessInput();
    EXPECT_EQ(in.diagnosis, u"  "_qs);
    EXPECT_EQ(in.numberOfAppointments, 6);
    EXPECT_TRUE(in.isGkv);  // statutory form
    const auto missing = vm->missingRequiredFields();
    EXPECT_NE(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::diagnosis), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::doctor), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::gkvBsnr), missing.end());
    // The missing fields come in a fixed order with the scan first, which is why the number of
    // appointments can be expected at index 1 below.
    EXPECT_EQ(missing.front(), PrescriptionRequiredField::scan);
    // Text that is not a number gives no count at all, rather than 0, and so the field is reported
    // as missing.
    vm->numberOfAppointmentsController.setText(u"sechs"_qs);
    EXPECT_FALSE(vm->completenessInput().numberOfAppointments);
    EXPECT_EQ(vm->missingRequiredFields()[1], PrescriptionRequiredField::numberOfAppointments);
    // A pending image counts as the scan.
    vm->pendingScanImage = QByteArray("jpeg");
    EXPECT_TRUE(vm->completenessInput().hasScan);
}

// One scan holds usable, padded, empty and unreadable values together, so the test shows that a
// bad value does not stop the fields after it.
TEST(PrescriptionDetailViewModelTest, ScanDataFillsTheFormInItsOrder) {
    Harness h;
    AccidentInsurer bg;
    bg.id = 40, bg.officeId = 1, bg.name = u"BG Bau"_qs, bg.ik = u"120391234"_qs;
    await(h.db->accidentInsurerDao().insertOrUpdate(bg));
    auto vm = h.openNew();
    // Matching looks only at the insurers already in the state, so the stored one must have been
    // loaded before the scan is applied.
    ASSERT_TRUE(spinUntil([&] { return !vm->state().accidentInsurers.empty(); }, 20000));
    // Starts as true, so that the scan's "urgent": false has something to change.
    vm->gkvUrgent = true;
    // The accident date has a valid format but names a day that does not exist, 30 February. There
    // is no "accident_insurer" key, so the insurer has to be found through the insurance company.
    const Json scan{
        {"date", "kaputt"},
        {"prescription_form_type", "statutory"},
        {"insurance_type", "Privat"},
        {"accident_date", " 2026-02-30 "},
        {"case_number", " AZ-7 "},
        {"insurance_company", "BG Bau Berlin"},
        {"treatments", "Krankengymnastik: 10, Befund=3, Massage"},
        {"diagnosis", "Lumbalgie"},
        {"first_name", "Johanna"},
        {"last_name", ""},
        {"birth_date", "04.05.0085"},
        {"patient_zip_code", "79100"},
        {"office_phone", "0761 / 123456"},
        {"office_city", "Freiburg"},
        {"number_of_appointments", " 8 "},
        {"icd10_code", " M54.5 "},
        {"indication_key", " ws1a "},
        {"doctor_lanr", "1 2 3 4 5 6 7 8 9"},
        {"doctor_bsnr", "12345678"},
        {"frequency_per_week_min", "2"},
        {"frequency_per_week_max", "0"},
        {"urgent", false},
    };
    vm->prefillFromPrescriptionScanData(scan);
    const auto& s = vm->state();
    EXPECT_EQ(s.formType, PrescriptionFormType::statutory);
    // "Privat" replaced the statutory default of the form; the matched accident insurer came after it.
    EXPECT_EQ(s.insuranceType, InsuranceType::professionalAssociation);
    EXPECT_EQ(s.accidentInsurerId, 40);
    // Neither "kaputt" nor 30 February may leave a date behind.
    EXPECT_FALSE(s.date);
    EXPECT_FALSE(s.accidentDate);
    EXPECT_EQ(vm->caseNumberController.text(), u"AZ-7"_qs);
    EXPECT_EQ(vm->insuranceCompanyController.text(), u"BG Bau Berlin"_qs);
    // Of the three scanned names two are in the catalogue. The count of 3 for "Befund" is reduced
    // to 1.
    ASSERT_EQ(s.selectedTreatments.size(), 2u);
    EXPECT_EQ(s.selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}}));  // the initial consultation once
    EXPECT_EQ(vm->diagnosisController.text(), u"Lumbalgie"_qs);
    EXPECT_EQ(vm->firstNameController.text(), u"Johanna"_qs);
    EXPECT_EQ(vm->lastNameController.text(), u"Weiss"_qs);  // an empty value keeps the form's
    EXPECT_EQ(s.birthDate, Timestamp::localMidnight(QDate(1985, 5, 4)));
    EXPECT_EQ(vm->patientZipCodeController.text(), u"79100"_qs);
    EXPECT_EQ(vm->patientCityController.text(), u"Freiburg"_qs);  // not in the scan
    // Only the slash is dropped. The blanks on both sides of it stay, hence the two in a row.
    EXPECT_EQ(vm->officePhoneController.text(), u"0761  123456"_qs);
    EXPECT_EQ(vm->officeCityController.text(), u"Freiburg"_qs);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"8"_qs);
    EXPECT_TRUE(vm->appointmentCountFromScan);
    EXPECT_EQ(vm->icd10CodeController.text(), u"M54.5"_qs);
    EXPECT_EQ(vm->indicationKeyController.text(), u"WS1A"_qs);
    EXPECT_EQ(vm->doctorLanrController.text(), u"123456789"_qs);
    // Eight digits are not accepted as a nine-digit number, and the field stays empty.
    EXPECT_EQ(vm->doctorBsnrController.text(), QString());
    EXPECT_EQ(vm->frequencyPerWeekMinController.text(), u"2"_qs);
    // 0 is not a positive number, so the upper frequency is not filled although the lower one is.
    EXPECT_EQ(vm->frequencyPerWeekMaxController.text(), QString());
    EXPECT_FALSE(vm->gkvUrgent);
    // The messages appear in the order in which the form is filled: the prescription date first,
    // then the accident date.
    EXPECT_EQ(h.toasts.of(u"error"_qs), (QStringList{u"Ungültiges Datum gescannt."_qs, u"Ungültiger Unfalltag gescannt."_qs}));
    // Parsed names come out in lower case, so "Massage" is reported as "massage".
    EXPECT_EQ(h.toasts.of(u"warning"_qs), (QStringList{u"Nicht gefundene Behandlungen: massage"_qs}));

    // The scanned count stays when the insurance type changes later.
    vm->updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"8"_qs);
    // "nein" leaves the urgent flag; a text "ja" sets it; the scan's birth date that cannot be read warns.
    vm->prefillFromPrescriptionScanData(Json{{"urgent", "nein"}, {"birth_date", "04/05/85"}});
    EXPECT_FALSE(vm->gkvUrgent);
    EXPECT_TRUE(h.toasts.has(u"warning"_qs, u"Ungültiges Geburtsdatum gescannt."_qs));
    // Case and surrounding blanks do not matter for the flag, and the date is read in its German
    // form, day first.
    vm->prefillFromPrescriptionScanData(Json{{"urgent", " Ja "}, {"date", "03.03.2026"}});
    EXPECT_TRUE(vm->gkvUrgent);
    EXPECT_EQ(vm->state().date, Timestamp::localMidnight(QDate(2026, 3, 3)));
}

// Covers a scan that is applied before the treatments are loaded: it must be remembered and
// resolved later without a second scan.
TEST(PrescriptionDetailViewModelTest, ScannedTreatmentsWaitForTheCatalogue) {
    Harness h(false);
    auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = patientRecord()}, std::nullopt,
                                                            h.deps());
    vm->attachContext(&h.screen);
    // Gives the initial loads time to finish, so the empty catalogue asserted next is not merely
    // one that has yet to arrive.
    spinFor(50);
    ASSERT_TRUE(vm->state().allTreatments.empty());
    // Treatments may also come as an array of objects, not just as the comma-separated text used
    // in the test above.
    vm->prefillFromPrescriptionScanData(Json{{"treatments", Json::array({Json{{"short_name", "Krankengymnastik"}, {"count", 9}}})}});
    EXPECT_EQ(vm->pendingScannedTreatments.size(), 1u);
    EXPECT_TRUE(vm->state().selectedTreatments.empty());
    // The catalogue arrives afterwards.
    h.addTreatments();
    // No call is made on the view model here; the arrival of the catalogue alone has to trigger
    // the matching.
    ASSERT_TRUE(spinUntil([&] { return !vm->state().selectedTreatments.empty(); }, 20000));
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 9}}));
    // The waiting list is emptied once it is resolved, so a later catalogue update does not apply
    // the same scan again.
    EXPECT_TRUE(vm->pendingScannedTreatments.empty());
}

TEST(PrescriptionDetailViewModelTest, TheSignatureWarningWhenTheScanSawNone) {
    Harness h;
    auto vm = h.openNew();
    // Data without the key says nothing about the signature and must not warn, and neither must a
    // signature that is present.
    vm->warnIfDoctorSignatureMissing(Json{{"date", "2026-03-02"}});
    vm->warnIfDoctorSignatureMissing(Json{{"doctor_signature_present", true}});
    EXPECT_TRUE(h.alerts.empty());
    // The answer may be text instead of a boolean; "Nein" counts as no signature.
    vm->warnIfDoctorSignatureMissing(Json{{"doctor_signature_present", "Nein"}});
    // The dialog is requested during the call itself, so the test needs no waiting.
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_EQ(h.alerts[0].title, u"Unterschrift fehlt"_qs);
    EXPECT_EQ(h.alerts[0].message,
              u"Auf dem Rezept ist keine Unterschrift des Arztes zu erkennen. Ohne Unterschrift ist die Verordnung nicht gültig — bitte beim Arzt nachfordern."_qs);
    EXPECT_EQ(h.alerts[0].confirmLabel, u"Verstanden"_qs);
    EXPECT_TRUE(h.alerts[0].cancelLabel.isEmpty());
    EXPECT_EQ(h.alerts[0].maximumWidth, 380);
}

// Without a backend the save fails (the image cannot be stored): each engine's way to the form, then edit
// mode with the hint to check and save.
TEST(PrescriptionDetailViewModelTest, EachScanEngineReadsTheImageItsWay) {
    const QString aiQuestion = u"Auf diesem Gerät gibt es keine Texterkennung. Soll die KI das Rezept auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    const QString noText = u"Die Texterkennung hat auf dem Rezept nichts Brauchbares gefunden — auch nicht gespiegelt. Soll die KI es auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    const QString scanFailed = u"Fehler beim Scannen des Bildes. Das Bild wird trotzdem übernommen."_qs;
    // One way through recognition: the engine, what the OCR reports, how the user answers, and
    // what must follow from it. An empty answer stands for a dismissed dialog.
    struct Case {
        const char* name;
        PrescriptionScanEngine engine;
        // Has no effect in the "ai" row, because that engine never starts the OCR.
        PrescriptionScanStatus ocrStatus;
        std::optional<bool> answer;
        QString question;      // empty: none asked
        bool aiRuns;
        QString diagnosis;     // what the form holds after
    };
    // Following the fourth row: the OCR finds nothing plausible, the question is asked and
    // answered with yes, the AI runs, and its diagnosis ends up in the form.
    const Case cases[] = {
        {"ai", PrescriptionScanEngine::ai, PrescriptionScanStatus::failed, false, QString(), true, u"Aus KI"_qs},
        {"ocr recognised", PrescriptionScanEngine::ocr, PrescriptionScanStatus::recognized, false, QString(), false, u"Aus OCR"_qs},
        {"ocr unsupported, image only", PrescriptionScanEngine::ocr, PrescriptionScanStatus::ocrUnsupported, false, aiQuestion, false, QString()},
        {"ocr implausible, AI yes", PrescriptionScanEngine::ocr, PrescriptionScanStatus::ocrImplausible, true, noText, true, u"Aus KI"_qs},
        {"ocr failed, dismissed", PrescriptionScanEngine::ocr, PrescriptionScanStatus::failed, std::nullopt, noText, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row, so that alerts, tracking events and AI calls are counted
        // from zero.
        Harness h;
        // The two engines return different diagnoses, so the text in the form shows which of them
        // supplied the data.
        h.scanner.ai = Json{{"diagnosis", "Aus KI"}};
        // The OCR's image differs from the "photo" passed in, which makes it replace the pending
        // image whatever the status is.
        h.scanner.ocr = {.status = c.ocrStatus, .data = Json{{"diagnosis", "Aus OCR"}}, .image = QByteArray("mirrored")};
        h.alertAnswer = c.answer;
        auto vm = h.openNew();
        vm->scanEngine = c.engine;
        int closed = 0;
        const bool saved = await(vm->processPrescriptionImage(QByteArray("photo"), &h.screen, [&] { ++closed; }));
        EXPECT_FALSE(saved);
        // The scanner closes exactly once in every row, including those in which nothing was
        // recognised.
        EXPECT_EQ(closed, 1);
        ASSERT_EQ(h.tracking.events.size(), 1u);
        EXPECT_EQ(h.tracking.events[0].first, u"scanner_used"_qs);
        EXPECT_EQ(h.tracking.events[0].second, Json({{"type", "prescription"}}));
        // The recognised data has no signature key, so the question about the AI is the only alert
        // that can occur.
        EXPECT_EQ(h.alerts.size(), c.question.isEmpty() ? 0u : 1u);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(h.alerts[0].title, u"Mit KI auswerten?"_qs);
            EXPECT_EQ(h.alerts[0].message, c.question);
            EXPECT_EQ(h.alerts[0].confirmLabel, u"Mit KI auswerten"_qs);
            EXPECT_EQ(h.alerts[0].cancelLabel, u"Nur Bild übernehmen"_qs);
        }
        EXPECT_EQ(h.scanner.aiImages.size(), c.aiRuns ? 1 : 0);
        // After an OCR attempt the AI must receive the image the OCR returned, not the original
        // photo.
        if (c.engine == PrescriptionScanEngine::ocr && c.aiRuns) EXPECT_EQ(h.scanner.aiImages[0], QByteArray("mirrored"));
        EXPECT_EQ(vm->diagnosisController.text(), c.diagnosis);
        // The image is kept (the recognition's when it worked on another one).
        EXPECT_EQ(vm->pendingScanImage, c.engine == PrescriptionScanEngine::ocr ? QByteArray("mirrored") : QByteArray("photo"));
        // An empty diagnosis marks the rows that end without data, and exactly those must show the
        // scan error. Declining the AI counts among them.
        EXPECT_EQ(h.toasts.has(u"error"_qs, scanFailed), c.diagnosis.isEmpty());
        EXPECT_TRUE(vm->state().prescriptionEditMode);
        EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Rezept gescannt — bitte Daten prüfen und speichern."_qs));
    }
}

}  // namespace
}  // namespace halvex::prescription_detail_test
