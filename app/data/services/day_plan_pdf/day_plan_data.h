#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// Minutes of a day (0 to 1440), the end not included; an end not after the start is empty.
struct DayPlanSpan {
    int start = 0;
    int end = 0;
    bool isEmpty() const { return end <= start; }
    friend bool operator==(const DayPlanSpan&, const DayPlanSpan&) = default;
};

struct DayPlanLabeledSpan {
    DayPlanSpan span;
    QString label;
    friend bool operator==(const DayPlanLabeledSpan&, const DayPlanLabeledSpan&) = default;
};

enum class DayPlanEntryKind { appointment, blocker };

// One tile of a therapist's column.
struct DayPlanEntry {
    DayPlanEntryKind kind = DayPlanEntryKind::appointment;
    DayPlanSpan span;
    QString timeText;  // "HH:mm – HH:mm"
    QString title;
    QString shortTitle;
    QString treatments;
    QString room;
    QString statusLabel;
    bool isPast = false;
    bool homeVisit = false;
    int lane = 0;       // among the tiles of its overlap cluster
    int laneCount = 1;
};

// One therapist.
struct DayPlanColumn {
    QString name;
    QString shortName;
    quint32 colorArgb = 0;
    quint32 darkColorArgb = 0;
    std::vector<DayPlanSpan> workSpans;          // working time less the absences
    std::vector<DayPlanLabeledSpan> absences;    // the absences inside the working time
    std::vector<DayPlanEntry> entries;           // in start order, with lanes
};

// Everything one day plan PDF shows.
struct DayPlanPdfData {
    Office office;
    std::optional<QByteArray> logoBytes;
    QDate date;
    Timestamp createdAt;
    std::vector<DayPlanColumn> columns;
    std::vector<DayPlanLabeledSpan> meetings;  // practice-wide bands, by start
    int windowStart = 480;
    int windowEnd = 1080;

    // Appointments over all columns (blocked times not counted).
    int appointmentCount() const;
    int windowMinutes() const { return windowEnd - windowStart; }
};

DayPlanPdfData buildDayPlanPdfData(const std::vector<AppointmentWithDetails>& appointments, const Timestamp& createdAt,
                                   const QDate& date, std::optional<QByteArray> logoBytes, const Office& office,
                                   SchedulingMode mode, const std::vector<TherapistWithDetails>& therapists);
// One column per therapist in the given order, from the appointments that are neither deleted nor cancelled.
std::vector<DayPlanColumn> buildDayPlanColumns(const std::vector<AppointmentWithDetails>& appointments, const QDate& date,
                                               const Timestamp& createdAt, SchedulingMode mode,
                                               const std::vector<TherapistWithDetails>& therapists);
// The weekly meetings on the date, each once, by start.
std::vector<DayPlanLabeledSpan> buildDayPlanMeetings(const QDate& date, const std::vector<TherapistWithDetails>& therapists);
// The visible hours: everything shown, widened to whole hours and to at least four; 08:00 to 18:00 when
// nothing is shown.
std::pair<int, int> dayPlanTimeWindow(const std::vector<DayPlanColumn>& columns,
                                      const std::vector<DayPlanLabeledSpan>& meetings);

namespace day_plan_detail {
DayPlanEntry entryFor(const AppointmentWithDetails& appointment, const Timestamp& createdAt);
std::vector<DayPlanEntry> withLanes(std::vector<DayPlanEntry> entries);
QString shortTherapistName(const Therapist& therapist);
std::vector<DayPlanSpan> intersectSpans(const std::vector<DayPlanSpan>& spans, const DayPlanSpan& with);
std::vector<DayPlanSpan> subtractSpans(std::vector<DayPlanSpan> spans, const std::vector<DayPlanSpan>& removals);
}  // namespace day_plan_detail

}  // namespace halvex
