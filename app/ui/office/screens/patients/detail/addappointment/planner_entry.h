#pragma once

#include "core/stream.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/services/toast/toast_service.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// The length of a slot dragged in the calendar, handed to the next planner opened for the same start.
// One pending pair for the whole application; every consumption clears it.
class DraggedSlotDuration {
public:
    // Remembers both; a missing start, a missing duration or one below 1 minute clears both.
    static void request(std::optional<QDateTime> start, std::optional<int> minutes);
    // The remembered duration when the start is the same moment as the remembered one, else none;
    // clears both in any case.
    static std::optional<int> consumeFor(const std::optional<QDateTime>& start);
};

// The first value of a stream, none when it closes first.
template <typename T>
QCoro::Task<std::vector<T>> firstListOrEmpty(Stream<std::vector<T>> stream) {
    auto v = co_await stream.first();
    co_return v ? std::move(*v) : std::vector<T>{};
}

// The streams the planner's entry reads once; a missing owner gives a closed stream (an empty read).
struct PlannerEntrySources {
    Stream<std::vector<PrescriptionWithDetails>> prescriptions;
    Stream<std::vector<Invoice>> invoices;
    Stream<std::vector<Therapist>> therapists;
    // Makes sure an active prescription has its treatments before it is planned; the record to plan.
    // None: the prescription is planned as it is. A failure shows an error toast and opens nothing.
    std::function<QCoro::Task<PrescriptionWithDetails>(QPointer<QObject>, PrescriptionWithDetails)> ensureTreatments;
    // Where the failure of ensureTreatments is shown; none: the shared toasts.
    ToastService* toast = nullptr;

    static PlannerEntrySources fromRegistry();
};

// The therapy type of the therapist's roles; none without an id, for an unknown therapist or when the
// therapists cannot be read.
QCoro::Task<std::optional<AppointmentType>> therapyTypeForTherapist(std::optional<qint64> therapistId,
                                                                    Stream<std::vector<Therapist>> therapists);
QCoro::Task<std::optional<AppointmentType>> therapyTypeForTherapist(std::optional<qint64> therapistId);

struct PlannerEntryOptions {
    std::optional<QString> initialAvailability;
    std::optional<QDateTime> preSelectedStart;
    std::optional<qint64> preSelectedTherapistId;
    std::optional<qint64> waitlistEntryId;
    std::optional<int> waitlistWeeks;
};

// Where planning appointments for a patient leads: without start and weeks the new-patient wizard for
// the patient with the active prescriptions; without a candidate prescription the prescription detail
// in its fallback mode; else the planner for the candidate (the first active prescription of the
// preselected therapist's therapy type, or the first one). Nothing once the context is gone.
QCoro::Task<void> openTerminplannerForPatient(PatientWithDetails patient, QPointer<QObject> context,
                                              PlannerEntryOptions options, PlannerEntrySources sources);
QCoro::Task<void> openTerminplannerForPatient(PatientWithDetails patient, QPointer<QObject> context,
                                              PlannerEntryOptions options = {});

}  // namespace halvex
