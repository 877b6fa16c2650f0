/*
 * Keeps the waitlist screen's state and runs its actions. Streams of entries, patients, therapists
 * and matched ids each replace their part of one WaitlistState, from which rows() builds what the
 * list shows. A booking goes from openTerminplaner to runBooking, which offers a found slot
 * through confirmAndCreate or opens the planner through openFinder; m_booking lets one run at a
 * time. Services and dialogs are reached through Dependencies, whose functions may be empty and
 * are tested before use. The page can close during a co_await, so the flows check the view model
 * and context again or work on copies.
 */
#include "ui/office/screens/waitlist/waitlist_view_model.h"

#include "core/clock.h"
#include "core/ended_stream.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/di/service_registry.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/office/screens/waitlist/waitlist_rules.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QStringList>

namespace halvex {

namespace {

constexpr int kEventAvailableIcon = 0xE614;

QCoro::Task<bool> askBooking(QPointer<QObject>, QString message) {
    const auto answer = co_await showDialogAlert({.title = u"Termin erstellen?"_qs,
                                                  .message = std::move(message),
                                                  .confirmLabel = u"Termin erstellen"_qs,
                                                  .confirmIcon = kEventAvailableIcon});
    // A dialog that ends without an answer counts as a no, so nothing is booked by closing it.
    co_return answer.value_or(false);
}

QCoro::Task<bool> askDeleteEntry(QPointer<QObject>) {
    const auto answer = co_await showDialogAlert({.title = u"Warteeintrag löschen"_qs,
                                                  .message = u"Eintrag wirklich von der Warteliste löschen?"_qs,
                                                  .confirmLabel = u"Löschen"_qs,
                                                  .destructive = true});
    co_return answer.value_or(false);
}

}  // namespace

// An item without an id appears as 0. The matched ids come from a QSet, so their order can differ
// between two equal states.
QString WaitlistState::toString() const {
    QStringList e, p, t, m;
    for (const WaitlistEntry& x : entries) e << QString::number(x.id.value_or(0));
    for (const Patient& x : patients) p << QString::number(x.id.value_or(0));
    for (const Therapist& x : therapists) t << QString::number(x.id.value_or(0));
    for (qint64 id : matchedEntryIds) m << QString::number(id);
    return u"WaitlistState(entries: ["_qs + e.join(u", "_qs) + u"], patients: ["_qs + p.join(u", "_qs) +
           u"], therapists: ["_qs + t.join(u", "_qs) + u"], matchedEntryIds: {"_qs + m.join(u", "_qs) + u"})"_qs;
}

// Builds the dependencies from whatever services are there. For a missing one the streams are
// ended ones, which can be listened to all the same, and the functions stay empty.
WaitlistViewModel::Dependencies WaitlistViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.entries = entities.observe<WaitlistEntry>();
        d.patients = entities.observe<Patient>();
        d.therapists = entities.observe<Therapist>();
        d.invoices = entities.observe<Invoice>();
        // Captures a pointer to the service and not the local reference. Without the service
        // softDelete stays empty, and deleteEntry then reports a failed delete.
        d.softDelete = [entities = &entities](qint64 id) -> QCoro::Task<bool> { co_return co_await entities->delete_<WaitlistEntry>(id); };
    } else {
        d.entries = endedStream<std::vector<WaitlistEntry>>();
        d.patients = endedStream<std::vector<Patient>>();
        d.therapists = endedStream<std::vector<Therapist>>();
        d.invoices = endedStream<std::vector<Invoice>>();
    }
    if (registry.isRegistered<WaitlistMatchingService>()) {
        auto& matching = registry.get<WaitlistMatchingService>();
        d.matches = matching.observeMatchedEntryIds();
        d.findFirstMatch = [&matching](WaitlistEntry e) { return matching.findFirstMatch(std::move(e)); };
    } else {
        // With no matched ids isMatched() stays false, so a booking goes straight to the planner.
        d.matches = endedStream<QSet<qint64>>();
    }
    d.patientsWithDetails = registry.isReady<PatientService>() ? registry.get<PatientService>().observePatientsWithDetails()
                                                               : endedStream<std::vector<PatientWithDetails>>();
    d.prescriptions = registry.isReady<PrescriptionService>()
                          ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                          : endedStream<std::vector<PrescriptionWithDetails>>();
    // Without the DAO a delete still succeeds at the backend; only the local row is not removed.
    if (registry.isReady<db::WaitlistEntryDao>()) {
        auto& dao = registry.get<db::WaitlistEntryDao>();
        d.removeLocal = [dao = &dao](qint64 id) -> QCoro::Task<void> { co_await dao->deleteById(id); };
    }
    d.confirmBooking = askBooking;
    d.confirmDelete = askDeleteEntry;
    d.openPlanner = [](PatientWithDetails patient, QPointer<QObject> context, PlannerEntryOptions options) {
        return openTerminplannerForPatient(std::move(patient), std::move(context), std::move(options));
    };
    // The arguments are taken by value because the coroutine may outlive its caller's variables.
    // The booking's services are looked up at the time of booking, not when the view model is
    // built.
    d.createAppointment = [](QPointer<QObject> context, std::optional<int> minutes, PrescriptionWithDetails prescription,
                             PatientWithDetails patient, std::optional<qint64> therapistId,
                             QDateTime start) -> QCoro::Task<bool> {
        co_return co_await createAppointmentForSlot(std::move(context), minutes, std::move(prescription),
                                                    std::move(patient), therapistId, std::move(start),
                                                    SlotBookingDependencies::fromRegistry());
    };
    // Does nothing if either service is missing when the booking ends. The context for what
    // follows is the router's navigator and not the page, which the booking may have closed; it is
    // null if there is no router.
    d.deleteAfterBooking = [](std::optional<qint64> id) -> QCoro::Task<void> {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isReady<UniversalEntityService>() || !registry.isReady<db::WaitlistEntryDao>()) co_return;
        co_await deleteWaitlistEntryAfterBooking(id, registry.get<UniversalEntityService>(),
                                                 registry.get<db::WaitlistEntryDao>(), ToastRef(ToastService::shared()), [] {
                                                     AppRouter* router = AppRouter::shared();
                                                     return router ? static_cast<QObject*>(router->navigator()) : nullptr;
                                                 });
    };
    return d;
}

WaitlistViewModel::WaitlistViewModel(QObject* parent) : WaitlistViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read while deps is still whole;
// the move comes after it.
WaitlistViewModel::WaitlistViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<WaitlistState>(WaitlistState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // Each listener copies the state, replaces its own part and sets the result. The streams can
    // therefore emit in any order without wiping out each other's data.
    listenTo(
        m_deps.entries,
        [this](const std::vector<WaitlistEntry>& list) {
            WaitlistState next = state();
            // Sorting and dropping deleted entries happen here, so the state holds only listed
            // entries and entryById() does not find a deleted one.
            next.entries = orderedWaitlist(list, today());
            setState(std::move(next));
        },
        errorToast(u"Laden der Warteliste fehlgeschlagen."_qs));
    // Patients marked deleted are left out. An entry that still refers to one finds no patient,
    // and its row falls back to the text "Patient" with no image.
    listenTo(m_deps.patients, [this](const std::vector<Patient>& list) {
        WaitlistState next = state();
        next.patients.clear();
        for (const Patient& p : list)
            if (!p.deleted) next.patients.push_back(p);
        setState(std::move(next));
    });
    // Unlike the patients, the therapists are taken over unfiltered.
    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& list) {
        WaitlistState next = state();
        next.therapists = list;
        setState(std::move(next));
    });
    listenTo(m_deps.matches, [this](const QSet<qint64>& ids) {
        WaitlistState next = state();
        next.matchedEntryIds = ids;
        setState(std::move(next));
    });
}

// The local calendar date, since an entry's validity is counted in whole days. A date function in
// the dependencies takes precedence over the clock.
QDate WaitlistViewModel::today() const { return m_deps.today ? m_deps.today() : Clock::now().toLocal().date(); }

// An entry that has no id yet is never matched.
bool WaitlistViewModel::isMatched(std::optional<qint64> entryId) const {
    return entryId && state().matchedEntryIds.contains(*entryId);
}

std::optional<Therapist> WaitlistViewModel::therapistById(std::optional<qint64> id) const {
    // Needed because the loop compares optionals: two empty ones are equal, so an empty id would
    // otherwise find a therapist without an id.
    if (!id) return std::nullopt;
    for (const Therapist& t : state().therapists)
        if (t.id == id) return t;
    return std::nullopt;
}

std::optional<Patient> WaitlistViewModel::patientById(qint64 id) const {
    for (const Patient& p : state().patients)
        if (p.id == id) return p;
    return std::nullopt;
}

std::optional<WaitlistEntry> WaitlistViewModel::entryById(qint64 id) const {
    for (const WaitlistEntry& e : state().entries)
        if (e.id == id) return e;
    return std::nullopt;
}

QVariantList WaitlistViewModel::rows() const {
    // Read once, so that all rows of one call are judged by the same date even around midnight.
    const QDate day = today();
    QVariantList out;
    for (const WaitlistEntry& e : state().entries) {
        const std::optional<Patient> patient = patientById(e.patientId);
        const bool expired = e.isExpiredOn(day);
        const bool matched = isMatched(e.id);
        const WaitlistStatus status = waitlistStatus(expired, matched);
        // matchedDot follows the same precedence as the status pill: an expired entry gets no dot
        // even if a slot matches. A missing id becomes 0, and without a patient initialsName stays
        // empty while the visible text still says "Patient".
        out.push_back(QVariantMap{
            {u"entryId"_qs, QVariant::fromValue(e.id.value_or(0))},
            {u"patient"_qs, waitlistPatientText(patient, e.isHighUrgency())},
            {u"initialsName"_qs, patient ? patient->formattedName() : QString()},
            {u"imagePath"_qs, patient ? patient->imageUrl.value_or(QString()) : QString()},
            {u"matchedDot"_qs, !expired && matched},
            {u"availability"_qs, waitlistAvailabilityText(e, therapistById(e.preferredTherapistId))},
            {u"statusLabel"_qs, status.label},
            {u"statusColor"_qs, status.color},
            {u"statusTooltip"_qs, status.tooltip},
        });
    }
    return out;
}

void WaitlistViewModel::setBooking(bool booking) {
    // The signal goes out only on a real change, so setting the same value twice does not notify
    // the listeners again.
    if (m_booking == booking) return;
    m_booking = booking;
    Q_EMIT bookingChanged();
}

// Does nothing if the entry has left the list since the row was drawn. The QCoro task starts at
// once and goes on after t is destroyed, so it need not be kept.
void WaitlistViewModel::book(qint64 entryId) {
    if (const auto entry = entryById(entryId)) auto t = openTerminplaner(*entry, QPointer<QObject>(context()));
}

QCoro::Task<void> WaitlistViewModel::openTerminplaner(WaitlistEntry entry, QPointer<QObject> context) {
    // A second press during a running booking ends here. The flag is tested and set with no
    // co_await between, so two calls cannot both get past it.
    if (m_booking) co_return;
    setBooking(true);
    // Clears the flag on every way out, exceptions included; otherwise the screen could not book
    // again. The QPointer is there because the view model may be destroyed while the booking
    // waits.
    struct ClearBooking {
        QPointer<WaitlistViewModel> vm;
        ~ClearBooking() {
            if (vm) vm->setBooking(false);
        }
    } clear{QPointer<WaitlistViewModel>(this)};
    co_await runBooking(std::move(entry), std::move(context));
}

QCoro::Task<void> WaitlistViewModel::runBooking(WaitlistEntry entry, QPointer<QObject> context) {
    OwnerGuard<WaitlistViewModel> self(this);
    // True while the view model exists, is not disposed and the page's context is alive. It has to
    // be asked again after a co_await, since any of these can change during the wait.
    const auto shown = [&] { return self && !self->isDisposed() && context; };
    // A match in the state can be out of date: if findFirstMatch no longer finds a slot, the flow
    // goes on to the planner.
    if (isMatched(entry.id) && m_deps.findFirstMatch) {
        const std::optional<WaitlistMatch> match = co_await m_deps.findFirstMatch(entry);
        if (!shown()) co_return;
        if (match) {
            // The flow ends after the offer whatever the answer, so declining the found slot does
            // not open the planner.
            co_await confirmAndCreate(std::move(entry), *match, context);
            co_return;
        }
    }
    if (!shown()) co_return;
    co_await openFinder(std::move(entry), context);
}

// After the wait only the local list and the parameter are used, so the result is sound even if
// the view model has gone by then.
QCoro::Task<std::optional<PatientWithDetails>> WaitlistViewModel::loadPatient(qint64 patientId) {
    const auto list = co_await firstListOrEmpty(m_deps.patientsWithDetails);
    for (const PatientWithDetails& p : list)
        if (p.patient.id == patientId) co_return p;
    co_return std::nullopt;
}

QCoro::Task<void> WaitlistViewModel::openFinder(WaitlistEntry entry, QPointer<QObject> context) {
    OwnerGuard<WaitlistViewModel> self(this);
    // The toast and the planner function are copied before the first wait, because the members
    // cannot be reached once the view model is destroyed.
    const ToastRef toasts(toast());
    const OpenPlanner openPlanner = m_deps.openPlanner;
    const std::optional<PatientWithDetails> patient = co_await loadPatient(entry.patientId);
    // Tested before the page is, so a missing patient is reported even when the page has closed;
    // the context passed along may then be null.
    if (!patient) {
        toasts->logError(context.data(), u"Patient konnte nicht geladen werden."_qs);
        co_return;
    }
    if (!self || self->isDisposed() || !context) co_return;
    const int weeks = waitlistPlannerWeeks(today(), entry.durationDays);
    // Opens the planner with the entry's own wishes and no start time, as there is no slot to
    // preselect.
    if (openPlanner)
        co_await openPlanner(*patient, context,
                             {.initialAvailability = entry.availabilityText,
                              .preSelectedTherapistId = entry.preferredTherapistId,
                              .waitlistEntryId = entry.id,
                              .waitlistWeeks = weeks});
}

QCoro::Task<std::optional<PrescriptionWithDetails>> WaitlistViewModel::activePrescriptionFor(qint64 patientId) {
    OwnerGuard<WaitlistViewModel> self(this);
    const auto all = co_await firstListOrEmpty(m_deps.prescriptions);
    // Checked between the two waits because the next line reads m_deps again. After the second
    // wait only locals are used, so no further check is needed.
    if (!self) co_return std::nullopt;
    const auto invoices = co_await firstListOrEmpty(m_deps.invoices);
    std::vector<PrescriptionWithDetails> own;
    // Only the prescriptions are narrowed to the patient; the invoices go in as a whole.
    for (const PrescriptionWithDetails& p : all)
        if (p.prescription.patientId == patientId) own.push_back(p);
    co_return findActivePrescription(invoices, own);
}

QCoro::Task<void> WaitlistViewModel::confirmAndCreate(WaitlistEntry entry, WaitlistMatch match,
                                                      QPointer<QObject> context) {
    OwnerGuard<WaitlistViewModel> self(this);
    const ToastRef toasts(toast());
    // A full copy, so the functions can still be called if the view model is destroyed on the way.
    // The delete after a booking relies on it.
    const Dependencies deps = m_deps;
    const auto shown = [&] { return self && !self->isDisposed() && context; };
    // Put together before the first wait, from the patients and therapists loaded so far. A name
    // that is not there is replaced or left out by the text.
    const QString message = waitlistBookingMessage(patientById(entry.patientId), match.start, therapistById(match.therapistId));
    // With no way to ask, the answer is no: nothing is booked without a confirmation.
    const bool confirmed = deps.confirmBooking ? co_await deps.confirmBooking(context, message) : false;
    if (!confirmed || !shown()) co_return;

    const std::optional<PatientWithDetails> patient = co_await loadPatient(entry.patientId);
    if (!patient) {
        toasts->logError(context.data(), u"Patient konnte nicht geladen werden."_qs);
        co_return;
    }
    if (!shown()) co_return;
    const std::optional<PrescriptionWithDetails> active = co_await activePrescriptionFor(entry.patientId);
    if (!shown()) co_return;
    // Without an active prescription the slot cannot be booked directly. The planner opens instead
    // with the slot's start and therapist already chosen, and the entry is not deleted here.
    if (!active) {
        if (deps.openPlanner)
            co_await deps.openPlanner(*patient, context,
                                      {.initialAvailability = entry.availabilityText,
                                       .preSelectedStart = match.start,
                                       .preSelectedTherapistId = match.therapistId,
                                       .waitlistEntryId = entry.id});
        co_return;
    }
    if (!deps.createAppointment) co_return;
    // Only a booking that went through removes the entry; after a failed one it stays on the
    // waitlist.
    const bool created =
        co_await deps.createAppointment(context, match.minutes, *active, *patient, match.therapistId, match.start);
    // The booking closes the picking screens, this page among them: the entry goes all the same.
    if (created && deps.deleteAfterBooking) co_await deps.deleteAfterBooking(entry.id);
}

void WaitlistViewModel::askDelete(qint64 entryId) {
    // The lambda captures nothing and gets everything as parameters: the coroutine outlives the
    // closure, and captures would be gone after the first wait, while parameters live in the
    // coroutine's frame.
    auto flow = [](OwnerGuard<WaitlistViewModel> self, qint64 id) -> QCoro::Task<void> {
        if (!self || !self->m_deps.confirmDelete) co_return;
        const bool confirmed = co_await self->m_deps.confirmDelete(QPointer<QObject>(self->context()));
        // The question may stay open for long, so the view model is checked again before it is
        // used.
        if (!confirmed || !self || self->isDisposed()) co_return;
        co_await self->deleteEntry(id);
    };
    auto t = flow(QPointer<WaitlistViewModel>(this), entryId);
}

QCoro::Task<void> WaitlistViewModel::deleteEntry(qint64 entryId) {
    const ToastRef toasts(toast());
    // The context, toast and dependencies are fetched before the wait, so the outcome can be
    // reported without touching the view model afterwards.
    const QPointer<QObject> where = context();
    const Dependencies deps = m_deps;
    // The backend comes first: if it refuses, or softDelete is empty, the local row is left alone
    // and the entry stays listed.
    const bool deleted = deps.softDelete ? co_await deps.softDelete(entryId) : false;
    if (deleted && deps.removeLocal) {
        try {
            co_await deps.removeLocal(entryId);
        } catch (const std::exception&) {
            // The row stays marked deleted and is not listed.
        }
    }
    // The message depends on the backend alone; a failed local removal still counts as deleted.
    if (deleted)
        toasts->logInfo(where, u"Warteeintrag gelöscht."_qs);
    else
        toasts->logError(where, u"Warteeintrag konnte nicht gelöscht werden."_qs);
}

// Does nothing without an attached context, as there is nowhere to navigate from.
void WaitlistViewModel::editEntry(qint64 entryId) {
    if (context()) navigate(context(), routeTo(WaitlistEntryRouteArgs{.entryId = entryId}));
}

void WaitlistViewModel::createEntry() {
    // A new entry starts with choosing the patient; forWaitlist tells the selection what it is
    // for.
    if (context()) navigate(context(), routeTo(PatientSelectionRouteArgs{.forWaitlist = true}));
}

}  // namespace halvex
