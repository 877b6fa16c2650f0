#pragma once

#include <QtGlobal>

#include <optional>

namespace halvex {

// A treatment room of the practice (table "room").
struct Room {
    std::optional<qint64> id;
};

}  // namespace halvex
