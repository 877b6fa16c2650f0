#pragma once

#include <QDate>
#include <QString>

namespace halvex {

// The age in whole years on `today` for a birth date: a year counts once today's month is later
// than the birth month, or the same month and today's day is not earlier than the birth day.
int ageInYears(const QDate& birthDate, const QDate& today);

// " (1 Jahr)", " (N Jahre)" (also for zero), or empty for a birth date after today.
QString ageSuffix(const QDate& birthDate, const QDate& today);
// The same for today's date of the application clock.
QString ageSuffix(const QDate& birthDate);

// Whether the birth date's day and month are today's (29 February only on 29 February).
bool isBirthdayOn(const QDate& birthDate, const QDate& today);

}  // namespace halvex
