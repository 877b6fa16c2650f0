#pragma once

#include "data/entities/db/time_range.h"

#include <QDate>

#include <map>
#include <vector>

namespace halvex {

// A weekly working-hours plan: rotation week (0 first) → weekday (0 = Monday … 6 = Sunday) → the day's
// time ranges, sorted by start. Stored as one working-hour row per range.
using WorkingHoursPlan = std::map<int, std::map<int, std::vector<TimeRange>>>;
// A shift roster: a calendar date → the day's time ranges. Stored as one shift row per range.
using ShiftRoster = std::map<QDate, std::vector<TimeRange>>;

}  // namespace halvex
