#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/working_time_rows.h"

#include <QString>

#include <optional>

namespace halvex {

// A team meeting every week on one weekday; practice-wide when it names no therapist.
struct TherapistMeeting {
    std::optional<qint64> id;
    Timestamp createdAt;  // the meeting applies from this calendar day on
    std::optional<qint64> therapistId;
    qint64 officeId = 0;
    QString title;
    int weekday = 0;  // 0 = Monday … 6 = Sunday
    TimeOfDay startTime;
    TimeOfDay endTime;
    bool deleted = false;

    // Throws TypeError for a missing or wrongly typed value and FormatError for a date-time or time
    // text that does not parse. Title and deleted may be missing.
    static TherapistMeeting fromJson(const Json& row);
    // created_at in UTC with "Z".
    Json toJson() const;
};

}  // namespace halvex
