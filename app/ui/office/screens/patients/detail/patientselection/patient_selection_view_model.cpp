/*
 * Keeps the patient picker's rows up to date and carries out the choice of a row. Lists from the
 * streams and changes to search, filters or sort each build a copy of the state, recompute its
 * rows where needed and publish it with one setState. Choosing a row branches on the arguments, so
 * these must be set before the first tap. The slot branch is a coroutine: it reads prescriptions
 * and invoices, then asks for confirmation and books, or opens the wizard. It checks after its
 * waits that the picker is still shown.
 */
#include "ui/office/screens/patients/detail/patientselection/patient_selection_view_model.h"

#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/office/screens/patients/patient_list_rows.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"

#include <algorithm>

namespace halvex {

// Follows the service's rule for a sole active therapist, while therapistCount() counts the whole
// list, so the two can differ.
bool PatientSelectionState::singleTherapist() const {
    return TherapistService::soleActiveTherapist(therapists.items()).has_value();
}

QVariantList PatientSelectionState::selectedTherapistIdList() const {
    QVariantList out;
    for (qint64 id : selectedTherapistIds) out << QVariant::fromValue(id);
    return out;
}

QVariantList PatientSelectionState::therapistChips() const { return therapistChipList(therapists.items()); }

namespace {

// Only the sign of QString::compare has a meaning. Reduced to -1, 0 or 1, the result can be
// negated for a descending sort without overflow.
int sign(int v) { return (v > 0) - (v < 0); }

// Two missing dates are equal, not ordered either way. Without that the comparison would
// contradict itself for such a pair, which std::stable_sort does not allow.
int compareDates(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b) {
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

std::optional<Timestamp> nextStart(const PatientWithDetails& p) {
    if (!p.nextAppointment) return std::nullopt;
    return p.nextAppointment->start;
}

QString therapistName(const PatientWithDetails& p) { return p.therapist ? p.therapist->formattedName() : QString(); }

}  // namespace

std::vector<PatientWithDetails> pickerSorted(std::vector<PatientWithDetails> list, const std::optional<QString>& key,
                                             bool ascending) {
    if (!key) return list;
    const auto compare = [&](const PatientWithDetails& a, const PatientWithDetails& b) {
        // An unknown key leaves this at 0, so all rows count as equal and the stable sort returns
        // the list as it came.
        int c = 0;
        if (*key == u"name")
            c = sign(QString::compare(a.patient.formattedName(), b.patient.formattedName(), Qt::CaseSensitive));
        else if (*key == u"birthDate")
            c = compareDates(a.patient.birthDate, b.patient.birthDate);
        else if (*key == u"nextAppointment")
            c = compareDates(nextStart(a), nextStart(b));
        else if (*key == u"therapist")
            c = sign(QString::compare(therapistName(a), therapistName(b), Qt::CaseSensitive));
        // The sign is turned instead of the sorted list, so rows with equal values keep their
        // incoming order in both directions.
        return (ascending ? c : -c) < 0;
    };
    std::stable_sort(list.begin(), list.end(), compare);
    return list;
}

PatientSelectionViewModel::Dependencies PatientSelectionViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies deps;
    // The stream is fetched only from a ready service; otherwise patients stays a
    // default-constructed stream. The toast service is left null here.
    if (registry.isReady<PatientService>()) deps.patients = registry.get<PatientService>().observePatientsWithDetails();
    deps.reads = PlannerEntrySources::fromRegistry();
    deps.booking = SlotBooking::installed();
    return deps;
}

PatientSelectionViewModel::PatientSelectionViewModel(QObject* parent)
    : PatientSelectionViewModel({}, registryDependencies(), parent) {}

// The base class is initialized before the members, so deps.toast is read before deps is moved
// into m_deps.
PatientSelectionViewModel::PatientSelectionViewModel(Arguments args, Dependencies deps, QObject* parent)
    : StateViewModel<PatientSelectionState>(PatientSelectionState{}, deps.toast, parent),
      m_args(std::move(args)),
      m_deps(std::move(deps)) {
    listenTo(
        m_deps.patients, [this](const std::vector<PatientWithDetails>& list) { setPatients(list); },
        errorToast(u"Fehler beim Laden der Patienten."_qs));
    listenTo(m_deps.reads.therapists, [this](const std::vector<Therapist>& list) { setTherapists(list); });
    // Typing and setText() both arrive here, so the rows already fit the text when submitSearch()
    // looks at them.
    connect(&m_search, &TextController::textChanged, this, [this] { filterPatients(m_search.text()); });
}

void PatientSelectionViewModel::dispose() {
    // Cut before the base is disposed, so that a later text change cannot reach setState() on a
    // disposed view model.
    m_search.disconnect(this);
    StateViewModel<PatientSelectionState>::dispose();
}

void PatientSelectionViewModel::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<PatientSelectionRouteArgs>(router, entryId);
    // Without arguments for the entry the present ones stay, and no signal is sent.
    if (!a) return;
    setArguments({.preSelectedDateTime = a->preSelectedDateTime,
                  .preSelectedTherapistId = a->preSelectedTherapistId,
                  .preSelectedDurationMinutes = a->preSelectedDurationMinutes,
                  .forManualInvoice = a->forManualInvoice,
                  .forWaitlist = a->forWaitlist});
}

void PatientSelectionViewModel::setArguments(Arguments args) {
    m_args = std::move(args);
    Q_EMIT argumentsChanged();
}

void PatientSelectionViewModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// An override stands for the value about to be stored, the rest comes from s. This lets a caller
// compute the rows first and publish rows and filter value together. The search texts passed along
// belong to allPatients, so s must carry the list they were built from.
std::vector<PatientWithDetails> PatientSelectionViewModel::filterOf(const PatientSelectionState& s,
                                                                    const PatientsViewModel::FilterOverrides& o) const {
    return applyPatientFilter(s.allPatients.items(), o.text.value_or(s.filterText),
                              o.birthday.value_or(s.filteredBirthday),
                              o.hasNextAppointment.value_or(s.filteredHasNextAppointment),
                              o.therapistIds.value_or(s.selectedTherapistIds), &m_searchTexts,
                              &m_filterMemo);
}

void PatientSelectionViewModel::setPatients(std::vector<PatientWithDetails> patients) {
    m_loaded = true;
    PatientSelectionState next = state();
    next.allPatients = SharedList<PatientWithDetails>(std::move(patients));
    // The order matters: the texts are built from the new list, the memo of the old texts is
    // dropped, and only then is the filter run. A memo kept from before would answer for patients
    // of the former list.
    m_searchTexts = patientSearchTexts(next.allPatients.items());
    m_filterMemo.reset();
    next.filteredPatients = SharedList<PatientWithDetails>(pickerSorted(filterOf(next, {}), m_sortKey, m_sortAscending));
    setState(std::move(next));
}

void PatientSelectionViewModel::setTherapists(std::vector<Therapist> therapists) {
    PatientSelectionState next = state();
    next.therapists = SharedList<Therapist>(std::move(therapists));
    setState(std::move(next));
}

void PatientSelectionViewModel::filterPatients(const QString& text) {
    PatientSelectionState next = state();
    // The rows are filtered from allPatients and not from the shown ones, so shortening the text
    // brings rows back. Sorting afterwards keeps the chosen column in force.
    next.filteredPatients = SharedList<PatientWithDetails>(pickerSorted(filterOf(next, {.text = text}), m_sortKey, m_sortAscending));
    next.filterText = text;
    setState(std::move(next));
}

void PatientSelectionViewModel::toggleFilter() {
    PatientSelectionState next = state();
    next.showFilter = !next.showFilter;
    setState(std::move(next));
}

void PatientSelectionViewModel::birthdayFilterChange(bool value) {
    PatientSelectionState next = state();
    next.filteredPatients =
        SharedList<PatientWithDetails>(pickerSorted(filterOf(next, {.birthday = value}), m_sortKey, m_sortAscending));
    next.filteredBirthday = value;
    setState(std::move(next));
}

void PatientSelectionViewModel::hasNextAppointmentFilterChange(bool value) {
    PatientSelectionState next = state();
    next.filteredPatients = SharedList<PatientWithDetails>(
        pickerSorted(filterOf(next, {.hasNextAppointment = value}), m_sortKey, m_sortAscending));
    next.filteredHasNextAppointment = value;
    setState(std::move(next));
}

void PatientSelectionViewModel::toggleTherapistFilter(qint64 therapistId, bool selected) {
    // Works on a copy of the set, as the published state must not change outside setState().
    // Adding an id twice or removing an absent one leaves the set as it is.
    std::set<qint64> ids = state().selectedTherapistIds;
    if (selected)
        ids.insert(therapistId);
    else
        ids.erase(therapistId);
    PatientSelectionState next = state();
    next.filteredPatients =
        SharedList<PatientWithDetails>(pickerSorted(filterOf(next, {.therapistIds = ids}), m_sortKey, m_sortAscending));
    next.selectedTherapistIds = std::move(ids);
    setState(std::move(next));
}

void PatientSelectionViewModel::sortPatients(const QString& key, bool ascending) {
    m_sortKey = key;
    m_sortAscending = ascending;
    PatientSelectionState next = state();
    // Starting from the shown order makes the previous sort the tie-break: by name and then by
    // therapist leaves the names ordered within a therapist. The next filter change starts from
    // allPatients with the last key alone, so that finer order is lost then.
    next.filteredPatients = SharedList<PatientWithDetails>(pickerSorted(state().filteredPatients.items(), m_sortKey, m_sortAscending));
    setState(std::move(next));
}

QVariantMap PatientSelectionViewModel::rowAt(int index) const {
    const auto& list = state().filteredPatients;
    if (index < 0 || std::size_t(index) >= list.size()) return {};
    return patientListRow(list[std::size_t(index)], false, NextAppointmentText::shortWeekday);
}

void openPatientWizard(QObject* context, const QString& searchText, std::optional<int> durationMinutes,
                       std::optional<QDateTime> start, std::optional<qint64> therapistId) {
    // Runs before the context check, so the pending duration is replaced even when no page can be
    // opened. It is set before navigating, so it is there once the wizard leads on to the planner.
    DraggedSlotDuration::request(start, durationMinutes);
    if (!context) return;
    navigate(context, routeTo(PatientWizardRouteArgs{
                          .initialName = searchText, .preSelectedStart = start, .preSelectedTherapistId = therapistId}));
}

void PatientSelectionViewModel::openPatientWizard() {
    halvex::openPatientWizard(context(), m_search.text(), m_args.preSelectedDurationMinutes, m_args.preSelectedDateTime,
                              m_args.preSelectedTherapistId);
}

void PatientSelectionViewModel::submitSearch() {
    // Before the first list arrives the rows are empty as well, so without m_loaded Enter would
    // offer a new patient for someone who exists. Trimming serves this test alone; the wizard gets
    // the text untrimmed.
    if (m_loaded && state().filteredPatients.empty() && !m_search.text().trimmed().isEmpty()) openPatientWizard();
}

void PatientSelectionViewModel::back() {
    AppRouter* r = routerFor(context());
    // front() on an empty stack would be undefined.
    if (!r || r->entries().empty()) return;
    r->navigate(r->entries().front().route);
}

void PatientSelectionViewModel::choosePatient(int index) {
    const auto& list = state().filteredPatients;
    if (index < 0 || std::size_t(index) >= list.size()) return;
    // Copied because list refers into the state, which a new patient list can replace while the
    // booking runs.
    const PatientWithDetails patient = list[std::size_t(index)];
    // The modes are tried in this order: invoice, waitlist, slot, plain. With both flags set the
    // invoice wins, and a date-time is ignored under either flag. A patient without an id does
    // nothing in the two editor modes.
    if (m_args.forManualInvoice) {
        if (patient.patient.id && context())
            replaceRoute(context(), routeTo(InvoiceEditorRouteArgs{.manualPatientId = patient.patient.id}));
        return;
    }
    if (m_args.forWaitlist) {
        if (patient.patient.id && context())
            replaceRoute(context(), routeTo(WaitlistEntryRouteArgs{.patientId = patient.patient.id}));
        return;
    }
    if (!m_args.preSelectedDateTime) {
        // Letting go of the task does not stop it: a QCoro coroutine starts at once and runs on
        // without its handle.
        auto t = openTerminplannerForPatient(patient, QPointer<QObject>(context()), {}, m_deps.reads);
        return;
    }
    auto t = selectPatientForSlot(patient);
}

QCoro::Task<void> PatientSelectionViewModel::selectPatientForSlot(PatientWithDetails patient) {
    if (m_busy) co_return;
    // Set before the first co_await, so a second tap already finds the flag when the first call
    // returns to the event loop.
    setBusy(true);
    OwnerGuard<PatientSelectionViewModel> self(this);
    // The destructor clears the flag on a normal end, an early return and an exception alike. The
    // QPointer covers a view model deleted during the wait.
    struct ClearBusy {
        QPointer<PatientSelectionViewModel> vm;
        ~ClearBusy() {
            if (vm) vm->setBusy(false);
        }
    } clear{self};
    co_await selectPatientForSlotInternal(std::move(patient));
}

QCoro::Task<void> PatientSelectionViewModel::selectPatientForSlotInternal(PatientWithDetails patient) {
    if (!m_args.preSelectedDateTime || !patient.patient.id) co_return;
    const Arguments args = m_args;
    const qint64 patientId = *patient.patient.id;
    // The reads are copied: the view model may go while they are awaited.
    const PlannerEntrySources reads = m_deps.reads;
    const SlotBooking booking = m_deps.booking;
    OwnerGuard<PatientSelectionViewModel> self(this);

    const auto all = co_await firstListOrEmpty(reads.prescriptions);
    const auto invoices = co_await firstListOrEmpty(reads.invoices);
    std::vector<PrescriptionWithDetails> own;
    for (const PrescriptionWithDetails& p : all)
        if (p.prescription.patientId == patientId) own.push_back(p);
    // The slot's therapist decides which therapy type the prescription must have. A patient with a
    // sport-therapy prescription alone therefore has no match in a physiotherapist's slot and goes
    // to the wizard below.
    const auto type = co_await therapyTypeForTherapist(args.preSelectedTherapistId, reads.therapists);
    const auto active = findActivePrescription(invoices, own, std::nullopt, type);

    if (!active) {
        // self comes first: shown() and context() are members and may be called only while the
        // view model exists.
        if (!self || !self->shown()) co_return;
        DraggedSlotDuration::request(args.preSelectedDateTime, args.preSelectedDurationMinutes);
        // The wizard gets all active prescriptions of the patient, not limited to the slot's type,
        // so that it can show what there is.
        navigate(context(), routeTo(PatientWizardRouteArgs{.patient = patient,
                                                           .activePrescriptions = findActivePrescriptions(invoices, own),
                                                           .preSelectedStart = args.preSelectedDateTime,
                                                           .preSelectedTherapistId = args.preSelectedTherapistId}));
        co_return;
    }
    if (!self || !self->shown()) co_return;
    const bool confirmed = co_await booking.confirm(QPointer<QObject>(context()), *active, *args.preSelectedDateTime);
    // The dialog can stay open for long, so the picker is checked again after the answer. The call
    // below reads context() through this view model, while booking, args and the patient are held
    // by the coroutine itself.
    if (!confirmed || !self || !self->shown()) co_return;
    co_await booking.create(QPointer<QObject>(context()), args.preSelectedDurationMinutes, *active, patient,
                            args.preSelectedTherapistId, *args.preSelectedDateTime);
}

}  // namespace halvex
