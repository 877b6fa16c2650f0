#include "utils/age_suffix.h"

#include "core/clock.h"

#include <algorithm>
#include <cstdlib>

namespace halvex {

int ageInYears(const QDate& birthDate, const QDate& today) {
    int years = today.year() - birthDate.year();
    const bool reached =
        today.month() > birthDate.month() || (today.month() == birthDate.month() && today.day() >= birthDate.day());
    if (!reached) --years;
    return years;
}

int ageInYears(const QDate& birthDate) { return ageInYears(birthDate, Clock::now().date()); }

QString ageSuffix(const QDate& birthDate, const QDate& today) {
    if (!birthDate.isValid() || !today.isValid()) return {};
    const int age = ageInYears(birthDate, today);
    if (age < 0) return {};
    if (age == 1) return u" (1 Jahr)"_qs;
    return u" (%1 Jahre)"_qs.arg(age);
}

QString ageSuffix(const QDate& birthDate) { return ageSuffix(birthDate, Clock::now().date()); }

Timestamp normalizeBirthCentury(const Timestamp& date) {
    const QDate d = date.toLocal().date();
    const int currentYear = Clock::now().date().year();
    if (d.year() > 1899 && d.year() <= currentYear) return date;
    const int yy = std::abs(d.year()) % 100;
    const int year = 2000 + yy > currentYear ? 1900 + yy : 2000 + yy;
    // 29 February of a year that is no leap year in the repaired century falls on the 28th.
    return Timestamp::localMidnight(QDate(year, d.month(), std::min(d.day(), QDate(year, d.month(), 1).daysInMonth())));
}

bool isBirthdayOn(const QDate& birthDate, const QDate& today) {
    return birthDate.isValid() && today.isValid() && birthDate.month() == today.month() &&
           birthDate.day() == today.day();
}

}  // namespace halvex
