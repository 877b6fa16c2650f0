#pragma once

#include "core/date_time_range.h"
#include "data/entities/enums/calendar_entry_type.h"

#include <QString>

#include <optional>

namespace halvex {

// "CalendarEntryType." + member name.
QString toString(CalendarEntryType type);
// "DateTimeRange(<start> – <end>)" with both instants in ISO form.
QString toString(const DateTimeRange& range);

// One entry of the appointment finder's preview.
struct CalendarEntry {
    CalendarEntryType type = CalendarEntryType::therapistBlocked;
    DateTimeRange range;
    std::optional<qint64> therapist;       // on patientOld and patientNew entries
    std::optional<qint64> prescriptionId;  // set by the planner, never by the finder

    friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;

    // "CalendarEntry(type: …, range: …, therapist: …)"; the prescription id is not shown.
    QString toString() const;
};

}  // namespace halvex
