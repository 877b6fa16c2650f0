#pragma once

#include "core/timestamp.h"

namespace halvex {

// A range of instants from start to end.
struct DateTimeRange {
    Timestamp start;
    Timestamp end;

    friend bool operator==(const DateTimeRange&, const DateTimeRange&) = default;
};

}  // namespace halvex
