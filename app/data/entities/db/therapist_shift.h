#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/working_time_rows.h"

#include <optional>

namespace halvex {

// One working period of a therapist on one calendar day of the roster.
struct TherapistShift {
    std::optional<qint64> id;
    Timestamp createdAt;  // local when created here
    qint64 therapistId = 0;
    Timestamp date;  // midnight at the start of the day; its year, month and day count
    TimeOfDay startTime;
    TimeOfDay endTime;
    qint64 officeId = 0;

    // Every key but id is required. Throws TypeError for a missing or wrongly typed value and
    // FormatError for a date-time or time text that does not parse.
    static TherapistShift fromJson(const Json& row);
    // created_at as held (no zone designator for local time); date as "YYYY-MM-DD".
    Json toJson() const;
};

}  // namespace halvex
