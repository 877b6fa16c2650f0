// The prescription detail view model's dependencies, construction, disposal and first frame. Its other
// concerns live beside it: loading (start-up and feeds), derived (values and page rules), editing,
// saving (and deleting), scanning, billing, patient_diffs, and prescription_co_payment.cpp.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "data/billing/bank_transaction_service.h"
#include "data/di/service_registry.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

namespace {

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

}  // namespace halvex
