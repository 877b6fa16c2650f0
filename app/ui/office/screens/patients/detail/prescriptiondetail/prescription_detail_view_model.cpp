#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "core/debug_log.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_rules.h"
#include "data/billing/treatment_rules.h"
#include "data/crypto/field_crypto.h"
#include "data/di/service_registry.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/storage_client.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/backend/functions_client.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/toast/toast_service.h"
#include "utils/age_suffix.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/avatar_image_utils.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"

#include <QUuid>

#include <algorithm>
#include <set>

namespace halvex {

namespace {

constexpr int kScanMaxSide = 1600;
const QString kImagesBucket = u"images"_qs;
const QString kBilledEdit = u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs;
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

std::optional<qint64> parseInt(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString numberText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QString(); }

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

qint64 defaultAppointmentCount(std::optional<InsuranceType> type) { return type == InsuranceType::law ? 6 : 10; }

bool isCancelledStatus(const Appointment& a) {
    const AppointmentStatus s = a.appointmentStatus();
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

PrescriptionDetailState initialState(const PatientWithDetails& patient,
                                     const std::optional<PrescriptionWithDetails>& prescription,
                                     const PrescriptionDetailViewModel::Options& options) {
    PrescriptionDetailState s;
    s.patient = std::make_shared<const PatientWithDetails>(patient);
    if (prescription) s.prescription = std::make_shared<const PrescriptionWithDetails>(*prescription);
    s.prescriptionEditMode = !prescription || options.carryoverFromScan;
    s.showScanCarryoverBanner = options.carryoverFromScan && prescription && options.prefilledScanData;
    return s;
}

}  // namespace

const std::vector<QString>& statutoryInsurerNames() {
    static const std::vector<QString> names{
        u"AOK Baden-Württemberg"_qs, u"AOK Bayern"_qs, u"AOK Bremen/Bremerhaven"_qs, u"AOK Hessen"_qs,
        u"AOK Niedersachsen"_qs, u"AOK Nordost"_qs, u"AOK NordWest"_qs, u"AOK Plus"_qs,
        u"AOK Rheinland-Pfalz/Saarland"_qs, u"AOK Rheinland/Hamburg"_qs, u"AOK Sachsen-Anhalt"_qs, u"Barmer"_qs,
        u"DAK-Gesundheit"_qs, u"Techniker"_qs, u"Die Techniker"_qs, u"IKK classic"_qs, u"IKK gesund plus"_qs,
        u"IKK Südwest"_qs, u"Knappschaft"_qs, u"HEK - Hanseatische Krankenkasse"_qs, u"hkk Krankenkasse"_qs,
        u"Mobil Krankenkasse"_qs, u"SBK Siemens-Betriebskrankenkasse"_qs, u"Salus BKK"_qs, u"BKK VerbundPlus"_qs,
        u"BKK firmus"_qs, u"Debeka BKK"_qs, u"R+V Betriebskrankenkasse"_qs, u"Audi BKK"_qs, u"BMW BKK"_qs,
        u"Continentale Betriebskrankenkasse"_qs, u"BKK24"_qs, u"BKK Akzo Nobel Bayern"_qs, u"BKK Diakonie"_qs,
        u"BKK EWE"_qs, u"BKK Gildemeister Seidensticker"_qs, u"BKK Herkules"_qs, u"BKK Linde"_qs,
        u"BKK Melitta Plus"_qs, u"BKK MTU"_qs, u"BKK Pfalz"_qs, u"BKK ProVita"_qs, u"BKK Public"_qs,
        u"BKK Rieker.RICOSTA.Weisser"_qs, u"BKK Schwarzwald-Baar-Heuberg"_qs, u"BKK Technoform"_qs,
        u"BKK Textilgruppe Hof"_qs, u"BKK VDN"_qs, u"BKK Werra-Meissner"_qs, u"BKK Würth"_qs,
        u"BKK ZF & Partner"_qs, u"Bosch BKK"_qs, u"Mercedes-Benz BKK"_qs, u"Mhplus Betriebskrankenkasse"_qs,
        u"Novitas BKK"_qs, u"pronova BKK"_qs, u"Bertelsmann BKK"_qs, u"SKD BKK"_qs, u"Südzucker BKK"_qs,
        u"TUI BKK"_qs, u"Viactiv Krankenkasse"_qs, u"WMF BKK"_qs, u"IKK Brandenburg und Berlin"_qs,
        u"BIG direkt gesundheit"_qs, u"energy BKK"_qs, u"Heimat Krankenkasse"_qs,
        u"KKH Kaufmännische Krankenkasse"_qs, u"SECURVITA"_qs, u"Schwenninger Krankenkasse"_qs, u"vivida bkk"_qs};
    return names;
}

const std::vector<QString>& privateInsurerNames() {
    static const std::vector<QString> names{
        u"Allianz"_qs, u"AXA"_qs, u"Barmenia"_qs, u"Bayerische Beamtenkrankenkasse (BBKK)"_qs, u"Central"_qs,
        u"Concordia"_qs, u"Continentale"_qs, u"Debeka"_qs, u"DKV Deutsche"_qs, u"Gothaer"_qs, u"Hallesche"_qs,
        u"HanseMerkur"_qs, u"HUK-COBURG"_qs, u"Inter"_qs, u"LKH Landeskrankenhilfe"_qs, u"LVM"_qs,
        u"Münchener Verein"_qs, u"Nürnberger"_qs, u"PROVINZIAL"_qs, u"R+V"_qs, u"SDK Süddeutsche"_qs,
        u"Signal Iduna"_qs, u"UKV Union"_qs, u"Universa"_qs, u"uniVersa"_qs, u"WÜRZBURGER Versicherungs-AG"_qs};
    return names;
}

PrescriptionDetailViewModel::Dependencies PrescriptionDetailViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<UniversalEntityService>()) deps.entities = &registry.get<UniversalEntityService>();
    if (registry.isReady<UniversalAssociationService>()) deps.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<OfficeService>()) deps.office = &registry.get<OfficeService>();
    if (registry.isReady<PrescriptionService>()) deps.prescriptions = &registry.get<PrescriptionService>();
    if (registry.isReady<AppointmentService>()) deps.appointments = &registry.get<AppointmentService>();
    if (registry.isReady<AddressService>()) deps.address = &registry.get<AddressService>();
    if (registry.isReady<PermissionService>()) deps.permissions = registry.get<PermissionService>().observe();
    if (registry.isReady<BackendClient>()) deps.backend = &registry.get<BackendClient>();
    if (registry.isReady<PrescriptionScanService>()) deps.scanner = &registry.get<PrescriptionScanService>();
    if (registry.isReady<TrackingService>()) deps.tracking = &registry.get<TrackingService>();
    if (registry.isReady<BankTransactionService>()) deps.bankTransactions = &registry.get<BankTransactionService>();
    if (registry.isReady<InvoicePdfService>()) deps.invoicePdf = &registry.get<InvoicePdfService>();
    if (registry.isReady<PrescriptionAppointmentsPdfService>())
        deps.appointmentsPdf = &registry.get<PrescriptionAppointmentsPdfService>();
    if (registry.isReady<GkvCoPaymentPdfService>()) deps.coPaymentPdf = &registry.get<GkvCoPaymentPdfService>();
    if (registry.isReady<GkvBackSidePdfService>()) deps.backSidePdf = &registry.get<GkvBackSidePdfService>();
    return deps;
}

PrescriptionDetailViewModel::PrescriptionDetailViewModel(PatientWithDetails patient,
                                                         std::optional<PrescriptionWithDetails> prescription,
                                                         Dependencies deps, Options options, QObject* parent)
    : StateViewModel<PrescriptionDetailState>(initialState(patient, prescription, options), deps.toast, parent),
      m_deps(std::move(deps)),
      m_options(std::move(options)),
      m_nameService(std::make_unique<NameService>()) {
    isNewFromScan = !prescription && m_options.prefilledScanData.has_value();

    if (m_options.startInEditMode) afterFirstFrame([this] { editPrescription(false); });
    const auto prefill = [this] {
        if (!m_options.prefilledScanData) return;
        prefillFromPrescriptionScanData(*m_options.prefilledScanData);
        warnIfDoctorSignatureMissing(*m_options.prefilledScanData);
    };
    if (!prescription) {
        initializeWithPatientData();
        afterFirstFrame([this] { numberOfAppointmentsFocus.request(); });
        if (m_options.prefilledScanData) afterFirstFrame(prefill);
    } else {
        initializeWithPrescription(*prescription);
        if (m_options.carryoverFromScan && m_options.prefilledScanData) afterFirstFrame(prefill);
    }

    listenForAddressSuggestions();
    listenToCurrentUserRole();
    (void)loadGkvTariffs();
    listenForAccidentInsurers();
    attachPrescriptionStreams(prescription ? prescription->prescription.id : std::nullopt);
    listenForAllPrescriptions();
    listenForTherapists();
    listenForOffice();
    attachTextListeners();
    listenForTreatments();
}

PrescriptionDetailViewModel::~PrescriptionDetailViewModel() { *m_alive = false; }

void PrescriptionDetailViewModel::dispose() {
    if (isDisposed()) return;
    *m_alive = false;
    for (TextController* c : {&numberOfAppointmentsController, &insuranceCompanyController, &diagnosisController,
                              &firstNameController, &lastNameController, &patientZipCodeController,
                              &patientCityController, &patientStreetController, &patientHouseNumberController,
                              &doctorController, &additionalDoctorController, &officePhoneController,
                              &officeFaxController, &officeNameController, &officeZipCodeController,
                              &officeCityController, &officeStreetController, &officeHouseNumberController,
                              &doctorBsnrController, &doctorLanrController, &icd10CodeController,
                              &indicationKeyController, &approvalMarkController, &caseNumberController,
                              &frequencyPerWeekMinController, &frequencyPerWeekMaxController})
        c->disconnect();
    for (FocusRequest* f : {&patientStreetFocus, &patientHouseNumberFocus, &officeStreetFocus, &officeHouseNumberFocus,
                            &lastNameFocus, &numberOfAppointmentsFocus, &insuranceCompanyFocus, &diagnosisFocus,
                            &doctorFocus, &officePhoneFocus, &additionalDoctorFocus, &officeFaxFocus, &officeNameFocus,
                            &doctorBsnrFocus, &doctorLanrFocus, &icd10CodeFocus})
        f->disconnect();
    m_afterFirstFrame.clear();
    m_patientDiffFadeOutTimer.cancel();
    StateViewModel<PrescriptionDetailState>::dispose();
}

void PrescriptionDetailViewModel::firstFrameDrawn() {
    if (m_firstFrameDone || isDisposed()) return;
    m_firstFrameDone = true;
    auto callbacks = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (auto& callback : callbacks) {
        if (isDisposed()) return;
        callback();
    }
}

// ---- Start-up

void PrescriptionDetailViewModel::initializeWithPatientData() {
    const PatientWithDetails& p = *state().patient;
    firstNameController.setText(p.patient.firstName);
    lastNameController.setText(p.patient.lastName);
    patientZipCodeController.setText(p.patient.zip.value_or(QString()));
    patientCityController.setText(p.patient.city.value_or(QString()));
    patientStreetController.setText(p.patient.street.value_or(QString()));
    patientHouseNumberController.setText(p.patient.houseNumber.value_or(QString()));
    insuranceCompanyController.setText(p.patient.insuranceCompany.value_or(QString()));
    const AppointmentType therapy =
        p.therapist ? appointmentTypeFromTherapistRoles(p.therapist->roleList()) : AppointmentType::physiotherapie;
    announce(state().copyWith({.birthDate = p.patient.birthDate, .therapyType = therapy}));
    applyDefaultAppointmentCount();
    pendingScanImage.reset();
}

void PrescriptionDetailViewModel::applyDefaultAppointmentCount(std::optional<InsuranceType> previous) {
    if (appointmentCountFromScan) return;
    const QString text = numberOfAppointmentsController.text().trimmed();
    if (!text.isEmpty() && text != QString::number(defaultAppointmentCount(previous))) return;
    numberOfAppointmentsController.setText(QString::number(defaultAppointmentCount(state().insuranceType)));
}

void PrescriptionDetailViewModel::initializeWithPrescription(const PrescriptionWithDetails& p) {
    const Prescription& r = p.prescription;
    announce(state().copyWith({.date = r.date,
                               .birthDate = r.birthDate,
                               .insuranceType = insuranceTypeFromDbValue(r.insuredType),
                               .selectedTreatments = p.treatments,
                               .selectedTreatmentCounts = normalizedTreatmentCounts(p.treatments, p.treatmentCounts)}));
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    numberOfAppointmentsController.setText(numberText(r.numberOfAppointments));
    insuranceCompanyController.setText(text(r.insuranceCompany));
    diagnosisController.setText(text(r.diagnosis));
    firstNameController.setText(text(r.firstName));
    lastNameController.setText(text(r.lastName));
    patientZipCodeController.setText(text(r.patientZipCode));
    patientCityController.setText(text(r.patientCity));
    patientStreetController.setText(text(r.patientStreet));
    patientHouseNumberController.setText(text(r.patientHouseNumber));
    doctorController.setText(text(r.doctor));
    additionalDoctorController.setText(text(r.additionalDoctor));
    officePhoneController.setText(text(r.officePhone));
    officeFaxController.setText(text(r.officeFax));
    officeNameController.setText(text(r.officeName));
    officeZipCodeController.setText(text(r.officeZipCode));
    officeCityController.setText(text(r.officeCity));
    officeStreetController.setText(text(r.officeStreet));
    officeHouseNumberController.setText(text(r.officeHouseNumber));
    doctorBsnrController.setText(text(r.doctorBsnr));
    doctorLanrController.setText(text(r.doctorLanr));
    icd10CodeController.setText(text(r.icd10Code));
    indicationKeyController.setText(text(r.indicationKey));
    approvalMarkController.setText(text(r.approvalMark));
    gkvPrescriptionCategory = r.prescriptionCategory;
    gkvCoPaymentStatus = r.coPaymentStatus;
    gkvUrgent = r.urgent;
    gkvInterruptionMark = r.interruptionMark;
    frequencyPerWeekMinController.setText(numberText(r.frequencyPerWeekMin));
    frequencyPerWeekMaxController.setText(numberText(r.frequencyPerWeekMax));
    caseNumberController.setText(text(r.caseNumber));
    announce(state().copyWith({.formType = prescriptionFormTypeFromDbValue(r.formType),
                               .therapyType = r.therapyType ? CopyArg<AppointmentType>(r.appointmentType())
                                                            : CopyArg<AppointmentType>(std::nullopt),
                               .accidentDate = r.accidentDate,
                               .accidentInsurerId = r.accidentInsurerId}));
    pendingScanImage.reset();
}

void PrescriptionDetailViewModel::attachPrescriptionStreams(std::optional<qint64> id) {
    if (!id || id == attachedPrescriptionId) return;
    attachedPrescriptionId = id;
    listenForInvoices(*id);
    listenForAppointments(*id);
}

void PrescriptionDetailViewModel::listenToCurrentUserRole() {
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        const bool can = rights.can(OfficePermission::deleteRecords);
        if (can == canDeleteRecords) return;
        canDeleteRecords = can;
        notify();
    });
}

QCoro::Task<void> PrescriptionDetailViewModel::loadGkvTariffs() {
    if (!m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    UniversalEntityService* entities = m_deps.entities;
    std::vector<GkvTariff> tariffs;
    std::vector<HealthInsurer> insurers;
    QString failure;
    try {
        tariffs = co_await entities->getAll<GkvTariff>();
        // The view model (and the services it was given) may be gone by now.
        if (!alive) co_return;
        insurers = co_await entities->getAll<HealthInsurer>();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    ++m_gkvLoads;
    if (!failure.isEmpty()) {
        debugLog(u"⚠️ GKV-Tarife für die Zuzahlung nicht geladen: "_qs + failure);
        co_return;
    }
    gkvTariffs = std::move(tariffs);
    healthInsurers = std::move(insurers);
    notify();
}

void PrescriptionDetailViewModel::listenForAccidentInsurers() {
    if (!m_deps.entities) return;
    listenTo(m_deps.entities->observe<AccidentInsurer>(), [this](const std::vector<AccidentInsurer>& list) {
        std::vector<AccidentInsurer> sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(), [](const AccidentInsurer& a, const AccidentInsurer& b) {
            return a.name.toLower() < b.name.toLower();
        });
        announce(state().copyWith({.accidentInsurers = std::move(sorted)}));
    });
}

void PrescriptionDetailViewModel::listenForInvoices(qint64 id) {
    dunningAfterDays = 30;
    if (m_deps.entities) {
        listenTo(m_deps.entities->observe<Invoice>(), [this, id](const std::vector<Invoice>& list) {
            allInvoices = list;
            std::vector<Invoice> mine;
            for (const Invoice& i : list)
                if (!i.deleted && i.prescriptionId == id) mine.push_back(i);
            std::stable_sort(mine.begin(), mine.end(),
                             [](const Invoice& a, const Invoice& b) { return a.createdAt > b.createdAt; });
            const auto isPaid = [](const Invoice& i) { return i.status.trimmed().toLower() == u"paid"; };
            isBilled = std::any_of(mine.begin(), mine.end(), invoiceCountsAsBilled);
            hasPaidInvoice = std::any_of(mine.begin(), mine.end(),
                                         [&](const Invoice& i) { return isPaid(i) && invoiceCountsAsBilled(i); });
            primaryInvoice.reset();
            for (const Invoice& i : mine)
                if (isPaid(i)) {
                    primaryInvoice = i;
                    break;
                }
            if (!primaryInvoice && !mine.empty()) primaryInvoice = mine.front();
            recomputeAssignedCents();
            recomputeEmailDerivedFlags(id);
            notify();
        });
        listenTo(m_deps.entities->observe<SentEmail>(), [this, id](const std::vector<SentEmail>& list) {
            allSentEmails = list;
            recomputeEmailDerivedFlags(id);
            notify();
        });
    }
    if (m_deps.bankTransactions)
        listenTo(m_deps.bankTransactions->observeBankTransactions(), [this](const std::vector<BankTransaction>& list) {
            allBankTransactions = list;
            recomputeAssignedCents();
            notify();
        });
    (void)readDunningDays();
}

QCoro::Task<void> PrescriptionDetailViewModel::readDunningDays() {
    if (!m_deps.office) co_return;
    const OwnerGuard alive(this, m_alive);
    std::optional<Office> office;
    try {
        office = co_await m_deps.office->getOffice();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Praxis für die Mahnfrist nicht gelesen: "_qs + QString::fromUtf8(e.what()));
    }
    if (!alive || !office || !office->invoiceDunningAfterDays) co_return;
    dunningAfterDays = *office->invoiceDunningAfterDays;
    notify();
}

void PrescriptionDetailViewModel::recomputeAssignedCents() {
    assignedCents.reset();
    if (!primaryInvoice || !primaryInvoice->id) return;
    qint64 sum = 0;
    for (const BankTransaction& t : allBankTransactions)
        if (!t.deleted && t.matchedInvoiceId == primaryInvoice->id && t.matchingStatus != u"other_output")
            sum += t.amountCents();
    if (sum >= 1) assignedCents = sum;
}

void PrescriptionDetailViewModel::recomputeEmailDerivedFlags(qint64 prescriptionId) {
    openAppointmentsReminded = false;
    reminderSent = false;
    lastDunningSentAt.reset();
    const std::optional<qint64> invoiceId = primaryInvoice ? primaryInvoice->id : std::nullopt;
    for (const SentEmail& mail : allSentEmails) {
        if (mail.deleted) continue;
        const QString kind = mail.templateIdentifier.trimmed().toLower();
        if (kind == u"open_appointments_reminder") {
            if (mail.prescriptionId == prescriptionId) openAppointmentsReminded = true;
            continue;
        }
        if (!invoiceId) continue;
        std::optional<qint64> linked;
        if (mail.metadata.is_object() && mail.metadata.contains("invoice_id")) {
            const Json& v = mail.metadata["invoice_id"];
            if (v.is_number_integer()) linked = v.get<qint64>();
            else if (v.is_string()) {
                bool ok = false;
                const qint64 parsed = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
                if (ok) linked = parsed;
            }
        }
        if (linked != invoiceId) continue;
        if (kind == u"invoice_reminder") reminderSent = true;
        else if (kind == u"invoice_dunning") {
            const Timestamp at = mail.sentAt.value_or(mail.createdAt);
            if (!lastDunningSentAt || at > *lastDunningSentAt) lastDunningSentAt = at;
        }
    }
}

void PrescriptionDetailViewModel::listenForAppointments(qint64 id) {
    if (!m_deps.appointments) return;
    listenTo(m_deps.appointments->observeAppointmentsForPrescriptionForPatient(id),
             [this](const std::vector<AppointmentWithDetails>& list) {
                 std::vector<AppointmentWithDetails> live, cancelled;
                 for (const AppointmentWithDetails& a : list) {
                     if (a.appointment.deleted) continue;
                     (a.appointment.wasCanceled() ? cancelled : live).push_back(a);
                 }
                 announce(state().copyWith({.appointments = std::move(live), .canceledAppointments = std::move(cancelled)}));
             });
}

void PrescriptionDetailViewModel::listenForAllPrescriptions() {
    if (!m_deps.prescriptions) return;
    listenTo(m_deps.prescriptions->observePrescriptionsWithDetails(), [this](const std::vector<PrescriptionWithDetails>& all) {
        const std::optional<qint64> patientId = state().patient->patient.id;
        patientPrescriptions.clear();
        for (const PrescriptionWithDetails& p : all)
            if (patientId && p.prescription.patientId == patientId) patientPrescriptions.push_back(p);
        notify();
    });
}

void PrescriptionDetailViewModel::listenForTherapists() {
    if (!m_deps.entities) return;
    const Stream<std::vector<Therapist>> therapists = m_deps.entities->observe<Therapist>();
    listenTo(therapists, [this](const std::vector<Therapist>& list) {
        offeredTherapyTypes = TherapistRoleUsage::fromTherapists(list).prescriptionTypes();
        notify();
    });
    listenTo(TherapistService::isSingleTherapistPractice(therapists), [this](bool single) {
        if (single == isSingleTherapistPractice) return;
        isSingleTherapistPractice = single;
        notify();
    });
}

void PrescriptionDetailViewModel::listenForOffice() {
    if (!m_deps.office) return;
    listenTo(m_deps.office->observeOffice(), [this](const std::optional<Office>& office) {
        const bool gkv = office && office->gkvEnabled ? *office->gkvEnabled : true;
        const std::optional<QString> scope = office ? office->insuranceScope : std::nullopt;
        const bool privateAllowed =
            insuranceScopeFromValue(scope, office ? office->gkvEnabled : std::nullopt) != InsuranceScope::statutoryOnly;
        const bool changed = gkv != gkvEnabled || privateAllowed != privatePrescriptionsAllowed;
        gkvEnabled = gkv;
        privatePrescriptionsAllowed = privateAllowed;
        if (changed) notify();
        scanEngine = prescriptionScanEngineFromValue(office ? office->scanEngine : std::nullopt);
    });
}

void PrescriptionDetailViewModel::listenForTreatments() {
    if (!m_deps.entities) return;
    listenTo(
        m_deps.entities->observe<Treatment>(),
        [this](const std::vector<Treatment>& list) {
            announce(state().copyWith({.allTreatments = list}));
            if (!list.empty() && !pendingScannedTreatments.empty()) {
                const auto scanned = std::move(pendingScannedTreatments);
                pendingScannedTreatments.clear();
                resolveScannedTreatments(scanned);
            }
        },
        errorToast(u"Laden der Behandlungen fehlgeschlagen."_qs));
}

void PrescriptionDetailViewModel::listenForAddressSuggestions() {
    if (!m_deps.address) return;
    listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) {
        if (!list.isEmpty()) {
            if (addressSuggestionsForPatient)
                selectPatientLocality(list.front());
            else
                selectOfficeLocality(list.front());
            return;
        }
        announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}}));
    });
    listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
        std::vector<Street> unique;
        std::set<QString> names;
        for (const Street& s : list)
            if (names.insert(s.name).second) unique.push_back(s);
        announce(state().copyWith({.streetSuggestions = std::move(unique)}));
    });
}

void PrescriptionDetailViewModel::attachTextListeners() {
    const auto address = [this](TextController& field, bool patient, bool postalCode) {
        connect(&field, &TextController::textChanged, this, [this, &field, patient, postalCode] {
            addressSuggestionsForPatient = patient;
            if (!m_deps.address) return;
            if (postalCode)
                m_deps.address->setPostalCodeInput(field.text());
            else
                m_deps.address->setStreetQueryInput(field.text());
        });
    };
    address(patientZipCodeController, true, true);
    address(patientStreetController, true, false);
    address(officeZipCodeController, false, true);
    address(officeStreetController, false, false);
    connect(&firstNameController, &TextController::textChanged, this, [this] {
        announce(state().copyWith({.firstNameSuggestion = m_nameService->getAutocompleteSuggestion(firstNameController.text())}));
    });
    connect(&insuranceCompanyController, &TextController::textChanged, this, [this] { updateInsuranceSuggestions(); });
}

// ---- Derived values

bool PrescriptionDetailViewModel::showGkvSection() const {
    if (!gkvEnabled) return false;
    if (state().formType) return isStatutoryForm(*state().formType);
    return state().insuranceType == InsuranceType::law;
}

bool PrescriptionDetailViewModel::hasPrescriptionImage() const {
    if (pendingScanImage) return true;
    return hasSavedScan();
}

bool PrescriptionDetailViewModel::hasSavedScan() const {
    if (!state().prescription) return false;
    const Prescription& r = state().prescription->prescription;
    if (r.scanImageUrl && !r.scanImageUrl->trimmed().isEmpty()) return true;
    return r.scanImagePath && !r.scanImagePath->trimmed().isEmpty();
}

PrescriptionCompletenessInput PrescriptionDetailViewModel::completenessInput() const {
    const auto& s = state();
    const auto text = [](const TextController& c) { return std::optional<QString>(c.text()); };
    return PrescriptionCompletenessInput{
        .hasScan = hasPrescriptionImage(),
        .date = s.date,
        .numberOfAppointments = parseInt(numberOfAppointmentsController.text()),
        .birthDate = s.birthDate,
        .insuranceType = s.insuranceType,
        .insuranceCompany = text(insuranceCompanyController),
        .diagnosis = text(diagnosisController),
        .firstName = text(firstNameController),
        .lastName = text(lastNameController),
        .patientStreet = text(patientStreetController),
        .patientHouseNumber = text(patientHouseNumberController),
        .patientZipCode = text(patientZipCodeController),
        .patientCity = text(patientCityController),
        .doctor = text(doctorController),
        .officePhone = text(officePhoneController),
        .officeStreet = text(officeStreetController),
        .officeHouseNumber = text(officeHouseNumberController),
        .officeZipCode = text(officeZipCodeController),
        .officeCity = text(officeCityController),
        .doctorBsnr = text(doctorBsnrController),
        .doctorLanr = text(doctorLanrController),
        .icd10Code = text(icd10CodeController),
        .indicationKey = text(indicationKeyController),
        .hasPrescriptionCategory = gkvPrescriptionCategory.has_value(),
        .hasCoPaymentStatus = gkvCoPaymentStatus.has_value(),
        .isGkv = showGkvSection(),
    };
}

std::vector<PrescriptionRequiredField> PrescriptionDetailViewModel::missingRequiredFields() const {
    std::vector<PrescriptionRequiredField> out;
    for (const PrescriptionCheckResult& r : prescriptionCompletenessChecks(completenessInput()))
        if (!r.filled) out.push_back(r.field);
    return out;
}

std::vector<AppointmentType> PrescriptionDetailViewModel::availableTherapyTypes() const {
    std::vector<AppointmentType> out = offeredTherapyTypes;
    const auto current = state().therapyType;
    if (current && std::find(out.begin(), out.end(), *current) == out.end()) out.push_back(*current);
    return out;
}

std::vector<PrescriptionWithDetails> PrescriptionDetailViewModel::otherPatientPrescriptions() const {
    const std::optional<qint64> openId = state().prescription ? state().prescription->prescription.id : std::nullopt;
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : patientPrescriptions)
        if (!p.prescription.deleted && !p.prescription.isOrphan() && (!openId || p.prescription.id != openId))
            out.push_back(p);
    const Timestamp missing = Timestamp::localMidnight(QDate(1900, 1, 1));
    std::stable_sort(out.begin(), out.end(), [&](const PrescriptionWithDetails& a, const PrescriptionWithDetails& b) {
        return a.prescription.date.value_or(missing) > b.prescription.date.value_or(missing);
    });
    return out;
}

bool PrescriptionDetailViewModel::hasPrintableAppointments() const {
    return !state().appointments.empty() || !state().canceledAppointments.empty();
}

bool PrescriptionDetailViewModel::canMarkAsBillable() const {
    if (!state().prescription || state().prescription->prescription.manuallyBillable || isBilled) return false;
    const auto& list = state().appointments;
    if (list.empty()) return false;
    const Timestamp now = Clock::now();
    for (const auto& a : list)
        if (!(a.appointment.end < now)) return false;
    const qint64 prescribed = state().prescription->prescription.numberOfAppointments.value_or(0);
    return prescribed < 1 || prescribed > qint64(list.size());
}

std::vector<AppointmentWithDetails> PrescriptionDetailViewModel::futureCancelableAppointments() const {
    if (isBilled) return {};
    std::vector<AppointmentWithDetails> out;
    const Timestamp now = Clock::now();
    for (const auto& a : state().appointments)
        if (!a.appointment.wasCanceled() && a.appointment.start > now) out.push_back(a);
    return out;
}

std::optional<PrescriptionStatus> PrescriptionDetailViewModel::lifecycleStatus() const {
    if (!state().prescription) return std::nullopt;
    const PrescriptionWithDetails* mine = state().prescription.get();
    for (const auto& p : patientPrescriptions)
        if (p.prescription.id && p.prescription.id == mine->prescription.id) {
            mine = &p;
            break;
        }
    return resolvePrescriptionStatus(patientPrescriptions, allInvoices, *mine);
}

std::optional<InvoiceStatusInfo> PrescriptionDetailViewModel::invoiceStatusInfo() const {
    if (!primaryInvoice) return std::nullopt;
    if (hasPaidInvoice) return InvoiceStatusInfo{u"Abgerechnet"_qs, kPrescriptionGreen, prescription_icons::paid};
    namespace pi = prescription_icons;
    const auto pill = invoiceStatusPillFor(assignedCents, dunningAfterDays, lastDunningSentAt, *primaryInvoice, reminderSent);
    const QString label = pill ? pill->label : QString();
    if (label == u"Überzahlt") return InvoiceStatusInfo{label, kPrescriptionRed, pi::overpaid};
    if (label == u"Teilzahlung") return InvoiceStatusInfo{label, pill->color, pi::partial};
    if (label == u"Überfällig") return InvoiceStatusInfo{label, kPrescriptionRed, pi::overdue};
    if (label == u"Mahnung gesendet") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::dunning};
    if (label == u"Erinnerung gesendet") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::reminder};
    if (label == u"Entwurf") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::draft};
    return InvoiceStatusInfo{u"Warten auf Geldeingang"_qs, kPrescriptionTeal, pi::pending};
}

// ---- Page rules

PrescriptionPageInput PrescriptionDetailViewModel::pageInput(bool bookingFallback) const {
    PrescriptionPageInput in;
    const auto& s = state();
    in.stored = s.stored();
    in.orphan = in.stored && s.prescription->prescription.isOrphan();
    in.editing = s.prescriptionEditMode;
    in.activeTab = m_activeTab;
    in.billable = canMarkAsBillable();
    in.cancelable = !futureCancelableAppointments().empty();
    in.printable = hasPrintableAppointments();
    in.hasSavedScan = hasSavedScan();
    if (in.stored)
        in.showsBillable = s.prescription->prescription.manuallyBillable ||
                           allPrescribedAppointmentsEnded(s.prescription->prescription.numberOfAppointments,
                                                          s.appointments, Clock::now());
    in.invoiceStatus = invoiceStatusInfo();
    in.invoiceHasId = primaryInvoice && primaryInvoice->id;
    in.openAppointmentsReminded = openAppointmentsReminded;
    in.lifecycleStatus = lifecycleStatus();
    in.isPrintingAppointments = isPrintingAppointments;
    in.isDownloadingInvoice = isDownloadingInvoice;
    in.isSaving = isSaving;
    in.bookingFallback = bookingFallback;
    return in;
}

int PrescriptionDetailViewModel::appointmentIssueCount() const {
    PrescriptionBadgeInput in;
    const auto& s = state();
    in.stored = s.stored();
    if (!in.stored) return 0;
    const Prescription& r = s.prescription->prescription;
    in.orphan = r.isOrphan();
    in.manuallyBillable = r.manuallyBillable;
    in.numberOfAppointments = r.numberOfAppointments;
    for (const auto& a : s.appointments) in.appointments.push_back(a.appointment);
    return prescriptionAppointmentIssueCount(in, Clock::now());
}

int PrescriptionDetailViewModel::overviewBadgeCount() const {
    const auto& s = state();
    if (!s.stored()) return 0;
    const Prescription& r = s.prescription->prescription;
    const int diffs = patientDiffCount(s.patient->patient, r);
    return prescriptionMissingFieldCount(r, gkvEnabled) + diffs + appointmentIssueCount();
}

std::vector<Therapist> PrescriptionDetailViewModel::distinctTherapists() const {
    return distinctPrescriptionTherapists(state().appointments, state().canceledAppointments);
}

void PrescriptionDetailViewModel::setActiveTab(int index) {
    if (index == m_activeTab) return;
    m_activeTab = index;
    notify();
}

// ---- Editing

bool PrescriptionDetailViewModel::blockIfBilled(const QString& message) {
    if (!isBilled) return false;
    toast().logInfo(context(), message.isEmpty() ? kBilledEdit : message);
    return true;
}

void PrescriptionDetailViewModel::editPrescription(bool highlight) {
    if (blockIfBilled()) return;
    highlightMissing = highlight;
    announce(state().copyWith({.prescriptionEditMode = true}));
    numberOfAppointmentsFocus.request();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.date = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateBirthDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.birthDate = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateAccidentDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.accidentDate = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateAccidentInsurer(std::optional<qint64> id) {
    announce(state().copyWith({.accidentInsurerId = id}));
    return state();
}

void PrescriptionDetailViewModel::updateInsuranceType(std::optional<InsuranceType> type) {
    const auto previous = state().insuranceType;
    announce(state().copyWith({.insuranceType = type}));
    debugLog(u"Insurance type changed to "_qs + (type ? enumName(*type) : u"null"_qs));
    if (!state().prescription) applyDefaultAppointmentCount(previous);
    updateInsuranceSuggestions();
}

void PrescriptionDetailViewModel::setFormType(std::optional<PrescriptionFormType> type) {
    const auto previous = state().insuranceType;
    const auto implied = type ? defaultInsuranceType(*type) : std::nullopt;
    announce(state().copyWith({.insuranceType = implied ? implied : previous, .formType = type}));
    if (!state().prescription) applyDefaultAppointmentCount(previous);
}

void PrescriptionDetailViewModel::setTherapyType(std::optional<AppointmentType> type) {
    if (type == state().therapyType) return;
    announce(state().copyWith({.therapyType = type}));
    const auto narrowed =
        treatmentsForTherapyType(state().selectedTreatments, type.value_or(AppointmentType::physiotherapie));
    if (narrowed.size() != state().selectedTreatments.size()) updateTreatments(narrowed);
}

QCoro::Task<void> PrescriptionDetailViewModel::setFollowUp(bool value) {
    if (!state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const Prescription read = state().prescription->prescription;
    if (value == read.isFollowUp) co_return;
    const OwnerGuard alive(this, m_alive);
    const bool ok = co_await m_deps.entities->updateFields<Prescription>(*read.id, Json{{"is_follow_up", value}});
    if (!alive) co_return;
    if (!ok) {
        toast().logError(context(), u"Änderung konnte nicht gespeichert werden."_qs);
        co_return;
    }
    if (!state().prescription) co_return;
    PrescriptionCopy change;
    change.isFollowUp = value;
    auto next = std::make_shared<const PrescriptionWithDetails>(
        state().prescription->copyWith({.prescription = read.copyWith(change)}));
    announce(state().copyWith({.prescription = PrescriptionRef(next)}));
}

void PrescriptionDetailViewModel::updateTreatments(std::vector<Treatment> treatments) {
    const qint64 appointments = parseInt(numberOfAppointmentsController.text()).value_or(0);
    std::map<qint64, qint64> counts;
    for (const Treatment& t : treatments) {
        if (!t.id) continue;
        if (t.initialConsultation) {
            counts[*t.id] = 1;
        } else if (auto it = state().selectedTreatmentCounts.find(*t.id); it != state().selectedTreatmentCounts.end()) {
            counts[*t.id] = it->second;
        } else {
            counts[*t.id] = appointments < 1 ? 1 : appointments;
        }
    }
    announce(state().copyWith({.selectedTreatments = std::move(treatments), .selectedTreatmentCounts = std::move(counts)}));
}

void PrescriptionDetailViewModel::updateTreatmentCount(qint64 treatmentId, qint64 count) {
    bool initial = false;
    for (const Treatment& t : state().selectedTreatments)
        if (t.id == treatmentId && t.initialConsultation) initial = true;
    auto counts = state().selectedTreatmentCounts;
    counts[treatmentId] = initial ? 1 : std::max<qint64>(1, count);
    announce(state().copyWith({.selectedTreatmentCounts = std::move(counts)}));
}

void PrescriptionDetailViewModel::selectName(const QString&) { lastNameFocus.request(FocusRequest::AfterFrame); }

void PrescriptionDetailViewModel::selectPatientLocality(const Locality& locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    patientCityController.setText(locality.name);
    patientStreetFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectOfficeLocality(const Locality& locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    officeCityController.setText(locality.name);
    officeStreetFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectPatientStreet(const Street& street) {
    patientStreetController.setText(street.name);
    patientHouseNumberFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectOfficeStreet(const Street& street) {
    officeStreetController.setText(street.name);
    officeHouseNumberFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::updateInsuranceSuggestions() {
    const QString query = insuranceCompanyController.text().trimmed().toLower();
    std::vector<QString> base;
    const auto type = state().insuranceType;
    if (type != InsuranceType::private_) base = statutoryInsurerNames();
    if (type != InsuranceType::law)
        base.insert(base.end(), privateInsurerNames().begin(), privateInsurerNames().end());
    std::vector<QString> out;
    for (const QString& name : base)
        if (query.isEmpty() || name.toLower().contains(query)) out.push_back(name);
    QStringList shown(out.begin(), out.end());
    debugLog(u"Insurance suggestions: ["_qs + shown.join(u", "_qs) + u']');
    announce(state().copyWith({.insuranceSuggestions = std::move(out)}));
}

bool PrescriptionDetailViewModel::treatmentSelectionChanged() const {
    const auto& s = state();
    if (!s.prescription) return !s.selectedTreatments.empty();
    std::set<qint64> stored, selected;
    for (const Treatment& t : s.prescription->treatments)
        if (t.id) stored.insert(*t.id);
    for (const Treatment& t : s.selectedTreatments)
        if (t.id) selected.insert(*t.id);
    if (stored != selected) return true;
    for (qint64 id : selected) {
        const auto storedIt = s.prescription->treatmentCounts.find(id);
        const auto selectedIt = s.selectedTreatmentCounts.find(id);
        const qint64 a = storedIt == s.prescription->treatmentCounts.end() ? 1 : storedIt->second;
        const qint64 b = selectedIt == s.selectedTreatmentCounts.end() ? 1 : selectedIt->second;
        if (a != b) return true;
    }
    return false;
}

bool PrescriptionDetailViewModel::hasUnsavedChanges() const {
    const auto& s = state();
    if (!s.prescription) {
        const auto filled = [](const TextController& c) { return !c.text().isEmpty(); };
        if (pendingScanImage || s.date || filled(numberOfAppointmentsController)) return true;
        for (const TextController* c : {&insuranceCompanyController, &diagnosisController, &firstNameController,
                                        &lastNameController})
            if (filled(*c)) return true;
        if (s.birthDate) return true;
        for (const TextController* c :
             {&patientZipCodeController, &patientCityController, &patientStreetController, &patientHouseNumberController,
              &doctorController, &additionalDoctorController, &officePhoneController, &officeFaxController,
              &officeNameController, &officeZipCodeController, &officeCityController, &officeStreetController,
              &officeHouseNumberController, &doctorBsnrController, &doctorLanrController, &icd10CodeController,
              &indicationKeyController, &approvalMarkController, &caseNumberController})
            if (filled(*c)) return true;
        if (s.accidentDate || s.formType || gkvPrescriptionCategory || gkvCoPaymentStatus || gkvUrgent ||
            gkvInterruptionMark)
            return true;
        if (filled(frequencyPerWeekMinController) || filled(frequencyPerWeekMaxController) || s.insuranceType)
            return true;
        return !s.selectedTreatments.empty();
    }
    const Prescription& r = s.prescription->prescription;
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    if (r.date != s.date) return true;
    if (insuranceTypeFromDbValue(r.insuredType) != s.insuranceType) return true;
    if (treatmentSelectionChanged()) return true;
    if (pendingScanImage) return true;
    if (r.numberOfAppointments != parseInt(numberOfAppointmentsController.text())) return true;
    if (text(r.insuranceCompany) != insuranceCompanyController.text() || text(r.diagnosis) != diagnosisController.text() ||
        text(r.firstName) != firstNameController.text() || text(r.lastName) != lastNameController.text())
        return true;
    if (r.birthDate != s.birthDate) return true;
    const std::pair<const std::optional<QString>*, const TextController*> exact[] = {
        {&r.patientZipCode, &patientZipCodeController}, {&r.patientCity, &patientCityController},
        {&r.patientStreet, &patientStreetController},   {&r.patientHouseNumber, &patientHouseNumberController},
        {&r.doctor, &doctorController},                 {&r.additionalDoctor, &additionalDoctorController},
        {&r.officePhone, &officePhoneController},       {&r.officeFax, &officeFaxController},
        {&r.officeName, &officeNameController},         {&r.officeZipCode, &officeZipCodeController},
        {&r.officeCity, &officeCityController},         {&r.officeStreet, &officeStreetController},
        {&r.officeHouseNumber, &officeHouseNumberController}};
    for (const auto& [stored, field] : exact)
        if (text(*stored) != field->text()) return true;
    const std::pair<const std::optional<QString>*, const TextController*> trimmed[] = {
        {&r.doctorBsnr, &doctorBsnrController},   {&r.doctorLanr, &doctorLanrController},
        {&r.icd10Code, &icd10CodeController},     {&r.indicationKey, &indicationKeyController},
        {&r.approvalMark, &approvalMarkController}};
    for (const auto& [stored, field] : trimmed)
        if (text(*stored).trimmed() != field->text().trimmed()) return true;
    if (r.prescriptionCategory != gkvPrescriptionCategory || r.coPaymentStatus != gkvCoPaymentStatus ||
        r.urgent != gkvUrgent || r.interruptionMark != gkvInterruptionMark)
        return true;
    if (r.frequencyPerWeekMin != parseInt(frequencyPerWeekMinController.text()) ||
        r.frequencyPerWeekMax != parseInt(frequencyPerWeekMaxController.text()))
        return true;
    if (prescriptionFormTypeFromDbValue(r.formType) != s.formType) return true;
    const std::optional<AppointmentType> storedTherapy =
        r.therapyType ? std::optional<AppointmentType>(appointmentTypeFromValue(r.therapyType)) : std::nullopt;
    if (storedTherapy != s.therapyType) return true;
    if (r.accidentDate != s.accidentDate) return true;
    return text(r.caseNumber).trimmed() != caseNumberController.text().trimmed();
}

void PrescriptionDetailViewModel::cancelEditPrescription() {
    if (!state().prescriptionEditMode || !state().prescription) return;
    if (hasUnsavedChanges()) {
        announce(state().copyWith({.editWarning = true}));
        return;
    }
    const PrescriptionRef stored = state().prescription;
    initializeWithPrescription(*stored);
    announce(state().copyWith({.prescriptionEditMode = false}));
}

PrescriptionDetailState PrescriptionDetailViewModel::clearDiscardWarning() {
    announce(state().copyWith({.editWarning = false}));
    return state();
}

void PrescriptionDetailViewModel::confirmDiscardUnsavedChanges() {
    if (const PrescriptionRef stored = state().prescription) initializeWithPrescription(*stored);
    pendingScanImage.reset();
    highlightMissing = false;
    announce(state().copyWith({.prescriptionEditMode = false, .editWarning = false}));
    toast().logInfo(context(), u"Änderungen verworfen"_qs);
}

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

QCoro::Task<void> PrescriptionDetailViewModel::deletePrescriptionImageIfExists(QString path) {
    if (path.isEmpty() || !m_deps.backend) co_return;
    try {
        co_await StorageClient(*m_deps.backend).remove(kImagesBucket, {path});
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
    UniversalEntityService* entities = m_deps.entities;
    UniversalAssociationService* links = m_deps.links;

    const qint64 officeId = co_await m_deps.office->getOfficeId();
    if (!alive) co_return false;
    const Prescription* storedRow = state().prescription ? &state().prescription->prescription : nullptr;
    const QString oldPath = storedRow ? storedRow->scanImagePath.value_or(QString()) : QString();

    std::optional<std::pair<QString, QString>> upload;
    if (pendingScanImage) {
        upload = co_await uploadPendingPrescriptionImage(officeId, state().patient->patient.id.value_or(0));
        if (!alive) co_return false;
        if (!upload) {
            toast().logError(context(), u"Rezeptbild konnte nicht gespeichert werden"_qs);
            co_return false;
        }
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
            if (!alive) co_return false;
            if (!added || !added->id) {
                co_await deletePrescriptionImageIfExists(newPath);
                if (alive) toast().logError(context(), u"Fehler beim Speichern des Rezepts"_qs);
                co_return false;
            }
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
            toast().logInfo(context(), u"Rezept erfolgreich gespeichert für Patient: "_qs +
                                           state().patient->patient.formattedName());
            co_return true;
        }

        const qint64 id = *row.id;
        // The form's columns whose values differ from the prescription the page holds.
        Json columns = formColumns(row);
        if (const PrescriptionRef shown = state().prescription) {
            const Json was = formColumns(shown->prescription);
            for (auto it = was.begin(); it != was.end(); ++it)
                if (columns.contains(it.key()) && columns[it.key()] == it.value()) columns.erase(it.key());
        }
        const bool updated = columns.empty() || co_await entities->updateFields<Prescription>(id, std::move(columns));
        if (!alive) co_return false;
        if (!updated) {
            co_await deletePrescriptionImageIfExists(newPath);
            // Edit mode stays on: the form keeps what was typed and can be saved again.
            if (alive) toast().logError(context(), u"Fehler beim Speichern des Rezepts"_qs);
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
        if (!newPath.isEmpty() && !oldPath.isEmpty() && oldPath != newPath) co_await deletePrescriptionImageIfExists(oldPath);
        if (!alive) co_return false;
        pendingScanImage.reset();
        toast().logInfo(context(), u"Rezept erfolgreich aktualisiert."_qs);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    debugLog(u"❌ Fehler beim Speichern des Rezepts: "_qs + failureMessage(error));
    if (upload && !written) co_await deletePrescriptionImageIfExists(newPath);
    if (!alive) co_return false;
    toast().logError(context(), u"Fehler beim Speichern des Rezepts."_qs);
    co_return false;
}

// ---- Scanning

QCoro::Task<std::optional<bool>> PrescriptionDetailViewModel::alert(DialogAlertArgs args) {
    if (m_deps.alert) co_return co_await m_deps.alert(args);
    co_return co_await showDialogAlert(std::move(args));
}

QCoro::Task<bool> PrescriptionDetailViewModel::processPrescriptionImage(QByteArray image, QPointer<QObject> context,
                                                                        std::function<void()> closeScanner) {
    if (isDisposed()) co_return false;
    const OwnerGuard alive(this, m_alive);
    debugLog(u"Bytes received: "_qs + QString::number(image.size()));
    pendingScanImage = image;
    notify();
    if (m_deps.tracking) m_deps.tracking->track(u"scanner_used"_qs, Json{{"type", "prescription"}});

    const std::optional<Json> data = co_await extractPrescriptionData(image, context);
    if (!alive) co_return false;
    if (context && isContextMounted(context) && closeScanner) closeScanner();

    if (!data)
        toast().logError(this->context(), u"Fehler beim Scannen des Bildes. Das Bild wird trotzdem übernommen."_qs);
    else
        prefillFromPrescriptionScanData(*data);

    const bool saved = co_await savePrescription();
    if (!alive) co_return saved;
    if (saved) {
        toast().logInfo(this->context(), u"Rezept gescannt und gespeichert."_qs);
    } else {
        announce(state().copyWith({.prescriptionEditMode = true}));
        notify();
        toast().logInfo(this->context(), u"Rezept gescannt — bitte Daten prüfen und speichern."_qs);
    }
    if (data) warnIfDoctorSignatureMissing(*data);
    co_return saved;
}

QCoro::Task<std::optional<Json>> PrescriptionDetailViewModel::extractPrescriptionData(QByteArray image,
                                                                                    QPointer<QObject> context) {
    if (!m_deps.scanner) co_return std::nullopt;
    const OwnerGuard alive(this, m_alive);
    PrescriptionScanService* scanner = m_deps.scanner;
    QByteArray forAi = image;
    if (scanEngine == PrescriptionScanEngine::ocr) {
        PrescriptionScanOutcome outcome = co_await scanner->scanWithOcr(image);
        if (!alive) co_return std::nullopt;
        if (!outcome.image.isEmpty() && !outcome.image.isSharedWith(image) && outcome.image != image) {
            pendingScanImage = outcome.image;
            notify();
        }
        if (outcome.status == PrescriptionScanStatus::recognized) co_return outcome.data;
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
    args.message = status == PrescriptionScanStatus::ocrUnsupported
                       ? u"Auf diesem Gerät gibt es keine Texterkennung. Soll die KI das Rezept auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs
                       : u"Die Texterkennung hat auf dem Rezept nichts Brauchbares gefunden — auch nicht gespiegelt. Soll die KI es auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    args.maximumWidth = 380;
    args.confirmLabel = u"Mit KI auswerten"_qs;
    args.cancelLabel = u"Nur Bild übernehmen"_qs;
    const std::optional<bool> answer = co_await alert(std::move(args));
    co_return answer == true;
}

void PrescriptionDetailViewModel::prefillFromPrescriptionScanData(const Json& data) {
    debugLog(u"Prefilling prescription form from scan data"_qs);
    if (!data.is_object() || isDisposed()) return;
    const auto text = [&](const char* key) { return scanText(data, key); };
    const auto fill = [&](const char* key, TextController& field) {
        const QString value = text(key);
        if (!value.isEmpty()) field.setText(value);
    };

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
    QString insurer = text("accident_insurer");
    if (insurer.isEmpty()) insurer = text("insurance_company");
    if (const auto match = matchAccidentInsurer(insurer, state().accidentInsurers))
        announce(state().copyWith({.insuranceType = InsuranceType::professionalAssociation, .accidentInsurerId = match->id}));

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
    if (const QString count = text("number_of_appointments").trimmed(); !count.isEmpty()) {
        numberOfAppointmentsController.setText(count);
        appointmentCountFromScan = true;
    }
    prefillGkvFieldsFromScan(data);
    notify();
}

void PrescriptionDetailViewModel::prefillGkvFieldsFromScan(const Json& data) {
    if (const QString icd = scanText(data, "icd10_code").trimmed(); !icd.isEmpty()) icd10CodeController.setText(icd);
    if (const QString key = scanText(data, "indication_key").trimmed(); !key.isEmpty())
        indicationKeyController.setText(key.toUpper());
    if (const auto lanr = nineDigitsFromScan(scanText(data, "doctor_lanr"))) doctorLanrController.setText(*lanr);
    if (const auto bsnr = nineDigitsFromScan(scanText(data, "doctor_bsnr"))) doctorBsnrController.setText(*bsnr);
    if (const auto min = positiveWholeNumberFromScan(scanText(data, "frequency_per_week_min")))
        frequencyPerWeekMinController.setText(*min);
    if (const auto max = positiveWholeNumberFromScan(scanText(data, "frequency_per_week_max")))
        frequencyPerWeekMaxController.setText(*max);
    if (const auto it = data.find("urgent"); it != data.end())
        if (const auto urgent = urgentFromScan(*it); urgent && *urgent != gkvUrgent) {
            gkvUrgent = *urgent;
            notify();
        }
}

void PrescriptionDetailViewModel::resolveScannedTreatments(const std::vector<ScannedTreatment>& scanned) {
    std::vector<Treatment> selection;
    std::map<qint64, qint64> counts;
    QStringList unmatched;
    for (const ScannedTreatment& s : scanned) {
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
    if (!selection.empty()) {
        auto normalized = normalizedTreatmentCounts(selection, counts);
        announce(state().copyWith({.selectedTreatments = std::move(selection), .selectedTreatmentCounts = std::move(normalized)}));
    }
    if (!unmatched.isEmpty())
        toast().logWarning(context(), u"Nicht gefundene Behandlungen: "_qs + unmatched.join(u", "_qs));
}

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

QCoro::Task<void> PrescriptionDetailViewModel::sendPrescriptionScan() {
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    const qint64 id = *state().prescription->prescription.id;
    const OwnerGuard alive(this, m_alive);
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
    if (!alive) co_return;
    const bool isMap = answer.is_object();
    const qint64 sent = isMap && answer.contains("sent") && answer["sent"].is_number()
                            ? qint64(answer["sent"].get<double>())
                            : 0;
    if (!failed && isMap && answer.value("ok", Json()) == Json(true) && sent > 0)
        toast().logInfo(context(), u"Rezeptscan versendet."_qs);
    else if (!failed && isMap && answer.value("skipped", Json()) == Json("no_email"))
        toast().logErrorUnreported(context(), u"Patient hat keine E-Mail-Adresse."_qs);
    else
        toast().logError(context(), u"Rezeptscan konnte nicht versendet werden."_qs);
}

// ---- Deleting

QCoro::Task<bool> PrescriptionDetailViewModel::deletePrescription() {
    if (!state().prescription || !state().prescription->prescription.id || isDisposed()) co_return false;
    if (blockIfBilled(kBilledDelete)) co_return false;
    if (!m_deps.backend || !m_deps.entities) co_return false;
    const qint64 id = *state().prescription->prescription.id;
    const OwnerGuard alive(this, m_alive);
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
    if (!alive) co_return false;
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
            toast().logInfo(context(), kBilledDelete);
            co_return false;
        }
        if (code == u"P0002") {
            toast().logError(context(), u"Fehler beim Löschen des Rezepts."_qs);
            co_return false;
        }
        debugLog(u"❌ Failed to delete prescription or unlink appointments: "_qs + failureMessage(error));
        toast().logError(context(), u"Fehler beim Löschen des Rezepts"_qs);
        co_return false;
    }
    if (!row.is_object()) {
        toast().logError(context(), u"Fehler beim Löschen des Rezepts."_qs);
        co_return false;
    }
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
    toast().logInfo(context(), u"Rezept erfolgreich gelöscht."_qs);
    co_return true;
}

// ---- Billing

QStringList PrescriptionDetailViewModel::billingProblems() const {
    QStringList problems;
    const Timestamp now = Clock::now();
    const auto& list = state().appointments;
    if (std::any_of(list.begin(), list.end(), [](const AppointmentWithDetails& a) { return a.appointment.isPastPlanned(); }))
        problems << u"Bei mindestens einem Termin fehlt der Status."_qs;
    if (std::any_of(list.begin(), list.end(),
                    [&](const AppointmentWithDetails& a) { return appointmentReportMissing(a.appointment, now); }))
        problems << u"Bei mindestens einem Termin fehlt der Bericht."_qs;
    const Patient& p = state().patient->patient;
    const auto blank = [](const std::optional<QString>& v) { return !v || v->trimmed().isEmpty(); };
    if (blank(p.street) || blank(p.zip) || blank(p.city)) problems << u"Die Adresse des Patienten ist unvollständig."_qs;
    return problems;
}

QCoro::Task<void> PrescriptionDetailViewModel::markAsBillableAction() {
    const OwnerGuard alive(this, m_alive);
    const QStringList problems = billingProblems();
    if (!problems.isEmpty()) {
        QStringList lines{u"Bitte korrigiere zuerst folgende Punkte:"_qs};
        for (const QString& p : problems) lines << u"•  "_qs + p;
        co_await alert({.title = u"Abrechnen noch nicht möglich"_qs,
                        .message = lines.join(u'\n'),
                        .confirmLabel = u"Verstanden"_qs,
                        .cancelLabel = QString()});
        co_return;
    }
    const int k = int(futureCancelableAppointments().size());
    const qint64 m = state().prescription ? state().prescription->prescription.numberOfAppointments.value_or(0) : 0;
    const int n = int(state().appointments.size());
    if (m > 0 && n < m) {
        QString message = u"Es wurden erst %1 von %2 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, "
                          u"wird es trotz fehlender Termine abgerechnet."_qs.arg(n).arg(m);
        if (k >= 1) message += u" Die %1 zukünftigen Termine werden abgesagt."_qs.arg(k);
        const auto answer = co_await alert({.title = u"Rezept noch nicht vollständig"_qs,
                                            .message = message,
                                            .maximumWidth = 380,
                                            .confirmLabel = u"Trotzdem setzen"_qs,
                                            .confirmIcon = prescription_icons::receipt,
                                            .destructive = true});
        if (!alive || answer != true) co_return;
        if (k < 1) co_await markAsBillable();
        else co_await cancelFutureAndMarkAsBillable();
        co_return;
    }
    if (k < 1) {
        co_await markAsBillable();
        co_return;
    }
    const auto answer = co_await alert(
        {.title = u"Als abrechenbar setzen"_qs,
         .message = u"Es gibt %1 zukünftige Termine zu diesem Rezept. Diese werden abgesagt und das Rezept wird als "
                    u"abrechenbar gesetzt."_qs.arg(k),
         .confirmLabel = u"Ja, absagen und setzen"_qs,
         .confirmIcon = prescription_icons::eventBusy});
    if (!alive || answer != true) co_return;
    co_await cancelFutureAndMarkAsBillable();
}

QCoro::Task<void> PrescriptionDetailViewModel::cancelAppointmentsAction() {
    const OwnerGuard alive(this, m_alive);
    const int k = int(futureCancelableAppointments().size());
    const auto answer =
        co_await alert({.title = u"Termine absagen"_qs,
                        .message = u"Möchtest du wirklich alle %1 zukünftigen Termine dieses Rezepts absagen?"_qs.arg(k),
                        .maximumWidth = 380,
                        .confirmLabel = u"Ja, absagen"_qs,
                        .confirmIcon = prescription_icons::eventBusy,
                        .destructive = true});
    if (!alive || answer != true) co_return;
    co_await cancelAllFutureAppointments();
}

QCoro::Task<void> PrescriptionDetailViewModel::markAsBillable() {
    if (!state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    const qint64 id = *state().prescription->prescription.id;
    const bool ok = co_await m_deps.entities->updateFields<Prescription>(id, Json{{"manually_billable", true}});
    if (!alive) co_return;
    if (!ok) {
        toast().logError(context(), u"Fehler beim Aktualisieren des Rezepts"_qs);
        co_return;
    }
    if (state().prescription && state().prescription->prescription.id == id) {
        PrescriptionWithDetails copy = *state().prescription;
        copy.prescription.manuallyBillable = true;
        announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
    }
    notify();
    toast().logInfo(context(), u"Rezept als abrechenbar markiert"_qs);
}

QCoro::Task<void> PrescriptionDetailViewModel::cancelAllFutureAppointments() {
    if (blockIfBilled(u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs))
        co_return;
    const std::vector<AppointmentWithDetails> list = futureCancelableAppointments();
    if (list.empty()) {
        toast().logInfo(context(), u"Keine zukünftigen Termine zum Absagen"_qs);
        co_return;
    }
    if (!m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    UniversalEntityService* entities = m_deps.entities;
    int failures = 0;
    QString error;
    try {
        for (const AppointmentWithDetails& a : list) {
            // Only the status columns: other writers' changes to the appointment stay.
            bool ok = false;
            if (a.appointment.id) {
                ok = co_await entities->updateFields<Appointment>(
                    *a.appointment.id, Json{{"status", "canceledByOffice"}, {"status_reason", nullptr}});
                if (!alive) co_return;
            }
            if (!ok) ++failures;
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    if (!error.isEmpty()) {
        debugLog(u"❌ Failed to cancel future appointments: "_qs + error);
        toast().logError(context(), u"Termine konnten nicht abgesagt werden."_qs);
        co_return;
    }
    if (failures >= 1) {
        toast().logError(context(), QString::number(failures) + u' ' +
                                        (failures == 1 ? u"Termin konnte"_qs : u"Termine konnten"_qs) +
                                        u" nicht abgesagt werden."_qs);
        co_return;
    }
    const int n = int(list.size());
    QString message = QString::number(n) + u' ' + (n == 1 ? u"Termin"_qs : u"Termine"_qs) + u" abgesagt."_qs;
    if (!list.front().patient.email.value_or(QString()).trimmed().isEmpty())
        message += u" Der Patient erhält in Kürze eine Benachrichtigung."_qs;
    toast().logInfo(context(), message);
}

QCoro::Task<void> PrescriptionDetailViewModel::cancelFutureAndMarkAsBillable() {
    const OwnerGuard alive(this, m_alive);
    co_await cancelAllFutureAppointments();
    if (!alive) co_return;
    co_await markAsBillable();
}

QCoro::Task<void> PrescriptionDetailViewModel::downloadInvoicePdf() {
    if (!primaryInvoice || !primaryInvoice->id || isDownloadingInvoice || !m_deps.invoicePdf) co_return;
    const OwnerGuard alive(this, m_alive);
    const qint64 id = *primaryInvoice->id;
    InvoicePdfService* pdf = m_deps.invoicePdf;
    isDownloadingInvoice = true;
    notify();
    try {
        const bool stored = co_await pdf->hasStoredDocument(id);
        if (!alive) co_return;
        if (!stored) {
            toast().logWarning(context(), u"Zu dieser Rechnung ist kein PDF hinterlegt. Übernommene Rechnungen stehen "
                                          u"bei den Dokumenten des Patienten."_qs);
        } else {
            const bool saved = co_await pdf->savePdfForInvoiceId(id);
            if (!alive) co_return;
            if (saved) toast().logInfo(context(), u"Rechnung wurde gespeichert."_qs);
            else toast().logError(context(), u"Rechnung konnte nicht gespeichert werden."_qs);
        }
    } catch (const std::exception& e) {
        if (!alive) co_return;
        debugLog(u"❌ downloadInvoicePdf failed: "_qs + QString::fromUtf8(e.what()));
        toast().logError(context(), u"Rechnung konnte nicht gespeichert werden."_qs);
    }
    isDownloadingInvoice = false;
    notify();
}

// ---- Patient master-data differences

QCoro::Task<void> PrescriptionDetailViewModel::addLocation(Json& fields, std::optional<Patient> stored) {
    if (m_deps.addLocation) co_await m_deps.addLocation(fields, std::move(stored));
    else co_await addGeocodedLocationToFields(fields, std::move(stored));
}

QCoro::Task<void> PrescriptionDetailViewModel::applyPrescriptionFieldToPatient(QString key) {
    co_await m_writes.run([this, key]() -> QCoro::Task<void> { co_await applyFields({key}, true); });
}

QCoro::Task<void> PrescriptionDetailViewModel::applyAllPrescriptionFieldsToPatient(QStringList keys) {
    co_await m_writes.run([this, keys]() -> QCoro::Task<void> { co_await applyFields(keys, false); });
}

QCoro::Task<void> PrescriptionDetailViewModel::dismissPrescriptionPatientDiff(QString key) {
    co_await m_writes.run([this, key]() -> QCoro::Task<void> { co_await persistDismissedKeys({key}); });
}

QCoro::Task<void> PrescriptionDetailViewModel::dismissAllPrescriptionPatientDiffs(QStringList keys) {
    co_await m_writes.run([this, keys]() -> QCoro::Task<void> { co_await persistDismissedKeys(keys); });
}

QCoro::Task<void> PrescriptionDetailViewModel::applyFields(QStringList keys, bool single) {
    if (isDisposed() || !state().prescription || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    const Prescription prescription = state().prescription->prescription;
    const Patient stored = state().patient->patient;
    if (!single && !stored.id) co_return;
    Json fields = Json::object();
    Patient working = stored;
    for (const QString& key : keys)
        if (const auto value = prescriptionValueForKey(key, prescription)) {
            fields[key.toStdString()] = value->toStdString();
            working = patientWithField(working, key, *value);
        }
    if (fields.empty()) co_return;
    co_await addLocation(fields, stored);
    if (!alive) co_return;
    const Json update = Patient::withNameHistoryForUpdate(stored, fields);
    const QString failed = single ? u"❌ Failed to apply prescription field to patient: "_qs
                                  : u"❌ Failed to apply prescription fields to patient: "_qs;
    UniversalEntityService* entities = m_deps.entities;
    QString error;
    try {
        if (!stored.id) throw std::runtime_error("patient without id");
        const bool ok = co_await entities->updateFields<Patient>(*stored.id, update);
        if (!alive) co_return;
        if (!ok) {
            toast().logError(context(), u"Aktualisierung fehlgeschlagen."_qs);
            co_return;
        }
        // The row as the backend returned it (with the name history), mirrored into the cache by the
        // update; the patient with the written fields when the cache has none.
        std::optional<Patient> updated = co_await entities->getConfig<Patient>().dao->getById(*stored.id);
        if (!alive) co_return;
        if (!updated) {
            updated = withLocationFromFields(working, fields);
            co_await entities->getConfig<Patient>().dao->insertOrUpdate(*updated);
            if (!alive) co_return;
        }
        announce(state().copyWith({.patient = std::make_shared<const PatientWithDetails>(
                                       state().patient->copyWith(*updated))}));
        notify();
        co_await persistDismissedKeys(keys);
        if (!alive) co_return;
        toast().logInfo(context(), u"Patient aktualisiert."_qs);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty() || !alive) co_return;
    debugLog(failed + error);
    toast().logError(context(), u"Aktualisierung fehlgeschlagen."_qs);
}

QCoro::Task<void> PrescriptionDetailViewModel::persistDismissedKeys(QStringList keys) {
    if (isDisposed() || !state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    const qint64 id = *state().prescription->prescription.id;
    const QStringList merged = mergedDismissedKeys(state().prescription->prescription.dismissedPatientDiffKeys, keys);
    Json list = Json::array();
    for (const QString& k : merged) list.push_back(k.toStdString());
    try {
        const bool ok = co_await m_deps.entities->updateFields<Prescription>(id, Json{{"dismissed_patient_diff_keys", list}});
        if (!alive) co_return;
        if (!ok) {
            toast().logError(context(), u"Änderung konnte nicht gespeichert werden."_qs);
            co_return;
        }
        if (state().prescription && state().prescription->prescription.id == id) {
            PrescriptionWithDetails copy = *state().prescription;
            copy.prescription.dismissedPatientDiffKeys = mergedDismissedKeys(copy.prescription.dismissedPatientDiffKeys, merged);
            announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
        }
        notify();
        maybeStartPatientDiffFadeOut();
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to persist dismissed_patient_diff_keys: "_qs + QString::fromUtf8(e.what()));
    }
}

void PrescriptionDetailViewModel::maybeStartPatientDiffFadeOut() {
    if (!state().prescription) return;
    if (hasPatientDiffs(state().patient->patient, state().prescription->prescription)) return;
    isPatientDiffFadingOut = true;
    notify();
    TimerSource& timers = m_deps.timers ? *m_deps.timers : TimerSource::system();
    m_patientDiffFadeOutTimer = timers.singleShot(kPatientDiffFadeOut, [this] {
        isPatientDiffFadingOut = false;
        notify();
    });
}

}  // namespace halvex
