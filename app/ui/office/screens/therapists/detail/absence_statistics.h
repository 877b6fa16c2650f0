#pragma once

#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"

#include <QDate>
#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace halvex {

class HolidayService;

// One year of one therapist's absences in force, counted in working days; never stored.
struct AbsenceYearStatistics {
    int year = 0;
    // Counted days of the year over all reasons, each date once.
    int totalDays = 0;
    // The therapist's yearly allowance (0 when not set), the same for every year.
    int vacationDaysPerYear = 0;
    // Counted vacation days of the year after today.
    int plannedVacationDays = 0;
    // Counted days per reason, reasons without days left out, in the order of AbsenceReason.
    std::vector<std::pair<AbsenceReason, int>> daysByReason;

    int daysFor(AbsenceReason reason) const;
    friend bool operator==(const AbsenceYearStatistics&, const AbsenceYearStatistics&) = default;
};

// The weekdays (0 = Monday … 6 = Sunday) of the therapist's working-hour slots over all rotation weeks;
// Monday to Friday for a therapist without slots.
std::set<int> workingWeekdays(const TherapistWithDetails& therapist);

// The statistics of every year with at least one counted day, newest first. Absences that are requests
// or deleted are left out; every calendar date from the start's date to the end's date counts when it is
// Monday to Friday, one of the working weekdays and no public holiday at the practice's postal code.
// A date covered twice counts once per reason and once in the total; `today` itself is not planned.
std::vector<AbsenceYearStatistics> absenceYearStatistics(const TherapistWithDetails& therapist,
                                                         HolidayService& holidays,
                                                         const std::optional<QString>& postalCode, const QDate& today);

}  // namespace halvex
