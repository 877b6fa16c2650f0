// A captured prescription: recognised by the practice's engine, filled into the form and saved; the
// signature warning and the mail of the stored scan.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/debug_log.h"
#include "data/billing/treatment_rules.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/age_suffix.h"

namespace halvex {

// ---- Scanning

QCoro::Task<std::optional<bool>> PrescriptionDetailViewModel::alert(DialogAlertArgs args) {
    // A dialog function in the dependencies replaces the standard dialog. The answer has three
    // states, and nullopt is neither yes nor no, so callers have to compare with true.
    if (m_deps.alert) co_return co_await m_deps.alert(args);
    co_return co_await showDialogAlert(std::move(args));
}

// Runs a captured image through recognition, form filling and saving, and returns whether the save
// succeeded. The image is kept even when recognition yields nothing. The parameters are taken by
// value because the coroutine frame must own them across each suspension.
QCoro::Task<bool> PrescriptionDetailViewModel::processPrescriptionImage(QByteArray image, QPointer<QObject> context,
                                                                        std::function<void()> closeScanner) {
    if (isDisposed()) co_return false;
    // The view model can be destroyed while a co_await is suspended. After each one, alive is
    // tested before any member is touched again.
    const OwnerGuard alive(this, m_alive);
    // The toast handle and the context are taken before the first suspension, so the error message
    // after recognition needs no member of a view model that may be gone by then.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = this->context();
    debugLog(u"Bytes received: "_qs + QString::number(image.size()));
    // Stored before recognition starts, so a failed or declined recognition still leaves the image
    // for the save.
    pendingScanImage = image;
    notify();
    if (m_deps.tracking) m_deps.tracking->track(u"scanner_used"_qs, Json{{"type", "prescription"}});

    // An empty result covers a failed recognition, a missing scanner and a declined AI question
    // alike. All of them produce the same message, and the image is kept.
    const std::optional<Json> data = co_await extractPrescriptionData(image, context);
    if (!data) toasts->logError(where, u"Fehler beim Scannen des Bildes. Das Bild wird trotzdem übernommen."_qs);
    if (!alive) co_return false;
    // The scanner stays open until recognition is over, because the question about the AI needs
    // its context to be mounted. It closes on failure too.
    if (context && isContextMounted(context) && closeScanner) closeScanner();

    if (data) prefillFromPrescriptionScanData(*data);

    // The form has to be filled before this point, since saving works on what the form holds. If
    // the view model goes away meanwhile, the result is still returned, but without any message.
    const bool saved = co_await savePrescription();
    if (!alive) co_return saved;
    if (saved) {
        toast().logInfo(this->context(), u"Rezept gescannt und gespeichert."_qs);
    } else {
        // After a failed save the form goes into edit mode, so the recognised values can be
        // checked and saved by hand.
        announce(state().copyWith({.prescriptionEditMode = true}));
        notify();
        toast().logInfo(this->context(), u"Rezept gescannt — bitte Daten prüfen und speichern."_qs);
    }
    // Comes last and independently of the save result: a missing signature matters for a stored
    // prescription as well.
    if (data) warnIfDoctorSignatureMissing(*data);
    co_return saved;
}

// Gets the form data from the chosen engine, or nullopt when there is none. With the OCR engine
// the AI runs only after the user agrees; with the other engine it runs at once, without a
// question here.
QCoro::Task<std::optional<Json>> PrescriptionDetailViewModel::extractPrescriptionData(QByteArray image,
                                                                                    QPointer<QObject> context) {
    if (!m_deps.scanner) co_return std::nullopt;
    const OwnerGuard alive(this, m_alive);
    PrescriptionScanService* scanner = m_deps.scanner;
    // The image meant for the AI. It starts as the photo and becomes the OCR's own image if that
    // returned one.
    QByteArray forAi = image;
    if (scanEngine == PrescriptionScanEngine::ocr) {
        PrescriptionScanOutcome outcome = co_await scanner->scanWithOcr(image);
        if (!alive) co_return std::nullopt;
        // The sharing test is a cheap way out before the bytes are compared. Only a really
        // different image replaces the pending one, for example a mirrored version of the photo.
        if (!outcome.image.isEmpty() && !outcome.image.isSharedWith(image) && outcome.image != image) {
            pendingScanImage = outcome.image;
            notify();
        }
        if (outcome.status == PrescriptionScanStatus::recognized) co_return outcome.data;
        // Without a mounted context nobody can be asked, so the image is not passed to the AI.
        if (!context || !isContextMounted(context)) co_return std::nullopt;
        const bool useAi = co_await askToUseAiAfterOcr(context, outcome.status);
        if (!alive || !useAi) co_return std::nullopt;
        if (!outcome.image.isEmpty()) forAi = outcome.image;
    }
    std::optional<Json> data = co_await scanner->scanWithAi(forAi);
    if (!alive) co_return std::nullopt;
    co_return data;
}

QCoro::Task<bool> PrescriptionDetailViewModel::askToUseAiAfterOcr(QPointer<QObject> context,
                                                                  PrescriptionScanStatus status) {
    if (!context || !isContextMounted(context)) co_return false;
    DialogAlertArgs args;
    args.title = u"Mit KI auswerten?"_qs;
    // Only a device without text recognition gets the first text. Every other status that arrives
    // here shares the second; a recognised result has already returned in the caller.
    args.message = status == PrescriptionScanStatus::ocrUnsupported
                       ? u"Auf diesem Gerät gibt es keine Texterkennung. Soll die KI das Rezept auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs
                       : u"Die Texterkennung hat auf dem Rezept nichts Brauchbares gefunden — auch nicht gespiegelt. Soll die KI es auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    args.maximumWidth = 380;
    args.confirmLabel = u"Mit KI auswerten"_qs;
    args.cancelLabel = u"Nur Bild übernehmen"_qs;
    const std::optional<bool> answer = co_await alert(std::move(args));
    // Only an explicit true counts. Cancelling (false) and dismissing the dialog (nullopt) both
    // mean that just the image is taken.
    co_return answer == true;
}

// Writes the recognised values into the form. Keys that are absent or empty leave the form as it
// is, and unreadable dates only raise a message. The order matters: form type, then insurance
// type, then accident insurer, since a later step may override an earlier one.
void PrescriptionDetailViewModel::prefillFromPrescriptionScanData(const Json& data) {
    debugLog(u"Prefilling prescription form from scan data"_qs);
    if (!data.is_object() || isDisposed()) return;
    const auto text = [&](const char* key) { return scanText(data, key); };
    // Skipping empty values protects what the form already holds: a scanned last name of "" leaves
    // "Weiss" in place.
    const auto fill = [&](const char* key, TextController& field) {
        const QString value = text(key);
        if (!value.isEmpty()) field.setText(value);
    };

    // The recognition data may carry its own image as JSON binary. QByteArray copies the bytes, so
    // the pending image does not depend on the lifetime of data.
    if (const auto it = data.find("_scan_image_bytes"); it != data.end() && it->is_binary() && !it->get_binary().empty()) {
        const auto& bytes = it->get_binary();
        pendingScanImage = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        notify();
    }
    if (const QString date = text("date"); !date.isEmpty()) {
        if (const auto parsed = parseScanDate(date))
            updateDate(*parsed);
        else
            toast().logErrorUnreported(context(), u"Ungültiges Datum gescannt."_qs);
    }
    if (const auto it = data.find("prescription_form_type"); it != data.end())
        if (const auto form = prescriptionFormTypeFromScanValue(*it)) setFormType(*form);
    // Has to follow the form type, because setting that can bring its own default insurance type,
    // which the scanned value then replaces.
    if (const QString type = text("insurance_type"); !type.isEmpty())
        if (const auto insurance = insuranceTypeFromScan(type)) updateInsuranceType(*insurance);
    if (const QString accident = text("accident_date").trimmed(); !accident.isEmpty()) {
        if (const auto parsed = parseScanDate(accident))
            updateAccidentDate(*parsed);
        else
            toast().logErrorUnreported(context(), u"Ungültiger Unfalltag gescannt."_qs);
    }
    if (const QString caseNumber = text("case_number").trimmed(); !caseNumber.isEmpty())
        caseNumberController.setText(caseNumber);
    fill("insurance_company", insuranceCompanyController);
    // Without a separate accident insurer the insurance company is tried: "BG Bau Berlin" finds
    // the stored "BG Bau". A match sets insurance type and insurer in one state change and
    // overrides the type scanned above.
    QString insurer = text("accident_insurer");
    if (insurer.isEmpty()) insurer = text("insurance_company");
    if (const auto match = matchAccidentInsurer(insurer, state().accidentInsurers))
        announce(state().copyWith({.insuranceType = InsuranceType::professionalAssociation, .accidentInsurerId = match->id}));

    // Matching needs the treatment catalogue. While that is still empty the scanned treatments
    // wait in pendingScannedTreatments.
    const std::vector<ScannedTreatment> scanned = parseScannedTreatments(data);
    if (!scanned.empty()) {
        if (state().allTreatments.empty())
            pendingScannedTreatments = scanned;
        else
            resolveScannedTreatments(scanned);
    }

    fill("diagnosis", diagnosisController);
    fill("first_name", firstNameController);
    fill("last_name", lastNameController);
    // Recognition can deliver a year without its century: 04.05.0085 becomes 4 May 1985 before it
    // reaches the form.
    if (const QString birth = text("birth_date"); !birth.isEmpty()) {
        if (const auto parsed = parseScanDate(birth))
            updateBirthDate(normalizeBirthCentury(*parsed));
        else
            toast().logWarning(context(), u"Ungültiges Geburtsdatum gescannt."_qs);
    }
    fill("patient_zip_code", patientZipCodeController);
    fill("patient_city", patientCityController);
    fill("patient_street", patientStreetController);
    fill("patient_house_number", patientHouseNumberController);
    fill("doctor", doctorController);
    fill("additional_doctor", additionalDoctorController);
    if (const QString phone = text("office_phone"); !phone.isEmpty()) officePhoneController.setText(phoneFromScan(phone));
    fill("office_fax", officeFaxController);
    fill("office_name", officeNameController);
    fill("office_zip_code", officeZipCodeController);
    fill("office_city", officeCityController);
    fill("office_street", officeStreetController);
    fill("office_house_number", officeHouseNumberController);
    // The flag marks the count as scanned, so that a later change of the insurance type does not
    // replace it.
    if (const QString count = text("number_of_appointments").trimmed(); !count.isEmpty()) {
        numberOfAppointmentsController.setText(count);
        appointmentCountFromScan = true;
    }
    prefillGkvFieldsFromScan(data);
    notify();
}

// Fills the statutory fields, each only if its value passes its check. A rejected value leaves the
// field untouched and gives no message.
void PrescriptionDetailViewModel::prefillGkvFieldsFromScan(const Json& data) {
    if (const QString icd = scanText(data, "icd10_code").trimmed(); !icd.isEmpty()) icd10CodeController.setText(icd);
    if (const QString key = scanText(data, "indication_key").trimmed(); !key.isEmpty())
        indicationKeyController.setText(key.toUpper());
    // Blanks between the digits are tolerated, the number of digits is not: "1 2 3 4 5 6 7 8 9"
    // gives 123456789, while "12345678" gives nothing.
    if (const auto lanr = nineDigitsFromScan(scanText(data, "doctor_lanr"))) doctorLanrController.setText(*lanr);
    if (const auto bsnr = nineDigitsFromScan(scanText(data, "doctor_bsnr"))) doctorBsnrController.setText(*bsnr);
    if (const auto min = positiveWholeNumberFromScan(scanText(data, "frequency_per_week_min")))
        frequencyPerWeekMinController.setText(*min);
    if (const auto max = positiveWholeNumberFromScan(scanText(data, "frequency_per_week_max")))
        frequencyPerWeekMaxController.setText(*max);
    // An unreadable value yields nullopt and keeps the flag. Listeners are notified only if the
    // flag really changes.
    if (const auto it = data.find("urgent"); it != data.end())
        if (const auto urgent = urgentFromScan(*it); urgent && *urgent != gkvUrgent) {
            gkvUrgent = *urgent;
            notify();
        }
}

// Turns scanned names into catalogue treatments with counts. Names that find no match are
// collected and reported together in one warning.
void PrescriptionDetailViewModel::resolveScannedTreatments(const std::vector<ScannedTreatment>& scanned) {
    std::vector<Treatment> selection;
    std::map<qint64, qint64> counts;
    QStringList unmatched;
    for (const ScannedTreatment& s : scanned) {
        // A match without an id is treated as not found, because the counts are keyed by id.
        const std::optional<Treatment> match = matchScannedTreatment(s.shortName, state().allTreatments);
        if (!match || !match->id) {
            unmatched << s.shortName;
            continue;
        }
        // A treatment named twice is selected once, with its first count.
        if (counts.count(*match->id)) continue;
        selection.push_back(*match);
        counts[*match->id] = s.count;
    }
    // If nothing matched, the existing selection stays; otherwise the scanned one replaces it
    // completely.
    if (!selection.empty()) {
        // Must be computed before the announce, which moves selection away. Normalising can lower
        // a count: an initial consultation scanned with 3 is kept with 1.
        auto normalized = normalizedTreatmentCounts(selection, counts);
        announce(state().copyWith({.selectedTreatments = std::move(selection), .selectedTreatmentCounts = std::move(normalized)}));
    }
    if (!unmatched.isEmpty())
        toast().logWarning(context(), u"Nicht gefundene Behandlungen: "_qs + unmatched.join(u", "_qs));
}

// Warns only if the scan reports the signature as missing; data that says nothing about it stays
// silent. The dialog is started but not awaited, so the caller carries on.
void PrescriptionDetailViewModel::warnIfDoctorSignatureMissing(const Json& data) {
    if (!scanMissesDoctorSignature(data) || !isContextMounted(context())) return;
    DialogAlertArgs args;
    args.title = u"Unterschrift fehlt"_qs;
    args.message = u"Auf dem Rezept ist keine Unterschrift des Arztes zu erkennen. Ohne Unterschrift ist die Verordnung nicht gültig — bitte beim Arzt nachfordern."_qs;
    args.maximumWidth = 380;
    args.confirmLabel = u"Verstanden"_qs;
    args.cancelLabel = QString();
    (void)alert(std::move(args));
}

// Asks the backend to mail the stored scan and reports the result as a toast. Without a saved
// prescription it returns silently, as there is no id to send.
QCoro::Task<void> PrescriptionDetailViewModel::sendPrescriptionScan() {
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    const qint64 id = *state().prescription->prescription.id;
    // Both are taken before the call, and after it no member is read, so the message can still be
    // shown if the view model has gone.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    Json answer;
    bool failed = !m_deps.backend;
    if (m_deps.backend) {
        try {
            answer = co_await invokeFunction(*m_deps.backend, u"send_prescription_scan_email"_qs, Json{{"prescription_id", id}});
        } catch (const std::exception& e) {
            debugLog(u"❌ Rezeptscan nicht versendet: "_qs + QString::fromUtf8(e.what()));
            failed = true;
        }
    }
    const bool isMap = answer.is_object();
    // A missing or non-numeric "sent" counts as 0 and therefore as not sent.
    const qint64 sent = isMap && answer.contains("sent") && answer["sent"].is_number()
                            ? qint64(answer["sent"].get<double>())
                            : 0;
    // Success needs both ok and at least one sent mail: ok with sent 0 ends in the general error.
    // A patient without a mail address gets a separate message.
    if (!failed && isMap && answer.value("ok", Json()) == Json(true) && sent > 0)
        toasts->logInfo(where, u"Rezeptscan versendet."_qs);
    else if (!failed && isMap && answer.value("skipped", Json()) == Json("no_email"))
        toasts->logErrorUnreported(where, u"Patient hat keine E-Mail-Adresse."_qs);
    else
        toasts->logError(where, u"Rezeptscan konnte nicht versendet werden."_qs);
}

}  // namespace halvex
