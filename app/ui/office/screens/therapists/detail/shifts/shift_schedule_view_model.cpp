/*
 * Holds a therapist's dated shifts as an editable list of days and writes them back as a whole.
 * The shift rows are grouped by date when the view model is built, and each edit copies that list,
 * changes the copy and sets it as the new state. The state change makes the page rebuild the plain
 * values it gives to QML, where dates travel as Julian day numbers. Nothing reaches storage before
 * save(), which first looks for appointments the new roster leaves uncovered and then replaces the
 * rows the page was opened with. The page must be given a view model before its edits have any
 * effect.
 */
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/date_time_formatting.h"

#include <QVariantList>

#include <algorithm>

namespace halvex {

using namespace working_hours;

namespace {

// Groups the rows by date with a linear search, so a date keeps the place of its first row. Rows
// 18 June 13-16, 16 June 8-12, 18 June 8-12 give the 18th with 8-12 and 13-16, then the 16th.
std::vector<RosterDay> daysOf(const std::vector<TherapistShift>& shifts) {
    std::vector<RosterDay> days;
    for (const TherapistShift& s : shifts) {
        const QDate date = s.date.date();
        auto it = std::find_if(days.begin(), days.end(), [&](const RosterDay& d) { return d.first == date; });
        // insert() returns an iterator to the new element, which stays usable even if the vector
        // had to reallocate.
        if (it == days.end()) it = days.insert(days.end(), {date, {}});
        it->second.push_back({s.startTime, s.endTime});
    }
    // Sorting waits until all rows are grouped, because a later row can hold an earlier range of
    // the same date.
    for (RosterDay& d : days) sortByStart(d.second);
    return days;
}

QDateTime atMidnight(const QDate& d) { return d.startOfDay(); }

}  // namespace

// The pointer leads into this state's own vector, so it must not be kept across an edit. Null
// means the date is not in the roster, while a pointer to an empty list means a free day.
const std::vector<TimeRange>* ShiftScheduleState::rangesOf(const QDate& date) const {
    for (const RosterDay& d : shiftsPerDate)
        if (d.first == date) return &d.second;
    return nullptr;
}

// Order counts: the same days entered in another sequence make a different state.
bool operator==(const ShiftScheduleState& a, const ShiftScheduleState& b) {
    return a.shiftsPerDate == b.shiftsPerDate;
}

// ---- ShiftScheduleViewModel

ShiftScheduleViewModel::Dependencies ShiftScheduleViewModel::registryDependencies() {
    // A service that is not available leaves its pointer null, and save() checks for that before
    // each use. The toast pointer is not filled in here.
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<UniversalOneToManyService>()) deps.children = &registry.get<UniversalOneToManyService>();
    if (registry.isReady<OfficeService>()) deps.office = &registry.get<OfficeService>();
    if (registry.isRegistered<TherapistReassignmentService>())
        deps.reassignment = &registry.get<TherapistReassignmentService>();
    if (registry.isRegistered<AppointmentConflictsFlow>()) deps.conflicts = &registry.get<AppointmentConflictsFlow>();
    return deps;
}

// The base class is initialised before the members, so daysOf() reads the shifts before the
// therapist is moved into m_therapist. Reading them after the move would find an emptied list.
ShiftScheduleViewModel::ShiftScheduleViewModel(TherapistWithDetails therapist, Dependencies deps, QObject* parent)
    : StateViewModel<ShiftScheduleState>(ShiftScheduleState{daysOf(therapist.shifts)}, deps.toast, parent),
      m_therapist(std::move(therapist)),
      m_deps(deps) {}

ShiftScheduleViewModel::~ShiftScheduleViewModel() = default;

void ShiftScheduleViewModel::dispose() {
    // A second call ends here, so the page may dispose the view model explicitly and again from
    // its destructor.
    if (isDisposed()) return;
    freeText.disconnect();
    StateViewModel<ShiftScheduleState>::dispose();
}

// Sorts a copy, leaving the entry order in the state untouched. Each date occurs once, since every
// edit looks for an existing day before it adds one.
std::vector<QDate> ShiftScheduleViewModel::sortedDates() const {
    std::vector<QDate> dates;
    for (const RosterDay& d : state().shiftsPerDate) dates.push_back(d.first);
    std::sort(dates.begin(), dates.end());
    return dates;
}

QDate ShiftScheduleViewModel::defaultNewDate(const QDate& today) const {
    QDate last = today;
    // The dates come in ascending order, so the last one that passes the test is the latest. With
    // today 11 June and days on 10, 12 and 20 June, `last` goes from 11 to 12 to 20 and the result
    // is 21 June. Free days in the roster count as well.
    for (const QDate& d : sortedDates())
        if (d >= today) last = d;
    return last.addDays(1);
}

// All edits end here with a complete list, so listeners never see a half-changed roster, such as a
// moved day that is missing from both dates.
void ShiftScheduleViewModel::replace(std::vector<RosterDay> days) {
    setState(ShiftScheduleState{std::move(days)});
}

void ShiftScheduleViewModel::upsertDay(const QDate& date, std::vector<TimeRange> ranges, std::optional<QDate> openedFor) {
    std::vector<RosterDay> days = state().shiftsPerDate;
    const auto removeDate = [&days](const QDate& d) {
        days.erase(std::remove_if(days.begin(), days.end(), [&](const RosterDay& x) { return x.first == d; }), days.end());
    };
    // A moved day leaves its old date before the new one is looked up, since erasing would
    // invalidate the iterator found below. When the date did not change, the entry stays and so
    // keeps its place in the order.
    if (openedFor && *openedFor != date) removeDate(*openedFor);
    if (ranges.empty()) {
        // Unlike free text, which keeps a date with no ranges as a free day, an empty list here
        // takes the date out of the roster.
        removeDate(date);
    } else {
        sortByStart(ranges);
        const auto it = std::find_if(days.begin(), days.end(), [&](const RosterDay& x) { return x.first == date; });
        if (it != days.end())
            it->second = std::move(ranges);
        else
            days.emplace_back(date, std::move(ranges));
    }
    replace(std::move(days));
}

// A date that is not in the roster leaves the list as it was.
void ShiftScheduleViewModel::deleteDay(const QDate& date) {
    std::vector<RosterDay> days = state().shiftsPerDate;
    days.erase(std::remove_if(days.begin(), days.end(), [&](const RosterDay& x) { return x.first == date; }), days.end());
    replace(std::move(days));
}

void ShiftScheduleViewModel::applyFreeText(const QString& text) {
    const ShiftAvailability parsed = m_parser.parseShiftSchedule(text);
    // Without a recognised date the state is not set at all.
    if (parsed.empty()) return;
    std::vector<RosterDay> days = state().shiftsPerDate;
    for (const auto& entry : parsed) {
        const QDate& date = entry.first;
        // The parsed entry is const, so its ranges are copied before sorting. An empty list is
        // kept on purpose: it marks a free day, and it clears whatever ranges the date had.
        std::vector<TimeRange> copy = entry.second;
        sortByStart(copy);
        const auto it = std::find_if(days.begin(), days.end(), [&](const RosterDay& x) { return x.first == date; });
        if (it != days.end())
            it->second = std::move(copy);
        else
            days.emplace_back(date, std::move(copy));
    }
    replace(std::move(days));
}

// Runs in three steps: collect the days that have ranges, ask which appointments the change would
// leave uncovered, then write directly or through the conflict flow. False covers refusal, missing
// services and a failed write alike.
QCoro::Task<bool> ShiftScheduleViewModel::save() {
    const std::optional<qint64> id = m_therapist.therapist.id;
    if (!id) {
        toast().logErrorUnreported(context(), u"Kein Therapeut ausgewählt."_qs);
        co_return false;
    }
    // Ends without a toast, unlike the missing therapist above.
    if (!m_deps.children || !m_deps.office) co_return false;
    std::vector<RosterDay> entries;
    // Free days are dropped here, so saving one removes the date's stored shifts. `entries` keeps
    // the entry order for the rows to be written, while `roster` is the lookup by date that the
    // conflict check takes.
    for (const RosterDay& d : state().shiftsPerDate)
        if (!d.second.empty()) entries.push_back(d);
    ShiftRoster roster;
    for (const RosterDay& d : entries) roster[d.first] = d.second;

    // The roster the page opened with: the change is made from it, and asks only about appointments it
    // leaves uncovered that the opened roster covered.
    ShiftRoster before;
    for (const RosterDay& d : daysOf(m_therapist.shifts)) before[d.first] = d.second;
    OwnerGuard<ShiftScheduleViewModel> self(this);
    std::vector<AppointmentWithDetails> conflicts;
    if (m_deps.reassignment) {
        conflicts = co_await m_deps.reassignment->conflictsForRosterChange(*id, std::move(before), roster);
        // The view model may have been destroyed while the check was suspended, so no member may
        // be touched before this test.
        if (!self) co_return false;
    }
    const qint64 therapistId = *id;
    // A confirmed roster is stored and told also when the page closes while it is written.
    const WorkingTimeChange store = [self, office = m_deps.office, children = m_deps.children, toasts = &toast(),
                                     where = QPointer<QObject>(context()), opened = m_therapist.shifts,
                                     color = QColor::fromRgba(m_therapist.therapist.getColor()), therapistId,
                                     entries]() -> QCoro::Task<bool> {
        // From here on only the captured copies are used, and the view model itself only behind
        // `self`, because this body can outlive it.
        const qint64 officeId = co_await office->getOfficeId();
        // Read once, so all rows of one save carry the same creation time.
        const Timestamp now = Clock::now();
        std::vector<TherapistShift> rows;
        // Each range becomes its own row: a day with 8-12 and 13-16 gives two rows with the same
        // date.
        for (const RosterDay& d : entries)
            for (const TimeRange& r : d.second)
                rows.push_back({.createdAt = now,
                                .therapistId = therapistId,
                                .date = Timestamp::localMidnight(d.first),
                                .startTime = r.start,
                                .endTime = r.end,
                                .officeId = officeId});
        // Replaces the shifts the page opened with; a plan changed elsewhere meanwhile is not overwritten.
        const UpdateResult result = co_await children->replaceAllForParent(std::move(rows), therapistId, opened);
        if (result == UpdateResult::Updated) {
            toasts->logInfo(where, u"Dienstplan aktualisiert."_qs, color);
            std::vector<TherapistShift> stored;
            try {
                stored = co_await children->getAllForParent<TherapistShift>(therapistId);
            } catch (...) {
            }
            // The page shows what is stored now (another desk's days among them), and a next save
            // starts from it.
            if (self) {
                self->replace(daysOf(stored));
                self->m_therapist.shifts = std::move(stored);
            }
        } else if (result == UpdateResult::Changed) {
            // The edits stay on the page, but the rows it was opened with are not refreshed, so
            // another save from here would compare against the same outdated rows. Hence the
            // request to reopen.
            toasts->logBlocked(where, u"Der Dienstplan wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
        } else if (result == UpdateResult::Overlapping) {
            toasts->logBlocked(where, u"Die Schichten überschneiden sich mit inzwischen gespeicherten Schichten. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
        } else if (result == UpdateResult::Gone) {
            tellDeletedElsewhere(*toasts, where, u"Der Therapeut"_qs);
        } else {
            toasts->logError(where, u"Dienstplan konnte nicht aktualisiert werden."_qs);
        }
        co_return result == UpdateResult::Updated;
    };
    // The lambda's captures live in `store`, not in the coroutine it starts. `store` is a local of
    // this suspended coroutine, so they last until the awaited write has ended.
    if (conflicts.empty() || !context()) co_return co_await store();
    // Without the flow nothing settles the appointments: the roster waits.
    if (!m_deps.conflicts) co_return false;
    // The write is passed along as a callable instead of being run first, which leaves its timing
    // to the flow.
    co_return co_await m_deps.conflicts->resolve(context(), std::move(conflicts), m_therapist.therapist, store,
                                                 WorkingTimeChangeKind::roster);
}

// ---- ShiftSchedulePage

ShiftSchedulePage::ShiftSchedulePage(QObject* parent) : QObject(parent) {}

ShiftSchedulePage::~ShiftSchedulePage() { dispose(); }

void ShiftSchedulePage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<ShiftScheduleRouteArgs>(router, entryId);
    // Without matching route arguments the page keeps what it had.
    if (!a) return;
    open(std::make_unique<ShiftScheduleViewModel>(a->therapist, ShiftScheduleViewModel::registryDependencies()));
}

void ShiftSchedulePage::open(std::unique_ptr<ShiftScheduleViewModel> vm) {
    // The old view model is disposed before the assignment below destroys it.
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &ShiftSchedulePage::refresh);
    if (m_context) m_vm->attachContext(m_context);
    // The opening state was set in the constructor, before the connection above existed, so the
    // first build of the page values has to be asked for.
    refresh();
    // The free text controller belongs to the view model, so QML must fetch the new pointer.
    Q_EMIT openedChanged();
}

// May come before or after open(): the context is remembered for a later view model and handed at
// once to a present one.
void ShiftSchedulePage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void ShiftSchedulePage::dispose() {
    // The view model is disposed but not released, so the pointer QML holds to its text controller
    // does not dangle.
    if (m_vm) m_vm->dispose();
}

void ShiftSchedulePage::refresh() {
    if (!m_vm || m_vm->isDisposed()) return;
    const Therapist& t = m_vm->therapist().therapist;
    QVariantList days;
    for (const QDate& date : m_vm->sortedDates()) {
        QVariantList ranges;
        // rangesOf() cannot return null here, because the dates come from the same state.
        for (const TimeRange& r : *m_vm->state().rangesOf(date)) ranges << rangeText(r, u" - "_qs);
        days << QVariantMap{{u"day"_qs, date.toJulianDay()},
                            {u"label"_qs, DateTimeFormatting::formattedFullWeekday(atMidnight(date)) + u", "_qs +
                                              DateTimeFormatting::formattedDate(atMidnight(date))},
                            {u"ranges"_qs, ranges}};
    }
    m_page = {{u"title"_qs, u"Dienstplan – "_qs + t.formattedName()},
              {u"breadcrumbId"_qs, u"shift_schedule_"_qs + (t.id ? QString::number(*t.id) : QString())},
              {u"color"_qs, QColor::fromRgba(t.getColor())},
              {u"darkColor"_qs, QColor::fromRgba(t.accentColor())},
              {u"days"_qs, days}};
    Q_EMIT changed();
}

QVariantMap ShiftSchedulePage::dayDialog(int day) const {
    if (!m_vm) return {};
    const QDate today = Clock::now().toLocal().date();
    const QDate given = day > 0 ? QDate::fromJulianDay(day) : QDate();
    // Stays null for a new day and for a date outside the roster; the dialog then starts with no
    // ranges.
    const std::vector<TimeRange>* ranges = given.isValid() ? m_vm->state().rangesOf(given) : nullptr;
    QVariantList others;
    for (const QDate& date : m_vm->sortedDates()) {
        // For a new day `given` is invalid and equals no valid date, so all roster days are
        // offered.
        if (date == given) continue;
        const std::vector<TimeRange>& list = *m_vm->state().rangesOf(date);
        others << QVariantMap{{u"day"_qs, date.toJulianDay()},
                              {u"label"_qs, DateTimeFormatting::formattedDate(atMidnight(date)) + u"  ("_qs +
                                                QString::number(list.size()) + u" Schicht/en)"_qs},
                              {u"ranges"_qs, rangesToVariant(list)}};
    }
    const Therapist& t = m_vm->therapist().therapist;
    // The selectable span follows the current year: on 11 June 2026 it runs from 1 January 2025 to
    // 1 January 2028.
    return {{u"initialDay"_qs, (given.isValid() ? given : m_vm->defaultNewDate(today)).toJulianDay()},
            {u"isEditing"_qs, given.isValid()},
            {u"initialRanges"_qs, ranges ? rangesToVariant(*ranges) : QVariantList{}},
            {u"otherDays"_qs, others},
            {u"firstDay"_qs, QDate(today.year() - 1, 1, 1).toJulianDay()},
            {u"lastDay"_qs, QDate(today.year() + 2, 1, 1).toJulianDay()},
            {u"color"_qs, QColor::fromRgba(t.getColor())},
            {u"darkColor"_qs, QColor::fromRgba(t.accentColor())}};
}

void ShiftSchedulePage::upsertDay(int day, const QVariant& ranges, int openedFor) {
    // Zero or less is no date in this interface. For `openedFor` it means that no earlier day has
    // to be removed.
    if (!m_vm || day <= 0) return;
    m_vm->upsertDay(QDate::fromJulianDay(day), rangesFromVariant(ranges),
                    openedFor > 0 ? std::optional<QDate>(QDate::fromJulianDay(openedFor)) : std::nullopt);
}

void ShiftSchedulePage::deleteDay(int day) {
    if (m_vm && day > 0) m_vm->deleteDay(QDate::fromJulianDay(day));
}

void ShiftSchedulePage::applyFreeText(const QString& text) {
    if (m_vm) m_vm->applyFreeText(text);
}

QmlAnswer* ShiftSchedulePage::save() {
    // QML still gets an answer object to wait on, one that yields false.
    if (!m_vm) return QmlAnswer::of([]() -> QCoro::Task<bool> { co_return false; }());
    return QmlAnswer::of(m_vm->save());
}

}  // namespace halvex
