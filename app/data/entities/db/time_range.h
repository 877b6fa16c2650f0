#pragma once

#include "data/database/converters.h"

namespace halvex {

// A span between two times of day within one day. The order of start and end is not checked;
// `end` may be widened in place (merging overlapping ranges).
struct TimeRange {
    db::TimeOfDay start;
    db::TimeOfDay end;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

}  // namespace halvex
