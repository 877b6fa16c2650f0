/*
 * Turns the appointment planner's state into plain values for QML and passes the user's actions
 * back to the view model. open() takes over a view model and connects its change signals to
 * refresh(), which rebuilds the control bars and the page values together and announces them.
 * Actions name a bar by its index in the bars of the last refresh, and edits to a bar first
 * activate that bar's plan, because the view model's setters work on the active one. Without a
 * view model, before open() or after dispose(), the actions do nothing.
 */
#include "ui/office/screens/patients/detail/addappointment/add_appointment_finder_page.h"

#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

namespace {

QVariantList therapistsToQml(std::span<const Therapist> list) {
    QVariantList out;
    for (const Therapist& t : list) out.push_back(plannerTherapistToQml(t));
    return out;
}

// No therapy type counts as physiotherapy. The switch has no default so that a compiler can warn
// about a type added later; the last return only serves values outside the enum.
int therapyIcon(std::optional<AppointmentType> type) {
    switch (type.value_or(AppointmentType::physiotherapie)) {
    case AppointmentType::physiotherapie: return 0xE92C;
    case AppointmentType::sporttherapie: return 0xEB43;
    case AppointmentType::heilpraktiker: return 0xEB4C;
    }
    return 0xE92C;
}

// Flattens one bar for QML. A missing id, duration or amount becomes an invalid QVariant, which
// QML sees as undefined and can tell apart from 0.
QVariantMap barToQml(const ControlBarValues& b) {
    QVariantMap m;
    m.insert(u"planIndex"_qs, b.planIndex ? QVariant(*b.planIndex) : QVariant());
    m.insert(u"hasPlan"_qs, b.prescription.has_value());
    m.insert(u"active"_qs, b.active);
    m.insert(u"canActivate"_qs, b.canActivate);
    m.insert(u"canMoveUp"_qs, b.canMoveUp);
    m.insert(u"canMoveDown"_qs, b.canMoveDown);
    m.insert(u"canSwitch"_qs, b.canSwitch);
    // These keys exist only when the bar has a prescription, so QML has to look at "hasPlan"
    // before it reads them.
    if (b.prescription) {
        m.insert(u"prescriptionId"_qs, b.prescription->prescription.id ? QVariant(*b.prescription->prescription.id) : QVariant());
        m.insert(u"headerLabel"_qs, controlBarHeaderLabel(*b.prescription));
        m.insert(u"openLabel"_qs, controlBarOpenLabel(*b.prescription));
        m.insert(u"switchTooltip"_qs, switchPrescriptionTooltip(*b.prescription, int(b.alternatives.size())));
    }
    m.insert(u"showTherapistPicker"_qs, b.showTherapistPicker);
    m.insert(u"therapyIcon"_qs, therapyIcon(b.therapyType));
    m.insert(u"therapistsLabel"_qs, controlBarTherapistsLabel(b.selectedTherapists));
    QVariantList therapists;
    for (const Therapist& t : b.selectableTherapists) {
        const bool selected = std::any_of(b.selectedTherapists.begin(), b.selectedTherapists.end(),
                                          [&](const Therapist& s) { return s.id == t.id; });
        QVariantMap e = plannerTherapistToQml(t);
        e.insert(u"selected"_qs, selected);
        therapists.push_back(e);
    }
    m.insert(u"therapistOptions"_qs, therapists);
    // Taken from the selection, not from the options above, so a selected therapist who is no
    // longer offered is still in the list.
    QVariantList selectedIds;
    for (const Therapist& t : b.selectedTherapists)
        if (t.id) selectedIds.push_back(*t.id);
    m.insert(u"selectedTherapistIds"_qs, selectedIds);

    // A single appointment has no rhythm, so the frequency is hidden. An amount not chosen yet
    // still shows it.
    const bool oneTime = b.amount == AppointmentsAmount::oneTime;
    m.insert(u"showFrequency"_qs, !oneTime);
    m.insert(u"frequencyLabel"_qs, controlBarFrequencyLabel(b.frequency));
    m.insert(u"frequency"_qs, b.frequency ? QVariant(enumName(*b.frequency)) : QVariant());
    QVariantList frequencies;
    for (AppointmentFrequency f : enumMembers<AppointmentFrequency>())
        frequencies.push_back(QVariantMap{{u"value"_qs, enumName(f)}, {u"label"_qs, label(f)}});
    m.insert(u"frequencyOptions"_qs, frequencies);

    m.insert(u"treatmentsLabel"_qs, controlBarTreatmentsLabel(b.selectedTreatments));
    QVariantList treatments, selectedTreatmentIds;
    for (const Treatment& t : b.treatmentOptions) {
        const bool selected = std::any_of(b.selectedTreatments.begin(), b.selectedTreatments.end(),
                                          [&](const Treatment& s) { return s.id == t.id; });
        treatments.push_back(QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
                                         {u"label"_qs, formatDuration(t.duration) + u' ' + t.name},
                                         {u"selected"_qs, selected}});
    }
    for (const Treatment& t : b.selectedTreatments)
        if (t.id) selectedTreatmentIds.push_back(*t.id);
    m.insert(u"treatmentOptions"_qs, treatments);
    m.insert(u"selectedTreatmentIds"_qs, selectedTreatmentIds);

    m.insert(u"durationLabel"_qs, controlBarDurationLabel(b.duration));
    m.insert(u"duration"_qs, b.duration ? QVariant(*b.duration) : QVariant());
    QVariantList durations;
    for (int d : b.durationOptions) durations.push_back(QVariantMap{{u"value"_qs, d}, {u"label"_qs, formatDuration(qint64(d))}});
    m.insert(u"durationOptions"_qs, durations);

    m.insert(u"amountLabel"_qs, controlBarAmountLabel(b.amount));
    // The amount travels as its count; selectAmount() turns the number back into the enum value.
    m.insert(u"amount"_qs, b.amount ? QVariant(count(*b.amount)) : QVariant());
    QVariantList amounts;
    for (AppointmentsAmount a : enumMembers<AppointmentsAmount>())
        amounts.push_back(QVariantMap{{u"value"_qs, count(a)}, {u"label"_qs, label(a)}});
    m.insert(u"amountOptions"_qs, amounts);
    return m;
}

// Undefined, null and text that is no number all give no id; 12 and "12" both give 12.
std::optional<qint64> idFromQml(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

DateTimeRange rangeFromQml(const QDateTime& start, const QDateTime& end) {
    return {Timestamp::fromQDateTime(start).toLocal(), Timestamp::fromQDateTime(end).toLocal()};
}

}  // namespace

// Builds all values of the page from one look at the state. The bars are passed in rather than
// built here, so the page shows the same bars that the actions later look up by index.
QVariantMap addAppointmentPageValues(const AddAppointmentViewModel& vm, const AddAppointmentScreenOptions& options,
                                     const std::vector<ControlBarValues>& bars) {
    const AddAppointmentState& s = vm.state();
    const bool creating = vm.isCreating();
    QVariantMap page;
    page.insert(u"title"_qs, plannerTitle(s));

    QVariantMap banner{{u"shown"_qs, false}, {u"text"_qs, QString()}};
    // The block reads the selected prescription without a check of its own, so this condition may
    // hold only while one is selected.
    if (showsSkippedPrescriptionBanner(options.prescriptionStepSkipped, s, vm.bannerDismissed())) {
        const PrescriptionWithDetails& p = *s.selectedPrescription();
        std::vector<PrescriptionWithDetails> prescriptions;
        for (const FinderPlan& plan : s.plans()) prescriptions.push_back(plan.prescription());
        const PrescriptionCounts c = prescriptionCounts(p);
        banner.insert(u"shown"_qs, true);
        banner.insert(u"text"_qs, skippedPrescriptionBannerText(p.prescription.date, c.open, c.prescribed, prescriptions,
                                                                options.prescriptionJustCreated));
    }
    page.insert(u"banner"_qs, banner);
    page.insert(u"loading"_qs, s.loading());
    page.insert(u"creating"_qs, creating);
    page.insert(u"hasTherapist"_qs, s.selectedTherapist().has_value());

    QVariantList barList;
    for (const ControlBarValues& b : bars) barList.push_back(barToQml(b));
    page.insert(u"bars"_qs, barList);
    // Pairing needs two appointments to put together, so it is offered from two plans on.
    page.insert(u"showPairing"_qs, s.plans().size() >= 2);
    page.insert(u"pairAppointments"_qs, s.pairAppointments());

    QVariantMap weeks;
    weeks.insert(u"weekCount"_qs, s.showWeeks());
    weeks.insert(u"openingHour"_qs, s.openingHour());
    weeks.insert(u"closingHour"_qs, s.closingHour());
    // Until a duration is chosen the weeks are drawn with 60 minutes.
    weeks.insert(u"durationMinutes"_qs, s.selectedDuration().value_or(60));
    weeks.insert(u"stepMinutes"_qs, s.slotLength());
    weeks.insert(u"showWeekends"_qs, vm.showWeekends());
    // A caller that fixed the number of weeks gets no further ones; loadMoreWeeks() applies the
    // same rule.
    weeks.insert(u"canLoadMore"_qs, !options.initialShowWeeks.has_value());
    weeks.insert(u"therapist"_qs, s.selectedTherapist() ? QVariant(plannerTherapistToQml(*s.selectedTherapist())) : QVariant());
    weeks.insert(u"selectedTherapists"_qs, therapistsToQml(s.selectedTherapists()));
    const std::vector<Therapist> all = vm.allTherapists();
    weeks.insert(u"allTherapists"_qs, therapistsToQml(all));
    QVariantList columns;
    for (const FinderColumnPlan& c : vm.columnPlans())
        columns.push_back(QVariantMap{{u"prescriptionId"_qs, c.prescriptionId ? QVariant(*c.prescriptionId) : QVariant()},
                                      {u"therapist"_qs, plannerTherapistToQml(c.therapist)},
                                      {u"fallbackTherapists"_qs, therapistsToQml(c.fallbackTherapists)},
                                      {u"durationMinutes"_qs, c.durationMinutes}});
    weeks.insert(u"columnPlans"_qs, columns);
    weeks.insert(u"postalCode"_qs, vm.officeZip().value_or(QString()));
    weeks.insert(u"schedulingMode"_qs, vm.schedulingMode() == SchedulingMode::roster ? u"roster"_qs : u"fixed"_qs);
    page.insert(u"weeks"_qs, weeks);

    // Stays enabled with no slot chosen: pressing it then gives the view model's message that
    // nothing is selected. Only a running creation disables it.
    page.insert(u"primary"_qs, QVariantMap{{u"label"_qs, createActionLabel(creating, s)}, {u"enabled"_qs, !creating}});
    // Opened from a waitlist entry, the second button deletes that entry instead of taking over
    // the suggestions.
    if (options.waitlistEntryId)
        page.insert(u"secondary"_qs, QVariantMap{{u"kind"_qs, u"deleteWaitlist"_qs},
                                                 {u"label"_qs, u"Warteeintrag löschen"_qs},
                                                 {u"icon"_qs, 0xE872},
                                                 {u"enabled"_qs, !creating}});
    else
        page.insert(u"secondary"_qs, QVariantMap{{u"kind"_qs, u"confirmAll"_qs},
                                                 {u"label"_qs, u"Vorschläge übernehmen"_qs},
                                                 {u"icon"_qs, 0xE876},
                                                 {u"enabled"_qs, canConfirmAll(creating, s)}});
    page.insert(u"canLeave"_qs, canLeaveWithoutAsking(creating, s));
    page.insert(u"confirmedCount"_qs, int(s.confirmedSlots().size()));
    page.insert(u"suggestionCount"_qs, int(s.suggestions().size()));
    return page;
}

AddAppointmentFinderPage::AddAppointmentFinderPage(QObject* parent) : QObject(parent) {}

AddAppointmentFinderPage::~AddAppointmentFinderPage() {
    *m_alive = false;
    // The alive flag is already false at this point, so whoever still holds it sees the page as
    // gone while the view model is being disposed.
    dispose();
}

// If the route has no arguments of this kind, nothing is opened and a view model already in place
// stays.
void AddAppointmentFinderPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<AddAppointmentFinderRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<AddAppointmentViewModel>(AddAppointmentViewModel::Arguments::fromRoute(*a),
                                                   AddAppointmentViewModel::registryDependencies()),
         {.prescriptionStepSkipped = a->prescriptionStepSkipped,
          .prescriptionJustCreated = a->prescriptionJustCreated,
          .initialShowWeeks = a->initialShowWeeks,
          .waitlistEntryId = a->waitlistEntryId});
}

// Ends the previous view model before it takes the new one. The signals are connected before the
// first refresh, so a change in between is not missed, and openedChanged comes last, when bars and
// page are already filled.
void AddAppointmentFinderPage::open(std::unique_ptr<AddAppointmentViewModel> vm, AddAppointmentScreenOptions options) {
    dispose();
    m_vm = std::move(vm);
    m_options = options;
    m_store = std::make_unique<PlannerPreviewStore>(m_vm->previewEvents());
    // The creating flag and the dismissed banner have signals of their own, so listening to the
    // state alone would leave the buttons and the banner outdated.
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &AddAppointmentFinderPage::refresh);
    connect(m_vm.get(), &AddAppointmentViewModel::isCreatingChanged, this, &AddAppointmentFinderPage::refresh);
    connect(m_vm.get(), &AddAppointmentViewModel::bannerDismissedChanged, this, &AddAppointmentFinderPage::refresh);
    // Leaving by a global shortcut asks like the page's back action does.
    QPointer<AddAppointmentViewModel> weak(m_vm.get());
    // The guard may be called after the view model has gone, so it holds a weak pointer, and a
    // vanished planner may be left at once. A dialog closed without an answer counts as staying.
    m_vm->setDiscardGuard([weak]() -> QCoro::Task<bool> {
        if (!weak || canLeaveWithoutAsking(weak->isCreating(), weak->state())) co_return true;
        const std::optional<bool> answer = co_await showDiscardChangesDialog([] {});
        co_return answer.value_or(false);
    });
    // The context may be attached before or after opening; this line covers the first order,
    // attach() the second.
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
}

void AddAppointmentFinderPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

// The bars are kept as a member because the indexes coming from QML refer to them. They are
// rebuilt before the page values, which are made from them.
void AddAppointmentFinderPage::refresh() {
    if (!m_vm) return;
    m_bars = buildControlBars(*m_vm);
    m_page = addAppointmentPageValues(*m_vm, m_options, m_bars);
    Q_EMIT pageChanged();
}

// Can be called again without effect. The signals are disconnected first, so changes made while
// the view model shuts down do not refresh a page that is closing. The page values stay as last
// built.
void AddAppointmentFinderPage::dispose() {
    if (!m_vm) return;
    disconnect(m_vm.get(), nullptr, this, nullptr);
    m_vm->dispose();
    // The store facade reads the view model's store: it goes first.
    m_store.reset();
    m_vm.reset();
    m_bars.clear();
}

// Returns a copy on purpose: activating a plan can change the state and so trigger refresh(),
// which replaces the bars; a reference into them would then dangle. Indexes outside the list give
// nothing.
std::optional<ControlBarValues> AddAppointmentFinderPage::barAt(int bar) const {
    if (bar < 0 || bar >= int(m_bars.size())) return std::nullopt;
    return m_bars[bar];
}

// Makes the bar's plan the active one before a setter is called. A bar without a plan index has
// nothing to activate and still returns true, so its settings can be changed. False means no view
// model or no such bar, and the callers stop there.
bool AddAppointmentFinderPage::activateFor(int bar) {
    const auto b = barAt(bar);
    if (!m_vm || !b) return false;
    if (b->planIndex)
        m_vm->activatePlan(*b->planIndex, b->prescription ? b->prescription->prescription.id : std::nullopt);
    return true;
}

void AddAppointmentFinderPage::activateBar(int bar) {
    const auto b = barAt(bar);
    if (b && b->canActivate) activateFor(bar);
}

// Only the direction of the step counts: -3 moves the plan one place up, just like -1. A move the
// bar does not allow is ignored.
void AddAppointmentFinderPage::moveBar(int bar, int step) {
    const auto b = barAt(bar);
    if (!m_vm || !b || !b->planIndex) return;
    if ((step < 0 && !b->canMoveUp) || (step > 0 && !b->canMoveDown)) return;
    m_vm->movePlan(*b->planIndex, step < 0 ? -1 : 1, b->prescription ? b->prescription->prescription.id : std::nullopt);
}

// Looks in the offered and in the selected therapists, so one who is selected but no longer
// offered can still be removed. The therapist is copied before the plan is activated, and an
// unknown id leaves the active plan as it was.
void AddAppointmentFinderPage::toggleTherapist(int bar, qint64 therapistId, bool selected) {
    const auto b = barAt(bar);
    if (!b) return;
    std::optional<Therapist> therapist;
    for (const auto* list : {&b->selectableTherapists, &b->selectedTherapists})
        for (const Therapist& t : *list)
            if (t.id == therapistId && !therapist) therapist = t;
    if (!therapist || !activateFor(bar)) return;
    m_vm->toggleTherapist(*therapist, selected);
}

// The name is checked before the bar is activated, so an unknown one changes nothing at all.
void AddAppointmentFinderPage::selectFrequency(int bar, const QString& name) {
    const auto f = fromNameExact<AppointmentFrequency>(name);
    if (!f || !activateFor(bar)) return;
    m_vm->selectFrequency(*f);
}

// Searches both lists for the same reason as with the therapists: a selected treatment missing
// from the options can still be deselected.
void AddAppointmentFinderPage::selectTreatment(int bar, qint64 treatmentId, bool selected) {
    const auto b = barAt(bar);
    if (!b) return;
    std::optional<Treatment> treatment;
    for (const auto* list : {&b->treatmentOptions, &b->selectedTreatments})
        for (const Treatment& t : *list)
            if (t.id == treatmentId && !treatment) treatment = t;
    if (!treatment || !activateFor(bar)) return;
    m_vm->selectTreatment(*treatment, selected);
}

void AddAppointmentFinderPage::selectDuration(int bar, int minutes) {
    if (minutes <= 0 || !activateFor(bar)) return;
    m_vm->selectDuration(minutes);
}

// A number that matches no amount is dropped before the bar's plan is activated.
void AddAppointmentFinderPage::selectAmount(int bar, int n) {
    const auto amount = appointmentsAmountFromCount(n);
    if (!amount || !activateFor(bar)) return;
    m_vm->selectAmount(*amount);
}

// Lists the current prescription first and marked, then the alternatives. A bar without
// prescription gives an empty map. The view model needs no check, since dispose() empties the
// bars.
QVariantMap AddAppointmentFinderPage::switchDialog(int bar) const {
    const auto b = barAt(bar);
    if (!b || !b->prescription) return {};
    const PrescriptionWithDetails& current = *b->prescription;
    QVariantList entries;
    const auto add = [&](const PrescriptionWithDetails& p) {
        entries.push_back(QVariantMap{{u"id"_qs, p.prescription.id ? QVariant(*p.prescription.id) : QVariant()},
                                      {u"text"_qs, switchDialogDescribe(p)},
                                      {u"current"_qs, p.prescription.id == current.prescription.id}});
    };
    add(current);
    for (const auto& p : b->alternatives) add(p);
    return {{u"title"_qs, switchDialogTitle(current)}, {u"text"_qs, switchDialogText(current)}, {u"entries"_qs, entries}};
}

// Picking the current prescription again does nothing. Any other id must be among the bar's
// alternatives, so an outdated choice from the dialog is ignored.
void AddAppointmentFinderPage::switchPrescription(int bar, qint64 prescriptionId) {
    const auto b = barAt(bar);
    if (!m_vm || !b || !b->planIndex || !b->prescription) return;
    if (b->prescription->prescription.id == prescriptionId) return;
    for (const auto& p : b->alternatives)
        if (p.prescription.id == prescriptionId) {
            m_vm->switchPlanPrescription(*b->planIndex, p, b->prescription->prescription.id);
            return;
        }
}

void AddAppointmentFinderPage::submitAvailability() {
    // The task object is dropped at once, but a QCoro coroutine runs on without it; nobody here
    // waits for the result. The other actions that keep a task in t work the same way.
    if (m_vm) auto t = m_vm->submitAvailability();
}

void AddAppointmentFinderPage::setPairAppointments(bool value) {
    if (m_vm) m_vm->setPairAppointments(value);
}

void AddAppointmentFinderPage::togglePairAppointments() {
    if (m_vm) m_vm->setPairAppointments(!m_vm->state().pairAppointments());
}

void AddAppointmentFinderPage::dismissBanner() {
    if (m_vm) m_vm->dismissBanner();
}

// Invalid times are ignored. The prescription may be undefined in QML, and the slot is then added
// without one.
void AddAppointmentFinderPage::addSlot(const QDateTime& start, const QDateTime& end, const QVariant& prescriptionId) {
    if (m_vm && start.isValid() && end.isValid()) m_vm->addToConfirmed(rangeFromQml(start, end), idFromQml(prescriptionId));
}

// A slot is found by its range, so the times pass through the same conversion as when it was
// added.
void AddAppointmentFinderPage::removeSlot(const QDateTime& start, const QDateTime& end) {
    if (m_vm && start.isValid() && end.isValid()) m_vm->removeFromConfirmed(rangeFromQml(start, end));
}

void AddAppointmentFinderPage::rescheduleSlot(const QDateTime& oldStart, const QDateTime& oldEnd, const QDateTime& newStart,
                                              const QDateTime& newEnd) {
    if (m_vm && oldStart.isValid() && newStart.isValid())
        m_vm->rescheduleConfirmed(rangeFromQml(oldStart, oldEnd), rangeFromQml(newStart, newEnd));
}

// Repeats the rule behind "canLoadMore", so a call from QML cannot extend a fixed number of weeks.
void AddAppointmentFinderPage::loadMoreWeeks() {
    if (m_vm && !m_options.initialShowWeeks) auto t = m_vm->loadMoreWeeks();
}

void AddAppointmentFinderPage::create() {
    // A second press during a running creation is dropped here already, before the view model's
    // own check.
    if (m_vm && !m_vm->isCreating()) auto t = m_vm->handleCreate();
}

void AddAppointmentFinderPage::confirmAll() {
    // The same condition that enables the button, asked again because the state may have moved on
    // since the last refresh.
    if (m_vm && canConfirmAll(m_vm->isCreating(), m_vm->state())) m_vm->confirmAll(false);
}

void AddAppointmentFinderPage::deleteWaitlistEntry() {
    if (m_vm && !m_vm->isCreating()) auto t = m_vm->deleteWaitlistEntry();
}

// Asks the view model now instead of reading the page values of the last refresh. With nothing
// open the page may be left.
bool AddAppointmentFinderPage::canLeave() const { return !m_vm || canLeaveWithoutAsking(m_vm->isCreating(), m_vm->state()); }

}  // namespace halvex
