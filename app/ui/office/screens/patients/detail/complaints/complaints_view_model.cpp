/*
 * Turns the streams for one patient's complaints into the plain values that a QML page binds to.
 * Each stream replaces its own part of the view model, and a resulting change makes the page
 * rebuild its whole value map and announce it. Commands run the other way: the page looks the
 * complaint up by id in the current state and hands a copy to the view model, which awaits the
 * service and reports the outcome as a toast. The lists are not edited after a command; they
 * follow when the complaint stream delivers again.
 */
#include "ui/office/screens/patients/detail/complaints/complaints_view_model.h"

#include "data/di/service_registry.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/shared/body_widget.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"
#include "utils/possessive_name.h"

#include <QColor>

#include <algorithm>

namespace halvex {

namespace {

// A therapist without an id yields an invalid QVariant, which QML sees as undefined and can tell
// apart from an id of 0. The colour is passed as "#AARRGGBB" text, and a gender other than
// "female" gets the masculine tooltip.
QVariantMap therapistPillOf(const Therapist& t) {
    return {{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"name"_qs, t.formattedName()},
            {u"color"_qs, therapistDarkColor(t.color).name(QColor::HexArgb)},
            {u"tooltip"_qs, t.gender == u"female" ? u"Behandelnde Therapeutin"_qs : u"Behandelnder Therapeut"_qs}};
}

}  // namespace

QString complaintsTitle(const std::optional<PatientWithDetails>& patient) {
    if (!patient) return u"Beschwerden"_qs;
    // Trimming drops the joining space when one of the names is empty: "Anna" and "" give "Anna",
    // not "Anna ", before the possessive is formed.
    const QString name = (patient->patient.firstName + u' ' + patient->patient.lastName).trimmed();
    return possessiveName(name) + u" Beschwerden"_qs;
}

// Lines appear in a fixed order and an empty field adds none, so the card has zero to three of
// them. The pain level is tested for presence, not for its value: a stored 0 still shows as
// "Schmerzstärke: 0/10".
QVariantMap complaintCardValues(const Complaint& c) {
    QStringList lines;
    if (!c.complaintDuration.isEmpty()) lines << u"Seit: "_qs + c.complaintDuration;
    if (c.painLevel) lines << u"Schmerzstärke: "_qs + QString::number(*c.painLevel) + u"/10"_qs;
    if (!c.painCharacter.isEmpty()) lines << c.painCharacter.join(u", "_qs);
    const BodyPoints points = c.toNormalizedPoints();
    // Entries without a value carry no position, so a list made up of nothing else counts as
    // having no drawing.
    const bool hasDrawing = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.has_value(); });
    return {{u"id"_qs, c.id ? QVariant(*c.id) : QVariant()},
            {u"title"_qs, c.description.isEmpty() ? u"Ohne Beschreibung"_qs : c.description},
            {u"lines"_qs, lines},
            {u"points"_qs, bodyPointsToVariant(points)},
            {u"hasDrawing"_qs, hasDrawing},
            {u"completed"_qs, c.isCompleted}};
}

// A service that is not ready leaves its dependency at the default. With a null complaint service
// the constructor skips that subscription and both commands return early, while the page can still
// show its title.
ComplaintsViewModel::Dependencies ComplaintsViewModel::registryDependencies(qint64 patientId) {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<ComplaintService>()) deps.complaints = &registry.get<ComplaintService>();
    if (registry.isReady<PatientService>()) deps.patient = registry.get<PatientService>().observePatientWithDetailsById(patientId);
    if (registry.isReady<UniversalEntityService>())
        deps.singleTherapist = TherapistService::isSingleTherapistPractice(registry.get<UniversalEntityService>().observe<Therapist>());
    return deps;
}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
ComplaintsViewModel::ComplaintsViewModel(qint64 patientId, Dependencies deps, QObject* parent)
    : StateViewModel<ComplaintsState>(ComplaintsState{.patientId = patientId}, deps.toast, parent), m_deps(std::move(deps)) {
    if (m_deps.complaints) {
        listenTo(m_deps.complaints->observeForPatient(patientId), [this](const std::vector<Complaint>& list) {
            // Each handler starts from a copy of the current state, so a new complaint list keeps
            // the patient that has already arrived, and the other way round.
            ComplaintsState next = state();
            next.complaints = list;
            setState(std::move(next));
        });
    }
    listenTo(m_deps.patient, [this](const std::optional<PatientWithDetails>& patient) {
        ComplaintsState next = state();
        next.patient = patient;
        setState(std::move(next));
    });
    // This flag lives outside the state and therefore needs its own signal. It starts as false, so
    // a first delivery of false emits nothing.
    listenTo(m_deps.singleTherapist, [this](bool single) {
        if (single == m_single) return;
        m_single = single;
        Q_EMIT singleTherapistChanged();
    });
}

// The complaint is taken by value because the coroutine outlives the caller's local copy. Toast
// handle and context are fetched before the await, so the code after it uses locals alone and no
// longer needs the view model.
QCoro::Task<void> ComplaintsViewModel::toggleCompleted(Complaint complaint) {
    if (!complaint.id || !m_deps.complaints) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // The target value is fixed before the await, so the call to the service and the wording of
    // the toast agree even if the list changes meanwhile.
    const bool completed = !complaint.isCompleted;
    const bool ok = co_await m_deps.complaints->markCompleted(*complaint.id, completed);
    if (!ok) toasts->logError(where, u"Beschwerde konnte nicht aktualisiert werden."_qs);
    else toasts->logInfo(where, completed ? u"Beschwerde abgeschlossen."_qs : u"Beschwerde wieder aktiviert."_qs);
}

// Follows the pattern of toggleCompleted: complaints without an id are ignored, and nothing of the
// view model is used after the await.
QCoro::Task<void> ComplaintsViewModel::deleteComplaint(Complaint complaint) {
    if (!complaint.id || !m_deps.complaints) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await m_deps.complaints->softDelete(*complaint.id);
    if (!ok) toasts->logError(where, u"Beschwerde konnte nicht gelöscht werden."_qs);
    else toasts->logInfo(where, u"Beschwerde gelöscht."_qs);
}

// ---- ComplaintsPage

ComplaintsPage::ComplaintsPage(QObject* parent) : QObject(parent) {}
ComplaintsPage::~ComplaintsPage() { dispose(); }

void ComplaintsPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<ComplaintsRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<ComplaintsViewModel>(a->patientId, ComplaintsViewModel::registryDependencies(a->patientId)));
}

// The old view model is disposed before it is replaced and destroyed. The closing refresh is
// needed because state set while the new one was being constructed came before the connections
// existed.
void ComplaintsPage::open(std::unique_ptr<ComplaintsViewModel> vm) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &ComplaintsPage::refresh);
    connect(m_vm.get(), &ComplaintsViewModel::singleTherapistChanged, this, &ComplaintsPage::refresh);
    if (m_context) m_vm->attachContext(m_context);
    refresh();
}

// The context may arrive before or after open(): it is kept here for a later view model and passed
// on at once to an existing one.
void ComplaintsPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void ComplaintsPage::dispose() {
    if (m_vm) m_vm->dispose();
}

// Builds a fresh map each time, so no key of an earlier patient lingers. While the patient is
// unknown, "patient", "therapists" and "hasTherapist" are absent, and "hasPatient" tells QML
// whether it may read them.
void ComplaintsPage::refresh() {
    if (!m_vm) return;
    const ComplaintsState& s = m_vm->state();
    QVariantMap page;
    const QString id = QString::number(s.patientId);
    page[u"title"_qs] = complaintsTitle(s.patient);
    page[u"breadcrumbId"_qs] = u"complaints_"_qs + id;
    page[u"heroTag"_qs] = u"complaints-"_qs + id;
    page[u"hasPatient"_qs] = s.patient.has_value();
    if (s.patient) {
        const Patient& p = s.patient->patient;
        page[u"patient"_qs] = QVariantMap{{u"firstName"_qs, p.firstName},
                                          {u"lastName"_qs, p.lastName},
                                          {u"imageUrl"_qs, p.imageUrl.value_or(QString())}};
        QVariantList therapists;
        if (s.patient->therapist) therapists << therapistPillOf(*s.patient->therapist);
        page[u"therapists"_qs] = therapists;
        // A therapist without an id still gets a pill, but counts as not openable; openTherapist()
        // tests the same condition.
        page[u"hasTherapist"_qs] = s.patient->therapist && s.patient->therapist->id;
    }
    page[u"hideTherapists"_qs] = m_vm->isSingleTherapistPractice();
    QVariantList active, completed;
    for (const Complaint& c : s.complaints) (c.isCompleted ? completed : active) << complaintCardValues(c);
    page[u"active"_qs] = active;
    page[u"completed"_qs] = completed;
    m_page = page;
    Q_EMIT changed();
}

// Returns a copy, so the result stays valid when a stream replaces the list. A complaint without
// an id never matches, since an empty optional is unequal to any number.
std::optional<Complaint> ComplaintsPage::find(qint64 id) const {
    if (!m_vm) return std::nullopt;
    for (const Complaint& c : m_vm->state().complaints)
        if (c.id == id) return c;
    return std::nullopt;
}

void ComplaintsPage::toggleCompleted(qint64 id) {
    // A QCoro task starts at once and runs on after its handle is dropped, hence the cast to void.
    // An id no longer in the list does nothing.
    if (const auto c = find(id)) (void)m_vm->toggleCompleted(*c);
}

void ComplaintsPage::deleteComplaint(qint64 id) {
    if (const auto c = find(id)) (void)m_vm->deleteComplaint(*c);
}

void ComplaintsPage::create() {
    if (!m_vm || !m_context) return;
    navigate(m_context, routeTo(CreateComplaintRouteArgs{.patientId = m_vm->state().patientId}));
}

void ComplaintsPage::openPatient() {
    if (!m_vm || !m_context || !m_vm->state().patient) return;
    navigate(m_context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *m_vm->state().patient}));
}

void ComplaintsPage::openTherapist() {
    if (!m_vm || !m_context || !m_vm->state().patient) return;
    const auto& t = m_vm->state().patient->therapist;
    if (t && t->id) showTherapistDetailById(m_context, *t->id);
}

}  // namespace halvex
