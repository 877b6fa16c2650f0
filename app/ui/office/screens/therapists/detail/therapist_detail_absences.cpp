// A therapist's absences: direct entries and requests, their changes, approval and the open requests.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/clock.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QPointer>

namespace halvex {

namespace {

// Subject with its article, handed to tellDeletedElsewhere by the edit and approval paths when the
// absence is gone.
const QString kAbsence = u"Die Abwesenheit"_qs;

}  // namespace

// Counts the requests still waiting for a decision, and only for someone who may decide them. With
// one confirmed absence, one open request and one deleted request the result is 1 for a moderator
// and 0 for anyone else.
int TherapistDetailViewModel::openAbsenceRequestCount() const {
    if (!state().therapist || !canModerateAbsences()) return 0;
    const auto& absences = state().therapist->absences;
    return int(std::count_if(absences.begin(), absences.end(),
                             [](const TherapistAbsence& a) { return !a.deleted && a.isRequested(); }));
}

// An absence without an id was never stored, so there is nothing to change. Whoever manages the
// therapist but cannot moderate may touch an entry only while it is a request: once approved, it
// is closed to them.
bool TherapistDetailViewModel::mayChangeAbsence(const TherapistAbsence& absence) const {
    return absence.id && canManageThisTherapist() && (canModerateAbsences() || absence.isRequested());
}

// Returns a copy, so callers can keep it across a co_await while the list in the state is
// replaced. An empty result means that no therapist is loaded or that the id is not in the list.
std::optional<TherapistAbsence> TherapistDetailViewModel::shownAbsence(qint64 id) const {
    if (!state().therapist) return std::nullopt;
    for (const TherapistAbsence& a : state().therapist->absences)
        if (a.id == id) return a;
    return std::nullopt;
}

// Runs a change of working time, either directly or through the conflict flow when appointments
// are in the way. The result says whether the change was carried out. The change is taken by value
// because a lambda coroutine reads its captures from the closure, which must live until the
// awaited call ends.
QCoro::Task<bool> TherapistDetailViewModel::resolveAppointmentConflicts(std::vector<AppointmentWithDetails> conflicts,
                                                                        WorkingTimeChange change,
                                                                        WorkingTimeChangeKind kind) {
    if (!change) co_return false;
    const Therapist* t = record();
    if (conflicts.empty() || !t || !t->id || !context()) co_return co_await change();
    // Without the flow nothing settles the appointments: the change waits.
    if (!m_deps.conflicts) co_return false;
    co_return co_await m_deps.conflicts->resolve(context(), std::move(conflicts), *t, std::move(change), kind);
}

// Uses its parameters only and no member, so the insert can call it without capturing the view
// model and it still finishes after the page has closed.
QCoro::Task<bool> TherapistDetailViewModel::storeNewAbsence(UniversalOneToManyService* children, ToastRef toasts,
                                                            QPointer<QObject> where, TherapistAbsence absence,
                                                            bool request) {
    // An empty optional is the failure signal; the stored record itself is not needed here.
    const std::optional<TherapistAbsence> stored = co_await children->add(absence);
    if (!stored)
        toasts->logError(where, u"Abwesenheit konnte nicht erstellt werden."_qs);
    else
        toasts->logInfo(where, request ? u"Abwesenheit beantragt — Admin oder Empfang übernimmt den Antrag."_qs
                                       : u"Abwesenheit erstellt."_qs);
    co_return stored.has_value();
}

// Looks for conflicting appointments first, then stores the absence through the insert lambda.
// Direct entries pass through resolveAppointmentConflicts, requests go straight to the insert.
QCoro::Task<void> TherapistDetailViewModel::onAddAbsence(DateTimeRange range, QString reason) {
    const std::optional<qint64> therapistId = state().therapistId();
    if (!therapistId || !canManageThisTherapist() || !m_deps.children || !m_deps.office) co_return;
    // Decided once before the first wait, so the conflict check, the stored status and the message
    // agree even if the user's rights change meanwhile.
    const bool request = absencesAreRequestOnly();
    OwnerGuard<TherapistDetailViewModel> self(this);
    std::vector<AppointmentWithDetails> conflicts;
    // A request changes no working time until it is approved.
    if (!request && m_deps.reassignment) {
        conflicts = co_await m_deps.reassignment->conflictsForAbsence(*therapistId, range);
        // The lines below read m_deps, toast() and context(), which must not be touched once the
        // view model is gone. Nothing has been written yet, so closing the page here drops the
        // entry.
        if (!self) co_return;
    }
    // A confirmed absence is stored and told also when the page closes while it is written.
    const WorkingTimeChange insert = [office = m_deps.office, children = m_deps.children, toasts = ToastRef(toast()),
                                      where = QPointer<QObject>(context()), therapistId, range, reason,
                                      request]() -> QCoro::Task<bool> {
        const qint64 officeId = co_await office->getOfficeId();
        TherapistAbsence absence;
        absence.therapistId = *therapistId;
        absence.officeId = officeId;
        absence.createdAt = Clock::now();
        absence.startDate = range.start;
        absence.endDate = range.end;
        // The reason is never stored empty for a new absence: a blank one becomes the general
        // category.
        absence.reason = reason.isEmpty() ? u"Sonstiges"_qs : reason;
        // The status is what separates a request from a confirmed absence. A direct entry keeps
        // the default, and approval later clears the field.
        if (request) absence.status = TherapistAbsence::kRequested.toString();
        co_return co_await storeNewAbsence(children, toasts, where, absence, request);
    };
    if (request)
        co_await insert();
    else
        co_await resolveAppointmentConflicts(std::move(conflicts), insert);
}

// Takes the wanted record and the one the edit started from; updateChecked needs both to tell what
// the user changed. The view model is not used after the wait, so no OwnerGuard is needed.
QCoro::Task<void> TherapistDetailViewModel::onEditAbsence(TherapistAbsence absence, TherapistAbsence base) {
    if (!mayChangeAbsence(absence) || !m_deps.children) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const UpdateResult result = co_await updateChecked(*m_deps.children, absence, base);
    // Gone is kept apart from a failed write, because trying again cannot help when the record no
    // longer exists.
    if (result == UpdateResult::Gone)
        tellDeletedElsewhere(*toasts, where, kAbsence);
    else if (result == UpdateResult::Updated)
        toasts->logInfo(where, u"Abwesenheit aktualisiert."_qs);
    else
        toasts->logError(where, u"Abwesenheit konnte nicht aktualisiert werden."_qs);
}

// Say the dialog opened with an end on the 10th, the cache meanwhile moved to the 12th and the
// user changed only the reason. Base and edited record then both carry the 10th, so only the
// reason differs.
QCoro::Task<void> TherapistDetailViewModel::onEditAbsenceFrom(qint64 id, AbsenceFields edited, AbsenceFields opened) {
    const std::optional<TherapistAbsence> shown = shownAbsence(id);
    if (!shown) {
        // The dialog opened it from the list: it left the list because it was deleted meanwhile.
        tellDeletedElsewhere(toast(), context(), kAbsence);
        co_return;
    }
    // The base is the shown absence with the dialog's opening values: a field the dialog left as it
    // opened is not sent, whatever the cache holds now.
    const TherapistAbsence base =
        shown->copyWith({.startDate = opened.start, .endDate = opened.end, .reason = opened.reason});
    co_await onEditAbsence(base.copyWith({.startDate = edited.start, .endDate = edited.end, .reason = edited.reason}),
                           base);
}

// The absence is a copy from before the deletion, so its status can still be read afterwards to
// choose the message. Deleting a request means refusal when a moderator does it and withdrawal
// otherwise.
QCoro::Task<void> TherapistDetailViewModel::onDeleteAbsence(TherapistAbsence absence) {
    if (!mayChangeAbsence(absence) || !m_deps.children) co_return;
    OwnerGuard<TherapistDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await m_deps.children->delete_<TherapistAbsence>(*absence.id);
    if (!ok) {
        toasts->logError(where, u"Abwesenheit konnte nicht gelöscht werden."_qs);
        co_return;
    }
    // The right is read again now: it may have changed while the write ran.
    if (!absence.isRequested())
        toasts->logInfo(where, u"Abwesenheit gelöscht."_qs);
    else if (self)
        toasts->logInfo(where, canModerateAbsences() ? u"Antrag abgelehnt."_qs : u"Antrag zurückgezogen."_qs);
}

// Approval removes working time that the request had left alone, so the conflict check skipped in
// onAddAbsence takes place here, with the range of the request.
QCoro::Task<void> TherapistDetailViewModel::onApproveAbsence(TherapistAbsence absence) {
    if (!absence.id || !canModerateAbsences() || !absence.isRequested() || !m_deps.children) co_return;
    OwnerGuard<TherapistDetailViewModel> self(this);
    std::vector<AppointmentWithDetails> conflicts;
    if (m_deps.reassignment) {
        conflicts = co_await m_deps.reassignment->conflictsForAbsence(absence.therapistId,
                                                                      {absence.startDate, absence.endDate});
        if (!self) co_return;
    }
    // Only the status differs from the request, so the checked update changes nothing else.
    const TherapistAbsence approved = absence.copyWith({.status = std::nullopt});
    const WorkingTimeChange store = [children = m_deps.children, toasts = &toast(), where = QPointer<QObject>(context()),
                                     approved, absence]() -> QCoro::Task<bool> {
        const UpdateResult result = co_await updateChecked(*children, approved, absence);
        if (result == UpdateResult::Updated)
            toasts->logInfo(where, u"Abwesenheit übernommen."_qs);
        else if (result == UpdateResult::Gone)
            tellDeletedElsewhere(*toasts, where, kAbsence);
        else
            toasts->logError(where, u"Antrag konnte nicht übernommen werden."_qs);
        // Both Gone and a failed write count as not carried out, which the conflict flow learns
        // through this result.
        co_return result == UpdateResult::Updated;
    };
    co_await resolveAppointmentConflicts(std::move(conflicts), store);
}

// ---- QML entry points

QmlAnswer* TherapistDetailViewModel::addAbsence(const QDateTime& start, const QDateTime& end,
                                                    const QString& reason) {
    return QmlAnswer::of(onAddAbsence({Timestamp::fromQDateTime(start), Timestamp::fromQDateTime(end)}, reason));
}

QmlAnswer* TherapistDetailViewModel::editAbsence(qint64 id, const QDateTime& start, const QDateTime& end,
                                                     const QString& reason, const QVariantMap& opened) {
    const std::optional<TherapistAbsence> shown = shownAbsence(id);
    // The lookup in onEditAbsenceFrom misses in the same way and tells the user, so the empty
    // fields are never read.
    if (!shown) return QmlAnswer::of(onEditAbsenceFrom(id, {}, {}));
    // An opening time that is missing or unreadable falls back to the value now shown. If "end" is
    // absent from the map, the base simply keeps the end of the shown absence.
    auto time = [&opened](const char* key, const Timestamp& fallback) {
        const QVariant v = opened.value(QString::fromLatin1(key));
        return v.isValid() && v.toDateTime().isValid() ? Timestamp::fromQDateTime(v.toDateTime()) : fallback;
    };
    // Only the presence of the key counts: a reason that was empty when the dialog opened stays
    // empty and is not replaced by the shown one.
    const QVariant openedReason = opened.value(u"reason"_qs);
    const AbsenceFields was{time("start", shown->startDate), time("end", shown->endDate),
                            openedReason.isValid() ? openedReason.toString() : shown->reason};
    return QmlAnswer::of(onEditAbsenceFrom(
        id, {Timestamp::fromQDateTime(start), Timestamp::fromQDateTime(end), reason}, was));
}

QmlAnswer* TherapistDetailViewModel::deleteAbsence(qint64 id) {
    const std::optional<TherapistAbsence> shown = shownAbsence(id);
    // An absence that has already left the list needs no deletion, so this ends without a message,
    // unlike editing and approving.
    if (!shown) return QmlAnswer::of(noOperation());
    return QmlAnswer::of(onDeleteAbsence(*shown));
}

QmlAnswer* TherapistDetailViewModel::approveAbsence(qint64 id) {
    const std::optional<TherapistAbsence> shown = shownAbsence(id);
    if (!shown) {
        tellDeletedElsewhere(toast(), context(), kAbsence);
        return QmlAnswer::of(noOperation());
    }
    return QmlAnswer::of(onApproveAbsence(*shown));
}

}  // namespace halvex
