/*
 * Drives the calendar screen by turning service streams and user actions into modified copies of
 * CalendarState. Streams for lock state, therapists, office, day notes and invoices feed the
 * members, and selection, mode and date methods build the next state from them. A change of
 * selection or mode then filters the event store, recomputes the hour span and moves a hidden
 * weekend date to Monday; these steps read state(), so they follow setState. Date changes also
 * move the event window of the appointment service. The view mode lives outside the object as
 * well, so the next view model starts with it.
 */
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/billing/invoice_rules.h"
#include "data/di/service_registry.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/patient_utils.h"
#include "ui/shared/main/app_values.h"
#include "utils/date_time_formatting.h"

#include <QColor>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace halvex {

namespace {

// Outlives the view model: a new one starts in this mode before the saved preferences have loaded.
CalendarViewMode s_sessionViewMode = CalendarViewMode::week;

const QString kPastFloorHint = u"Ältere Termine findest du beim Patienten im jeweiligen Rezept."_qs;
const QString kSingleTherapistHint = u"Mehrere Wochen zeigen nur einen Therapeuten."_qs;

// Compares the whole JSON form, so a changed name or color counts as a difference although the id
// is the same.
bool sameTherapist(const Therapist& a, const Therapist& b) { return a.toJson() == b.toJson(); }

// Length and order count too: the same therapists in another order make a different state.
bool sameTherapists(const std::vector<Therapist>& a, const std::vector<Therapist>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameTherapist);
}

// The chips' role icons in their fixed order: [{role, tooltip}] with the gendered title and the field.
QVariantList therapistRoleBadges(const Therapist& t) {
    const std::optional<GenderType> gender = fromNameExact<GenderType>(t.gender);
    QVariantList out;
    // A therapist may hold several roles and gets a badge for each; one without any of them gets
    // an empty list.
    const std::pair<TherapistRole, bool> order[] = {{TherapistRole::physiotherapist, t.isPhysiotherapist()},
                                                    {TherapistRole::sportTherapist, t.isSportTherapist()},
                                                    {TherapistRole::heilpraktiker, t.isHeilpraktiker()}};
    for (const auto& [role, has] : order) {
        if (!has) continue;
        out << QVariantMap{{u"role"_qs, enumEntry(role).name.toString()},
                           {u"tooltip"_qs, labelForGender(role, gender) + u" \u2014 "_qs + description(role)}};
    }
    return out;
}

// Turns therapists into maps that QML can read. A missing id becomes an invalid QVariant, which
// QML sees as undefined.
QVariantList therapistList(const std::vector<Therapist>& list) {
    QVariantList out;
    for (const Therapist& t : list)
        out << QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
                           {u"firstName"_qs, t.firstName},
                           {u"lastName"_qs, t.lastName},
                           {u"color"_qs, QVariant::fromValue(t.color)},
                           {u"name"_qs, t.formattedName()},
                           {u"paletteColor"_qs, QColor::fromRgba(t.getColor())},
                           {u"roleBadges"_qs, therapistRoleBadges(t)}};
    return out;
}

bool isWeekendDay(const QDate& d) { return d.dayOfWeek() >= Qt::Saturday; }

// The calendar date plus n days, at local midnight.
Timestamp plusDays(const Timestamp& t, int n) { return Timestamp::localMidnight(t.toLocal().date().addDays(n)); }

// Qt counts Monday as 1 and Sunday as 7, so Monday stays and Sunday goes back six days: Sunday 7
// June 2026 gives Monday 1 June.
QDate mondayOf(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

// The name of the exception type in flight (demangled), never its text.
QString currentExceptionKind() {
    // Gives a type only while an exception is being handled, so this function has to be called
    // from inside a catch block.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return u"unknown"_qs;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // If demangling fails, the raw type name is used, so the report still tells one kind from
    // another.
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // The demangler allocates its result with malloc. It is released after QString has copied it,
    // and free accepts the null of a failed call.
    std::free(demangled);
    return name;
}

int minutesOf(const TimeOfDay& t) { return t.hour * 60 + t.minute; }

}  // namespace

// ---- CalendarState

QVariant CalendarState::selectedDateInPickerVariant() const {
    return selectedDateInPicker ? QVariant(selectedDateInPicker->toQDateTime()) : QVariant();
}
QVariantList CalendarState::therapistsVariant() const { return therapistList(therapists); }
QVariantList CalendarState::selectedTherapistsVariant() const { return therapistList(selectedTherapists); }
QVariantMap CalendarState::dayNotesVariant() const {
    QVariantMap out;
    for (const auto& [key, label] : dayNotesByDate) out.insert(key, label);
    return out;
}

// Each field has to appear here: a field added to the state but not to this comparison would let
// two different states count as equal.
bool operator==(const CalendarState& a, const CalendarState& b) {
    return a.selectedViewMode == b.selectedViewMode && a.selectedDate == b.selectedDate &&
           a.selectedDateInPicker == b.selectedDateInPicker && sameTherapists(a.therapists, b.therapists) &&
           sameTherapists(a.selectedTherapists, b.selectedTherapists) && a.dayNotesByDate == b.dayNotesByDate &&
           a.openingHour == b.openingHour && a.closingHour == b.closingHour && a.slotLength == b.slotLength &&
           a.appointmentDurationMinutes == b.appointmentDurationMinutes && a.filterText == b.filterText &&
           a.topBarExpanded == b.topBarExpanded;
}

// ---- Construction and inputs

CalendarViewModel::Dependencies CalendarViewModel::registryDependencies() {
    // The lock service and the crash reporter are optional, with an empty stream and a null
    // pointer in their place. The other services are fetched without asking whether they are
    // registered.
    ServiceRegistry& r = ServiceRegistry::instance();
    auto& entities = r.get<UniversalEntityService>();
    return Dependencies{
        .appointments = r.get<AppointmentService>(),
        .holidays = r.get<HolidayService>(),
        .preferences = r.get<CalendarPreferencesService>(),
        .lockState = r.isRegistered<AppLockService>() ? r.get<AppLockService>().observeState() : Stream<AppLockState>(),
        .therapists = r.get<TherapistService>().observeTherapistsWithDetails(),
        .office = r.get<OfficeService>().observeOffice(),
        .dayNotes = entities.observe<CalendarDayNote>(),
        .invoices = entities.observe<Invoice>(),
        .crashReporter = r.isRegistered<CrashReporter>() ? &r.get<CrashReporter>() : nullptr,
        .actions = registryActionDependencies(),
    };
}

// The registry is read before the object is built, so a service lookup that throws leaves no
// half-built view model. CalendarChrome::createViewModel turns a logic_error from here into null.
CalendarViewModel::CalendarViewModel(QObject* parent) : CalendarViewModel(registryDependencies(), nullptr, parent) {}

CalendarViewModel::CalendarViewModel(Dependencies deps, ToastService* toast, QObject* parent)
    : StateViewModel<CalendarState>(
          [] {
              CalendarState s;
              s.selectedViewMode = s_sessionViewMode;
              // This runs before the object's own members exist, so showWeekends() cannot be asked
              // yet and weekends count as hidden. Opened on Saturday 6 June 2026, the calendar
              // starts on Monday 8 June.
              s.selectedDate = today(false);
              return s;
          }(),
          toast, parent),
      m_deps(std::move(deps)),
      m_store(m_deps.store ? *m_deps.store : mainEventStore()) {
    m_deps.appointments.setCalendarEventWindowForAnchor(state().selectedDate.date());
    subscribe();
    loadMainPreferences();
    // The text field is the source of the search text; clearSearch relies on this connection to
    // reach the state and the event filter.
    connect(&m_search, &TextController::textChanged, this, [this] { filter(m_search.text()); });
    TimerSource& timers = m_deps.timers ? *m_deps.timers : TimerSource::system();
    // Notifies every 60 seconds without a changed field, because what the screen derives from the
    // clock moves on while the state stays equal.
    m_refreshTimer = timers.periodic(std::chrono::seconds(60), [this] { notifyStateChanged(); });
    // The mode is set before the jump because moveTo picks the timeline to animate from the mode
    // in the state.
    m_todayRequest = connect(&AppValues::instance(), &AppValues::calendarTodayRequestChanged, this, [this] {
        setCalendarViewMode(CalendarViewMode::day);
        jumpToToday();
    });
}

CalendarViewModel::~CalendarViewModel() {
    // Virtual calls in a destructor do not reach a derived class; the qualified name makes plain
    // that this class's dispose runs.
    if (!isDisposed()) CalendarViewModel::dispose();
}

CalendarViewMode CalendarViewModel::sessionViewMode() { return s_sessionViewMode; }
void CalendarViewModel::setSessionViewMode(CalendarViewMode mode) { s_sessionViewMode = mode; }

// Sends both kinds of failure, an error on the stream and an exception thrown while its data is
// handled, to handleStreamError under the stream's name. An exception from onData therefore does
// not travel back into the code that delivers the stream.
template <typename T, typename F>
void CalendarViewModel::listenGuarded(const Stream<T>& stream, const QString& name, F onData) {
    listenTo(
        stream,
        [this, name, onData](const T& value) {
            try {
                onData(value);
            } catch (...) {
                handleStreamError(name, std::current_exception());
            }
        },
        [this, name](const StreamError& e) {
            // An error that comes without an exception is wrapped in a runtime_error, so
            // handleStreamError has one form to deal with.
            handleStreamError(name,
                              e.cause ? e.cause : std::make_exception_ptr(std::runtime_error(e.message.toStdString())));
        });
}

void CalendarViewModel::subscribe() {
    listenGuarded(m_deps.lockState, u"app_lock"_qs, [this](const AppLockState& s) { onLockState(s); });
    listenGuarded(m_deps.therapists, u"therapists"_qs,
                  [this](const std::vector<TherapistWithDetails>& l) { onTherapists(l); });
    listenGuarded(m_deps.office, u"office"_qs, [this](const std::optional<Office>& o) { onOffice(o); });
    listenGuarded(m_deps.dayNotes, u"day_notes"_qs, [this](const std::vector<CalendarDayNote>& n) { onDayNotes(n); });
    // Failures with invoices are only reported.
    listenTo(
        m_deps.invoices,
        [this](const std::vector<Invoice>& invoices) {
            try {
                onInvoices(invoices);
            } catch (...) {
                if (m_deps.crashReporter) reportExceptionDetached(*m_deps.crashReporter, std::current_exception());
            }
        },
        [this](const StreamError& e) {
            if (m_deps.crashReporter && e.cause) reportExceptionDetached(*m_deps.crashReporter, e.cause);
        });
}

// Splits a failure into its kind, for the crash report, and its text, for the user or the debug
// log.
void CalendarViewModel::handleStreamError(const QString& streamName, std::exception_ptr error) {
    QString kind = u"unknown"_qs;
    QString text;
    try {
        // Rethrowing is the way to look into an exception_ptr. A null pointer skips it and leaves
        // the kind "unknown" with an empty text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = currentExceptionKind();
        text = QString::fromUtf8(e.what());
    } catch (...) {
        kind = currentExceptionKind();
    }
    if (m_deps.crashReporter) {
        // Cache errors may carry row content: the report names the stream and the error's kind only.
        CrashScope scope;
        scope.tags.insert(u"stream"_qs, streamName);
        scope.tags.insert(u"error_kind"_qs, kind);
        reportMessageDetached(*m_deps.crashReporter, u"Kalender-Stream "_qs + streamName, CrashLevel::Error,
                              std::move(scope));
    }
    // Without a context there is no place to show a toast, so the text goes to the debug log
    // instead.
    if (!context()) {
        debugLog(u"Kalender-Stream "_qs + streamName + u": "_qs + text);
        return;
    }
    toast().logErrorUnreported(context(), text);
}

void CalendarViewModel::onLockState(const AppLockState& s) {
    // Both parts are needed: a therapist access without an id is treated like the main access.
    const bool therapistAccess = s.activeAccessType == ActiveAccessType::therapist && s.activeTherapistId.has_value();
    const std::optional<qint64> therapistId = therapistAccess ? s.activeTherapistId : std::nullopt;
    const bool changed = therapistAccess != m_isTherapistAccess || therapistId != m_activeTherapistId;
    m_isTherapistAccess = therapistAccess;
    m_activeTherapistId = therapistId;
    // Locking resets the tap tracking even if the same access comes back afterwards.
    if (s.locked || changed) resetManualStatusTapTracking();
    if (!changed) return;
    // A reset is needed here: without it applySelection would keep the therapists shown under the
    // previous access wherever they are still offered.
    applySelection(true);
    if (m_isTherapistAccess) return;
    // Mode changes during a therapist access are not saved, so on return to the main access the
    // saved mode replaces whatever was used in between.
    if (m_savedViewMode) {
        s_sessionViewMode = *m_savedViewMode;
        CalendarState next = state();
        next.selectedViewMode = *m_savedViewMode;
        setState(withDayNotes(next));
    }
}

// The list is stored first because applySelection reads it from the member. Without a reset, the
// therapists on display stay selected as long as they are still active.
void CalendarViewModel::onTherapists(const std::vector<TherapistWithDetails>& list) {
    m_therapistsWithDetails = list;
    applySelection(false);
    Q_EMIT therapistDetailsChanged();
}

// A known preset wins over the slot length; otherwise one slot is the duration. With 20-minute
// slots "always_half_hour" gives 30, and a missing or unknown preset gives 20.
int CalendarViewModel::appointmentDurationFor(const std::optional<QString>& preset, int slotLength) {
    if (preset == u"always_hour") return 60;
    if (preset == u"always_half_hour") return 30;
    if (preset == u"always_20_minutes") return 20;
    if (preset == u"always_15_minutes") return 15;
    return slotLength;
}

void CalendarViewModel::onOffice(const std::optional<Office>& office) {
    m_officeId = office ? office->id : std::nullopt;
    m_officeZip = office ? office->zip : std::nullopt;
    m_schedulingMode = officeSchedulingMode(office);
    // Without an office or a slot length the grid uses 60 minutes.
    const int slot = office && office->slotLength ? int(*office->slotLength) : 60;
    CalendarState next = state();
    next.slotLength = slot;
    next.appointmentDurationMinutes = appointmentDurationFor(office ? office->appointmentDurationPreset : std::nullopt, slot);
    setState(next);

    const bool shows = office && office->showWeekends.value_or(false);
    if (shows == m_officeShowsWeekends) {
        refreshDayNotes();  // the postal code, and with it the holidays, may have changed
        return;
    }
    m_officeShowsWeekends = shows;
    // If the selected day stays visible, new labels are enough. If weekends have just been hidden
    // while a Saturday or Sunday is selected, the jump to Monday renews the labels through moveTo.
    if (showWeekends() || !isWeekendDay(state().selectedDate.toLocal().date())) {
        refreshDayNotes();
        notifyStateChanged();
    } else {
        jumpToDate(skipWeekend(state().selectedDate));
    }
}

void CalendarViewModel::onDayNotes(const std::vector<CalendarDayNote>& notes) {
    m_dayNotesByKey.clear();
    // Notes are keyed by local day. If two fall on the same day, the later one in the list
    // replaces the earlier.
    for (const CalendarDayNote& n : notes) m_dayNotesByKey.insert_or_assign(dateKey(n.date.toLocal().date()), n);
    refreshDayNotes();
}

void CalendarViewModel::onInvoices(const std::vector<Invoice>& invoices) {
    QSet<qint64> billed;
    // Invoices without a prescription are skipped, and several billed invoices for one
    // prescription leave a single id.
    for (const Invoice& i : invoices)
        if (i.prescriptionId && invoiceCountsAsBilled(i)) billed.insert(*i.prescriptionId);
    // Many invoice changes leave the billed set as it was; stopping here spares the listeners a
    // notification.
    if (billed == m_billedPrescriptionIds) return;
    // The member gets its copy first, because the next line moves the set away.
    m_billedPrescriptionIds = billed;
    billedPrescriptionIds().set(std::move(billed));
    notifyStateChanged();
}

// Loads the saved selection, mode and weekend filter one after the other. The view model can be
// disposed or destroyed during each wait, so every co_await is followed by a check before a member
// is touched.
QCoro::Task<void> CalendarViewModel::loadMainPreferences() {
    OwnerGuard<CalendarViewModel> self(this);
    CalendarPreferencesService& prefs = m_deps.preferences;
    auto ids = co_await prefs.getSelectedTherapistIds();
    if (!self || self->isDisposed()) co_return;
    m_savedTherapistIds = std::move(ids);
    auto mode = co_await prefs.getViewMode();
    if (!self || self->isDisposed()) co_return;
    m_savedViewMode = mode;
    auto weekend = co_await prefs.getWeekendFilterEnabled();
    if (!self || self->isDisposed()) co_return;
    if (weekend && *weekend != m_weekendFilterEnabled) {
        m_weekendFilterEnabled = *weekend;
        // The weekend flag is not a field of CalendarState, so setState would see no difference
        // and listeners have to be told directly.
        notifyStateChanged();
        enforceWeekendVisibility();
    }
    if (m_isTherapistAccess) co_return;  // applied when the therapist access ends
    if (m_savedViewMode) {
        s_sessionViewMode = *m_savedViewMode;
        CalendarState next = state();
        next.selectedViewMode = *m_savedViewMode;
        setState(withDayNotes(next));
    }
    // Runs after the mode is set, because applySelection cuts the selection to one therapist in
    // single-select modes. With ids 3 and 7 saved and the mode "weeks", only the first of them in
    // the offered order is shown.
    applySelection(true);
}

void CalendarViewModel::dispose() {
    // Allows a second call, for example an explicit dispose followed by the destructor.
    if (isDisposed()) return;
    releaseQuickView();
    m_refreshTimer.cancel();
    disconnect(m_todayRequest);
    // The window was moved by the constructor and by moveTo. The service is shared, so it must not
    // stay on this calendar's last date.
    m_deps.appointments.resetCalendarEventWindowToDefault();
    disconnect(&m_search, nullptr, this, nullptr);
    StateViewModel<CalendarState>::dispose();
}

// ---- Search and small setters

void CalendarViewModel::filter(const QString& text) {
    CalendarState next = state();
    next.filterText = text;
    setState(next);
    // Follows setState because the filter takes its search text from the state.
    applyEventFilter();
}

void CalendarViewModel::clearSearch() {
    // Changes only the text field; the textChanged connection then updates the state and the event
    // filter.
    if (!m_search.text().isEmpty()) m_search.clear();
}

CalendarState CalendarViewModel::setDateInPicker(const Timestamp& date) {
    CalendarState next = state();
    // Moves the picker alone; the selected date and the loaded events stay as they are.
    next.selectedDateInPicker = date;
    setState(next);
    return state();
}

CalendarState CalendarViewModel::expand() {
    CalendarState next = state();
    // Toggles, so a second call folds the top bar again.
    next.topBarExpanded = !next.topBarExpanded;
    setState(next);
    return state();
}

// ---- Selection

bool CalendarViewModel::isSingleSelect(CalendarViewMode mode) const {
    // Nine weeks show one therapist on any layout, a week only on a narrow one, and the day view
    // may show several.
    return mode == CalendarViewMode::weeks || (mode == CalendarViewMode::week && m_isNarrowLayout);
}

std::vector<Therapist> CalendarViewModel::offeredTherapists() const {
    std::vector<Therapist> out;
    for (const TherapistWithDetails& d : m_therapistsWithDetails)
        if (d.therapist.active) out.push_back(d.therapist);
    return out;
}

// Tells "nothing saved" from "saved as empty": the first selects everyone, the second nobody. If
// none of the saved ids is offered any more, everyone is selected. Saved 3 and 7 with 7 and 9
// offered gives 7; saved 3 alone gives 7 and 9.
std::vector<Therapist> CalendarViewModel::mainDefault(const std::vector<Therapist>& offered) const {
    if (!m_savedTherapistIds) return offered;
    if (m_savedTherapistIds->empty()) return {};
    std::vector<Therapist> out;
    for (const Therapist& t : offered)
        if (t.id && std::find(m_savedTherapistIds->begin(), m_savedTherapistIds->end(), *t.id) != m_savedTherapistIds->end())
            out.push_back(t);
    return out.empty() ? offered : out;
}

// Remembered selections are copies and can be out of date, so each is replaced by the current
// entry with the same id. One that is no longer listed stays as it was.
std::vector<Therapist> CalendarViewModel::remap(const std::vector<Therapist>& list) const {
    std::vector<Therapist> out;
    for (const Therapist& t : list) {
        const auto& current = state().therapists;
        const auto it = std::find_if(current.begin(), current.end(), [&](const Therapist& c) { return c.id == t.id; });
        out.push_back(it == current.end() ? t : *it);
    }
    return out;
}

// Picks the selection for a mode from what stashSelection has remembered, so the callers stash
// first. Single-select modes take the remembered single therapist, else the first of the
// remembered group, else the first on display.
std::vector<Therapist> CalendarViewModel::selectionForMode(CalendarViewMode mode) const {
    if (isSingleSelect(mode)) {
        if (!m_singleSelection.empty()) return remap(m_singleSelection);
        const auto& source = !m_multiSelection.empty() ? m_multiSelection : state().selectedTherapists;
        if (source.empty()) return {};
        return remap({source.front()});
    }
    if (m_multiSelection.empty()) return state().selectedTherapists;
    return remap(m_multiSelection);
}

// Files the selection under the mode that is still active, so it must run before the mode or the
// layout flag changes. Going from a day with 3, 7 and 9 to nine weeks shows 3 if no single choice
// was remembered; going back restores all three.
void CalendarViewModel::stashSelection() {
    const auto& selected = state().selectedTherapists;
    if (isSingleSelect(state().selectedViewMode)) {
        m_singleSelection = selected.empty() ? std::vector<Therapist>{} : std::vector<Therapist>{selected.front()};
    } else {
        m_multiSelection = selected;
    }
}

void CalendarViewModel::applySelection(bool reset) {
    const std::vector<Therapist> offered = offeredTherapists();
    std::vector<Therapist> result;
    if (m_isTherapistAccess) {
        // A therapist access shows that therapist alone, and nobody if the id is not among the
        // active therapists.
        for (const Therapist& t : offered)
            if (t.id == m_activeTherapistId) result.push_back(t);
    } else {
        result = mainDefault(offered);
    }
    // Keeps those on display who are still offered, in the offered order. If none is left, the
    // default worked out above stands.
    if (!reset) {
        std::vector<Therapist> kept;
        const auto& current = state().selectedTherapists;
        for (const Therapist& t : offered)
            if (std::any_of(current.begin(), current.end(), [&](const Therapist& c) { return c.id == t.id; }))
                kept.push_back(t);
        if (!kept.empty()) result = std::move(kept);
    }
    if (isSingleSelect(state().selectedViewMode) && result.size() > 1) {
        result.resize(1);
        // Remembers the one that was kept, so a later return to a single-select mode shows the
        // same therapist.
        m_singleSelection = result;
    }
    CalendarState next = state();
    next.therapists = offered;
    next.selectedTherapists = std::move(result);
    setState(next);
    applyEventFilter();
    recomputeWorkingHourSpan();
    enforceWeekendVisibility();
}

void CalendarViewModel::addTherapistToFilter(const Therapist& therapist) {
    std::vector<Therapist> selection = state().selectedTherapists;
    if (isSingleSelect(state().selectedViewMode)) {
        // A single-select view swaps its therapist instead of adding one.
        selection = {therapist};
    } else {
        // Therapists are values here: "already selected" is a test by id.
        if (std::any_of(selection.begin(), selection.end(), [&](const Therapist& t) { return t.id == therapist.id; }))
            return;
        selection.push_back(therapist);
    }
    selectionChanged(std::move(selection));
}

void CalendarViewModel::removeFromFilter(const Therapist& therapist) {
    std::vector<Therapist> selection = state().selectedTherapists;
    // Removing the last therapist is allowed; the empty selection is then saved as such, and
    // mainDefault keeps it empty.
    std::erase_if(selection, [&](const Therapist& t) { return t.id == therapist.id; });
    selectionChanged(std::move(selection));
}

// An id that is not among the offered therapists changes nothing.
void CalendarViewModel::addTherapistToFilter(qint64 therapistId) {
    for (const Therapist& t : state().therapists)
        if (t.id == therapistId) return addTherapistToFilter(t);
}

void CalendarViewModel::removeFromFilter(qint64 therapistId) {
    // The id is enough here, since the removal compares nothing else.
    Therapist t;
    t.id = therapistId;
    removeFromFilter(t);
}

// The common path for choices made by the user. Unlike applySelection it also stashes and saves
// the result, and both steps read the new state.
void CalendarViewModel::selectionChanged(std::vector<Therapist> selection) {
    CalendarState next = state();
    next.selectedTherapists = std::move(selection);
    setState(next);
    stashSelection();
    applyEventFilter();
    recomputeWorkingHourSpan();
    enforceWeekendVisibility();
    saveMainSelection();
}

void CalendarViewModel::saveMainSelection() {
    // A therapist's own view and a single-select mode must not overwrite the saved group with one
    // therapist.
    if (m_isTherapistAccess || isSingleSelect(state().selectedViewMode)) return;
    std::vector<qint64> ids;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) ids.push_back(*t.id);
    // Kept in memory too, so a later applySelection in this session falls back to the new choice
    // and not to the one loaded at the start.
    m_savedTherapistIds = ids;
    m_deps.preferences.setSelectedTherapistIds(std::move(ids));
}

void CalendarViewModel::applyEventFilter() {
    // A snapshot of the selection and the folded search text: the store outlives the view model.
    QSet<qint64> ids;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) ids.insert(*t.id);
    const QString text = normalizeForSearch(state().filterText);
    m_store.setFilter([ids, text](const AppointmentEventStore::Event& e) {
        // Events without a therapist id cannot belong to the selection and are hidden, as are all
        // events when nobody is selected.
        if (!e.payload || !e.payload->therapist.id || !ids.contains(*e.payload->therapist.id)) return false;
        // Both sides are folded in the same way. An empty search text is contained in every title,
        // so then the therapist alone decides.
        return normalizeForSearch(e.title).contains(text);
    });
}

// ---- Navigation

Timestamp CalendarViewModel::today(bool weekendsShown) {
    const Timestamp now = Clock::now();
    const QDateTime local = now.toLocal().toQDateTime();
    const int dow = local.date().dayOfWeek();
    if (weekendsShown || dow < Qt::Saturday) return now;
    const QDate monday = local.date().addDays(dow == Qt::Saturday ? 2 : 1);
    // The moved date keeps hour and minute but drops the seconds: Saturday 15:42:17 becomes Monday
    // 15:42:00.
    return Timestamp::localFromParts(monday, QTime(local.time().hour(), local.time().minute()));
}

Timestamp CalendarViewModel::skipWeekend(const Timestamp& date) {
    // A moved date lands at local midnight because of plusDays; a weekday comes back unchanged,
    // with its time.
    const int dow = date.toLocal().date().dayOfWeek();
    if (dow == Qt::Saturday) return plusDays(date, 2);
    if (dow == Qt::Sunday) return plusDays(date, 1);
    return date;
}

bool CalendarViewModel::contextMounted() const { return isContextMounted(context()); }

Timestamp CalendarViewModel::clampToPastFloor(const Timestamp& date) {
    const Timestamp floor = calendarPastFloor();
    // A date exactly on the floor is still allowed.
    if (!(date < floor)) return date;
    // The hint appears once per view model. The flag is set only when a mounted context can show
    // it, so an early clamp does not use it up.
    if (!m_pastFloorHintShown && contextMounted()) {
        m_pastFloorHintShown = true;
        toast().logInfo(context(), kPastFloorHint);
    }
    return floor;
}

// Jumps and page changes both end here. The date is clamped first, so state, event window and
// animations all get the same day.
void CalendarViewModel::moveTo(const Timestamp& date, bool animate) {
    const Timestamp d = clampToPastFloor(date);
    CalendarState next = state();
    next.selectedDate = d;
    next.selectedDateInPicker = d;
    setState(withDayNotes(next));
    m_deps.appointments.setCalendarEventWindowForAnchor(d.toLocal().date());
    const QDateTime when = d.toQDateTime();
    // The handle is empty while no month grid is shown. The argument goes as a QVariant because
    // that is the parameter type of functions written in QML.
    if (m_keys.monthGrid) QMetaObject::invokeMethod(m_keys.monthGrid, "animateToMonth", Q_ARG(QVariant, when));
    if (animate) {
        // The nine-week mode has no timeline handle, so nothing is animated there.
        QObject* timeline = state().selectedViewMode == CalendarViewMode::day    ? m_keys.dayTimeline.data()
                            : state().selectedViewMode == CalendarViewMode::week ? m_keys.weekTimeline.data()
                                                                                 : nullptr;
        if (timeline) QMetaObject::invokeMethod(timeline, "animateToDate", Q_ARG(QVariant, when));
    }
    // The new date can bring other events into range, and they may widen the visible hours.
    recomputeWorkingHourSpan();
}

void CalendarViewModel::jumpToDate(const Timestamp& date) { moveTo(date, true); }

void CalendarViewModel::jumpToToday() { jumpToDate(today(showWeekends())); }

void CalendarViewModel::onCalendarPageChanged(const Timestamp& firstDayOfPage) {
    Timestamp d = firstDayOfPage;
    const QDate selected = state().selectedDate.toLocal().date();
    // The week view reports the first day of its page, so the selected weekday is carried over:
    // with Thursday 4 June 2026 selected, a page starting Monday 8 June selects Thursday 11 June.
    if (state().selectedViewMode == CalendarViewMode::week) d = plusDays(firstDayOfPage, selected.dayOfWeek() - 1);
    // A report for the day already selected, such as one that follows a jump, ends here and does
    // not start another move.
    if (d.toLocal().date() == selected) return;
    // The view is already on this page, so its timeline is not animated again.
    moveTo(d, false);
}

void CalendarViewModel::previousPage() {
    const Timestamp from = state().selectedDate;
    const int dow = from.toLocal().date().dayOfWeek();
    switch (state().selectedViewMode) {
        case CalendarViewMode::day:
            // With weekends hidden, the day before Monday is Friday, three days back.
            return jumpToDate(plusDays(from, dow == Qt::Monday && !showWeekends() ? -3 : -1));
        case CalendarViewMode::week:
            return jumpToDate(plusDays(from, -7));
        case CalendarViewMode::weeks:
            // A page of this mode is nine weeks, 63 days.
            return jumpToDate(plusDays(from, -63));
    }
}

void CalendarViewModel::nextPage() {
    const Timestamp from = state().selectedDate;
    const int dow = from.toLocal().date().dayOfWeek();
    switch (state().selectedViewMode) {
        case CalendarViewMode::day:
            // With weekends hidden, Friday is followed by Monday, three days on.
            return jumpToDate(plusDays(from, dow == Qt::Friday && !showWeekends() ? 3 : 1));
        case CalendarViewMode::week:
            return jumpToDate(plusDays(from, 7));
        case CalendarViewMode::weeks:
            return jumpToDate(plusDays(from, 63));
    }
}

void CalendarViewModel::setCalendarViewMode(CalendarViewMode mode) {
    // Has to come before the mode changes, as the stash depends on the mode still in the state.
    stashSelection();
    const std::size_t before = state().selectedTherapists.size();
    s_sessionViewMode = mode;
    const std::vector<Therapist> selection = selectionForMode(mode);
    // The hint is shown only if the switch really drops therapists: from three to one it appears,
    // from one to one it does not.
    if (mode == CalendarViewMode::weeks && before > 1 && selection.size() < before && contextMounted())
        toast().logInfo(context(), kSingleTherapistHint);
    CalendarState next = state();
    next.selectedViewMode = mode;
    next.selectedTherapists = selection;
    setState(next);
    applyEventFilter();
    recomputeWorkingHourSpan();
    enforceWeekendVisibility();
    refreshDayNotes();
    // A mode chosen during a therapist access lasts for the session but leaves the saved
    // preference alone.
    if (m_isTherapistAccess) return;
    m_savedViewMode = mode;
    m_deps.preferences.setViewMode(mode);
}

void CalendarViewModel::setCalendarViewMode(const QString& modeName) {
    // An unknown name is ignored and the current mode stays.
    if (const auto mode = calendarViewModeFromName(modeName)) setCalendarViewMode(*mode);
}

void CalendarViewModel::setNarrowLayout(bool narrow) {
    if (narrow == m_isNarrowLayout) return;
    // Stashed under the old layout, since the flag decides whether a week is single-select. A wide
    // week with 3 and 7 that turns narrow keeps both in memory, and they return when it is wide
    // again.
    stashSelection();
    m_isNarrowLayout = narrow;
    CalendarState next = state();
    next.selectedTherapists = selectionForMode(next.selectedViewMode);
    setState(next);
    applyEventFilter();
    recomputeWorkingHourSpan();
    enforceWeekendVisibility();
}

// ---- Weekends

bool CalendarViewModel::showWeekends() const {
    // The office setting comes first: if it is off, neither the user's filter nor weekend work can
    // bring weekends back. The main access then follows the filter, a therapist access the
    // selected therapist's own hours, shifts and appointments.
    if (!m_officeShowsWeekends) return false;
    if (!m_isTherapistAccess) return m_weekendFilterEnabled;
    const auto& selected = state().selectedTherapists;
    if (selected.empty()) return false;
    QSet<qint64> ids;
    for (const Therapist& t : selected)
        if (t.id) ids.insert(*t.id);
    for (const TherapistWithDetails& d : m_therapistsWithDetails) {
        if (!d.therapist.id || !ids.contains(*d.therapist.id)) continue;
        if (m_schedulingMode == SchedulingMode::fixed) {
            // Working hours number the weekend 5 and 6, one less than Qt's 6 and 7, so
            // isWeekendDay does not fit here.
            for (const auto& h : d.workingHours)
                if (h.weekday == 5 || h.weekday == 6) return true;
        } else {
            for (const auto& s : d.shifts)
                if (isWeekendDay(s.date.toLocal().date())) return true;
        }
    }
    // A live appointment on a weekend shows the weekend even without working hours there, so that
    // it does not disappear from the therapist's view.
    for (const auto& e : m_store.events()) {
        if (!e.payload || e.payload->appointment.deleted) continue;
        if (!e.payload->therapist.id || !ids.contains(*e.payload->therapist.id)) continue;
        if (isWeekendDay(e.day.date())) return true;
    }
    return false;
}

void CalendarViewModel::setWeekendFilterEnabled(bool enabled) {
    if (enabled == m_weekendFilterEnabled) return;
    m_weekendFilterEnabled = enabled;
    m_deps.preferences.setWeekendFilterEnabled(enabled);
    // The flag lies outside CalendarState, so listeners are told directly, even when the selected
    // date does not move.
    notifyStateChanged();
    enforceWeekendVisibility();
}

void CalendarViewModel::enforceWeekendVisibility() {
    // Moves only a date that would be hidden; a Saturday goes to the coming Monday and not back to
    // Friday.
    if (!showWeekends() && isWeekendDay(state().selectedDate.toLocal().date()))
        jumpToDate(skipWeekend(state().selectedDate));
}

// ---- Day labels

QString CalendarViewModel::dateKey(const QDate& date) {
    // Month and day are padded to two digits: 3 June 2026 gives "2026-06-03". Stored notes, labels
    // and lookups all build their keys here, so they match.
    return QString::number(date.year()) + u'-' + QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')) + u'-' +
           QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'));
}

// Works on a copy, so a caller can change date or mode and add the labels in a single setState.
// The labels are rebuilt from nothing for the days of the mode, and those of the former page drop
// out.
CalendarState CalendarViewModel::withDayNotes(CalendarState s) const {
    const QDate selected = s.selectedDate.toLocal().date();
    const bool weekends = showWeekends();
    QDate first = selected, last = selected;
    if (s.selectedViewMode == CalendarViewMode::week) {
        first = mondayOf(selected);
        last = first.addDays(weekends ? 6 : 4);
    } else if (s.selectedViewMode == CalendarViewMode::weeks) {
        first = mondayOf(selected);
        // Nine weeks end on the Sunday 62 days after the first Monday, or on the Friday before it:
        // from 1 June 2026 that is 2 August or 31 July.
        last = first.addDays(weekends ? 62 : 60);
    }
    std::map<QString, QString> labels;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString key = dateKey(d);
        std::optional<QString> note;
        // After trimming, a note of blanks only counts as no note, and a holiday then stands
        // alone.
        if (const auto it = m_dayNotesByKey.find(key); it != m_dayNotesByKey.end()) note = it->second.note.trimmed();
        const std::optional<QString> holiday = m_deps.holidays.holidayLabel(d, m_officeZip);
        QString label;
        // With a holiday "Neujahr" and a note "bis 12 Uhr", the label reads "Neujahr • bis 12
        // Uhr".
        if (holiday && note && !note->isEmpty()) label = *holiday + u" • "_qs + *note;
        else if (note && !note->isEmpty()) label = *note;
        else if (holiday) label = *holiday;
        if (!label.trimmed().isEmpty()) labels.emplace(key, label);
    }
    s.dayNotesByDate = std::move(labels);
    return s;
}

std::optional<QString> CalendarViewModel::noteForDay(const QDate& day) const {
    const auto& labels = state().dayNotesByDate;
    const auto it = labels.find(dateKey(day));
    // Labels exist only for the days last worked out for the state, so a day outside that range
    // has none even if a note is stored for it.
    if (it == labels.end()) return std::nullopt;
    return it->second;
}

QVariant CalendarViewModel::noteForDay(const QDateTime& day) const {
    const auto note = noteForDay(day.date());
    return note ? QVariant(*note) : QVariant();
}

// ---- Working-hour span

CalendarState CalendarViewModel::withWorkingHourSpan(CalendarState s) const {
    // Without therapists there is nothing to measure, so the hours stay as they were.
    if (m_therapistsWithDetails.empty() || s.selectedTherapists.empty()) return s;
    QSet<qint64> ids;
    for (const Therapist& t : s.selectedTherapists)
        if (t.id) ids.insert(*t.id);
    std::optional<int> earliest, latest;  // minutes of the day
    auto widen = [&](int from, int to) {
        if (!earliest || from < *earliest) earliest = from;
        if (!latest || to > *latest) latest = to;
    };
    bool selectedFound = false;
    for (const TherapistWithDetails& d : m_therapistsWithDetails) {
        if (!d.therapist.id || !ids.contains(*d.therapist.id)) continue;
        selectedFound = true;
        for (const auto& h : d.workingHours) widen(minutesOf(h.startTime), minutesOf(h.endTime));
        for (const auto& sh : d.shifts) widen(minutesOf(sh.startTime), minutesOf(sh.endTime));
    }
    // A selected therapist with neither working hours nor shifts leaves the span unchanged, and
    // events alone do not set it.
    if (!selectedFound || !earliest) return s;

    const QDate selected = s.selectedDate.toLocal().date();
    QDate first = selected;
    int days = 1;
    // The week counts all seven days, with weekends hidden or not.
    if (s.selectedViewMode == CalendarViewMode::week) first = mondayOf(selected), days = 7;
    if (s.selectedViewMode == CalendarViewMode::weeks) first = mondayOf(selected), days = 63;
    const Timestamp after = Timestamp::localMidnight(first.addDays(-1));
    const Timestamp before = Timestamp::localMidnight(first.addDays(days));
    for (const auto& e : m_store.events()) {
        if (!e.payload || !e.payload->therapist.id || !ids.contains(*e.payload->therapist.id)) continue;
        // Both limits are exclusive. For the week of 1 June 2026 they are 31 May and 8 June, which
        // leaves 1 to 7 June.
        if (!(e.day > after && e.day < before)) continue;
        const QTime start = e.start.toLocal().time(), end = e.end.toLocal().time();
        const int from = start.hour() * 60 + start.minute(), to = end.hour() * 60 + end.minute();
        // Appointments outside the working hours widen the span, so that they are not cut off;
        // they never narrow it.
        if (from < *earliest) earliest = from;
        if (to > *latest) latest = to;
    }
    const int opening = *earliest / 60;
    // The start is rounded down and the end up to full hours: 07:30 to 18:15 gives 7 to 19, while
    // an end at 18:00 stays 18.
    const int closing = *latest / 60 + (*latest % 60 != 0 ? 1 : 0);
    // A span of no length or below is dropped in favor of the former hours, so the new opening
    // hour lies before the closing hour.
    if (opening >= closing) return s;
    s.openingHour = opening;
    s.closingHour = closing;
    return s;
}

// ---- Header

QString CalendarViewModel::formatHeader(CalendarViewMode mode, const QDate& date) {
    if (mode == CalendarViewMode::day) return DateTimeFormatting::formattedDateLong(QDateTime(date, QTime(0, 0)));
    // By calendar days: a nine-week end counted in hours would slip across the autumn clock change.
    const QDate monday = mondayOf(date);
    const QDate end = monday.addDays(mode == CalendarViewMode::week ? 6 : 62);
    const QString from = DateTimeFormatting::formattedMonthAndYear(QDateTime(monday, QTime(0, 0)));
    const QString to = DateTimeFormatting::formattedMonthAndYear(QDateTime(end, QTime(0, 0)));
    // A range within one month shows it once: 1 to 7 June 2026 names June, 29 June to 5 July names
    // both months.
    return from == to ? from : from + u" - "_qs + to;
}

// ---- Day lookups of the day, week and nine-week views

bool CalendarViewModel::hasPlannedAppointmentsForDay(const QDateTime& day) const {
    // The namespace is written out because the member of the same name would hide the free
    // function.
    return halvex::hasPlannedAppointmentsForDay(day.toLocalTime().date(), m_store);
}

int CalendarViewModel::plannedPastAppointmentsCountForDay(const QDateTime& day, const QVariantList& therapistIds) const {
    QSet<qint64> ids;
    for (const QVariant& id : therapistIds)
        if (id.isValid() && !id.isNull()) ids.insert(id.toLongLong());
    return halvex::plannedPastAppointmentsCountForDay(day.toLocalTime().date(), ids, m_store);
}

}  // namespace halvex
