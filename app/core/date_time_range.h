#pragma once

#include "core/timestamp.h"

namespace halvex {

// A range of instants from start to end.
struct DateTimeRange {
    Timestamp start;
    Timestamp end;
};

}  // namespace halvex
