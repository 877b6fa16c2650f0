/*
 * Turns the appointment stream into a sorted list of open requests and lets the office confirm,
 * decline or open one by its id. An action looks the id up in the current state and works on a
 * copy of that request. Confirming and declining both end in writeStatus, which marks the id as
 * running, writes the fields and reports the outcome. It does not edit the list: a handled request
 * leaves when the stream delivers its new status. Since the view model may vanish during a dialog
 * or a write, code after an await goes through guards or local copies.
 */
#include "ui/office/screens/appointmentrequests/appointment_requests_view_model.h"

#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/date_time_formatting.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

constexpr int kEventBusyIcon = 0xE615;

// A dialog closed without an answer counts as "no", so nothing is declined by dismissing it.
QCoro::Task<bool> askDeclineRequest(QPointer<QObject>) {
    const auto answer = co_await showDialogAlert({.title = u"Terminanfrage ablehnen?"_qs,
                                                  .message = u"Möchtest du die Anfrage wirklich ablehnen?"_qs,
                                                  .confirmLabel = u"Ablehnen"_qs,
                                                  .confirmIcon = kEventBusyIcon,
                                                  .destructive = true});
    co_return answer.value_or(false);
}

}  // namespace

QString AppointmentRequestsState::toString() const {
    QStringList ids;
    for (const AppointmentWithDetails& r : requests) ids << QString::number(r.appointment.id.value_or(0));
    return u"AppointmentRequestsState(requests: ["_qs + ids.join(u", "_qs) + u"])"_qs;
}

std::vector<AppointmentWithDetails> openRequests(const std::vector<AppointmentWithDetails>& appointments) {
    std::vector<AppointmentWithDetails> out;
    // Both the parsed status and the raw text must say "requested"; an appointment whose raw text
    // differs is left out even if it parses to that status.
    for (const AppointmentWithDetails& a : appointments)
        if (!a.appointment.deleted && a.appointment.appointmentStatus() == AppointmentStatus::requested &&
            a.appointment.status == u"requested")
            out.push_back(a);
    // Earliest start first; requests with the same start keep the order of the stream.
    std::stable_sort(out.begin(), out.end(), [](const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
        return a.appointment.start < b.appointment.start;
    });
    return out;
}

AppointmentRequestsViewModel::Dependencies AppointmentRequestsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<AppointmentService>()) {
        d.appointments = registry.get<AppointmentService>().observeAppointmentsWithDetails();
    } else {
        // Without the service the stream is closed, so the list stays empty.
        d.appointments.close();
    }
    // If this service is not ready, updateFields stays empty and writeStatus reports a failure
    // instead of calling it.
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.updateFields = [&entities](qint64 id, Json fields) { return entities.updateFields<Appointment>(id, std::move(fields)); };
    }
    d.confirmDecline = askDeclineRequest;
    d.openRequest = [](QObject* context, AppointmentWithDetails request) {
        if (context) navigate(context, routeTo(AppointmentDetailRouteArgs{.appointment = std::move(request)}));
    };
    return d;
}

AppointmentRequestsViewModel::AppointmentRequestsViewModel(QObject* parent)
    : AppointmentRequestsViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
// The listener must use m_deps, because deps is empty by then.
AppointmentRequestsViewModel::AppointmentRequestsViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<AppointmentRequestsState>(AppointmentRequestsState{}, deps.toast, parent), m_deps(std::move(deps)) {
    listenTo(
        m_deps.appointments,
        [this](const std::vector<AppointmentWithDetails>& list) {
            setState(AppointmentRequestsState{.requests = openRequests(list)});
        },
        errorToast(u"Fehler beim Laden der Terminanfragen."_qs));
}

// A request that starts exactly now is not yet expired.
bool AppointmentRequestsViewModel::isExpired(const AppointmentWithDetails& request) {
    return request.appointment.start < Clock::now();
}

// Returns a copy, so a later list from the stream cannot change or invalidate the request an
// action works on. A request without an id never matches.
std::optional<AppointmentWithDetails> AppointmentRequestsViewModel::requestById(qint64 id) const {
    for (const AppointmentWithDetails& r : state().requests)
        if (r.appointment.id == id) return r;
    return std::nullopt;
}

// "past" is worked out when the rows are built and can be outdated by the time of a tap, which is
// why confirm checks again.
QVariantList AppointmentRequestsViewModel::rows() const {
    QVariantList out;
    for (const AppointmentWithDetails& r : state().requests) {
        const qint64 id = r.appointment.id.value_or(0);
        out.push_back(QVariantMap{
            {u"id"_qs, QVariant::fromValue(id)},
            {u"name"_qs, r.patient.firstName + u' ' + r.patient.lastName},
            {u"subline"_qs, DateTimeFormatting::formattedDateTime(r.appointment.start.toLocal().toQDateTime()) +
                                u" · "_qs + r.therapist.firstName},
            {u"past"_qs, isExpired(r)},
            {u"busy"_qs, isRunning(id)},
        });
    }
    return out;
}

// The running ids are kept outside the state, yet "busy" in the rows depends on them; hence the
// state notification although the state itself is unchanged.
void AppointmentRequestsViewModel::setRunning(qint64 id, bool running) {
    if (running)
        m_running.insert(id);
    else
        m_running.remove(id);
    Q_EMIT runningChanged();
    notifyStateChanged();
}

// The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
void AppointmentRequestsViewModel::confirmById(qint64 id) {
    if (const auto r = requestById(id)) auto t = confirm(*r);
}

void AppointmentRequestsViewModel::open(qint64 id) {
    if (const auto r = requestById(id); r && m_deps.openRequest) m_deps.openRequest(context(), *r);
}

void AppointmentRequestsViewModel::askDecline(qint64 id) {
    const auto r = requestById(id);
    if (!r) return;
    // The lambda captures nothing and takes its values as parameters. These are stored in the
    // coroutine, whereas captures would die with the lambda when askDecline returns, while the
    // dialog is still open.
    auto flow = [](OwnerGuard<AppointmentRequestsViewModel> self, AppointmentWithDetails request) -> QCoro::Task<void> {
        if (!self || !self->m_deps.confirmDecline) co_return;
        const bool confirmed = co_await self->m_deps.confirmDecline(QPointer<QObject>(self->context()));
        // The screen may have closed while the dialog was open, so the guard is tested before the
        // view model is used again.
        if (!confirmed || !self || self->isDisposed()) co_return;
        co_await self->decline(std::move(request));
    };
    auto t = flow(QPointer<AppointmentRequestsViewModel>(this), *r);
}

QCoro::Task<void> AppointmentRequestsViewModel::confirm(AppointmentWithDetails request) {
    if (isExpired(request)) {
        toast().logErrorUnreported(context(), u"Der angefragte Termin liegt in der Vergangenheit und kann nicht mehr bestätigt "
                                    u"werden. Bitte lehne die Anfrage ab."_qs);
        co_return;
    }
    // Worked out before the request is moved into writeStatus; an address of blanks only counts as
    // none, and the toast then promises no notification.
    const bool hasEmail = !request.patient.email.value_or(QString()).trimmed().isEmpty();
    co_await writeStatus(std::move(request), Json{{"status", "planned"}},
                         hasEmail ? u"Termin bestätigt. Der Patient erhält in Kürze eine Benachrichtigung."_qs
                                  : u"Termin bestätigt."_qs,
                         u"Fehler beim Bestätigen. Der Zeitraum ist möglicherweise bereits belegt."_qs);
}

QCoro::Task<void> AppointmentRequestsViewModel::decline(AppointmentWithDetails request) {
    // The explicit null sends status_reason along as an empty value instead of leaving the field
    // out.
    co_await writeStatus(std::move(request), Json{{"status", "canceledByOffice"}, {"status_reason", nullptr}},
                         u"Terminanfrage abgelehnt."_qs, u"Terminanfrage konnte nicht abgelehnt werden."_qs);
}

QCoro::Task<void> AppointmentRequestsViewModel::writeStatus(AppointmentWithDetails request, Json fields,
                                                            QString success, QString failure) {
    const std::optional<qint64> id = request.appointment.id;
    // A second tap during a running write ends here without a toast, so one id has at most one
    // write under way from this view model.
    if (!id || isRunning(*id)) co_return;
    setRunning(*id, true);
    OwnerGuard<AppointmentRequestsViewModel> self(this);
    // Toast service and context are taken before the await, because the members may be gone when
    // it returns.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Clears the mark on each way out after this point, including an exception, and does nothing
    // once the view model is gone. As a local it is destroyed after the toast, so the row stays
    // busy until the outcome is told.
    struct ClearRunning {
        OwnerGuard<AppointmentRequestsViewModel> vm;
        qint64 id;
        ~ClearRunning() {
            if (vm) vm->setRunning(id, false);
        }
    } clear{self, *id};
    // A copy keeps the function alive during the write even if m_deps is destroyed meanwhile.
    const auto update = m_deps.updateFields;
    // An unexpected error leaves the running set (ClearRunning) and goes on to the caller.
    const bool ok = update ? co_await update(*id, std::move(fields)) : false;
    if (ok)
        toasts->logInfo(where, success);
    else
        toasts->logError(where, failure);
}

}  // namespace halvex
