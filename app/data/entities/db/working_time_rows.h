#pragma once

#include "core/timestamp.h"
#include "data/database/converters.h"
#include "data/entities/row/json_row.h"

#include <QString>

#include <string_view>

namespace halvex {

using db::TimeOfDay;

// Times of day of weekly and roster rows: "HH:MM:00" at the backend, "HH:MM" locally. Both are read
// by taking hour and minute from the first two ":"-separated parts, without range check.

// "HH:MM:00", hour and minute padded to two digits.
QString backendTimeText(const TimeOfDay& t);
// The required text of `key` read by the time rule; a missing value fails with TypeError, a text with
// fewer than two parts or a part that is no integer with FormatError.
TimeOfDay requiredTimeOfDay(const JsonRow& row, std::string_view key);

// The value's own calendar date as "YYYY-MM-DD" (year padded to four digits), no zone conversion.
QString paddedDateText(const Timestamp& t);

// The required text of `key` parsed as ISO-8601 without conversion: UTC for a text with "Z" or an
// offset, local otherwise (a date alone gives local midnight). Unparsable text fails with FormatError.
Timestamp requiredDateTimeAsWritten(const JsonRow& row, std::string_view key);

}  // namespace halvex
