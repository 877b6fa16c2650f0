/*
 * Sets up and tears down the view model behind the appointment detail page. registryDependencies()
 * collects the services, and the constructor seeds the state from the opened appointment and then
 * subscribes to the streams that keep it current. The listeners shown here store what arrives and
 * call notify(). On the way out, the shared m_alive flag is cleared first and waiting coroutines
 * are resumed after it, so that they can see that the object is finished.
 */
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "data/billing/invoice_rules.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

namespace halvex {

// Returns the first invoice that belongs to this appointment alone: for appointment 7, the ids {7}
// match, but {7, 9} and an empty list do not.
std::optional<Invoice> noShowInvoiceFor(const std::vector<Invoice>& invoices, qint64 appointmentId) {
    for (const Invoice& invoice : invoices) {
        // Deleted and other invoices are passed over before their notes are decoded.
        if (invoice.deleted || invoice.type != u"no_show") continue;
        const std::vector<qint64> ids = decodeInvoiceMetadata(invoice.notes).appointmentIds;
        if (ids.size() == 1 && ids[0] == appointmentId) return invoice;
    }
    return std::nullopt;
}

// ---- Construction

AppointmentDetailViewModel::Dependencies AppointmentDetailViewModel::registryDependencies() {
    // A service that is not available leaves its pointer null, so users of these dependencies must
    // check first. The answer is taken once; a service that becomes ready later does not appear in
    // a struct already returned.
    auto& r = ServiceRegistry::instance();
    Dependencies d;
    if (r.isReady<UniversalEntityService>()) d.entities = &r.get<UniversalEntityService>();
    if (r.isReady<UniversalAssociationService>()) d.links = &r.get<UniversalAssociationService>();
    if (r.isReady<OfficeService>()) d.office = &r.get<OfficeService>();
    if (r.isReady<PrescriptionService>()) d.prescriptions = &r.get<PrescriptionService>();
    if (r.isReady<AppointmentService>()) d.appointments = &r.get<AppointmentService>();
    if (r.isReady<PatientService>()) d.patients = &r.get<PatientService>();
    if (r.isReady<PainAreaService>()) d.painAreas = &r.get<PainAreaService>();
    if (r.isReady<ComplaintService>()) d.complaints = &r.get<ComplaintService>();
    if (r.isReady<PatientImageService>()) d.images = &r.get<PatientImageService>();
    if (r.isReady<db::AppDatabase>()) d.signatures = &r.get<db::AppDatabase>().patientSignatureDao();
    if (r.isReady<PermissionService>()) d.permissions = &r.get<PermissionService>();
    if (r.isRegistered<AppLockService>()) d.lockStates = r.get<AppLockService>().observeState();
    if (r.isRegistered<BackendClient>()) d.backend = &r.get<BackendClient>();
    if (r.isRegistered<PrescriptionAppointmentsPdfService>())
        d.appointmentsPdf = &r.get<PrescriptionAppointmentsPdfService>();
    if (r.isReady<UniversalOneToManyService>()) d.children = &r.get<UniversalOneToManyService>();
    return d;
}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps. The appointment is copied, not moved, because the later initialisers and the body
// still read it. A blocker gets no patient id.
AppointmentDetailViewModel::AppointmentDetailViewModel(AppointmentWithDetails appointment, Dependencies deps,
                                                       QObject* parent)
    : StateViewModel<AppointmentDetailState>(AppointmentDetailState(appointment), deps.toast, parent),
      m_deps(std::move(deps)),
      m_indicators(IndicatorEnvironment{.now = {}, .activeTherapistId = [this] { return activeTherapistId(); }}),
      m_appointmentId(appointment.appointment.id),
      m_prescriptionId(appointment.appointment.prescriptionId),
      m_patientId(appointment.appointment.blocker ? std::nullopt : appointment.patient.id) {
    // Fills the editor with the stored report, which appointmentReportText() reads from then on.
    reportController.setText(appointment.appointment.report.value_or(QString()));
    // The lock state first: the therapist session keys the therapist's day.
    listenTo(m_deps.lockStates, [this](const AppLockState& s) {
        m_lock = s;
        notify();
    });
    // Needs the lock listener above to stand first; it is empty when no therapist session is
    // known.
    m_dayTherapistId = activeTherapistId();

    listenForPrescription();
    listenForPrescriptionAppointmentDetails();
    listenForPrescriptionInvoices();
    listenForNoShowInvoice();
    listenForPatient();
    listenForAppointment();
    listenForPatientAppointments();
    listenForTherapistDayAppointments();
    listenForPatientRecords();
    listenForPracticeRecords();

    if (m_deps.entities) {
        // Both listeners below draw on this one stream of therapists.
        const Stream<std::vector<Therapist>> all = m_deps.entities->observe<Therapist>();
        listenTo(TherapistService::isSingleTherapistPractice(all), [this](bool single) {
            // An unchanged answer stops here and spares the page an update.
            if (single == isSingleTherapistPractice) return;
            isSingleTherapistPractice = single;
            notify();
        });
        listenTo(all, [this](const std::vector<Therapist>& list) {
            therapists = list;
            notify();
        });
    }
    // Started without waiting for it, since a constructor cannot co_await.
    if (therapistIsHeilpraktiker()) (void)loadHeilpraktikerData();
}

// Repeats the steps of dispose() for an object destroyed without it. After a dispose() the list of
// waiters is already empty, so no handle is resumed twice.
AppointmentDetailViewModel::~AppointmentDetailViewModel() {
    *m_alive = false;
    // The exchange empties the member before the first resume, so a resumed coroutine cannot
    // change the list being walked.
    for (const std::coroutine_handle<> waiting : std::exchange(m_heilpraktikerWaiters, {})) waiting.resume();
}

void AppointmentDetailViewModel::dispose() {
    // A second call does nothing.
    if (isDisposed()) return;
    *m_alive = false;
    reportController.disconnect(this);
    // Edits waiting for their turn end without touching this object.
    for (const std::coroutine_handle<> waiting : std::exchange(m_heilpraktikerWaiters, {})) waiting.resume();
    // The base class comes last, after this class has cut its own connection and released its
    // waiters.
    StateViewModel<AppointmentDetailState>::dispose();
}

bool AppointmentDetailViewModel::contextShown() const { return isContextMounted(context()); }

std::optional<qint64> AppointmentDetailViewModel::activeTherapistId() const {
    // Before the first lock state arrives, or in a session that is not a therapist's, there is no
    // active therapist, even if the lock state carries an id.
    if (!m_lock || m_lock->activeAccessType != ActiveAccessType::therapist) return std::nullopt;
    return m_lock->activeTherapistId;
}

void AppointmentDetailViewModel::setActiveTab(int index) {
    m_activeTab = index;
    notify();
}

}  // namespace halvex
