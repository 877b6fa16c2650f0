#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/working_time_plan.h"
#include "data/services/therapist/therapist_reassignment_rules.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class AppointmentService;
class OfficeService;
class TherapistService;
class UniversalEntityService;

// Finds the appointments that a change of a therapist's working time leaves uncovered, plans which
// colleague could take them, checks a colleague the user picked, and moves or cancels them. Every
// operation reads the current lists afresh, the appointments once the appointment service's first list
// has arrived (TherapistReassignmentRules holds the rules).
// What a run of appointment writes did: how many were written, and which the backend refused.
struct AppointmentWritesOutcome {
    struct Refused {
        AppointmentWithDetails appointment;
        std::optional<Therapist> target;  // the colleague of a refused transfer
        bool overlapsAtTarget = false;    // the colleague has an appointment at that time
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    int written = 0;
    std::vector<Refused> refused;

    bool complete() const { return refused.empty(); }
    void add(AppointmentWritesOutcome other);
};

class TherapistReassignmentService {
public:
    virtual ~TherapistReassignmentService() = default;

    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForAbsence(qint64 therapistId,
                                                                                 DateTimeRange range) = 0;
    // `rotationAnchor` and `rotationWeeks` as the therapist will store them (no anchor below two weeks).
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForWorkingHours(
        qint64 therapistId, WorkingHoursPlan plan, std::optional<Timestamp> rotationAnchor, int rotationWeeks) = 0;
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForShifts(qint64 therapistId,
                                                                                ShiftRoster roster) = 0;
    // The future appointments a change of the plan (roster) puts outside the working time: the plan
    // before covered them, the plan after does not.
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForPlanChange(qint64 therapistId, RotatedPlan before,
                                                                                    RotatedPlan after) = 0;
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForRosterChange(qint64 therapistId,
                                                                                      ShiftRoster before,
                                                                                      ShiftRoster after) = 0;

    virtual QCoro::Task<AppointmentTransferPlan> planTransfer(std::vector<AppointmentWithDetails> appointments,
                                                              qint64 therapistId) = 0;
    // Empty for an empty list (nothing read) and for a target that is not among the therapists.
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> unfitForTarget(
        std::vector<AppointmentWithDetails> appointments, qint64 targetTherapistId) = 0;

    // The writes: only `therapist_id` or `status` of each appointment with an id, one after the other;
    // a refused write does not stop the others. Each refused one is named in the outcome.
    // The planned transfers, then the unassigned ones to the fallback target, or cancelled without one.
    virtual QCoro::Task<AppointmentWritesOutcome> applyTransfer(AppointmentTransferPlan plan,
                                                                std::optional<qint64> fallbackTargetId) = 0;
    virtual QCoro::Task<AppointmentWritesOutcome> transferAllTo(std::vector<AppointmentWithDetails> appointments,
                                                                qint64 targetTherapistId) = 0;
    // Cancelled by the practice.
    virtual QCoro::Task<AppointmentWritesOutcome> cancelAll(std::vector<AppointmentWithDetails> appointments) = 0;
};

class TherapistReassignmentServiceImpl final : public TherapistReassignmentService {
public:
    TherapistReassignmentServiceImpl(AppointmentService& appointments, TherapistService& therapists,
                                     OfficeService& office, UniversalEntityService& entities)
        : m_appointments(appointments), m_therapists(therapists), m_office(office), m_entities(entities) {}

    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForAbsence(qint64 therapistId,
                                                                         DateTimeRange range) override;
    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForWorkingHours(qint64 therapistId, WorkingHoursPlan plan,
                                                                              std::optional<Timestamp> rotationAnchor,
                                                                              int rotationWeeks) override;
    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForShifts(qint64 therapistId, ShiftRoster roster) override;
    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForPlanChange(qint64 therapistId, RotatedPlan before,
                                                                            RotatedPlan after) override;
    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForRosterChange(qint64 therapistId, ShiftRoster before,
                                                                              ShiftRoster after) override;
    QCoro::Task<AppointmentTransferPlan> planTransfer(std::vector<AppointmentWithDetails> appointments,
                                                      qint64 therapistId) override;
    QCoro::Task<std::vector<AppointmentWithDetails>> unfitForTarget(std::vector<AppointmentWithDetails> appointments,
                                                                    qint64 targetTherapistId) override;
    QCoro::Task<AppointmentWritesOutcome> applyTransfer(AppointmentTransferPlan plan,
                                                        std::optional<qint64> fallbackTargetId) override;
    QCoro::Task<AppointmentWritesOutcome> transferAllTo(std::vector<AppointmentWithDetails> appointments,
                                                        qint64 targetTherapistId) override;
    QCoro::Task<AppointmentWritesOutcome> cancelAll(std::vector<AppointmentWithDetails> appointments) override;

private:
    // The appointment service's list, once it has its first one (empty when its stream ended).
    QCoro::Task<std::vector<AppointmentWithDetails>> allAppointments();
    QCoro::Task<std::vector<AppointmentWithDetails>> futureAppointments(qint64 therapistId);
    QCoro::Task<std::vector<TherapistWithDetails>> therapistsWithDetails();
    QCoro::Task<SchedulingMode> schedulingMode();
    QCoro::Task<bool> writeOne(qint64 appointmentId, Json fields);
    // `appointment` moved to `target`; a refusal names the colleague and whether it has an appointment then.
    QCoro::Task<AppointmentWritesOutcome> transferOne(AppointmentWithDetails appointment, std::optional<Therapist> target);
    QCoro::Task<std::optional<Therapist>> therapistById(qint64 id);

    AppointmentService& m_appointments;
    TherapistService& m_therapists;
    OfficeService& m_office;
    UniversalEntityService& m_entities;
};

}  // namespace halvex
