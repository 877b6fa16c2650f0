/*
 * Feeds the statistics screen from live streams of appointments, staff, invoices, patients and
 * office data. The constructor subscribes to each stream, and the handlers store the latest list
 * in members, some of them filtered first. They then call notifyListeners, which empties the memo
 * cache and tells the view to read again, so figures are recomputed on demand from the stored
 * lists. The filter setters take the same route. Permission and messaging changes leave the cache
 * alone, since no figure depends on them.
 */
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "core/ended_stream.h"
#include "data/database/app_database.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/di/service_registry.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/functions_client.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/statistics/selectionemail/selection_email_route_args.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/main_nav_badge.h"

namespace halvex {

namespace {

// Keeps the order of the remaining rows and copies them, so the result does not depend on the
// delivered list.
template <typename T>
std::vector<T> notDeleted(const std::vector<T>& list) {
    std::vector<T> out;
    out.reserve(list.size());
    for (const T& r : list)
        if (!r.deleted) out.push_back(r);
    return out;
}

}  // namespace

// Collects the dependencies from the service registry. Where a service is not available, its
// streams become ended ones, so the constructor can listen without checking, and its callbacks
// stay unset, so callers must test them before use.
StatisticsViewModel::Dependencies StatisticsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    d.appointments = registry.isReady<AppointmentService>() ? registry.get<AppointmentService>().observeAppointmentsWithDetails()
                                                            : endedStream<std::vector<AppointmentWithDetails>>();
    if (registry.isReady<UniversalOneToManyService>()) {
        auto& children = registry.get<UniversalOneToManyService>();
        d.workingHours = children.observe<TherapistWorkingHour>();
        d.shifts = children.observe<TherapistShift>();
        d.absences = children.observe<TherapistAbsence>();
    } else {
        d.workingHours = endedStream<std::vector<TherapistWorkingHour>>();
        d.shifts = endedStream<std::vector<TherapistShift>>();
        d.absences = endedStream<std::vector<TherapistAbsence>>();
    }
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.invoices = entities.observe<Invoice>();
        d.bankTransactions = entities.observe<BankTransaction>();
        d.patients = entities.observe<Patient>();
        d.therapists = entities.observe<Therapist>();
        d.prescriptions = entities.observe<Prescription>();
        d.waitlistEntries = entities.observe<WaitlistEntry>();
    } else {
        d.invoices = endedStream<std::vector<Invoice>>();
        d.bankTransactions = endedStream<std::vector<BankTransaction>>();
        d.patients = endedStream<std::vector<Patient>>();
        d.therapists = endedStream<std::vector<Therapist>>();
        d.prescriptions = endedStream<std::vector<Prescription>>();
        d.waitlistEntries = endedStream<std::vector<WaitlistEntry>>();
    }
    d.invoiceItems = registry.isReady<db::AppDatabase>() ? registry.get<db::AppDatabase>().invoiceItemDao().observeAll()
                                                         : endedStream<std::vector<InvoiceItem>>();
    d.office = registry.isReady<OfficeService>() ? registry.get<OfficeService>().observeOffice()
                                                 : endedStream<std::optional<Office>>();
    // Asks whether the service is registered, not whether it is ready. Without it `can` stays
    // unset, which makes tabs() leave out the finance tab.
    if (registry.isRegistered<PermissionService>()) {
        // The callbacks here and below capture plain pointers, so the registry's services must
        // outlive this view model.
        PermissionService* permissions = &registry.get<PermissionService>();
        d.can = [permissions](OfficePermission p) { return permissions->can(p); };
        d.permissionChanges = permissions->observe();
    } else {
        d.permissionChanges = endedStream<OfficePermissions>();
    }
    d.messagingEnabled = MessagingSwitch::changes();
    if (registry.isRegistered<HolidayService>()) d.holidays = &registry.get<HolidayService>();
    if (registry.isReady<BackendClient>()) {
        BackendClient* backend = &registry.get<BackendClient>();
        d.callFunction = [backend](QString name, Json body) { return invokeFunction(*backend, std::move(name), std::move(body)); };
    }
    if (registry.isReady<BackendClient>()) {
        BackendClient* backend = &registry.get<BackendClient>();
        d.lookupZip = [backend](QString zip) {
            return backend->from(u"plz_geocache"_qs).select(u"latitude,longitude"_qs).eq(u"zip"_qs, zip.toStdString()).rows();
        };
    }
    if (registry.isReady<AiInputLogService>()) {
        AiInputLogService* log = &registry.get<AiInputLogService>();
        d.logAiInput = [log](QString source, QString text) { return log->log(std::move(source), std::move(text)); };
    }
    return d;
}

StatisticsViewModel::StatisticsViewModel(QObject* parent) : StatisticsViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
// The body must use m_deps, as the parameter is then empty.
StatisticsViewModel::StatisticsViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<StatisticsState>(StatisticsState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // This is the one stream here given an error message of its own; its handler also ends the
    // loading state.
    listenTo(m_deps.appointments, [this](const std::vector<AppointmentWithDetails>& l) { onAppointments(l); },
             errorToast(u"Fehler beim Laden der Termine."_qs));
    // Working hours, shifts and absences are stored as delivered; utilizationInputs later narrows
    // hours and shifts to active therapists.
    listenTo(m_deps.workingHours, [this](const std::vector<TherapistWorkingHour>& l) {
        m_workingHours = l;
        notifyListeners();
    });
    listenTo(m_deps.shifts, [this](const std::vector<TherapistShift>& l) {
        m_shifts = l;
        notifyListeners();
    });
    listenTo(m_deps.absences, [this](const std::vector<TherapistAbsence>& l) {
        m_absences = l;
        notifyListeners();
    });
    // Deleted rows are dropped on arrival, so the figures that read this member need not check the
    // flag again.
    listenTo(m_deps.invoices, [this](const std::vector<Invoice>& l) {
        m_invoices = notDeleted(l);
        notifyListeners();
    });
    listenTo(m_deps.bankTransactions, [this](const std::vector<BankTransaction>& l) {
        m_bankTransactions = notDeleted(l);
        notifyListeners();
    });
    listenTo(m_deps.invoiceItems, [this](const std::vector<InvoiceItem>& l) {
        m_invoiceItems = l;
        notifyListeners();
    });
    listenTo(m_deps.patients, [this](const std::vector<Patient>& l) {
        m_patients = notDeleted(l);
        notifyListeners();
    });
    listenTo(m_deps.office, [this](const std::optional<Office>& o) { onOffice(o); });
    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& l) { onTherapists(l); });
    listenTo(m_deps.prescriptions, [this](const std::vector<Prescription>& l) {
        m_prescriptions = notDeleted(l);
        notifyListeners();
    });
    listenTo(m_deps.waitlistEntries, [this](const std::vector<WaitlistEntry>& l) {
        m_waitlistEntries = notDeleted(l);
        notifyListeners();
    });
    // Neither input of a figure: a change of rights or of the switch only rebuilds the view.
    m_permissionSub = m_deps.permissionChanges.listen(this, [this](const OfficePermissions&) { notifyStateChanged(); });
    // A repeated value is ignored, so the signal is sent only when the switch really changes.
    m_messagingSub = m_deps.messagingEnabled.listen(this, [this](bool enabled) {
            if (enabled == m_messagingEnabled) return;
            m_messagingEnabled = enabled;
            Q_EMIT messagingEnabledChanged();
        });
}

// Formats cents the German way, with dots between thousands and a decimal comma: -123456 becomes
// "-1.234,56 €" and 5 becomes "0,05 €".
QString StatisticsViewModel::formatEuro(qint64 cents) {
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest qint64,
    // whose signed negation would overflow.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    QString euros = QString::number(magnitude / 100);
    // Works from right to left so that an inserted dot does not shift the positions still to come:
    // "1234567" gets dots at 4 and then 1, giving "1.234.567". Stopping above 0 prevents a leading
    // dot.
    for (int i = int(euros.size()) - 3; i > 0; i -= 3) euros.insert(i, u'.');
    return (cents < 0 ? u"-"_qs : QString()) + euros + u',' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0')) +
           u" €"_qs;
}

// The cache must be emptied before the notification; otherwise a listener reading at once would
// get figures from the old inputs. Any change to a member that a figure reads has to end here.
void StatisticsViewModel::notifyListeners() {
    m_memoCache.clear();
    notifyStateChanged();
}

// Releases the two subscriptions held in members before the base class is disposed of.
void StatisticsViewModel::dispose() {
    m_permissionSub = {};
    m_messagingSub = {};
    m_memoCache.clear();
    StateViewModel<StatisticsState>::dispose();
}

// Rebuilds both lists from scratch on each delivery. The one with cancellations feeds the
// small-business figure, the other the utilisation; blockers and appointments of deleted patients
// are in neither.
void StatisticsViewModel::onAppointments(const std::vector<AppointmentWithDetails>& list) {
    m_activeAppointments.clear();
    m_appointmentsIncludingCanceled.clear();
    for (const AppointmentWithDetails& a : list) {
        if (a.appointment.deleted || a.appointment.blocker || a.patient.deleted) continue;
        m_appointmentsIncludingCanceled.push_back(a);
        if (!a.appointment.wasCanceled()) m_activeAppointments.push_back(a);
    }
    if (state().isLoading) {
        // Cleared ahead of setState as well, so that a figure read during the state change already
        // comes from the new lists.
        m_memoCache.clear();
        setState(StatisticsState{.isLoading = false});
    }
    notifyListeners();
}

void StatisticsViewModel::onOffice(const std::optional<Office>& office) {
    std::optional<QString> zip = office ? office->zip : std::nullopt;
    // The seen flag makes the first delivery count as a change even when it has no zip, since
    // m_officeZip would compare equal. Later deliveries resolve the location again only if the zip
    // differs, so other edits to the office do not trigger it.
    const bool zipChanged = !m_officeZipSeen || zip != m_officeZip;
    m_officeZipSeen = true;
    m_officeZip = std::move(zip);
    // A missing zip is passed on as an empty string, and the result is deliberately discarded.
    if (zipChanged) (void)resolveOfficeLocation(m_officeZip.value_or(QString()));
    m_schedulingMode = officeSchedulingMode(office);
    notifyListeners();
}

// Both containers are cleared first, so therapists absent from the new list disappear.
void StatisticsViewModel::onTherapists(const std::vector<Therapist>& list) {
    m_rotationByTherapistId.clear();
    m_activeTherapists.clear();
    for (const Therapist& t : list) {
        // Rotations are kept for inactive and deleted therapists too, unlike the active list
        // below. A missing week count becomes 1, a plan that repeats weekly.
        if (t.id) m_rotationByTherapistId[*t.id] = Rotation{t.rotationAnchorDate, t.rotationWeeks.value_or(1)};
        if (t.active && !t.deleted) m_activeTherapists.push_back(t);
    }
    notifyListeners();
}

// An empty value means that no range is chosen; the weekly chart then treats it like `all`. The
// setters clear the cache because cached figures depend on the selection.
void StatisticsViewModel::selectTimeRange(std::optional<StatisticsTimeRange> v) {
    m_selectedTimeRange = v;
    notifyListeners();
}
void StatisticsViewModel::selectGender(std::optional<StatisticsGender> v) {
    m_selectedGender = v;
    notifyListeners();
}
void StatisticsViewModel::selectAgeGroup(std::optional<StatisticsAgeGroup> v) {
    m_selectedAgeGroup = v;
    notifyListeners();
}

// Kept apart from the selection above: this range drives the therapist rows and must always have a
// value.
void StatisticsViewModel::selectOperationsTimeRange(StatisticsTimeRange v) {
    m_operationsTimeRange = v;
    notifyListeners();
}

SmallBusinessUsage StatisticsViewModel::smallBusinessUsage() {
    return memo<SmallBusinessUsage>(u"smallBusinessUsage"_qs, [this] {
        // Counts for the local calendar year at the moment of computing, and passes the
        // appointment list that includes cancellations.
        return smallBusinessUsageForYear(m_appointmentsIncludingCanceled, m_invoiceItems, m_invoices, m_prescriptions,
                                         Clock::now().toLocal().date().year());
    });
}

QVariantList StatisticsViewModel::tabs() {
    const auto tab = [](const QString& id, const QString& label, int icon, QVariant badge = {}) {
        return QVariantMap{{u"id"_qs, id}, {u"key"_qs, id}, {u"label"_qs, label}, {u"icon"_qs, icon}, {u"badge"_qs, badge}};
    };
    QVariantList out{tab(u"auslastung"_qs, u"Beschwerden & Auslastung"_qs, 0xE8E5),
                     tab(u"betrieb"_qs, u"Praxisbetrieb"_qs, 0xE0AF)};
    // The first test guards against calling an unset function. Checking the right before the badge
    // also spares users without it the computation of the small-business usage.
    if (m_deps.can && m_deps.can(OfficePermission::financeStatistics)) {
        QVariant badge;
        // The badge appears only on a warning; otherwise the tab gets an invalid QVariant.
        if (smallBusinessUsage().warning())
            badge = QVariantMap{{u"tone"_qs, int(MainNavBadgeTone::error)},
                                {u"count"_qs, 1},
                                {u"hint"_qs, u"Kleinunternehmergrenze fast erreicht — Details im Finanzen-Tab."_qs}};
        out << tab(u"finanzen"_qs, u"Finanzen"_qs, 0xE227, badge);
    }
    return out;
}

void StatisticsViewModel::openSelectionEmail(QObject* context) {
    // The ids are read once, so the recipient count always matches the list handed to the route.
    const std::vector<qint64> ids = selectedPatientIdsForDirectEmail();
    (void)pushRoute(context, routeTo(SelectionEmailRouteArgs{.recipientPatientIds = ids,
                                                             .recipientCount = qint64(ids.size()),
                                                             .ageGroupText = selectedAgeGroupLabel(),
                                                             .genderText = selectedGenderLabel(),
                                                             .timeRangeText = selectedTimeRangeLabel()}));
}

// The loading display gives way as soon as there are pain areas to show, even if the state is
// still loading.
bool StatisticsViewModel::showsComplaintsLoading() { return state().isLoading && filteredPainAreas().empty(); }

}  // namespace halvex
