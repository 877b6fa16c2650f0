#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "utils/age_suffix.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The selection of the first statistics tab: time range, gender and age group. No value filters like `all`.
enum class StatisticsTimeRange { all, last30Days, last3Months, last6Months, last12Months };
enum class StatisticsGender { all, male, female, diverse };
enum class StatisticsAgeGroup {
    all, age0to5, age5to15, age15to25, age25to35, age35to45, age45to55, age55to65, age65to75, age75to85, age86plus
};

const std::vector<StatisticsTimeRange>& allStatisticsTimeRanges();
const std::vector<StatisticsGender>& allStatisticsGenders();
const std::vector<StatisticsAgeGroup>& allStatisticsAgeGroups();

QString label(StatisticsTimeRange v);
QString label(StatisticsGender v);
QString label(StatisticsAgeGroup v);
// "StatisticsTimeRange.last30Days" and alike.
QString toString(StatisticsTimeRange v);
QString toString(StatisticsGender v);
QString toString(StatisticsAgeGroup v);

// The first instant that counts for a time range at `now` (local); none for `all`.
std::optional<Timestamp> statisticsRangeStart(StatisticsTimeRange range, const Timestamp& now);

// Ages a group counts, both bounds included; none for `all`.
struct AgeBounds {
    int min = 0;
    int max = 0;
};
std::optional<AgeBounds> ageBounds(StatisticsAgeGroup group);

// A stored gender text as a gender, none when unrecognised (the empty text included).
std::optional<StatisticsGender> normalizeGender(const std::optional<QString>& text);
bool isAgeInGroup(int age, StatisticsAgeGroup group);

// Entries of a list the caller keeps alive.
using AppointmentRefs = std::vector<const AppointmentWithDetails*>;
AppointmentRefs refsOf(const std::vector<AppointmentWithDetails>& list);

// The list narrowed by one filter, kept entries in their order; the list itself for none or `all`.
AppointmentRefs filterByTimeRange(const AppointmentRefs& list, std::optional<StatisticsTimeRange> range, const Timestamp& now);
AppointmentRefs filterByAgeGroup(const AppointmentRefs& list, std::optional<StatisticsAgeGroup> group, const QDate& today);
AppointmentRefs filterByGender(const AppointmentRefs& list, std::optional<StatisticsGender> gender);

}  // namespace halvex
