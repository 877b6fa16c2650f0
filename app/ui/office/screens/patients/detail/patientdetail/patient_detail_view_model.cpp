#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/services/messages/failed_email_retry.h"
#include "data/services/messages/sent_email_ignore.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/form_link.h"
#include "data/services/backend/functions_client.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/documents/consent_status.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/image/image_file_picker.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <set>

namespace halvex {

namespace {

constexpr int kFocusDelayMs = 300;
const QString kSaveFailed = u"Fehler beim Speichern. Bitte versuche es erneut."_qs;

QString trimmed(const std::optional<QString>& v) { return v.value_or(QString()).trimmed(); }

// Calendar dates compare by their local date part.
std::optional<QDate> localDate(const std::optional<Timestamp>& t) {
    if (!t) return std::nullopt;
    return t->toLocal().date();
}

template <typename E>
std::optional<E> fromNameOrLabel(const std::optional<QString>& text) {
    if (auto exact = fromNameExact<E>(text)) return exact;
    const QString t = trimmedLower(text);
    if (t.isEmpty()) return std::nullopt;
    for (E e : enumMembers<E>())
        if (enumName(e).toLower() == t || label(e).toLower() == t) return e;
    return std::nullopt;
}

std::optional<QString> nameOf(const auto& v) {
    return v ? std::optional<QString>(enumName(*v)) : std::nullopt;
}

Timestamp sentOrCreated(const SentEmail& m) { return m.sentAt.value_or(m.createdAt); }

}  // namespace

std::vector<QString> insuranceCompanySuggestions(std::optional<InsuranceType> type, const QString& query) {
    std::vector<QString> candidates;
    if (type != InsuranceType::private_)
        candidates.insert(candidates.end(), statutoryInsurerNames().begin(), statutoryInsurerNames().end());
    if (type != InsuranceType::law)
        candidates.insert(candidates.end(), privateInsurerNames().begin(), privateInsurerNames().end());
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return candidates;
    std::vector<QString> out;
    for (const QString& name : candidates)
        if (name.toLower().contains(q)) out.push_back(name);
    return out;
}

std::optional<TitleType> titleFromStored(const std::optional<QString>& text) { return fromNameOrLabel<TitleType>(text); }
std::optional<GenderType> genderFromStored(const std::optional<QString>& text) {
    return fromNameOrLabel<GenderType>(text);
}

PatientDetailViewModel::Dependencies PatientDetailViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<UniversalEntityService>()) deps.entities = &registry.get<UniversalEntityService>();
    if (registry.isReady<OfficeService>()) deps.office = &registry.get<OfficeService>();
    if (registry.isReady<PrescriptionService>()) deps.prescriptions = &registry.get<PrescriptionService>();
    if (registry.isReady<AppointmentService>()) deps.appointments = &registry.get<AppointmentService>();
    if (registry.isReady<PainAreaService>()) deps.painAreas = &registry.get<PainAreaService>();
    if (registry.isReady<ComplaintService>()) deps.complaints = &registry.get<ComplaintService>();
    if (registry.isReady<PatientImageService>()) deps.images = &registry.get<PatientImageService>();
    if (registry.isReady<db::AppDatabase>()) deps.signatures = &registry.get<db::AppDatabase>().patientSignatureDao();
    if (registry.isReady<PatientService>()) deps.patients = &registry.get<PatientService>();
    if (registry.isReady<AddressService>()) deps.address = &registry.get<AddressService>();
    if (registry.isReady<PermissionService>()) deps.permissions = registry.get<PermissionService>().observe();
    if (registry.isReady<AppLockService>()) deps.lockStates = registry.get<AppLockService>().observeState();
    if (registry.isRegistered<BackendClient>()) deps.backend = &registry.get<BackendClient>();
    if (registry.isRegistered<CardReaderService>()) deps.cardReader = &registry.get<CardReaderService>();
    if (registry.isRegistered<TrackingService>()) deps.tracking = &registry.get<TrackingService>();
    return deps;
}

PatientDetailViewModel::PatientDetailViewModel(std::optional<PatientWithDetails> patientWithDetails, bool focusPhone,
                                               std::optional<QString> initialSearchName,
                                               std::optional<Json> prefilledScanData, Dependencies deps,
                                               QObject* parent)
    : StateViewModel<PatientDetailState>(
          PatientDetailState::initial(patientWithDetails, patientWithDetails ? focusPhone : true), deps.toast, parent),
      m_deps(std::move(deps)),
      m_nameService(std::make_unique<NameService>()) {
    const OwnerGuard alive(this, m_alive);
    setDiscardGuard([this, alive]() -> QCoro::Task<bool> {
        if (!alive) co_return true;
        co_return co_await discardGuardBody();
    });

    if (!patientWithDetails) {
        if (m_deps.address) m_deps.address->setSelectedLocalityObject(nullptr);
        for (TextController* c : {&zipController, &cityController, &streetController, &houseNumberController}) c->clear();
        afterFirstFrame([this, alive] {
            QTimer::singleShot(kFocusDelayMs, this, [this, alive] {
                if (!alive || isDisposed()) return;
                const bool named = !firstNameController.text().trimmed().isEmpty() &&
                                   !lastNameController.text().trimmed().isEmpty();
                (named ? emailFocus : firstNameFocus).request();
            });
        });
        if (prefilledScanData && prefilledScanData->is_object()) {
            Json rest = *prefilledScanData;
            if (auto it = rest.find("_prescription_scan"); it != rest.end()) {
                if (it->is_object()) pendingPrescriptionScan = *it;
                rest.erase("_prescription_scan");
            }
            prefillFromIdScanData(rest);
        }
        const QString name = initialSearchName.value_or(QString()).trimmed();
        if (!name.isEmpty()) {
            const qsizetype blank = name.lastIndexOf(u' ');
            if (blank < 0) {
                firstNameController.setText(name);
                lastNameController.setText(QString());
            } else {
                firstNameController.setText(name.left(blank).trimmed());
                lastNameController.setText(name.mid(blank + 1).trimmed());
            }
        }
    } else {
        initializeWithPatient(*patientWithDetails);
        if (focusPhone) focusAfterFirstFrame(phoneFocus);
    }

    listenForPrescriptions();
    listenForAppointments();
    listenForInvoices();
    listenForSentEmails();
    listenForPainAreas();
    listenForReferrals();
    listenForPatientImages();
    listenForTherapists();
    listenForPatientUpdates();
    listenToCurrentUserRole();
    listenForAddressSuggestions();
    m_patientListenersStarted = state().patientId().has_value();
    listenForOffice();
    attachEditorListeners();
}

PatientDetailViewModel::~PatientDetailViewModel() { *m_alive = false; }

void PatientDetailViewModel::dispose() {
    if (isDisposed()) return;
    *m_alive = false;
    for (TextController* c : {&firstNameController, &lastNameController, &phoneController, &emailController,
                              &zipController, &cityController, &streetController, &houseNumberController,
                              &doctorController, &availabilityController, &insuranceCompanyController,
                              &insuranceNumberController, &insuredPersonController, &notesController})
        c->disconnect(this);
    for (FocusRequest* f : {&firstNameFocus, &lastNameFocus, &streetFocus, &houseNumberFocus, &birthDateFocus,
                            &insuranceNumberFocus, &emailFocus, &phoneFocus, &zipFocus, &availabilityFocus,
                            &doctorFocus, &insuranceCompanyFocus, &notesFocus})
        f->disconnect();
    m_afterFirstFrame.clear();
    // The base clears the guard slot only while it still holds this page's guard.
    StateViewModel<PatientDetailState>::dispose();
}

// ---- Frames and focus

void PatientDetailViewModel::afterFirstFrame(std::function<void()> callback) {
    if (m_firstFrameDone) {
        callback();
        return;
    }
    m_afterFirstFrame.push_back(std::move(callback));
}

void PatientDetailViewModel::firstFrameDrawn() {
    if (m_firstFrameDone || isDisposed()) return;
    m_firstFrameDone = true;
    auto callbacks = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (auto& callback : callbacks) {
        if (isDisposed()) return;
        callback();
    }
}

void PatientDetailViewModel::afterCurrentFrame(std::function<void()> callback) {
    const OwnerGuard alive(this, m_alive);
    QTimer::singleShot(0, this, [alive, callback = std::move(callback)] {
        if (alive) callback();
    });
}

void PatientDetailViewModel::focusAfterFirstFrame(FocusRequest& focus) {
    const OwnerGuard alive(this, m_alive);
    afterFirstFrame([this, alive, &focus] {
        QTimer::singleShot(kFocusDelayMs, this, [this, alive, &focus] {
            if (alive && !isDisposed()) focus.request();
        });
    });
}

// ---- Loading the form

void PatientDetailViewModel::initializeWithPatient(const PatientWithDetails& p) {
    m_pendingPreferences.clear();
    const Patient& r = p.patient;
    m_formBase = r;
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    m_loading = true;
    firstNameController.setText(r.firstName);
    lastNameController.setText(r.lastName);
    phoneController.setText(text(r.phoneNumber));
    emailController.setText(text(r.email));
    zipController.setText(text(r.zip));
    cityController.setText(text(r.city));
    streetController.setText(text(r.street));
    houseNumberController.setText(text(r.houseNumber));
    doctorController.setText(text(r.doctor));
    availabilityController.setText(text(r.availability));
    insuranceCompanyController.setText(text(r.insuranceCompany));
    insuranceNumberController.setText(text(r.insuranceNumber));
    insuredPersonController.setText(text(r.insuredPerson));
    notesController.setText(text(r.notes));
    m_loading = false;
    initialFirstName = r.firstName;
    m_titleTouched = m_genderTouched = m_insuranceTypeTouched = false;
    announce(state().copyWith({.title = titleFromStored(r.title),
                               .gender = genderFromStored(r.gender),
                               .birthDate = r.birthDate,
                               .selectedTherapist = p.therapist,
                               .insuranceType = insuranceTypeFromDbValue(r.insuranceType),
                               .beihilfe = r.beihilfe,
                               .coPaymentExempt = r.coPaymentExempt,
                               .coPaymentExemptUntil = r.coPaymentExemptUntil}));
}

// ---- Listeners

void PatientDetailViewModel::startPatientListeners() {
    if (m_patientListenersStarted || !state().patientId()) return;
    m_patientListenersStarted = true;
    listenForPrescriptions();
    listenForAppointments();
    listenForInvoices();
    listenForSentEmails();
    listenForPainAreas();
    listenForReferrals();
    listenForPatientImages();
    listenForPatientUpdates();
}

void PatientDetailViewModel::updateAppointmentsWithoutPrescription(
    std::optional<std::vector<PrescriptionWithDetails>> prescriptions,
    std::optional<std::vector<AppointmentWithDetails>> appointments) {
    const auto& ps = prescriptions ? *prescriptions
                                   : std::vector<PrescriptionWithDetails>(state().prescriptions().begin(),
                                                                          state().prescriptions().end());
    const auto& as = appointments ? *appointments
                                  : std::vector<AppointmentWithDetails>(state().allAppointments().begin(),
                                                                        state().allAppointments().end());
    std::set<qint64> ids;
    for (const auto& p : ps)
        if (p.prescription.id) ids.insert(*p.prescription.id);
    std::vector<AppointmentWithDetails> without;
    for (const auto& a : as)
        if (!a.appointment.prescriptionId || !ids.count(*a.appointment.prescriptionId)) without.push_back(a);
    PatientDetailStateChanges c;
    c.appointmentsWithoutPrescription = std::move(without);
    if (prescriptions) c.prescriptions = std::move(*prescriptions);
    if (appointments) c.allAppointments = std::move(*appointments);
    announce(state().copyWith(std::move(c)));
}

void PatientDetailViewModel::listenForPrescriptions() {
    if (!state().patient() || !m_deps.prescriptions) return;
    listenTo(m_deps.prescriptions->observePrescriptionsWithDetails(), [this](const std::vector<PrescriptionWithDetails>& all) {
        const std::optional<qint64> id = state().patientId();
        std::vector<PrescriptionWithDetails> mine;
        for (const auto& p : all)
            if (id && p.prescription.patientId == id) mine.push_back(p);
        updateAppointmentsWithoutPrescription(std::move(mine), std::nullopt);
    }, errorToast(u"Fehler beim Laden der Rezepte."_qs));
}

void PatientDetailViewModel::listenForAppointments() {
    const auto id = state().patientId();
    if (!id || !m_deps.appointments) return;
    listenTo(m_deps.appointments->observeAppointmentsForPatient(*id), [this](const std::vector<AppointmentWithDetails>& list) {
        updateAppointmentsWithoutPrescription(std::nullopt, list);
    }, errorToast(u"Fehler beim Laden der Termine."_qs));
}

void PatientDetailViewModel::listenForInvoices() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<Invoice>(), [this, id](const std::vector<Invoice>& list) {
        std::vector<Invoice> mine;
        for (const Invoice& i : list)
            if (i.patientId == id) mine.push_back(i);
        announce(state().copyWith({.invoices = std::move(mine)}));
    }, errorToast(u"Fehler beim Laden der Rechnungen."_qs));
}

void PatientDetailViewModel::listenForSentEmails() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<SentEmail>(), [this, id](const std::vector<SentEmail>& list) {
        std::vector<SentEmail> mine;
        for (const SentEmail& m : list)
            if (!m.deleted && m.patientId == id && !(m.provider == u"letter" && m.status == u"pending")) mine.push_back(m);
        std::stable_sort(mine.begin(), mine.end(),
                         [](const SentEmail& a, const SentEmail& b) { return sentOrCreated(b) < sentOrCreated(a); });
        announce(state().copyWith({.sentEmails = std::move(mine)}));
    }, errorToast(u"Fehler beim Laden der Nachrichten."_qs));
}

void PatientDetailViewModel::listenForPainAreas() {
    const auto id = state().patientId();
    if (!id) return;
    if (m_deps.painAreas)
        listenTo(m_deps.painAreas->observePainAreasForPatient(*id), [this](const std::vector<PainArea>& list) {
            announce(state().copyWith({.painAreas = list}));
        }, errorToast(u"Fehler beim Laden der Beschwerden."_qs));
    if (m_deps.complaints)
        listenTo(m_deps.complaints->observeForPatient(*id), [this](const std::vector<Complaint>& list) {
            announce(state().copyWith({.complaints = list}));
        });
}

void PatientDetailViewModel::listenForReferrals() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<PatientReferral>(), [this, id](const std::vector<PatientReferral>& list) {
        std::vector<PatientReferral> mine;
        for (const PatientReferral& r : list)
            if (r.patientId == *id && !r.deleted) mine.push_back(r);
        std::stable_sort(mine.begin(), mine.end(), [](const PatientReferral& a, const PatientReferral& b) {
            if (!a.createdAt || !b.createdAt) return a.createdAt.has_value() && !b.createdAt.has_value();
            return *b.createdAt < *a.createdAt;
        });
        announce(state().copyWith({.referrals = std::move(mine)}));
    });
}

void PatientDetailViewModel::listenForPatientImages() {
    const auto id = state().patientId();
    if (!id) return;
    if (m_deps.images)
        listenTo(m_deps.images->observeImagesForPatient(*id), [this](const std::vector<PatientImage>& list) {
            patientImages = list;
            notify();
        }, errorToast(u"Fehler beim Laden der Bilder."_qs));
    if (m_deps.signatures) {
        listenTo(m_deps.signatures->observeByPatient(*id), [this](const std::vector<PatientSignature>& list) {
            announce(state().copyWith({.signatures = list}));
        });
        listenTo(m_deps.signatures->observePendingProposals(*id), [this](const std::vector<PatientSignature>& list) {
            announce(state().copyWith({.pendingProposals = list}));
            (void)autoApplyAvailabilityFromProposals(list);
        });
        listenTo(m_deps.signatures->observePendingComplaintProposals(*id),
                 [this](const std::vector<PatientSignature>& list) {
                     announce(state().copyWith({.pendingComplaintProposals = list}));
                 });
    }
    if (m_deps.entities) {
        listenTo(m_deps.entities->observe<OfficeDocument>(), [this](const std::vector<OfficeDocument>& list) {
            announce(state().copyWith({.officeDocuments = list}));
        });
        listenTo(m_deps.entities->observe<AnamnesisForm>(), [this](const std::vector<AnamnesisForm>& list) {
            announce(state().copyWith({.anamnesisForms = list}));
        });
    }
    (void)loadPatientImages();
}

void PatientDetailViewModel::listenForTherapists() {
    if (!m_deps.entities) return;
    listenTo(m_deps.entities->observe<Therapist>(), [this](const std::vector<Therapist>& list) {
        announce(state().copyWith({.therapists = list}));
        const auto& selected = state().selectedTherapist();
        if (!state().patient() && selected &&
            std::none_of(list.begin(), list.end(), [&](const Therapist& t) { return t.id == selected->id; }))
            announce(state().copyWith({.selectedTherapist = std::nullopt}));
        const std::optional<Therapist> sole = TherapistService::soleActiveTherapist(list);
        if (sole && !state().patient() && !state().selectedTherapist())
            announce(state().copyWith({.selectedTherapist = sole}));
    }, errorToast(u"Fehler beim Laden der Therapeuten."_qs));
}

void PatientDetailViewModel::listenForPatientUpdates() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<Patient>(), [this, id](const std::vector<Patient>& list) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const Patient& p) { return p.id == id; });
        if (it == list.end() || !state().patient()) return;
        const PatientWithDetails& current = *state().patient();
        if (it->toJson(false).dump() == current.patient.toJson(false).dump()) return;
        std::optional<Therapist> therapist = current.therapist;
        if (it->therapistId != current.patient.therapistId) {
            therapist.reset();
            for (const Therapist& t : state().therapists())
                if (t.id && t.id == it->therapistId) {
                    therapist = t;
                    break;
                }
        }
        const PatientWithDetails next{.patient = *it, .therapist = therapist, .nextAppointment = current.nextAppointment};
        announce(state().copyWith({.patient = next}));
        if (!state().patientEditMode()) initializeWithPatient(next);
    });
}

void PatientDetailViewModel::listenToCurrentUserRole() {
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        const bool can = rights.can(OfficePermission::deleteRecords);
        if (can == canDeleteRecords) return;
        canDeleteRecords = can;
        notify();
    });
    listenTo(m_deps.lockStates, [this](const AppLockState& lock) {
        const bool therapist = lock.effectiveRole == UserRole::therapist;
        const bool session = lock.activeAccessType == ActiveAccessType::therapist && lock.activeTherapistId.has_value();
        if (therapist == isTherapistRole && session == therapistSession) return;
        isTherapistRole = therapist;
        therapistSession = session;
        notify();
    });
}

void PatientDetailViewModel::listenForOffice() {
    if (!m_deps.office) return;
    listenTo(m_deps.office->observeOffice(), [this](const std::optional<Office>& value) {
        office = value;
        gkvEnabled = value && value->gkvEnabled ? *value->gkvEnabled : true;
        privateInsuranceOffered =
            insuranceScopeFromValue(value ? value->insuranceScope : std::nullopt,
                                    value ? value->gkvEnabled : std::nullopt) != InsuranceScope::statutoryOnly;
        notify();
    });
}

void PatientDetailViewModel::listenForAddressSuggestions() {
    if (!m_deps.address) return;
    listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) {
        if (list.isEmpty()) {
            announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}}));
            return;
        }
        // Only an answer for a code typed into this form: the lookup replays what other forms asked.
        if (!m_zipTyped || list.front().postalCode != zipController.text().trimmed()) return;
        selectLocality(list.front());
    });
    listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
        std::vector<Street> unique;
        std::set<QString> names;
        for (const Street& s : list)
            if (names.insert(s.name).second) unique.push_back(s);
        announce(state().copyWith({.streetSuggestions = std::move(unique)}));
    });
}

void PatientDetailViewModel::attachEditorListeners() {
    connect(&firstNameController, &TextController::textChanged, this, [this] {
        const auto title = state().title();
        const bool male = title == TitleType::herr, female = title == TitleType::frau;
        announce(state().copyWith(
            {.firstNameSuggestion = m_nameService->getAutocompleteSuggestion(firstNameController.text(), male, female)}));
    });
    connect(&zipController, &TextController::textChanged, this, [this] {
        if (m_loading) return;
        m_zipTyped = true;
        if (m_deps.address) m_deps.address->setPostalCodeInput(zipController.text());
    });
    connect(&streetController, &TextController::textChanged, this, [this] {
        if (m_loading) return;
        if (m_deps.address) m_deps.address->setStreetQueryInput(streetController.text());
    });
    connect(&insuranceCompanyController, &TextController::textChanged, this, [this] { updateInsuranceSuggestions(); });
}

// ---- Tabs

void PatientDetailViewModel::setActiveTab(int index) {
    activeTab = index;
    notify();
}

void PatientDetailViewModel::jumpToTab() {
    activeTab = 0;
    initialTabIndex = 0;
    ++tabsKeyVersion;
    notify();
}

// ---- Unsaved changes and the guard

bool PatientDetailViewModel::hasUnsavedChanges() const {
    const PatientDetailState& s = state();
    const auto edited = [](const TextController& c) { return c.text().trimmed(); };
    if (!s.patient()) {
        // A new patient: anything entered counts (the preselected sole therapist does not).
        for (const TextController* c : {&firstNameController, &lastNameController, &phoneController, &emailController,
                                        &zipController, &cityController, &streetController, &houseNumberController,
                                        &doctorController, &availabilityController, &insuranceCompanyController,
                                        &insuranceNumberController, &insuredPersonController, &notesController})
            if (!edited(*c).isEmpty()) return true;
        if (s.title() || s.gender() || s.birthDate() || s.insuranceType() || s.beihilfe() || s.coPaymentExempt() ||
            s.coPaymentExemptUntil() || !m_pendingPreferences.empty())
            return true;
        if (s.selectedTherapist()) {
            const std::vector<Therapist> list(s.therapists().begin(), s.therapists().end());
            const auto sole = TherapistService::soleActiveTherapist(list);
            if (!sole || sole->id != s.selectedTherapist()->id) return true;
        }
        return anamneseEditController.hasChanges();
    }
    const Patient& r = s.patient()->patient;
    const auto differs = [&](const std::optional<QString>& stored, const TextController& c) {
        return trimmed(stored) != edited(c);
    };
    if (r.firstName.trimmed() != edited(firstNameController) || r.lastName.trimmed() != edited(lastNameController) ||
        differs(r.email, emailController) || differs(r.phoneNumber, phoneController) ||
        differs(r.street, streetController) || differs(r.houseNumber, houseNumberController) ||
        differs(r.zip, zipController) || differs(r.city, cityController) || differs(r.doctor, doctorController) ||
        differs(r.notes, notesController))
        return true;
    // A stored text that names no member stays as stored until a value is picked.
    if (m_insuranceTypeTouched ? nameOf(s.insuranceType()) != r.insuranceType
                               : insuranceTypeFromDbValue(r.insuranceType) != s.insuranceType())
        return true;
    if (differs(r.insuranceCompany, insuranceCompanyController) || differs(r.insuranceNumber, insuranceNumberController))
        return true;
    if (r.beihilfe != s.beihilfe() || r.coPaymentExempt != s.coPaymentExempt()) return true;
    if (localDate(r.coPaymentExemptUntil) != localDate(s.coPaymentExemptUntil())) return true;
    if (differs(r.insuredPerson, insuredPersonController) || differs(r.availability, availabilityController)) return true;
    if (localDate(r.birthDate) != localDate(s.birthDate())) return true;
    const std::optional<qint64> therapistId = s.selectedTherapist() ? s.selectedTherapist()->id : std::nullopt;
    if (r.therapistId != therapistId) return true;
    if (m_titleTouched ? nameOf(s.title()) != r.title : titleFromStored(r.title) != s.title()) return true;
    if (m_genderTouched ? nameOf(s.gender()) != r.gender : genderFromStored(r.gender) != s.gender()) return true;
    if (!m_pendingPreferences.empty()) return true;
    return anamneseEditController.hasChanges();
}

QCoro::Task<bool> PatientDetailViewModel::discardGuardBody() {
    if (!state().patientEditMode() || !hasUnsavedChanges()) co_return true;
    if (!context()) co_return true;
    const OwnerGuard alive(this, m_alive);
    const auto discard = [this, alive] {
        if (alive) confirmDiscardUnsavedChanges();
    };
    const std::optional<bool> answer = m_deps.discardDialog ? co_await m_deps.discardDialog(discard)
                                                            : co_await showDiscardChangesDialog(discard);
    co_return answer == true;
}

void PatientDetailViewModel::confirmDiscardUnsavedChanges() {
    if (state().patient()) {
        initializeWithPatient(*state().patient());
    } else {
        m_pendingPreferences.clear();
    }
    announce(state().copyWith({.patientEditMode = false, .highlightMissingFields = false, .editWarning = false}));
    toast().logInfo(context(), u"Änderungen verworfen."_qs);
}

void PatientDetailViewModel::consumeTherapistPickerRequest() {
    if (!state().therapistPickerRequested()) return;
    announce(state().copyWith({.therapistPickerRequested = false}));
}

// ---- Field updates

void PatientDetailViewModel::updateTitle(std::optional<TitleType> title) {
    m_titleTouched = true;
    announce(state().copyWith({.title = title}));
}

void PatientDetailViewModel::updateGender(std::optional<GenderType> gender) {
    m_genderTouched = true;
    announce(state().copyWith({.gender = gender}));
}

void PatientDetailViewModel::updateBirthDate(std::optional<Timestamp> date) { announce(state().copyWith({.birthDate = date})); }

void PatientDetailViewModel::updateSelectedTherapist(std::optional<Therapist> therapist) {
    announce(state().copyWith({.selectedTherapist = std::move(therapist)}));
}

void PatientDetailViewModel::updateInsuranceType(std::optional<InsuranceType> type) {
    m_insuranceTypeTouched = true;
    announce(state().copyWith({.insuranceType = type}));
    updateInsuranceSuggestions();
}

void PatientDetailViewModel::updateInsuranceSuggestions() {
    announce(state().copyWith(
        {.insuranceSuggestions = insuranceCompanySuggestions(state().insuranceType(), insuranceCompanyController.text())}));
}

void PatientDetailViewModel::onInsuranceSelected() { insuranceNumberFocus.request(); }

void PatientDetailViewModel::updateBeihilfe(bool value) { announce(state().copyWith({.beihilfe = value})); }

void PatientDetailViewModel::updateCoPaymentExempt(bool value) {
    PatientDetailStateChanges c;
    c.coPaymentExempt = value;
    if (!value) c.coPaymentExemptUntil = std::nullopt;
    announce(state().copyWith(std::move(c)));
}

void PatientDetailViewModel::updateCoPaymentExemptUntil(std::optional<Timestamp> date) {
    announce(state().copyWith({.coPaymentExemptUntil = date}));
}

void PatientDetailViewModel::setPendingPreference(const QString& key, Json value) {
    m_pendingPreferences[key] = std::move(value);
    notify();
}

static Json textOrNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

void PatientDetailViewModel::updatePreferredTherapistGender(std::optional<QString> value) {
    setPendingPreference(u"preferred_therapist_gender"_qs, textOrNull(value));
}
void PatientDetailViewModel::updateSalutation(std::optional<QString> value) {
    setPendingPreference(u"salutation"_qs, textOrNull(value));
}
void PatientDetailViewModel::updateBirthdayGreetings(bool v) { setPendingPreference(u"birthday_greetings_enabled"_qs, v); }
void PatientDetailViewModel::updateAppointmentReminders(bool v) {
    setPendingPreference(u"appointment_reminders_enabled"_qs, v);
}
void PatientDetailViewModel::updateReviewRequests(bool v) { setPendingPreference(u"review_requests_enabled"_qs, v); }
void PatientDetailViewModel::updateRecallEmails(bool v) { setPendingPreference(u"recall_emails_enabled"_qs, v); }
void PatientDetailViewModel::updateNewsletter(bool v) { setPendingPreference(u"newsletter_enabled"_qs, v); }
void PatientDetailViewModel::updatePostalDispatch(bool v) { setPendingPreference(u"postal_dispatch"_qs, v); }
void PatientDetailViewModel::updateAnamnesisForm(std::optional<qint64> formId) {
    setPendingPreference(u"anamnesis_form_id"_qs, formId ? Json(*formId) : Json(nullptr));
}

Patient PatientDetailViewModel::applyPendingPreferences(Patient p) const {
    const auto text = [](const Json& v) {
        return v.is_string() ? std::optional<QString>(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    };
    for (const auto& [key, value] : m_pendingPreferences) {
        if (key == u"preferred_therapist_gender") p.preferredTherapistGender = text(value);
        else if (key == u"salutation") p.salutation = text(value);
        else if (key == u"anamnesis_form_id")
            p.anamnesisFormId = value.is_number_integer() ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
        else if (!value.is_boolean()) continue;
        else if (key == u"birthday_greetings_enabled") p.birthdayGreetingsEnabled = value.get<bool>();
        else if (key == u"appointment_reminders_enabled") p.appointmentRemindersEnabled = value.get<bool>();
        else if (key == u"review_requests_enabled") p.reviewRequestsEnabled = value.get<bool>();
        else if (key == u"recall_emails_enabled") p.recallEmailsEnabled = value.get<bool>();
        else if (key == u"newsletter_enabled") p.newsletterEnabled = value.get<bool>();
        else if (key == u"postal_dispatch") p.postalDispatch = value.get<bool>();
    }
    return p;
}

std::optional<PatientWithDetails> PatientDetailViewModel::patientWithPendingPreferences() const {
    if (!state().patient()) return std::nullopt;
    if (m_pendingPreferences.empty()) return state().patient();
    return state().patient()->copyWith(applyPendingPreferences(state().patient()->patient));
}

QCoro::Task<void> PatientDetailViewModel::toggleReferralContacted(PatientReferral referral) {
    if (!referral.id || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    bool ok = false;
    try {
        ok = co_await m_deps.entities->updateFields<PatientReferral>(*referral.id, Json{{"contacted", !referral.contacted}});
    } catch (...) {
        ok = false;
    }
    if (!alive) co_return;
    if (!ok) toast().logError(context(), u"Empfehlung konnte nicht gespeichert werden."_qs);
}

bool PatientDetailViewModel::isSingleTherapistPractice() const {
    const std::vector<Therapist> list(state().therapists().begin(), state().therapists().end());
    return TherapistService::soleActiveTherapist(list).has_value();
}

void PatientDetailViewModel::selectLocality(Locality locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}, .isLocalitySelected = true}));
    m_loading = true;
    zipController.setText(locality.postalCode);
    m_loading = false;
    cityController.setText(locality.name);
    streetFocus.request(FocusRequest::AfterFrame);
}

void PatientDetailViewModel::selectStreet(Street street) {
    debugLog(u"Selected street: "_qs + street.name);
    announce(state().copyWith({.streetSuggestions = std::vector<Street>{}}));
    m_loading = true;
    streetController.setText(street.name);
    m_loading = false;
    houseNumberFocus.request(FocusRequest::AfterFrame);
}

void PatientDetailViewModel::selectName(const QString&) { lastNameFocus.request(FocusRequest::AfterFrame); }

void PatientDetailViewModel::onFirstNameFocusLost() {
    const QString name = firstNameController.text().trimmed();
    if (name == initialFirstName.trimmed() || state().title()) return;
    if (m_nameService->isMale(name)) {
        PatientDetailStateChanges c;
        c.title = TitleType::herr;
        if (!state().gender()) c.gender = GenderType::male;
        m_titleTouched = true;
        m_genderTouched = m_genderTouched || !state().gender();
        announce(state().copyWith(std::move(c)));
    } else if (m_nameService->isFemale(name)) {
        PatientDetailStateChanges c;
        c.title = TitleType::frau;
        if (!state().gender()) c.gender = GenderType::female;
        m_titleTouched = true;
        m_genderTouched = m_genderTouched || !state().gender();
        announce(state().copyWith(std::move(c)));
    }
}

// ---- Editing

void PatientDetailViewModel::editPatient(bool highlightMissing) {
    announce(state().copyWith({.patientEditMode = true, .highlightMissingFields = highlightMissing}));
    firstNameFocus.request();
}

void PatientDetailViewModel::editPatientForTherapist() {
    announce(state().copyWith({.patientEditMode = true, .therapistPickerRequested = true}));
}

void PatientDetailViewModel::cancelEditPatient() {
    if (!state().patientEditMode() || !state().patient()) return;
    if (hasUnsavedChanges()) {
        announce(state().copyWith({.editWarning = true}));
        return;
    }
    initializeWithPatient(*state().patient());
    announce(state().copyWith({.patientEditMode = false, .highlightMissingFields = false}));
}

PatientDetailState PatientDetailViewModel::clearDiscardWarning() {
    announce(state().copyWith({.editWarning = false}));
    return state();
}

// ---- Saving

void PatientDetailViewModel::setSaving(bool saving) {
    isSaving = saving;
    notify();
}

QCoro::Task<void> PatientDetailViewModel::savePatient() {
    if (isSaving || isDisposed()) co_return;
    const OwnerGuard alive(this, m_alive);
    setSaving(true);
    std::exception_ptr error;
    try {
        co_await savePatientInternal();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) co_return;
    setSaving(false);
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> PatientDetailViewModel::savePatientInternal(bool isRetry) {
    const OwnerGuard alive(this, m_alive);
    const PatientDetailState s = state();
    const std::optional<Patient> old = s.patient() ? std::optional<Patient>(s.patient()->patient) : std::nullopt;
    const auto text = [](const TextController& c) { return c.text().trimmed(); };

    if (!old && text(emailController).isEmpty() && text(phoneController).isEmpty()) {
        toast().logBlocked(context(), u"Bitte E-Mail oder Telefonnummer angeben."_qs);
        co_return;
    }
    if (!m_deps.entities || !m_deps.office) co_return;
    UniversalEntityService* entities = m_deps.entities;

    std::optional<qint64> therapistId = s.selectedTherapist() ? s.selectedTherapist()->id : std::nullopt;
    std::optional<Therapist> therapist = s.selectedTherapist();
    if (!therapist) {
        const std::vector<Therapist> list(s.therapists().begin(), s.therapists().end());
        therapist = TherapistService::soleActiveTherapist(list);
        therapistId = therapist ? therapist->id : std::nullopt;
    }

    try {
        Patient p;
        if (old) {
            p = applyPendingPreferences(*old);
        } else {
            p.officeId = co_await m_deps.office->getOfficeId();
            if (!alive) co_return;
            p.birthdayGreetingsEnabled = p.appointmentRemindersEnabled = p.reviewRequestsEnabled =
                p.recallEmailsEnabled = p.newsletterEnabled = true;
            p.postalDispatch = false;
            p.deleted = false;
        }
        // A stored text that names no member is kept until a value is picked.
        const auto keepOrName = [](bool touched, const auto& value, const std::optional<QString>& stored,
                                   auto fromStored) -> std::optional<QString> {
            if (!touched && !value && stored && !fromStored(stored)) return stored;
            if (!touched && value && stored && fromStored(stored) == value) return stored;
            return nameOf(value);
        };
        p.title = keepOrName(m_titleTouched, s.title(), old ? old->title : std::nullopt, titleFromStored);
        p.gender = keepOrName(m_genderTouched, s.gender(), old ? old->gender : std::nullopt, genderFromStored);
        p.insuranceType = keepOrName(m_insuranceTypeTouched, s.insuranceType(), old ? old->insuranceType : std::nullopt,
                                     [](const std::optional<QString>& t) { return insuranceTypeFromDbValue(t); });
        if (p.insuranceType && !m_insuranceTypeTouched && s.insuranceType() &&
            insuranceTypeFromDbValue(p.insuranceType) == s.insuranceType())
            p.insuranceType = dbValue(*s.insuranceType());
        // The record the editors were loaded from: an editor left as it was keeps its stored value.
        const std::optional<Patient> loaded = old && m_formBase && m_formBase->id == old->id ? m_formBase : old;
        const auto edited = [&](const TextController& c, std::optional<QString> Patient::*field) -> std::optional<QString> {
            const QString now = text(c);
            if (loaded && ((*loaded).*field).value_or(QString()).trimmed() == now) return (*loaded).*field;
            return now;
        };
        p.firstName = text(firstNameController);
        p.lastName = text(lastNameController);
        p.birthDate = s.birthDate();
        p.street = edited(streetController, &Patient::street);
        p.houseNumber = edited(houseNumberController, &Patient::houseNumber);
        p.zip = edited(zipController, &Patient::zip);
        p.city = edited(cityController, &Patient::city);
        p.phoneNumber = edited(phoneController, &Patient::phoneNumber);
        p.email = edited(emailController, &Patient::email);
        p.notes = edited(notesController, &Patient::notes);
        p.doctor = edited(doctorController, &Patient::doctor);
        p.insuranceCompany = edited(insuranceCompanyController, &Patient::insuranceCompany);
        p.insuranceNumber = edited(insuranceNumberController, &Patient::insuranceNumber);
        p.beihilfe = s.beihilfe();
        p.coPaymentExempt = s.coPaymentExempt();
        p.coPaymentExemptUntil = s.coPaymentExemptUntil();
        p.insuredPerson = edited(insuredPersonController, &Patient::insuredPerson);
        p.availability = edited(availabilityController, &Patient::availability);
        p.therapistId = therapistId;
        if (loaded) p = p.recordNameChangeFrom(*loaded);

        if (m_deps.patients && needsZipGeocoding(old ? &*old : nullptr, p.zip)) {
            PatientService* patients = m_deps.patients;
            const std::optional<QString> location = co_await patients->geocodeZip(p.zip->trimmed());
            if (!alive) co_return;
            if (location) p.location = location;
        }

        if (!old) {
            const std::optional<Patient> stored = co_await entities->add(p);
            if (!alive) co_return;
            if (!stored || !stored->id) {
                if (!isRetry && co_await dropVanishedTherapistAssignment(therapistId)) {
                    if (!alive) co_return;
                    co_await savePatientInternal(true);
                    co_return;
                }
                if (alive) toast().logError(context(), kSaveFailed);
                co_return;
            }
            const PatientWithDetails created{.patient = *stored, .therapist = therapist};
            announce(state().copyWith({.patient = created, .patientEditMode = false}));
            initializeWithPatient(created);
            jumpToTab();
            toast().logInfo(context(), u"Patient erfolgreich gespeichert: "_qs + stored->formattedName());
            startPatientListeners();
            if (pendingPrescriptionScan) {
                const Json scan = *std::exchange(pendingPrescriptionScan, std::nullopt);
                if (mounted()) navigateTo(routeTo(PrescriptionDetailRouteArgs{.patient = created, .prefilledScanData = scan}));
            } else {
                promptCreatePrescriptionAfterCreate(created);
            }
            co_return;
        }

        co_await saveAnamneseChanges();
        if (!alive) co_return;
        // Only what differs from the record the form was loaded from: what another device changed since stays.
        const bool updated = co_await entities->update(p, loaded.value_or(p));
        if (!alive) co_return;
        if (!updated && !isRetry && co_await dropVanishedTherapistAssignment(therapistId)) {
            if (!alive) co_return;
            co_await savePatientInternal(true);
            co_return;
        }
        if (!alive) co_return;
        if (!updated) {
            // The form keeps what was typed, and the preferences stay pending, for another try.
            toast().logError(context(), kSaveFailed);
            co_return;
        }
        // The row as the backend stored it (mirrored by the update), so server-set columns stay.
        std::optional<Patient> returned;
        try {
            returned = co_await entities->getConfig<Patient>().dao->getById(*p.id);
        } catch (...) {
        }
        if (!alive) co_return;
        const PatientWithDetails saved =
            (state().patient() ? *state().patient() : PatientWithDetails{}).copyWith(returned ? *returned : p, therapist);
        PatientWithDetails next = saved;
        next.therapist = therapist;
        announce(state().copyWith({.patient = next, .patientEditMode = false, .highlightMissingFields = false}));
        initializeWithPatient(next);
        const QString message = u"Patient erfolgreich aktualisiert: "_qs + next.patient.formattedName();
        debugLog(message);
        toast().logInfo(context(), message);
    } catch (const std::exception& e) {
        debugLog(u"❌ Fehler beim Speichern des Patienten: "_qs + QString::fromUtf8(e.what()));
        if (alive) toast().logError(context(), kSaveFailed);
    }
}

QCoro::Task<void> PatientDetailViewModel::saveAnamneseChanges() {
    if (!anamneseEditController.hasChanges()) co_return;
    co_await saveAnamneseData(anamneseEditController.collect());
}

QCoro::Task<bool> PatientDetailViewModel::saveAnamneseData(Json answers) {
    if (!state().patient() || !state().patientId() || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    const Timestamp now = Clock::now();
    PatientSignature row;
    row.officeId = state().patient()->patient.officeId;
    row.patientId = *state().patientId();
    row.documentType = u"anamnese"_qs;
    row.documentVersion = u"1.0"_qs;
    row.storagePath = QString();
    row.proposedData = answers.is_object() ? answers : Json::object();
    row.reviewStatus = u"new"_qs;
    row.signedAt = now;
    row.createdAt = now;
    row.deleted = false;
    std::vector<PatientSignature> stored;
    bool failed = false;
    try {
        stored = co_await m_deps.entities->addAll(std::vector<PatientSignature>{row});
    } catch (...) {
        failed = true;
    }
    if (!alive) co_return false;
    if (failed || stored.empty()) {
        toast().logError(context(), u"Fehler beim Speichern der Anamnese."_qs);
        co_return false;
    }
    // addAll mirrored the stored row into the local cache.
    co_return true;
}

QCoro::Task<bool> PatientDetailViewModel::dropVanishedTherapistAssignment(std::optional<qint64> therapistId) {
    if (!therapistId || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    std::vector<Therapist> live;
    try {
        live = co_await m_deps.entities->getAll<Therapist>();
    } catch (...) {
        co_return false;
    }
    if (!alive) co_return false;
    if (std::any_of(live.begin(), live.end(), [&](const Therapist& t) { return t.id == therapistId; })) co_return false;
    announce(state().copyWith({.selectedTherapist = std::nullopt, .therapists = live}));
    toast().logInfo(context(), u"Der zugeordnete Therapeut existiert nicht mehr — Patient wird ohne Zuordnung gespeichert."_qs);
    co_return true;
}

// ---- After creating a patient

AppointmentType PatientDetailViewModel::defaultTherapyTypeFor(const PatientWithDetails& patient,
                                                              const std::vector<AppointmentType>& offered) {
    if (patient.therapist) {
        const AppointmentType own = appointmentTypeFromTherapistRoles(patient.therapist->roleList());
        if (std::find(offered.begin(), offered.end(), own) != offered.end()) return own;
    }
    return offered.empty() ? AppointmentType::physiotherapie : offered.front();
}

void PatientDetailViewModel::promptCreatePrescriptionAfterCreate(PatientWithDetails patient) {
    m_promptPending = true;
    afterCurrentFrame([this, patient = std::move(patient)] {
        if (!mounted()) {
            m_promptPending = false;
            return;
        }
        (void)runPrescriptionPrompt(patient);
    });
}

QCoro::Task<void> PatientDetailViewModel::runPrescriptionPrompt(PatientWithDetails patient) {
    const OwnerGuard alive(this, m_alive);
    auto count = std::make_unique<TextController>(isStatutoryInsurance(patient.patient.insuranceType) ? u"6"_qs : u"10"_qs);
    const std::vector<Therapist> therapists(state().therapists().begin(), state().therapists().end());
    const std::vector<AppointmentType> offered = TherapistRoleUsage::fromTherapists(therapists).prescriptionTypes();
    auto chosen = std::make_shared<AppointmentType>(defaultTherapyTypeFor(patient, offered));
    PrescriptionPromptChoice choice = PrescriptionPromptChoice::none;
    if (m_deps.prescriptionPrompt) {
        choice = co_await m_deps.prescriptionPrompt(
            {.count = count.get(), .offeredTypes = offered, .preselected = *chosen, .choose = [chosen](AppointmentType t) {
                 *chosen = t;
             }});
    } else {
        auto recorded = std::make_shared<PrescriptionPromptChoice>(PrescriptionPromptChoice::none);
        DialogAlertArgs args;
        args.title = u"Rezept erstellen?"_qs;
        args.message = u"Wie viele Termine hat das Rezept des Patienten? Die weiteren Details werden später per Scan ergänzt."_qs;
        args.inputLabel = u"Anzahl Termine"_qs;
        args.inputController = count.get();
        args.numeric = true;
        args.confirmLabel = u"Rezept erstellen"_qs;
        args.cancelLabel = u"Abbrechen"_qs;
        args.onConfirm = [recorded] { *recorded = PrescriptionPromptChoice::create; };
        args.extra = DialogExtraAction{.label = u"Termine ohne Rezept"_qs,
                                       .action = [recorded] { *recorded = PrescriptionPromptChoice::withoutPrescription; }};
        co_await showDialogAlert(std::move(args));
        choice = *recorded;
    }
    const QString countText = count->text().trimmed();
    count.reset();
    if (!alive) co_return;
    m_promptPending = false;
    if (!mounted()) co_return;
    if (choice == PrescriptionPromptChoice::create) {
        bool ok = false;
        const qint64 n = countText.toLongLong(&ok);
        m_promptPending = true;
        co_await createPrescriptionAndPlanAppointments(patient, ok ? std::optional<qint64>(n) : std::nullopt, *chosen);
        if (alive) m_promptPending = false;
    } else if (choice == PrescriptionPromptChoice::withoutPrescription) {
        navigateTo(routeTo(AddAppointmentFinderRouteArgs{.selectedPatient = patient}));
    }
}

QCoro::Task<void> PatientDetailViewModel::createPrescriptionAndPlanAppointments(PatientWithDetails patient,
                                                                                std::optional<qint64> count,
                                                                                AppointmentType type) {
    if (!count || *count <= 0) {
        if (mounted()) toast().logErrorUnreported(context(), u"Bitte Anzahl Termine angeben."_qs);
        co_return;
    }
    if (!m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    Prescription row;
    row.createdAt = Clock::now();
    row.patientId = patient.patient.id;
    row.officeId = patient.patient.officeId;
    row.numberOfAppointments = *count;
    row.therapyType = value(type);
    row.dismissedPatientDiffKeys = QStringList();
    row.deleted = row.manuallyBillable = row.isFollowUp = row.urgent = row.imported = false;
    std::optional<Prescription> stored;
    try {
        stored = co_await m_deps.entities->add(row);
    } catch (...) {
        stored.reset();
    }
    if (!alive || !mounted()) co_return;
    if (!stored) {
        toast().logError(context(), u"Rezept konnte nicht erstellt werden."_qs);
        co_return;
    }
    PrescriptionWithDetails prescription{.prescription = *stored};
    if (m_deps.ensureTreatments) {
        prescription = co_await m_deps.ensureTreatments(QPointer<QObject>(context()), prescription);
        if (!alive) co_return;
    }
    if (!mounted()) co_return;
    navigateTo(routeTo(AddAppointmentFinderRouteArgs{.selectedPatient = patient,
                                                     .selectedPrescription = prescription,
                                                     .prescriptionStepSkipped = true,
                                                     .prescriptionJustCreated = true}));
}

void PatientDetailViewModel::navigateTo(const RouteValue& route) {
    if (m_deps.navigate)
        m_deps.navigate(context(), route);
    else
        navigate(context(), route);
}

// ---- Deleting

QCoro::Task<bool> PatientDetailViewModel::deletePatient() {
    if (!state().patientId() || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    bool ok = false;
    try {
        ok = co_await m_deps.entities->delete_<Patient>(*state().patientId());
    } catch (...) {
        ok = false;
    }
    if (!alive) co_return false;
    if (!ok) {
        toast().logError(context(), u"Fehler beim Löschen des Patienten. Bitte versuche es erneut."_qs);
        co_return false;
    }
    // The toast overlay outlives the page: the message stays on the page below.
    toast().logInfo(context(), u"Patient erfolgreich gelöscht."_qs);
    if (m_deps.popPage)
        m_deps.popPage(context());
    else if (context())
        popOnce(context());
    co_return true;
}

// ---- Profile completeness

std::vector<ProfileField> PatientDetailViewModel::profileFields() const {
    const auto has = [](const TextController& c) { return !c.text().trimmed().isEmpty(); };
    const auto type = state().insuranceType();
    std::vector<ProfileField> fields{
        {has(firstNameController), 0xF0D3, u"Vorname"_qs, u"firstName"_qs},
        {has(lastNameController), 0xEA67, u"Nachname"_qs, u"lastName"_qs},
        {has(emailController) || has(phoneController), 0xF0C0, u"Telefon oder E-Mail"_qs, u"phone"_qs},
        {has(streetController) && has(houseNumberController), 0xE9B2, u"Straße & Hausnr."_qs, u"street"_qs},
        {has(zipController) && has(cityController), 0xF1DB, u"PLZ / Ort"_qs, u"zip"_qs},
        {type.has_value(), 0xE9E0, u"Versichert"_qs, QString()},
    };
    if (!type || *type == InsuranceType::law || *type == InsuranceType::other) {
        fields.push_back({has(insuranceCompanyController), 0xE1D5, u"Versicherung"_qs, u"insuranceCompany"_qs});
        fields.push_back({has(insuranceNumberController), 0xF045, u"Versichertennummer"_qs, u"insuranceNumber"_qs});
    }
    return fields;
}

int PatientDetailViewModel::patientMissingFieldCount() const {
    const auto fields = profileFields();
    return int(std::count_if(fields.begin(), fields.end(), [](const ProfileField& f) { return !f.filled; }));
}

// ---- Profile picture

QCoro::Task<void> PatientDetailViewModel::pickAndUploadAvatarFromGallery() {
    const auto id = state().patientId();
    if (!id) co_return;
    const OwnerGuard alive(this, m_alive);
    std::optional<QByteArray> bytes;
    if (m_deps.pickImage) {
        bytes = co_await m_deps.pickImage();
    } else {
        const auto picked = co_await pickImageFile();
        if (picked) bytes = picked->bytes;
    }
    if (!alive || !bytes) co_return;
    if (bytes->isEmpty()) {
        toast().logError(context(), u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    co_await uploadAvatarBytes(*id, *bytes);
}

QCoro::Task<void> PatientDetailViewModel::uploadAvatarFromBytes(QByteArray bytes) {
    const auto id = state().patientId();
    if (!id) co_return;
    co_await uploadAvatarBytes(*id, std::move(bytes));
}

QCoro::Task<void> PatientDetailViewModel::uploadAvatarBytes(qint64 patientId, QByteArray bytes) {
    const OwnerGuard alive(this, m_alive);
    std::optional<QString> address;
    if (m_deps.patients) address = co_await m_deps.patients->uploadAvatar(bytes, patientId);
    if (!alive) co_return;
    if (!address) {
        toast().logError(context(), u"Profilbild konnte nicht hochgeladen werden."_qs);
        co_return;
    }
    avatarBytes = bytes;
    applyAvatarUrlLocally(address);
    toast().logInfo(context(), u"Profilbild aktualisiert."_qs);
}

void PatientDetailViewModel::applyAvatarUrlLocally(std::optional<QString> address) {
    if (!state().patient()) return;
    PatientWithDetails p = *state().patient();
    p.patient.imageUrl = address.value_or(QString());
    announce(state().copyWith({.patient = p}));
}

QCoro::Task<void> PatientDetailViewModel::removeAvatar() {
    const auto id = state().patientId();
    if (!id) co_return;
    const OwnerGuard alive(this, m_alive);
    const bool ok = m_deps.patients && co_await m_deps.patients->removeAvatar(*id);
    if (!alive) co_return;
    if (!ok) {
        toast().logError(context(), u"Profilbild konnte nicht gelöscht werden."_qs);
        co_return;
    }
    avatarBytes.reset();
    applyAvatarUrlLocally(std::nullopt);
    toast().logInfo(context(), u"Profilbild gelöscht."_qs);
}

// ---- Consents and the questionnaire link

int PatientDetailViewModel::consentPendingCount() const {
    return pendingConsentCount(office, state().officeDocuments(), state().signatures());
}

QCoro::Task<void> PatientDetailViewModel::showFormQrCode(QObject* context) {
    const auto& patient = state().patient();
    if (!patient || !patient->patient.id) co_return;
    QPointer<QObject> view(context);
    const OwnerGuard alive(this, m_alive);
    ToastService* toasts = &toast();
    const AppointmentType type = patient->therapist ? appointmentTypeFromTherapistRoles(patient->therapist->roleList())
                                                    : AppointmentType::physiotherapie;
    const std::vector<Invoice> invoices(state().invoices().begin(), state().invoices().end());
    const std::vector<PrescriptionWithDetails> prescriptions(state().prescriptions().begin(), state().prescriptions().end());
    const auto active = findActivePrescription(invoices, prescriptions, Clock::now(), type);
    Json body{{"patient_id", *patient->patient.id},
              {"purpose", "questionnaire"},
              {"appointment_type", storedText(type).toStdString()}};
    if (active && active->prescription.id) body["prescription_id"] = *active->prescription.id;
    const std::optional<QString> url = co_await requestFormLink(m_deps.backend, body);
    if (!alive || !view || !isContextMounted(view.data())) co_return;
    if (!url) {
        toasts->logError(view.data(), u"Fehler beim Erstellen des Links."_qs);
        co_return;
    }
    std::function<void(const QString&)> clip = m_deps.copyToClipboard;
    if (!clip)
        clip = [](const QString& text) {
            if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
        };
    const QString link = *url;
    auto copy = [toasts, view, clip, link] {
        clip(link);
        toasts->logInfo(view.data(), u"Link kopiert."_qs);
    };
    if (m_deps.qrDialog) {
        m_deps.qrDialog(view.data(), link, std::move(copy));
        co_return;
    }
    openFormQrLinkDialog(DialogHost::shared(), link, std::move(copy));
}

// ---- Prescriptions and reports

int PatientDetailViewModel::incompletePrescriptionCount() const {
    return halvex::incompletePrescriptionCount({state().prescriptions(), state().invoices(), gkvEnabled});
}

int PatientDetailViewModel::missingReportCount() const {
    const std::vector<AppointmentWithDetails> all(state().allAppointments().begin(), state().allAppointments().end());
    return int(appointmentsWithoutReport(all, Clock::now()).size());
}

std::optional<QString> PatientDetailViewModel::reportContextLabelFor(const AppointmentWithDetails& appointment) const {
    return reportContextLabel(state().prescriptions(), appointment);
}

// ---- Mails

int PatientDetailViewModel::failedEmailsCount() const {
    const auto mails = state().sentEmails();
    return int(std::count_if(mails.begin(), mails.end(),
                             [](const SentEmail& m) { return !m.deleted && isFailedEmailNeedingAction(m); }));
}

QCoro::Task<bool> PatientDetailViewModel::retryFailedEmail(SentEmail mail, QString address) {
    const QString recipient = address.trimmed();
    if (!mail.id || recipient.isEmpty() || !m_deps.backend) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    ToastService* toasts = &toast();
    BackendClient& client = *m_deps.backend;
    const FailedEmailRetryAnswer answer = co_await requestFailedEmailRetry(
        [&client](QString name, Json body) { return invokeFunction(client, std::move(name), std::move(body)); },
        *mail.id, recipient);
    if (answer.kind != FailedEmailRetryAnswer::Kind::sent) {
        toasts->logError(view.data(), failedEmailRetryToast(answer));
        co_return false;
    }
    if (alive && !isDisposed() && mail.patientId && mail.patientId == state().patientId()) {
        PatientWithDetails p = *state().patient();
        p.patient.email = recipient;
        announce(state().copyWith({.patient = p}));
        emailController.setText(recipient);
    }
    toasts->logInfo(view.data(), u"E-Mail wurde erneut versendet."_qs);
    co_return true;
}

QCoro::Task<bool> PatientDetailViewModel::ignoreFailedEmail(SentEmail mail) {
    if (!mail.id || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    ToastService* toasts = &toast();
    const bool ok = co_await markSentEmailIgnored(*m_deps.entities, std::move(mail));
    if (!ok) toasts->logError(view.data(), u"E-Mail konnte nicht ignoriert werden."_qs);
    Q_UNUSED(alive);
    co_return ok;
}

}  // namespace halvex
