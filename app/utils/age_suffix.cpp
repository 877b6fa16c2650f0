#include "utils/age_suffix.h"

#include "core/clock.h"

namespace halvex {

int ageInYears(const QDate& birthDate, const QDate& today) {
    int years = today.year() - birthDate.year();
    const bool reached =
        today.month() > birthDate.month() || (today.month() == birthDate.month() && today.day() >= birthDate.day());
    if (!reached) --years;
    return years;
}

QString ageSuffix(const QDate& birthDate, const QDate& today) {
    if (!birthDate.isValid() || !today.isValid()) return {};
    const int age = ageInYears(birthDate, today);
    if (age < 0) return {};
    if (age == 1) return u" (1 Jahr)"_qs;
    return u" (%1 Jahre)"_qs.arg(age);
}

QString ageSuffix(const QDate& birthDate) { return ageSuffix(birthDate, Clock::now().date()); }

bool isBirthdayOn(const QDate& birthDate, const QDate& today) {
    return birthDate.isValid() && today.isValid() && birthDate.month() == today.month() &&
           birthDate.day() == today.day();
}

}  // namespace halvex
