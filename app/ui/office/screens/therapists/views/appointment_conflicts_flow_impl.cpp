/*
 * Settles what happens to booked appointments when a therapist's working time changes. `resolve`
 * has the reassignment service plan a transfer, asks in QML dialogs what to do, stores the change
 * through the callback it was given, and only then moves or cancels appointments in a confirmed
 * job. Up to that store, the screen is checked again after each wait and a closed one ends the
 * flow with nothing written; the job itself runs on without the screen. The free functions at the
 * top show the dialogs and build the German texts for partial outcomes, apart from any flow
 * object.
 */
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"

#include "core/confirmed_writes.h"
#include "data/di/service_registry.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/toast_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/date_time_formatting.h"

#include <QPointer>

#include <algorithm>

namespace halvex {

namespace {

// Dialog file names are appended directly, so the trailing slash has to stay.
const QString kViews = u"qrc:/qt/qml/Halvex/ui/office/screens/therapists/views/"_qs;

// Whether the screen that started the flow is still shown.
bool shown(const QPointer<QObject>& context) { return isContextMounted(context.data()); }

// Only exactly 1 takes the singular: 1 gives "1 Termin", 2 gives "2 Termine". The outcome texts
// handle zero themselves with a general failure sentence.
QString appointmentsCount(int n) { return QString::number(n) + (n == 1 ? u" Termin"_qs : u" Termine"_qs); }

// "Der Termin von Anna Müller am Mo., 04.01. 09:00"
QString refusedAppointment(const AppointmentWithDetails& d) {
    return u"Der Termin von "_qs + d.patient.formattedName() + u" am "_qs +
           DateTimeFormatting::formattedWeekdayWithDateTime(d.appointment.start.toQDateTime());
}

// The refused ones' sentences, the first three named and the rest counted.
QString refusedSentences(const std::vector<AppointmentWritesOutcome::Refused>& refused,
                         const std::function<QString(const AppointmentWritesOutcome::Refused&)>& sentence) {
    // Keeps the toast short: with five refused, three get their own sentence and the last part
    // reads "2 weitere Termine ebenfalls nicht."
    constexpr std::size_t kNamed = 3;
    QStringList parts;
    for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) parts << sentence(refused[i]);
    if (refused.size() > kNamed) {
        // Four refused leave a rest of one, which needs the singular sentence without a number.
        const int more = int(refused.size() - kNamed);
        parts << (more == 1 ? u"Ein weiterer Termin ebenfalls nicht."_qs
                            : QString::number(more) + u" weitere Termine ebenfalls nicht."_qs);
    }
    // The joined text has no leading space, so the callers put one between their head and it.
    return parts.join(u' ');
}

// Tells a partial outcome. Refusals by a rule alone (the colleague's own appointment at that time) are
// told and no fault of the program; a write that failed otherwise goes to crash reporting with its toast.
void tellOutcome(ToastService& toasts, QObject* context, const AppointmentWritesOutcome& outcome, const QString& text) {
    // A single refusal for another reason sends the whole outcome to reporting, even when the
    // others are overlaps. `all_of` is also true for an empty list, so an outcome without refusals
    // would take the unreported branch; the callers come here only when the outcome is not
    // complete.
    const bool byRules = std::all_of(outcome.refused.begin(), outcome.refused.end(),
                                     [](const AppointmentWritesOutcome::Refused& r) { return r.overlapsAtTarget; });
    if (byRules) toasts.logErrorUnreported(context, text);
    else toasts.logError(context, text);
}

}  // namespace

// `source` is the therapist giving the appointments away, named as the one a refused appointment
// stays with. With nothing refused the head alone is the text, such as "3 Termine übertragen."
QString transferOutcomeText(const AppointmentWritesOutcome& outcome, const Therapist& source) {
    const QString head = outcome.written == 0 ? u"Termine konnten nicht übertragen werden."_qs
                                              : appointmentsCount(outcome.written) + u" übertragen."_qs;
    if (outcome.refused.empty()) return head;
    const QString stays = u" und bleibt bei "_qs + source.formattedName() + u"."_qs;
    return head + u' ' + refusedSentences(outcome.refused, [&](const AppointmentWritesOutcome::Refused& r) {
               const QString what = refusedAppointment(r.appointment);
               // The overlap sentence names the colleague, so it needs the target as well as the
               // flag. An overlap without a target falls through to the general sentence.
               if (r.overlapsAtTarget && r.target)
                   return what + u" überschneidet sich bei "_qs + r.target->formattedName() + u" mit einem Termin"_qs + stays;
               return what + u" konnte nicht übertragen werden"_qs + stays;
           });
}

// A cancellation has no receiving colleague, so `overlapsAtTarget` and `target` are not looked at,
// and each refused appointment gets the same wording.
QString cancelOutcomeText(const AppointmentWritesOutcome& outcome) {
    const QString head = outcome.written == 0 ? u"Termine konnten nicht abgesagt werden."_qs
                                              : appointmentsCount(outcome.written) + u" abgesagt."_qs;
    if (outcome.refused.empty()) return head;
    return head + u' ' + refusedSentences(outcome.refused, [](const AppointmentWritesOutcome::Refused& r) {
               return refusedAppointment(r.appointment) + u" konnte nicht abgesagt werden und bleibt bestehen."_qs;
           });
}

QCoro::Task<std::optional<AppointmentConflictAction>> showAppointmentConflictDialog(
    DialogHost& dialogs, const AppointmentTransferPlan& plan, const Therapist& therapist, WorkingTimeChangeKind kind) {
    // These words are what the QML dialog receives as `change`. A kind that is neither the weekly
    // plan nor the roster is passed as an absence.
    const QString change = kind == WorkingTimeChangeKind::weeklyPlan ? u"weeklyPlan"_qs
                           : kind == WorkingTimeChangeKind::roster   ? u"roster"_qs
                                                                     : u"absence"_qs;
    const DialogResult result = co_await dialogs.show(kViews + u"AppointmentConflictDialog.qml"_qs,
                                                      {{u"therapistName"_qs, therapist.formattedName()},
                                                       {u"change"_qs, change},
                                                       {u"autoCount"_qs, int(plan.autoTransfers.size())},
                                                       {u"unassignedCount"_qs, int(plan.unassigned.size())}});
    if (!result) co_return std::nullopt;
    const QString action = result->toString();
    // The strings are the contract with the dialog's QML: renaming one on one side only makes that
    // answer fall through to none, which `resolve` treats like an abort.
    if (action == u"transfer") co_return AppointmentConflictAction::transfer;
    if (action == u"cancelAll") co_return AppointmentConflictAction::cancelAll;
    if (action == u"ignore") co_return AppointmentConflictAction::ignore;
    if (action == u"abort") co_return AppointmentConflictAction::abort;
    co_return std::nullopt;
}

// A therapist without an id gets an invalid QVariant rather than 0, so the row cannot be mistaken
// for a real id. Trimming removes the space left over when the first or last name is empty.
QVariantList transferTargetRows(const std::vector<Therapist>& offered) {
    QVariantList rows;
    for (const Therapist& t : offered)
        rows << QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
                            {u"name"_qs, (t.firstName + u' ' + t.lastName).trimmed()},
                            {u"color"_qs, therapistPaletteColor(t.color)}};
    return rows;
}

// `offered` is taken by value because it is searched again after the dialog has closed, when a
// caller's list might be gone.
QCoro::Task<std::optional<Therapist>> showTransferTargetDialog(DialogHost& dialogs, const Therapist& therapist,
                                                               int count, std::vector<Therapist> offered) {
    const DialogResult result = co_await dialogs.show(kViews + u"TransferTargetDialog.qml"_qs,
                                                      {{u"therapistName"_qs, therapist.formattedName()},
                                                       {u"count"_qs, count},
                                                       {u"therapists"_qs, transferTargetRows(offered)}});
    if (!result) co_return std::nullopt;
    // A missing key gives an invalid QVariant, and `toLongLong` would turn that into 0. The
    // `isValid` test below keeps such an answer from matching a therapist, and an id that is not
    // among the offered ones gives none.
    const QVariant id = result->toMap().value(u"id"_qs);
    for (const Therapist& t : offered)
        if (t.id && id.isValid() && *t.id == id.toLongLong()) co_return t;
    co_return std::nullopt;
}

// Dismissing the dialog counts as a no, so appointments that do not fit are handed over only after
// an explicit yes.
QCoro::Task<bool> showTransferUnfitDialog(DialogHost& dialogs, int unfitCount, int unassignedCount,
                                          const Therapist& target) {
    const DialogResult result = co_await dialogs.show(kViews + u"TransferUnfitDialog.qml"_qs,
                                                      {{u"unfitCount"_qs, unfitCount},
                                                       {u"unassignedCount"_qs, unassignedCount},
                                                       {u"targetName"_qs, target.formattedName()}});
    co_return result && result->toBool();
}

ToastService& AppointmentConflictsFlowImpl::toast() const { return m_deps.toast ? *m_deps.toast : ToastService::shared(); }

DialogHost& AppointmentConflictsFlowImpl::dialogs() const { return m_deps.dialogs ? *m_deps.dialogs : DialogHost::shared(); }

void AppointmentConflictsFlowImpl::flushChangeMails() const {
    if (m_deps.flushChangeMails)
        m_deps.flushChangeMails();
    else
        CalendarViewModel::flushPendingChangeMails();
}

// Offers the other active therapists, then has the reassignment service check the chosen one
// against the unassigned appointments. It writes nothing, so each way out with none leaves the
// data as it was.
QCoro::Task<std::optional<qint64>> AppointmentConflictsFlowImpl::pickFallbackTarget(QObject* context,
                                                                                    AppointmentTransferPlan plan,
                                                                                    Therapist therapist) {
    // The QPointer becomes null when the screen is destroyed. The raw `context` would dangle after
    // a wait, so only `screen` is used from here on.
    const QPointer<QObject> screen(context);
    const std::optional<std::vector<TherapistWithDetails>> all =
        co_await m_deps.therapists.observeTherapistsWithDetails().first();
    if (!shown(screen)) co_return std::nullopt;
    std::vector<Therapist> offered;
    for (const TherapistWithDetails& d : all.value_or(std::vector<TherapistWithDetails>{})) {
        const Therapist& t = d.therapist;
        // The therapist whose time changes must not be offered as their own replacement. Requiring
        // an id here also means that a target picked from this list has one for the fit check.
        if (!t.deleted && t.active && t.id && t.id != therapist.id) offered.push_back(t);
    }
    if (offered.empty()) {
        // Having no colleague to offer is a state of the practice's data and not a failed write,
        // so the toast is shown without a report. An observation that yields no list ends here
        // too.
        toast().logErrorUnreported(screen.data(), u"Kein anderer Therapeut für die Übergabe vorhanden."_qs);
        co_return std::nullopt;
    }
    // Counts all appointments without an automatic target. The unfit dialog below gets this number
    // beside the smaller or equal number that do not fit.
    const int count = int(plan.unassigned.size());
    const std::optional<Therapist> target = co_await showTransferTargetDialog(dialogs(), therapist, count, offered);
    if (!target || !target->id || !shown(screen)) co_return std::nullopt;
    const std::vector<AppointmentWithDetails> unfit = co_await m_deps.reassignment.unfitForTarget(plan.unassigned, *target->id);
    if (!shown(screen)) co_return std::nullopt;
    // The second question is asked only when something does not fit; otherwise the choice of
    // colleague is enough.
    if (!unfit.empty()) {
        const bool confirmed = co_await showTransferUnfitDialog(dialogs(), int(unfit.size()), count, *target);
        if (!confirmed || !shown(screen)) co_return std::nullopt;
    }
    co_return target->id;
}

// The parameters are taken by value because the coroutine still uses them after its waits. The
// result is false when the user stops, when the change is refused, and also when the change was
// stored but some appointments could not be written.
QCoro::Task<bool> AppointmentConflictsFlowImpl::resolve(QObject* context, std::vector<AppointmentWithDetails> conflicts,
                                                        Therapist therapist, WorkingTimeChange change,
                                                        WorkingTimeChangeKind kind) {
    // A lambda coroutine reads its captures from the closure, not from its own frame. `store` is a
    // local of `resolve` and awaited here, so the closure lives until the change has finished. An
    // empty callback counts as a refused change.
    auto store = [change]() -> QCoro::Task<bool> {
        if (!change) co_return false;
        co_return co_await change();
    };
    // Without conflicts there is nothing to ask, and without an id nothing to plan a transfer
    // from, so the change is stored right away.
    if (conflicts.empty() || !therapist.id) co_return co_await store();
    const QPointer<QObject> screen(context);
    const AppointmentTransferPlan plan = co_await m_deps.reassignment.planTransfer(conflicts, *therapist.id);
    if (!shown(screen)) co_return false;
    const std::optional<AppointmentConflictAction> action = co_await showAppointmentConflictDialog(dialogs(), plan, therapist, kind);
    if (!action || *action == AppointmentConflictAction::abort || !shown(screen)) co_return false;

    std::optional<qint64> fallback;
    // A colleague is picked only for appointments the plan could not place. If each has an
    // automatic target, `fallback` stays empty and the transfer goes on without it.
    if (*action == AppointmentConflictAction::transfer && !plan.unassigned.empty()) {
        fallback = co_await pickFallbackTarget(screen.data(), plan, therapist);
        // Stopping at the colleague gives up the whole resolution, automatic transfers included.
        // This comes before `store()`, so the working time is still unchanged.
        if (!fallback) co_return false;
    }
    // The change is stored first: a refused change moves or cancels nothing.
    const bool changed = co_await store();
    // Only transfer and cancelAll get past this line, which is why a single bool can tell the job
    // what to do.
    if (!changed || *action == AppointmentConflictAction::ignore) co_return changed;
    // From here the writes are a confirmed job: they run to their end, whether or not the screen is still
    // shown, and quitting waits for them. What they moved or cancelled, all or part, gets its change mails
    // prepared as a move in the calendar does. A refusal names each appointment that stayed, and why.
    const bool transfer = *action == AppointmentConflictAction::transfer;
    // The plan, the conflicts and the therapist are copied into the job, since it must not lean on
    // the frame of `resolve`. The raw `flow` pointer relies on the flow outliving its coroutines.
    ConfirmedJob* job = ConfirmedWrites::shared().start(
        transfer ? u"Termine übertragen"_qs : u"Termine absagen"_qs,
        [flow = this, plan, fallback, conflicts, therapist, screen, transfer](ConfirmedJob* j) {
            return flow->writeResolution(j, transfer, plan, fallback, conflicts, therapist, screen);
        });
    co_await job->untilEnded();
    // `writeResolution` sets this value at its end, so it is read only after `untilEnded`.
    co_return job->succeeded();
}

QCoro::Task<void> AppointmentConflictsFlowImpl::writeResolution(ConfirmedJob* job, bool transfer, AppointmentTransferPlan plan,
                                                                std::optional<qint64> fallback,
                                                                std::vector<AppointmentWithDetails> conflicts,
                                                                Therapist therapist, QPointer<QObject> screen) {
    // Taken before the first wait: a registry reset may end the toast service while the writes run.
    const ToastRef toasts(toast());
    if (transfer) {
        const AppointmentWritesOutcome moved = co_await m_deps.reassignment.applyTransfer(plan, fallback);
        // Comes before the outcome is looked at, so appointments written in a partly refused run
        // get their mails too.
        flushChangeMails();
        // The pointer is null if the screen was closed while the writes ran; the outcome is told
        // all the same.
        if (!moved.complete()) tellOutcome(*toasts, screen.data(), moved, transferOutcomeText(moved, therapist));
        job->setSucceeded(moved.complete());
        co_return;
    }
    // Cancelling takes the full list of conflicts, not the plan, so it makes no difference which
    // of them had an automatic target.
    const AppointmentWritesOutcome cancelled = co_await m_deps.reassignment.cancelAll(conflicts);
    flushChangeMails();
    if (!cancelled.complete()) tellOutcome(*toasts, screen.data(), cancelled, cancelOutcomeText(cancelled));
    job->setSucceeded(cancelled.complete());
}

// The factory keeps a reference to the registry and runs on first use, so the registry has to stay
// alive until then. Toasts, dialogs and the mail flush are not set and fall back to the shared
// ones.
void provideAppointmentConflictsFlow(ServiceRegistry& registry) {
    registry.registerLazySingleton<AppointmentConflictsFlow>([&registry] {
        return std::make_unique<AppointmentConflictsFlowImpl>(AppointmentConflictsFlowImpl::Dependencies{
            .reassignment = registry.get<TherapistReassignmentService>(),
            .therapists = registry.get<TherapistService>()});
    });
}

}  // namespace halvex
