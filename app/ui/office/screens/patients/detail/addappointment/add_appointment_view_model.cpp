/*
 * Drives the state of an appointment planner: it turns a patient, their open prescriptions, the
 * therapists and the practice settings into plans, visible hours and a starting selection. The
 * constructor seeds the state from the route arguments and then subscribes to the data feeds.
 * Therapists, practice settings and open prescriptions can arrive in any order, so each of their
 * handlers sets a loaded flag and recomputes what depends on it. The active plan is edited through
 * the state's selected fields, while the plan list holds one plan per appointment type. State
 * changes go through copyWith and setState, and a changed therapist selection is followed by new
 * visible hours and new suggestions.
 */
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "core/stream_ops.h"
#include "data/database/app_database.h"
#include "data/di/service_registry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/views/standard_dialogs.h"

#include <algorithm>
#include <stdexcept>

namespace halvex {

namespace {

// An empty result means the prescription names no therapy type, and matches() then lets every
// therapist through. Grouping by type uses appointmentType() on the prescription instead, so the
// two must not be swapped.
std::optional<AppointmentType> typeOrNone(const PrescriptionWithDetails& p) {
    if (!p.prescription.therapyType) return std::nullopt;
    return appointmentTypeFromValue(p.prescription.therapyType);
}

bool matches(const Therapist& t, std::optional<AppointmentType> type) { return !type || therapistMatchesType(t, *type); }

// A missing number counts as 0, so the result can be negative: 6 prescribed with 4 planned gives
// 2, none prescribed with 3 planned gives -3. The cast keeps the subtraction signed, since size()
// is unsigned and would wrap instead.
qint64 remainingCount(const PrescriptionWithDetails& p) {
    return p.prescription.numberOfAppointments.value_or(0) - qint64(p.allPlannedAppointments().size());
}

template <typename T>
std::vector<T> toVector(std::span<const T> s) {
    // Copies the elements, so the result no longer depends on the state object the span looks into
    // and can be passed on to a setState call that replaces it.
    return {s.begin(), s.end()};
}

// A strict order, as 9:30 comes before 10:00 on the hour alone and equal times are not earlier in
// either direction.
bool earlier(const TimeOfDay& a, const TimeOfDay& b) { return a.hour != b.hour ? a.hour < b.hour : a.minute < b.minute; }

// A therapist's absences, working hours and shifts, read one after another.
QCoro::Task<TherapistSchedule> readTherapistSchedule(UniversalOneToManyService* children, qint64 id) {
    // The raw service pointer is used again after each wait, so the service has to outlive the
    // whole read. The three lists come from separate queries and need not describe the same
    // moment.
    TherapistSchedule s;
    s.absences = co_await children->getAllForParent<TherapistAbsence>(id);
    s.workingHours = co_await children->getAllForParent<TherapistWorkingHour>(id);
    s.shifts = co_await children->getAllForParent<TherapistShift>(id);
    co_return s;
}

}  // namespace

AddAppointmentViewModel::Arguments AddAppointmentViewModel::Arguments::fromRoute(const AddAppointmentFinderRouteArgs& r) {
    Arguments a{.patient = r.selectedPatient,
                .prescription = r.selectedPrescription,
                .autoConfirmFirstSuggestion = r.autoConfirmFirstSuggestion,
                .preselectSuggestions = r.prescriptionJustCreated,
                .initialAvailability = r.initialAvailability,
                .initialShowWeeks = r.initialShowWeeks,
                .draggedDurationMinutes = DraggedSlotDuration::consumeFor(r.preSelectedStart),
                .preSelectedStart = r.preSelectedStart,
                .preSelectedTherapistId = r.preSelectedTherapistId,
                .waitlistEntryId = r.waitlistEntryId};
    if (r.initialTherapistsByPrescription) {
        // Reduces the therapists to their ids, because the full records are looked up later in the
        // live list by initialTherapistsFor. Therapists without an id are dropped. A prescription
        // whose therapists are all dropped keeps an empty entry, which later reads the same as no
        // choice at all.
        std::map<qint64, std::vector<qint64>> ids;
        for (const auto& [prescriptionId, therapists] : *r.initialTherapistsByPrescription) {
            auto& list = ids[prescriptionId];
            for (const TherapistWithDetails& t : therapists)
                if (t.therapist.id) list.push_back(*t.therapist.id);
        }
        a.initialTherapistsByPrescription = std::move(ids);
    }
    return a;
}

QCoro::Task<SuggestionChoice> askOpenSuggestions(QString message) {
    // Starts as cancel, so closing the dialog without pressing one of the two wired buttons gives
    // cancel. The value is shared because the dialog holds the callbacks, and they may still exist
    // when this coroutine frame is gone.
    auto choice = std::make_shared<SuggestionChoice>(SuggestionChoice::cancel);
    const auto answer = [choice](SuggestionChoice c) -> DialogCallback {
        return [choice, c](const QVariantList&) -> QVariant {
            *choice = c;
            return {};
        };
    };
    co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/addappointment/views/OpenSuggestionsDialog.qml"_qs,
        {{u"message"_qs, message}}, {},
        {{u"confirmAction"_qs, answer(SuggestionChoice::takeAll)}, {u"firstExtraAction"_qs, answer(SuggestionChoice::selectedOnly)}});
    co_return SuggestionChoice(*choice);
}

AddAppointmentViewModel::Dependencies AddAppointmentViewModel::registryDependencies() {
    return registryDependencies(ServiceRegistry::instance());
}

AddAppointmentViewModel::Dependencies AddAppointmentViewModel::registryDependencies(ServiceRegistry& registry) {
    // A service that is not ready leaves its pointer or function at the default, so users of these
    // members must check them first. The streams are the exception: they are given an ended
    // stream, which lets the constructor subscribe without a check.
    Dependencies d;
    d.therapists = registry.isReady<TherapistService>() ? registry.get<TherapistService>().observeTherapistsWithDetails()
                                                        : endedStream<std::vector<TherapistWithDetails>>();
    d.office = registry.isReady<OfficeService>() ? registry.get<OfficeService>().observeOffice()
                                                 : endedStream<std::optional<Office>>();
    d.prescriptions = registry.isReady<PrescriptionService>()
                          ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                          : endedStream<std::vector<PrescriptionWithDetails>>();
    UniversalEntityService* entities =
        registry.isReady<UniversalEntityService>() ? &registry.get<UniversalEntityService>() : nullptr;
    d.treatments = entities ? entities->observe<Treatment>() : endedStream<std::vector<Treatment>>();
    d.invoices = entities ? entities->observe<Invoice>() : endedStream<std::vector<Invoice>>();
    d.orphanPrescription = [entities](qint64 officeId, qint64 patientId) -> QCoro::Task<std::optional<Prescription>> {
        // Without the entity service there is nothing to search or create in, so the caller gets
        // no prescription and has to cope with that.
        if (!entities) co_return std::nullopt;
        co_return co_await findOrCreateOrphanPrescription(*entities, officeId, patientId);
    };
    if (registry.isRegistered<Preferences>()) {
        // Being registered does not mean that get succeeds, so a standard exception is caught
        // here. The pointer is then null, just as when nothing was registered.
        try {
            d.preferences = &registry.get<Preferences>();
        } catch (const std::exception&) {
            d.preferences = nullptr;
        }
    }
    if (registry.isReady<ToastService>()) d.toast = &registry.get<ToastService>();
    if (registry.isReady<AppointmentFinderPreviewService>()) d.finder = &registry.get<AppointmentFinderPreviewService>();
    if (registry.isReady<AppointmentService>()) {
        AppointmentService* appointments = &registry.get<AppointmentService>();
        d.patientAppointments = [appointments](qint64 id, int weeks) {
            return appointments->getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(id, weeks);
        };
        d.therapistAppointments = [appointments](qint64 id, int weeks) {
            return appointments->getUpcomingAppointmentsForTherapist(id, weeks);
        };
    }
    if (registry.isReady<UniversalOneToManyService>()) {
        UniversalOneToManyService* children = &registry.get<UniversalOneToManyService>();
        d.meetings = [children]() -> QCoro::Task<std::vector<TherapistMeeting>> {
            // Takes one snapshot from the observed stream instead of staying subscribed. If no
            // first value comes, the result is an empty list, so callers cannot tell that apart
            // from having no meetings.
            auto first = co_await children->observe<TherapistMeeting>().first();
            co_return first ? std::move(*first) : std::vector<TherapistMeeting>{};
        };
        // This lambda is not a coroutine itself. It hands the pointer over as a parameter, which
        // is copied into the coroutine frame and stays readable across the three waits even if
        // this function object is destroyed meanwhile.
        d.therapistSchedule = [children](qint64 id) { return readTherapistSchedule(children, id); };
    }
    if (registry.isReady<AppointmentSuggestionsService>())
        d.availabilityParser = &registry.get<AppointmentSuggestionsService>();
    if (registry.isReady<AiInputLogService>()) d.aiInputLog = &registry.get<AiInputLogService>();
    d.entities = entities;
    if (registry.isReady<UniversalAssociationService>()) d.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<db::AppDatabase>()) d.database = &registry.get<db::AppDatabase>();
    if (registry.isReady<OfficeService>()) d.officeService = &registry.get<OfficeService>();
    if (registry.isRegistered<PermissionService>()) d.permissions = &registry.get<PermissionService>();
    if (registry.isRegistered<TrackingService>()) d.tracking = &registry.get<TrackingService>();
    if (registry.isReady<BackendClient>()) d.backend = &registry.get<BackendClient>();
    const SlotBookingDependencies booking = SlotBookingDependencies::fromRegistry();
    d.smallBusinessUsage = booking.smallBusinessUsage;
    d.messagingEnabled = booking.messagingEnabled;
    d.rootContext = booking.rootContext;
    d.confirmTakeSuggestions = [](QString message) -> QCoro::Task<bool> {
        const std::optional<bool> answer = co_await showDialogAlert({.title = u"Vorschläge übernehmen?"_qs,
                                                                     .message = message,
                                                                     .maximumWidth = 380,
                                                                     .confirmLabel = u"Übernehmen & erstellen"_qs,
                                                                     .cancelLabel = u"Abbrechen"_qs});
        // A dialog closed without an answer counts as a refusal.
        co_return answer.value_or(false);
    };
    d.askOpenSuggestions = [](QString message) { return askOpenSuggestions(std::move(message)); };
    d.closePlanner = [](QObject* context) {
        AppRouter* router = routerFor(context);
        if (!router) return;
        const QStringList names = router->stackRouteNames();
        QString target;
        // The prescription page wins over the patient page when both are on the stack. With
        // patient page, some page and planner stacked in that order, two pops leave the patient
        // page on top. If neither is there, the target stays empty and the loop pops until the
        // router allows no more.
        if (names.contains(u"PrescriptionDetailRoute"_qs))
            target = u"PrescriptionDetailRoute"_qs;
        else if (names.contains(u"PatientDetailRoute"_qs))
            target = u"PatientDetailRoute"_qs;
        while (router->canPop() && (target.isEmpty() || router->topRouteName() != target)) router->pop();
    };
    return d;
}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps. Reading deps in the body would find a moved-from object.
AddAppointmentViewModel::AddAppointmentViewModel(Arguments args, Dependencies deps, QObject* parent)
    : StateViewModel<AddAppointmentState>(AddAppointmentState{}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_availability(new TextController(this)) {
    m_preSelectedStart = args.preSelectedStart;
    m_preSelectedTherapistId = args.preSelectedTherapistId;
    m_draggedDurationMinutes = args.draggedDurationMinutes;
    m_initialAvailability = args.initialAvailability;
    m_autoConfirmFirstSuggestion = args.autoConfirmFirstSuggestion;
    // Confirming the first suggestion automatically takes precedence over preselecting
    // suggestions, so the two modes are never on together.
    m_preselectSuggestions = args.preselectSuggestions && !args.autoConfirmFirstSuggestion;
    m_waitlistEntryId = args.waitlistEntryId;
    m_initialTherapistsByPrescription = args.initialTherapistsByPrescription.value_or(std::map<qint64, std::vector<qint64>>{});
    if (args.initialShowWeeks) {
        m_hasInitialShowWeeks = true;
        setState(state().copyWith({.showWeeks = *args.initialShowWeeks}));
    }

    selectPatient(args.patient);

    // Automatic confirmation plans a single appointment, whatever the prescription still allows.
    // Otherwise the amount follows what is left: 6 prescribed with 4 planned asks for the amount
    // that fits 2. If no amount fits that count, the current one stays.
    if (args.autoConfirmFirstSuggestion) {
        selectAmount(AppointmentsAmount::oneTime);
    } else if (args.prescription && args.prescription->prescription.numberOfAppointments) {
        if (auto amount = appointmentsAmountFromCount(remainingCount(*args.prescription))) selectAmount(*amount);
    }
    if (args.prescription)
        for (const Treatment& t : args.prescription->treatments) selectTreatment(t, true);
    // Must happen before the feeds are subscribed. applyActivePrescriptions picks the first open
    // prescription when none is selected, so setting it later could replace the caller's choice.
    // The therapist list is also filtered by this prescription's type.
    if (args.prescription) setState(state().copyWith({.selectedPrescription = *args.prescription}));

    applyDurationPreset();
    loadInitialFrequency(args.patient.patient.id);

    feed(m_deps.therapists, u"Fehler beim Laden der Therapeuten."_qs,
         [this](const std::vector<TherapistWithDetails>& list) { onTherapists(list); });
    feed(m_deps.office, u"Fehler beim Laden der Praxisdaten."_qs,
         [this](const std::optional<Office>& office) { onOffice(office); });
    feed(m_deps.treatments, u"Fehler beim Laden der Behandlungen."_qs,
         [this](const std::vector<Treatment>& list) { onTreatments(list); });
    if (state().selectedPatient() && state().selectedPatient()->id) {
        const qint64 patientId = *state().selectedPatient()->id;
        // Recomputed when either prescriptions or invoices change, because which prescriptions are
        // open depends on both. The list is cut down to this patient first, so other patients'
        // prescriptions never become plans here.
        auto open = combineLatestAll(m_deps.prescriptions, m_deps.invoices)
                        .map([patientId](const std::tuple<std::vector<PrescriptionWithDetails>, std::vector<Invoice>>& v) {
                            std::vector<PrescriptionWithDetails> own;
                            for (const PrescriptionWithDetails& p : std::get<0>(v))
                                if (p.prescription.patientId == patientId) own.push_back(p);
                            return findOpenPrescriptions(std::get<1>(v), own);
                        });
        feed(open, std::nullopt, [this](const std::vector<PrescriptionWithDetails>& list) { onOpenPrescriptions(list); });
    } else {
        // Without a patient id there is no prescription feed to wait for. If the flag stayed
        // false, addPreSelectedSlotIfNeeded would wait forever and the preselected slot would
        // never be added.
        m_prescriptionsLoaded = true;
    }
    // Connected last, so text set while the object is being built would not be handled as typing.
    connect(m_availability, &TextController::textChanged, this, &AddAppointmentViewModel::onAvailabilityTyped);
}

AddAppointmentViewModel::~AddAppointmentViewModel() = default;

// Runs its work once, however often it is called. The text signal is cut first so that no late
// change can start work again. A log entry still waiting on its timer is written right away with
// the current text instead of being lost.
void AddAppointmentViewModel::dispose() {
    if (isDisposed()) return;
    disconnect(m_availability, nullptr, this, nullptr);
    m_typingTimer.cancel();
    if (m_aiInputLogTimer.active()) {
        m_aiInputLogTimer.cancel();
        logAiInput(m_availability->text());
    }
    ++m_suggestionGeneration;
    StateViewModel<AddAppointmentState>::dispose();
}

// ---- Feeds

void AddAppointmentViewModel::onTherapists(const std::vector<TherapistWithDetails>& list) {
    // Set for an empty list too. updateWorkingHours uses it to tell a practice without therapists
    // from a list that has not arrived yet.
    m_therapistsLoaded = true;
    m_therapistsWithDetails = list;
    // Runs before the preselection below, because it may fall back to the first selectable
    // therapist. The later selectTherapist call then replaces that fallback.
    applySelectableTherapists();
    fillPlanDefaults();
    if (m_preSelectedTherapistId && !m_preSelectedTherapistApplied) {
        // Marked before the search, so there is one attempt, on the first list delivered. An id
        // that is absent or belongs to an inactive therapist is not tried again, and later updates
        // do not override what the user picked in the meantime.
        m_preSelectedTherapistApplied = true;
        for (const TherapistWithDetails& t : m_therapistsWithDetails)
            if (t.therapist.id == m_preSelectedTherapistId) {
                if (t.therapist.active) selectTherapist(t.therapist);
                break;
            }
    }
    std::vector<Therapist> all;
    for (const TherapistWithDetails& t : m_therapistsWithDetails) all.push_back(t.therapist);
    // Covers the case where type or gender filtering left the selection empty although the
    // practice has just one active therapist. That therapist is then chosen anyway. An existing
    // selection is left alone.
    if (auto sole = TherapistService::soleActiveTherapist(all); sole && sole->active && !state().selectedTherapist())
        selectTherapist(*sole);
    addPreSelectedSlotIfNeeded();
    updateWorkingHours();
    startSuggestions();
}

void AddAppointmentViewModel::onOffice(const std::optional<Office>& office) {
    m_officeZip = office ? office->zip : std::nullopt;
    m_schedulingMode = officeSchedulingMode(office);
    m_officeShowsWeekends = office && office->showWeekends.value_or(false);
    const AppointmentDurationPreset previousPreset = m_durationPreset;
    m_durationPreset = appointmentDurationPresetFromValue(office ? office->appointmentDurationPreset : std::nullopt);
    const int slotLength = office && office->slotLength ? int(*office->slotLength) : 60;
    // Compared before setState, while the state still holds the old grid. An office update that
    // changes neither grid nor preset, such as a new zip code, therefore leaves the plans'
    // durations as they are. A practice without a slot length, or no practice at all, counts as 60
    // minutes.
    const bool lengthRuleChanged = slotLength != state().slotLength() || m_durationPreset != previousPreset;
    setState(state().copyWith({.slotLength = slotLength}));
    m_officeLoaded = true;
    // Needs both the new grid in the state and the new m_durationPreset, so it has to stay below
    // the two assignments.
    applyDurationPreset();
    // Plans built before the practice's grid or preset was known get their lengths by the new rule, as the
    // active plan does; otherwise the defaults would depend on which feed came first.
    if (lengthRuleChanged && !state().plans().empty()) {
        std::vector<FinderPlan> plans;
        for (const FinderPlan& plan : state().plans())
            plans.push_back(plan.copyWith({.selectedDuration = resolvePresetDuration(plan.selectedTreatments())}));
        setState(state().copyWith({.plans = std::move(plans)}));
    }
    addPreSelectedSlotIfNeeded();
    startSuggestions();
}

void AddAppointmentViewModel::onTreatments(const std::vector<Treatment>& list) {
    setState(state().copyWith({.treatments = list}));
}

void AddAppointmentViewModel::onOpenPrescriptions(const std::vector<PrescriptionWithDetails>& open) {
    m_openPrescriptions = open;
    // Keeps the first open prescription of each appointment type. For open prescriptions of types
    // A, B, A this keeps the first A and the B. The second A stays in m_openPrescriptions, where
    // alternativePrescriptionsFor can still offer it.
    std::vector<PrescriptionWithDetails> kept;
    std::set<AppointmentType> seen;
    for (const PrescriptionWithDetails& p : open)
        if (seen.insert(p.prescription.appointmentType()).second) kept.push_back(p);
    m_prescriptionsLoaded = true;
    applyActivePrescriptions(kept);
    addPreSelectedSlotIfNeeded();
}

// ---- Plans

void AddAppointmentViewModel::applyActivePrescriptions(const std::vector<PrescriptionWithDetails>& kept) {
    // The first open prescription becomes the active plan when none was given; its amount, treatments and
    // length go into the active plan's fields, where the bar and the snapshot read them.
    if (!state().selectedPrescription() && !kept.empty()) {
        const PrescriptionWithDetails& first = kept.front();
        // Treatments the user has already ticked win over those of the prescription, and the
        // length below is computed from whichever set was used.
        std::vector<Treatment> treatments =
            state().selectedTreatments().empty() ? first.treatments : toVector(state().selectedTreatments());
        AddAppointmentStateChanges c{.selectedTreatments = treatments, .selectedPrescription = first};
        // With automatic confirmation the amount was fixed to one appointment in the constructor
        // and must not be widened here.
        if (!m_autoConfirmFirstSuggestion) c.selectedAmount = appointmentsAmountFromCount(remainingCount(first));
        c.selectedDuration = resolvePresetDuration(treatments);
        setState(state().copyWith(std::move(c)));
        applySelectableTherapists();
        updateWorkingHours();
        startSuggestions();
    }

    // Remembers which prescription each type is planned with, so that a switch to another open
    // prescription of the same type survives the next feed update. A prescription that is no
    // longer open is not remembered, and its type goes back to the first open one.
    std::map<AppointmentType, FinderPlan> earlierByType;
    for (const FinderPlan& plan : state().plans())
        if (plan.prescriptionId() && openById(plan.prescriptionId()))
            earlierByType.insert_or_assign(plan.prescription().prescription.appointmentType(), plan);

    std::vector<PrescriptionWithDetails> toPlan;
    // The selected prescription always gets a plan, even when it is not among the open ones, and
    // takes the place of the kept one of its type. With prescription 7 of type A selected and 3
    // (A) and 5 (B) kept, the plans are for 7 and 5.
    const std::optional<PrescriptionWithDetails> selected = state().selectedPrescription();
    if (selected) toPlan.push_back(openById(selected->prescription.id).value_or(*selected));
    for (const PrescriptionWithDetails& p : kept) {
        if (selected && p.prescription.appointmentType() == selected->prescription.appointmentType()) continue;
        auto earlier = earlierByType.find(p.prescription.appointmentType());
        if (earlier != earlierByType.end())
            toPlan.push_back(openById(earlier->second.prescriptionId()).value_or(earlier->second.prescription()));
        else
            toPlan.push_back(p);
    }
    applyChosenOrder(toPlan);

    // Existing plans are reused by prescription id, so therapists, length and amount set by the
    // user survive while the prescription data is refreshed. A prescription without an id cannot
    // be found again and gets a default plan each time.
    std::map<qint64, FinderPlan> existing;
    for (const FinderPlan& plan : state().plans())
        if (plan.prescriptionId()) existing.emplace(*plan.prescriptionId(), plan);
    std::vector<FinderPlan> plans;
    for (const PrescriptionWithDetails& p : toPlan) {
        auto it = p.prescription.id ? existing.find(*p.prescription.id) : existing.end();
        FinderPlan plan = it != existing.end() ? it->second.copyWith({.prescription = p}) : defaultPlanFor(p);
        plans.push_back(withWizardTherapists(plan));
    }

    AddAppointmentStateChanges c;
    std::optional<PrescriptionWithDetails> active = state().selectedPrescription();
    if (active) {
        // Replaced only when the feed brought different data for the same id. A selected
        // prescription that is no longer open keeps its last known data.
        if (auto current = openById(active->prescription.id); current && !(*current == *active)) {
            active = current;
            c.selectedPrescription = *current;
        }
    }
    int index = 0;
    if (active)
        for (std::size_t i = 0; i < plans.size(); ++i)
            if (plans[i].prescriptionId() == active->prescription.id) {
                index = int(i);
                break;
            }
    // Index and list are written in the same setState, so nobody sees the new index against the
    // old list. The index is 0 when there is no active prescription or no plan for it.
    c.activePlanIndex = index;
    c.plans = plans;
    setState(state().copyWith(std::move(c)));

    if (plans.empty()) return;
    const FinderPlan& activePlan = plans[std::size_t(index)];
    const std::optional<qint64> id = activePlan.prescriptionId();
    std::vector<Therapist> initial = initialTherapistsFor(activePlan.prescription());
    // The therapists chosen beforehand are applied once. While the therapist list is still
    // missing, initialTherapistsFor returns nothing, so this leaves without marking and a later
    // update tries again.
    if (!id || initial.empty() || m_wizardTherapistsApplied.count(*id)) return;
    m_wizardTherapistsApplied.insert(*id);
    // The other plans received their therapists in the loop above through withWizardTherapists.
    // Marking every key now keeps later feed updates from overwriting changes the user has made
    // since.
    for (const auto& [key, ids] : m_initialTherapistsByPrescription) m_wizardTherapistsApplied.insert(key);
    // Copied out before the list is moved in the call below, so the first therapist does not
    // depend on the order in which the arguments are built.
    const Therapist firstTherapist = initial.front();
    setState(state().copyWith({.selectedTherapist = firstTherapist, .selectedTherapists = std::move(initial)}));
    updateWorkingHours();
    startSuggestions();
}

FinderPlan AddAppointmentViewModel::defaultPlanFor(const PrescriptionWithDetails& prescription) const {
    std::vector<Therapist> therapists = initialTherapistsFor(prescription);
    // A choice made beforehand comes first, then the therapist assigned to the patient, then the
    // first active one who fits type and gender. An assigned therapist who is inactive or does not
    // fit the type is not replaced by another, and the plan then starts without a therapist.
    if (therapists.empty()) {
        const std::optional<AppointmentType> type = typeOrNone(prescription);
        std::optional<Therapist> found;
        const auto& patient = state().selectedPatient();
        if (patient && patient->therapistId) {
            for (const TherapistWithDetails& t : m_therapistsWithDetails)
                if (t.therapist.id == patient->therapistId && t.therapist.active && matches(t.therapist, type)) {
                    found = t.therapist;
                    break;
                }
        } else {
            for (const TherapistWithDetails& t : m_therapistsWithDetails)
                if (t.therapist.active && acceptedByPatient(t.therapist) && matches(t.therapist, type)) {
                    found = t.therapist;
                    break;
                }
        }
        if (found) therapists.push_back(*found);
    }
    return FinderPlan(prescription, std::move(therapists), state().selectedFrequency(),
                      appointmentsAmountFromCount(remainingCount(prescription)),
                      resolvePresetDuration(prescription.treatments), prescription.treatments);
}

int AddAppointmentViewModel::resolvePresetDuration(std::span<const Treatment> treatments) const {
    // A fixed preset ignores the treatments. Otherwise their total is rounded up to the slot grid:
    // 15 and 10 minutes on a 20 minute grid make 25, (25 + 19) / 20 is 2 in whole numbers, so the
    // result is 40. Without any treatment time one grid step is used. A grid below 1 returns the
    // plain sum and also keeps the division from dividing by zero.
    if (auto fixed = fixedMinutes(m_durationPreset)) return *fixed;
    const int grid = state().slotLength();
    qint64 sum = 0;
    for (const Treatment& t : treatments) sum += t.duration;
    if (sum < 1) return grid;
    if (grid < 1) return int(sum);
    return int(grid * ((sum + grid - 1) / grid));
}

std::vector<Therapist> AddAppointmentViewModel::initialTherapistsFor(const PrescriptionWithDetails& prescription) const {
    auto it = m_initialTherapistsByPrescription.find(prescription.prescription.id.value_or(-1));
    if (it == m_initialTherapistsByPrescription.end()) return {};
    std::vector<Therapist> out;
    // The outer loop runs over the chosen ids, so their order is kept and the first one becomes
    // the main therapist. Ids missing from the loaded list are skipped. Activity, type and gender
    // are not checked here.
    for (qint64 id : it->second)
        for (const TherapistWithDetails& t : m_therapistsWithDetails)
            if (t.therapist.id == id) {
                out.push_back(t.therapist);
                break;
            }
    return out;
}

FinderPlan AddAppointmentViewModel::withWizardTherapists(const FinderPlan& plan) const {
    const std::optional<qint64> id = plan.prescriptionId();
    if (!id || m_wizardTherapistsApplied.count(*id)) return plan;
    std::vector<Therapist> initial = initialTherapistsFor(plan.prescription());
    if (initial.empty()) return plan;
    return plan.copyWith({.selectedTherapists = std::move(initial)});
}

void AddAppointmentViewModel::applyChosenOrder(std::vector<PrescriptionWithDetails>& list) const {
    const std::span<const qint64> order = state().planOrder();
    if (order.empty() || list.size() < 2) return;
    // Prescriptions missing from the chosen order all get the same last rank, and the stable sort
    // keeps them in their incoming order. With the order 5, 3 the list 3, 8, 5 becomes 5, 3, 8.
    const auto rank = [&](const PrescriptionWithDetails& p) {
        const qint64 id = p.prescription.id.value_or(-1);
        const auto it = std::find(order.begin(), order.end(), id);
        return it == order.end() ? std::ptrdiff_t(order.size()) : it - order.begin();
    };
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

std::optional<PrescriptionWithDetails> AddAppointmentViewModel::openById(std::optional<qint64> id) const {
    // An empty id has to stop here, because two empty optionals compare equal and would match any
    // prescription without an id.
    if (!id) return std::nullopt;
    for (const PrescriptionWithDetails& p : m_openPrescriptions)
        if (p.prescription.id == id) return p;
    return std::nullopt;
}

void AddAppointmentViewModel::fillPlanDefaults() {
    if (state().plans().empty()) return;
    std::vector<FinderPlan> plans;
    for (const FinderPlan& plan : state().plans()) {
        // Plans are left without therapists when the prescriptions arrive before the therapist
        // list. Those gaps are filled now, and just the therapists are taken from the default
        // plan, so other settings of the plan stay.
        if (!plan.selectedTherapists().empty()) {
            plans.push_back(plan);
            continue;
        }
        plans.push_back(plan.copyWith({.selectedTherapists = toVector(defaultPlanFor(plan.prescription()).selectedTherapists())}));
    }
    setState(state().copyWith({.plans = std::move(plans)}));
}

bool AddAppointmentViewModel::acceptedByPatient(const Therapist& t) const {
    const auto& patient = state().selectedPatient();
    return !patient || patient->acceptsTherapistGender(t.gender);
}

void AddAppointmentViewModel::applySelectableTherapists() {
    std::optional<AppointmentType> type;
    if (const auto& p = state().selectedPrescription()) type = typeOrNone(*p);
    std::vector<Therapist> selectable;
    for (const TherapistWithDetails& t : m_therapistsWithDetails)
        if (t.therapist.active && acceptedByPatient(t.therapist) && matches(t.therapist, type))
            selectable.push_back(t.therapist);
    std::vector<Therapist> selection = toVector(state().selectedTherapists());
    // Before the therapists are loaded the selection is left alone, as filtering against an empty
    // list would wipe it. Afterwards each selected therapist is swapped for the fresh record with
    // the same id, and those no longer selectable drop out. If none is left, the first selectable
    // one steps in.
    if (!m_therapistsWithDetails.empty()) {
        std::vector<Therapist> kept;
        for (const Therapist& s : selection)
            for (const Therapist& t : selectable)
                if (t.id == s.id) {
                    kept.push_back(t);
                    break;
                }
        if (kept.empty() && !selectable.empty()) kept.push_back(selectable.front());
        selection = std::move(kept);
    }
    // selectedTherapist has to stay the first entry of selectedTherapists, so an empty selection
    // passes an explicit empty value instead of leaving the old therapist in place.
    const CopyArg<Therapist> first = selection.empty() ? CopyArg<Therapist>(std::nullopt) : CopyArg<Therapist>(selection.front());
    setState(state().copyWith({.therapists = std::move(selectable), .selectedTherapist = first, .selectedTherapists = selection}));
}

void AddAppointmentViewModel::setTherapists(std::vector<Therapist> therapists) {
    // Read before the list is moved into the state below.
    const CopyArg<Therapist> first =
        therapists.empty() ? CopyArg<Therapist>(std::nullopt) : CopyArg<Therapist>(therapists.front());
    setState(state().copyWith({.selectedTherapist = first, .selectedTherapists = std::move(therapists)}));
    updateWorkingHours();
    startSuggestions();
}

void AddAppointmentViewModel::selectTherapist(const Therapist& therapist) { setTherapists({therapist}); }

// ---- Derived values

std::vector<Therapist> AddAppointmentViewModel::allTherapists() const {
    std::vector<Therapist> out;
    for (const TherapistWithDetails& t : m_therapistsWithDetails)
        if (t.therapist.active) out.push_back(t.therapist);
    return out;
}

std::vector<Therapist> AddAppointmentViewModel::selectableTherapistsFor(const FinderPlan& plan) const {
    // Filters by the type of the given plan, whereas the therapists stored in the state are
    // filtered by the active prescription.
    const std::optional<AppointmentType> type = typeOrNone(plan.prescription());
    std::vector<Therapist> out;
    for (const Therapist& t : allTherapists())
        if (acceptedByPatient(t) && matches(t, type)) out.push_back(t);
    return out;
}

bool AddAppointmentViewModel::isSingleTherapistPractice() const {
    std::vector<Therapist> all;
    for (const TherapistWithDetails& t : m_therapistsWithDetails) all.push_back(t.therapist);
    return TherapistService::soleActiveTherapist(all).has_value();
}

std::vector<PrescriptionWithDetails>
AddAppointmentViewModel::alternativePrescriptionsFor(const PrescriptionWithDetails& prescription) const {
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : m_openPrescriptions)
        if (p.prescription.appointmentType() == prescription.prescription.appointmentType() &&
            p.prescription.id != prescription.prescription.id)
            out.push_back(p);
    return out;
}

std::vector<FinderColumnPlan> AddAppointmentViewModel::columnPlans() const {
    const std::span<const FinderPlan> plans = state().plans();
    // Columns make sense from two plans on, so a single plan gives an empty result.
    if (plans.size() < 2) return {};
    const auto& selected = state().selectedPrescription();
    std::vector<FinderColumnPlan> out;
    for (const FinderPlan& plan : plans) {
        // The active plan is edited in the state's selected fields, so its entry in the list may
        // be out of date. Therapists and length are therefore read from the state for that plan
        // and from the entry for the others.
        const bool isActive = selected && plan.prescriptionId() == selected->prescription.id;
        const std::vector<Therapist> therapists =
            isActive ? toVector(state().selectedTherapists()) : toVector(plan.selectedTherapists());
        const std::optional<int> duration = isActive ? state().selectedDuration() : plan.selectedDuration();
        // One plan without a therapist empties the whole result, so callers get either a column
        // for each plan or none. Otherwise the first therapist leads and the rest are fallbacks:
        // 4, 9, 2 gives 4 with 9 and 2 behind.
        if (therapists.empty()) return {};
        out.push_back({.prescriptionId = plan.prescriptionId(),
                       .therapist = therapists.front(),
                       .fallbackTherapists = std::vector<Therapist>(therapists.begin() + 1, therapists.end()),
                       .durationMinutes = duration.value_or(60)});
    }
    return out;
}

std::optional<FinderPlan> AddAppointmentViewModel::activePlanSnapshot() const {
    const AddAppointmentState& s = state();
    if (!s.selectedPrescription()) return std::nullopt;
    return FinderPlan(*s.selectedPrescription(), toVector(s.selectedTherapists()), s.selectedFrequency(),
                      s.selectedAmount(), s.selectedDuration(), toVector(s.selectedTreatments()));
}

// ---- Visible hours and the preselected slot

void AddAppointmentViewModel::updateWorkingHours() {
    if (m_therapistsWithDetails.empty()) {
        // Silent while the list is still on its way, and reported once an empty list has really
        // arrived.
        if (m_therapistsLoaded) toast().logInfo(context(), u"Keine Therapeuten gefunden."_qs);
        return;
    }
    // These pointers look into m_therapistsWithDetails, so that list must not change until the
    // hours have been collected.
    std::vector<const TherapistWithDetails*> chosen;
    const std::span<const Therapist> selected = state().selectedTherapists();
    for (const TherapistWithDetails& t : m_therapistsWithDetails) {
        const bool isSelected = std::any_of(selected.begin(), selected.end(), [&](const Therapist& s) { return s.id == t.therapist.id; });
        // With nothing selected, all therapists count, so the visible hours span the whole
        // practice.
        if (selected.empty() || isSelected) chosen.push_back(&t);
    }
    if (chosen.empty()) {
        toast().logBlocked(context(), u"Keinen passenden Therapeuten gefunden."_qs);
        return;
    }
    std::optional<TimeOfDay> start, end;
    const auto take = [&](const TimeOfDay& s, const TimeOfDay& e) {
        if (!start || earlier(s, *start)) start = s;
        if (!end || earlier(*end, e)) end = e;
    };
    for (const TherapistWithDetails* t : chosen) {
        for (const TherapistWorkingHour& h : t->workingHours) take(h.startTime, h.endTime);
        // Shifts widen the range in roster mode only. In other modes they have no influence on the
        // visible hours.
        if (m_schedulingMode == SchedulingMode::roster)
            for (const TherapistShift& s : t->shifts) take(s.startTime, s.endTime);
    }
    if (!start || !end) return;
    const int opening = start->hour;
    // Opening is cut down and closing rounded up to full hours, so 7:45 to 18:30 shows 7 to 19,
    // while an end at 18:00 stays 18. If no hours are known, or the range would be empty or
    // reversed, the previous hours stay.
    const int closing = end->hour + (end->minute > 0 ? 1 : 0);
    if (opening < closing) setState(state().copyWith({.openingHour = opening, .closingHour = closing}));
}

void AddAppointmentViewModel::addPreSelectedSlotIfNeeded() {
    // Waits for the therapists and the open prescriptions as well: the slot's therapist and prescription
    // are the ones the planner settles on, whichever feed comes last.
    if (!m_preSelectedStart || m_preSelectedSlotAdded || !m_officeLoaded || !m_therapistsLoaded || !m_prescriptionsLoaded ||
        !state().selectedTherapist())
        return;
    // Set before the slot is added, so later feed updates, which call this method again, cannot
    // add it a second time.
    m_preSelectedSlotAdded = true;
    int minutes = state().selectedDuration().value_or(state().slotLength());
    // A dragged length of at least one minute wins over the selected duration, which in turn wins
    // over the slot length. With 40 minutes selected and 25 dragged from 9:00, the slot ends at
    // 9:25.
    if (m_draggedDurationMinutes && *m_draggedDurationMinutes >= 1) minutes = *m_draggedDurationMinutes;
    addToConfirmed({Timestamp::fromQDateTime(*m_preSelectedStart),
                    Timestamp::fromQDateTime(m_preSelectedStart->addSecs(qint64(minutes) * 60))});
}

}  // namespace halvex
