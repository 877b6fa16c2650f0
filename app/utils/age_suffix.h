#pragma once

#include "core/timestamp.h"

#include <QDate>
#include <QString>

namespace halvex {

// The age in whole years on `today` for a birth date: a year counts once today's month is later
// than the birth month, or the same month and today's day is not earlier than the birth day.
int ageInYears(const QDate& birthDate, const QDate& today);
// The same on today's date of the application clock; negative for a birth date in the future.
int ageInYears(const QDate& birthDate);

// " (1 Jahr)", " (N Jahre)" (also for zero), or empty for a birth date after today.
QString ageSuffix(const QDate& birthDate, const QDate& today);
// The same for today's date of the application clock.
QString ageSuffix(const QDate& birthDate);

// Repairs the century of a birth date read from a scan. A year from 1900 to the current year comes back
// unchanged (time of day included); any other keeps its last two digits yy and becomes local midnight of
// the same day in 2000 + yy, or in 1900 + yy when that would lie after the current year.
Timestamp normalizeBirthCentury(const Timestamp& date);

// Whether the birth date's day and month are today's (29 February only on 29 February).
bool isBirthdayOn(const QDate& birthDate, const QDate& today);

}  // namespace halvex
