/*
 * Decides which screen opens when appointments are planned for a patient, and keeps the length of
 * a dragged calendar slot until a planner picks it up. The entry coroutine reads one snapshot each
 * of prescriptions and invoices, narrows them to the patient's active prescriptions and picks a
 * candidate by the therapist's therapy type. From there it leads to the wizard, to the
 * prescription detail in fallback mode, or, once the treatments are ensured, to the finder. Its
 * inputs arrive as a bundle of streams and a callback, so a caller can pass its own or take those
 * built from the service registry. The dragged slot is separate, process-wide state: a request has
 * to come before the consumption, and one consumption empties it.
 */
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "data/billing/invoice_rules.h"
#include "data/di/service_registry.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/prescription_billing.h"
#include "ui/office/screens/patients/detail/addappointment/prescription_treatments_question.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

struct DraggedSlot {
    std::optional<QDateTime> start;
    std::optional<int> minutes;
};

// A function-local static, created on first use, so request and consumeFor work on the same pair
// without a global that needs initialising in order.
DraggedSlot& draggedSlot() {
    static DraggedSlot slot;
    return slot;
}

// A prescription whose appointments are all planned still runs while one of them lies ahead: for the
// planner's entry it counts as the patient's prescription of its type, the earliest one first, unless
// it is billed, billing is closed or it is billable by hand.
std::vector<PrescriptionWithDetails> runningFullyPlanned(const std::vector<Invoice>& invoices,
                                                         const std::vector<PrescriptionWithDetails>& own) {
    // Read once, so that all prescriptions and appointments below are measured against the same
    // moment.
    const Timestamp now = Clock::now();
    std::vector<PrescriptionWithDetails> running;
    for (const PrescriptionWithDetails& p : own) {
        const Prescription& r = p.prescription;
        if (r.deleted || r.isOrphan() || r.manuallyBillable || isPrescriptionBillingClosed(p, now)) continue;
        // One invoice that counts as billed is enough to drop the prescription. A prescription
        // without an id skips this search and stays in the running.
        if (r.id && std::any_of(invoices.begin(), invoices.end(), [&](const Invoice& i) {
                return i.prescriptionId == r.id && invoiceCountsAsBilled(i);
            }))
            continue;
        // The end is compared, not the start, so an appointment under way still counts: one from
        // 10:00 to 10:20 lies ahead at 10:10, but no longer at 10:20.
        const bool ahead = std::any_of(p.appointments.begin(), p.appointments.end(), [&](const Appointment& a) {
            return !a.deleted && (a.status == u"planned" || a.status == u"requested") && now.micros() < a.end.micros();
        });
        if (ahead) running.push_back(p);
    }
    // Sorted by prescription date, or by creation time where no date is set. The sort is stable,
    // so equal dates keep the order of the input.
    std::stable_sort(running.begin(), running.end(), [](const auto& a, const auto& b) {
        const auto date = [](const PrescriptionWithDetails& p) {
            return (p.prescription.date ? *p.prescription.date : p.prescription.createdAt).micros();
        };
        return date(a) < date(b);
    });
    std::vector<PrescriptionWithDetails> out;
    // The first prescription of a type wins, which after the sort is the earliest. With
    // physiotherapy from March and May and occupational therapy from April, the March and April
    // ones remain. Moving out of running is fine because it is not read again.
    std::set<AppointmentType> seen;
    for (PrescriptionWithDetails& p : running)
        if (seen.insert(p.prescription.appointmentType()).second) out.push_back(std::move(p));
    return out;
}

}  // namespace

void DraggedSlotDuration::request(std::optional<QDateTime> start, std::optional<int> minutes) {
    if (!start || !minutes || *minutes < 1) {
        draggedSlot() = {};
        return;
    }
    // Replaces a pair that is still pending, so only the latest drag counts.
    draggedSlot() = {std::move(start), minutes};
}

std::optional<int> DraggedSlotDuration::consumeFor(const std::optional<QDateTime>& start) {
    // Emptied before the checks, so a duration whose planner never opened cannot turn up later in
    // an unrelated one.
    const DraggedSlot taken = std::exchange(draggedSlot(), {});
    if (!taken.start || !taken.minutes || !start) return std::nullopt;
    // Compares moments rather than wall-clock fields: 10:00 at UTC+2 matches 08:00 UTC.
    if (taken.start->toMSecsSinceEpoch() != start->toMSecsSinceEpoch()) return std::nullopt;
    return taken.minutes;
}

PlannerEntrySources PlannerEntrySources::fromRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    PlannerEntrySources s;
    // Readiness is tested before each get. The ended stream lets the reader go on with an empty
    // list instead of waiting for a value that will not come.
    s.prescriptions = registry.isReady<PrescriptionService>()
                          ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                          : endedStream<std::vector<PrescriptionWithDetails>>();
    if (registry.isReady<UniversalEntityService>()) {
        s.invoices = registry.get<UniversalEntityService>().observe<Invoice>();
        s.therapists = registry.get<UniversalEntityService>().observe<Therapist>();
    } else {
        s.invoices = endedStream<std::vector<Invoice>>();
        s.therapists = endedStream<std::vector<Therapist>>();
    }
    s.ensureTreatments = [](QPointer<QObject> context, PrescriptionWithDetails p) {
        return ensurePrescriptionTreatments(std::move(context), std::move(p));
    };
    return s;
}

QCoro::Task<std::optional<AppointmentType>> therapyTypeForTherapist(std::optional<qint64> therapistId,
                                                                    Stream<std::vector<Therapist>> therapists) {
    // Without an id the therapist stream is not read at all.
    if (!therapistId) co_return std::nullopt;
    const std::vector<Therapist> list = co_await firstListOrEmpty(therapists);
    for (const Therapist& t : list)
        if (t.id == therapistId) co_return appointmentTypeFromTherapistRoles(t.roleList());
    co_return std::nullopt;
}

QCoro::Task<std::optional<AppointmentType>> therapyTypeForTherapist(std::optional<qint64> therapistId) {
    co_return co_await therapyTypeForTherapist(therapistId, PlannerEntrySources::fromRegistry().therapists);
}

// The parameters are taken by value because the coroutine suspends several times and must own what
// it uses afterwards. The context is a QPointer for the same reason: it turns null when the screen
// is destroyed in between.
QCoro::Task<void> openTerminplannerForPatient(PatientWithDetails patient, QPointer<QObject> context,
                                              PlannerEntryOptions options, PlannerEntrySources sources) {
    // A patient that has no id yet opens nothing and shows no message.
    if (!patient.patient.id) co_return;
    const ToastRef toasts(sources.toast);
    const qint64 patientId = *patient.patient.id;
    const auto all = co_await firstListOrEmpty(sources.prescriptions);
    const auto invoices = co_await firstListOrEmpty(sources.invoices);
    std::vector<PrescriptionWithDetails> own;
    for (const PrescriptionWithDetails& p : all)
        if (p.prescription.patientId == patientId) own.push_back(p);
    std::vector<PrescriptionWithDetails> active = findActivePrescriptions(invoices, own);

    // None here means no restriction by type, so the first active prescription becomes the
    // candidate.
    const auto type = co_await therapyTypeForTherapist(options.preSelectedTherapistId, sources.therapists);
    // Kept as an index because the treatments loop below compares it with its own position. For
    // active prescriptions of types A and B, a therapist of type B gives 1, no known type gives 0,
    // and type C gives none, although prescriptions are active.
    std::optional<std::size_t> candidate;
    for (std::size_t i = 0; i < active.size(); ++i)
        if (!type || active[i].prescription.appointmentType() == *type) {
            candidate = i;
            break;
        }
    if (!context) co_return;

    // Tested before the candidate, so the wizard opens whether or not one was found, and it
    // receives the whole active list.
    if (!options.waitlistWeeks && !options.preSelectedStart) {
        // Without an open prescription the fully planned one that still runs is taken, so that the wizard
        // does not say that no prescription runs.
        if (active.empty()) active = runningFullyPlanned(invoices, own);
        navigate(context, routeTo(PatientWizardRouteArgs{.patient = patient, .activePrescriptions = active}));
        co_return;
    }
    if (!candidate) {
        navigate(context, routeTo(PrescriptionDetailRouteArgs{
                              .patient = patient,
                              .showAppointmentsWithoutPrescriptionFallback = true,
                              .fallbackPreSelectedStart = options.preSelectedStart,
                              .fallbackPreSelectedTherapistId = options.preSelectedTherapistId,
                              .fallbackInitialAvailability = options.initialAvailability,
                              .fallbackWaitlistWeeks = options.waitlistWeeks,
                              .fallbackWaitlistEntryId = options.waitlistEntryId}));
        co_return;
    }
    // Stays as it is when no ensureTreatments is set; otherwise the loop replaces it with the
    // ensured record.
    PrescriptionWithDetails chosen = active[*candidate];
    if (sources.ensureTreatments) {
        // Each active prescription goes through in turn, not just the candidate. A failure at one
        // of the others therefore also keeps the planner closed, while what was ensured before it
        // is not undone here.
        for (std::size_t i = 0; i < active.size(); ++i) {
            // Remains empty when the call throws; that is how the failure gets past the handlers
            // to the check below.
            std::optional<PrescriptionWithDetails> ensured;
            try {
                ensured = co_await sources.ensureTreatments(context, active[i]);
            } catch (const std::exception& e) {
                debugLog(u"⚠️ Behandlungen des Rezepts nicht gespeichert: "_qs + QString::fromUtf8(e.what()));
            } catch (...) {
                debugLog(u"⚠️ Behandlungen des Rezepts nicht gespeichert"_qs);
            }
            // Checked before the failure, since the call may have waited long enough for the
            // screen to close; then no toast is shown either.
            if (!context) co_return;
            if (!ensured) {
                toasts->logError(context, u"Behandlungen konnten nicht gespeichert werden."_qs);
                co_return;
            }
            if (i == *candidate) chosen = std::move(*ensured);
        }
    }
    // The weeks steer three fields together. With waitlistWeeks 2, the prescription step is not
    // marked as skipped, two weeks are shown and the first suggestion is confirmed automatically.
    // With only a start, the step is skipped, no weeks are set and nothing is confirmed
    // automatically.
    navigate(context, routeTo(AddAppointmentFinderRouteArgs{
                          .selectedPatient = patient,
                          .selectedPrescription = chosen,
                          .preSelectedTherapistId = options.preSelectedTherapistId,
                          .initialAvailability = options.initialAvailability,
                          .prescriptionStepSkipped = !options.waitlistWeeks.has_value(),
                          .initialShowWeeks = options.waitlistWeeks,
                          .autoConfirmFirstSuggestion = options.waitlistWeeks.has_value(),
                          .waitlistEntryId = options.waitlistEntryId}));
}

QCoro::Task<void> openTerminplannerForPatient(PatientWithDetails patient, QPointer<QObject> context,
                                              PlannerEntryOptions options) {
    co_await openTerminplannerForPatient(std::move(patient), std::move(context), std::move(options),
                                         PlannerEntrySources::fromRegistry());
}

}  // namespace halvex
