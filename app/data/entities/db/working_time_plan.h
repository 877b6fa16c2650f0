#pragma once

#include "core/timestamp.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/time_range.h"

#include <QDate>
#include <QMetaType>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// A weekly working-hours plan: rotation week (0 first) → weekday (0 = Monday … 6 = Sunday) → the day's
// time ranges, sorted by start. Stored as one working-hour row per range.
using WorkingHoursPlan = std::map<int, std::map<int, std::vector<TimeRange>>>;
// A shift roster: a calendar date → the day's time ranges. Stored as one shift row per range.
using ShiftRoster = std::map<QDate, std::vector<TimeRange>>;

// A weekly plan with the rotation its weeks are read in (no anchor: weeks counted from the rotation epoch).
struct RotatedPlan {
    WorkingHoursPlan plan;
    std::optional<Timestamp> anchor;
    int rotationWeeks = 1;
};

// A therapist's weekly plan as an editor opened it: the rows it was built from and the rotation they were
// read in. A save of the editor's plan is a change of these.
struct OpenedWorkingHours {
    std::vector<TherapistWorkingHour> rows;
    int rotationWeeks = 1;
    std::optional<Timestamp> anchor;
};

}  // namespace halvex

Q_DECLARE_METATYPE(halvex::OpenedWorkingHours)
