#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/entities/enums/appointment_enums.h"
#include "ui/office/screens/statistics/statistics_filters.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// How many appointments ended with one outcome.
struct AppointmentStatusCount {
    qint64 count = 0;
    AppointmentStatus status = AppointmentStatus::completed;
    friend bool operator==(const AppointmentStatusCount&, const AppointmentStatusCount&) = default;
};

// Booked minutes and touching appointments per weekday (Monday first) and hour of the shown rows.
struct PeakHoursData {
    int startHour = 7;
    int endHour = 20;
    int dayCount = 5;
    std::vector<std::vector<qint64>> bookedMinutes;      // [day][hour - startHour]
    std::vector<std::vector<qint64>> appointmentCounts;  // same shape
    qint64 maxMinutes = 0;
    friend bool operator==(const PeakHoursData&, const PeakHoursData&) = default;
};

// Finished prescriptions by how far their appointments were used.
struct PrescriptionUtilizationStats {
    qint64 fullyUsed = 0;
    qint64 partiallyUsed = 0;
    qint64 notUsed = 0;
    qint64 withoutAppointments = 0;
    double averagePercent = 0;
    qint64 total() const { return fullyUsed + partiallyUsed + notUsed; }
    friend bool operator==(const PrescriptionUtilizationStats&, const PrescriptionUtilizationStats&) = default;
};

struct WaitlistStatistics {
    qint64 waitingCount = 0;
    qint64 urgentCount = 0;
    std::optional<qint64> averageWaitDays;
    friend bool operator==(const WaitlistStatistics&, const WaitlistStatistics&) = default;
};

struct NewPatientsMonth {
    qint64 count = 0;
    QString label;  // "03/26"
    friend bool operator==(const NewPatientsMonth&, const NewPatientsMonth&) = default;
};

// The operations tab's lower bound: none for all, now − 30 days, or local midnight 3, 6, 12 months back.
std::optional<Timestamp> operationsRangeStart(StatisticsTimeRange range, const Timestamp& now);
// Whole minutes two intervals share, 0 when they do not overlap.
qint64 overlapMinutes(const Timestamp& aStart, const Timestamp& aEnd, const Timestamp& bStart, const Timestamp& bEnd);

// Completed (or planned and over), no-show and the three cancellations, in that order; requested ones
// and planned ones not yet over are left out.
std::vector<AppointmentStatusCount> computeAppointmentStatusCounts(const std::vector<AppointmentWithDetails>& withCanceled,
                                                                   const std::optional<Timestamp>& rangeStart,
                                                                   const Timestamp& now);
// An appointment running past midnight counts in its start day's hours up to 24:00.
PeakHoursData computePeakHours(const std::vector<AppointmentWithDetails>& active, const std::optional<Timestamp>& rangeStart);
// Each patient's earliest active appointment start.
std::map<qint64, Timestamp> firstAppointmentByPatient(const std::vector<AppointmentWithDetails>& active);
// Twelve months, oldest first, ending with the current one.
std::vector<NewPatientsMonth> computeNewPatientsPerMonth(const std::map<qint64, Timestamp>& firstByPatient, const Timestamp& now);
qint64 computeNewPatientsLast30Days(const std::map<qint64, Timestamp>& firstByPatient, const Timestamp& now);
PrescriptionUtilizationStats computePrescriptionUtilization(const std::vector<AppointmentWithDetails>& withCanceled,
                                                            const std::vector<AppointmentWithDetails>& active,
                                                            const std::vector<Prescription>& prescriptions,
                                                            const std::optional<Timestamp>& rangeStart, const Timestamp& now);
// The entries not yet expired today.
WaitlistStatistics computeWaitlistStatistics(const std::vector<WaitlistEntry>& entries, const Timestamp& now);

// The new-patient chart: every how many bars a month label stands (56 per label, 34 for the axis).
int newPatientsLabelStep(int barCount, qreal chartWidth);
// A peak-hours cell's tooltip ("Dienstag, 08-09 Uhr\n1 Termin, 30 Minuten belegt").
QString peakHoursCellTooltip(int day, int hour, qint64 count, qint64 minutes);
// The pie colour of an appointment outcome.
quint32 appointmentStatusColor(AppointmentStatus status);
// count × 100 / total, rounded half away from zero; 0 without a total.
qint64 roundedPercentOf(qint64 count, qint64 total);

}  // namespace halvex
