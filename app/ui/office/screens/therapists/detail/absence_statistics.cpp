/*
 * Turns a therapist's absences into day counts per year by walking each absence date by date and
 * collecting the dates that count in sets, keyed by year. Sets rather than counters carry the
 * result, so overlapping absences add a date once to the total and once per reason. The sets
 * become plain numbers at the end, and workingWeekdays supplies the weekdays that the walk
 * accepts.
 */
#include "ui/office/screens/therapists/detail/absence_statistics.h"

#include "data/services/holiday/holiday_service.h"

#include <QSet>

#include <array>
#include <map>

namespace halvex {

namespace {

constexpr std::size_t kReasonCount = EnumTable<AbsenceReason>::entries.size();

// The counted dates of one year (as Julian day numbers).
struct YearDays {
    QSet<qint64> all;
    // Indexed by the enum value, which must therefore lie between 0 and kReasonCount - 1.
    std::array<QSet<qint64>, kReasonCount> byReason;
    QSet<qint64> plannedVacation;
};

}  // namespace

int AbsenceYearStatistics::daysFor(AbsenceReason reason) const {
    for (const auto& [r, days] : daysByReason)
        if (r == reason) return days;
    return 0;
}

std::set<int> workingWeekdays(const TherapistWithDetails& therapist) {
    std::set<int> days;
    for (const TherapistWorkingHour& slot : therapist.workingHours) days.insert(slot.weekday);
    if (days.empty()) return {0, 1, 2, 3, 4};
    return days;
}

std::vector<AbsenceYearStatistics> absenceYearStatistics(const TherapistWithDetails& therapist,
                                                         HolidayService& holidays,
                                                         const std::optional<QString>& postalCode, const QDate& today) {
    const std::set<int> weekdays = workingWeekdays(therapist);
    std::map<int, YearDays> years;
    for (const TherapistAbsence& absence : therapist.absences) {
        if (absence.deleted || absence.isRequested()) continue;
        const AbsenceReason reason = absence.reasonKind();
        // Calendar dates, not 24-hour steps: a clock change in between neither skips nor repeats a date.
        const QDate first = absence.startDate.toLocal().date();
        QDate last = absence.endDate.toLocal().date();
        // An end before the start still counts the start date, whereas absence_rows::workingDays
        // returns 0 for the same range.
        if (first > last) last = first;
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            const int weekday = date.dayOfWeek() - 1;
            // Weekends drop out here even when a slot makes Saturday a working day. The year's
            // entry is created after this check, so a year whose dates are all skipped gets no
            // statistics.
            if (weekday > 4 || !weekdays.count(weekday) || holidays.isHoliday(date, postalCode)) continue;
            YearDays& year = years[date.year()];
            const qint64 day = date.toJulianDay();
            year.all.insert(day);
            year.byReason[std::size_t(reason)].insert(day);
            if (reason == AbsenceReason::vacation && date > today) year.plannedVacation.insert(day);
        }
    }
    const int allowance = int(therapist.therapist.vacationDays.value_or(0));
    std::vector<AbsenceYearStatistics> out;
    // The map ascends by year, so walking it backwards gives newest first.
    for (auto it = years.rbegin(); it != years.rend(); ++it) {
        AbsenceYearStatistics s{.year = it->first,
                                .totalDays = int(it->second.all.size()),
                                .vacationDaysPerYear = allowance,
                                .plannedVacationDays = int(it->second.plannedVacation.size())};
        for (AbsenceReason r : enumMembers<AbsenceReason>()) {
            const auto& days = it->second.byReason[std::size_t(r)];
            if (!days.isEmpty()) s.daysByReason.emplace_back(r, int(days.size()));
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace halvex
