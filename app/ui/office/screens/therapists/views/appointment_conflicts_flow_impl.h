#pragma once

#include "core/owner_guard.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_rules.h"
#include "data/services/therapist/therapist_reassignment_service.h"

#include <QPointer>
#include <QVariantList>

#include <functional>

#include <optional>

namespace halvex {

class ConfirmedJob;
class DialogHost;
class ServiceRegistry;
class TherapistReassignmentService;
class TherapistService;
class ToastService;

// The conflict dialog's answer.
enum class AppointmentConflictAction { transfer, cancelAll, ignore, abort };

// "Termine betroffen": the action chosen for the plan's appointments; none when dismissed.
QCoro::Task<std::optional<AppointmentConflictAction>> showAppointmentConflictDialog(
    DialogHost& dialogs, const AppointmentTransferPlan& plan, const Therapist& therapist, WorkingTimeChangeKind kind);
// "Termine übergeben an…": the colleague chosen from `offered` for `count` appointments; none when
// cancelled or dismissed.
QCoro::Task<std::optional<Therapist>> showTransferTargetDialog(DialogHost& dialogs, const Therapist& therapist,
                                                               int count, std::vector<Therapist> offered);
// "Termine passen nicht": true when the user moves them to the target all the same.
QCoro::Task<bool> showTransferUnfitDialog(DialogHost& dialogs, int unfitCount, int unassignedCount,
                                          const Therapist& target);
// What a transfer or cancellation that was refused in part did, for the error toast: how many were
// written (or, with none, the general failure) and, by patient and time, which were not and why.
QString transferOutcomeText(const AppointmentWritesOutcome& outcome, const Therapist& source);
QString cancelOutcomeText(const AppointmentWritesOutcome& outcome);

// The rows of the target dialog: id, name and palette colour of each therapist.
QVariantList transferTargetRows(const std::vector<Therapist>& offered);

// Made once by the service registry (provideAppointmentConflictsFlow), it outlives the coroutines it runs;
// the screen they work for is held by a QPointer.
class HALVEX_OUTLIVES_ITS_COROUTINES AppointmentConflictsFlowImpl final : public AppointmentConflictsFlow {
public:
    struct Dependencies {
        TherapistReassignmentService& reassignment;
        TherapistService& therapists;
        ToastService* toast = nullptr;   // the shared one when not given
        DialogHost* dialogs = nullptr;   // the shared host when not given
        // Has the backend prepare the change mails of moved and cancelled appointments; the calendar's
        // flush of held change mails when not given.
        std::function<void()> flushChangeMails = {};
    };
    explicit AppointmentConflictsFlowImpl(Dependencies deps) : m_deps(deps) {}

    QCoro::Task<bool> resolve(QObject* context, std::vector<AppointmentWithDetails> conflicts, Therapist therapist,
                              WorkingTimeChange change, WorkingTimeChangeKind kind) override;

private:
    // The colleague for the appointments that got none, confirmed when some do not fit; none: stop.
    QCoro::Task<std::optional<qint64>> pickFallbackTarget(QObject* context, AppointmentTransferPlan plan,
                                                          Therapist therapist);
    // The chosen transfer or cancellation of a confirmed resolution, as its job; succeeds when complete.
    QCoro::Task<void> writeResolution(ConfirmedJob* job, bool transfer, AppointmentTransferPlan plan,
                                      std::optional<qint64> fallback, std::vector<AppointmentWithDetails> conflicts,
                                      Therapist therapist, QPointer<QObject> screen);
    ToastService& toast() const;
    DialogHost& dialogs() const;
    void flushChangeMails() const;

    Dependencies m_deps;
};

// Registers the flow (on first use it looks the reassignment and therapist services up).
void provideAppointmentConflictsFlow(ServiceRegistry& registry);

}  // namespace halvex
