// The appointment detail's writes of the appointment row and its status actions: the status change,
// the request's confirm and decline, cancelling the prescription's future appointments, delete, detach.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_support.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/view_model/write_queue.h"
#include "ui/shared/views/standard_dialogs.h"

namespace halvex {

using namespace appointment_detail;

namespace {

// Names the action for the permission check and also begins the refusal used when there is no
// permission service: "Termine absagen — dafür fehlt dieser Rolle das Recht."
const QString kCancelAction = u"Termine absagen"_qs;
const QString kMailReady = u"E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs;

// The three cancelled statuses count as one group, so a move from canceledByOffice to canceledLate
// does not count as cancelling or reactivating.
bool isCanceled(AppointmentStatus s) {
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

// The appointment page's writes through one entity service, one after another across pages: each write
// mirrors the row the backend returns into the cache, so two overlapping writes whose answers cross
// would leave the older row there. The queue lives as long as the service (the writes may outlive
// every page).
WriteQueue& appointmentWrites(UniversalEntityService* entities) {
    // The object name is the key under which later calls find the queue again among the service's
    // direct children.
    static const QString name = u"appointmentDetailWrites"_qs;
    if (auto* queue = entities->findChild<WriteQueue*>(name, Qt::FindDirectChildrenOnly)) return *queue;
    // The service becomes the parent and so deletes the queue together with itself.
    auto* queue = new WriteQueue(entities);
    // Without the name the lookup above would miss this queue, and each call would create its own,
    // so writes could overlap again.
    queue->setObjectName(name);
    return *queue;
}

}  // namespace

// ---- Writes

QCoro::Task<UpdateResult> AppointmentDetailViewModel::writeFields(UniversalEntityService* entities, qint64 id,
                                                                  Json fields) {
    // Without a service nothing is queued and the caller gets an ordinary failure.
    if (!entities) co_return UpdateResult::Failed;
    // The queue may run the write later: it holds copies and hands the outcome back through `result`.
    const auto result = std::make_shared<UpdateResult>(UpdateResult::Failed);
    // The lambda does not capture the view model. It is mutable because the fields are moved out
    // of the capture when the write finally runs.
    co_await appointmentWrites(entities).run([entities, id, fields = std::move(fields), result]() mutable -> QCoro::Task<void> {
        try {
            *result = co_await updateFieldsChecked<Appointment>(*entities, id, std::move(fields));
        } catch (...) {
            // The exception ends here and `result` keeps the Failed it started with, so callers
            // get a value to check.
            debugLog(u"❌ Appointment write failed for "_qs + QString::number(id));
        }
    });
    co_return UpdateResult(*result);
}

// A missing address and one made of blanks both give an empty string, which callers read as "no
// mail".
QString AppointmentDetailViewModel::patientEmail() const {
    return state().appointment().patient.email.value_or(QString()).trimmed();
}

// ---- Status actions

bool AppointmentDetailViewModel::prescriptionIsFull() const {
    // Full means that the planned appointments reach the prescribed number: with 6 prescribed, 6
    // planned are full and 5 are not.
    const auto& p = state().prescription();
    if (!p) return false;
    // Without a positive number there is no limit to reach, so such a prescription does not block
    // a reactivation.
    const std::optional<qint64> n = p->prescription.numberOfAppointments;
    if (!n || *n <= 0) return false;
    return qint64(p->allPlannedAppointments().size()) >= *n;
}

// Checks run before anything is written: the billed lock first, then the cancellation right, then
// room on the prescription. The method does not touch the state itself; it writes the row and
// reports the outcome.
QCoro::Task<void> AppointmentDetailViewModel::changeState(AppointmentStatus status, std::optional<QString> statusReason) {
    const Reporter out{&toast(), context()};
    if (prescriptionBilled) {
        out.info(u"Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
        co_return;
    }
    // A copy, because the state may be replaced or this object destroyed during the write, and the
    // end time is still needed afterwards.
    const Appointment current = state().currentAppointment();
    const bool wasCanceled = isCanceled(current.appointmentStatus());
    // True only when the change enters or leaves the cancelled group: planned to canceledLate
    // crosses, and so does canceledLate to planned, but canceledByOffice to canceledByPatient does
    // not.
    const bool crosses = wasCanceled != isCanceled(status);
    if (crosses) {
        // A value here is the text of the refusal and none means allowed. Without a permission
        // service the change is refused.
        const std::optional<QString> block =
            m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                               : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
        if (block) {
            out.blocked(*block);
            co_return;
        }
    }
    // Only bringing a cancelled appointment back needs a place on the prescription; a change
    // within the cancelled group passes.
    if (wasCanceled && !isCanceled(status) && prescriptionIsFull()) {
        // The dialog needs a page to stand on. If it is gone, the change ends here unwritten and
        // without a message.
        if (!contextShown()) co_return;
        // An injected dialog takes the place of the standard one. Both only inform: whatever is
        // answered, the method returns without writing.
        if (m_deps.prescriptionFullDialog) {
            co_await m_deps.prescriptionFullDialog(context());
        } else {
            co_await showDialogAlert({.title = u"Rezept ist bereits voll"_qs,
                                      .message = u"Der abgesagte Termin kann nicht reaktiviert werden — das Rezept hat "
                                                 u"seine Terminanzahl bereits erreicht. Bitte sag zuerst einen anderen "
                                                 u"Termin des Rezepts ab."_qs,
                                      .maximumWidth = 380,
                                      .confirmLabel = u"Verstanden"_qs,
                                      .cancelLabel = u"Abbrechen"_qs});
        }
        co_return;
    }
    if (!current.id) co_return;
    // "  krank " is stored as "krank", and a reason of blanks becomes none, which is written as
    // null.
    std::optional<QString> reason = trimmedOrNone(statusReason);
    // A planned or completed appointment carries no reason, so the null also clears one left from
    // an earlier cancellation.
    if (status == AppointmentStatus::planned || status == AppointmentStatus::completed) reason.reset();
    // Taken before the wait, so that it can tell afterwards whether this object still exists.
    const OwnerGuard alive(this, m_alive);
    const UpdateResult written = co_await writeFields(*current.id, Json{{"status", enumName(status).toStdString()},
                                                                       {"status_reason", textOrNull(reason)}});
    // Comes before the general failure check, because Gone has its own message and would otherwise
    // be reported a second time as an error.
    if (out.goneElsewhere(written)) co_return;
    if (written != UpdateResult::Updated) {
        out.error(u"Fehler beim Ändern des Status."_qs +
                  (status == AppointmentStatus::planned ? u" Der Zeitraum ist möglicherweise bereits belegt."_qs : QString()));
        co_return;
    }
    // patientEmail() reads this object's state, so it is called only while the object lives.
    // Otherwise the address counts as empty and the plain message is used.
    const QString email = alive ? patientEmail() : QString();
    // The mail hint needs a crossing, an address and an appointment that has not ended. One ending
    // at 10:30 gets it at 10:00 but not at 11:00.
    if (crosses && !email.isEmpty() && current.end > Clock::now()) {
        // The pending mails are flushed before the toast offers the button that opens them.
        CalendarViewModel::flushPendingChangeMails();
        AppValues::instance().setHeldMailTriggeredByUser(true);
        out.toasts->logInfoWithAction(out.context.data(), u"Status erfolgreich geändert. "_qs + kMailReady,
                                      u"Zur E-Mail"_qs, [] { CalendarViewModel::openPendingMails(); });
    } else {
        out.info(u"Status erfolgreich geändert."_qs);
    }
}

// The shared course of confirming and declining: raise the flag, write, report, lower the flag.
// The result is true only when the row was updated.
QCoro::Task<bool> AppointmentDetailViewModel::requestFrame(AppointmentStatus next, QString success, QString failure) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    const OwnerGuard alive(this, m_alive);
    // Set before the first wait, so a second confirm or decline meanwhile is turned away by the
    // check at the start of both.
    isProcessingRequest = true;
    notify();
    bool ok = false;
    UpdateResult written = UpdateResult::Failed;
    // Kept rather than thrown on at once, so that the processing flag is lowered first and the
    // page does not stay busy.
    std::exception_ptr error;
    try {
        Json fields{{"status", enumName(next).toStdString()}};
        // Confirming sends the status alone and leaves a stored reason as it is; any other target
        // clears it.
        if (next != AppointmentStatus::planned) fields["status_reason"] = nullptr;
        // A row without an id is not written; `written` stays Failed and the failure text is
        // shown.
        if (current.id) written = co_await writeFields(*current.id, std::move(fields));
        ok = written == UpdateResult::Updated;
    } catch (...) {
        error = std::current_exception();
    }
    // An exception gets no toast here, since it goes on to the caller, and a row deleted elsewhere
    // has already been reported by goneElsewhere().
    if (!error && !out.goneElsewhere(written)) {
        if (ok)
            out.info(success);
        else
            out.error(failure);
    }
    // The flag belongs to this object, so it is touched only while the object lives, whatever the
    // outcome was.
    if (alive) {
        isProcessingRequest = false;
        notify();
    }
    if (error) std::rethrow_exception(error);
    co_return ok;
}

QCoro::Task<void> AppointmentDetailViewModel::confirmRequest() {
    if (isProcessingRequest || state().currentAppointment().appointmentStatus() != AppointmentStatus::requested)
        co_return;
    // Put together before the write, while the state can certainly be read; requestFrame()
    // receives finished texts.
    const QString success =
        patientEmail().isEmpty() ? u"Termin bestätigt."_qs : u"Termin bestätigt. "_qs + kMailReady;
    co_await requestFrame(AppointmentStatus::planned, success,
                          u"Fehler beim Bestätigen. Der Zeitraum ist möglicherweise bereits belegt."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::declineRequest() {
    if (isProcessingRequest || state().currentAppointment().appointmentStatus() != AppointmentStatus::requested)
        co_return;
    // Declining cancels the appointment: the same right as any cancellation.
    const std::optional<QString> block =
        m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                           : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        toast().logBlocked(context(), *block);
        co_return;
    }
    co_await requestFrame(AppointmentStatus::canceledByOffice, u"Terminanfrage abgelehnt."_qs,
                          u"Terminanfrage konnte nicht abgelehnt werden."_qs);
}

// Cancels one appointment after another and goes on after a failure. If one of 5 fails, the other
// 4 stay cancelled and only the error is shown.
QCoro::Task<void> AppointmentDetailViewModel::cancelFuturePrescriptionAppointments() {
    const Reporter out{&toast(), context()};
    if (prescriptionBilled) {
        out.info(u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs);
        co_return;
    }
    const std::optional<QString> block =
        m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCancelAction)
                           : std::optional<QString>(kCancelAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        out.blocked(*block);
        co_return;
    }
    // An own copy of the rows, so changes arriving in the state while the loop waits cannot
    // disturb it.
    const std::vector<Appointment> list = futureCancelablePrescriptionAppointments();
    if (list.empty()) {
        out.info(u"Keine zukünftigen Termine zum Absagen"_qs);
        co_return;
    }
    // Read ahead of the loop, because this object may no longer exist after it.
    const QString email = patientEmail();
    // The loop goes on when the page moves away meanwhile: it reads nothing of this view model.
    UniversalEntityService* entities = m_deps.entities;
    int failed = 0;
    for (const Appointment& a : list) {
        bool ok = false;
        if (a.id)
            ok = co_await writeFields(entities, *a.id, Json{{"status", "canceledByOffice"}, {"status_reason", nullptr}}) ==
                 UpdateResult::Updated;
        if (!ok) ++failed;
    }
    if (failed > 0) {
        out.error(u"Einige Termine konnten nicht abgesagt werden."_qs);
        co_return;
    }
    // Reached only when no write failed, so the size of the list is the number cancelled: "1
    // Termin abgesagt" or "3 Termine abgesagt".
    const int n = int(list.size());
    out.info(QString::number(n) + u' ' + (n == 1 ? u"Termin"_qs : u"Termine"_qs) + u" abgesagt"_qs +
             (email.isEmpty() ? QString() : u". "_qs + kMailReady));
}

// Deleting sets a field on the row through the same queue as the other writes. The result tells
// the caller whether the row was updated.
QCoro::Task<bool> AppointmentDetailViewModel::deleteAppointment() {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (!current.id) co_return false;
    if (!canDeleteAppointment()) {
        out.blocked(u"Nur Admins können Termine löschen."_qs);
        co_return false;
    }
    const bool ok = co_await writeFields(*current.id, Json{{"deleted", true}}) == UpdateResult::Updated;
    if (ok)
        out.info(u"Termin gelöscht."_qs);
    else
        out.error(u"Fehler beim Löschen des Termins."_qs);
    co_return ok;
}

// Does not use writeFields(), which swallows the exception and with it the hint that tells a
// billed prescription from any other failure.
QCoro::Task<void> AppointmentDetailViewModel::detachFromPrescription() {
    static const QString billed = u"Das Rezept ist bereits in Abrechnung — der Termin kann nicht gelöst werden."_qs;
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (!current.prescriptionId || !current.id) co_return;
    if (prescriptionBilled) {
        out.error(billed);
        co_return;
    }
    if (effectiveRole() != UserRole::admin) {
        out.blocked(u"Nur Admins können Termine vom Rezept lösen."_qs);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    // The backend's refusal is told apart: the lock of a prescription billed elsewhere, which this
    // device's cache does not know of yet.
    UniversalEntityService* entities = m_deps.entities;
    struct Outcome {
        bool ok = false, locked = false;
    };
    // Both flags start false, so a missing service ends in the general error below.
    const auto outcome = std::make_shared<Outcome>();
    if (entities) {
        co_await appointmentWrites(entities).run([entities, id = *current.id, outcome]() -> QCoro::Task<void> {
            try {
                // One id is sent, so only a reported count of exactly 1 means success; 0 is a
                // failure even without an exception.
                outcome->ok = co_await entities->updateFieldsForIds<Appointment>({id}, Json{{"prescription_id", nullptr}}) == 1;
            } catch (const BackendException& e) {
                // Any other refusal leaves `locked` false and is reported as a plain failure.
                outcome->locked = e.hint == u"prescription_billed"_qs;
                debugLog(u"❌ Appointment write failed for "_qs + QString::number(id) + u": "_qs + e.message);
            } catch (...) {
                debugLog(u"❌ Appointment write failed for "_qs + QString::number(id));
            }
        });
    }
    const bool ok = outcome->ok, locked = outcome->locked;
    if (locked) {
        out.error(billed);
        co_return;
    }
    if (!ok) {
        out.error(u"Fehler beim Lösen des Termins."_qs);
        co_return;
    }
    if (alive) {
        // Shows the detached row at once: currentAppointment() then returns a row without a
        // prescription id. All other fields of the state are kept.
        Appointment detached = current;
        detached.prescriptionId.reset();
        announce(state().copyWith({.observedAppointment = detached}));
    }
    out.info(u"Termin vom Rezept gelöst — jetzt unter \"Termine ohne Rezept\"."_qs);
}

}  // namespace halvex
