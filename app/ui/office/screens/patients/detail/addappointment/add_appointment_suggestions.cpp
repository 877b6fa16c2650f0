// The planner's suggestion run, its preview and the typed availability.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/timer_source.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_dao.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/appointmentfinder/local_time.h"
#include "data/services/availability/availability_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QPointer>

#include <algorithm>
#include <set>
#include <tuple>

namespace halvex {

namespace {

constexpr int kMoreWeeks = 20;
// Compared with the weeks before an extension, so the span can end above it: 20 grows to 40, 40 to
// 60, and 60 is no longer extended automatically.
constexpr int kExtensionLimitWeeks = 50;
constexpr int kFallbackPairMinutes = 60;
constexpr int kStandaloneStepMinutes = 15;
constexpr int kParseWeeks = 20;
constexpr auto kTypingDelay = std::chrono::milliseconds(350);
constexpr auto kAiInputLogDelay = std::chrono::milliseconds(3000);
const QString kAiInputSource = u"appointment_finder"_qs;

// Merges two kinds of absence, no prescription and a prescription without id, into none. Two such
// values compare equal.
std::optional<qint64> idOf(const std::optional<PrescriptionWithDetails>& p) {
    return p ? p->prescription.id : std::nullopt;
}

std::optional<int> amountCount(std::optional<AppointmentsAmount> a) {
    if (!a) return std::nullopt;
    return enumEntry(*a).count;
}

// Times per week and week interval of a plan's rhythm; a one-time plan has no rhythm.
std::pair<std::optional<int>, int> rhythm(std::optional<AppointmentsAmount> amount, std::optional<AppointmentFrequency> f) {
    // Tested before the frequency, so a frequency that is still selected has no effect on a
    // one-time plan.
    if (amount == AppointmentsAmount::oneTime) return {std::nullopt, 1};
    if (!f) return {std::nullopt, 1};
    return {timesPerWeek(*f), weekInterval(*f)};
}

// Spans from the state go stale when setState replaces it, so data used across a wait is copied
// first.
template <typename T>
std::vector<T> toVectorCopy(std::span<const T> s) {
    return {s.begin(), s.end()};
}

// Preview events differ only in range and payload (day is the start, texts are empty).
using EventKey = std::tuple<qint64, qint64, int, qint64, qint64>;
EventKey keyOf(const TimelineEvent<PreviewCalendarEvent>& e) {
    const PreviewCalendarEvent p = e.payload.value_or(PreviewCalendarEvent{});
    return {e.start.micros(), e.end.micros(), int(p.type), p.therapistId.value_or(-1), p.prescriptionId.value_or(-1)};
}

}  // namespace

TimerSource& AddAppointmentViewModel::timers() const { return m_deps.timers ? *m_deps.timers : TimerSource::system(); }

bool AddAppointmentViewModel::isOneTime() const { return state().selectedAmount() == AppointmentsAmount::oneTime; }

// Needs both the office setting and a considered therapist who works on a weekend. With a
// therapist selected only that one counts, otherwise everyone loaded.
bool AddAppointmentViewModel::showWeekends() const {
    if (!m_officeShowsWeekends) return false;
    std::vector<const TherapistWithDetails*> considered;
    const auto& selected = state().selectedTherapist();
    for (const TherapistWithDetails& t : m_therapistsWithDetails)
        if (!selected || t.therapist.id == selected->id) considered.push_back(&t);
    for (const TherapistWithDetails* t : considered) {
        if (m_schedulingMode == SchedulingMode::roster) {
            // Qt numbers weekdays from 1 for Monday, so 6 and 7 are Saturday and Sunday; the
            // working hours below count from 0, where the same days are 5 and 6.
            for (const TherapistShift& s : t->shifts)
                if (s.date.toLocal().date().dayOfWeek() >= 6) return true;
        } else {
            for (const TherapistWorkingHour& h : t->workingHours)
                if (h.weekday == 5 || h.weekday == 6) return true;
        }
    }
    return false;
}

// Starts a run without waiting for it. A QCoro task begins at once and runs on after its handle is
// dropped, so the members it changes before its first wait are already changed on return.
void AddAppointmentViewModel::startSuggestions() {
    ++m_suggestionRequests;
    auto t = updateSuggestions();
}

// Computes one full round for the current configuration: load the patient's appointments and the
// meetings, compute the active plan, place the other plans around it, store the result, then
// either confirm suggestions or refresh the preview. Each wait may let another run start or the
// view model go away, so current() is tested after each one before members are touched.
QCoro::Task<void> AddAppointmentViewModel::updateSuggestions(std::optional<int> weeksArg) {
    OwnerGuard<AddAppointmentViewModel> self(this);
    // Raised before the first wait, so it also retires runs that are suspended now. If run 4 waits
    // for appointments and run 5 starts, run 4 wakes, finds 5 instead of 4 and returns without
    // writing.
    const quint64 generation = ++m_suggestionGeneration;
    // Only the latest run writes; an earlier one that finishes later would show a left configuration.
    const auto current = [&] { return self && !self->isDisposed() && self->m_suggestionGeneration == generation; };

    const int weeks = weeksArg.value_or(state().showWeeks());
    std::vector<Therapist> therapists;
    for (const Therapist& t : state().selectedTherapists())
        if (t.id) therapists.push_back(t);
    const auto& patient = state().selectedPatient();
    // Without a saved patient or a therapist with an id, the old suggestions and preview stay as
    // they are, though the runs before this one are retired already.
    if (!patient || !patient->id || therapists.empty()) co_return;
    const qint64 patientId = *patient->id;
    const Dependencies deps = m_deps;

    std::vector<Appointment> patientAppointments;
    if (deps.patientAppointments) patientAppointments = co_await deps.patientAppointments(patientId, weeks);
    if (!current()) co_return;

    // The visible hours only widen, to show every appointment of the patient.
    int opening = state().openingHour(), closing = state().closingHour();
    for (const Appointment& a : patientAppointments) {
        const QTime start = a.start.toLocal().toQDateTime().time();
        const QTime end = a.end.toLocal().toQDateTime().time();
        if (start.hour() < opening) opening = start.hour();
        // An end inside an hour counts as the next full hour: 18:20 gives 19, 18:00 stays 18, and
        // 23:10 gives 24, which the preview handles as midnight.
        const int endHour = end.hour() + (end.minute() != 0 ? 1 : 0);
        if (endHour > closing) closing = endHour;
    }
    if (opening != state().openingHour() || closing != state().closingHour())
        setState(state().copyWith({.openingHour = opening, .closingHour = closing}));

    std::vector<TherapistMeeting> meetings;
    if (deps.meetings) meetings = co_await deps.meetings();
    if (!current()) co_return;
    std::erase_if(meetings, [](const TherapistMeeting& m) { return m.deleted; });

    // From Monday of this week to the end of the last day the multi-week view shows.
    const QDate today = Clock::now().toLocal().date();
    // On a Wednesday with 20 weeks the window starts two days back, on Monday, and ends at the
    // midnight that lies 141 days after today.
    const DateTimeRange window{Timestamp::localMidnight(today.addDays(-(today.dayOfWeek() - 1))),
                               Timestamp::localMidnight(today.addDays(qint64(weeks) * 7 + 1))};

    const std::vector<FinderSlot> confirmed = toVectorCopy(state().confirmedSlots());
    const bool severalPlans = state().plans().size() > 1;
    // The plan's own confirmed slots. A single plan owns every confirmed slot, even one without a
    // prescription; among several plans the ids have to match, and a plan without id owns nothing.
    const auto own = [&](std::optional<qint64> id) {
        std::vector<ChosenSlot> out;
        for (const FinderSlot& s : confirmed)
            if (!severalPlans || (id && idOf(s.prescription) == id)) out.push_back({s.range, s.therapist.id});
        return out;
    };
    // Confirmed times of the other plans, which this plan has to avoid. With two plans 7 and 8,
    // own(7) holds the slots of 7, and foreign(7) those of 8 as well as any without a
    // prescription.
    const auto foreign = [&](std::optional<qint64> id) {
        std::vector<DateTimeRange> out;
        if (!severalPlans) return out;
        for (const FinderSlot& s : confirmed)
            if (idOf(s.prescription) != id) out.push_back(s.range);
        return out;
    };

    const std::optional<qint64> activeId = idOf(state().selectedPrescription());
    const std::optional<int> amount = amountCount(state().selectedAmount());
    const auto [activeTimes, activeInterval] = rhythm(state().selectedAmount(), state().selectedFrequency());
    const std::optional<int> activeDuration = state().selectedDuration();
    const std::vector<FinderPlan> plans = toVectorCopy(state().plans());
    const bool pairing = state().pairAppointments();

    // The active plan goes first because its suggestions are both occupied time and anchors for
    // the others.
    PlanAvailability active = co_await computeAvailability(amount, own(activeId), activeDuration, foreign(activeId),
                                                           meetings, patientAppointments, activeId, window, therapists,
                                                           activeTimes, activeInterval, weeks);
    if (!current()) co_return;
    // The active plan's maps are stored now; those by prescription are collected in locals and
    // stored together after the last wait, so no reader sees a half-filled map.
    m_activeAvailability = active.cut;
    m_activeBlocked = active.blocked;
    std::map<qint64, AvailabilityMap> availabilityById;
    std::map<qint64, BlockedMap> blockedById;
    if (activeId) {
        availabilityById[*activeId] = active.cut;
        blockedById[*activeId] = active.blocked;
    }

    std::vector<CalendarEntry> preview = active.entries;
    for (CalendarEntry& e : preview) {
        if (e.type != CalendarEntryType::patientNew) continue;
        // Set only from the confirmed slot with the same range, so an entry that matches none
        // carries no prescription. The first match wins.
        e.prescriptionId.reset();
        for (const FinderSlot& s : confirmed)
            if (s.range == e.range) {
                e.prescriptionId = idOf(s.prescription);
                break;
            }
    }
    const std::vector<DateTimeRange> suggestions = active.suggestions;

    // Times at which the patient is already taken. Each pair placed below is added, so plans
    // earlier in the list get their places first and later ones work around them.
    std::vector<DateTimeRange> occupied;
    for (const Appointment& a : patientAppointments) occupied.push_back({a.start, a.end});
    for (const FinderSlot& s : confirmed) occupied.push_back(s.range);
    occupied.insert(occupied.end(), suggestions.begin(), suggestions.end());
    std::vector<FinderSlot> paired;

    for (const FinderPlan& plan : plans) {
        const std::optional<qint64> id = plan.prescriptionId();
        if (!id || id == activeId) continue;
        std::vector<Therapist> planTherapists;
        for (const Therapist& t : plan.selectedTherapists())
            if (t.id) planTherapists.push_back(t);
        if (planTherapists.empty()) continue;
        const std::optional<int> planAmount = amountCount(plan.selectedAmount());
        const auto [times, interval] = rhythm(plan.selectedAmount(), plan.selectedFrequency());
        const std::optional<int> planDuration = plan.selectedDuration();
        PlanAvailability computed = co_await computeAvailability(planAmount, own(id), planDuration, foreign(id), meetings,
                                                                 patientAppointments, id, window, planTherapists, times,
                                                                 interval, weeks);
        if (!current()) co_return;
        availabilityById[*id] = computed.cut;
        blockedById[*id] = computed.blocked;

        std::vector<QDate> usedDays;
        int alreadyConfirmed = 0;
        for (const FinderSlot& s : confirmed)
            if (idOf(s.prescription) == id) {
                usedDays.push_back(s.range.start.toLocal().date());
                ++alreadyConfirmed;
            }
        // A plan without an amount counts as 0, which leaves nothing to place. With a count of 6
        // and 2 confirmed slots, 4 remain.
        const int remaining = planAmount.value_or(0) - alreadyConfirmed;
        const int d = planDuration.value_or(activeDuration.value_or(kFallbackPairMinutes));
        std::vector<Pair> placed;
        if (pairing) {
            // Confirmed slots of the active plan serve as anchors beside its open suggestions, so
            // pairing still has something to go by when only confirmed ones exist.
            std::vector<DateTimeRange> anchors = suggestions;
            for (const ChosenSlot& c : own(activeId)) anchors.push_back(c.range);
            placed = pairSuggestions(computed.cut, usedDays, d, remaining, occupied, planTherapists, computed.suggestions,
                                     anchors);
        } else {
            placed = standalonePairs(computed.cut, d, remaining, occupied, computed.suggestions, planTherapists);
        }
        for (const Pair& p : placed) {
            paired.push_back({p.range, p.therapist, plan.prescription()});
            occupied.push_back(p.range);
        }
        // The finder's suggestions for this plan are shown as mere free time, since the places
        // chosen above are its real suggestions and are added after the loop. The patient's old
        // appointments are left out because the active plan was computed from the same
        // appointments.
        for (CalendarEntry e : computed.entries) {
            switch (e.type) {
            case CalendarEntryType::appointmentSuggestion:
                e.type = CalendarEntryType::patientAvailable;
                e.prescriptionId = id;
                break;
            case CalendarEntryType::patientNew: e.prescriptionId = id; break;
            case CalendarEntryType::patientOld: continue;
            default: break;
            }
            preview.push_back(e);
        }
        for (const Pair& p : placed)
            preview.push_back({CalendarEntryType::appointmentSuggestion, p.range, p.therapist.id, id});
    }
    m_availabilityByPrescription = std::move(availabilityById);
    m_blockedByPrescription = std::move(blockedById);
    setState(state().copyWith({.suggestions = suggestions, .pairedSuggestions = paired}));

    // The suggestions of a prescription created just before are its preselected appointments, once the
    // therapists, the practice's grid and the availability text are known.
    if (m_preselectSuggestions && m_therapistsLoaded && m_officeLoaded &&
        state().confirmedSlots().empty() && !suggestions.empty() &&
        (m_availability->text().isEmpty() || state().availableSlots())) {
        // Cleared before the call, so a run started while confirming can't preselect again. This
        // run then ends without touching the preview.
        m_preselectSuggestions = false;
        confirmAll(true);
        co_return;
    }

    // Confirms a single slot, and waits until a typed text has been turned into times and a
    // preselected therapist, if there is one, is actually selected.
    if (m_autoConfirmFirstSuggestion && state().confirmedSlots().empty() && !suggestions.empty() &&
        (m_availability->text().isEmpty() || state().availableSlots()) &&
        (!m_preSelectedTherapistId ||
         (state().selectedTherapist() && state().selectedTherapist()->id == m_preSelectedTherapistId))) {
        m_autoConfirmFirstSuggestion = false;
        const DateTimeRange first = *std::min_element(
            suggestions.begin(), suggestions.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        addToConfirmed(first);
        co_return;
    }

    // The preview shows each entry within the visible hours of its day; the store changes by difference.
    // The days of the window are converted once; each entry looks its day up.
    std::vector<TimelineEvent<PreviewCalendarEvent>> events;
    events.reserve(preview.size());
    const LocalDays days(window.start, window.end);
    const int openHour = state().openingHour(), closeHour = state().closingHour();
    for (const CalendarEntry& e : preview) {
        const QDate day = days.dateOf(e.range.start);
        const Timestamp from = days.at(day, db::TimeOfDay{openHour, 0});
        // 24 is not a time of day, so a closing hour of 24 becomes the next midnight.
        const Timestamp to = closeHour >= 24 ? days.midnight(day.addDays(1)) : days.at(day, db::TimeOfDay{closeHour, 0});
        if (!(e.range.start < to && from < e.range.end)) continue;
        // Cuts the entry to the visible hours: 6:00 to 8:00 with opening hour 7 becomes 7:00 to
        // 8:00. The test after it drops what has no length left.
        const Timestamp start = std::max(e.range.start, from);
        const Timestamp end = std::min(e.range.end, to);
        if (!(start < end)) continue;
        events.push_back({.day = start,
                          .start = start,
                          .end = end,
                          .payload = PreviewCalendarEvent{.therapistId = e.therapist, .type = e.type, .prescriptionId = e.prescriptionId}});
    }
    // Old and new events are compared by key, so events present in both stay in the store
    // untouched and only the difference is removed or added.
    std::set<EventKey> fresh;
    for (const auto& e : events) fresh.insert(keyOf(e));
    std::set<EventKey> stored;
    std::vector<TimelineEvent<PreviewCalendarEvent>> gone;
    for (const auto& e : m_previewEvents.events()) {
        const EventKey k = keyOf(e);
        stored.insert(k);
        if (!fresh.count(k)) gone.push_back(e);
    }
    for (const auto& e : gone) m_previewEvents.remove(e);
    std::vector<TimelineEvent<PreviewCalendarEvent>> added;
    // insert reports false for a key already stored or already added in this loop, so duplicates
    // among the new events go in once.
    for (const auto& e : events)
        if (stored.insert(keyOf(e)).second) added.push_back(e);
    if (!added.empty()) m_previewEvents.addAll(added);

    const int wanted = amount.value_or(0);
    // loadMoreWeeks calls this method again, so the extension repeats until there are enough
    // suggestions or the limit is reached. Without an amount, wanted is 0 and it doesn't start. It
    // isn't awaited, so this run ends here.
    if (!m_hasInitialShowWeeks && int(suggestions.size()) < wanted && state().showWeeks() < kExtensionLimitWeeks)
        auto t = loadMoreWeeks();
}

// Asks the finder once per therapist and joins the answers. The first therapist with an id
// supplies the patient's entries and the suggestions; the others add blocked times and whatever
// free time the priority cut leaves them. The arguments come by value, so the coroutine frame owns
// them across its waits.
QCoro::Task<PlanAvailability> AddAppointmentViewModel::computeAvailability(
    std::optional<int> amount, std::vector<ChosenSlot> ownConfirmed, std::optional<int> durationMinutes,
    std::vector<DateTimeRange> foreignConfirmed, std::vector<TherapistMeeting> meetings,
    std::vector<Appointment> patientAppointments, std::optional<qint64> prescriptionId, DateTimeRange window,
    std::vector<Therapist> therapists, std::optional<int> timesPerWeek, int weekInterval, int weeks) {
    // Everything read from the view model is read before the first wait.
    const Dependencies deps = m_deps;
    const std::vector<TherapistWithDetails> details = m_therapistsWithDetails;
    // Without any stated availability the patient can come whenever the therapist is free; a text that
    // could not be read yet gives no times.
    const std::vector<DateTimeRange> patientAvailability =
        state().availableSlots() ? *state().availableSlots()
        : m_availability->text().trimmed().isEmpty() ? std::vector<DateTimeRange>{window}
                                                     : std::vector<DateTimeRange>{};
    const std::optional<QString> zip = m_officeZip;
    const bool weekends = showWeekends();
    const SchedulingMode mode = m_schedulingMode;
    const int grid = state().slotLength();

    std::vector<qint64> ids;
    for (const Therapist& t : therapists)
        if (t.id) ids.push_back(*t.id);
    PlanAvailability out;
    AvailabilityMap available;
    std::vector<CalendarEntry> firstOwn, blockedEntries, firstAvailable;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const qint64 id = ids[i];
        std::vector<Appointment> booked;
        if (deps.therapistAppointments) booked = co_await deps.therapistAppointments(id, weeks);
        TherapistSchedule schedule;
        if (deps.therapistSchedule) schedule = co_await deps.therapistSchedule(id);
        std::erase_if(schedule.absences, [](const TherapistAbsence& a) { return a.deleted; });
        int rotationWeeks = 1;
        std::optional<Timestamp> anchor;
        for (const TherapistWithDetails& t : details)
            if (t.therapist.id == id) {
                rotationWeeks = int(t.therapist.rotationWeeks.value_or(1));
                anchor = t.therapist.rotationAnchorDate;
                break;
            }
        FinderInput input{.amount = amount,
                          .timesPerWeek = timesPerWeek,
                          .durationMinutes = durationMinutes,
                          .window = window,
                          .patientAppointments = patientAppointments,
                          .patientAvailability = patientAvailability,
                          .newSlots = ownConfirmed,
                          .absences = std::move(schedule.absences),
                          .workingHours = std::move(schedule.workingHours),
                          .postalCode = zip,
                          .showWeekends = weekends,
                          .rotationAnchorDate = anchor,
                          .rotationWeeks = rotationWeeks,
                          .schedulingMode = mode,
                          .slotMinutes = grid,
                          .meetings = meetings,
                          .shifts = std::move(schedule.shifts),
                          .weekInterval = weekInterval};
        for (const Appointment& a : booked) input.therapistBookedRanges.push_back({a.start, a.end});
        // Slots confirmed for other plans are the same patient's time, so they count as booked for
        // each therapist here, whoever takes them.
        input.therapistBookedRanges.insert(input.therapistBookedRanges.end(), foreignConfirmed.begin(), foreignConfirmed.end());
        const std::vector<CalendarEntry> entries = deps.finder ? deps.finder->getCalenderEntries(input) : std::vector<CalendarEntry>{};

        std::vector<DateTimeRange>& avail = available[id];
        std::vector<DateTimeRange>& blocked = out.blocked[id];
        for (const CalendarEntry& e : entries) {
            switch (e.type) {
            case CalendarEntryType::patientAvailable:
            case CalendarEntryType::appointmentSuggestion: avail.push_back(e.range); break;
            case CalendarEntryType::therapistBlocked:
                blocked.push_back(e.range);
                blockedEntries.push_back({e.type, e.range, id, prescriptionId});
                break;
            default: break;
            }
            // Each input holds the same patient appointments and own slots, so taking these
            // entries from further therapists would repeat them.
            if (i != 0) continue;
            switch (e.type) {
            case CalendarEntryType::patientOld:
            case CalendarEntryType::patientNew: firstOwn.push_back(e); break;
            case CalendarEntryType::appointmentSuggestion:
                out.suggestions.push_back(e.range);
                firstAvailable.push_back({e.type, e.range, id, prescriptionId});
                break;
            case CalendarEntryType::patientAvailable: firstAvailable.push_back({e.type, e.range, id, prescriptionId}); break;
            default: break;
            }
        }
    }
    out.cut = cutAvailabilityByPriority(ids, available);
    out.entries = std::move(firstOwn);
    out.entries.insert(out.entries.end(), blockedEntries.begin(), blockedEntries.end());
    out.entries.insert(out.entries.end(), firstAvailable.begin(), firstAvailable.end());
    for (std::size_t i = 1; i < ids.size(); ++i)
        for (const DateTimeRange& r : out.cut[ids[i]])
            out.entries.push_back({CalendarEntryType::patientAvailable, r, ids[i], prescriptionId});
    co_return out;
}

// Places another plan on its own, using the active plan's times only to avoid them. Each
// suggestion yields at most one pair: itself if free, otherwise the first free place at or after
// its start on the same day in a therapist's remaining time. Therapists are tried in order, and
// the result holds at most `remaining` pairs.
std::vector<Pair> AddAppointmentViewModel::standalonePairs(const AvailabilityMap& cut, int durationMinutes, int remaining,
                                                           const std::vector<DateTimeRange>& occupied,
                                                           const std::vector<DateTimeRange>& suggestions,
                                                           const std::vector<Therapist>& therapists) {
    std::vector<Pair> placed;
    if (remaining <= 0 || therapists.empty()) return placed;
    std::vector<DateTimeRange> taken = occupied;
    const auto free = [&](const DateTimeRange& r) {
        return std::none_of(taken.begin(), taken.end(), [&](const DateTimeRange& o) { return rangesOverlap(r, o); });
    };
    const qint64 length = qint64(durationMinutes) * kMicrosPerMinute;
    const qint64 step = qint64(kStandaloneStepMinutes) * kMicrosPerMinute;
    for (const DateTimeRange& s : suggestions) {
        if (int(placed.size()) >= remaining) break;
        for (const Therapist& t : therapists) {
            std::optional<DateTimeRange> candidate;
            // The suggestions come from the plan's first therapist, so a free one goes to the
            // first in the list as it stands.
            if (free(s)) {
                candidate = s;
            } else if (t.id) {
                const auto it = cut.find(*t.id);
                if (it != cut.end())
                    for (const DateTimeRange& w : it->second) {
                        if (w.start.toLocal().date() != s.start.toLocal().date()) continue;
                        // Example with 40 minutes: the suggestion 9:00 to 9:40 is taken and the
                        // window ends at 11:00. Starts at 9:00, 9:15 and 9:30 overlap it, 9:45 to
                        // 10:25 is free and is chosen. Without a free place the last start tried
                        // is 10:15, as 10:30 would end at 11:10.
                        for (Timestamp from = std::max(w.start, s.start); !(w.end < from.addMicros(length));
                             from = from.addMicros(step)) {
                            const DateTimeRange r{from, from.addMicros(length)};
                            if (free(r)) {
                                candidate = r;
                                break;
                            }
                        }
                        if (candidate) break;
                    }
            }
            if (candidate) {
                placed.push_back({*candidate, t});
                taken.push_back(*candidate);
                break;
            }
        }
    }
    return placed;
}

// Widens the span by 20 weeks, parses the text again for it, since the slots so far cover the
// shorter span only, and runs the suggestions once more.
QCoro::Task<void> AddAppointmentViewModel::loadMoreWeeks() {
    OwnerGuard<AddAppointmentViewModel> self(this);
    const int weeks = state().showWeeks() + kMoreWeeks;
    setState(state().copyWith({.loading = true, .showWeeks = weeks}));
    const QString text = m_availability->text();
    if (!text.isEmpty() && m_deps.availabilityParser) {
        const std::optional<std::vector<DateTimeRange>> parsed = co_await m_deps.availabilityParser->fetchAndParseAvailability(text, weeks);
        if (!self || self->isDisposed()) co_return;
        // A failed AI answer keeps the availability already parsed instead of emptying every suggestion.
        if (parsed) setState(state().copyWith({.availableSlots = *parsed}));
    }
    ++m_suggestionRequests;
    co_await updateSuggestions(weeks);
    // Asks only whether the view model lives, not whether the run is still the latest, so loading
    // goes off even if a newer run took over.
    if (!self || self->isDisposed()) co_return;
    setState(state().copyWith({.loading = false}));
}

// ---- Typed availability

void AddAppointmentViewModel::logAiInput(const QString& text) {
    if (m_deps.aiInputLog) auto t = m_deps.aiInputLog->log(kAiInputSource, text);
}

// Each change of the text restarts two timers: one logs the text, the other parses it and runs the
// suggestions.
void AddAppointmentViewModel::onAvailabilityTyped() {
    const QString text = m_availability->text();
    if (m_lastTypedAvailability && *m_lastTypedAvailability == text) return;
    m_typingTimer.cancel();
    m_aiInputLogTimer.cancel();
    OwnerGuard<AddAppointmentViewModel> self(this);
    m_aiInputLogTimer = timers().singleShot(kAiInputLogDelay, [self] {
        const QPointer<AddAppointmentViewModel> vm = self;
        if (!vm || vm->isDisposed()) return;
        const QString current = vm->m_availability->text();
        vm->m_aiInputLogTimer.cancel();
        vm->logAiInput(current);
    });
    // Such a text is left to submitAvailability; the timer for the log is already running.
    if (!text.isEmpty() && AppointmentSuggestionsServiceImpl::needsGemini(text)) return;
    m_typingTimer = timers().singleShot(kTypingDelay, [self, text] {
        const QPointer<AddAppointmentViewModel> owner = self;
        const QString typed = text;
        if (!owner || owner->isDisposed()) return;
        owner->m_typingTimer.cancel();
        // A coroutine lambda's captures live in the closure, which may end with the timer call,
        // while its parameters are copied into the coroutine frame and survive the wait.
        auto run = [](OwnerGuard<AddAppointmentViewModel> vm, QString text) -> QCoro::Task<void> {
            // Set before the wait, so the same text reported during the parse starts no second
            // one.
            vm->m_lastTypedAvailability = text;
            std::optional<std::vector<DateTimeRange>> parsed;
            if (!text.isEmpty() && vm->m_deps.availabilityParser)
                parsed = co_await vm->m_deps.availabilityParser->fetchAndParseAvailability(text, kParseWeeks);
            if (!vm || vm->isDisposed()) co_return;
            // None clears the old slots: after an empty text the patient counts as free throughout
            // the window, after a failed parse the remaining text yields no times.
            vm->setState(vm->state().copyWith({.availableSlots = parsed ? CopyArg<std::vector<DateTimeRange>>(*parsed)
                                                                        : CopyArg<std::vector<DateTimeRange>>(std::nullopt)}));
            ++vm->m_suggestionRequests;
            co_await vm->updateSuggestions();
        };
        auto t = run(owner, typed);
    });
}

void AddAppointmentViewModel::startSubmitAvailability() { auto t = submitAvailability(); }

// Saves the text, first through the entity service, then in the local database and the state, and
// parses it for a new run. A failed save is reported but doesn't stop the parsing.
QCoro::Task<void> AddAppointmentViewModel::submitAvailability() {
    OwnerGuard<AddAppointmentViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto alive = [&] { return self && !self->isDisposed(); };
    m_typingTimer.cancel();
    const QString text = m_availability->text();
    m_lastTypedAvailability = text;
    // The old slots belong to the old text, so they go before the first wait; a run in the
    // meantime doesn't use outdated times.
    setState(state().copyWith({.loading = true, .availableSlots = CopyArg<std::vector<DateTimeRange>>(std::nullopt),
                               .availabilityCommited = true}));
    const Dependencies deps = m_deps;
    logAiInput(text);

    const std::optional<qint64> patientId = state().selectedPatient() ? state().selectedPatient()->id : std::nullopt;
    bool saved = false;
    if (patientId && deps.entities) {
        try {
            saved = co_await deps.entities->updateFields<Patient>(*patientId, Json{{"availability", text.toStdString()}});
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Verfügbarkeit nicht gespeichert: "_qs + QString::fromUtf8(e.what()));
            saved = false;
        }
    }
    // Comes before the alive check, so the failure is reported even after the view model is gone;
    // toasts and where were taken before the first wait for this.
    if (!saved) toasts->logError(where, u"Fehler beim Aktualisieren der Verfügbarkeit. Bitte versuche es erneut."_qs);
    if (!alive()) co_return;
    if (saved) {
        if (deps.database) {
            try {
                // Reads the row again and changes one field, so other values stored in the
                // meantime are kept. A patient who isn't stored locally is not added.
                std::vector<Patient> rows = co_await deps.database->patientsDao().getByIds({*patientId});
                if (!rows.empty()) {
                    Patient row = rows.front();
                    row.availability = text;
                    co_await deps.database->patientsDao().insertOrUpdate(row);
                }
            } catch (const std::exception& e) {
                // A failed local write leaves saved true: the service has accepted the text, so
                // the state below takes it over too.
                debugLog(u"⚠️ Verfügbarkeit nicht lokal gespeichert: "_qs + QString::fromUtf8(e.what()));
            }
            if (!alive()) co_return;
        }
        if (state().selectedPatient()) {
            Patient p = *state().selectedPatient();
            p.availability = text;
            setState(state().copyWith({.selectedPatient = p}));
        }
    }

    std::optional<std::vector<DateTimeRange>> parsed;
    if (!text.isEmpty() && deps.availabilityParser) parsed = co_await deps.availabilityParser->fetchAndParseAvailability(text, kParseWeeks);
    if (!alive()) co_return;
    setState(state().copyWith({.loading = false,
                               .availableSlots = parsed ? CopyArg<std::vector<DateTimeRange>>(*parsed)
                                                        : CopyArg<std::vector<DateTimeRange>>(std::nullopt)}));
    ++m_suggestionRequests;
    co_await updateSuggestions();
}

}  // namespace halvex
