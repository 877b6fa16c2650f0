#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A free-text note of the practice for one calendar day (table "calendar_day_note").
struct CalendarDayNote {
    std::optional<qint64> id;
    qint64 officeId = 0;
    Timestamp date;  // local midnight of the day
    QString note;
    Timestamp createdAt;
    Timestamp updatedAt;
    bool deleted = false;

    // Deciphers the row first; unparsable dates fall back to now. Throws TypeError for a missing
    // office_id and wrong kinds of id, office_id and deleted.
    static CalendarDayNote fromJson(const Json& row);
    // "date" is the date-only text of the local calendar day.
    Json toJson() const;
};

}  // namespace halvex
