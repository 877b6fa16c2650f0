// The calendar's moves and resizes of appointments, each with its undo.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/debug_log.h"
#include "data/database/daos/appointment_dao.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/calendar/calendar_actions_support.h"
#include "ui/shared/main/app_values.h"

#include <algorithm>

namespace halvex {

using namespace calendar_actions;

namespace {

const QString kUndo = u"Rückgängig"_qs;

// Local wall-clock minutes since midnight with the seconds dropped, so 10:30:59 gives 630. The
// date is lost too, which means two results can only be compared when both times lie on the same
// day.
int minuteOfDay(const Timestamp& t) {
    const QTime time = t.toLocal().time();
    return time.hour() * 60 + time.minute();
}

// Same scale as minuteOfDay, so working hours and meetings compare directly with an appointment:
// 12:30 gives 750.
int minutesOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

}  // namespace

// ---- Moves and resizes

QString CalendarViewModel::rescheduleErrorMessage(std::exception_ptr error) {
    // Rethrowing inside the try lets the catch clauses sort the stored exception by its type. A
    // null pointer throws nothing and ends at the general sentence.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // The overlap text has to be tried first: an overlap can arrive as a Rest error as well,
        // and the next line would then show the backend's raw wording.
        if (const auto overlap = appointmentOverlapMessage(e)) return *overlap;
        if (e.kind == BackendException::Kind::Rest) return u"Fehler beim Verschieben des Termins: "_qs + e.message;
    } catch (...) {
    }
    return u"Fehler beim Verschieben des Termins."_qs;
}

// Checks absence, then meetings, then working hours, and returns the first label that applies;
// nullopt lets the resize go out. It reads only what is already loaded and never suspends.
std::optional<QString> CalendarViewModel::resizeBlockReason(const AppointmentWithDetails& appointment,
                                                            const Timestamp& newStart, const Timestamp& newEnd) const {
    const auto it = std::find_if(m_therapistsWithDetails.begin(), m_therapistsWithDetails.end(),
                                 [&](const TherapistWithDetails& d) { return d.therapist.id == appointment.appointment.therapistId; });
    // With no loaded record for the therapist there is nothing to check against, so the backend
    // alone decides.
    if (it == m_therapistsWithDetails.end()) return std::nullopt;
    if (isTherapistAbsentDuring(*it, newStart, newEnd)) return u"Urlaub"_qs;
    const int from = minuteOfDay(newStart), to = minuteOfDay(newEnd);
    const QDate date = newStart.toLocal().date();
    // Both comparisons are strict, so touching is allowed: an end at 13:00 against a meeting from
    // 13:00 gives 780 < 780, which is false. 12:00 to 13:30 gives 780 < 810 and 720 < 840 and is
    // blocked.
    for (const TimeRange& m : meetingWindowsOnDate(*it, date))
        if (minutesOf(m.start) < to && from < minutesOf(m.end)) return u"Meeting"_qs;
    const std::vector<TimeRange> periods = availabilityPeriodsForDate(*it, date, m_schedulingMode);
    // One period must hold the whole range; two neighbouring periods are not added up. 11:30 to
    // 12:45 is 690 to 765 and does not fit 8:00 to 12:30, which ends at 750. A date without
    // periods skips the check.
    if (!periods.empty() && std::none_of(periods.begin(), periods.end(), [&](const TimeRange& p) {
            return minutesOf(p.start) <= from && to <= minutesOf(p.end);
        }))
        return u"Keine Arbeitszeit"_qs;
    return std::nullopt;
}

// Writes nothing locally before the backend agrees, unlike the status actions, so a refusal needs
// no roll-back. The parameters are taken by value because the coroutine lives on after the
// caller's arguments are gone.
QCoro::Task<void> CalendarViewModel::rescheduleAppointment(AppointmentWithDetails appointment, Timestamp newStart,
                                                           Therapist target) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment) || blockIfConcluded(appointment)) co_return;
    UniversalEntityService* entities = m_deps.actions.entities;
    if (!entities) co_return;
    // Raised before the write is awaited, so the flag already holds when the answer arrives.
    AppValues::instance().setHeldMailTriggeredByUser(true);
    const Appointment unchanged = appointment.appointment;
    Appointment moved = unchanged;
    moved.start = newStart;
    // The length is carried over to the microsecond: 10:00 to 10:30 moved to 15:00 ends at 15:30.
    moved.end = newStart.addMicros(unchanged.end.micros() - unchanged.start.micros());
    // A target without an id leaves the appointment with its present therapist.
    moved.therapistId = target.id.value_or(unchanged.therapistId);
    // The view model may be destroyed during the await. The guard tells so afterwards, and the
    // toasts and the context are taken now because the failure path uses them without asking for
    // the view model.
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::exception_ptr error;
    try {
        co_await entities->updateOrThrow(moved, unchanged);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ Move of appointment "_qs + idText(unchanged.id) + u" refused: "_qs + failureCode(error));
        // Two texts go out: the one on screen may carry the backend's message, the one for the log
        // holds only failureCode.
        toasts->logErrorWithLogText(where, rescheduleErrorMessage(error),
                                    u"Termin konnte nicht verschoben werden ("_qs + failureCode(error) + u")."_qs);
        co_return;
    }
    // Members are used again from here on, so this check has to come first. If the page is gone
    // the move stands, but there is no toast, no undo and no mail flush.
    if (!self || isDisposed() || !contextMounted()) co_return;
    // Judged by the new end: an appointment moved into the past expects no mail, even if its old
    // end was still ahead.
    const bool mail = changeMailExpected(appointment, moved.end);
    if (mail) flushPendingChangeMails();
    QPointer<QObject> screen = context();
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    // Captures no view model, so the undo still works once the page is closed; the services must
    // outlive the toast. The inner lambda gets everything as parameters because a coroutine keeps
    // those in its own frame, whereas captures end with the closure object.
    auto undo = [entities, dao, unchanged, moved, mail, screen, toasts] {
        [](UniversalEntityService* entities, db::AppointmentDao* dao, Appointment unchanged, Appointment moved, bool mail,
           QPointer<QObject> screen, ToastRef toasts) -> QCoro::Task<void> {
            // Moves back only the time and therapist; the cache gets the backend's row, so a status
            // another desk set since stays.
            (void)dao;
            // The arguments are swapped against the move: the old record is the target and the
            // moved one the base. A false answer ends the undo without the note about the prepared
            // mail.
            if (!co_await entities->update(unchanged, moved)) co_return;
            if (mail && screen && isContextMounted(screen))
                toasts->logInfoWithAction(screen, u"Verschieben rückgängig gemacht. Die vorbereitete E-Mail wartet weiter "
                                                  u"unter Nachrichten › Freigabe — dort bitte prüfen oder verwerfen."_qs,
                                          kToMail, [] { openPendingMails(); });
        }(entities, dao, unchanged, moved, mail, screen, toasts);
    };
    if (mail)
        toasts->logInfoWithAction(where, u"Termin verschoben."_qs + kMailHint, kUndo, undo, kToMail,
                                  [] { openPendingMails(); });
    else
        toasts->logInfoWithAction(where, u"Termin verschoben."_qs, kUndo, undo);
}

QCoro::Task<void> CalendarViewModel::resizeAppointment(AppointmentWithDetails appointment, Timestamp newStart,
                                                       Timestamp newEnd) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment) || blockIfConcluded(appointment)) co_return;
    const Appointment unchanged = appointment.appointment;
    // Two silent exits: an end not after the start, and a drag that came back to where it began.
    // Neither sends anything or shows a toast.
    if (!(newEnd > newStart) || (newStart == unchanged.start && newEnd == unchanged.end)) co_return;
    // Only the resize asks for a block reason; rescheduleAppointment leaves hours, meetings and
    // absences to the backend.
    if (const auto reason = resizeBlockReason(appointment, newStart, newEnd)) {
        toast().logBlocked(context(), u"Termindauer: "_qs + *reason);
        co_return;
    }
    UniversalEntityService* entities = m_deps.actions.entities;
    if (!entities) co_return;
    Appointment resized = unchanged;
    resized.start = newStart;
    resized.end = newEnd;
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::exception_ptr error;
    try {
        co_await entities->updateOrThrow(resized, unchanged);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ Resize of appointment "_qs + idText(unchanged.id) + u" refused: "_qs + failureCode(error));
        toasts->logErrorWithLogText(where, rescheduleErrorMessage(error),
                                    u"Termindauer konnte nicht angepasst werden ("_qs + failureCode(error) + u")."_qs);
        co_return;
    }
    // The resize is already saved at this point; a closed page only loses the toast and with it
    // the undo.
    if (!self || isDisposed() || !contextMounted()) co_return;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    // Built like the undo of a move, with the values passed as parameters into the coroutine's
    // frame, but without a mail part.
    toasts->logInfoWithAction(where, u"Termindauer angepasst."_qs, kUndo, [entities, dao, unchanged, resized] {
        [](UniversalEntityService* entities, db::AppointmentDao* dao, Appointment unchanged,
           Appointment resized) -> QCoro::Task<void> {
            // The cache gets the backend's row from the update itself.
            (void)dao;
            co_await entities->update(unchanged, resized);
        }(entities, dao, unchanged, resized);
    });
}

}  // namespace halvex
