#pragma once

#include <optional>

namespace halvex {

// The practice record (table "office").
struct Office {
    std::optional<bool> roomManagementEnabled;
};

}  // namespace halvex
