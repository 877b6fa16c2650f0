/*
 * Holds the state behind the therapists list and recomputes it whenever the therapists, the
 * service blocks, the search text or a switch change. Each change copies the current state, alters
 * its own part and hands the copy to setState; changes that affect which therapists are shown go
 * through refilter first. The scheduling mode lives outside that state and has its own signal.
 * Cards and navigation look therapists up in the filtered list, so an id that is filtered out has
 * no card and opens nothing.
 */
#include "ui/office/screens/therapists/therapists_view_model.h"

#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/therapists/therapist_card_values.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

namespace halvex {

namespace {

// The read models have no equality of their own: every field of every record, element by element.
auto fieldsOf(const TherapistAbsence& a) {
    // std::tie makes tuples of references, so comparing copies no field. A field added to the
    // record has to be added here too, or two states that differ in it alone compare as equal. The
    // same holds for the overloads below.
    return std::tie(a.id, a.therapistId, a.officeId, a.createdAt, a.startDate, a.endDate, a.reason, a.status, a.deleted);
}
auto fieldsOf(const TherapistWorkingHour& h) {
    return std::tie(h.id, h.createdAt, h.therapistId, h.weekday, h.startTime, h.endTime, h.officeId, h.weekIndex);
}
auto fieldsOf(const TherapistShift& s) {
    return std::tie(s.id, s.createdAt, s.therapistId, s.date, s.startTime, s.endTime, s.officeId);
}
auto fieldsOf(const TherapistMeeting& m) {
    return std::tie(m.id, m.createdAt, m.therapistId, m.officeId, m.title, m.weekday, m.startTime, m.endTime,
                    m.deleted);
}

template <typename T>
bool sameRows(const std::vector<T>& a, const std::vector<T>& b) {
    // With both end iterators given, std::equal answers false for lists of different length
    // instead of reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return fieldsOf(x) == fieldsOf(y); });
}

bool sameDetails(const TherapistWithDetails& a, const TherapistWithDetails& b) {
    return a.therapist == b.therapist && a.treatments == b.treatments && sameRows(a.absences, b.absences) &&
           sameRows(a.workingHours, b.workingHours) && sameRows(a.shifts, b.shifts) && sameRows(a.meetings, b.meetings);
}

bool sameList(const std::vector<TherapistWithDetails>& a, const std::vector<TherapistWithDetails>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameDetails);
}

// Joins with a blank, so a query can run from the end of one name into the next. The names are in
// lower case because the query is too.
QString joinedTreatmentNames(const TherapistWithDetails& t) {
    QStringList names;
    for (const Treatment& treatment : t.treatments) names << treatment.name.toLower();
    return names.join(u' ');
}

}  // namespace

QVariantList TherapistsState::filteredIds() const {
    QVariantList out;
    // Therapists without an id are left out, so this list can be shorter than filteredTherapists.
    for (const auto& t : filteredTherapists)
        if (t.therapist.id) out << QVariant::fromValue(*t.therapist.id);
    return out;
}

bool operator==(const TherapistsState& a, const TherapistsState& b) {
    return a.loaded == b.loaded && a.showFilterRow == b.showFilterRow && a.showInactive == b.showInactive &&
           sameList(a.filteredTherapists, b.filteredTherapists) && sameList(a.allTherapists, b.allTherapists) &&
           a.query == b.query && a.serviceBlockNamesById == b.serviceBlockNamesById;
}

std::vector<TherapistWithDetails> filterTherapists(const std::vector<TherapistWithDetails>& all, bool showInactive,
                                                   const QString& query) {
    std::vector<TherapistWithDetails> out;
    // Trimming decides only whether there is a query at all. The search itself keeps the blanks: "
    // sommer" finds "Lea Sommer", " lea" does not.
    const bool searching = !query.trimmed().isEmpty();
    const QString q = query.toLower();
    for (const auto& t : all) {
        if (!showInactive && !t.therapist.active) continue;
        if (searching && !t.therapist.formattedName().toLower().contains(q) && !joinedTreatmentNames(t).contains(q))
            continue;
        out.push_back(t);
    }
    // The comparison knows just active before inactive and calls two of the same kind equal, so
    // the sort has to be stable to keep the given order within each group.
    std::stable_sort(out.begin(), out.end(), [](const TherapistWithDetails& a, const TherapistWithDetails& b) {
        return a.therapist.active && !b.therapist.active;
    });
    return out;
}

TherapistsViewModel::Dependencies TherapistsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // A stream or function whose service is absent stays at its default, which the constructor and
    // the permission checks have to cope with.
    if (registry.isRegistered<TherapistService>())
        d.therapists = registry.get<TherapistService>().observeTherapistsWithDetails();
    if (registry.isRegistered<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    if (registry.isReady<UniversalEntityService>())
        d.serviceBlocks = registry.get<UniversalEntityService>().observe<HeilpraktikerServiceBlock>();
    if (registry.isReady<PermissionService>()) {
        // The function keeps a plain pointer to the registry's service, so that service has to
        // outlive every copy of these dependencies.
        PermissionService* permissions = &registry.get<PermissionService>();
        d.can = [permissions](OfficePermission p) { return permissions->can(p); };
    }
    d.openDetail = [](QObject* context, TherapistDetailRouteArgs args) { navigate(context, routeTo(std::move(args))); };
    d.createDetail = [](QObject* context, TherapistDetailRouteArgs args) {
        (void)pushRoute(context, routeTo(std::move(args)));
    };
    return d;
}

TherapistsViewModel::TherapistsViewModel(QObject* parent) : TherapistsViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read while deps is still whole;
// the move comes afterwards.
TherapistsViewModel::TherapistsViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<TherapistsState>(TherapistsState{}, deps.toast, parent), m_deps(std::move(deps)) {
    listenTo(m_deps.therapists, [this](const std::vector<TherapistWithDetails>& list) {
        TherapistsState next = state();
        // Set by the first list even if it is empty, which tells "no therapists" apart from
        // "nothing received yet".
        next.loaded = true;
        next.allTherapists = list;
        refilter(std::move(next));
    });
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        const SchedulingMode mode = officeSchedulingMode(office);
        // m_mode starts as fixed, so a first office record in that mode sends no signal, nor does
        // a later record that leaves the mode unchanged.
        if (mode == m_mode) return;
        m_mode = mode;
        Q_EMIT schedulingModeChanged();
    });
    listenTo(m_deps.serviceBlocks, [this](const std::vector<HeilpraktikerServiceBlock>& blocks) {
        TherapistsState next = state();
        // Rebuilt from nothing, so that removed blocks disappear. The search does not look at
        // block names, so no refilter is needed.
        next.serviceBlockNamesById.clear();
        for (const auto& b : blocks)
            if (b.id) next.serviceBlockNamesById[*b.id] = b.name;
        setState(std::move(next));
    });
    connect(&m_search, &TextController::textChanged, this, [this] { updateFilterQuery(m_search.text()); });
}

void TherapistsViewModel::dispose() {
    // The search field is a member and lives on after dispose. Without this, later typing would
    // still reach updateFilterQuery.
    m_search.disconnect(this);
    StateViewModel<TherapistsState>::dispose();
}

// Takes the state with its change already made, so the new setting and the list that results from
// it arrive in a single setState.
void TherapistsViewModel::refilter(TherapistsState next) {
    next.filteredTherapists = filterTherapists(next.allTherapists, next.showInactive, next.query);
    setState(std::move(next));
}

void TherapistsViewModel::updateFilterQuery(const QString& query) {
    TherapistsState next = state();
    next.query = query;
    refilter(std::move(next));
}

void TherapistsViewModel::setShowInactive(bool value) {
    TherapistsState next = state();
    next.showInactive = value;
    refilter(std::move(next));
}

bool TherapistsViewModel::toggleFilterRow() {
    TherapistsState next = state();
    next.showFilterRow = !next.showFilterRow;
    setState(std::move(next));
    return state().showFilterRow;
}

bool TherapistsViewModel::canCreateTherapists() const {
    // Without a permission function nobody may create. The first check is needed because calling
    // an empty std::function throws.
    return m_deps.can && m_deps.can(OfficePermission::createTherapists);
}

bool TherapistsViewModel::hasNoAvailability(const TherapistWithDetails& t) const {
    return therapistHasNoAvailabilityForMode(t, m_mode);
}

int TherapistsViewModel::openAbsenceRequestCount(const TherapistWithDetails& t) const {
    if (!m_deps.can || !m_deps.can(OfficePermission::manageAbsences)) return 0;
    return int(std::count_if(t.absences.begin(), t.absences.end(), [](const TherapistAbsence& a) {
        // An absence without a status never equals the requested one and is not counted.
        return !a.deleted && a.status == TherapistAbsence::kRequested;
    }));
}

QVariantMap TherapistsViewModel::card(qint64 id) const {
    // Searches the shown therapists, not allTherapists. The date is read on each call, so a card
    // fetched after midnight can show another rotation week.
    for (const auto& t : state().filteredTherapists)
        if (t.therapist.id == id)
            return therapistCardValues(t, state().serviceBlockNamesById, hasNoAvailability(t),
                                       openAbsenceRequestCount(t), Clock::now().date());
    return {};
}

void TherapistsViewModel::openTherapist(qint64 id) {
    if (!m_deps.openDetail) return;
    for (const auto& t : state().filteredTherapists)
        if (t.therapist.id == id) {
            // The page gets the therapist as the list holds it, with all details, not just the id.
            m_deps.openDetail(context(), TherapistDetailRouteArgs{.therapist = t, .existingTherapists = {}, .initialTab = 0});
            return;
        }
}

void TherapistsViewModel::createTherapist() {
    if (!m_deps.createDetail) return;
    // Hands over allTherapists, so inactive and filtered-out therapists are included whatever the
    // search says.
    m_deps.createDetail(context(), TherapistDetailRouteArgs{.therapist = {}, .existingTherapists = state().allTherapists});
}

}  // namespace halvex
