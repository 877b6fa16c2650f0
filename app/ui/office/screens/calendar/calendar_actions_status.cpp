// The calendar's status actions: the status writes, the tap cycle and the status dialog, cancelling
// by drop, completing a whole day, and the held change mails.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/debug_log.h"
#include "data/database/daos/appointment_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/calendar/calendar_actions_support.h"
#include "ui/office/screens/calendar/change_mail_flush.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/help_tab_request.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace halvex {

using namespace calendar_actions;

namespace {

const QString kStatusChanged = u"Status erfolgreich geändert."_qs;
const QString kStatusFailed = u"Status konnte nicht geändert werden."_qs;
const QString kPrescriptionFull = u"Das Rezept ist bereits voll — der abgesagte Termin kann nicht reaktiviert werden."_qs;

// One slot for the whole process, created on first use. It holds only the latest flush, which is
// the one openPendingMails waits for; an older one lives on through the coroutine that runs it.
std::shared_ptr<ChangeMailFlush>& flushSlot() {
    static std::shared_ptr<ChangeMailFlush> slot;
    return slot;
}

// The three cancel states as one set. In the dialog, crossing its border in either direction needs
// the right to change times, and leaving it also needs a free place on the prescription.
bool isCancelStatus(AppointmentStatus s) {
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

// The reason is replaced, not merged: passing nullopt clears one that was there before. The status
// is stored as the enum's name, the same text the bulk completion compares with.
Appointment withStatus(const Appointment& a, AppointmentStatus status, std::optional<QString> reason) {
    Appointment copy = a;
    copy.status = enumName(status);
    copy.statusReason = std::move(reason);
    return copy;
}

}  // namespace

// ---- Status writes

QCoro::Task<void> CalendarViewModel::pushStatusUpdate(AppointmentWithDetails unchanged, Appointment changed,
                                                      QString failureMessage) {
    // The view model may go during the awaits below, so whatever is needed afterwards is taken out
    // of it here.
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    const std::optional<qint64> id = changed.id;
    std::exception_ptr error;
    bool ok = false;
    try {
        // Only what the change touched: what another device changed meanwhile stays.
        if (entities) ok = co_await entities->update(changed, unchanged.appointment);
        // Also reached without an entity service: ok is then still false, the old record goes back
        // through the DAO and the error toast appears.
        if (!ok) {
            debugLog(u"❌ Status write refused for appointment "_qs + idText(id));
            // What the backend holds goes back into the cache, not the record this page had.
            if (entities)
                co_await entities->restoreCachedRow(changed, unchanged.appointment);
            else if (dao)
                co_await dao->insertOrUpdate(unchanged.appointment);
            // Comes after the awaited restore, so the old status is back in the cache when the
            // message shows.
            toasts->logError(where, failureMessage);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The busy mark has to go before the rethrow, since nothing after that line would run.
    if (id && self) unmarkStatusBusy({*id});
    if (error) std::rethrow_exception(error);
}

// Returns to the caller as soon as the write first suspends. The callback is optional.
void CalendarViewModel::startStatusPush(AppointmentWithDetails unchanged, Appointment changed, QString failureMessage,
                                        std::function<void()> afterwards) {
    // Not awaited by the caller: it catches its own failure (the busy mark is gone by then).
    [](CalendarViewModel* vm, AppointmentWithDetails unchanged, Appointment changed, QString failure,
       std::function<void()> afterwards) -> QCoro::Task<void> {
        // Copied before the record is moved into pushStatusUpdate, because the log line in the
        // handler still needs it.
        const std::optional<qint64> id = changed.id;
        try {
            co_await vm->pushStatusUpdate(std::move(unchanged), std::move(changed), std::move(failure));
        } catch (...) {
            debugLog(u"❌ Status write failed for appointment "_qs + idText(id) + u": "_qs +
                     failureCode(std::current_exception()));
        }
        // Runs after a refusal or an exception as well as after a success, so a callback must not
        // read its call as a sign that the write went through.
        if (afterwards) afterwards();
    }(this, std::move(unchanged), std::move(changed), std::move(failureMessage), std::move(afterwards));
}

// ---- Status cycle and dialog

void CalendarViewModel::trackManualStatusTap(const AppointmentWithDetails& appointment) {
    // Taps on other appointments return here and neither extend nor break a running series.
    if (!appointment.appointment.isPastPlanned()) return;
    const QDate day = appointment.appointment.start.toLocal().date();
    const Timestamp now = Clock::now();
    // A series needs the same day and at most 45 seconds since the last counted tap: a second tap
    // after 40 seconds makes the count 2, after 50 seconds it starts again at 1.
    const bool continues = m_lastTapDay == day && m_lastTapTime &&
                           now.micros() - m_lastTapTime->micros() <= qint64(45) * 1'000'000;
    m_tapCount = continues ? m_tapCount + 1 : 1;
    m_lastTapDay = day;
    m_lastTapTime = now;
    if (m_tapCount < 2) return;
    QSet<qint64> ids;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) ids.insert(*t.id);
    // The tap is tracked before its own status is written, so the tapped appointment can still be
    // among those counted. With two on the day and the first already completed the count is 1, and
    // the hint appears.
    if (halvex::plannedPastAppointmentsCountForDay(day, ids, m_store) <= 1) bulkStatusHintDay().set(day);
}

// Also withdraws a hint that is already showing; the next tap then starts a series at 1.
void CalendarViewModel::resetManualStatusTapTracking() {
    m_lastTapDay.reset();
    m_lastTapTime.reset();
    m_tapCount = 0;
    bulkStatusHintDay().set(std::nullopt);
}

QCoro::Task<void> CalendarViewModel::cycleAppointmentStatus(AppointmentWithDetails appointment) {
    if (blockIfBilled(appointment)) co_return;
    // Comes after the billed check but before the other guards, so a tap that is blocked further
    // down still counts.
    trackManualStatusTap(appointment);
    const AppointmentStatus old = appointment.appointment.appointmentStatus();
    // The cycle is planned, completed, not shown up, planned. Every other status, the cancelled
    // ones and a request included, falls through to planned.
    const AppointmentStatus next = old == AppointmentStatus::planned     ? AppointmentStatus::completed
                                   : old == AppointmentStatus::completed ? AppointmentStatus::didNotShowUp
                                                                         : AppointmentStatus::planned;
    if (next == AppointmentStatus::didNotShowUp) {
        co_await changeAppointmentStatus(std::move(appointment), AppointmentStatus::didNotShowUp);
        co_return;
    }
    // Leaving the cancel set or a request takes the dialog's guards.
    if (isCancelStatus(old) || old == AppointmentStatus::requested) {
        if (blockIfNoTimeChangeRight()) co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    if (isCancelStatus(old)) {
        // The tap brings no prescription along, so it is looked up here. This wait is the reason
        // for the lifetime check at the end of the block.
        const auto prescription = co_await cachedPrescription(appointment.appointment);
        // A missing or zero number sets no limit. With a limit of 2 and two planned appointments,
        // 2 >= 2 holds and the return to planned is refused; without a prescription nothing is
        // checked.
        if (prescription && prescription->prescription.numberOfAppointments.value_or(0) >= 1 &&
            qint64(prescription->allPlannedAppointments().size()) >= *prescription->prescription.numberOfAppointments) {
            toasts->logBlocked(where, kPrescriptionFull);
            co_return;
        }
        if (!self || isDisposed()) co_return;
    }
    Appointment changed = withStatus(appointment.appointment, next, std::nullopt);
    // Set before the local row changes and taken off by pushStatusUpdate. An exit in between has
    // to remove the mark itself, as the one below does.
    if (changed.id) markStatusBusy({*changed.id});
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    // Awaited, so the row already has the new status when the toast appears. If the backend
    // refuses, pushStatusUpdate puts back what the backend holds.
    if (dao) co_await dao->insertOrUpdate(changed);
    if (!self || isDisposed()) {
        if (changed.id) unmarkStatusBusy({*changed.id});
        co_return;
    }
    // Announced before the backend has answered; a refusal follows later with its own error toast.
    toasts->logInfo(where, kStatusChanged);
    startStatusPush(std::move(appointment), std::move(changed), kStatusFailed);
}

QCoro::Task<void> CalendarViewModel::changeAppointmentStatus(AppointmentWithDetails appointment,
                                                             std::optional<AppointmentStatus> initialStatus,
                                                             std::optional<PrescriptionWithDetails> prescription) {
    if (!context() || blockIfBilled(appointment)) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    // The dialog keeps this callback with its own copies of the appointment and the prescription.
    // It may be called when the page is already gone, hence the check inside.
    auto save = [self, appointment, prescription](AppointmentStatus status, std::optional<QString> reason) {
        if (self && !self->isDisposed()) self->applyDialogStatus(appointment, status, std::move(reason), prescription);
    };
    // The quick view's keys stay with the dialog while it is shown.
    detachQuickViewKeys();
    // An exception from the dialog ends in the handler, so that the keys detached above are
    // attached again below.
    try {
        co_await showAppointmentStatusDialog(appointment.appointment, save, initialStatus, dialogs());
    } catch (...) {
        debugLog(u"❌ Status dialog failed for appointment "_qs + idText(appointment.appointment.id));
    }
    if (self && !self->isDisposed()) attachQuickViewKeys();
}

QCoro::Task<void> CalendarViewModel::applyDialogStatus(AppointmentWithDetails appointment, AppointmentStatus status,
                                                       std::optional<QString> reason,
                                                       std::optional<PrescriptionWithDetails> prescription) {
    const AppointmentStatus old = appointment.appointment.appointmentStatus();
    // Only crossing the border of the cancel set needs the right: planned to completed, or one
    // cancel status to another, passes without it.
    if (isCancelStatus(old) != isCancelStatus(status) && blockIfNoTimeChangeRight()) co_return;
    // Same limit as in the tap cycle, but measured on the prescription the caller handed in;
    // without one there is no check.
    if (isCancelStatus(old) && !isCancelStatus(status) && prescription &&
        prescription->prescription.numberOfAppointments.value_or(0) >= 1 &&
        qint64(prescription->allPlannedAppointments().size()) >= *prescription->prescription.numberOfAppointments) {
        toast().logBlocked(context(), kPrescriptionFull);
        co_return;
    }
    // A blank reason is stored as none, and others lose their outer spaces: "  " gives nullopt, "
    // krank " gives "krank".
    std::optional<QString> trimmed;
    if (reason && !reason->trimmed().isEmpty()) trimmed = reason->trimmed();
    Appointment changed = withStatus(appointment.appointment, status, trimmed);
    // Only a new cancellation raises the flag; changing from one cancel status to another leaves
    // it alone.
    if (isCancelStatus(status) && !isCancelStatus(old)) AppValues::instance().setHeldMailTriggeredByUser(true);
    if (changed.id) markStatusBusy({*changed.id});
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) {
        // Started but not awaited, so the method has no suspension point and runs to its end
        // within the dialog's callback. The row is a parameter and so stays alive in the inner
        // coroutine's frame.
        [](db::AppointmentDao* dao, Appointment a) -> QCoro::Task<void> { co_await dao->insertOrUpdate(a); }(dao, changed);
    }
    toast().logInfo(context(), kStatusChanged);
    startStatusPush(std::move(appointment), std::move(changed), kStatusFailed);
}

// ---- Cancel by drop

QCoro::Task<void> CalendarViewModel::cancelAppointment(AppointmentWithDetails appointment) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment)) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    // A drop says nothing about who cancelled or why, so it counts as the patient's and any
    // earlier reason is cleared.
    Appointment changed = withStatus(appointment.appointment, AppointmentStatus::canceledByPatient, std::nullopt);
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) co_await dao->insertOrUpdate(changed);
    // Uses the present end, as a cancellation moves nothing: an appointment that is already over
    // expects no mail.
    const bool mail = changeMailExpected(appointment, appointment.appointment.end);
    if (mail) AppValues::instance().setHeldMailTriggeredByUser(true);
    if (!self || isDisposed()) co_return;
    // Without a mounted screen only the toast is left out; the write below still goes to the
    // backend.
    if (contextMounted()) {
        if (mail)
            toast().logInfoWithAction(context(), u"Termin abgesagt."_qs + kMailHint, kToMail, [] { openPendingMails(); });
        else
            toast().logInfo(context(), u"Termin abgesagt."_qs);
    }
    // The mail function runs on the backend, which knows of the cancellation only after the write.
    // The flush is therefore handed over as the callback instead of being called here.
    startStatusPush(std::move(appointment), std::move(changed), u"Termin konnte nicht abgesagt werden."_qs, [mail] {
        if (mail) flushPendingChangeMails();
    });
}

// ---- Bulk completion

QCoro::Task<void> CalendarViewModel::markAllAppointmentsCompletedForDay(QDate day) {
    // Cleared before any check, so the hint goes away even when no appointment qualifies.
    bulkStatusHintDay().set(std::nullopt);
    // Not awaited. The coroutine keeps a reference, so the hint memory has to outlive this write.
    [](OneTimeHintMemory& memory) -> QCoro::Task<void> { co_await memory.markSeen(u"day_head_bulk_status"_qs); }(
        OneTimeHints::memory());
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    if (!entities || !dao) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const std::vector<Appointment> all = co_await dao->getAll();
    if (!self || isDisposed()) co_return;

    const Timestamp start = Timestamp::localMidnight(day);
    // Taken from the next date's midnight instead of adding 24 hours, so days of 23 or 25 hours at
    // a clock change get their true end.
    const Timestamp end = Timestamp::localMidnight(day.addDays(1));
    // One second before midnight, because the filter compares with a strict "greater than": a
    // start at exactly 00:00 must still belong to the day.
    const Timestamp earliest = start.addMicros(-1'000'000);
    const Timestamp now = Clock::now();
    QSet<qint64> therapistIds;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) therapistIds.insert(*t.id);
    std::vector<Appointment> candidates;
    for (const Appointment& a : all) {
        // The id is needed below for the busy mark and for finding a refused row again, so rows
        // without one are left out.
        if (a.deleted || a.blocker || !a.id || !therapistIds.contains(a.therapistId)) continue;
        // The parsed status and the stored text must both say planned; a row where the two
        // disagree is not touched.
        if (a.appointmentStatus() != AppointmentStatus::planned || a.status != u"planned") continue;
        if (a.prescriptionId && m_billedPrescriptionIds.contains(*a.prescriptionId)) continue;
        // Appointments that are not over yet stay planned: at 16:00, one that runs from 15:45 to
        // 16:15 is skipped, and so is one that ends at exactly 16:00.
        if (!(a.start > earliest && a.start < end && a.end < now)) continue;
        candidates.push_back(a);
    }
    if (candidates.empty()) {
        toasts->logInfo(where, u"Keine geplanten Termine an diesem Tag."_qs);
        co_return;
    }
    // Candidates and copies run in parallel: the same index means the same appointment before and
    // after. The write and restore loops below depend on it.
    std::vector<qint64> ids;
    std::vector<Appointment> copies;
    for (const Appointment& a : candidates) {
        ids.push_back(*a.id);
        copies.push_back(withStatus(a, AppointmentStatus::completed, std::nullopt));
    }
    markStatusBusy(ids);
    // Each row on its own: only the rows the backend refused are rolled back and counted as failed.
    std::vector<Appointment> failed;
    // The handler only sets this flag, since co_await is not allowed inside a catch block; the
    // roll-back follows after it.
    bool broken = false;
    try {
        // All rows change locally in one go before the first backend write starts.
        co_await dao->insertAll(copies);
        // A QCoro task starts when it is created, so all writes are under way before the first is
        // awaited. Awaiting them in order keeps each answer matched to its candidate.
        std::vector<QCoro::Task<bool>> writes;
        for (std::size_t i = 0; i < copies.size(); ++i)
            writes.push_back(entities->update(copies[i], candidates[i]));
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (!co_await std::move(writes[i])) failed.push_back(candidates[i]);
        // A refused row shows again what the backend holds.
        for (const Appointment& a : failed)
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (candidates[i].id == a.id) co_await entities->restoreCachedRow(copies[i], candidates[i]);
    } catch (...) {
        debugLog(u"❌ Bulk completion failed: "_qs + failureCode(std::current_exception()));
        broken = true;
    }
    // After an exception it is open which writes went through, so every candidate counts as failed
    // and all the old local rows are put back.
    if (broken) {
        failed = candidates;
        try {
            co_await dao->insertAll(candidates);
        } catch (...) {
        }
    }
    // Three candidates with one refusal give 1 failed and 2 done, and then both toasts appear, the
    // error first.
    const int failedCount = int(failed.size());
    const int done = int(candidates.size()) - failedCount;
    if (failedCount > 0)
        toasts->logError(where, QString::number(failedCount) +
                                        (failedCount == 1 ? u" Termin konnte"_qs : u" Termine konnten"_qs) +
                                        u" nicht aktualisiert werden."_qs);
    // Placed before the lifetime check, so the marks also go when the page was closed during the
    // writes.
    unmarkStatusBusy(ids);
    if (!self || isDisposed() || !contextMounted()) co_return;
    if (done > 0)
        toasts->logInfo(where, QString::number(done) + (done == 1 ? u" Termin"_qs : u" Termine"_qs) +
                                       u" als stattgefunden markiert."_qs);
}

// ---- Held change mails

std::function<QCoro::Task<void>()>& CalendarViewModel::changeMailFunction() {
    // Empty means that the backend's own function is called. Returned by reference so that a test
    // can put a replacement in; it stays for the whole process until it is cleared again.
    static std::function<QCoro::Task<void>()> call;
    return call;
}

// Starts the call and returns its handle without waiting for the end.
std::shared_ptr<ChangeMailFlush> CalendarViewModel::flushPendingChangeMails() {
    auto flush = std::make_shared<ChangeMailFlush>();
    // Stored before the call starts, so openPendingMails finds this flush even if the call ends
    // without ever suspending.
    flushSlot() = flush;
    [](std::shared_ptr<ChangeMailFlush> flush) -> QCoro::Task<void> {
        try {
            if (changeMailFunction()) {
                co_await changeMailFunction()();
            } else {
                // Without a registered backend client nothing is sent, yet the flush still
                // finishes.
                ServiceRegistry& r = ServiceRegistry::instance();
                if (r.isRegistered<BackendClient>())
                    co_await invokeFunction(r.get<BackendClient>(), u"send_appointment_change_emails"_qs);
            }
        } catch (...) {
            debugLog(u"⚠️ send_appointment_change_emails: "_qs + failureCode(std::current_exception()));
        }
        // Stands after the try so that a failed call ends the flush too; otherwise
        // openPendingMails would sit out its whole time limit.
        flush->finish();
    }(flush);
    return flush;
}

QCoro::Task<void> CalendarViewModel::openPendingMails() {
    // A finished flush would not signal again, and waiting for it would cost the full two seconds,
    // hence the check. The local pointer keeps the object alive if a newer flush replaces the slot
    // meanwhile.
    if (std::shared_ptr<ChangeMailFlush> flush = flushSlot(); flush && !flush->isFinished())
        co_await qCoro(flush.get(), &ChangeMailFlush::finished, std::chrono::milliseconds(2000));
    AppRouter* router = AppRouter::shared();
    if (!router) co_return;
    // The tab request is placed before the navigation, so it is already there when the page opens.
    // This also happens when the wait above ran out of time.
    HelpTabRequest::instance().request(u"nachrichten"_qs, u"terminaenderungen"_qs);
    router->navigate(routeNamed(route_names::kCommunication));
}

}  // namespace halvex
