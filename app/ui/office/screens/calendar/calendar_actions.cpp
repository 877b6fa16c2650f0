// The calendar's actions: lookups, the guards every action passes, the hand-offs to other screens and
// the QML forms of the actions. The actions themselves are in calendar_actions_*.cpp by kind.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/prescription.h"
#include "data/services/day_plan_pdf/day_plan_pdf.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/dialog_host.h"

#include <algorithm>

namespace halvex {

namespace {

// Turns the ids and dates that come from QML into the stored objects the typed actions work on,
// and decides whether an action may run at all. The id overloads look the object up in the event
// store or the therapist lists and do nothing when it is not there. A guard returns true when the
// action must stop and has then already shown its toast, so the caller only has to return.
// Services come as pointers that may be null; dialogs and navigation have a fallback. Code that
// waits for a dialog must check afterwards that the view model still lives before it touches a
// member.
const QString kTimeChangeAction = u"Termine erstellen, verschieben oder absagen"_qs;

// The statuses blockIfConcluded() refuses to move; an appointment in any other status passes that
// guard.
bool isConcluded(AppointmentStatus s) {
    return s == AppointmentStatus::completed || s == AppointmentStatus::didNotShowUp ||
           s == AppointmentStatus::canceledLate;
}

}  // namespace

// ---- Lookups

std::optional<AppointmentWithDetails> CalendarViewModel::storedAppointment(qint64 appointmentId) const {
    // Only events in the store are found, and entries without a payload are skipped. The caller
    // gets a copy, so it can hold on to it across a wait while the store changes.
    for (const auto& e : m_store.events())
        if (e.payload && e.payload->appointment.id == appointmentId) return *e.payload;
    return std::nullopt;
}

// Searches the detailed list first and the state's plain list second. Therapist ids are optional,
// and an empty one never equals a number, so a therapist without an id is not matched.
std::optional<Therapist> CalendarViewModel::therapistById(qint64 therapistId) const {
    for (const TherapistWithDetails& d : m_therapistsWithDetails)
        if (d.therapist.id == therapistId) return d.therapist;
    for (const Therapist& t : state().therapists)
        if (t.id == therapistId) return t;
    return std::nullopt;
}

// Puts the prescription together from two reads, the prescriptions and then the appointments,
// because neither carries the other. The appointment is taken by value so that it stays valid
// across both waits.
QCoro::Task<std::optional<PrescriptionWithDetails>> CalendarViewModel::cachedPrescription(Appointment appointment) const {
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    // The id must be set from here on: two empty optionals compare equal, so the loop below would
    // otherwise accept appointments that have no prescription.
    if (!appointment.prescriptionId || !entities || !dao) co_return std::nullopt;
    const std::vector<Prescription> prescriptions = co_await entities->getAll<Prescription>();
    const auto it = std::find_if(prescriptions.begin(), prescriptions.end(),
                                 [&](const Prescription& p) { return p.id == appointment.prescriptionId; });
    if (it == prescriptions.end()) co_return std::nullopt;
    PrescriptionWithDetails out{.prescription = *it};
    // Canceled appointments stay in the list; only deleted ones and those of other prescriptions
    // are left out.
    for (Appointment& a : co_await dao->getAll())
        if (a.prescriptionId == appointment.prescriptionId && !a.deleted) out.appointments.push_back(std::move(a));
    co_return out;
}

// Dialogs set in the dependencies win over the shared host, so each dialog of the actions has to
// be opened through this method.
DialogHost& CalendarViewModel::dialogs() const {
    return m_deps.actions.dialogs ? *m_deps.actions.dialogs : DialogHost::shared();
}

// An injected navigate function replaces the navigation completely; the context is used only
// without one.
void CalendarViewModel::navigateTo(const RouteValue& route) {
    if (m_deps.actions.navigate) return m_deps.actions.navigate(route);
    navigate(context(), route);
}

// Both parts are replaced before the content is refreshed, and listeners are told last, so none is
// notified while a new appointment stands beside an old prescription. Two empty values clear the
// quick view.
void CalendarViewModel::setQuickView(std::optional<AppointmentWithDetails> appointment,
                                     std::optional<PrescriptionWithDetails> prescription) {
    m_quickViewAppointment = std::move(appointment);
    m_quickViewPrescription = std::move(prescription);
    refreshQuickViewContent();
    notifyStateChanged();
}

// ---- Guards

bool CalendarViewModel::isAppointmentBilled(const AppointmentWithDetails& appointment) const {
    // An appointment without a prescription never counts as billed. For the others the answer is
    // only as current as m_billedPrescriptionIds.
    const auto& id = appointment.appointment.prescriptionId;
    return id && m_billedPrescriptionIds.contains(*id);
}

bool CalendarViewModel::blockIfBilled(const AppointmentWithDetails& appointment) {
    if (!isAppointmentBilled(appointment)) return false;
    toast().logBlocked(context(), u"Das Rezept wurde bereits abgerechnet – der Termin kann nicht mehr geändert werden."_qs);
    return true;
}

// The optional carries the reason for the block, so an empty one means the right is there. Without
// a permission source the toast reads "Termine erstellen, verschieben oder absagen — dafür fehlt
// dieser Rolle das Recht."
bool CalendarViewModel::blockIfNoTimeChangeRight() {
    // Without a permission source nobody holds the right.
    const std::optional<QString> block =
        m_deps.actions.permissions ? m_deps.actions.permissions->appointmentTimeChangeBlock(kTimeChangeAction)
                                   : std::optional<QString>(kTimeChangeAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (!block) return false;
    toast().logBlocked(context(), *block);
    return true;
}

bool CalendarViewModel::blockIfConcluded(const AppointmentWithDetails& appointment) {
    const AppointmentStatus status = appointment.appointment.appointmentStatus();
    if (!isConcluded(status)) return false;
    toast().logBlocked(context(), u"Termine mit Status \""_qs + label(status) + u"\" können nicht verschoben werden."_qs);
    return true;
}

// ---- Hand-offs

QString CalendarViewModel::otherTherapistQuestion(const Therapist& therapist) {
    return u"Du bist als anderer Therapeut eingeloggt. Möchtest du trotzdem einen Termin für "_qs +
           therapist.formattedName() + u" anlegen?"_qs;
}

// The slot's time, therapist and length travel in the route as preselection. Everything is taken
// by value because the question below may suspend the coroutine long after the caller has
// returned.
QCoro::Task<void> CalendarViewModel::openPatientSelectionForSlot(Timestamp start, Therapist therapist, int lengthMinutes) {
    if (blockIfNoTimeChangeRight() || !context()) co_return;
    if (m_deps.actions.tracking) m_deps.actions.tracking->setPendingAppointmentSource(u"calendar_slot"_qs);
    const RouteValue route = routeTo(PatientSelectionRouteArgs{.preSelectedDateTime = start.toLocal().toQDateTime(),
                                                               .preSelectedTherapistId = therapist.id,
                                                               .preSelectedDurationMinutes = lengthMinutes});
    // Only a therapist login in a colleague's column is asked first. With active therapist 3, a
    // slot of therapist 3 opens directly and a slot of therapist 4 brings up the question.
    if (!m_isTherapistAccess || therapist.id == m_activeTherapistId) {
        navigateTo(route);
        co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/OtherTherapistDialog.qml"_qs,
        {{u"message"_qs, otherTherapistQuestion(therapist)}});
    // The guard has to be tested first, since isDisposed() reads the object itself. A dialog
    // closed without an answer has no result and counts as no.
    if (!self || isDisposed() || !result || !result->toBool()) co_return;
    navigateTo(route);
}

QCoro::Task<void> CalendarViewModel::openAppointment(AppointmentWithDetails appointment) {
    if (!context()) co_return;
    // A blocker has no patient to show on the detail page, so it gets its own dialog, which also
    // offers to delete it.
    if (appointment.appointment.blocker) {
        co_await openBlockerDialog(std::move(appointment));
        co_return;
    }
    navigateTo(routeTo(AppointmentDetailRouteArgs{.appointment = std::move(appointment)}));
}

// ---- QML forms

void CalendarViewModel::cycleAppointmentStatus(qint64 appointmentId) {
    // Passing the appointment instead of the id selects the typed overload, so this does not call
    // itself.
    if (auto a = storedAppointment(appointmentId)) cycleAppointmentStatus(std::move(*a));
}
void CalendarViewModel::changeAppointmentStatus(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) changeAppointmentStatus(std::move(*a), std::nullopt, std::nullopt);
}
void CalendarViewModel::cancelAppointment(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) cancelAppointment(std::move(*a));
}
// date() takes the calendar day in the QDateTime's own time zone; nothing is converted on the way
// to the typed overload.
void CalendarViewModel::markAllAppointmentsCompletedForDay(const QDateTime& day) {
    markAllAppointmentsCompletedForDay(day.date());
}
void CalendarViewModel::rescheduleAppointment(qint64 appointmentId, const QDateTime& newStart, qint64 therapistId) {
    auto a = storedAppointment(appointmentId);
    auto t = therapistById(therapistId);
    // Both lookups must succeed; a drop on a therapist who is no longer loaded changes nothing.
    if (a && t) rescheduleAppointment(std::move(*a), Timestamp::fromQDateTime(newStart), *t);
}
void CalendarViewModel::resizeAppointment(qint64 appointmentId, const QDateTime& newStart, const QDateTime& newEnd) {
    if (auto a = storedAppointment(appointmentId))
        resizeAppointment(std::move(*a), Timestamp::fromQDateTime(newStart), Timestamp::fromQDateTime(newEnd));
}
void CalendarViewModel::createBlockerForSlot(const QDateTime& start, qint64 therapistId, int durationMinutes) {
    if (auto t = therapistById(therapistId)) createBlockerForSlot(Timestamp::fromQDateTime(start), *t, durationMinutes);
}
void CalendarViewModel::openAbsenceDialogForSlot(const QDateTime& start, const QDateTime& end, qint64 therapistId) {
    if (auto t = therapistById(therapistId))
        openAbsenceDialogForSlot(Timestamp::fromQDateTime(start), Timestamp::fromQDateTime(end), *t);
}
void CalendarViewModel::openDayNoteDialog(const QDateTime& day) { openDayNoteDialog(day.date()); }
void CalendarViewModel::printDayPlan(const QDateTime& day) { printDayPlan(day.date()); }
void CalendarViewModel::openPatientSelectionForSlot(const QDateTime& start, qint64 therapistId, int lengthMinutes) {
    // The returned task is not awaited. A QCoro task starts at once and keeps running after its
    // handle is dropped, so QML does not block on the dialog.
    if (auto t = therapistById(therapistId)) openPatientSelectionForSlot(Timestamp::fromQDateTime(start), *t, lengthMinutes);
}
void CalendarViewModel::openAppointment(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) openAppointment(std::move(*a));
}

// ---- Registry

CalendarViewModel::ActionDependencies CalendarViewModel::registryActionDependencies() {
    // Collects plain pointers to the registry's objects without owning them, so these must outlive
    // the view model. What is not registered is left out, and the actions test for that. The
    // navigate and dialogs entries are not filled here, which leaves them to the fallbacks in
    // navigateTo() and dialogs().
    ServiceRegistry& r = ServiceRegistry::instance();
    ActionDependencies out;
    if (r.isRegistered<UniversalEntityService>()) out.entities = &r.get<UniversalEntityService>();
    if (r.isRegistered<UniversalOneToManyService>()) out.children = &r.get<UniversalOneToManyService>();
    // The database is asked for readiness, not just registration, because its DAOs are fetched
    // right here. Both DAOs are set together or not at all.
    if (r.isReady<db::AppDatabase>()) {
        out.appointmentDao = &r.get<db::AppDatabase>().appointmentDao();
        out.dayNoteDao = &r.get<db::AppDatabase>().calendarDayNoteDao();
    }
    if (r.isRegistered<OfficeService>()) out.office = &r.get<OfficeService>();
    if (r.isRegistered<PermissionService>()) out.permissions = &r.get<PermissionService>();
    if (r.isRegistered<TrackingService>()) out.tracking = &r.get<TrackingService>();
    if (r.isRegistered<DayPlanPdfService>()) out.dayPlan = &r.get<DayPlanPdfService>();
    if (r.isRegistered<PrescriptionAppointmentsPdfService>()) out.prescriptionList = &r.get<PrescriptionAppointmentsPdfService>();
    if (r.isRegistered<TherapistReassignmentService>()) out.reassignment = &r.get<TherapistReassignmentService>();
    if (r.isRegistered<AppointmentConflictsFlow>()) out.conflicts = &r.get<AppointmentConflictsFlow>();
    if (r.isRegistered<PrescriptionService>()) out.prescriptions = &r.get<PrescriptionService>();
    return out;
}

}  // namespace halvex
