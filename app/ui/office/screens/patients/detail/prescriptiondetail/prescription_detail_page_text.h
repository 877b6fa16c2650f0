#pragma once

#include "core/timestamp.h"
#include "utils/date_time_formatting.h"

#include <QString>

#include <optional>

namespace halvex::prescription_page {

// A moment as the page shows it: local date and time.
inline QString dateTimeText(const Timestamp& t) {
    return DateTimeFormatting::formattedDateTime(t.toQDateTime().toLocalTime());
}

inline QString trimmed(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }

}  // namespace halvex::prescription_page
