// The calendar's blockers and absences created from a slot.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/date_time_formatting.h"

#include <QColor>

namespace halvex {

// ---- Blockers

QString CalendarViewModel::blockerSlotLine(const Therapist& therapist, const Timestamp& start, const Timestamp& end) {
    // Both ends are converted to local time, but only the start gives the date: the line has the
    // form "name · date, from – to Uhr", even for a slot that passes midnight.
    const QDateTime from = start.toLocal().toQDateTime(), to = end.toLocal().toQDateTime();
    return therapist.formattedName() + u" · "_qs + DateTimeFormatting::formattedDate(from) + u", "_qs +
           DateTimeFormatting::formattedTime(from) + u" – "_qs + DateTimeFormatting::formattedTime(to) + u" Uhr"_qs;
}

QString CalendarViewModel::blockerDialogText(const AppointmentWithDetails& blocker) {
    QString text = blockerSlotLine(blocker.therapist, blocker.appointment.start, blocker.appointment.end) + u"\n\n"_qs;
    // A missing note and one made only of spaces are treated alike: the quoted line is left out.
    const QString note = blocker.appointment.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) text += u"„"_qs + note + u"\"\n\n"_qs;
    return text + u"Der Zeitraum ist blockiert, ohne dass ein Patient eingetragen ist."_qs;
}

// Asks for a label and then stores a planned appointment without a patient over the slot.
// m_creatingBlocker is raised only after the dialog, so it is tested both before and after the
// wait.
QCoro::Task<void> CalendarViewModel::createBlockerForSlot(Timestamp start, Therapist therapist, int durationMinutes) {
    if (blockIfNoTimeChangeRight()) co_return;
    if (!therapist.id || m_creatingBlocker || !context()) co_return;
    UniversalEntityService* entities = m_deps.actions.entities;
    OfficeService* office = m_deps.actions.office;
    if (!entities || !office) co_return;
    // The cast comes before the multiplication because the product soon exceeds a 32-bit int: 45
    // minutes are 2,700,000,000 microseconds, above the limit of 2,147,483,647.
    const Timestamp end = start.addMicros(qint64(durationMinutes) * 60'000'000);
    OwnerGuard<CalendarViewModel> self(this);
    // Taken before the first wait so that the outcome can still be reported when the view model
    // goes away while the row is being stored. The QPointer turns null if the context object is
    // destroyed.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/BlockerLabelDialogContent.qml"_qs,
        {{u"therapistName"_qs, therapist.formattedName()},
         {u"slotLine"_qs, blockerSlotLine(therapist, start, end)},
         {u"accentColor"_qs, QColor::fromRgba(therapist.getColor())}});
    // The second test of m_creatingBlocker covers two dialogs open at once: the one answered first
    // may still be storing its blocker.
    if (!self || isDisposed() || !result || m_creatingBlocker) co_return;
    const QVariantMap answer = result->toMap();
    m_creatingBlocker = true;
    std::optional<Appointment> stored;
    try {
        const qint64 officeId = co_await office->getOfficeId();
        const QString label = answer.value(u"label"_qs).toString().trimmed();
        Appointment blocker;
        // A blocker has no patient. openAppointment() recognizes it by the blocker flag and not by
        // this id.
        blocker.patientId = 0;
        blocker.therapistId = *therapist.id;
        blocker.officeId = officeId;
        blocker.start = start;
        blocker.end = end;
        blocker.status = u"planned"_qs;
        blocker.type = u"physiotherapie"_qs;
        // An empty label leaves the note unset, and blockerDialogText() then shows no quoted line.
        if (!label.isEmpty()) blocker.note = label;
        blocker.nonBillable = true;
        blocker.blocker = true;
        stored = co_await entities->add(blocker);
    } catch (...) {
        // The flag must fall on a failure too, or no further blocker could be created. The view
        // model may have gone during the wait, hence the check; the exception itself goes on to
        // the caller.
        if (self) m_creatingBlocker = false;
        throw;
    }
    // A returned row without an id counts as a failure just like no row.
    if (!stored || !stored->id)
        toasts->logError(where, u"Freier Termin konnte nicht erstellt werden — der Zeitraum ist möglicherweise bereits belegt."_qs);
    else
        toasts->logInfo(where, u"Freier Termin erstellt."_qs);
    // The toasts above use only local handles, so they come before this check; the flag is a
    // member and must come after it.
    if (!self) co_return;
    m_creatingBlocker = false;
}

// The dialog's yes means delete; closing it or answering no leaves the blocker as it is.
QCoro::Task<void> CalendarViewModel::openBlockerDialog(AppointmentWithDetails blocker) {
    if (!context()) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/BlockerDialog.qml"_qs,
        {{u"message"_qs, blockerDialogText(blocker)}});
    if (!self || isDisposed() || !result || !result->toBool()) co_return;
    co_await deleteBlocker(std::move(blocker));
}

QCoro::Task<void> CalendarViewModel::deleteBlocker(AppointmentWithDetails blocker) {
    // Deleting frees the therapist's time: the same right as any other time change.
    if (blockIfNoTimeChangeRight()) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    // The row is marked as deleted on a copy, because the push below needs the old and the new
    // version.
    Appointment deleted = blocker.appointment;
    deleted.deleted = true;
    // The local row is written first, so the calendar's data has the change before the push
    // starts. Without the DAO only this local write is skipped.
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) co_await dao->insertOrUpdate(deleted);
    if (!self || isDisposed()) co_return;
    startStatusPush(blocker, deleted, u"Freier Termin konnte nicht gelöscht werden."_qs);
    toast().logInfo(context(), u"Freier Termin gelöscht."_qs);
}

// ---- Absences

bool CalendarViewModel::absenceIsRequestOnly() const {
    // A missing permission source counts as a missing right, as in blockIfNoTimeChangeRight().
    return !m_deps.actions.permissions || !m_deps.actions.permissions->can(OfficePermission::manageAbsences);
}

// With the right, an absence can be created for anyone; without it, only for oneself. A login of
// therapist 3 may then request one for therapist 3 but not for therapist 4.
bool CalendarViewModel::canCreateAbsenceFor(qint64 therapistId) const {
    if (!absenceIsRequestOnly()) return true;
    return m_isTherapistAccess && m_activeTherapistId == therapistId;
}

// The absence is saved from the dialog's submit callback, not from its result, so nothing is left
// to do after the wait.
QCoro::Task<void> CalendarViewModel::openAbsenceDialogForSlot(Timestamp start, Timestamp end, Therapist therapist) {
    if (!context() || !therapist.id) co_return;
    if (!canCreateAbsenceFor(*therapist.id)) {
        toast().logBlocked(context(), u"Abwesenheiten für Kollegen anlegen — dafür fehlt dieser Rolle das Recht."_qs);
        co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    DialogCallbacks callbacks;
    // The callback runs while this coroutine is suspended, so it holds the guard and its own copy
    // of the therapist. The dialog must pass start, end and reason in this order; a missing reason
    // arrives as an empty string.
    callbacks.insert(u"submitAction"_qs, [self, therapist](const QVariantList& args) -> QVariant {
        if (!self || self->isDisposed()) return {};
        const DateTimeRange range{Timestamp::fromQDateTime(args.value(0).toDateTime()),
                                  Timestamp::fromQDateTime(args.value(1).toDateTime())};
        self->saveAbsenceForSlot(therapist, range, args.value(2).toString());
        return {};
    });
    co_await dialogs().show(u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/AbsenceDialog.qml"_qs,
                            {{u"title"_qs, absenceIsRequestOnly() ? u"Abwesenheit beantragen"_qs
                                                                  : QString(u"Abwesenheit für "_qs + therapist.formattedName())},
                             {u"initialStart"_qs, start.toLocal().toQDateTime()},
                             {u"initialEnd"_qs, end.toLocal().toQDateTime()},
                             {u"surfaceColor"_qs, QColor::fromRgba(therapist.accentColor())},
                             {u"accentColor"_qs, QColor::fromRgba(therapist.getColor())}},
                            {}, callbacks);
}

// The right is checked again because the dialog may have been open for a while. An absence that
// takes effect first looks for appointments in its range; a mere request is stored directly.
QCoro::Task<void> CalendarViewModel::saveAbsenceForSlot(Therapist therapist, DateTimeRange range, QString reason) {
    if (!context() || !therapist.id || !canCreateAbsenceFor(*therapist.id)) co_return;
    if (!m_deps.actions.children || !m_deps.actions.office) co_return;
    const bool requestOnly = absenceIsRequestOnly();
    OwnerGuard<CalendarViewModel> self(this);
    // Storing is wrapped so that the conflict flow can start it itself. The lambda is not a
    // coroutine: storeAbsence() takes its arguments by value, so the running task does not depend
    // on the lambda's captures.
    const WorkingTimeChange store = [self, therapist, range, reason, requestOnly] {
        return storeAbsence(self, therapist, range, reason, requestOnly);
    };
    // A request changes no working time until it is approved.
    if (requestOnly) {
        co_await store();
        co_return;
    }
    std::vector<AppointmentWithDetails> conflicts;
    if (m_deps.actions.reassignment)
        conflicts = co_await m_deps.actions.reassignment->conflictsForAbsence(*therapist.id, range);
    if (!self || isDisposed() || !contextMounted()) co_return;
    // The flow also gets an empty list and decides when to call store. Without the flow, the
    // absence is stored only if no conflict was found.
    if (m_deps.actions.conflicts)
        co_await m_deps.actions.conflicts->resolve(context(), std::move(conflicts), therapist, store,
                                                    WorkingTimeChangeKind::absence);
    else if (conflicts.empty())
        co_await store();
}

// Reaches the view model only through the guard, since the conflict flow may call this after it is
// gone. Returns true only when a row was stored.
QCoro::Task<bool> CalendarViewModel::storeAbsence(OwnerGuard<CalendarViewModel> self, Therapist therapist,
                                                  DateTimeRange range, QString reason, bool requestOnly) {
    if (!self || self->isDisposed() || !therapist.id) co_return false;
    UniversalOneToManyService* children = self->m_deps.actions.children;
    OfficeService* office = self->m_deps.actions.office;
    if (!children || !office) co_return false;
    const ToastRef toasts(self->toast());
    const QPointer<QObject> where = self->context();
    const qint64 officeId = co_await office->getOfficeId();
    // Nothing is written if the calendar was closed while the office id was being read. From here
    // on only local values are used.
    if (!self || self->isDisposed()) co_return false;
    TherapistAbsence absence;
    absence.therapistId = *therapist.id;
    absence.officeId = officeId;
    absence.createdAt = Clock::now();
    absence.startDate = range.start;
    absence.endDate = range.end;
    // An absence without a reason is filed as "Sonstiges".
    absence.reason = reason.isEmpty() ? u"Sonstiges"_qs : reason;
    // Only a request sets the status; otherwise it keeps the entity's default.
    if (requestOnly) absence.status = TherapistAbsence::kRequested.toString();
    const std::optional<TherapistAbsence> stored = co_await children->add(absence);
    if (!stored)
        toasts->logError(where, u"Abwesenheit konnte nicht erstellt werden."_qs);
    else
        toasts->logInfo(where, requestOnly ? u"Abwesenheit beantragt — Admin oder Empfang übernimmt den Antrag."_qs
                                           : u"Abwesenheit erstellt."_qs);
    co_return stored.has_value();
}

}  // namespace halvex
