#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "data/services/documents/consent_status.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "ui/shared/view_model/write_queue.h"
#include "data/billing/invoice_rules.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/form_link.h"
#include "data/services/backend/functions_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/image/image_file_picker.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace halvex {

namespace {

const QString kCancelAction = u"Termine absagen"_qs;
const QString kMailReady = u"E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs;

bool isCanceled(AppointmentStatus s) {
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

bool isBlank(const std::optional<QString>& s) { return !s || s->trimmed().isEmpty(); }

std::optional<QString> trimmedOrNone(const std::optional<QString>& s) {
    if (isBlank(s)) return std::nullopt;
    return s->trimmed();
}

Json textOrNull(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(nullptr); }
Json idOrNull(const std::optional<qint64>& id) { return id ? Json(*id) : Json(nullptr); }

bool byStart(const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
    return a.appointment.start < b.appointment.start;
}

// Where an operation reports: the toast service and the page as they were when it started, so that a
// result arriving after the page closed is logged but not shown.
struct Reporter {
    ToastService* toasts;
    QPointer<QObject> context;
    void info(const QString& m) const { toasts->logInfo(context.data(), m); }
    void error(const QString& m) const { toasts->logError(context.data(), m); }
    void blocked(const QString& m) const { toasts->logBlocked(context.data(), m); }
};

}  // namespace

std::optional<Invoice> noShowInvoiceFor(const std::vector<Invoice>& invoices, qint64 appointmentId) {
    for (const Invoice& invoice : invoices) {
        if (invoice.deleted || invoice.type != u"no_show") continue;
        const std::vector<qint64> ids = decodeInvoiceMetadata(invoice.notes).appointmentIds;
        if (ids.size() == 1 && ids[0] == appointmentId) return invoice;
    }
    return std::nullopt;
}

// ---- Construction and feeds

AppointmentDetailViewModel::Dependencies AppointmentDetailViewModel::registryDependencies() {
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

AppointmentDetailViewModel::AppointmentDetailViewModel(AppointmentWithDetails appointment, Dependencies deps,
                                                       QObject* parent)
    : StateViewModel<AppointmentDetailState>(AppointmentDetailState(appointment), deps.toast, parent),
      m_deps(std::move(deps)),
      m_indicators(IndicatorEnvironment{.now = {}, .activeTherapistId = [this] { return activeTherapistId(); }}),
      m_appointmentId(appointment.appointment.id),
      m_prescriptionId(appointment.appointment.prescriptionId),
      m_patientId(appointment.appointment.blocker ? std::nullopt : appointment.patient.id) {
    reportController.setText(appointment.appointment.report.value_or(QString()));
    // The lock state first: the therapist session keys the therapist's day.
    listenTo(m_deps.lockStates, [this](const AppLockState& s) {
        m_lock = s;
        notify();
    });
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
        const Stream<std::vector<Therapist>> all = m_deps.entities->observe<Therapist>();
        listenTo(TherapistService::isSingleTherapistPractice(all), [this](bool single) {
            if (single == isSingleTherapistPractice) return;
            isSingleTherapistPractice = single;
            notify();
        });
        listenTo(all, [this](const std::vector<Therapist>& list) {
            therapists = list;
            notify();
        });
    }
    if (therapistIsHeilpraktiker()) (void)loadHeilpraktikerData();
}

AppointmentDetailViewModel::~AppointmentDetailViewModel() {
    *m_alive = false;
    for (const std::coroutine_handle<> waiting : std::exchange(m_heilpraktikerWaiters, {})) waiting.resume();
}

void AppointmentDetailViewModel::dispose() {
    if (isDisposed()) return;
    *m_alive = false;
    reportController.disconnect(this);
    // Edits waiting for their turn end without touching this object.
    for (const std::coroutine_handle<> waiting : std::exchange(m_heilpraktikerWaiters, {})) waiting.resume();
    StateViewModel<AppointmentDetailState>::dispose();
}

bool AppointmentDetailViewModel::contextShown() const { return isContextMounted(context()); }

std::optional<qint64> AppointmentDetailViewModel::activeTherapistId() const {
    if (!m_lock || m_lock->activeAccessType != ActiveAccessType::therapist) return std::nullopt;
    return m_lock->activeTherapistId;
}

void AppointmentDetailViewModel::listenForPrescription() {
    if (!m_prescriptionId || !m_deps.prescriptions) return;
    feed(m_deps.prescriptions->observePrescriptionWithDetailsById(*m_prescriptionId), u"Fehler beim Laden des Rezepts."_qs,
         [this](const std::optional<PrescriptionWithDetails>& p) { announce(state().copyWith({.prescription = p})); });
}

void AppointmentDetailViewModel::listenForPrescriptionAppointmentDetails() {
    if (!m_prescriptionId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointmentsForPrescriptionForPatient(*m_prescriptionId), std::nullopt,
         [this](const std::vector<AppointmentWithDetails>& list) {
             prescriptionAppointments = list;
             notify();
         });
}

void AppointmentDetailViewModel::listenForPrescriptionInvoices() {
    if (!m_prescriptionId || !m_deps.entities) return;
    feed(m_deps.entities->observe<Invoice>(), u"Fehler beim Laden der Rechnungen."_qs, [this](const std::vector<Invoice>& list) {
        const bool billed = std::any_of(list.begin(), list.end(), [&](const Invoice& i) {
            return i.prescriptionId == m_prescriptionId && invoiceCountsAsBilled(i);
        });
        if (billed == prescriptionBilled) return;
        prescriptionBilled = billed;
        notify();
    });
}

void AppointmentDetailViewModel::listenForNoShowInvoice() {
    if (!m_appointmentId || !m_deps.entities) return;
    feed(m_deps.entities->observe<Invoice>(), u"Fehler beim Laden der Rechnungen."_qs, [this](const std::vector<Invoice>& list) {
        std::optional<Invoice> found = noShowInvoiceFor(list, *m_appointmentId);
        const std::optional<qint64> newId = found ? found->id : std::nullopt;
        const std::optional<qint64> oldId = noShowInvoice ? noShowInvoice->id : std::nullopt;
        if (newId == oldId) return;
        noShowInvoice = std::move(found);
        notify();
    });
}

void AppointmentDetailViewModel::listenForPatient() {
    if (!m_patientId || !m_deps.patients) return;
    feed(m_deps.patients->observePatientWithDetailsById(*m_patientId), u"Fehler beim Laden des Patienten."_qs,
         [this](const std::optional<PatientWithDetails>& p) { announce(state().copyWith({.patientWithDetails = p})); });
}

void AppointmentDetailViewModel::listenForAppointment() {
    if (!m_appointmentId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointment(*m_appointmentId), u"Fehler beim Laden des Termins."_qs,
         [this](const std::optional<Appointment>& a) { onAppointment(a); });
}

void AppointmentDetailViewModel::onAppointment(const std::optional<Appointment>& value) {
    if (value) {
        const QString report = value->report.value_or(QString());
        if (report != reportController.text()) reportController.setText(report);
        announce(state().copyWith(
            {.appointment = state().appointment().copyWith({.appointment = *value}), .observedAppointment = *value}));
    } else {
        announce(state().copyWith({.observedAppointment = std::nullopt}));
    }
    updateNextAppointment();
}

void AppointmentDetailViewModel::listenForPatientAppointments() {
    if (!m_patientId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointmentsForPatient(*m_patientId), u"Fehler beim Laden der Termine."_qs,
         [this](const std::vector<AppointmentWithDetails>& list) {
             patientAppointments = list;
             updateNextAppointment();
         });
}

void AppointmentDetailViewModel::updateNextAppointment() {
    const Appointment& reference = state().currentAppointment();
    std::optional<AppointmentWithDetails> next;
    for (const AppointmentWithDetails& d : patientAppointments) {
        const Appointment& a = d.appointment;
        if (a.id == reference.id || a.deleted || a.wasCanceled() || !(a.start > reference.start)) continue;
        if (!next || a.start < next->appointment.start) next = d;
    }
    const auto idOf = [](const std::optional<AppointmentWithDetails>& d) {
        return d ? d->appointment.id : std::nullopt;
    };
    const auto startOf = [](const std::optional<AppointmentWithDetails>& d) {
        return d ? std::optional<Timestamp>(d->appointment.start) : std::nullopt;
    };
    if (idOf(next) == idOf(nextAppointment) && startOf(next) == startOf(nextAppointment)) return;
    nextAppointment = std::move(next);
    notify();
}

void AppointmentDetailViewModel::listenForTherapistDayAppointments() {
    if (!m_dayTherapistId || !m_deps.appointments) return;
    feed(m_deps.appointments->observeAppointmentsWithDetails(), std::nullopt,
         [this](const std::vector<AppointmentWithDetails>& all) { onTherapistDay(all); });
}

void AppointmentDetailViewModel::onTherapistDay(const std::vector<AppointmentWithDetails>& all) {
    const QDate today = Clock::now().toLocal().date();
    const Timestamp from = Timestamp::localMidnight(today);
    const Timestamp until = Timestamp::localMidnight(today.addDays(1));
    std::vector<AppointmentWithDetails> kept;
    for (const AppointmentWithDetails& d : all) {
        const Appointment& a = d.appointment;
        if (a.therapistId != *m_dayTherapistId || a.deleted || a.wasCanceled() || a.blocker) continue;
        if (a.start < from || !(a.start < until)) continue;
        kept.push_back(d);
    }
    std::stable_sort(kept.begin(), kept.end(), byStart);
    therapistDayAppointments = std::move(kept);
    notify();
}

void AppointmentDetailViewModel::listenForPatientRecords() {
    if (!m_patientId) return;
    const qint64 id = *m_patientId;
    if (m_deps.painAreas)
        feed(m_deps.painAreas->observePainAreasForPatient(id), u"Fehler beim Laden der Beschwerden."_qs,
             [this](const std::vector<PainArea>& list) { announce(state().copyWith({.painAreas = list})); });
    if (m_deps.complaints)
        feed(m_deps.complaints->observeForPatient(id), std::nullopt,
             [this](const std::vector<Complaint>& list) { announce(state().copyWith({.complaints = list})); });
    if (m_deps.images) {
        feed(m_deps.images->observeImagesForPatient(id), u"Fehler beim Laden der Bilder."_qs,
             [this](const std::vector<PatientImage>& list) {
                 std::vector<PatientImage> media;
                 for (const PatientImage& i : list)
                     if (!i.isDocument()) media.push_back(i);
                 announce(state().copyWith({.patientImages = std::move(media)}));
             });
        (void)loadPatientImages();
    }
    if (m_deps.signatures)
        feed(m_deps.signatures->observeByPatient(id), std::nullopt,
             [this](const std::vector<PatientSignature>& list) { announce(state().copyWith({.signatures = list})); });
}

void AppointmentDetailViewModel::listenForPracticeRecords() {
    if (m_deps.entities) {
        feed(m_deps.entities->observe<OfficeDocument>(), std::nullopt, [this](const std::vector<OfficeDocument>& list) {
            announce(state().copyWith({.officeDocuments = list}));
        });
        feed(m_deps.entities->observe<Treatment>(), u"Fehler beim Laden der Behandlungen."_qs,
             [this](const std::vector<Treatment>& list) { announce(state().copyWith({.availableTreatments = list})); });
        feed(m_deps.entities->observe<Room>(), u"Fehler beim Laden der Räume."_qs, [this](const std::vector<Room>& list) {
            std::vector<Room> sorted = list;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Room& a, const Room& b) { return a.name.toLower() < b.name.toLower(); });
            announce(state().copyWith({.rooms = std::move(sorted)}));
        });
    }
    if (m_deps.office)
        feed(m_deps.office->observeOffice(), std::nullopt, [this](const std::optional<Office>& o) { onOffice(o); });
}

void AppointmentDetailViewModel::onOffice(const std::optional<Office>& value) {
    office = value;
    notify();
    const bool rooms = value && value->roomManagementEnabled.value_or(false);
    const bool homeVisits = value && value->homeVisitsEnabled.value_or(false);
    if (rooms == state().roomManagementEnabled() && homeVisits == state().homeVisitsEnabled()) return;
    announce(state().copyWith({.roomManagementEnabled = rooms, .homeVisitsEnabled = homeVisits}));
}

QCoro::Task<void> AppointmentDetailViewModel::loadPatientImages() {
    if (!m_patientId || !m_deps.images || state().isImagesLoading()) co_return;
    const OwnerGuard alive(this, m_alive);
    const Reporter out{&toast(), context()};
    PatientImageService* images = m_deps.images;
    const qint64 id = *m_patientId;
    announce(state().copyWith({.isImagesLoading = true}));
    bool failed = false;
    try {
        co_await images->loadImagesForPatient(id);
    } catch (...) {
        failed = true;
    }
    if (failed) out.error(u"Bilder konnten nicht geladen werden."_qs);
    if (alive) announce(state().copyWith({.isImagesLoading = false}));
}

QCoro::Task<void> AppointmentDetailViewModel::refreshSignatures() {
    if (!m_patientId || !m_deps.signatures) co_return;
    const OwnerGuard alive(this, m_alive);
    const std::optional<std::vector<PatientSignature>> list = co_await m_deps.signatures->observeByPatient(*m_patientId).first();
    if (!alive || !list) co_return;
    announce(state().copyWith({.signatures = *list}));
}

// ---- Derived values

bool AppointmentDetailViewModel::canDeleteAppointment() const {
    return effectiveRole() == UserRole::admin && state().currentAppointment().id && !prescriptionBilled;
}

bool AppointmentDetailViewModel::canDetachFromPrescription() const {
    return effectiveRole() == UserRole::admin && state().currentAppointment().prescriptionId && !prescriptionBilled;
}

int AppointmentDetailViewModel::consentPendingCount() const {
    return pendingConsentCount(office, state().officeDocuments(), state().signatures());
}

bool AppointmentDetailViewModel::prescriptionComplete() const {
    const auto& p = state().prescription();
    if (!p || p->prescription.isOrphan()) return false;
    if (isBlank(p->prescription.scanImageUrl) && isBlank(p->prescription.scanImagePath)) return false;
    return p->prescription.date.has_value();
}

std::vector<AppointmentIndicator> AppointmentDetailViewModel::overviewIndicators() const {
    namespace ic = indicator_icons;
    const bool complete = prescriptionComplete();
    std::vector<AppointmentIndicator> out;
    for (AppointmentIndicator& i : m_indicators.indicatorsFor(state().appointment(), Clock::now())) {
        if (i.icon == ic::kPrescriptionIncomplete && complete) continue;
        if (i.icon == ic::kAnamnesis || i.icon == ic::kUnsignedDocuments || i.icon == ic::kReportMissing ||
            i.icon == ic::kPastWithoutStatus)
            continue;
        out.push_back(std::move(i));
    }
    return out;
}

int AppointmentDetailViewModel::overviewHintCount() const {
    const bool session = isTherapistSession();
    int count = 0;
    for (const AppointmentIndicator& i : overviewIndicators()) {
        if (i.priority != AppointmentIndicatorPriority::critical) continue;
        if (session && std::ranges::find(therapistActionIcons, i.icon) == therapistActionIcons.end()) continue;
        ++count;
    }
    const bool foreign = m_indicators.isForeignForActiveTherapist(state().appointment());
    const Appointment& base = state().appointment().appointment;
    if (!foreign && reportController.text().trimmed().isEmpty() &&
        (m_indicators.isPastPlanned(base) || base.appointmentStatus() == AppointmentStatus::completed))
        ++count;
    if (!foreign && m_indicators.isPastPlanned(state().currentAppointment())) ++count;
    if (!session && state().patientWithDetails()) {
        const auto sigs = state().signatures();
        const bool hasAnamnesis = std::any_of(sigs.begin(), sigs.end(), [](const PatientSignature& s) {
            return s.documentType == u"anamnese" && !s.deleted;
        });
        if (state().appointment().anamnesisMissing || !hasAnamnesis) ++count;
    }
    return count;
}

int AppointmentDetailViewModel::overviewTabBadgeCount() const {
    return overviewHintCount() + (isTherapistSession() ? 0 : consentPendingCount());
}

std::vector<AppointmentType> AppointmentDetailViewModel::availableAppointmentTypes() const {
    std::vector<AppointmentType> out = TherapistRoleUsage::fromTherapists(therapists).appointmentTypes();
    const AppointmentType own = appointmentTypeFromValue(state().currentAppointment().type);
    if (std::find(out.begin(), out.end(), own) == out.end()) out.push_back(own);
    return out;
}

std::vector<AppointmentWithDetails> AppointmentDetailViewModel::prescriptionSequence() const {
    std::vector<AppointmentWithDetails> out;
    for (const AppointmentWithDetails& d : prescriptionAppointments)
        if (!d.appointment.deleted && !d.appointment.wasCanceled()) out.push_back(d);
    std::stable_sort(out.begin(), out.end(), byStart);
    return out;
}

int AppointmentDetailViewModel::indexOf(const std::vector<AppointmentWithDetails>& list, const std::optional<qint64>& id) {
    if (!id) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].appointment.id == id) return int(i);
    return -1;
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::previousPrescriptionAppointment() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    if (i < 1) return std::nullopt;
    return list[std::size_t(i - 1)];
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::nextPrescriptionAppointment() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    if (i < 0 || i + 1 >= int(list.size())) return std::nullopt;
    return list[std::size_t(i + 1)];
}

std::optional<QString> AppointmentDetailViewModel::prescriptionSequenceLabel() const {
    const auto list = prescriptionSequence();
    const int i = indexOf(list, m_appointmentId);
    if (i < 0 || list.size() < 2) return std::nullopt;
    return QString::number(i + 1) + u". von "_qs + QString::number(list.size()) + u" Terminen"_qs;
}

bool AppointmentDetailViewModel::canCreateNoShowInvoice() const {
    const AppointmentStatus s = state().currentAppointment().appointmentStatus();
    return s == AppointmentStatus::didNotShowUp || s == AppointmentStatus::canceledLate;
}

std::vector<Appointment> AppointmentDetailViewModel::futureCancelablePrescriptionAppointments() const {
    std::vector<Appointment> out;
    if (prescriptionBilled || !state().prescription()) return out;
    const Timestamp now = Clock::now();
    for (const Appointment& a : state().prescription()->appointments)
        if (!a.wasCanceled() && !a.deleted && a.start > now) out.push_back(a);
    return out;
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::previousTherapistDayAppointment() const {
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 1) return std::nullopt;
    return therapistDayAppointments[std::size_t(i - 1)];
}

std::optional<AppointmentWithDetails> AppointmentDetailViewModel::nextTherapistDayAppointment() const {
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 0 || i + 1 >= int(therapistDayAppointments.size())) return std::nullopt;
    return therapistDayAppointments[std::size_t(i + 1)];
}

std::optional<QString> AppointmentDetailViewModel::therapistDayLabel() const {
    const int i = indexOf(therapistDayAppointments, m_appointmentId);
    if (i < 0 || therapistDayAppointments.size() < 2) return std::nullopt;
    return u"Heute: "_qs + state().appointment().therapist.firstName.trimmed() + u" · "_qs + QString::number(i + 1) +
           u" von "_qs + QString::number(therapistDayAppointments.size());
}

int AppointmentDetailViewModel::missingPrescriptionReportCount() const {
    return int(std::count_if(prescriptionAppointments.begin(), prescriptionAppointments.end(),
                             [&](const AppointmentWithDetails& d) { return m_indicators.appointmentNeedsReport(d.appointment); }));
}

void AppointmentDetailViewModel::setActiveTab(int index) {
    m_activeTab = index;
    notify();
}

// ---- Writes

namespace {
// The appointment page's writes through one entity service, one after another across pages: each write
// mirrors the row the backend returns into the cache, so two overlapping writes whose answers cross
// would leave the older row there. The queue lives as long as the service (the writes may outlive
// every page).
WriteQueue& appointmentWrites(UniversalEntityService* entities) {
    static const QString name = u"appointmentDetailWrites"_qs;
    if (auto* queue = entities->findChild<WriteQueue*>(name, Qt::FindDirectChildrenOnly)) return *queue;
    auto* queue = new WriteQueue(entities);
    queue->setObjectName(name);
    return *queue;
}
}  // namespace

QCoro::Task<bool> AppointmentDetailViewModel::writeFields(UniversalEntityService* entities, qint64 id, Json fields) {
    if (!entities) co_return false;
    // The queue may run the write later: it holds copies and hands the outcome back through `ok`.
    const auto ok = std::make_shared<bool>(false);
    co_await appointmentWrites(entities).run([entities, id, fields = std::move(fields), ok]() mutable -> QCoro::Task<void> {
        try {
            *ok = co_await entities->updateFields<Appointment>(id, std::move(fields));
        } catch (...) {
            debugLog(u"❌ Appointment write failed for "_qs + QString::number(id));
        }
    });
    co_return bool(*ok);
}

QString AppointmentDetailViewModel::patientEmail() const {
    return state().appointment().patient.email.value_or(QString()).trimmed();
}

// ---- Status actions

bool AppointmentDetailViewModel::prescriptionIsFull() const {
    const auto& p = state().prescription();
    if (!p) return false;
    const std::optional<qint64> n = p->prescription.numberOfAppointments;
    if (!n || *n <= 0) return false;
    return qint64(p->allPlannedAppointments().size()) >= *n;
}

QCoro::Task<void> AppointmentDetailViewModel::changeState(AppointmentStatus status, std::optional<QString> statusReason) {
    const Reporter out{&toast(), context()};
    if (prescriptionBilled) {
        out.info(u"Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
        co_return;
    }
    const Appointment current = state().currentAppointment();
    const bool wasCanceled = isCanceled(current.appointmentStatus());
    const bool crosses = wasCanceled != isCanceled(status);
    if (crosses) {
        const std::optional<QString> block =
            m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                               : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
        if (block) {
            out.blocked(*block);
            co_return;
        }
    }
    if (wasCanceled && !isCanceled(status) && prescriptionIsFull()) {
        if (!contextShown()) co_return;
        if (m_deps.prescriptionFullDialog) {
            co_await m_deps.prescriptionFullDialog(context());
        } else {
            co_await showDialogAlert({.title = u"Rezept ist bereits voll"_qs,
                                      .message = u"Der abgesagte Termin kann nicht reaktiviert werden — das Rezept hat "
                                                 u"seine Terminanzahl bereits erreicht. Bitte sag zuerst einen anderen "
                                                 u"Termin des Rezepts ab."_qs,
                                      .maximumWidth = 380,
                                      .confirmLabel = u"Verstanden"_qs,
                                      .cancelLabel = u"Abbrechen"_qs});
        }
        co_return;
    }
    if (!current.id) co_return;
    std::optional<QString> reason = trimmedOrNone(statusReason);
    if (status == AppointmentStatus::planned || status == AppointmentStatus::completed) reason.reset();
    const OwnerGuard alive(this, m_alive);
    const bool ok = co_await writeFields(*current.id, Json{{"status", enumName(status).toStdString()},
                                                           {"status_reason", textOrNull(reason)}});
    if (!ok) {
        out.error(u"Fehler beim Ändern des Status."_qs +
                  (status == AppointmentStatus::planned ? u" Der Zeitraum ist möglicherweise bereits belegt."_qs : QString()));
        co_return;
    }
    const QString email = alive ? patientEmail() : QString();
    if (crosses && !email.isEmpty() && current.end > Clock::now()) {
        CalendarViewModel::flushPendingChangeMails();
        AppValues::instance().setHeldMailTriggeredByUser(true);
        out.toasts->logInfoWithAction(out.context.data(), u"Status erfolgreich geändert. "_qs + kMailReady,
                                      u"Zur E-Mail"_qs, [] { CalendarViewModel::openPendingMails(); });
    } else {
        out.info(u"Status erfolgreich geändert."_qs);
    }
}

QCoro::Task<bool> AppointmentDetailViewModel::requestFrame(AppointmentStatus next, QString success, QString failure) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    const OwnerGuard alive(this, m_alive);
    isProcessingRequest = true;
    notify();
    bool ok = false;
    std::exception_ptr error;
    try {
        Json fields{{"status", enumName(next).toStdString()}};
        if (next != AppointmentStatus::planned) fields["status_reason"] = nullptr;
        if (current.id) ok = co_await writeFields(*current.id, std::move(fields));
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        if (ok)
            out.info(success);
        else
            out.error(failure);
    }
    if (alive) {
        isProcessingRequest = false;
        notify();
    }
    if (error) std::rethrow_exception(error);
    co_return ok;
}

QCoro::Task<void> AppointmentDetailViewModel::confirmRequest() {
    if (isProcessingRequest || state().currentAppointment().appointmentStatus() != AppointmentStatus::requested)
        co_return;
    const QString success =
        patientEmail().isEmpty() ? u"Termin bestätigt."_qs : u"Termin bestätigt. "_qs + kMailReady;
    co_await requestFrame(AppointmentStatus::planned, success,
                          u"Fehler beim Bestätigen. Der Zeitraum ist möglicherweise bereits belegt."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::declineRequest() {
    if (isProcessingRequest || state().currentAppointment().appointmentStatus() != AppointmentStatus::requested)
        co_return;
    // Declining cancels the appointment: the same right as any cancellation.
    const std::optional<QString> block =
        m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                           : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        toast().logBlocked(context(), *block);
        co_return;
    }
    co_await requestFrame(AppointmentStatus::canceledByOffice, u"Terminanfrage abgelehnt."_qs,
                          u"Terminanfrage konnte nicht abgelehnt werden."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::cancelFuturePrescriptionAppointments() {
    const Reporter out{&toast(), context()};
    if (prescriptionBilled) {
        out.info(u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs);
        co_return;
    }
    const std::optional<QString> block =
        m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                           : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        out.blocked(*block);
        co_return;
    }
    const std::vector<Appointment> list = futureCancelablePrescriptionAppointments();
    if (list.empty()) {
        out.info(u"Keine zukünftigen Termine zum Absagen"_qs);
        co_return;
    }
    const QString email = patientEmail();
    // The loop goes on when the page moves away meanwhile: it reads nothing of this view model.
    UniversalEntityService* entities = m_deps.entities;
    int failed = 0;
    for (const Appointment& a : list) {
        bool ok = false;
        if (a.id)
            ok = co_await writeFields(entities, *a.id, Json{{"status", "canceledByOffice"}, {"status_reason", nullptr}});
        if (!ok) ++failed;
    }
    if (failed > 0) {
        out.error(u"Einige Termine konnten nicht abgesagt werden."_qs);
        co_return;
    }
    const int n = int(list.size());
    out.info(QString::number(n) + u' ' + (n == 1 ? u"Termin"_qs : u"Termine"_qs) + u" abgesagt"_qs +
             (email.isEmpty() ? QString() : u". "_qs + kMailReady));
}

QCoro::Task<bool> AppointmentDetailViewModel::deleteAppointment() {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (!current.id) co_return false;
    if (!canDeleteAppointment()) {
        out.blocked(u"Nur Admins können Termine löschen."_qs);
        co_return false;
    }
    const bool ok = co_await writeFields(*current.id, Json{{"deleted", true}});
    if (ok)
        out.info(u"Termin gelöscht."_qs);
    else
        out.error(u"Fehler beim Löschen des Termins."_qs);
    co_return ok;
}

QCoro::Task<void> AppointmentDetailViewModel::detachFromPrescription() {
    static const QString billed = u"Das Rezept ist bereits in Abrechnung — der Termin kann nicht gelöst werden."_qs;
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (!current.prescriptionId || !current.id) co_return;
    if (prescriptionBilled) {
        out.error(billed);
        co_return;
    }
    if (effectiveRole() != UserRole::admin) {
        out.blocked(u"Nur Admins können Termine vom Rezept lösen."_qs);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    // The backend's refusal is told apart: the lock of a prescription billed elsewhere, which this
    // device's cache does not know of yet.
    UniversalEntityService* entities = m_deps.entities;
    struct Outcome {
        bool ok = false, locked = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    if (entities) {
        co_await appointmentWrites(entities).run([entities, id = *current.id, outcome]() -> QCoro::Task<void> {
            try {
                outcome->ok = co_await entities->updateFieldsForIds<Appointment>({id}, Json{{"prescription_id", nullptr}}) == 1;
            } catch (const BackendException& e) {
                outcome->locked = e.hint == u"prescription_billed"_qs;
                debugLog(u"❌ Appointment write failed for "_qs + QString::number(id) + u": "_qs + e.message);
            } catch (...) {
                debugLog(u"❌ Appointment write failed for "_qs + QString::number(id));
            }
        });
    }
    const bool ok = outcome->ok, locked = outcome->locked;
    if (locked) {
        out.error(billed);
        co_return;
    }
    if (!ok) {
        out.error(u"Fehler beim Lösen des Termins."_qs);
        co_return;
    }
    if (alive) {
        Appointment detached = current;
        detached.prescriptionId.reset();
        announce(state().copyWith({.observedAppointment = detached}));
    }
    out.info(u"Termin vom Rezept gelöst — jetzt unter \"Termine ohne Rezept\"."_qs);
}

// ---- Edits

QCoro::Task<void> AppointmentDetailViewModel::updateNote(std::optional<QString> text) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (!current.id) co_return;
    const bool ok = co_await writeFields(*current.id, Json{{"note", textOrNull(trimmedOrNone(text))}});
    if (ok)
        out.info(u"Notiz erfolgreich gespeichert."_qs);
    else
        out.error(u"Fehler beim Speichern der Notiz."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::updateType(AppointmentType type) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    const QString stored = enumEntry(type).stored.toString();
    if (current.type == stored || !current.id) co_return;
    const bool ok = co_await writeFields(*current.id, Json{{"type", stored.toStdString()}});
    if (ok)
        out.info(u"Termintyp geändert: "_qs + label(type));
    else
        out.error(u"Fehler beim Speichern des Termintyps."_qs);
}

QCoro::Task<std::map<qint64, QString>> AppointmentDetailViewModel::occupiedRoomHints() {
    const Appointment current = state().currentAppointment();
    if (!m_deps.entities) co_return {};
    UniversalEntityService* entities = m_deps.entities;
    const std::vector<Appointment> appointments = co_await entities->getAll<Appointment>();
    const std::vector<Therapist> all = co_await entities->getAll<Therapist>();
    std::map<qint64, QString> names;
    for (const Therapist& t : all)
        if (t.id) names[*t.id] = (t.firstName + u' ' + t.lastName).trimmed();
    co_return occupiedRoomHintsFor(appointments, current.id, current.end, current.start, names);
}

QCoro::Task<void> AppointmentDetailViewModel::updateRoom(std::optional<qint64> roomId) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (current.roomId == roomId || !current.id) co_return;
    if (roomId) {
        const OwnerGuard alive(this, m_alive);
        const std::map<qint64, QString> hints = co_await occupiedRoomHints();
        if (const auto it = hints.find(*roomId); it != hints.end()) {
            out.blocked(u"Dieser Raum ist zu der Zeit schon vergeben ("_qs + it->second + u")."_qs);
            co_return;
        }
        if (!alive) co_return;
    }
    const bool ok = co_await writeFields(*current.id, Json{{"room_id", idOrNull(roomId)}});
    if (!ok)
        out.error(u"Fehler beim Speichern des Raums."_qs);
    else
        out.info(roomId ? u"Raum zugewiesen."_qs : u"Raum-Zuweisung aufgehoben."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::updateAppointmentTreatments(std::vector<Treatment> treatments) {
    const Reporter out{&toast(), context()};
    const std::optional<qint64> id = state().appointment().appointment.id;
    if (!id) co_return;
    std::vector<qint64> ids;
    for (const Treatment& t : treatments)
        if (t.id) ids.push_back(*t.id);
    const OwnerGuard alive(this, m_alive);
    bool ok = false;
    if (m_deps.links) {
        try {
            std::vector<qint64> shown;
            for (const Treatment& t : state().appointment().treatments)
                if (t.id) shown.push_back(*t.id);
            co_await m_deps.links->syncAssociations<AppointmentTreatment, Appointment, Treatment>(*id, std::move(ids),
                                                                                                   std::move(shown));
            ok = true;
        } catch (...) {
            debugLog(u"❌ Treatment links of appointment "_qs + QString::number(*id) + u" not saved"_qs);
        }
    }
    if (!ok) {
        out.error(u"Fehler beim Speichern der Behandlungen."_qs);
        co_return;
    }
    if (alive) announce(state().copyWith({.appointment = state().appointment().copyWith({.treatments = treatments})}));
    out.info(u"Behandlungen aktualisiert."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::updateHomeVisit(bool value) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (current.homeVisit == value || !current.id) co_return;
    const OwnerGuard alive(this, m_alive);
    const bool ok = co_await writeFields(*current.id, Json{{"home_visit", value}});
    if (!ok) {
        out.error(u"Fehler beim Speichern."_qs);
        co_return;
    }
    if (alive) {
        Appointment written = current;
        written.homeVisit = value;
        announce(state().copyWith({.observedAppointment = written}));
    }
    out.info(value ? u"Als Hausbesuch markiert."_qs : u"Hausbesuch-Markierung entfernt."_qs);
}

// ---- Side actions

QCoro::Task<bool> AppointmentDetailViewModel::saveAnamneseData(Json answers) {
    if (!m_patientId) co_return false;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    const qint64 patientId = *m_patientId;
    UniversalEntityService* entities = m_deps.entities;
    OfficeService* officeService = m_deps.office;
    db::PatientSignatureDao* dao = m_deps.signatures;
    bool ok = false;
    try {
        if (entities && officeService && dao) {
            const Timestamp now = Clock::now();
            PatientSignature row;
            row.officeId = co_await officeService->getOfficeId();
            row.patientId = patientId;
            row.documentType = u"anamnese"_qs;
            row.documentVersion = u"1.0"_qs;
            row.storagePath = QString();
            row.documentPdfPath = std::nullopt;
            row.proposedData = std::move(answers);
            row.reviewStatus = u"new"_qs;
            row.signedAt = now;
            row.createdAt = now;
            row.deleted = false;
            const std::vector<PatientSignature> stored = co_await entities->addAll(std::vector<PatientSignature>{row});
            if (!stored.empty()) {
                co_await dao->insertOrUpdate(stored.front());
                if (alive) co_await refreshSignatures();
                ok = true;
            }
        }
    } catch (...) {
        debugLog(u"❌ Anamnesis of patient "_qs + QString::number(patientId) + u" not saved"_qs);
    }
    if (!ok) {
        out.error(u"Fehler beim Speichern der Anamnese."_qs);
        co_return false;
    }
    out.info(u"Anamnese gespeichert."_qs);
    co_return true;
}

QCoro::Task<void> AppointmentDetailViewModel::showFormQrCode(QObject* context) {
    if (!m_patientId) co_return;
    const Reporter out{&toast(), context};
    const OwnerGuard alive(this, m_alive);
    const Appointment& base = state().appointment().appointment;
    const Json body{{"patient_id", *m_patientId},
                    {"purpose", "questionnaire"},
                    {"appointment_type", enumEntry(appointmentTypeFromValue(base.type)).stored.toString().toStdString()},
                    {"prescription_id", idOrNull(base.prescriptionId)}};
    const std::optional<QString> url = co_await requestFormLink(m_deps.backend, body);
    if (!url) {
        out.error(u"Fehler beim Erstellen des Links."_qs);
        co_return;
    }
    if (!alive || !isContextMounted(out.context.data())) co_return;
    std::function<void(const QString&)> clip = m_deps.copyToClipboard;
    if (!clip)
        clip = [](const QString& text) {
            if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
        };
    const QString link = *url;
    auto copy = [out, clip, link] {
        clip(link);
        out.info(u"Link kopiert."_qs);
    };
    if (m_deps.qrDialog) {
        m_deps.qrDialog(out.context.data(), link, std::move(copy));
        co_return;
    }
    openFormQrLinkDialog(DialogHost::shared(), link, std::move(copy));
}

void openFormQrLinkDialog(DialogHost& host, const QString& url, std::function<void()> copy) {
    host.open(u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/DialogFormQrLink.qml"_qs, {{u"url"_qs, url}}, {},
              {{u"copyLink"_qs, [copy = std::move(copy)](const QVariantList&) {
                    if (copy) copy();
                    return QVariant();
                }}});
}

QCoro::Task<void> AppointmentDetailViewModel::printPrescriptionAppointments() {
    if (!state().patientWithDetails() || !state().prescription() || isPrintingPrescriptionAppointments) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    isPrintingPrescriptionAppointments = true;
    notify();
    std::vector<AppointmentWithDetails> canceled, planned;
    for (const AppointmentWithDetails& d : prescriptionAppointments)
        (d.appointment.wasCanceled() ? canceled : planned).push_back(d);
    const PrescriptionWithDetails prescription = *state().prescription();
    try {
        if (!m_deps.appointmentsPdf) throw std::runtime_error("no print service");
        const bool ok = co_await m_deps.appointmentsPdf->printAppointments(
            std::move(canceled), prescription.prescription.numberOfAppointments.value_or(0), *state().patientWithDetails(),
            std::move(planned), prescription);
        if (ok)
            out.info(u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
        else
            out.error(u"Terminübersicht konnte nicht erstellt werden."_qs);
    } catch (...) {
        out.error(u"Drucken der Termine fehlgeschlagen."_qs);
    }
    if (alive) {
        isPrintingPrescriptionAppointments = false;
        notify();
    }
}

QCoro::Task<void> AppointmentDetailViewModel::uploadPatientImageFromGallery() {
    if (!m_patientId || isUploadingImage) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    std::optional<PickedImageFile> picked;
    if (m_deps.pickImageFile) {
        picked = co_await m_deps.pickImageFile();
    } else if (const std::optional<PickedImage> image = co_await pickImageFile()) {
        picked = PickedImageFile{.bytes = image->bytes};
    }
    if (!picked || !alive) co_return;
    if (!picked->bytes || picked->bytes->isEmpty()) {
        out.error(u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    co_await uploadPatientImageFromBytes(*picked->bytes);
}

QCoro::Task<void> AppointmentDetailViewModel::uploadPatientImageFromBytes(QByteArray bytes) {
    if (!m_patientId || isUploadingImage || !m_deps.images) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    PatientImageService* images = m_deps.images;
    isUploadingImage = true;
    notify();
    try {
        const std::optional<PatientImage> created = co_await images->createImage(std::move(bytes), *m_patientId);
        if (!created) {
            out.error(u"Bild konnte nicht hochgeladen werden."_qs);
        } else {
            if (alive) co_await loadPatientImages();
            out.info(u"Bild hochgeladen."_qs);
        }
    } catch (...) {
        out.error(u"Bild konnte nicht hochgeladen werden."_qs);
    }
    if (alive) {
        isUploadingImage = false;
        notify();
    }
}

}  // namespace halvex
