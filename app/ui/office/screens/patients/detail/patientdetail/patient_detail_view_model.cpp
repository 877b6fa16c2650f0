/*
 * Builds the patient form's view model, hands it its services, and controls its lifetime, its
 * focus requests and its tab and page changes. The constructor fills the editors from a stored
 * patient, or from scan data and a search name, and only then starts the listeners. Focus requests
 * made during construction wait in a queue until the view calls firstFrameDrawn(). A shared alive
 * flag, cleared by dispose() and the destructor, keeps delayed callbacks from touching a page that
 * is gone.
 */
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"

#include <QTimer>

namespace halvex {

namespace {

// Counted from the first frame, or from the request if that frame has already been drawn.
constexpr int kFocusDelayMs = 300;

}  // namespace

// The pointers are borrowed, not owned. A service that is not available leaves its field null or
// its stream default-constructed, so users of these fields have to check. The toast and the
// function hooks are not set here; navigateTo(), for one, then takes its fallback.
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
    // These last three are only asked whether they are registered, not whether they are ready.
    if (registry.isRegistered<BackendClient>()) deps.backend = &registry.get<BackendClient>();
    if (registry.isRegistered<CardReaderService>()) deps.cardReader = &registry.get<CardReaderService>();
    if (registry.isRegistered<TrackingService>()) deps.tracking = &registry.get<TrackingService>();
    return deps;
}

// Scan data and search name count only without a stored patient; in that case the state also
// starts with phone focus set, whatever focusPhone says. The base class is initialised before
// m_deps, so deps.toast is read before deps is moved from.
PatientDetailViewModel::PatientDetailViewModel(std::optional<PatientWithDetails> patientWithDetails, bool focusPhone,
                                               std::optional<QString> initialSearchName,
                                               std::optional<Json> prefilledScanData, Dependencies deps,
                                               QObject* parent)
    : StateViewModel<PatientDetailState>(
          PatientDetailState::initial(patientWithDetails, patientWithDetails ? focusPhone : true), deps.toast, parent),
      m_deps(std::move(deps)),
      m_nameService(std::make_unique<NameService>()) {
    const OwnerGuard alive(this, m_alive);
    // A page that is already gone must not block leaving, hence true. The captures belong to the
    // closure and not to the coroutine frame, so both are read before the await.
    setDiscardGuard([this, alive]() -> QCoro::Task<bool> {
        if (!alive) co_return true;
        co_return co_await discardGuardBody();
    });

    if (!patientWithDetails) {
        // The address lookup is shared, so a locality selected elsewhere would otherwise carry
        // over into this new patient.
        if (m_deps.address) m_deps.address->setSelectedLocalityObject(nullptr);
        for (TextController* c : {&zipController, &cityController, &streetController, &houseNumberController}) c->clear();
        afterFirstFrame([this, alive] {
            QTimer::singleShot(kFocusDelayMs, this, [this, alive] {
                if (!alive || isDisposed()) return;
                // Checked when the timer fires, because the names are filled further down, after
                // this callback is queued. With both names present the focus skips ahead to the
                // email field.
                const bool named = !firstNameController.text().trimmed().isEmpty() &&
                                   !lastNameController.text().trimmed().isEmpty();
                (named ? emailFocus : firstNameFocus).request();
            });
        });
        if (prefilledScanData && prefilledScanData->is_object()) {
            Json rest = *prefilledScanData;
            // The prescription part is kept for later only if it is an object, but is removed from
            // the copy either way, so the form prefill never sees it.
            if (auto it = rest.find("_prescription_scan"); it != rest.end()) {
                if (it->is_object()) pendingPrescriptionScan = *it;
                rest.erase("_prescription_scan");
            }
            prefillFromIdScanData(rest);
        }
        // Runs after the scan prefill, so a non-empty search name replaces scanned names.
        const QString name = initialSearchName.value_or(QString()).trimmed();
        if (!name.isEmpty()) {
            // Splits at the last blank: "Anna Maria Schmidt" has it at index 10, giving "Anna
            // Maria" and "Schmidt". A single word becomes the first name and empties the last
            // name.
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
    // Remembers whether the listeners above started with a patient id; a new patient has none yet.
    m_patientListenersStarted = state().patientId().has_value();
    listenForOffice();
    // Attached last, so the texts set above come before any handler it connects.
    attachEditorListeners();
}

// Covers destruction without a prior dispose(). Callbacks share ownership of the flag, so it can
// still be read afterwards.
PatientDetailViewModel::~PatientDetailViewModel() { *m_alive = false; }

// Repeated calls do nothing. The flag falls first, so callbacks already scheduled give up, and the
// base class is disposed last.
void PatientDetailViewModel::dispose() {
    if (isDisposed()) return;
    *m_alive = false;
    // Removes only the connections that lead to this view model; other listeners of the editors
    // stay connected.
    for (TextController* c : {&firstNameController, &lastNameController, &phoneController, &emailController,
                              &zipController, &cityController, &streetController, &houseNumberController,
                              &doctorController, &availabilityController, &insuranceCompanyController,
                              &insuranceNumberController, &insuredPersonController, &notesController})
        c->disconnect(this);
    // Without an argument, this cuts every receiver of the focus requests, including those in the
    // view.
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
    // Once the frame is drawn, the callback runs immediately, inside this call.
    if (m_firstFrameDone) {
        callback();
        return;
    }
    m_afterFirstFrame.push_back(std::move(callback));
}

void PatientDetailViewModel::firstFrameDrawn() {
    if (m_firstFrameDone || isDisposed()) return;
    // Set before the loop, so a callback that calls afterFirstFrame() again runs its work at once
    // instead of queueing it where nothing would pick it up.
    m_firstFrameDone = true;
    // The loop works on a local list, so a dispose() from within a callback can clear the member
    // without disturbing the iteration.
    auto callbacks = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (auto& callback : callbacks) {
        // Tested before each callback, since the previous one may have disposed the page.
        if (isDisposed()) return;
        callback();
    }
}

void PatientDetailViewModel::afterCurrentFrame(std::function<void()> callback) {
    const OwnerGuard alive(this, m_alive);
    // A zero timeout defers the work to a later pass of the event loop. Qt drops the timer if this
    // object is destroyed; the guard also covers a page that is disposed but still exists.
    QTimer::singleShot(0, this, [alive, callback = std::move(callback)] {
        if (alive) callback();
    });
}

// The request is captured by reference, so it must live as long as this view model, as its own
// focus members do.
void PatientDetailViewModel::focusAfterFirstFrame(FocusRequest& focus) {
    const OwnerGuard alive(this, m_alive);
    afterFirstFrame([this, alive, &focus] {
        QTimer::singleShot(kFocusDelayMs, this, [this, alive, &focus] {
            if (alive && !isDisposed()) focus.request();
        });
    });
}

// ---- Tabs

void PatientDetailViewModel::setActiveTab(int index) {
    activeTab = index;
    notify();
}

// Raising the version makes the change visible even when tab 0 is already active and activeTab
// keeps its value.
void PatientDetailViewModel::jumpToTab() {
    activeTab = 0;
    initialTabIndex = 0;
    ++tabsKeyVersion;
    notify();
}

// ---- Navigation

void PatientDetailViewModel::navigateTo(const RouteValue& route) {
    // An empty std::function would throw when called, so the router's navigation is used when no
    // hook was supplied.
    if (m_deps.navigate)
        m_deps.navigate(context(), route);
    else
        navigate(context(), route);
}

}  // namespace halvex
