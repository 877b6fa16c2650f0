#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/working_time_rows.h"

#include <QDate>

#include <optional>
#include <vector>

namespace halvex {

struct Therapist;

// One slot of a therapist's weekly working time in one week of the rotation.
struct TherapistWorkingHour {
    std::optional<qint64> id;
    Timestamp createdAt;  // local when created here; UTC when read from a text with a zone
    qint64 therapistId = 0;
    int weekday = 0;  // 0 = Monday … 6 = Sunday
    TimeOfDay startTime;
    TimeOfDay endTime;
    qint64 officeId = 0;
    int weekIndex = 0;  // rotation week, 0 to rotationWeeks - 1

    // Throws TypeError for a missing or wrongly typed value and FormatError for a date-time or time
    // text that does not parse. Only week_index may be missing.
    static TherapistWorkingHour fromJson(const Json& row);
    // created_at as held: local wall-clock time without zone designator, "Z" only for a UTC value.
    Json toJson() const;
};

// The rotation week of a calendar date: whole weeks from the Monday of the anchor's week to the
// Monday of the date's week, modulo the rotation length, never negative. Without an anchor the
// weeks count from Monday, 1 January 2024; a length below 2 (or absent) always gives 0.
int rotationWeekIndex(std::optional<qint64> rotationWeeks, const std::optional<Timestamp>& anchorDate,
                      const QDate& date);
int rotationWeekIndex(const Therapist& therapist, const QDate& date);

// The slots of `slots` that apply on `date`: the date's weekday in its rotation week.
std::vector<TherapistWorkingHour> workingHoursOn(const Therapist& therapist,
                                                 const std::vector<TherapistWorkingHour>& slots, const QDate& date);

}  // namespace halvex
