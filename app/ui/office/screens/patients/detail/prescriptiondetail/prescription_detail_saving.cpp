// Saving the prescription (the scan image uploaded first, the row added or its changed columns written,
// then its treatment links and those of its appointments) and deleting it.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/storage_client.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/changed_columns.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_form_text.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/avatar_image_utils.h"

#include <QUuid>

namespace halvex {

namespace {

constexpr int kScanMaxSide = 1600;
const QString kImagesBucket = u"images"_qs;
const QString kBilledDelete = u"Das Rezept wurde bereits abgerechnet – es kann nicht gelöscht werden."_qs;

// The columns of the prescription form; an update writes these and nothing else.
const std::vector<std::string>& formColumnNames() {
    static const std::vector<std::string> names{
        "date", "number_of_appointments", "insured_type", "insurance_company", "first_name", "last_name",
        "birth_date", "patient_street", "patient_house_number", "patient_zip_code", "patient_city", "diagnosis",
        "doctor", "additional_doctor", "office_name", "office_street", "office_house_number", "office_zip_code",
        "office_city", "office_phone", "office_fax", "scan_image_path", "scan_image_url", "prescription_category",
        "doctor_bsnr", "doctor_lanr", "indication_key", "icd10_code", "approval_mark", "co_payment_status",
        "form_type", "therapy_type", "accident_date", "case_number", "accident_insurer_id", "urgent",
        "interruption_mark", "frequency_per_week_min", "frequency_per_week_max"};
    return names;
}

using prescription_detail::parseInt;

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

bool isCancelledStatus(const Appointment& a) {
    const AppointmentStatus s = a.appointmentStatus();
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

}  // namespace

// ---- Saving

void PrescriptionDetailViewModel::setSaving(bool saving) {
    isSaving = saving;
    notify();
}

QCoro::Task<bool> PrescriptionDetailViewModel::confirmSaveWithoutTreatments() {
    const auto& s = state();
    if (s.prescription || !s.selectedTreatments.empty() || s.insuranceType == InsuranceType::law || !context())
        co_return true;
    if (m_deps.confirmSaveWithoutTreatments) co_return co_await m_deps.confirmSaveWithoutTreatments(context());
    DialogAlertArgs args;
    args.title = u"Keine Behandlungen gewählt"_qs;
    args.message = u"Ohne gewählte Behandlungen bekommt der Patient keine Honorarvereinbarung zum Unterschreiben — auch nicht über den per E-Mail verschickten Fragebogen. Trotzdem speichern?"_qs;
    args.maximumWidth = 380;
    args.confirmLabel = u"Trotzdem speichern"_qs;
    args.confirmIcon = prescription_icons::save;
    args.cancelLabel = u"Zurück"_qs;
    const std::optional<bool> answer = co_await showDialogAlert(std::move(args));
    co_return answer == true;
}

QCoro::Task<bool> PrescriptionDetailViewModel::savePrescription() {
    if (isSaving || isDisposed()) co_return false;
    if (state().prescription && blockIfBilled()) co_return false;
    const OwnerGuard alive(this, m_alive);
    const bool confirmed = co_await confirmSaveWithoutTreatments();
    if (!alive || !confirmed || isSaving) co_return false;
    setSaving(true);
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await savePrescriptionInternal();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) co_return false;
    setSaving(false);
    if (error) std::rethrow_exception(error);
    co_return result;
}

std::map<qint64, Json> PrescriptionDetailViewModel::buildTreatmentCountExtraFields() const {
    std::map<qint64, Json> out;
    for (const Treatment& t : state().selectedTreatments) {
        if (!t.id) continue;
        const auto it = state().selectedTreatmentCounts.find(*t.id);
        out[*t.id] = Json{{"count", it == state().selectedTreatmentCounts.end() ? 1 : it->second}};
    }
    return out;
}

Prescription PrescriptionDetailViewModel::buildRow(qint64 officeId,
                                                   const std::optional<std::pair<QString, QString>>& upload) const {
    const auto& s = state();
    const Prescription* stored = s.prescription ? &s.prescription->prescription : nullptr;
    Prescription r = stored ? *stored : Prescription{};
    if (!stored) {
        r.createdAt = Clock::now();
        r.manuallyBillable = r.isFollowUp = r.imported = r.deleted = false;
    }
    r.officeId = officeId;
    r.patientId = s.patient->patient.id;
    r.date = s.date;
    r.numberOfAppointments = parseInt(numberOfAppointmentsController.text());
    r.insuredType = s.insuranceType ? std::optional<QString>(dbValue(*s.insuranceType)) : std::nullopt;
    r.insuranceCompany = insuranceCompanyController.text();
    r.diagnosis = diagnosisController.text();
    r.firstName = firstNameController.text();
    r.lastName = lastNameController.text();
    r.patientZipCode = patientZipCodeController.text();
    r.patientCity = patientCityController.text();
    r.patientStreet = patientStreetController.text();
    r.patientHouseNumber = patientHouseNumberController.text();
    r.doctor = doctorController.text();
    r.additionalDoctor = additionalDoctorController.text();
    r.officePhone = officePhoneController.text();
    r.officeFax = officeFaxController.text();
    r.officeName = officeNameController.text();
    r.officeZipCode = officeZipCodeController.text();
    r.officeCity = officeCityController.text();
    r.officeStreet = officeStreetController.text();
    r.officeHouseNumber = officeHouseNumberController.text();
    r.birthDate = s.birthDate;
    if (upload) {
        r.scanImagePath = upload->first;
        r.scanImageUrl = upload->second;
    }
    r.prescriptionCategory = gkvPrescriptionCategory;
    r.coPaymentStatus = gkvCoPaymentStatus;
    r.urgent = gkvUrgent;
    r.interruptionMark = gkvInterruptionMark;
    r.doctorBsnr = trimmedOrNone(doctorBsnrController.text());
    r.doctorLanr = trimmedOrNone(doctorLanrController.text());
    r.icd10Code = trimmedOrNone(icd10CodeController.text());
    r.indicationKey = trimmedOrNone(indicationKeyController.text());
    r.approvalMark = trimmedOrNone(approvalMarkController.text());
    r.caseNumber = trimmedOrNone(caseNumberController.text());
    r.formType = s.formType ? std::optional<QString>(storedText(*s.formType)) : std::nullopt;
    r.therapyType = s.therapyType ? std::optional<QString>(value(*s.therapyType)) : std::nullopt;
    r.accidentDate = s.accidentDate;
    r.accidentInsurerId = s.insuranceType == InsuranceType::professionalAssociation ? s.accidentInsurerId : std::nullopt;
    r.frequencyPerWeekMin = parseInt(frequencyPerWeekMinController.text());
    r.frequencyPerWeekMax = parseInt(frequencyPerWeekMaxController.text());
    return r;
}

Json PrescriptionDetailViewModel::formColumns(const Prescription& row) const {
    // The row in plain text: updateFields enciphers what it writes.
    const Json plain = FieldCrypto::instance().decryptEntityJson(Prescription::kTable, row.toJson());
    Json out = Json::object();
    for (const std::string& key : formColumnNames())
        if (auto it = plain.find(key); it != plain.end()) out[key] = *it;
    return out;
}

QCoro::Task<std::optional<std::pair<QString, QString>>>
PrescriptionDetailViewModel::uploadPendingPrescriptionImage(qint64 officeId, qint64 patientId) {
    if (!pendingScanImage || !m_deps.backend) co_return std::nullopt;
    const QByteArray bytes = compressAvatarImage(*pendingScanImage, kScanMaxSide);
    const QString path = u"patients/"_qs + QString::number(officeId) + u'/' + QString::number(patientId) +
                         u"/prescriptions/"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg"_qs;
    std::optional<std::pair<QString, QString>> result;
    try {
        StorageClient storage(*m_deps.backend);
        co_await storage.upload(kImagesBucket, path, bytes,
                                {.contentType = u"image/jpeg"_qs, .cacheControl = u"3600"_qs, .upsert = false});
        result = std::make_pair(path, storage.publicUrl(kImagesBucket, path));
    } catch (const std::exception& e) {
        debugLog(u"❌ Rezeptbild-Upload fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
    co_return result;
}

QCoro::Task<void> PrescriptionDetailViewModel::deletePrescriptionImageIfExists(BackendClient* backend, QString path) {
    if (path.isEmpty() || !backend) co_return;
    try {
        co_await StorageClient(*backend).remove(kImagesBucket, {path});
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Rezeptbild nicht entfernt: "_qs + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> PrescriptionDetailViewModel::propagateTreatmentsToAppointments(std::vector<qint64> treatmentIds) {
    const std::vector<AppointmentWithDetails> appointments = state().appointments;
    UniversalAssociationService* links = m_deps.links;
    for (const AppointmentWithDetails& a : appointments) {
        if (!a.appointment.id || isCancelledStatus(a.appointment)) continue;
        QString failure;
        try {
            std::vector<qint64> shown;
            for (const Treatment& t : a.treatments)
                if (t.id) shown.push_back(*t.id);
            co_await links->syncAssociations<AppointmentTreatment, Appointment, Treatment>(*a.appointment.id, treatmentIds,
                                                                                           std::move(shown));
        } catch (...) {
            failure = failureMessage(std::current_exception());
        }
        if (!failure.isEmpty())
            debugLog(u"❌ Failed to sync treatments to appointment "_qs + QString::number(*a.appointment.id) + u": "_qs +
                     failure);
    }
}

QCoro::Task<bool> PrescriptionDetailViewModel::savePrescriptionInternal() {
    std::vector<qint64> treatmentIds;
    for (const Treatment& t : state().selectedTreatments)
        if (t.id) treatmentIds.push_back(*t.id);
    const std::optional<qint64> count = parseInt(numberOfAppointmentsController.text());
    if (!count || *count < 1) co_return false;
    if (!m_deps.entities || !m_deps.links || !m_deps.office) co_return false;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    UniversalEntityService* entities = m_deps.entities;
    UniversalAssociationService* links = m_deps.links;
    // An uploaded image the save does not keep is removed also when the page has gone.
    BackendClient* backend = m_deps.backend;

    const qint64 officeId = co_await m_deps.office->getOfficeId();
    if (!alive) co_return false;
    const Prescription* storedRow = state().prescription ? &state().prescription->prescription : nullptr;
    const QString oldPath = storedRow ? storedRow->scanImagePath.value_or(QString()) : QString();

    std::optional<std::pair<QString, QString>> upload;
    if (pendingScanImage) {
        upload = co_await uploadPendingPrescriptionImage(officeId, state().patient->patient.id.value_or(0));
        if (!upload) {
            toasts->logError(where, u"Rezeptbild konnte nicht gespeichert werden"_qs);
            co_return false;
        }
        if (!alive) co_return false;
    }
    const QString newPath = upload ? upload->first : QString();
    const Prescription row = buildRow(officeId, upload);
    const bool isNew = !state().prescription;
    const auto extra = buildTreatmentCountExtraFields();

    bool written = false;
    std::exception_ptr error;
    try {
        if (isNew) {
            const std::optional<Prescription> added = co_await entities->add(row);
            if (!added || !added->id) {
                co_await deletePrescriptionImageIfExists(backend, newPath);
                toasts->logError(where, u"Fehler beim Speichern des Rezepts"_qs);
                co_return false;
            }
            if (!alive) co_return false;
            written = true;
            // Stored from here on, also when its links fail: a further save updates this row.
            announce(state().copyWith(
                {.prescription = PrescriptionRef(std::make_shared<const PrescriptionWithDetails>(
                     PrescriptionWithDetails{.prescription = *added}))}));
            attachPrescriptionStreams(added->id);
            co_await links->syncAssociations<PrescriptionTreatment, Prescription, Treatment>(*added->id, treatmentIds, {}, extra);
            if (!alive) co_return false;
            auto stored = std::make_shared<const PrescriptionWithDetails>(
                PrescriptionWithDetails{.prescription = *added,
                                        .treatments = state().selectedTreatments,
                                        .treatmentCounts = state().selectedTreatmentCounts});
            announce(state().copyWith({.prescription = PrescriptionRef(stored),
                                       .prescriptionEditMode = false,
                                       .showScanCarryoverBanner = false}));
            pendingScanImage.reset();
            toasts->logInfo(where, u"Rezept erfolgreich gespeichert für Patient: "_qs +
                                           state().patient->patient.formattedName());
            co_return true;
        }

        const qint64 id = *row.id;
        // The form's columns whose values differ from the prescription the page holds.
        Json columns = formColumns(row);
        if (const PrescriptionRef shown = state().prescription)
            columns = changedColumnsOf(std::move(columns), formColumns(shown->prescription));
        const UpdateResult result = co_await updateFieldsChecked<Prescription>(*entities, id, std::move(columns));
        if (!alive) co_return false;
        if (result == UpdateResult::Gone) {
            co_await deletePrescriptionImageIfExists(backend, newPath);
            tellDeletedElsewhere(*toasts, where, u"Das Rezept"_qs);
            if (!alive) co_return false;
            deletedElsewhere = true;
            pendingScanImage.reset();
            announce(state().copyWith({.prescriptionEditMode = false}));
            co_return false;
        }
        if (result != UpdateResult::Updated) {
            co_await deletePrescriptionImageIfExists(backend, newPath);
            // Edit mode stays on: the form keeps what was typed and can be saved again.
            toasts->logError(where, u"Fehler beim Speichern des Rezepts"_qs);
            co_return false;
        }
        written = true;
        // The row as the backend stored it (mirrored by updateFields), so other writers' columns stay.
        std::optional<Prescription> returned = co_await entities->getConfig<Prescription>().dao->getById(id);
        if (!alive) co_return false;
        LoadedLinks loadedTreatments;
        if (const PrescriptionRef shown = state().prescription)
            for (const Treatment& t : shown->treatments)
                if (t.id) {
                    const auto n = shown->treatmentCounts.find(*t.id);
                    loadedTreatments.add(*t.id, n == shown->treatmentCounts.end() ? Json::object() : Json{{"count", n->second}});
                }
        co_await links->syncAssociations<PrescriptionTreatment, Prescription, Treatment>(id, treatmentIds,
                                                                                         std::move(loadedTreatments), extra);
        if (!alive) co_return false;
        co_await propagateTreatmentsToAppointments(treatmentIds);
        if (!alive) co_return false;
        const PrescriptionRef current = state().prescription;
        auto stored = std::make_shared<const PrescriptionWithDetails>(
            (current ? *current : PrescriptionWithDetails{})
                .copyWith({.prescription = returned ? *returned : row,
                           .treatments = state().selectedTreatments,
                           .treatmentCounts = state().selectedTreatmentCounts}));
        announce(state().copyWith(
            {.prescription = PrescriptionRef(stored), .prescriptionEditMode = false, .showScanCarryoverBanner = false}));
        if (!newPath.isEmpty() && !oldPath.isEmpty() && oldPath != newPath)
            co_await deletePrescriptionImageIfExists(backend, oldPath);
        if (!alive) co_return false;
        pendingScanImage.reset();
        toasts->logInfo(where, u"Rezept erfolgreich aktualisiert."_qs);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    debugLog(u"❌ Fehler beim Speichern des Rezepts: "_qs + failureMessage(error));
    if (upload && !written) co_await deletePrescriptionImageIfExists(backend, newPath);
    toasts->logError(where, u"Fehler beim Speichern des Rezepts."_qs);
    co_return false;
}

// ---- Deleting

QCoro::Task<bool> PrescriptionDetailViewModel::deletePrescription() {
    if (!state().prescription || !state().prescription->prescription.id || isDisposed()) co_return false;
    if (blockIfBilled(kBilledDelete)) co_return false;
    if (!m_deps.backend || !m_deps.entities) co_return false;
    const qint64 id = *state().prescription->prescription.id;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    UniversalEntityService* entities = m_deps.entities;
    std::exception_ptr error;
    Json row;
    try {
        // Unlinks the appointments and marks the prescription deleted in one transaction; the
        // appointments' change arrives through realtime.
        row = co_await m_deps.backend->rpc(u"delete_prescription"_qs, {{"p_prescription_id", id}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        std::optional<QString> code, hint;
        try {
            std::rethrow_exception(error);
        } catch (const BackendException& e) {
            code = e.code;
            hint = e.hint;
        } catch (...) {
        }
        if (hint == u"prescription_billed") {
            toasts->logInfo(where, kBilledDelete);
            co_return false;
        }
        if (code == u"P0002") {
            toasts->logError(where, u"Fehler beim Löschen des Rezepts."_qs);
            co_return false;
        }
        debugLog(u"❌ Failed to delete prescription or unlink appointments: "_qs + failureMessage(error));
        toasts->logError(where, u"Fehler beim Löschen des Rezepts"_qs);
        co_return false;
    }
    if (!row.is_object()) {
        toasts->logError(where, u"Fehler beim Löschen des Rezepts."_qs);
        co_return false;
    }
    if (!alive) co_return false;
    // The deleted row into the cache, remembered so that its realtime echo is skipped.
    QString failure;
    try {
        auto& config = entities->getConfig<Prescription>();
        co_await config.dao->insertOrUpdate(config.fromJson(row));
        entities->rememberOwnWrite(config.tableName, row);
        entities->noteLocalWrites(config.tableName, {id});
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return false;
    if (!failure.isEmpty()) debugLog(u"⚠️ delete_prescription: failed to mirror to local DAO: "_qs + failure);
    debugLog(u"✅ Prescription deleted and related appointments unlinked."_qs);
    toasts->logInfo(where, u"Rezept erfolgreich gelöscht."_qs);
    co_return true;
}

}  // namespace halvex
