/*
 * Loads the audit log page by page, turns the entries into rows for QML and opens the record
 * behind a row. start() sets off two independent coroutines, one for the first page and one for
 * the therapist names; each emits changed(), so rows may first show therapist numbers and be
 * rebuilt once the names arrive. Each page load takes a number from m_request and applies its
 * result only while that number is still the newest. Table and record have to be set before
 * start(), because their setters load nothing. Services are reached only through Dependencies,
 * which lets tests pass their own functions.
 */
#include "ui/office/screens/office/history/history_view_model.h"

#include "core/owner_guard.h"
#include "core/timer_source.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "utils/date_time_formatting.h"

#include <QVariantMap>

namespace halvex {

namespace {

// Folds two kinds of absence into one: no answer within kOpenerWait, and an answer that holds no
// patient. Callers need a single check.
QCoro::Task<std::optional<PatientWithDetails>> patientWithin(PatientService& patients, qint64 id) {
    const auto first = co_await firstWithin(patients.observePatientWithDetailsById(id), kOpenerWait, TimerSource::system());
    co_return first ? *first : std::nullopt;
}

// The parameters are taken by value because the coroutine outlives the call that started it. The
// context is a QPointer, which turns null when its object is destroyed, so it is tested after each
// wait and before navigating. A table without a branch, or one whose service is not registered,
// ends without doing anything.
QCoro::Task<void> openRecordFromRegistry(QPointer<QObject> context, QString table, qint64 id) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // The invoice route needs only the id, so nothing is loaded here.
    if (table == u"invoice"_qs) {
        if (context) navigate(context, routeTo(InvoiceDetailRouteArgs{.invoiceId = id}));
        co_return;
    }
    if (table == u"patient"_qs && registry.isRegistered<PatientService>()) {
        const auto patient = co_await patientWithin(registry.get<PatientService>(), id);
        if (patient && context) navigate(context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *patient}));
        co_return;
    }
    if (table == u"prescription"_qs && registry.isRegistered<PrescriptionService>() &&
        registry.isRegistered<PatientService>()) {
        const auto first = co_await firstWithin(registry.get<PrescriptionService>().observePrescriptionWithDetailsById(id),
                                                kOpenerWait, TimerSource::system());
        // Three reasons to stop: the wait timed out, there is no such prescription, or the view
        // has gone meanwhile.
        if (!first || !*first || !context) co_return;
        const PrescriptionWithDetails prescription = **first;
        // The route needs the patient as well, so a prescription without a patient id cannot be
        // opened.
        if (!prescription.prescription.patientId) co_return;
        // This wait starts after the first one has ended, so opening a prescription can take up to
        // twice kOpenerWait.
        const auto patient = co_await patientWithin(registry.get<PatientService>(), *prescription.prescription.patientId);
        if (patient && context)
            navigate(context, routeTo(PrescriptionDetailRouteArgs{.patient = *patient, .prescriptionWithDetails = prescription}));
        co_return;
    }
    if (table == u"appointment"_qs && registry.isRegistered<AppointmentService>()) {
        // Unlike the other branches this one does not wait: it uses the list the stream already
        // holds, and nothing opens if there is none.
        const auto latest = registry.get<AppointmentService>().observeAppointmentsWithDetails().lastValue();
        if (!latest || !context) co_return;
        for (const AppointmentWithDetails& a : *latest)
            if (a.appointment.id == id) {
                navigate(context, routeTo(AppointmentDetailRouteArgs{.appointment = a}));
                co_return;
            }
        co_return;
    }
    if (table == u"therapist"_qs && registry.isRegistered<TherapistService>()) {
        const auto list = co_await firstWithin(registry.get<TherapistService>().observeTherapistsWithDetails(),
                                               kOpenerWait, TimerSource::system());
        if (!list || !context) co_return;
        // The whole list is searched because the route takes it too, as existingTherapists. An
        // unset id equals no number and is passed over.
        for (const TherapistWithDetails& t : *list)
            if (t.therapist.id == id) {
                navigate(context, routeTo(TherapistDetailRouteArgs{.therapist = t, .existingTherapists = *list}));
                co_return;
            }
    }
}

}  // namespace

// A function is set only if its service is registered, and the callers test for an empty one: a
// missing fetchPage ends as a load error, missing therapist names leave the map empty. The lambdas
// refer to the services without owning them, so the services must outlive the view model.
HistoryViewModel::Dependencies HistoryViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isRegistered<AuditService>()) {
        auto& audit = registry.get<AuditService>();
        d.fetchPage = [&audit](int offset, std::optional<qint64> recordId, std::optional<QString> tableName) {
            return audit.fetchPage(offset, recordId, tableName);
        };
    }
    if (registry.isRegistered<TherapistService>()) {
        auto& therapists = registry.get<TherapistService>();
        // The captured pointer is read only before the wait. Afterwards the coroutine uses its own
        // locals and no longer depends on the lambda being alive.
        d.therapistNames = [therapists = &therapists]() -> QCoro::Task<TherapistNames> {
            TherapistNames names;
            const auto list = co_await firstWithin(therapists->observeTherapistsWithDetails(), kOpenerWait, TimerSource::system());
            if (!list) co_return names;
            // A therapist without an id has no key and is skipped. Trimming removes the joining
            // space when one of the two names is empty.
            for (const TherapistWithDetails& t : *list)
                if (t.therapist.id)
                    names.insert(*t.therapist.id, (t.therapist.firstName + u' ' + t.therapist.lastName).trimmed());
            co_return names;
        };
    }
    // Set without a check, because the opener looks its services up at the time of the call.
    d.openRecord = openRecordFromRegistry;
    return d;
}

HistoryViewModel::HistoryViewModel(QObject* parent) : HistoryViewModel(registryDependencies(), parent) {}

HistoryViewModel::HistoryViewModel(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

void HistoryViewModel::setTableName(const QString& name) {
    m_tableName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    Q_EMIT configChanged();
}

// Zero and negative ids clear the filter; recordIdOrZero() gives such an unset id back to QML as
// 0.
void HistoryViewModel::setRecordId(qint64 id) {
    m_recordId = id > 0 ? std::optional<qint64>(id) : std::nullopt;
    Q_EMIT configChanged();
}

void HistoryViewModel::start(QObject* context) {
    m_context = context;
    (void)loadPage(0);
    (void)loadTherapistNames();
}

QCoro::Task<void> HistoryViewModel::loadPage(int page) {
    OwnerGuard<HistoryViewModel> self(this);
    // Taken before the wait. If page 1 is asked as request 2 and a retry becomes request 3, the
    // answer to request 2 no longer matches m_request and is dropped.
    const quint64 request = ++m_request;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    // The filter holds only with both a table and a record.
    const bool filtered = m_tableName && m_recordId;
    std::optional<QList<AuditEntry>> fetched;
    try {
        // Thrown inside the try block, so a missing service takes the same path as a failed fetch.
        if (!m_deps.fetchPage) throw std::runtime_error("no audit service");
        // The service takes an offset in entries, not a page number: with 50 entries a page, page
        // 2 starts at 100.
        fetched = co_await m_deps.fetchPage(page * AuditService::kPageSize, filtered ? m_recordId : std::nullopt,
                                            filtered ? m_tableName : std::nullopt);
    } catch (...) {
        fetched.reset();
    }
    // The guard comes first, since no member may be read once the object is gone. A superseded
    // load also leaves m_loading alone, because it now belongs to the newer request.
    if (!self || m_disposed || request != m_request) co_return;
    if (fetched) {
        // Entries and page number change together and only on success, so a failed load leaves the
        // page shown before it in place.
        m_entries = std::move(*fetched);
        m_page = page;
    } else {
        m_error = u"Historie konnte nicht geladen werden."_qs;
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> HistoryViewModel::loadTherapistNames() {
    OwnerGuard<HistoryViewModel> self(this);
    TherapistNames names;
    try {
        if (m_deps.therapistNames) names = co_await m_deps.therapistNames();
    } catch (...) {
        // Names are optional: without them the lines show therapist numbers, and no error is
        // reported.
        names.clear();
    }
    if (!self || m_disposed) co_return;
    m_names = std::move(names);
    Q_EMIT changed();
}

// Built anew on each read, so it reflects the names loaded so far. The index is the position in
// m_entries, not in the rows: if entry 3 is hidden, the fourth row carries index 4, which is what
// open() expects.
QVariantList HistoryViewModel::rows() const {
    QVariantList rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        const AuditEntry& e = m_entries[i];
        if (!history::isVisible(e)) continue;
        rows << QVariantMap{
            {u"index"_qs, i},
            {u"sentence"_qs, history::sentence(e)},
            {u"time"_qs, DateTimeFormatting::formattedDateTime(e.createdAt.toLocal().toQDateTime())},
            {u"lines"_qs, history::changeLines(e, m_names)},
            {u"opens"_qs, !m_recordId && history::opensRecord(e)},
        };
    }
    return rows;
}

// Entries that are all hidden count as empty, but only on the first page. Neither loading nor
// error is considered here.
bool HistoryViewModel::showEmpty() const {
    if (m_page != 0) return false;
    for (const AuditEntry& e : m_entries)
        if (history::isVisible(e)) return false;
    return true;
}

bool HistoryViewModel::showPageBar() const { return m_page > 0 || hasNextPage(); }

// Repeats the checks behind the row's opens flag, as QML can call it with any index. opensRecord()
// has to come before the id is dereferenced, since it is false for an entry without one.
void HistoryViewModel::open(int index) {
    if (m_recordId || index < 0 || index >= m_entries.size() || !m_deps.openRecord) return;
    const AuditEntry& e = m_entries[index];
    if (!history::opensRecord(e)) return;
    (void)m_deps.openRecord(m_context, e.tableName, *e.recordId);
}

}  // namespace halvex
